#pragma once

#include <functional>

class MainWindow;

// The calls that the main window frame makes into the features on its pages. Each starts out
// as a stand-in (standInHooks) and is replaced by the feature that owns it when the feature is
// installed (MainWindowInstaller). The frame calls them on the UI thread; a hook that does table
// work starts it on MainWindow::jobs() and takes MainWindow::busyLock() as the work requires.
struct MainWindowHooks {
    // Loaders of the two ledger pages. Without `force` a loader returns at once when its list
    // already holds as many rows as its table holds records.
    std::function<void(bool force)> loadSupplierDirectory;
    std::function<void(bool force)> loadPurchaseList;
    std::function<void(bool force)> loadCustomerDirectory;
    // Calls MainWindow::noteCompleteSalesLoad() on the UI thread at the end of every complete
    // load; the first one lets the login hand over to the main window.
    std::function<void(bool force)> loadSalesList;

    // Drag selection of the detail lists and drag scrolling of the directory lists, registered
    // in this order after the loads have started.
    std::function<void()> registerSalesListDragSelect;
    std::function<void()> registerPurchaseListDragSelect;
    std::function<void()> registerSupplierDirectoryDragScroll;
    std::function<void()> registerCustomerDirectoryDragScroll;

    // Close the visible floating panels of a ledger page through their cancel routines.
    std::function<void()> closePurchasePagePanels;
    std::function<void()> closeSalesPagePanels;

    // F3 and F4 on the purchase page and on the sales page.
    std::function<void()> openAddSupplierPanel;
    std::function<void()> openPurchaseOrderPanel;
    std::function<void()> openAddCustomerPanel;
    std::function<void()> openSalesOrderPanel;

    // Toolbar follow-ups.
    std::function<void()> fillStatisticsYears;  // only while 组合框_数据统计_金额统计_年份 is empty
    std::function<void()> showSalesRankingPage;
    std::function<void()> showAutoBackupUsage;  // only while 标签_数据备份说明3 still reads "…正在计算..."
    std::function<void()> lockProgram;

    // The automatic backup at exit; the tables are closed when it runs.
    std::function<void()> runAutoBackup;
};

// Installs one feature into a new main window: creates its controls on the window's pages
// (named as the layout expects, so they are placed on every resize), connects them, and sets the
// hooks the feature owns. Runs once, after the frame is built and before the first load.
using MainWindowInstaller = std::function<void(MainWindow &window, MainWindowHooks &hooks)>;

// Hooks that do nothing, except that the sales-list stand-in reports a complete load at once
// (through the job runner), so that the login hands over without waiting out its bound.
MainWindowHooks standInHooks(MainWindow &window);
