/*
 * Builds DirectoryEntries for a window whose detail lists and directories are already installed.
 * It wires the entries in three ways: hooks that the frame calls, the add-party buttons of both
 * directory pages, and their pop-up menu actions. The sales order callbacks hold a guarded pointer
 * to the order panel, so without order entry, or after the panel is destroyed, they report the
 * panel as not shown and do nothing. The page-closing hooks wrap whatever hooks were set before,
 * calling them in the middle of or before this feature's own closes.
 */
#include "ledgers/ui/directory_entries_installer.h"

#include "ledgers/ui/blank_parties.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_entries.h"
#include "ledgers/ui/directory_entry_editor.h"
#include "ledgers/ui/directory_menu.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/ledgers.h"
#include "ledgers/ui/order_entry.h"
#include "ledgers/ui/order_panel.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>


namespace {

// Connects this feature's entries of a directory's pop-up menu (Delete on the list is the
// editor's own).
void connectMenu(DirectoryPage &page, DirectoryEntries &entries)
{
    const DirectoryMenu *menu = page.menu();
    // The side picks which slot each shared action triggers, so one function serves both menus.
    const bool sales = page.side() == LedgerSide::Sales;
    QObject::connect(menu->addPartyAction(), &QAction::triggered, &entries,
                     sales ? &DirectoryEntries::openAddCustomerPanel : &DirectoryEntries::openAddSupplierPanel);
    QObject::connect(menu->deleteEntryAction(), &QAction::triggered, &entries,
                     sales ? &DirectoryEntries::deleteCustomerEntry : &DirectoryEntries::deleteSupplierEntry);
    QObject::connect(menu->modifyAction(), &QAction::triggered, &entries,
                     sales ? &DirectoryEntries::editCustomerEntry : &DirectoryEntries::editSupplierEntry);
    QObject::connect(menu->mergeAction(), &QAction::triggered, &entries,
                     sales ? &DirectoryEntries::openCustomerMergePanel : &DirectoryEntries::openSupplierMergePanel);
    // Only the customer menu's show-blank action is connected; the supplier menu gets only its
    // delete-blank action.
    if (sales) {
        QObject::connect(menu->showBlankAction(), &QAction::triggered, &entries, &DirectoryEntries::showBlankCustomers);
        QObject::connect(menu->deleteBlankAction(), &QAction::triggered, &entries,
                         &DirectoryEntries::deleteBlankCustomers);
    } else {
        QObject::connect(menu->deleteBlankAction(), &QAction::triggered, &entries,
                         &DirectoryEntries::deleteBlankSuppliers);
    }
}

} // namespace

DirectoryEntries *installDirectoryEntries(MainWindow &window, MainWindowHooks &hooks, Ledgers &ledgers)
{
    // Both must be installed before this call; the check runs only in debug builds.
    Q_ASSERT(ledgers.detailLists && ledgers.directories);
    QPointer<MainWindow> frame(&window);
    DirectoryEntriesContext context;
    context.window = &window;
    context.prompter = &window.services().prompter;
    context.busyLock = &window.busyLock();
    context.status = &window.status();
    context.jobs = &window.jobs();
    context.account = [frame] { return frame ? frame->account() : nullptr; };
    context.directories = ledgers.directories;
    context.detailLists = ledgers.detailLists;
    // The sales order panel, when order entry is installed in this window.
    const QPointer<OrderPanel> salesOrders = ledgers.orderEntry ? &ledgers.orderEntry->salesPanel() : nullptr;
    // With no panel this reports false, so callers see nothing to close.
    context.salesOrderPanelShown = [salesOrders] { return salesOrders && !salesOrders->isHidden(); };
    context.closeSalesOrderPanel = [salesOrders] {
        if (salesOrders)
            salesOrders->closePanel();
    };
    context.showSalesOrderPanel = [salesOrders](const QString &presetCustomer) {
        if (salesOrders)
            salesOrders->showPanel(presetCustomer);
    };
    // With fixed waits the count stays for 1000 ms; otherwise it is deleted at once (0 ms).
    context.blankCountShowMs = window.services().timing.fixedWaits ? 1000 : 0;

    auto *entries = new DirectoryEntries(context, &window);
    hooks.openAddSupplierPanel = [entries] { entries->openAddSupplierPanel(); };
    hooks.openAddCustomerPanel = [entries] { entries->openAddCustomerPanel(); };
    // The purchase page closes the entry panel first and the merge panel last; the sales page
    // its order panel first, then the entry panel, and the merge panel last.
    hooks.closePurchasePagePanels = [entries, others = hooks.closePurchasePagePanels] {
        entries->closeSupplierEntryPanelIfShown();
        if (others)
            others();
        entries->closeSupplierMergePanelIfShown();
    };
    // Here the earlier hook runs first, then the customer entry panel and the merge panel close.
    hooks.closeSalesPagePanels = [entries, others = hooks.closeSalesPagePanels] {
        if (others)
            others();
        entries->closeCustomerEntryPanelIfShown();
        entries->closeCustomerMergePanelIfShown();
    };

    DirectoryPage &suppliers = ledgers.directories->suppliers();
    DirectoryPage &customers = ledgers.directories->customers();
    // The add buttons reach the same slots as the menus' add actions connected below.
    QObject::connect(suppliers.addPartyButton(), &QAbstractButton::clicked, entries,
                     &DirectoryEntries::openAddSupplierPanel);
    QObject::connect(customers.addPartyButton(), &QAbstractButton::clicked, entries,
                     &DirectoryEntries::openAddCustomerPanel);
    connectMenu(suppliers, *entries);
    connectMenu(customers, *entries);
    return entries;
}
