#pragma once

#include "common/store/account_settings.h"
#include "common/store/ledger_side.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/list_facts.h"
#include "ledgers/core/list_selection.h"
#include "ledgers/core/list_totals.h"
#include "ledgers/ui/detail_list_view.h"
#include "ledgers/ui/detail_lists_context.h"
#include "ledgers/ui/list_job_order.h"

#include <QObject>

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CellEditing;
class DetailListMenu;
class JobContext;
struct ColumnContent;
class DetailSummaryBar;

class QDate;
class QPoint;
struct BatchDateChange;
struct RecordDeletion;
class QGroupBox;
class QLabel;
class RecordTable;
class RowStoreModel;

// One detail list with its controls on its page of the main tab: the group box, the list, the
// loading notice lying over it, the summary panel below it and its pop-up menu. The purchase
// and the sales list are two objects of this class; where their behaviour differs the side
// decides.
//
// Loads and sorts run their table work on the frame's job runner under the busy lock; an
// operation asked for while one of this list's jobs is still on its way waits for it, so that
// the operations of one list take effect in the order they were asked for.
//
// Thread rules: UI thread only.
class EarlyDetailListLoad;

class DetailListPage : public QObject {
    Q_OBJECT

public:
    // `anchor` is the selection anchor that both detail lists share; it outlives the page.
    DetailListPage(LedgerSide side, const DetailListsContext &context, SelectionAnchor &anchor,
                   QObject *parent = nullptr);

    // 筛选指定日期 of the pop-up menu, carried out by the date-range filter; the entry is disabled
    // while it is unset. (打印本页 comes through setPrintPage.)
    std::function<void()> dateRangeFilterRequested;
    // 批量修改日期 (the panel is shared by both lists and opened by their owner).
    std::function<void()> batchDateRequested;

    LedgerSide side() const { return m_side; }
    const DetailListLayout &layout() const { return m_layout; }
    QGroupBox *group() const { return m_group; }
    DetailListView *list() const { return m_list; }
    RowStoreModel *model() const { return m_model; }
    QLabel *loadingNotice() const { return m_loadingNotice; }
    DetailSummaryBar *summary() const { return m_summary; }
    DetailListMenu *menu() const { return m_menu; }
    // The in-place editing of this list's cells.
    CellEditing *cellEditing() const { return m_cellEditing; }

    // Fills the list with every record of its table. Without `force` nothing happens when the
    // list already holds as many rows as the table holds records.
    void load(bool force);
    // 刷新: a forced load.
    void refresh();
    // Fills the list from `table` instead of its own (a table of the sales layout that is not the
    // account's): every row, all columns, the saved order, the totals, WholeTableBlue, as a
    // complete load does, without the loading notice and without counting as the account's
    // complete sales load. `finished` runs once the rows are shown and sorted. The caller holds
    // the busy lock and keeps the table open and unchanged until then.
    void loadTableIntoList(std::shared_ptr<const RecordTable> table, std::function<void()> finished);
    // 显示全部: the directory of the same side without force, then this list without force.
    void showAll();

    // Shows a subset of the table's records that `work` picks on the job runner (a view of one
    // party's records, a filter): the list empties and turns SubsetRed, the rows arrive when the
    // work is done (it must give them in this list's layout), then the totals and the column
    // fitting follow and `finished` runs. Ordered with this list's loads and sorts like them.
    using SubsetWork = std::function<RowStore(JobContext &job)>;
    void showSubset(SubsetWork work, std::function<void()> finished = {});

    // Narrows the rows the list holds now (a filter): `pick` runs on the job runner over them and
    // gives the indexes of the rows to keep, ascending. The list turns SubsetRed and empties while
    // the work runs; the kept rows come back, then the totals and the column fitting follow and
    // `finished` runs. Ordered with this list's loads and sorts like them, so a filter asked for
    // during a load narrows the loaded rows.
    using NarrowWork = std::function<std::vector<int>(const RowStore &rows, JobContext &job)>;
    void narrowRows(NarrowWork pick, std::function<void()> finished = {});

    // Stores `order` as the saved order, checks its menu entry and, for 正向 and 逆向, sorts the
    // list by date.
    void setSortOrder(ListSortOrder order);
    // The sort button: oldest first, once; the saved order stays.
    void sortForward();

    // Table work that appends one record to this list's table, run on the job runner as one of
    // this list's jobs, so that operations asked for meanwhile (a load, a sort) wait for it.
    // `work` runs on the worker and gives the new record's row, or nothing when it appended none
    // (it does not run while the tables are closed). The row is added at the end of the list (to
    // a subset shown, too), selected and scrolled into view; then `delivered` runs on the UI
    // thread.
    void appendRecord(std::function<std::optional<QStringList>(RecordTable &table)> work,
                      std::function<void()> delivered);

