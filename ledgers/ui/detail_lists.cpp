/*
 * Owner of the two detail list pages, which share one selection anchor, of the sales load-mode box
 * on the settings page, and of the batch date panel both lists use. Most slots forward to one
 * page. The panel goes open, then confirm or cancel: opening takes a toolbar-only busy hold and
 * disables the batch date group, and closing gives both back.
 */
#include "ledgers/ui/detail_lists.h"

#include "common/store/session_state.h"
#include "common/ui/lists/column_content.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/detail_list_early_load.h"
#include "ledgers/core/detail_list_texts.h"
#include "ledgers/ui/batch_date_panel.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_list_view.h"
#include "ledgers/ui/sales_load_mode_box.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>

EarlyTableWork earlySalesListLoad(const QString &accountFolder)
{
    // The sales side's saved load request is read from the account settings alone, so this read
    // needs no page.
    const DetailListLoadRequest request = peekDetailListLoad(AccountSettings(accountFolder), LedgerSide::Sales);
    // The list's font as the page will have it; should a style give it one that folds digits
    // otherwise, the page reads the table again (EarlyDetailListLoad::take refuses the rows).
    const QFont font = QApplication::font(DetailListView::staticMetaObject.className());
    // QApplication::font with the view's class name gives the font set for that widget class.
    return earlyDetailListLoad(TableId::SalesDetail, request, censusFoldsDigits(font));
}

DetailLists::DetailLists(const DetailListsContext &context, QObject *parent)
    : QObject(parent), m_context(context)
{
    Q_ASSERT(context.purchasePage && context.salesPage && context.settingsPage);
    Q_ASSERT(context.busyLock && context.status && context.jobs && context.session && context.account);
    Q_ASSERT(context.prompter);
    // Both pages get the same context and m_anchor and are children of this object.
    m_purchase = new DetailListPage(LedgerSide::Purchase, context, m_anchor, this);
    m_sales = new DetailListPage(LedgerSide::Sales, context, m_anchor, this);
    m_loadModeBox = new SalesLoadModeBox(context.settingsPage);
    // A mode picked in the box is saved through setSalesLoadMode, which also shows it in the box.
    connect(m_sales, &DetailListPage::loadModeRead, m_loadModeBox, &SalesLoadModeBox::showMode);
    connect(m_loadModeBox, &SalesLoadModeBox::modeChosen, this, &DetailLists::setSalesLoadMode);

    // Without a main window the panel's parent is the sales page's top-level window.
    QWidget *window = context.mainWindow ? context.mainWindow : context.salesPage->window();
    m_batchDatePanel = new BatchDatePanel(window);
    // Mode 0 stands for the purchase list and 1 for the sales list; applyBatchDate reads the same
    // digits back from the panel.
    m_purchase->batchDateRequested = [this] { openPurchaseBatchDate(); };
    m_sales->batchDateRequested = [this] { openSalesBatchDate(); };
    connect(m_batchDatePanel->confirmButton(), &QAbstractButton::clicked, this, &DetailLists::applyBatchDate);
    connect(m_batchDatePanel->cancelButton(), &QAbstractButton::clicked, this, &DetailLists::closeBatchDatePanel);
}

void DetailLists::openSalesBatchDate() { openBatchDate(1); }
void DetailLists::openPurchaseBatchDate() { openBatchDate(0); }

void DetailLists::openBatchDate(int mode)
{
    // Opening again while the hold is held keeps that hold, so the single release in
    // closeBatchDatePanel frees the toolbar.
    if (!m_batchDateToolbarHold.holds())
        m_batchDateToolbarHold = m_context.busyLock->hold(BusyScope::ToolbarOnly);
    if (QWidget *group = m_context.batchDateGroup ? m_context.batchDateGroup() : nullptr)
        group->setEnabled(false);
    showBatchDatePanel(mode);
}

void DetailLists::showBatchDatePanel(int mode)
{
    m_batchDatePanel->move(BatchDatePanel::OpenedAt);
    // Any other mode leaves the panel's previous mode in place.
    if (mode == 0 || mode == 1)
        m_batchDatePanel->setMode(QString::number(mode));
    m_batchDatePanel->show();
    m_batchDatePanel->raise();
}

