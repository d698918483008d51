#pragma once

#include <functional>

class Account;
class BusyLock;
class DetailLists;
class JobRunner;
class QWidget;
class StatusReporter;

// What the directory lists need from the main window frame and the detail lists. The referenced
// objects outlive the directories; the callbacks run on the UI thread.
struct DirectoriesContext {
    QWidget *purchasePage = nullptr; // main tab page 0 (进货)
    QWidget *salesPage = nullptr;    // main tab page 1 (销售)
    BusyLock *busyLock = nullptr;
    StatusReporter *status = nullptr;
    JobRunner *jobs = nullptr;
    // The open tables, or nullptr while they are closed.
    std::function<Account *()> account;
    // The views of one party's records fill the detail lists.
    DetailLists *detailLists = nullptr;
};
