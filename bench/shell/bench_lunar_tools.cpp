// The two hidden lunar-calendar tools on a demo account of 72,635 sales records (protected with
// the standard KDF cost), without widgets, as their jobs run them:
//   BM_ConvertSalesListToLunar  the sales list, loaded as the ledger loads it (saved order 正向,
//                               so the rows do not follow the records), copied into an empty
//                               clear 1.edb with lunar dates and numbered: from the list's rows
//                               to the side table written;
//   BM_SplitLunarSideTable      the side table that conversion writes, split into one account per
//                               lunar year under an empty data root (six tables a year, 销售详细
//                               filled in list order and numbered).
// Counters: records copied, folders written, cpu_s (processor time of all the process's threads
// during the work, which the machine's load hardly changes) and load1 (the machine's one-minute
// load average when the benchmark began, /proc/loadavg).
//
// The account is generated once into $ZELQUOR_BENCH_DATA (default: <temp>/zelquor-bench-lunar)
// and reused by later runs; delete the folder to generate it again.

#include "bench/support/bench_support.h"

#include "common/store/account.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/row_records.h"
#include "shell/core/lunar_tools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int SalesRecords = 72635;
const QString Password = QStringLiteral("bench2024");

QString dataRoot()
{
    return benchDataRoot(QStringLiteral("zelquor-bench-lunar"));
}

QString accountFolder()
{
    return dataRoot() + QStringLiteral("/lunar%1/").arg(SalesRecords);
}

// The account's sales table and its list as a complete load with the saved order 正向 leaves it.
struct SalesList {
    std::unique_ptr<Account> account;
    RowStore rows{0};

    bool open()
    {
        if (!ensureSalesDemoAccount(dataRoot(), QStringLiteral("lunar%1").arg(SalesRecords), Password, SalesRecords))
            return false;
        account = Account::open(accountFolder(), Password, RecordTable::Access::ReadOnly, std::array{TableId::SalesDetail})
                      .account;
        if (!account)
            return false;
        DetailListLoadRequest request;
        request.order = ListSortOrder::Forward;
        DetailListLoadResult loaded = loadDetailList(account->table(TableId::SalesDetail), request);
        rows = std::move(loaded.rows);
        return loaded.complete && rows.rowCount() == SalesRecords;
    }
};

// Nothing when the account cannot be made or read.
SalesList *salesList()
{
    static SalesList list;
    static const bool ready = list.open();
    return ready ? &list : nullptr;
}

// What the conversion's job does: the records behind the rows copied into the side table.
// Empty when it went through.
QString convert(const QString &sidePath, const RecordTable &sales, const RowStore &rows)
{
    const std::optional<LunarToolResult> result =
        convertSalesToLunar(sidePath, sales, recordsBehindRows(sales, rows, detailListLayout(LedgerSide::Sales)));
    if (!result)
        return QStringLiteral("no side table");
    return result->skipped != 0 ? QStringLiteral("rows left out") : result->error;
}

bool writeEmptySideTable(const QString &path)
{
    QFile::remove(path);
    return RecordTable::create(path, emptyTableTemplate(TableId::SalesDetail), std::nullopt) == TableError::None;
}

// The side table every split reads: the whole list converted once.
QString masterSidePath()
{
    return dataRoot() + QStringLiteral("/1-master.edb");
}

bool prepareMasterSide()
{
    static const bool ready = [] {
        const QString staging = masterSidePath() + QStringLiteral(".part");
        if (QFile::exists(masterSidePath()))
            return true;
        const SalesList *list = salesList();
        if (!list || !writeEmptySideTable(staging)
            || !convert(staging, list->account->table(TableId::SalesDetail), list->rows).isEmpty())
            return false;
        return QFile::rename(staging, masterSidePath());
    }();
    return ready;
}

void BM_ConvertSalesListToLunar(benchmark::State &state)
{
    const double load = loadAverage();
    const SalesList *list = salesList();
    if (!list) {
        state.SkipWithError("cannot make the account");
        return;
    }
    QTemporaryDir root;
    const QString sidePath = root.path() + QStringLiteral("/1.edb");
    double cpu = 0;
    int copied = 0;
    for (auto _ : state) {
        if (!writeEmptySideTable(sidePath)) {
            state.SkipWithError("cannot write 1.edb");
            return;
        }
        syncFile(sidePath);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        if (!convert(sidePath, list->account->table(TableId::SalesDetail), list->rows).isEmpty()) {
            state.SkipWithError("the conversion failed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cpu += cpuSeconds() - cpuBefore;
        copied = RecordTable::open(sidePath, QString(), RecordTable::Access::ReadOnly).table->count();
    }
    state.counters["records"] = copied;
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["load1"] = load;
}

void BM_SplitLunarSideTable(benchmark::State &state)
{
    const double load = loadAverage();
    if (!prepareMasterSide()) {
        state.SkipWithError("cannot make the side table");
        return;
    }
    auto side = RecordTable::open(masterSidePath(), QString(), RecordTable::Access::ReadOnly).table;
    double cpu = 0;
    int folders = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        const LunarToolResult result = splitLunarSideTable(*side, root.path() + u'/', ListSortOrder::Forward);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cpu += cpuSeconds() - cpuBefore;
        if (!result.error.isEmpty()) {
            state.SkipWithError("the split failed");
            return;
        }
        folders = int(result.folders.size());
    }
    state.counters["records"] = side->count();
    state.counters["folders"] = folders;
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["load1"] = load;
}

BENCHMARK(BM_ConvertSalesListToLunar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SplitLunarSideTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
