// Rankings and monthly statistics on a generated account of 1,000,000 sales records (tables
// protected with the standard KDF cost), as the report pages run them on the job runner:
//   BM_SharedTableRead      every record's five figures (订单时间, 厂商地址, 配送物品, 物品数量,
//                           物品总额) read and dropped: the read that every build below shares;
//   BM_RankingBuild         read, group, sort and number a full ranking (rows ready to show);
//   BM_MonthlyStatistics    read and sum one year's months.
// Counters: beyond_read_s is the build's time minus the shared read's best time; peak_rss_mb is
// the process's peak resident size so far (getrusage ru_maxrss).
//
// The account is generated once into $ZELQUOR_BENCH_DATA (default: <temp>/zelquor-bench-ledgers,
// shared with bench_ledgers) in a child process, so that its memory does not count in the peak.

#include "common/stats/monthly_statistics.h"
#include "common/stats/sales_figures.h"
#include "common/store/account.h"
#include "reports/core/ranking_build.h"
#include "bench/support/bench_support.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
const QString Password = QStringLiteral("bench2024");
constexpr int SalesRecords = 1000000;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString dataRoot()
{
    return benchDataRoot(QStringLiteral("zelquor-bench-ledgers"));
}

QString accountName()
{
    return QStringLiteral("sales%1").arg(SalesRecords);
}

QString accountFolder()
{
    return dataRoot() + u'/' + accountName() + u'/';
}

bool prepareAccount()
{
    DemoAccountOptions options;
    options.dataRoot = dataRoot();
    options.accountName = accountName();
    options.password = Password;
    options.salesRecords = SalesRecords;
    options.purchaseRecords = SalesRecords / 50;
    options.kdfCost = KdfCost::standard();
    return ensureDemoAccount(options);
}

Account &account()
{
    static std::unique_ptr<Account> opened = [] {
        auto result = Account::open(accountFolder(), Password);
        if (!result.account)
            std::fprintf(stderr, "opening %s failed\n", qPrintable(accountFolder()));
        return std::move(result.account);
    }();
    return *opened;
}

const RecordTable &salesTable()
{
    return account().table(TableId::SalesDetail);
}

double g_bestSharedRead = 0;

// Times `work` per iteration and reports it against the shared read.
template <typename Work>
void timeAgainstSharedRead(benchmark::State &state, Work work)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    state.counters["best_s"] = best;
    state.counters["beyond_read_s"] = best - g_bestSharedRead;
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_SharedTableRead(benchmark::State &state)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        qsizetype characters = 0;
        forEachSalesRecord(salesTable(), [&](int, const SalesFigures &figures) {
            characters += figures.party.size() + figures.item.size() + figures.quantity.size() + figures.amount.size();
            benchmark::DoNotOptimize(figures.orderDate);
        });
        benchmark::DoNotOptimize(characters);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    g_bestSharedRead = best;
    state.counters["best_s"] = best;
    state.counters["records"] = salesTable().count();
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_SharedTableRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RankingBuild(benchmark::State &state)
{
    const auto kind = state.range(0) == 0 ? SalesRankingKind::Sole : SalesRankingKind::Customer;
    int rows = 0;
    timeAgainstSharedRead(state, [&] {
        const RankedRows ranked = buildRankedRows(salesTable(), kind, std::nullopt, RankingMeasure::Quantity,
                                                  [](int i) { benchmark::DoNotOptimize(i); });
        rows = ranked.rows.rowCount();
    });
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RankingBuild)->ArgName("customer")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MonthlyStatistics(benchmark::State &state)
{
    const QStringList years = salesYears(salesTable());
    const QString year = years.isEmpty() ? QStringLiteral("2024") : years.constFirst();
    const auto measure = state.range(0) == 0 ? MonthlyMeasure::Amount : MonthlyMeasure::Quantity;
    timeAgainstSharedRead(state, [&] {
        const MonthlyStatistics statistics = monthlyStatisticsOfYear(salesTable(), measure, year,
                                                                     [](int i) { benchmark::DoNotOptimize(i); });
        benchmark::DoNotOptimize(statistics.yearText());
    });
}
BENCHMARK(BM_MonthlyStatistics)->ArgName("quantity")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!prepareAccount())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
