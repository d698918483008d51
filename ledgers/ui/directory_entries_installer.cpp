#include "ledgers/ui/directory_entries_installer.h"

#include "ledgers/core/directory_entry_texts.h"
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

namespace texts = directory_entry_texts;

namespace {

// The separator right before the sub-menu 显示项.
QAction *separatorBeforeShowItems(DirectoryMenu *menu)
{
    const QList<QAction *> entries = menu->actions();
    const qsizetype showItems = entries.indexOf(menu->showItemsMenu()->menuAction());
    return showItems > 0 && entries[showItems - 1]->isSeparator() ? entries[showItems - 1] : nullptr;
}

struct SideEntries {
    QAction *deleteEntry = nullptr;
    QAction *modify = nullptr;
    QAction *merge = nullptr;
};

// Adds this feature's entries to a directory's pop-up menu, in the menu's order: 添加…商 right
// after 刷新; 删除 before the first separator; then 修改, 合并数据（数据迁移） and the blank-party
// entries in a group of their own before 显示项. Returns the entries that need a selected row.
SideEntries extendMenu(DirectoryPage &page, DirectoryEntries &entries)
{
    DirectoryMenu *menu = page.menu();
    const bool sales = page.side() == LedgerSide::Sales;
    const QList<QAction *> actions = menu->actions();
    const qsizetype refresh = actions.indexOf(menu->refreshAction());
    QAction *afterRefresh = refresh >= 0 && refresh + 1 < actions.size() ? actions[refresh + 1] : nullptr;
    auto *add = new QAction(sales ? QStringLiteral("添加销售商") : QStringLiteral("添加进货商"), menu);
    menu->insertAction(afterRefresh, add);

    QAction *firstSeparator = separatorBeforeShowItems(menu);
    QAction *showItems = menu->showItemsMenu()->menuAction();
    SideEntries side;
    side.deleteEntry = new QAction(texts::blankDeleteEntry(), menu);
    menu->insertAction(firstSeparator, side.deleteEntry);
    side.modify = new QAction(QStringLiteral("修改"), menu);
    menu->insertAction(showItems, side.modify);
    side.merge = new QAction(texts::mergeMenuEntry(), menu);
    menu->insertAction(showItems, side.merge);
    if (sales) {
        QMenu *blank = new QMenu(texts::blankMenu(), menu);
        QAction *show = blank->addAction(texts::blankShowEntry());
        QAction *remove = blank->addAction(texts::blankDeleteEntry());
        menu->insertMenu(showItems, blank);
        QObject::connect(show, &QAction::triggered, &entries, &DirectoryEntries::showBlankCustomers);
        QObject::connect(remove, &QAction::triggered, &entries, &DirectoryEntries::deleteBlankCustomers);
    } else {
        QAction *remove = new QAction(texts::blankSupplierEntry(), menu);
        menu->insertAction(showItems, remove);
        QObject::connect(remove, &QAction::triggered, &entries, &DirectoryEntries::deleteBlankSuppliers);
    }
    menu->insertSeparator(showItems);

    QObject::connect(add, &QAction::triggered, &entries,
                     sales ? &DirectoryEntries::openAddCustomerPanel : &DirectoryEntries::openAddSupplierPanel);
    QObject::connect(side.deleteEntry, &QAction::triggered, &entries,
                     sales ? &DirectoryEntries::deleteCustomerEntry : &DirectoryEntries::deleteSupplierEntry);
    QObject::connect(side.modify, &QAction::triggered, &entries,
                     sales ? &DirectoryEntries::editCustomerEntry : &DirectoryEntries::editSupplierEntry);
    QObject::connect(side.merge, &QAction::triggered, &entries,
                     sales ? &DirectoryEntries::openCustomerMergePanel : &DirectoryEntries::openSupplierMergePanel);
    // The directory enables its own row entries before the menu pops up; these follow suit.
    QObject::connect(menu, &QMenu::aboutToShow, &entries, [&page, side] {
        const bool hasRow = page.currentRow() >= 0;
        for (QAction *entry : {side.deleteEntry, side.modify, side.merge})
            entry->setEnabled(hasRow);
    });
    return side;
}

} // namespace

DirectoryEntries *installDirectoryEntries(MainWindow &window, MainWindowHooks &hooks, Ledgers &ledgers)
{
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
    context.salesOrderPanelShown = [salesOrders] { return salesOrders && !salesOrders->isHidden(); };
    context.closeSalesOrderPanel = [salesOrders] {
        if (salesOrders)
            salesOrders->closePanel();
    };
    context.showSalesOrderPanel = [salesOrders](const QString &presetCustomer) {
        if (salesOrders)
            salesOrders->showPanel(presetCustomer);
    };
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
    hooks.closeSalesPagePanels = [entries, others = hooks.closeSalesPagePanels] {
        if (others)
            others();
        entries->closeCustomerEntryPanelIfShown();
        entries->closeCustomerMergePanelIfShown();
    };

    DirectoryPage &suppliers = ledgers.directories->suppliers();
    DirectoryPage &customers = ledgers.directories->customers();
    QObject::connect(suppliers.addPartyButton(), &QAbstractButton::clicked, entries,
                     &DirectoryEntries::openAddSupplierPanel);
    QObject::connect(customers.addPartyButton(), &QAbstractButton::clicked, entries,
                     &DirectoryEntries::openAddCustomerPanel);
    extendMenu(suppliers, *entries);
    extendMenu(customers, *entries);
    return entries;
}
