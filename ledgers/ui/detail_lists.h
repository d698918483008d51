#pragma once

#include "common/store/account_settings.h"
#include "common/ui/busy_lock.h"
#include "ledgers/core/list_selection.h"
#include "ledgers/ui/detail_lists_context.h"

#include <QObject>

struct EarlyTableWork;
class BatchDatePanel;
class DetailListPage;
class SalesLoadModeBox;

// The sales list's load as early work of the account's opening (see EarlyDetailListLoad), with
// the saved order and load mode of `accountFolder` (read, not written) and the lists' font. The
// sales page's first load takes its rows. UI thread (it measures the font).
EarlyTableWork earlySalesListLoad(const QString &accountFolder);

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
    BatchDatePanel &batchDatePanel() const { return *m_batchDatePanel; }
    // The row that keyboard-grown selections keep, shared by both lists.
    const SelectionAnchor &selectionAnchor() const { return m_anchor; }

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

    // 批量修改日期 of each list: the toolbar and the supplier directory's group box are disabled
    // while the panel is open for that list.
    void openSalesBatchDate();
    void openPurchaseBatchDate();
    // Places the panel at its opening place and shows it; mode 0 is the purchase list, 1 the sales
    // list, any other mode keeps the one it had.
    void showBatchDatePanel(int mode);
    // 确定修改: the selected rows of the panel's list take the date; then the panel closes.
    void applyBatchDate();
    // 取消, and the end of applyBatchDate: enables what opening disabled and hides the panel.
    void closeBatchDatePanel();

private:
    void setSalesLoadMode(SalesLoadMode mode);
    void openBatchDate(int mode);

    DetailListsContext m_context;
    DetailListPage *m_purchase = nullptr;
    DetailListPage *m_sales = nullptr;
    SalesLoadModeBox *m_loadModeBox = nullptr;
    SelectionAnchor m_anchor;
    BatchDatePanel *m_batchDatePanel = nullptr;
    BusyLock::Holder m_batchDateToolbarHold;
};
