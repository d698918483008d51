#include "common/text/date_text.h"
#include "ledgers/core/list_filters.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QStringList>

#include <random>

namespace {

constexpr int kRows = 1'000'000;
constexpr int kColumns = 48;

// A sales list of a million rows: dates over two years in column 0, item texts "A<n>/<colour>" in
// column 2, a few other short cells. Built once; the filters only read it.
const RowStore &salesList()
{
    static const RowStore store = [] {
        RowStore rows(kColumns);
        rows.reserve(kRows);
        std::mt19937 random(20240305);
        const QString colours[] = {QStringLiteral("红"), QStringLiteral("蓝"), QStringLiteral("黑"),
                                   QStringLiteral("白")};
        const QDate first(2023, 1, 1);
        QStringList cells(kColumns);
        for (int r = 0; r < kRows; ++r) {
            cells[0] = dateText(first.addDays(r / 1400));
            cells[1] = QStringLiteral("客户%1").arg(random() % 300);
            cells[2] = QStringLiteral("A%1/%2").arg(random() % 200).arg(colours[random() % 4]);
            cells[3] = QString::number(random() % 50);
            rows.appendRow(cells);
        }
        return rows;
    }();
    return store;
}

void advancedFilterAnd(benchmark::State &state)
{
    const RowStore &rows = salesList();
    const FilterCode code{FilterMode::FilterAnd, QStringLiteral("A12"), QStringLiteral("红")};
    for (auto _ : state) {
        const auto kept = filterRowsByCode(rows, 2, QStringLiteral("/"), code, [](int, int, int) {});
        benchmark::DoNotOptimize(kept.data());
        state.counters["kept"] = double(kept.size());
    }
}
BENCHMARK(advancedFilterAnd)->Unit(benchmark::kMillisecond);

void advancedFilterNotWithKeptRows(benchmark::State &state)
{
    const RowStore &rows = salesList();
    const FilterCode code{FilterMode::FilterNot, QStringLiteral("蓝"), {}};
    for (auto _ : state) {
        const RowStore kept = keptRows(rows, filterRowsByCode(rows, 2, QStringLiteral("/"), code));
        state.counters["kept"] = kept.rowCount();
    }
}
BENCHMARK(advancedFilterNotWithKeptRows)->Unit(benchmark::kMillisecond);

// What the list does with a filter's result: the rows it holds narrowed in place (after a copy
// made outside the timing, as the list hands its own rows over).
void advancedFilterNotNarrowingInPlace(benchmark::State &state)
{
    const RowStore &rows = salesList();
    const FilterCode code{FilterMode::FilterNot, QStringLiteral("蓝"), {}};
    for (auto _ : state) {
        state.PauseTiming();
        RowStore held = rows.copy();
        state.ResumeTiming();
        keepOnlyRows(held, filterRowsByCode(held, 2, QStringLiteral("/"), code));
        state.counters["kept"] = held.rowCount();
    }
}
BENCHMARK(advancedFilterNotNarrowingInPlace)->Unit(benchmark::kMillisecond);

// The copy alone: three rows in four kept.
void keptRowsCopy(benchmark::State &state)
{
    const RowStore &rows = salesList();
    std::vector<int> keep;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (r % 4 != 0)
            keep.push_back(r);
    }
    for (auto _ : state) {
        const RowStore kept = keptRows(rows, keep);
        state.counters["kept"] = kept.rowCount();
    }
}
BENCHMARK(keptRowsCopy)->Unit(benchmark::kMillisecond);

void dateRangeFilter(benchmark::State &state)
{
    const RowStore &rows = salesList();
    for (auto _ : state) {
        const auto kept = filterRowsByDate(rows, QStringLiteral("2023年6月1日"), QStringLiteral("2024年1月31日"),
                                           [](int, int, int) {});
        benchmark::DoNotOptimize(kept.data());
        state.counters["kept"] = double(kept.size());
    }
}
BENCHMARK(dateRangeFilter)->Unit(benchmark::kMillisecond);

// What the list gets: the kept rows copied into a store of their own.
void dateRangeFilterWithKeptRows(benchmark::State &state)
{
    const RowStore &rows = salesList();
    for (auto _ : state) {
        const RowStore kept = keptRows(rows, filterRowsByDate(rows, QStringLiteral("2023年6月1日"),
                                                              QStringLiteral("2024年1月31日")));
        state.counters["kept"] = kept.rowCount();
    }
}
BENCHMARK(dateRangeFilterWithKeptRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
