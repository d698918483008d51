// Spreadsheet exports over a generated account of 200,000 sales records:
//   BM_ExportSalesList       the sales list as loaded (48 columns, one sheet) written to a workbook;
//   BM_ExportSalesByCustomer every sales record read from the table and written with one sheet
//                            per customer;
//   BM_LoadSalesList         the list load alone (the floor of the first).
// Counters: peak_rss_mb is the process's peak resident size so far; extra_mb is how far the
// export raised it above what the loaded rows already held. For the sales list, saving_s is the
// time from the last row written to the saved file, and last_share the last estimated share of
// that saving reported before the end (how well the progress bar tracked it: near 1 is good).
//
// The account is generated once into $ZELQUOR_BENCH_DATA (default <temp>/zelquor-bench-export).

#include "common/store/account.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "reports/core/party_export.h"
#include "reports/core/workbook_export.h"
#include "bench/support/bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

namespace {

const QString Password = QStringLiteral("bench2024");
constexpr int SalesRecords = 200000;

QString dataRoot()
{
    return benchDataRoot(QStringLiteral("zelquor-bench-export"));
}

QString accountFolder()
{
    return dataRoot() + QStringLiteral("/sales200000/");
}

std::unique_ptr<Account> openAccount()
{
    if (!ensureSalesDemoAccount(dataRoot(), QStringLiteral("sales200000"), Password, SalesRecords, KdfCost::minimal()))
        return nullptr;
    return std::move(Account::open(accountFolder(), Password, RecordTable::Access::ReadOnly).account);
}

RowStore loadSales(const Account &account)
{
    DetailListLoadRequest request;
    request.side = LedgerSide::Sales;
    request.order = ListSortOrder::Forward;
    return std::move(loadDetailList(account.table(TableId::SalesDetail), request).rows);
}

void BM_LoadSalesList(benchmark::State &state)
{
    const std::unique_ptr<Account> account = openAccount();
    if (!account) {
        state.SkipWithError("no account");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(loadSales(*account).rowCount());
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_ExportSalesList(benchmark::State &state)
{
    const std::unique_ptr<Account> account = openAccount();
    if (!account) {
        state.SkipWithError("no account");
        return;
    }
    const RowStore rows = loadSales(*account);
    const DetailListLayout &layout = detailListLayout(LedgerSide::Sales);
    QStringList titles;
    std::vector<int> columns;
    for (int column = 0; column < layout.columnCount(); ++column) {
        titles.append(layout.title(column));
        columns.push_back(column);
    }
    const WorkbookPlan plan = singleSheetPlan(exportColumns(ExportedList::SalesList, titles, columns), rows.rowCount());
    const double before = peakRssMb();
    QTemporaryDir folder;
    QElapsedTimer clock;
    qint64 rowsDoneMs = 0;
    std::atomic<int> lastSaved = 0;
    WorkbookExportHooks hooks;
    hooks.rowsWritten = [&](int written, int total) {
        if (written == total)
            rowsDoneMs = clock.elapsed();
    };
    hooks.rowsSaved = [&](int saved, int total) {
        if (saved < total)
            lastSaved = saved;
    };
    for (auto _ : state) {
        clock.start();
        const QString error = writeWorkbook(folder.filePath(QStringLiteral("销售.xlsx")), rows, plan, hooks);
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
        state.counters["saving_s"] = double(clock.elapsed() - rowsDoneMs) / 1000;
    }
    state.counters["last_share"] = rows.rowCount() > 0 ? double(lastSaved) / rows.rowCount() : 0;
    state.counters["rows"] = rows.rowCount();
    state.counters["peak_rss_mb"] = peakRssMb();
    state.counters["extra_mb"] = peakRssMb() - before;
}

void BM_ExportSalesByCustomer(benchmark::State &state)
{
    const std::unique_ptr<Account> account = openAccount();
    if (!account) {
        state.SkipWithError("no account");
        return;
    }
    const double before = peakRssMb();
    QTemporaryDir folder;
    int sheets = 0;
    for (auto _ : state) {
        const PartyExport data = preparePartyExport(*account, LedgerSide::Sales);
        const QString error = writeWorkbook(folder.filePath(QStringLiteral("客户.xlsx")), data.rows, data.plan);
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
        sheets = int(data.plan.sheets.size());
    }
    state.counters["sheets"] = sheets;
    state.counters["peak_rss_mb"] = peakRssMb();
    state.counters["extra_mb"] = peakRssMb() - before;
}

} // namespace

BENCHMARK(BM_LoadSalesList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportSalesList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportSalesByCustomer)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
