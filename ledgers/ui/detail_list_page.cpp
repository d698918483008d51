/*
 * Drives one side's detail list: it builds the group box, list view, summary bar, loading label
 * and pop-up menu, then runs each long operation (load, subset, narrowing, date sort, deletion,
 * batch date, appended record) as a job on the context's runner and applies the result on the UI
 * thread. m_order serialises these: most entry points queue their start through whenIdle, each
 * start calls jobStarted just before running its job, and each delivery calls jobDelivered.
 * m_facts caches counts and a census of the model's rows; each path that replaces, permutes or
 * removes rows either carries the facts along or clears them, and totals and column fitting read
 * the rows themselves when holdsFor rejects the facts. Loads, date sorts, deletions and batch
 * dates also hold the busy lock until delivery, which handleListKey checks.
 */
#include "ledgers/ui/detail_list_page.h"

#include "common/store/freed_memory.h"

#include "common/engine/record_table.h"
#include "common/lists/list_sort.h"
#include "common/store/account.h"
#include "common/store/session_state.h"
#include "common/text/date_text.h"
#include "common/ui/busy_lock.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/column_content.h"
#include "common/ui/prompter.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/detail_list_early_load.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/detail_list_texts.h"
#include "ledgers/core/detail_record_changes.h"
#include "ledgers/core/list_facts.h"
#include "ledgers/core/list_filters.h"
#include "ledgers/ui/cell_editing.h"
#include "ledgers/ui/detail_list_menu.h"
#include "ledgers/ui/detail_list_view.h"
#include "ledgers/ui/detail_summary_bar.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

// Design geometry at the main window's 1360 x 768; the frame's layout places them on resize.
constexpr QRect GroupGeometry(392, 8, 936, 642);
constexpr QRect ListGeometry(16, 20, 904, 506);
// The summary bar starts 12 pixels under the list: 20 + 506 + 12 = 538 inside the group box.
constexpr int SummaryTop = ListGeometry.y() + ListGeometry.height() + 12;
constexpr QSize NoticeSize(200, 28);

// Object names given to the group box, the list and the loading label of one side.
struct ControlNames {
    QString group, list, notice;
};

ControlNames namesOf(LedgerSide side)
{
    // Any side other than Sales gets the purchase names.
    if (side == LedgerSide::Sales)
        return {QStringLiteral("分组框_销售管理"), QStringLiteral("超级列表框_销售管理"), QStringLiteral("标签_提示1")};
    return {QStringLiteral("分组框_进货管理"), QStringLiteral("超级列表框_进货管理"), QStringLiteral("标签_提示2")};
}

// Copies each range's first and last rows in order; an empty selection gives an empty vector.
std::vector<RowRange> rowRangesOf(const std::vector<ListRowRange> &ranges)
{
    std::vector<RowRange> converted;
    converted.reserve(ranges.size());
    for (const ListRowRange &range : ranges)
        converted.push_back({range.first, range.last});
    return converted;
}

} // namespace

// Carries a job's output to the UI thread: the rows with their totals, the column content measured
// off the UI thread, and the facts that later let totals and column fitting skip reading the rows.
struct DetailListPage::LoadedList {
    DetailListLoadResult result; // the rows and, for loads and subsets alike, their totals
    ColumnContent content;
    ListFacts facts; // of result.rows

    // Takes the content and the facts to keep from a count of result.rows.
    void take(CountedRows counted, const QFont &font)
    {
        // The content is measured from the census before factsToKeep consumes the count; in the
        // other order the census would already have been moved away.
        content = measureColumnContent(counted.census, font);
        facts = factsToKeep(result.rows, std::move(counted));
    }
};

DetailListPage::DetailListPage(LedgerSide side, const DetailListsContext &context, SelectionAnchor &anchor,
                               QObject *parent)
    : QObject(parent), m_side(side), m_layout(detailListLayout(side)), m_context(context), m_anchor(anchor)
{
    // The controls go on the context's salesPage or purchasePage according to the side.
    buildControls(side == LedgerSide::Sales ? context.salesPage : context.purchasePage);
}

