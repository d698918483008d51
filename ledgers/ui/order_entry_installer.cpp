#include "ledgers/ui/order_entry_installer.h"

#include "common/ui/lists/list_view.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_menu.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/ledgers.h"
#include "ledgers/ui/order_entry.h"
#include "ledgers/ui/order_panel_context.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

OrderPanelContext contextOf(MainWindow &window, DetailListPage &detailList, DirectoryPage &directory)
{
    QPointer<MainWindow> frame(&window);
    OrderPanelContext context;
    context.window = &window;
    context.prompter = &window.services().prompter;
    context.busyLock = &window.busyLock();
    context.status = &window.status();
    context.detailList = &detailList;
    context.account = [frame] { return frame ? frame->account() : nullptr; };
    context.directoryList = [list = QPointer<ListView>(directory.list())]() -> ListView * { return list; };
    return context;
}

// The customers that the sales panel offers: the category combo's items, in their order.
std::optional<QStringList> categoryParties(const DirectoryPage &customers)
{
    const QComboBox *combo = customers.categoryCombo(DirectoryCategory::Parties);
    if (!combo)
        return std::nullopt;
    QStringList parties;
    for (int i = 0; i < combo->count(); ++i)
        parties.append(combo->itemText(i));
    return parties;
}

// A forced load of `directory`; `then` runs once, when it has been delivered.
void reloadDirectory(DirectoryPage &directory, std::function<void()> then)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&directory, &DirectoryPage::loadFinished, &directory,
                                   [connection, then = std::move(then)](bool) {
                                       QObject::disconnect(*connection);
                                       then();
                                   });
    directory.load(true);
}

} // namespace

OrderEntry *installOrderEntry(MainWindow &window, MainWindowHooks &hooks, Ledgers &ledgers)
{
    Q_ASSERT(ledgers.detailLists && ledgers.directories);
    DirectoryPage &suppliers = ledgers.directories->suppliers();
    DirectoryPage &customers = ledgers.directories->customers();
    const OrderPanelContext purchase = contextOf(window, ledgers.detailLists->purchase(), suppliers);
    OrderPanelContext sales = contextOf(window, ledgers.detailLists->sales(), customers);
    sales.categoryParties = [&customers] { return categoryParties(customers); };
    sales.reloadDirectory = [&customers](std::function<void()> then) { reloadDirectory(customers, std::move(then)); };

    auto *orders = new OrderEntry(purchase, sales, &window);
    hooks.openPurchaseOrderPanel = [orders] { orders->openPurchaseOrderPanel(); };
    hooks.openSalesOrderPanel = [orders] { orders->openSalesOrderPanel(); };
    // The order panel comes first among the sales page's panels and second on the purchase page.
    hooks.closeSalesPagePanels = [orders, others = hooks.closeSalesPagePanels] {
        orders->closeSalesPagePanel();
        if (others)
            others();
    };
    hooks.closePurchasePagePanels = [orders, others = hooks.closePurchasePagePanels] {
        if (others)
            others();
        orders->closePurchasePagePanel();
    };

    QObject::connect(suppliers.addOrderButton(), &QAbstractButton::clicked, orders, &OrderEntry::openPurchaseOrderPanel);
    QObject::connect(customers.addOrderButton(), &QAbstractButton::clicked, orders, &OrderEntry::openSalesOrderPanel);
    QObject::connect(suppliers.menu()->addOrderAction(), &QAction::triggered, orders,
                     &OrderEntry::addPurchaseOrderFromDirectory);
    QObject::connect(customers.menu()->addOrderAction(), &QAction::triggered, orders,
                     &OrderEntry::addSalesOrderFromDirectory);
    return orders;
}
