#pragma once

#include "common/store/account_settings.h"
#include "ledgers/ui/detail_lists_context.h"

#include <QObject>

class DetailListPage;
class SalesLoadModeBox;

// The purchase and sales detail lists of the main window (pages 进货 and 销售) and the
// load-mode radios of the settings page: the one object that the composition builds, and the
// routines that the frame and other features call. Each routine forwards to the list of its side.
//
// Thread rules: UI thread only.
class DetailLists : public QObject {
    Q_OBJECT

public:
    explicit DetailLists(const DetailListsContext &context, QObject *parent = nullptr);

    DetailListPage &purchase() const { return *m_purchase; }
    DetailListPage &sales() const { return *m_sales; }
    DetailListPage &page(LedgerSide side) const { return side == LedgerSide::Sales ? *m_sales : *m_purchase; }
    SalesLoadModeBox &loadModeBox() const { return *m_loadModeBox; }

    void loadSalesList(bool forceReload);
    void loadPurchaseList(bool forceReload);
    void refreshSalesList();
    void refreshPurchaseList();
    void showAllSales();
    void showAllPurchases();

    void setSalesLoadModeNormal();
    void setSalesLoadModeFast();

    void setSalesSortForward();
    void setSalesSortReverse();
    void setSalesSortNone();
    void setPurchaseSortForward();
    void setPurchaseSortReverse();
    void setPurchaseSortNone();
    void sortSalesListForward();
    void sortPurchaseListForward();

    void showSalesListTotals();
    void showPurchaseListTotals();
    void showSalesSelectionTotals();
    void showPurchaseSelectionTotals();
    void fitSalesListColumns();
    void fitPurchaseListColumns();
    void hideEmptySalesColumns(int keepColumn);
    void hideEmptyPurchaseColumns(int keepColumn);
    void showSalesListColumn(int column);
    void showPurchaseListColumn(int column);
    void showAllSalesColumns();
    void showAllPurchaseColumns();

private:
    void setSalesLoadMode(SalesLoadMode mode);

    DetailListsContext m_context;
    DetailListPage *m_purchase = nullptr;
    DetailListPage *m_sales = nullptr;
    SalesLoadModeBox *m_loadModeBox = nullptr;
};