void DetailListPage::buildControls(QWidget *page)
{
    const ControlNames names = namesOf(m_side);
    m_group = new QGroupBox(m_side == LedgerSide::Sales ? QStringLiteral("销售管理") : QStringLiteral("进货管理"), page);
    m_group->setObjectName(names.group);
    m_group->setGeometry(GroupGeometry);

    // The model is a child of this page object rather than of the view, and takes its header
    // titles from the layout.
    m_model = new RowStoreModel(m_layout.list.titles(), this);
    m_list = new DetailListView(m_group);
    m_list->setObjectName(names.list);
    m_list->setModel(m_model);
    m_list->setGeometry(ListGeometry);
    // One design width per layout column, in column order, is handed to the view.
    std::vector<int> designWidths;
    for (int c = 0; c < m_layout.columnCount(); ++c)
        designWidths.push_back(m_layout.list.columns[std::size_t(c)].designWidth);
    m_list->setDesignColumnWidths(designWidths);

    m_summary = new DetailSummaryBar(m_side, m_group);
    m_summary->setGeometry(ListGeometry.x(), SummaryTop, ListGeometry.width(), DetailSummaryBar::Height);

    m_loadingNotice = new QLabel(QStringLiteral("读取中，请稍等..."), m_group);
    m_loadingNotice->setObjectName(names.notice);
    m_loadingNotice->setAlignment(Qt::AlignCenter);
    // The label is centred horizontally at one third of the group's height: x = (936 - 200) / 2 =
    // 368, y = 642 / 3 = 214.
    m_loadingNotice->setGeometry((GroupGeometry.width() - NoticeSize.width()) / 2, GroupGeometry.height() / 3,
                                 NoticeSize.width(), NoticeSize.height());
    m_loadingNotice->hide();

    // The menu is parented to the list; with the custom policy the request position is mapped from
    // the viewport to global coordinates before the menu pops up.
    m_menu = new DetailListMenu(m_side, m_list);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showListMenu(m_list->viewport()->mapToGlobal(pos)); });
    // The view asks handleListKey first; its bool result says whether the key was taken.
    m_list->keyHandler = [this](ListKey key, int modifiers) { return handleListKey(key, modifiers); };
    connect(m_list, &DetailListView::userChangedCurrentRow, this, &DetailListPage::handleCurrentChanged);
    connect(m_menu, &DetailListMenu::refreshChosen, this, &DetailListPage::refresh);
    connect(m_menu, &DetailListMenu::sortOrderChosen, this, &DetailListPage::setSortOrder);
    connect(m_menu, &DetailListMenu::fitColumnsChosen, this, &DetailListPage::fitColumns);
    connect(m_menu, &DetailListMenu::showColumnChosen, this, &DetailListPage::showColumn);
    connect(m_menu, &DetailListMenu::showAllColumnsChosen, this, &DetailListPage::showAllColumns);
    connect(m_menu, &DetailListMenu::deleteRecordsChosen, this, &DetailListPage::deleteRecords);
    connect(m_menu, &DetailListMenu::removeRowsChosen, this, &DetailListPage::removeRows);
    // Both selection entries share one handler; the flag adds the second matched column.
    connect(m_menu, &DetailListMenu::selectSamePartyChosen, this, [this] { selectSamePartyRows(false); });
    connect(m_menu, &DetailListMenu::selectSamePartyItemChosen, this, [this] { selectSamePartyRows(true); });
    connect(m_menu, &DetailListMenu::invertSelectionChosen, this, &DetailListPage::invertSelection);
    // Date filtering and batch dating are done by whoever sets these callbacks; with none set the
    // entries do nothing, and prepare() disables the filter entry.
    connect(m_menu, &DetailListMenu::dateRangeFilterChosen, this, [this] {
        if (dateRangeFilterRequested)
            dateRangeFilterRequested();
    });
    connect(m_menu, &DetailListMenu::batchDateChosen, this, [this] {
        if (batchDateRequested)
            batchDateRequested();
    });

    connect(m_summary->showAllButton(), &QAbstractButton::clicked, this, &DetailListPage::showAll);
    connect(m_summary->sortButton(), &QAbstractButton::clicked, this, &DetailListPage::sortForward);
    connect(m_summary->fitColumnsButton(), &QAbstractButton::clicked, this, &DetailListPage::fitColumns);
    // m_printPage is read when clicked, not when connected, so a later setPrintPage takes effect
    // for both the menu entry and the button.
    const auto print = [this] {
        if (m_printPage)
            m_printPage();
    };
    connect(m_menu, &DetailListMenu::printPageChosen, this, print);
    connect(m_summary->printButton(), &QAbstractButton::clicked, this, print);

    connect(m_list, &ListView::rowSelectionChanged, this, &DetailListPage::showSelectionTotals);

    // Cell editing shares m_order with this page and gets callbacks for the writable table and for
    // refreshing the totals after an edit.
    m_cellEditing = new CellEditing(m_layout, m_context, m_group, m_list, m_order, [this] { return writableTable(); },
                                    [this] { showTotals(); });
}

QString DetailListPage::accountFolder() const
{
    // Without a session the folder is an empty string.
    return m_context.session ? m_context.session->currentAccountFolder : QString();
}

// --- loading -------------------------------------------------------------------------------

void DetailListPage::load(bool force)
{
    // The load waits behind any operation of this list still running.
    m_order.whenIdle([this, force] { startLoad(force); });
}

void DetailListPage::refresh()
{
    // A refresh passes force, which detailListNeedsLoad weighs against the record and row counts.
    load(true);
}