void DetailLists::applyBatchDate()
{
    m_batchDatePanel->hide();
    const QString mode = m_batchDatePanel->mode();
    // With a mode other than "0" or "1" no list is changed, yet the panel still closes.
    if (mode == QLatin1String("0") || mode == QLatin1String("1")) {
        DetailListPage &list = mode == QLatin1String("1") ? *m_sales : *m_purchase;
        // The rows selected now count; the job holds the busy lock while it writes.
        list.applyBatchDate(m_batchDatePanel->dateBox()->date());
    }
    // The toolbar hold ends as soon as the request is handed on, before the page's job has
    // finished.
    closeBatchDatePanel();
}

void DetailLists::closeBatchDatePanel()
{
    // Confirm and cancel both end here, re-enabling the group that openBatchDate disabled.
    if (QWidget *group = m_context.batchDateGroup ? m_context.batchDateGroup() : nullptr)
        group->setEnabled(true);
    m_batchDateToolbarHold.release();
    m_batchDatePanel->hide();
}

void DetailLists::loadSalesList(bool forceReload) { m_sales->load(forceReload); }
void DetailLists::loadPurchaseList(bool forceReload) { m_purchase->load(forceReload); }
void DetailLists::refreshSalesList() { m_sales->refresh(); }
void DetailLists::refreshPurchaseList() { m_purchase->refresh(); }
void DetailLists::showAllSales() { m_sales->showAll(); }
void DetailLists::showAllPurchases() { m_purchase->showAll(); }

void DetailLists::setSalesLoadModeNormal() { setSalesLoadMode(SalesLoadMode::Normal); }
void DetailLists::setSalesLoadModeFast() { setSalesLoadMode(SalesLoadMode::Fast); }

void DetailLists::setSalesLoadMode(SalesLoadMode mode)
{
    const QString folder = m_context.session ? m_context.session->currentAccountFolder : QString();
    // The box shows the chosen mode even when saving fails; only the status message tells the two
    // apart.
    const bool saved = AccountSettings(folder).setLoadMode(mode);
    m_loadModeBox->showMode(mode);
    m_context.status->showMessage(saved ? detail_list_texts::loadModeSet(mode) : detail_list_texts::loadModeNotSaved());
}

// Forward and Reverse also sort the list by date; None only stores the order.
void DetailLists::setSalesSortForward() { m_sales->setSortOrder(ListSortOrder::Forward); }
void DetailLists::setSalesSortReverse() { m_sales->setSortOrder(ListSortOrder::Reverse); }
void DetailLists::setSalesSortNone() { m_sales->setSortOrder(ListSortOrder::None); }
void DetailLists::setPurchaseSortForward() { m_purchase->setSortOrder(ListSortOrder::Forward); }
void DetailLists::setPurchaseSortReverse() { m_purchase->setSortOrder(ListSortOrder::Reverse); }
void DetailLists::setPurchaseSortNone() { m_purchase->setSortOrder(ListSortOrder::None); }
void DetailLists::sortSalesListForward() { m_sales->sortForward(); }
void DetailLists::sortPurchaseListForward() { m_purchase->sortForward(); }

void DetailLists::showSalesListTotals() { m_sales->showTotals(); }
void DetailLists::showPurchaseListTotals() { m_purchase->showTotals(); }
void DetailLists::showSalesSelectionTotals() { m_sales->showSelectionTotals(); }
void DetailLists::showPurchaseSelectionTotals() { m_purchase->showSelectionTotals(); }
void DetailLists::fitSalesListColumns() { m_sales->fitColumns(); }
void DetailLists::fitPurchaseListColumns() { m_purchase->fitColumns(); }
void DetailLists::hideEmptySalesColumns(int keepColumn) { m_sales->hideEmptyColumns(keepColumn); }
void DetailLists::hideEmptyPurchaseColumns(int keepColumn) { m_purchase->hideEmptyColumns(keepColumn); }
void DetailLists::showSalesListColumn(int column) { m_sales->showColumn(column); }
void DetailLists::showPurchaseListColumn(int column) { m_purchase->showColumn(column); }
void DetailLists::showAllSalesColumns() { m_sales->showAllColumns(); }
void DetailLists::showAllPurchaseColumns() { m_purchase->showAllColumns(); }
