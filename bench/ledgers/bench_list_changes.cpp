// Deleting and re-dating selected rows of a 1,000,000-record sales list (the 912-byte sales
// detail records, protected), each measured from the selected rows to a table and a list model
// that show the change:
//   BM_DeleteSelectedRows/1      one selected row, in the middle of the list;
//   BM_DeleteSelectedRows/0      the last row alone (the pass over the table reads it all);
//   BM_DeleteSelectedRows/10000  10,000 selected rows, one in a hundred: the records behind them
//                                found by their codes, marked, the table purged once, the rows
//                                removed;
//   BM_RedateSelectedRows        100,000 selected rows, one in ten: one pass over the table's
//                                codes, the records behind the rows written in journalled
//                                batches, then the date column of those rows.
// The table has no index of its codes (freshly opened), so the deletions find the records in a
// pass over the codes too; BM_DeleteSelectedRowsIndexed/1 deletes one row of a table whose index
// an earlier look-up has built (as an order entry of the session would).
// Counters: table_s is the table work alone, list_s the list model's part; raw_read_ms is a
// plain read of the same file and x_raw_read the whole change over it; sqlite_ms is the same
// change of the same rows in SQLite (WAL, synchronous=FULL; by 系统编码 through its index, one
// statement per code in one transaction: DELETE, or UPDATE of 订单时间) and x_sqlite the whole
// change over it (SQLite keeps no list).
//
// The table is generated once into $ZELQUOR_BENCH_DATA (default: <temp>/zelquor-bench-changes),
// its SQLite rows beside it, and both are copied (and synced) before each run, outside the timing.

#include "bench/engine/sales_detail_table.h"
#include "bench/support/bench_support.h"
#include "bench/support/sqlite_mirror.h"

#include "common/engine/record_table.h"
#include "common/store/account_settings.h"
#include "common/store/system_code.h"
#include "common/store/table_catalog.h"
#include "common/text/date_text.h"
#include "common/ui/lists/row_store_model.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/detail_record_changes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Records = 1000000;
const QString Password = QStringLiteral("bench2024");

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString dataFolder()
{
    const QString configured = qEnvironmentVariable("ZELQUOR_BENCH_DATA");
    return (configured.isEmpty() ? QDir::tempPath() + QStringLiteral("/zelquor-bench-changes") : configured) + u'/';
}

QString masterPath()
{
    return dataFolder() + QStringLiteral("销售详细-master.edb");
}

QString workPath()
{
    return dataFolder() + QStringLiteral("销售详细.edb");
}

QString sqliteMasterPath()
{
    return dataFolder() + QStringLiteral("销售详细-master.sqlite");
}

QString sqliteWorkPath()
{
    return dataFolder() + QStringLiteral("销售详细-work.sqlite");
}

bool prepareMaster()
{
    if (QFileInfo::exists(masterPath()))
        return true;
    QDir().mkpath(dataFolder());
    std::fprintf(stderr, "generating %d sales records into %s ...\n", Records, qPrintable(masterPath()));
    const QString staging = masterPath() + QStringLiteral(".part");
    QFile::remove(staging);
    if (!salesbench::writeSalesDetailTable(staging, Records))
        return false;
    {
        auto opened = RecordTable::open(staging, QString());
        if (!opened.table || opened.table->setPassword(Password, KdfCost::minimal()) != TableError::None)
            return false;
    }
    return QFile::rename(staging, masterPath());
}

// Writes the SQLite rows of the master table unless they are there; false when SQLite is missing
// or they cannot be written.
bool prepareSqliteMaster()
{
    static const bool ready = [] {
        auto master = RecordTable::open(masterPath(), Password, RecordTable::Access::ReadOnly).table;
        return master && SqliteMirror::openOrBuild(*master, sqliteMasterPath()) != nullptr;
    }();
    return ready;
}

// A fresh copy of the table, opened, and its list as the ledger loads it.
struct Fixture {
    std::unique_ptr<RecordTable> table;
    std::unique_ptr<RowStoreModel> model;

    bool open()
    {
        table.reset();
        QFile::remove(workPath());
        if (!QFile::copy(masterPath(), workPath()))
            return false;
        // The copy's pages go to disk now, not in the first sync of the timed change.
        syncFile(workPath());
        table = std::move(RecordTable::open(workPath(), Password).table);
        if (!table)
            return false;
        const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
        DetailListLoadResult loaded =
            loadDetailList(*table, {LedgerSide::Sales, SalesLoadMode::Normal, ListSortOrder::None}, {});
        model = std::make_unique<RowStoreModel>(layout.list.titles());
        model->setRows(std::move(loaded.rows));
        return model->rowCount() == Records;
    }
};

std::vector<int> everyNthRow(int step)
{
    std::vector<int> rows;
    for (int r = step / 2; r < Records; r += step)
        rows.push_back(r);
    return rows;
}

// `count` rows spread evenly over the list (one: the middle row).
std::vector<int> spreadRows(int count)
{
    return everyNthRow(Records / count);
}