    // The summary figures: the selection's, then the whole list's.
    void showTotals();
    void showSelectionTotals();

    // Every column to the width of its header or widest cell, then the empty ones hidden.
    void fitColumns();
    // Hides every empty column except keepColumn (-1: none).
    void hideEmptyColumns(int keepColumn);
    // A 显示列 entry: fits the columns and hides the empty ones, except `column`.
    void showColumn(int column);
    // 全部显示: fits the columns and hides none.
    void showAllColumns();

    // What 打印本页 and the print button do; both stay disabled while it is unset.
    void setPrintPage(std::function<void()> print);

    // --- selection, keys and deletion ---

    // A key arriving at the list, before the list's own handling; true when that handling is to
    // be left out. Refused while the busy lock is held.
    bool handleListKey(ListKey key, int modifiers);
    // The user made another row current: the figures, then the anchor.
    void handleCurrentChanged();
    // Prepares the pop-up menu for the present selection and columns and pops it up at `global`.
    void showListMenu(const QPoint &global);
    // The list's current row (its lowest selected row) and its highest selected row.
    ListSelectionFacts selectionFacts() const;
    // The selected rows, ascending.
    std::vector<int> selectedRows() const;

    // 删除数据: asks, then deletes the records of the selected rows from the table and the rows
    // from the list (a job under the busy lock).
    void deleteRecords();
    // 仅删除表项: the selected rows leave the list only, which turns red.
    void removeRows();
    // 批量选择: every row of the current row's party (and, with `sameItem`, its item) is selected
    // besides those already selected; 反选 inverts the selection.
    void selectSamePartyRows(bool sameItem);
    void invertSelection();

    // 确定修改 of the batch date panel for this list: `date` into the date field of every record
    // behind a selected row and into the date column of the rows showing those records.
    void applyBatchDate(const QDate &date);

signals:
    // A deletion or batch date change was delivered (its rows and totals are shown).
    void deletionFinished();
    void batchDateFinished();
    // The sales load has read its mode (the settings page shows it).
    void loadModeRead(SalesLoadMode mode);
    // Every load that got past the force check ends with this.
    void loadFinished(bool complete);
    void sortFinished();

private:
    struct LoadedList;

    void buildControls(QWidget *page);

    void startLoad(bool force);
    // `foreign` keeps a table that is not the account's open while it is read. `early` is what
    // the account's opening read of the table already, taken when it fits the request.
    void startLoadFrom(const RecordTable *table, std::shared_ptr<const RecordTable> foreign,
                       std::function<void()> finished, std::shared_ptr<EarlyDetailListLoad> early = {});
    void finishLoad(LoadedList loaded, bool ownTable);
    void startSubset(const SubsetWork &work, const std::function<void()> &finished);
    void deliverSubset(LoadedList subset, const std::function<void()> &finished);
    // `finalMessage`, when given, is shown after the sort's own messages.
    void startDateSort(bool ascending, const QString &finalMessage = {});
    // The column facts of the rows the list holds, from the kept census while it holds.
    ColumnContent currentContent() const;
    void fitColumnsNow(bool hideEmpty, int keepColumn);
    void fitColumnsNow(const ColumnContent &content, bool hideEmpty, int keepColumn);
    void showListTotals(const ListTotals &totals);
    QString selectionSumText(const DecimalSum &sum) const;
    QString accountFolder() const;
    RecordTable *writableTable() const;
    void finishDeletion(const std::vector<int> &rows, const RecordDeletion &result);
    void finishBatchDate(const BatchDateChange &change, const QDate &date);

    const LedgerSide m_side;
    const DetailListLayout &m_layout;
    DetailListsContext m_context;

    QGroupBox *m_group = nullptr;
    DetailListView *m_list = nullptr;
    RowStoreModel *m_model = nullptr;
    QLabel *m_loadingNotice = nullptr;
    DetailSummaryBar *m_summary = nullptr;
    DetailListMenu *m_menu = nullptr;
    CellEditing *m_cellEditing = nullptr;

    ListJobOrder m_order;
    // Counted facts of the rows the list holds (they say whether they still hold), so that a
    // filter counts only the rows that leave. Handed to a filter's job while it runs.
    ListFacts m_facts;
    std::function<void()> m_printPage;

    SelectionAnchor &m_anchor;
};