void DetailListPage::showAll()
{
    // Sales reloads the customer directory, purchase the supplier directory, before an unforced
    // load.
    const auto &loadDirectory = m_side == LedgerSide::Sales ? m_context.loadCustomerDirectory
                                                            : m_context.loadSupplierDirectory;
    if (loadDirectory)
        loadDirectory();
    load(false);
}

void DetailListPage::startLoad(bool force)
{
    Account *account = m_context.account ? m_context.account() : nullptr;
    // Without an account or without this side's table the load is skipped silently.
    if (!account || !account->has(m_layout.list.table))
        return;
    const RecordTable *table = &account->table(m_layout.list.table);
    // Only the first load after the opening may use what the opening read; any load drops it.
    auto early = std::dynamic_pointer_cast<EarlyDetailListLoad>(account->takeEarlyResult(m_layout.list.table));
    const int records = table->count();
    if (!detailListNeedsLoad(force, records, m_model->rowCount())) {
        // A list that has never been loaded (a new account's empty table) still shows which
        // saved order its next load will apply.
        if (!m_menu->checkedSortOrder())
            m_menu->checkSortOrder(AccountSettings(accountFolder()).sortOrder(m_side));
        // Nor are its totals ever computed by a load: an empty list's are 0 (cheap to show).
        if (records == 0)
            showTotals();
        return;
    }

    // A null foreign pointer marks the account's own table, which shows the loading label and, on
    // the sales side, reports the load mode.
    startLoadFrom(table, nullptr, {}, std::move(early));
}

void DetailListPage::loadTableIntoList(std::shared_ptr<const RecordTable> table, std::function<void()> finished)
{
    // The lambda keeps the shared table alive until the job starts, and startLoadFrom passes it
    // into the job so it also outlives the worker's read; finished runs after the rows are
    // delivered.
    m_order.whenIdle([this, table = std::move(table), finished = std::move(finished)] {
        startLoadFrom(table.get(), table, finished);
    });
}

void DetailListPage::startLoadFrom(const RecordTable *table, std::shared_ptr<const RecordTable> foreign,
                                   std::function<void()> finished, std::shared_ptr<EarlyDetailListLoad> early)
{
    const bool ownTable = !foreign;
    const int records = table->count();
    if (ownTable) {
        m_loadingNotice->show();
        m_loadingNotice->raise();
    }
    // The holder is shared with the delivery lambda, which releases it first, even when the page
    // is gone.
    auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
    // The list is hidden and emptied before the job, so stale rows never show while the new ones
    // load; the colour mode goes back to WholeTableBlue, which subsets and narrowing replace with
    // SubsetRed.
    m_list->hide();
    m_model->clear();
    m_model->setColourMode(ListColourMode::WholeTableBlue);
    m_context.status->setProgressMaximum(records);
    m_context.status->setProgressValue(0);

    AccountSettings settings(accountFolder());
    DetailListLoadRequest request = prepareDetailListLoad(settings, m_side);
    // The mode is reported before the override below, so it is always the account's saved mode.
    if (ownTable && m_side == LedgerSide::Sales)
        emit loadModeRead(request.mode);
    // Another table's rows are shown whole, whatever the account's load mode.
    if (!ownTable)
        request.mode = SalesLoadMode::Normal;

    // Counted just before run(); the delivery calls jobDelivered after finishLoad.
    m_order.jobStarted();
    const QString progressLabel = detail_list_texts::loadProgressLabel(m_side, request.mode);
    const QString sortingText = detail_list_texts::sorting(m_side, request.order == ListSortOrder::Forward);
    const QFont font = m_list->font();
    m_context.jobs->run(
        [table, foreign, request, progressLabel, sortingText, font, early](JobContext &job) {
            job.setProgressText(progressLabel);
            DetailListLoadHooks hooks;
            // The same fold-digit choice goes to the reader, to early->take and to any census walk
            // below, so the census matches the font used to measure it.
            hooks.read.censusFoldDigits = censusFoldsDigits(font);
            hooks.progress = [&job](int step, int total) { job.progress(step, total); };
            hooks.sortStarted = [&job, sortingText] { job.showMessage(sortingText); };
            LoadedList loaded;
            std::optional<DetailListLoadResult> earlyResult;
            // An early result is tried only when one was handed over; when take() yields nothing
            // the table is read normally.
            if (early)
                earlyResult = early->take(*table, request, *hooks.read.censusFoldDigits);
            if (earlyResult) {
                if (earlyResult->sorted)
                    job.showMessage(sortingText);
                loaded.result = std::move(*earlyResult);
            } else {
                loaded.result = loadDetailList(*table, request, hooks);
            }
            // The readers counted the census as they went; a read cut short leaves it to a walk.
            CountedRows counted;
            if (loaded.result.census)
                counted.census = std::move(*loaded.result.census);
            else
                counted.census = ColumnCensus::ofRows(loaded.result.rows, censusFoldsDigits(font));
            counted.numbers = std::move(loaded.result.numbers);
            loaded.take(std::move(counted), font);
            return loaded;
        },
        [page = QPointer<DetailListPage>(this), hold, ownTable, finished](LoadedList loaded) mutable {
            hold->release();
            if (!page)
                return;
            page->finishLoad(std::move(loaded), ownTable);
            page->m_order.jobDelivered();
            if (finished)
                finished();
        });
}

