#pragma once

#include "common/engine/record_table.h"
#include "common/lists/row_store.h"
#include "common/store/account_settings.h"
#include "common/store/ledger_side.h"
#include "ledgers/core/list_totals.h"
#include "ledgers/core/table_row_reader.h"

#include <atomic>
#include <functional>
#include <optional>

// What a complete load of a detail list does, fixed before it starts.
struct DetailListLoadRequest {
    LedgerSide side = LedgerSide::Sales;
    SalesLoadMode mode = SalesLoadMode::Normal; // the sales list only
    ListSortOrder order = ListSortOrder::None;  // the saved order applied after the fill
    // Whether writing back 排列顺序 and (sales) 运行模式 succeeded; the load reports a failure.
    bool orderSaved = true;
    bool modeSaved = true;
};

// The request that prepareDetailListLoad would make of `settings`, without writing anything back.
DetailListLoadRequest peekDetailListLoad(const AccountSettings &settings, LedgerSide side);

// Reads the saved order and, for the sales list, the load mode from 程序配置.ini, and stores
// what the load will apply: 排列顺序 is written back as applied (missing reads as "正向", any
// value but "正向" and "逆向" as "不排序"); a 运行模式 that is neither mode becomes "普通模式".
DetailListLoadRequest prepareDetailListLoad(AccountSettings &settings, LedgerSide side);

// A load without the force flag is skipped when the list already holds as many rows as the
// table holds records.
bool detailListNeedsLoad(bool forceReload, int recordCount, int listRows);

// Callbacks of a load; all run on the thread that runs loadDetailList.
struct DetailListLoadHooks {
    // Progress steps for the status bar (multiples of 5, thinned; see LoadProgressThrottle).
    std::function<void(int step, int total)> progress;
    int progressIntervalMs = 40;
    // The saved order is about to be applied (not called for ListSortOrder::None).
    std::function<void()> sortStarted;
    const std::atomic<bool> *cancel = nullptr;
    TableReadOptions read;
};

struct DetailListLoadResult {
    DetailListLoadRequest request;
    RowStore rows{0};         // colour WholeTableBlue, in the saved order
    int recordCount = 0;      // the table's record count when the load began
    bool complete = false;    // every record was read (otherwise rows stop before the first unreadable one)
    ListTotals totals;        // of every row
    RowNumbers numbers;       // the numbers the totals add, per row in the order of `rows`
    // The census of the cells, when hooks.read asked for it and the read was complete.
    std::optional<ColumnCensus> census;
    bool sorted = false;      // the saved order was applied by a sort
};

// Fills a detail list from `table` (进货详细 or 销售详细): one row per record in record order,
// the columns of the side's layout (the fast sales mode leaves the uncommon sizes empty), the
// totals of the quantity and amount columns, then the saved order by the date column (its keys
// are the date texts the readers numbered).
// Meant for a worker thread; the table must stay unchanged while it runs.
DetailListLoadResult loadDetailList(const RecordTable &table, const DetailListLoadRequest &request,
                                    const DetailListLoadHooks &hooks = {});

// Sorts the rows by the date column as the saved order says: 正向 oldest first, 逆向 newest
// first (the exact reverse, ties included), 不排序 leaves them. True when it sorted.
bool applySortOrder(RowStore &rows, int dateColumn, ListSortOrder order);
