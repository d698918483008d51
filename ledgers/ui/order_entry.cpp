#include "ledgers/ui/order_entry.h"

#include "ledgers/ui/order_panel.h"

OrderEntry::OrderEntry(const OrderPanelContext &purchase, const OrderPanelContext &sales, QObject *parent)
    : QObject(parent)
    , m_purchase(new OrderPanel(LedgerSide::Purchase, purchase))
    , m_sales(new OrderPanel(LedgerSide::Sales, sales))
{
}

void OrderEntry::openSalesOrderPanel() { m_sales->open(); }
void OrderEntry::showSalesOrderPanel(const QString &presetCustomer) { m_sales->showPanel(presetCustomer); }
void OrderEntry::addSalesOrder() { m_sales->confirm(); }
void OrderEntry::closeSalesOrderPanel() { m_sales->closePanel(); }
void OrderEntry::clearSalesOrderForm() { m_sales->clearForm(); }
void OrderEntry::addSalesOrderFromDirectory() { m_sales->addFromDirectory(); }

void OrderEntry::openPurchaseOrderPanel() { m_purchase->open(); }
void OrderEntry::addPurchaseOrder() { m_purchase->confirm(); }
void OrderEntry::closePurchaseOrderPanel() { m_purchase->closePanel(); }
void OrderEntry::addPurchaseOrderFromDirectory() { m_purchase->addFromDirectory(); }

void OrderEntry::closeSalesPagePanel()
{
    if (!m_sales->isHidden())
        m_sales->closePanel();
}

void OrderEntry::closePurchasePagePanel()
{
    if (!m_purchase->isHidden())
        m_purchase->closePanel();
}
