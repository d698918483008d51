#pragma once

#include <functional>

class Account;
class BusyLock;
class JobRunner;
class Prompter;
class QWidget;
class StatusReporter;
struct SessionState;

// What the detail lists need from the main window frame. The referenced objects outlive the
// lists; the callbacks run on the UI thread.
struct DetailListsContext {
    QWidget *purchasePage = nullptr; // main tab page 0 (进货)
    QWidget *salesPage = nullptr;    // main tab page 1 (销售)
    QWidget *settingsPage = nullptr; // main tab page 5 (程序设置), for the load-mode radios
    QWidget *mainWindow = nullptr;   // parent of the floating batch date panel
    BusyLock *busyLock = nullptr;
    Prompter *prompter = nullptr;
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
    // The group box that the batch date panel disables while it is open (分组框_进货商), or
    // nullptr when there is none.
    std::function<QWidget *()> batchDateGroup;
};
