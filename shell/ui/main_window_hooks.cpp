#include "shell/ui/main_window_hooks.h"

#include "shell/ui/main_window.h"

#include <QPointer>

MainWindowHooks standInHooks(MainWindow &window)
{
    MainWindowHooks hooks;
    const auto nothing = [] {};
    const auto nothingForced = [](bool) {};
    hooks.loadSupplierDirectory = nothingForced;
    hooks.loadPurchaseList = nothingForced;
    hooks.loadCustomerDirectory = nothingForced;
    QPointer<MainWindow> target(&window);
    hooks.loadSalesList = [target](bool) {
        if (!target)
            return;
        // The job body is empty; only the delivery does anything, and it checks the pointer again
        // because the window may be destroyed while the job runs.
        target->jobs().run([](JobContext &) {}, [target] {
            if (target)
                target->noteCompleteSalesLoad();
        });
    };
    hooks.registerSalesListDragSelect = nothing;
    hooks.registerPurchaseListDragSelect = nothing;
    hooks.registerSupplierDirectoryDragScroll = nothing;
    hooks.registerCustomerDirectoryDragScroll = nothing;
    hooks.closePurchasePagePanels = nothing;
    hooks.closeSalesPagePanels = nothing;
    hooks.openAddSupplierPanel = nothing;
    hooks.openPurchaseOrderPanel = nothing;
    hooks.openAddCustomerPanel = nothing;
    hooks.openSalesOrderPanel = nothing;
    hooks.fillStatisticsYears = nothing;
    hooks.showSalesRankingPage = nothing;
    hooks.showAutoBackupUsage = nothing;
    hooks.lockProgram = nothing;
    hooks.runAutoBackup = nothing;
    return hooks;
}