// Times one change of the rows `selected`: `changeTable(fixture, selected)` is the table's part
// and gives its result, `changeList(fixture, result)` the list model's part and says whether the
// change took as expected. Beside it, `changeSqlite(mirror, codes)` makes the same change in a
// fresh copy of the SQLite rows and returns the rows it changed. `indexed`: the table's index of
// codes is built before the timing.
template <typename ChangeTable, typename ChangeList, typename ChangeSqlite>
void measureListChange(benchmark::State &state, const std::vector<int> &selected, ChangeTable changeTable,
                       ChangeList changeList, ChangeSqlite changeSqlite, bool indexed = false)
{
    if (!prepareMaster()) {
        state.SkipWithError("cannot generate the table");
        return;
    }
    const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
    const bool withSqlite = prepareSqliteMaster();
    double tableSeconds = 0;
    double listSeconds = 0;
    double sqliteSeconds = 0;
    for (auto _ : state) {
        Fixture fixture;
        if (!fixture.open()) {
            state.SkipWithError("cannot open the copy");
            return;
        }
        QStringList codes;
        for (const int row : selected)
            codes.append(fixture.model->rows().cell(row, layout.codeColumn));
        if (indexed && findRecordBySystemCode(*fixture.table, codes.value(0)) == 0) {
            state.SkipWithError("no record found by the index");
            return;
        }
        const auto start = Clock::now();
        const auto result = changeTable(fixture, selected);
        const auto tableDone = Clock::now();
        const bool took = changeList(fixture, selected, result);
        state.SetIterationTime(secondsSince(start));
        tableSeconds += std::chrono::duration<double>(tableDone - start).count();
        listSeconds += secondsSince(tableDone);
        if (!took)
            state.SkipWithError("the change did not take");
        if (withSqlite) {
            const auto mirror = SqliteMirror::openCopy(sqliteMasterPath(), sqliteWorkPath());
            const auto sqliteStart = Clock::now();
            const int changed = mirror ? changeSqlite(*mirror, codes) : -1;
            sqliteSeconds += secondsSince(sqliteStart);
            if (changed != int(selected.size()))
                state.SkipWithError("the SQLite change did not take");
        }
    }
    const double rawSeconds = rawReadSeconds(workPath());
    state.counters["table_s"] = tableSeconds / double(state.iterations());
    state.counters["list_s"] = listSeconds / double(state.iterations());
    state.counters["raw_read_ms"] = rawSeconds * 1e3;
    state.counters["x_raw_read"] =
        rawSeconds > 0 ? (tableSeconds + listSeconds) / double(state.iterations()) / rawSeconds : 0;
    if (withSqlite)
        addSqliteCounters(state, (tableSeconds + listSeconds) / double(state.iterations()),
                          sqliteSeconds / double(state.iterations()));
}

void deleteSelectedRows(benchmark::State &state, const std::vector<int> &selected, bool indexed)
{
    measureListChange(
        state, selected,
        [](Fixture &fixture, const std::vector<int> &rows) {
            return deleteRecordsOfRows(*fixture.table, fixture.model->rows(), detailListLayout(LedgerSide::Sales), rows);
        },
        [](Fixture &fixture, const std::vector<int> &selected, const RecordDeletion &result) {
            std::vector<int> leaving;
            for (const int k : result.removableRows())
                leaving.push_back(selected[std::size_t(k)]);
            fixture.model->removeRowSet(leaving);
            return !result.failed() && fixture.table->count() == Records - int(selected.size())
                   && fixture.model->rowCount() == fixture.table->count();
        },
        [](SqliteMirror &mirror, const QStringList &codes) { return mirror.deleteCodes(codes); }, indexed);
}

void BM_DeleteSelectedRows(benchmark::State &state)
{
    // Arg 0: the last row alone, whose record the pass over the table reaches last.
    deleteSelectedRows(state, state.range(0) == 0 ? std::vector<int>{Records - 1} : spreadRows(int(state.range(0))),
                       false);
}

void BM_DeleteSelectedRowsIndexed(benchmark::State &state)
{
    deleteSelectedRows(state, spreadRows(int(state.range(0))), true);
}

void BM_RedateSelectedRows(benchmark::State &state)
{
    const QDate day(2031, 5, 17);
    const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
    measureListChange(
        state, spreadRows(Records / 10),
        [day, &layout](Fixture &fixture, const std::vector<int> &rows) {
            return applyBatchDateToRows(*fixture.table, fields::OrderDate, fixture.model->rows(), layout, rows, day, 24,
                                        [](int) {});
        },
        [day, &layout](Fixture &fixture, const std::vector<int> &selected, const BatchDateChange &change) {
            fixture.model->setColumnCells(change.rows, layout.dateColumn, dateText(day));
            return !change.failed() && change.recordsWritten == int(selected.size()) && change.rows == selected;
        },
        [day](SqliteMirror &mirror, const QStringList &codes) { return mirror.setDateOfCodes(codes, day); });
}

BENCHMARK(BM_DeleteSelectedRows)->ArgName("rows")->Arg(1)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_DeleteSelectedRowsIndexed)->ArgName("rows")->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_RedateSelectedRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
