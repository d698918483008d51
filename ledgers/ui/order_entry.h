#pragma once

#include <QObject>

class OrderPanel;
struct OrderPanelContext;

// The purchase and sales order panels of the main window and the routines that the frame, the
// directory lists and the party entry call. Each routine forwards to the panel of its side.
//
// Thread rules: UI thread only.
class OrderEntry : public QObject {
    Q_OBJECT

public:
    OrderEntry(const OrderPanelContext &purchase, const OrderPanelContext &sales, QObject *parent = nullptr);

    OrderPanel &purchasePanel() const { return *m_purchase; }
    OrderPanel &salesPanel() const { return *m_sales; }

    // F4 on the sales page and the button 按钮_添加销售单.
    void openSalesOrderPanel();
    // Opens the panel with `presetCustomer` chosen and its items filled (the customer entry
    // uses it right after it added that customer's entry).
    void showSalesOrderPanel(const QString &presetCustomer);
    void addSalesOrder();
    void closeSalesOrderPanel();
    void clearSalesOrderForm();
    // The entry 添加销售单 of the customer directory's pop-up menu.
    void addSalesOrderFromDirectory();

    // F4 on the purchase page and the button 按钮_添加进货单.
    void openPurchaseOrderPanel();
    void addPurchaseOrder();
    void closePurchaseOrderPanel();
    // The entry 添加进货单 of the supplier directory's pop-up menu.
    void addPurchaseOrderFromDirectory();

    // The page switches: each panel that is visible is cancelled.
    void closeSalesPagePanel();
    void closePurchasePagePanel();

private:
    OrderPanel *m_purchase = nullptr;
    OrderPanel *m_sales = nullptr;
};
