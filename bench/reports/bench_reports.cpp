// Rankings and monthly statistics on a generated account of 1,000,000 sales records (tables
// protected with the standard KDF cost), as the report pages and the query server run them:
//   BM_RawFileRead          the sales table file's bytes read plainly (no decryption): the floor;
//   BM_SharedTableRead      every record's five figures (订单时间, 厂商地址, 配送物品, 物品数量,
//                           物品总额) read and dropped in one pass;
//   BM_RankingBuild         read, group, sort and number a full ranking (rows ready to show);
//   BM_RangeRankingBuild    the sole ranking limited to a date range: none of the records, one
//                           year of six, all of them;
//   BM_MonthlyStatistics    one year's months as the ledger sums them;
//   BM_ServerMonthlyStatistics  every record's months as the query server sums them;
//   BM_YearList             the years of 订单时间, the statistics page's year choice.
// Counters: best_s is the fastest iteration; x_raw_read is best_s over the raw file read; cpu_s
// is the least CPU time of an iteration, all threads together; x_sole_ranking is best_s over the
// full sole ranking's best_s (at most 1 is the aim for the statistics and the range rankings);
// beyond_read_s is best_s minus the shared read's; peak_rss_mb is the process's peak resident
// size so far (getrusage ru_maxrss). The rankings and the statistics also give sqlite_ms, the
// best time of the same query on the same rows in SQLite (GROUP BY the ItemNumber or 厂商地址 with
// the sums of 物品数量 and 物品总额, ORDER BY the quantity's sum; GROUP BY the month with the
// measure's sum, WHERE the year for the ledger's), and x_sqlite, best_s over it. SQLite sums in
// floating point on one thread; the builds here add exact decimals on the reader threads.
//
// The account is generated once into $ZELQUOR_BENCH_DATA (default: <temp>/zelquor-bench-ledgers,
// shared with bench_ledgers) in a child process, so that its memory does not count in the peak;
// its SQLite rows are written beside it on first use (shared with bench_ledgers too).

#include "common/stats/monthly_statistics.h"
#include "common/stats/sales_figures.h"
#include "common/store/account.h"
#include "reports/core/ranking_build.h"
#include "bench/support/bench_support.h"
#include "bench/support/sqlite_mirror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;
const QString Password = QStringLiteral("bench2024");
// ZELQUOR_BENCH_RECORDS sets another size (a small one for a profile under callgrind).
const int SalesRecords = [] {
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("ZELQUOR_BENCH_RECORDS", &ok);
    return ok && configured > 0 ? configured : 1000000;
}();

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
    return ensureSalesDemoAccount(dataRoot(), accountName(), Password, SalesRecords);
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

// SQLite's copy of the account's 销售详细, written unless it is there; nullptr without SQLite.
SqliteMirror *sqliteRows()
{
    static const std::unique_ptr<SqliteMirror> mirror = SqliteMirror::openOrBuild(
        salesTable(), dataRoot() + u'/' + accountName() + QStringLiteral("-销售详细.sqlite"));
    return mirror.get();
}

// Runs `query` on the SQLite rows as many times as `state` iterated and prints its best time
// beside `ourBest`. `query` returns a negative number on an error.
template <typename Query>
void compareWithSqlite(benchmark::State &state, double ourBest, Query query)
{
    SqliteMirror *mirror = sqliteRows();
    if (!mirror)
        return;
    double best = 1e9;
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        const auto start = Clock::now();
        if (query(*mirror) < 0) {
            state.SkipWithError("the SQLite query failed");
            return;
        }
        best = std::min(best, secondsSince(start));
    }
    addSqliteCounters(state, ourBest, best);
}

// User and system time of every thread of the process so far. On a busy machine the wall time
// of a build depends on the other load; its CPU time much less so (spread over 8 idle cores, a
// build that is not held up by a serial part takes about cpu_s / 8).
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double g_bestRawRead = 0;
double g_bestSharedRead = 0;
double g_bestSoleRanking = 0;

// Times `work` per iteration and reports it against the raw read, the shared read and the full
// sole ranking; returns the best time.
template <typename Work>
double timeAgainstSharedRead(benchmark::State &state, Work work)
{
    double best = 1e9;
    double leastCpu = 1e9;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const auto start = Clock::now();
        work();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
        leastCpu = std::min(leastCpu, processCpuSeconds() - cpuBefore);
    }
    state.counters["best_s"] = best;
    state.counters["cpu_s"] = leastCpu;
    state.counters["x_raw_read"] = g_bestRawRead > 0 ? best / g_bestRawRead : 0;
    state.counters["beyond_read_s"] = best - g_bestSharedRead;
    if (g_bestSoleRanking > 0)
        state.counters["x_sole_ranking"] = best / g_bestSoleRanking;
    state.counters["peak_rss_mb"] = peakRssMb();
    return best;
}

