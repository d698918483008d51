#pragma once

#include <QStringList>

#include <functional>
#include <optional>

class Account;
class BusyLock;
class DetailListPage;
class ListView;
class Prompter;
class QWidget;
class StatusReporter;

// What an order panel needs from the main window and the lists around it. The referenced objects
// outlive the panel; the callbacks run on the UI thread.
struct OrderPanelContext {
    QWidget *window = nullptr; // the main window: the panel is its child
    Prompter *prompter = nullptr;
    BusyLock *busyLock = nullptr;
    StatusReporter *status = nullptr;
    // The detail list of the panel's side: orders are appended through it, and the sales panel is
    // placed by its group box.
    DetailListPage *detailList = nullptr;
    // The open tables, or nullptr while they are closed.
    std::function<Account *()> account;
    // The directory list of the panel's side (超级列表框_销售目录 / 超级列表框_进货目录) as it is
    // now, whose rows the choices come from; nullptr while there is none.
    std::function<ListView *()> directoryList;
    // Sales: the customers to offer, the items of 组合框_销售分类_厂商地址 in their order; nothing
    // while that combo does not exist (the parties of the directory list are offered then).
    std::function<std::optional<QStringList>()> categoryParties;
    // Sales: reloads the directory list from its table and calls `then` once the list holds the
    // table's rows. Without it a stale list is used as it is.
    std::function<void(std::function<void()> then)> reloadDirectory;
};