void DetailListPage::finishLoad(LoadedList loaded, bool ownTable)
{
    DetailListLoadResult &result = loaded.result;
    const DetailListLoadRequest request = result.request;
    // Rows and facts are replaced together, so the facts describe the rows they sit beside.
    m_model->setRows(std::move(result.rows));
    m_facts = std::move(loaded.facts);
    // The list replaced was built on the reader threads' arenas, which would keep its memory
    // (a million rows are hundreds of megabytes) for the next load: each reload would grow the
    // process.
    returnFreedMemory();

    showSelectionTotals();
    showListTotals(result.totals);
    m_context.status->setProgressValue(0);

    // Columns are fitted from the content the job measured, hiding empty ones and keeping none
    // (-1).
    fitColumnsNow(loaded.content, true, -1);
    // The menu's check follows the order the request applied, not the order checked before.
    m_menu->checkSortOrder(request.order);
    m_loadingNotice->hide();
    m_list->show();
    m_list->scrollToLastRow();

    const bool ascending = request.order == ListSortOrder::Forward;
    StatusReporter &status = *m_context.status;
    // Sales shows the sorted message before the finished one; purchase shows them the other way
    // round.
    if (m_side == LedgerSide::Sales) {
        if (result.sorted)
            status.showMessage(detail_list_texts::sorted(m_side, ascending));
        status.showMessage(detail_list_texts::loadFinished(m_side));
    } else {
        // The purchase list's saved order follows its load.
        status.showMessage(detail_list_texts::loadFinished(m_side));
        if (result.sorted)
            status.showMessage(detail_list_texts::sorted(m_side, ascending));
    }
    // Reports how many rows were shown against result.recordCount when the read stopped early.
    if (!result.complete)
        status.showMessage(detail_list_texts::loadIncomplete(m_side, m_model->rowCount(), result.recordCount));
    if (!request.orderSaved)
        status.showMessage(detail_list_texts::sortOrderNotSaved());
    if (!request.modeSaved)
        status.showMessage(detail_list_texts::loadModeNotSaved());

    // Only the sales side's own table runs completeSalesLoad; loads of a foreign table never do.
    if (ownTable && m_side == LedgerSide::Sales && m_context.completeSalesLoad)
        m_context.completeSalesLoad();
    // The signal goes out with result.complete, after every status message.
    emit loadFinished(result.complete);
}

// --- subsets -------------------------------------------------------------------------------

void DetailListPage::showSubset(SubsetWork work, std::function<void()> finished)
{
    // The subset work waits behind any running operation and runs on the worker.
    m_order.whenIdle([this, work = std::move(work), finished = std::move(finished)] { startSubset(work, finished); });
}

void DetailListPage::startSubset(const SubsetWork &work, const std::function<void()> &finished)
{
    // The list is emptied and turned red before the job, so it shows nothing while the subset is
    // built; no busy lock is held.
    m_model->clear();
    m_model->setColourMode(ListColourMode::SubsetRed);
    m_order.jobStarted();
    const QFont font = m_list->font();
    const int quantityColumn = m_layout.quantityColumn;
    const int amountColumn = m_layout.amountColumn;
    m_context.jobs->run(
        [work, font, quantityColumn, amountColumn](JobContext &job) {
            LoadedList subset;
            subset.result.rows = work(job);
            subset.result.rows.setColourMode(ListColourMode::SubsetRed);
            CountedRows counted = countRows(subset.result.rows, quantityColumn, amountColumn, censusFoldsDigits(font));
            // Totals are copied out before take() moves the count away.
            subset.result.totals = counted.totals;
            subset.take(std::move(counted), font);
            return subset;
        },
        [page = QPointer<DetailListPage>(this), finished](LoadedList subset) {
            if (page)
                page->deliverSubset(std::move(subset), finished);
        });
}

void DetailListPage::deliverSubset(LoadedList subset, const std::function<void()> &finished)
{
    // Here finished runs before jobDelivered, while a load delivery runs it after.
    m_model->setRows(std::move(subset.result.rows));
    m_facts = std::move(subset.facts);
    showSelectionTotals();
    showListTotals(subset.result.totals);
    fitColumnsNow(subset.content, true, -1);
    if (finished)
        finished();
    m_order.jobDelivered();
}

