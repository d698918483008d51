#include "common/text/date_text.h"
#include "ledgers/core/list_filters.h"
#include "ledgers/core/list_totals.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <numeric>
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

// Rows as the demo accounts write them (items: a letter A-F, a number 1-400 and a colour; sizes,
// quantity and amount filled), shown in an order that has nothing to do with where they lie in
// memory, as after a sort by date of records appended in another order.
const RowStore &demoItemList()
{
    static const RowStore store = [] {
        RowStore rows(kColumns);
        rows.reserve(kRows);
        std::mt19937 random(20240306);
        const QString colours[] = {QStringLiteral("红"), QStringLiteral("蓝"), QStringLiteral("黑"),
                                   QStringLiteral("白"), QStringLiteral("灰")};
        QStringList cells(kColumns);
        for (int r = 0; r < kRows; ++r) {
            cells[0] = dateText(QDate(2021, 1, 1).addDays(int(random() % 2000)));
            cells[1] = QStringLiteral("温州华辰鞋业%1").arg(random() % 60);
            cells[2] = QStringLiteral("%1%2/%3").arg(QChar(u'A' + int(random() % 6))).arg(random() % 400 + 1)
                           .arg(colours[random() % 5]);
            cells[3] = QString::number(3 + random() % 9);
            int quantity = 0;
            for (int size = 4; size < 41; ++size) {
                const int q = random() % 3 == 0 ? int(random() % 200) : 0;
                cells[size] = q ? QString::number(q) : QString();
                quantity += q;
            }
            cells[41] = QString::number(quantity);
            cells[42] = QString::number(quantity * 7.5);
            cells[43] = QStringLiteral("双");
            cells[47] = QString::number(r + 1);
            rows.appendRow(cells);
        }
        std::vector<int> order(static_cast<std::size_t>(kRows));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        rows.permute(order);
        return rows;
    }();
    return store;
}

// The summary bar's totals over such a list, every row.
void listTotalsOverShuffledRows(benchmark::State &state)
{
    const RowStore &rows = demoItemList();
    for (auto _ : state) {
        const ListTotals totals = listTotals(rows, 41, 42);
        benchmark::DoNotOptimize(totals);
    }
}
BENCHMARK(listTotalsOverShuffledRows)->Unit(benchmark::kMillisecond)->UseRealTime();


// Two filters in a row as the list runs them, each narrowing the rows it holds in place: "not A38"
// on every row, then "A1 or B246" on the rows left.
void advancedFilterChainNarrowingInPlace(benchmark::State &state)
{
    const RowStore &rows = demoItemList();
    const FilterCode notCode{FilterMode::FilterNot, QStringLiteral("A38"), {}};
    const FilterCode orCode{FilterMode::FilterOr, QStringLiteral("A1"), QStringLiteral("B246")};
    for (auto _ : state) {
        state.PauseTiming();
        RowStore held = rows.copy();
        state.ResumeTiming();
        keepOnlyRows(held, filterRowsByCode(held, 2, QStringLiteral("/"), notCode, [](int, int, int) {}));
        state.counters["after_not"] = held.rowCount();
        keepOnlyRows(held, filterRowsByCode(held, 2, QStringLiteral("/"), orCode, [](int, int, int) {}));
        state.counters["after_or"] = held.rowCount();
    }
}
BENCHMARK(advancedFilterChainNarrowingInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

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