void BM_RawFileRead(benchmark::State &state)
{
    const QString path = salesTable().path();
    double best = 1e9;
    for (auto _ : state) {
        const double seconds = rawReadSeconds(path);
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    g_bestRawRead = best;
    state.counters["best_s"] = best;
    state.counters["file_mb"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RawFileRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
    state.counters["x_raw_read"] = g_bestRawRead > 0 ? best / g_bestRawRead : 0;
    state.counters["records"] = salesTable().count();
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_SharedTableRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RankingBuild(benchmark::State &state)
{
    const auto kind = state.range(0) == 0 ? SalesRankingKind::Sole : SalesRankingKind::Customer;
    int rows = 0;
    const double best = timeAgainstSharedRead(state, [&] {
        const RankedRows ranked = buildRankedRows(salesTable(), kind, std::nullopt, RankingMeasure::Quantity,
                                                  [](int i) { benchmark::DoNotOptimize(i); });
        rows = ranked.rows.rowCount();
    });
    if (kind == SalesRankingKind::Sole)
        g_bestSoleRanking = best;
    state.counters["rows"] = rows;
    compareWithSqlite(state, best, [kind](SqliteMirror &mirror) { return mirror.ranking(kind == SalesRankingKind::Sole); });
}
BENCHMARK(BM_RankingBuild)->ArgName("customer")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The demo account's sales fall in 2021 .. 2026.
void BM_RangeRankingBuild(benchmark::State &state)
{
    static const RankingDateRange ranges[] = {
        {QStringLiteral("2030年1月1日"), QStringLiteral("2030年12月31日")},
        {QStringLiteral("2023年1月1日"), QStringLiteral("2023年12月31日")},
        {QStringLiteral("2020年1月1日"), QStringLiteral("2027年12月31日")},
    };
    static const char *const labels[] = {"no records", "one year", "every record"};
    const RankingDateRange &range = ranges[state.range(0)];
    int rows = 0;
    timeAgainstSharedRead(state, [&] {
        const RankedRows ranked = buildRankedRows(salesTable(), SalesRankingKind::Sole, range,
                                                  RankingMeasure::Quantity, [](int i) { benchmark::DoNotOptimize(i); });
        rows = ranked.rows.rowCount();
    });
    state.counters["rows"] = rows;
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_RangeRankingBuild)->ArgName("range")->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

QStringView valueField(MonthlyMeasure measure)
{
    return measure == MonthlyMeasure::Amount ? fields::Amount : fields::Quantity;
}

void BM_MonthlyStatistics(benchmark::State &state)
{
    const QStringList years = salesYears(salesTable());
    const QString year = years.isEmpty() ? QStringLiteral("2024") : years.constFirst();
    const auto measure = state.range(0) == 0 ? MonthlyMeasure::Amount : MonthlyMeasure::Quantity;
    const double best = timeAgainstSharedRead(state, [&] {
        const MonthlyStatistics statistics = monthlyStatisticsOfYear(salesTable(), measure, year,
                                                                     [](int i) { benchmark::DoNotOptimize(i); });
        benchmark::DoNotOptimize(statistics.yearText());
    });
    compareWithSqlite(state, best, [&](SqliteMirror &mirror) { return mirror.monthlySums(valueField(measure), year); });
    state.SetLabel("ledger, one year");
}
BENCHMARK(BM_MonthlyStatistics)->ArgName("quantity")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ServerMonthlyStatistics(benchmark::State &state)
{
    const auto measure = state.range(0) == 0 ? MonthlyMeasure::Amount : MonthlyMeasure::Quantity;
    const double best = timeAgainstSharedRead(state, [&] {
        const MonthlyStatistics statistics = monthlyStatisticsOfTable(salesTable(), measure);
        benchmark::DoNotOptimize(statistics.yearText());
    });
    compareWithSqlite(state, best, [&](SqliteMirror &mirror) { return mirror.monthlySums(valueField(measure), {}); });
    state.SetLabel("server, every record");
}
BENCHMARK(BM_ServerMonthlyStatistics)->ArgName("quantity")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_YearList(benchmark::State &state)
{
    int count = 0;
    timeAgainstSharedRead(state, [&] { count = int(salesYears(salesTable()).size()); });
    state.counters["years"] = count;
}
BENCHMARK(BM_YearList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