void DetailListPage::narrowRows(NarrowWork pick, std::function<void()> finished)
{
    m_order.whenIdle([this, pick = std::move(pick), finished = std::move(finished)] {
        // The rows leave the model, which stays empty until the job delivers, and the job gets
        // them through a shared pointer.
        auto rows = std::make_shared<RowStore>(m_model->takeRows());
        // The facts go with the rows they were taken from; the job gives back those of the rows it
        // keeps.
        ListFacts facts = std::exchange(m_facts, {});
        rows->setColourMode(ListColourMode::SubsetRed);
        m_model->setColourMode(ListColourMode::SubsetRed);
        m_order.jobStarted();
        const QFont font = m_list->font();
        const int quantityColumn = m_layout.quantityColumn;
        const int amountColumn = m_layout.amountColumn;
        m_context.jobs->run(
            [pick, rows, facts, font, quantityColumn, amountColumn](JobContext &job) {
                // The rows are this job's alone until they come back.
                const std::vector<int> keep = pick(*rows, job);
                // pick returns the row indexes to keep; the rows as left by narrowRowsCounted go
                // back to the model with their facts.
                CountedRows counted =
                    narrowRowsCounted(*rows, keep, facts, quantityColumn, amountColumn, censusFoldsDigits(font));
                LoadedList subset;
                subset.result.rows = std::move(*rows);
                subset.result.totals = counted.totals;
                subset.take(std::move(counted), font);
                return subset;
            },
            [page = QPointer<DetailListPage>(this), finished](LoadedList subset) {
                if (page)
                    page->deliverSubset(std::move(subset), finished);
            });
    });
}

// --- saved order and sorting ---------------------------------------------------------------

void DetailListPage::setSortOrder(ListSortOrder order)
{
    m_order.whenIdle([this, order] {
        // None only saves and checks the order; the list is hidden only when a sort will run and
        // show it again.
        if (order != ListSortOrder::None)
            m_list->hide();
        const bool saved = AccountSettings(accountFolder()).setSortOrder(m_side, order);
        m_menu->checkSortOrder(order);
        // The failure is told last, after the sort's own messages.
        const QString failure = saved ? QString() : detail_list_texts::sortOrderNotSaved();
        if (order != ListSortOrder::None)
            startDateSort(order == ListSortOrder::Forward, failure);
        else if (!saved)
            m_context.status->showMessage(failure);
    });
}

void DetailListPage::sortForward()
{
    // The summary button sorts ascending without saving the order or moving the menu's check mark.
    m_order.whenIdle([this] {
        m_list->hide();
        startDateSort(true);
    });
}

void DetailListPage::startDateSort(bool ascending, const QString &finalMessage)
{
    // The lock is released in the delivery only after the permutation and messages are applied.
    auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
    m_context.status->showMessage(detail_list_texts::sorting(m_side, ascending));
    m_order.jobStarted();
    // The worker only reads the rows; they move on the UI thread when the order arrives. No
    // one changes them meanwhile: the busy lock keeps the user out and this list's own
    // operations wait for the job.
    const RowStore *rows = &m_model->rows();
    const int dateColumn = m_layout.dateColumn;
    m_context.jobs->run(
        [rows, dateColumn, ascending](JobContext &) {
            // The job returns a permutation of row indexes by date and time, not the rows
            // themselves.
            return listSortOrder(*rows, dateColumn, SortByDateTime, ascending);
        },
        [page = QPointer<DetailListPage>(this), hold, ascending, finalMessage](std::vector<int> order) mutable {
            if (page) {
                // Whether the facts matched the rows is tested before permuting; matching facts
                // are permuted with the same order, otherwise they are cleared so that totals and
                // fitting read the rows.
                const bool factsHeld = page->m_facts.holdsFor(page->m_model->rows());
                page->m_model->permuteRows(order);
                page->m_facts = factsHeld ? permutedFacts(page->m_facts, page->m_model->rows(), order) : ListFacts();
                page->m_context.status->showMessage(detail_list_texts::sorted(page->m_side, ascending));
                if (!finalMessage.isEmpty())
                    page->m_context.status->showMessage(finalMessage);
            }
            hold->release();
            if (!page)
                return;
            page->m_list->show();
            // sortFinished is emitted before jobDelivered lets the next queued operation in.
            emit page->sortFinished();
            page->m_order.jobDelivered();
        });
}

// --- appended records ------------------------------------------------------------------------

