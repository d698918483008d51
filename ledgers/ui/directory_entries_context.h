#pragma once

#include <QString>

#include <functional>

class Account;
class BusyLock;
class DetailLists;
class Directories;
class JobRunner;
class Prompter;
class QWidget;
class StatusReporter;

// What the entry panels, the merges and the blank-party tools need from the main window and the
// lists around them. The referenced objects outlive them; the callbacks run on the UI thread.
struct DirectoryEntriesContext {
    QWidget *window = nullptr; // the main window: the floating panels are its children
    Prompter *prompter = nullptr;
    BusyLock *busyLock = nullptr;
    StatusReporter *status = nullptr;
    JobRunner *jobs = nullptr;
    // The open tables, or nullptr while they are closed.
    std::function<Account *()> account;
    Directories *directories = nullptr;
    DetailLists *detailLists = nullptr;
    // The sales order panel, which a customer entry's confirmation closes first and, after an
    // add, opens again with the new customer chosen. Unset: there is no such panel.
    std::function<bool()> salesOrderPanelShown;
    std::function<void()> closeSalesOrderPanel;
    std::function<void(const QString &presetCustomer)> showSalesOrderPanel;
    // How long the count of blank entries stays in the status bar before they are deleted.
    int blankCountShowMs = 1000;
};
