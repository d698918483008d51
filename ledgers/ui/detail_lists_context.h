#pragma once

#include <functional>

class Account;
class BusyLock;
class JobRunner;
class QWidget;
class StatusReporter;
struct SessionState;

// What the detail lists need from the main window frame. The referenced objects outlive the
// lists; the callbacks run on the UI thread.
struct DetailListsContext {
    QWidget *purchasePage = nullptr; // main tab page 0 (进货)
    QWidget *salesPage = nullptr;    // main tab page 1 (销售)
    QWidget *settingsPage = nullptr; // main tab page 5 (程序设置), for the load-mode radios
    BusyLock *busyLock = nullptr;
    StatusReporter *status = nullptr;
    JobRunner *jobs = nullptr;
    SessionState *session = nullptr; // currentAccountFolder locates 程序配置.ini
    // The open tables, or nullptr while they are closed.
    std::function<Account *()> account;
    // Called at the end of every complete sales-list load (the first one lets the login hand over).
    std::function<void()> completeSalesLoad;
    // LoadSupplierDirectory(0) and LoadCustomerDirectory(0), which 显示全部 runs first.
    std::function<void()> loadSupplierDirectory;
    std::function<void()> loadCustomerDirectory;
};