void DetailListPage::appendRecord(std::function<std::optional<QStringList>(RecordTable &table)> work,
                                  std::function<void()> delivered)
{
    // Not queued through whenIdle: the job starts at once and is only counted by jobStarted; no
    // busy lock is held.
    Account *account = m_context.account ? m_context.account() : nullptr;
    RecordTable *table = account && account->has(m_layout.list.table) ? &account->table(m_layout.list.table) : nullptr;
    m_order.jobStarted();
    m_context.jobs->run(
        [table, work = std::move(work)](JobContext &) -> std::optional<QStringList> {
            // Without the table the work never runs and nothing is appended, but delivered still
            // runs.
            return table ? work(*table) : std::nullopt;
        },
        [page = QPointer<DetailListPage>(this), delivered = std::move(delivered)](std::optional<QStringList> row) {
            if (!page)
                return;
            if (row) {
                page->m_model->appendRow(*row);
                // The columns that the new row needs are widened (an empty list had none).
                page->m_list->widenColumnsFor(page->m_model->rowCount() - 1);
                // The new last row replaces the selection and becomes current, then is scrolled
                // into view.
                const QModelIndex added = page->m_model->index(page->m_model->rowCount() - 1, 0);
                page->m_list->selectionModel()->setCurrentIndex(
                    added, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                page->m_list->scrollTo(added);
            }
            if (delivered)
                delivered();
            page->m_order.jobDelivered();
        });
}

// --- totals --------------------------------------------------------------------------------

void DetailListPage::showListTotals(const ListTotals &totals)
{
    // List totals show quantity and amount as integer text on both sides.
    m_summary->quantityTotal()->setText(totals.quantity.integerText());
    m_summary->amountTotal()->setText(totals.amount.integerText());
    m_summary->rowTotal()->setText(QString::number(totals.rows));
}

QString DetailListPage::selectionSumText(const DecimalSum &sum) const
{
    // Selection figures show the full decimal text on the purchase side and integer text on sales.
    return m_side == LedgerSide::Purchase ? sum.text() : sum.integerText();
}

void DetailListPage::showTotals()
{
    showSelectionTotals();
    // The cached numbers are used only while the facts hold for the model's rows; otherwise
    // listTotals reads every row.
    showListTotals(m_facts.holdsFor(m_model->rows())
                       ? m_facts.numbers->totals(m_model->rows(), m_layout.quantityColumn, m_layout.amountColumn)
                       : listTotals(m_model->rows(), m_layout.quantityColumn, m_layout.amountColumn));
}

void DetailListPage::showSelectionTotals()
{
    const std::vector<RowRange> ranges = rowRangesOf(m_list->selectedRowRanges());
    // Quantity and amount are summed over the selected row ranges only.
    const ListTotals selected = rangeTotals(m_model->rows(), m_layout.quantityColumn, m_layout.amountColumn, ranges);
    m_summary->selectedRows()->setText(QString::number(selected.rows));
    m_summary->selectedQuantity()->setText(selectionSumText(selected.quantity));
    m_summary->selectedAmount()->setText(selectionSumText(selected.amount));
}

// --- columns -------------------------------------------------------------------------------

ColumnContent DetailListPage::currentContent() const
{
    // The cached census is used only while its fold-digit setting matches the current font's;
    // after a change it is measured again from the rows.
    if (m_facts.holdsFor(m_model->rows()) && m_facts.census
        && m_facts.census->foldDigits() == censusFoldsDigits(m_list->font()))
        return measureColumnContent(*m_facts.census, m_list->font());
    return measureColumnContent(m_model->rows(), m_list->font());
}

void DetailListPage::fitColumnsNow(bool hideEmpty, int keepColumn)
{
    fitColumnsNow(currentContent(), hideEmpty, keepColumn);
}

void DetailListPage::fitColumnsNow(const ColumnContent &content, bool hideEmpty, int keepColumn)
{
    // Hidden while the columns change, so that the list is not redrawn once per column.
    m_list->hide();
    // keepColumn -1 keeps no column out of the hiding.
    m_list->fitColumns(content, hideEmpty, keepColumn);
    m_list->show();
}

void DetailListPage::fitColumns()
{
    m_order.whenIdle([this] { fitColumnsNow(true, -1); });
}

void DetailListPage::hideEmptyColumns(int keepColumn)
{
    m_order.whenIdle([this, keepColumn] {
        // Only sets the width of empty columns to 0, without refitting the others or hiding the
        // view.
        for (const int c : emptyColumnsToHide(currentContent(), keepColumn))
            m_list->setColumnShownWidth(c, 0);
    });
}

void DetailListPage::showColumn(int column)
{
    // The chosen column is passed as keepColumn while empty columns are hidden again.
    m_order.whenIdle([this, column] { fitColumnsNow(true, column); });
}

void DetailListPage::showAllColumns()
{
    // hideEmpty false brings every column back, empty ones included.
    m_order.whenIdle([this] { fitColumnsNow(false, -1); });
}

void DetailListPage::setPrintPage(std::function<void()> print)
{
    m_printPage = std::move(print);
    // An empty function disables the menu entry and the summary button together.
    const bool available = bool(m_printPage);
    m_menu->printPageAction()->setEnabled(available);
    m_summary->printButton()->setEnabled(available);
}

// --- selection and keys --------------------------------------------------------------------

ListSelectionFacts DetailListPage::selectionFacts() const
{
    ListSelectionFacts facts;
    facts.rowCount = m_model->rowCount();
    const std::vector<ListRowRange> ranges = m_list->selectedRowRanges();
    if (!ranges.empty()) {
        // currentRow is the first row of the first selected range and bottomRow the last row of
        // the last: ranges [3..5] and [9..9] give 3 and 9; with no selection they stay at their
        // defaults.
        facts.currentRow = ranges.front().first;
        facts.bottomRow = ranges.back().last;
    }
    return facts;
}

std::vector<int> DetailListPage::selectedRows() const
{
    // Expands the selected ranges into single row numbers.
    return rowsOf(rowRangesOf(m_list->selectedRowRanges()));
}

bool DetailListPage::handleListKey(ListKey key, int modifiers)
{
    // While the busy lock is held no key acts, and the view keeps its own handling.
    if (m_context.busyLock->isBusy())
        return false;
    // The outcome's steps are applied in this fixed order: delete, remove, deselect, select,
    // focus, then the anchor, which is written every time.
    const ListKeyOutcome outcome = listKeyOutcome(key, modifiers, selectionFacts(), m_anchor.row);
    if (outcome.deleteRecords)
        deleteRecords();
    if (outcome.removeRows)
        removeRows();
    if (outcome.deselect >= 0)
        m_list->deselectRows(outcome.deselect, outcome.deselect);
    if (outcome.select)
        m_list->selectRows(outcome.select->first, outcome.select->last);
    if (outcome.focusRow >= 0)
        m_list->focusRow(outcome.focusRow);
    m_anchor.row = outcome.anchor;
    if (outcome.showSelectionTotals)
        showSelectionTotals();
    // The list's own Ctrl+Up and Ctrl+Down would only move the focus off the block's edge.
    return (key == ListKey::Up || key == ListKey::Down) && modifiers == CtrlModifier;
}

void DetailListPage::handleCurrentChanged()
{
    showSelectionTotals();
    m_anchor.row = anchorAfterCurrentChanged(selectionFacts());
}

void DetailListPage::showListMenu(const QPoint &global)
{
    // The sales menu refreshes the figures first, the purchase menu after its enabling.
    if (m_side == LedgerSide::Sales)
        showSelectionTotals();
    DetailListMenu::State state;
    // Any selection counts as a current row, because currentRow is the first selected row.
    state.hasCurrentRow = selectionFacts().currentRow >= 0;
    state.selectedRows = m_list->selectedRowCount();
    if (m_side == LedgerSide::Purchase)
        showSelectionTotals();
    // Every layout column reports whether it is hidden, which prepare() uses for 显示列.
    for (int c = 0; c < m_layout.columnCount(); ++c)
        state.columnHidden.push_back(!m_list->isColumnShown(c));
    state.canFilterByDate = bool(dateRangeFilterRequested);
    state.canPrint = bool(m_printPage);
    m_menu->prepare(state);
    m_menu->popup(global);
}

void DetailListPage::selectSamePartyRows(bool sameItem)
{
    const int current = selectionFacts().currentRow;
    // With no selection nothing is selected.
    if (current < 0)
        return;
    const RowStore &rows = m_model->rows();
    // Rows must equal the first selected row in column 1, and with sameItem also in column 2.
    std::vector<CellMatch> cells{{1, rows.cell(current, 1)}};
    if (sameItem)
        cells.push_back({2, rows.cell(current, 2)});
    QItemSelection selection;
    for (const RowRange &range : rangesOfRows(rowsMatching(rows, cells)))
        selection.select(m_model->index(range.first, 0), m_model->index(range.last, 0));
    // Select adds the matches to the existing selection rather than replacing it.
    m_list->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DetailListPage::invertSelection()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QItemSelection all(m_model->index(0, 0), m_model->index(rows - 1, 0));
    // Toggle flips every row, so selected rows are cleared and the others are selected.
    m_list->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void DetailListPage::removeRows()
{
    // Only the list's rows go; the table's records stay, the list turns red, and m_facts serves
    // showTotals only while holdsFor accepts the remaining rows.
    m_model->removeRowSet(selectedRows());
    m_model->setColourMode(ListColourMode::SubsetRed);
    showTotals();
}

// --- deletion ------------------------------------------------------------------------------

RecordTable *DetailListPage::writableTable() const
{
    Account *account = m_context.account ? m_context.account() : nullptr;
    return account && account->has(m_layout.list.table) ? &account->table(m_layout.list.table) : nullptr;
}

void DetailListPage::deleteRecords()
{
    // The question comes before queuing, so the user confirms even while another job runs; a no
    // does nothing.
    if (!m_context.prompter->question(detail_list_texts::promptTitle(), detail_list_texts::deleteQuestion()))
        return;
    m_order.whenIdle([this] {
        RecordTable *table = writableTable();
        if (!table)
            return;
        // The selection is read when the queued step runs, not when the question was answered.
        const std::vector<int> rows = selectedRows();
        auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
        // Only the sales side shows deletion progress and messages.
        const bool reports = m_side == LedgerSide::Sales;
        if (reports) {
            m_context.status->setProgressMaximum(int(rows.size()));
            m_context.status->setProgressValue(0);
            m_context.status->showMessage(detail_list_texts::deleting());
        }
        m_order.jobStarted();
        // The worker only reads the rows (to find the records behind them); no one changes them
        // meanwhile: the busy lock keeps the user out and this list's own operations wait for the job.
        const RowStore *listRows = &m_model->rows();
        const DetailListLayout *layout = &m_layout;
        m_context.jobs->run(
            [table, listRows, layout, rows, reports](JobContext &job) {
                std::function<void(int, int)> progress;
                if (reports) {
                    job.setProgressText(detail_list_texts::deleting());
                    progress = [&job](int step, int total) { job.progress(step, total); };
                }
                return deleteRecordsOfRows(*table, *listRows, *layout, rows, progress);
            },
            [page = QPointer<DetailListPage>(this), hold, rows](RecordDeletion result) mutable {
                if (page) {
                    page->finishDeletion(rows, result);
                    page->m_order.jobDelivered();
                }
                // The busy lock is released after the list is updated and before deletionFinished.
                hold->release();
                if (page)
                    emit page->deletionFinished();
            });
    });
}

void DetailListPage::finishDeletion(const std::vector<int> &rows, const RecordDeletion &result)
{
    StatusReporter &status = *m_context.status;
    if (m_side == LedgerSide::Sales) {
        status.setProgressMaximum(int(rows.size()));
        status.setProgressValue(int(rows.size()));
        if (!result.failed())
            status.showMessage(detail_list_texts::deleted());
    }
    std::vector<int> leaving;
    // removableRows gives positions in rows, mapped back to list rows: rows = {4, 7, 9} with
    // removableRows = {0, 2} gives leaving = {4, 9}.
    for (const int k : result.removableRows())
        leaving.push_back(rows[std::size_t(k)]);
    // The list's facts follow the rows out, so that the totals need no reading of the rows left.
    ListFacts facts = factsWithout(m_facts, m_model->rows(), leaving);
    // If the model cannot remove that set, the facts are dropped so that totals read the rows.
    if (!m_model->removeRowSet(leaving))
        facts = {};
    stampAfterRemoval(facts, m_model->rows());
    m_facts = std::move(facts);
    status.setProgressValue(0);
    showTotals();
    m_list->setFocus();
    // The warning comes after the list and totals are updated.
    if (result.failed())
        m_context.prompter->message(detail_list_texts::promptTitle(), detail_list_texts::deleteFailed(),
                                    MessageIcon::Warning);
}

// --- batch date ----------------------------------------------------------------------------

void DetailListPage::applyBatchDate(const QDate &date)
{
    m_order.whenIdle([this, date] {
        RecordTable *table = writableTable();
        if (!table)
            return;
        // Targets are the rows selected when the queued step runs.
        const std::vector<int> targets = selectedRows();
        auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
        const int records = table->count();
        // Progress runs over the whole table's record count, not over the targets.
        m_context.status->setProgressMaximum(records);
        m_context.status->setProgressValue(0);
        m_context.status->showMessage(detail_list_texts::batchDateRunning());
        const int step = m_side == LedgerSide::Sales ? 24 : 16;
        // The date column's field name says which field of each record is rewritten.
        const QString field = m_layout.list.columns[std::size_t(m_layout.dateColumn)].field;
        m_order.jobStarted();
        // The worker only reads the rows (to find the records behind them); no one changes them
        // meanwhile: the busy lock keeps the user out and this list's own operations wait for the job.
        const RowStore *rows = &m_model->rows();
        const DetailListLayout *layout = &m_layout;
        m_context.jobs->run(
            [table, targets, date, step, field, records, rows, layout](JobContext &job) {
                job.setProgressText(detail_list_texts::batchDateRunning());
                return applyBatchDateToRows(*table, field, *rows, *layout, targets, date, step,
                                            [&job, records](int j) { job.progress(j, records); });
            },
            [page = QPointer<DetailListPage>(this), hold, date](BatchDateChange change) mutable {
                if (page) {
                    page->finishBatchDate(change, date);
                    page->m_order.jobDelivered();
                }
                // Released after the list is updated and before batchDateFinished.
                hold->release();
                if (page)
                    emit page->batchDateFinished();
            });
    });
}

void DetailListPage::finishBatchDate(const BatchDateChange &change, const QDate &date)
{
    // Only rows whose records hold the new date show it.
    m_model->setColumnCells(change.rows, m_layout.dateColumn, dateText(date));
    m_context.status->setProgressValue(0);
    if (change.failed()) {
        // The running message is cleared and the prompt reports how many records were written.
        m_context.status->showMessage(QString());
        m_context.prompter->message(detail_list_texts::promptTitle(),
                                    detail_list_texts::batchDateFailed(change.recordsWritten), MessageIcon::Warning);
        return;
    }
    // Purchase shows a completion message; sales clears the status text.
    m_context.status->showMessage(m_side == LedgerSide::Purchase ? detail_list_texts::purchaseBatchDateDone() : QString());
}
