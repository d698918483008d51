/*
 * Times sortListViewColumn on a shared million-row store, with one benchmark for each kind of sort
 * key and one that times generating the store. Each sort iteration first puts the rows back into
 * generated order with timing paused, so only the sort is measured and every iteration starts from
 * the same order. After the loop, each sort benchmark records the sort's own reported value, the
 * store's memory and its row count as counters.
 */
#include "bench/sort/sales_rows.h"

#include "common/lists/list_sort.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 1'000'000;

// Built once and shared: generating a million rows takes longer than sorting them.
RowStore &salesList()
{
    // A function-local static, so the rows are generated when the first sort benchmark asks for
    // them and the later ones reuse them. Each sort undoes the previous one through the row-number
    // column.
    static RowStore store = sales_rows::generate(kRows);
    return store;
}

void reportMemory(benchmark::State &state, const RowStore &store)
{
    state.counters["store_MiB"] = double(store.memoryUsage()) / (1024.0 * 1024.0);
    state.counters["rows"] = store.rowCount();
}

// Every iteration sorts the rows in their generated order, as a freshly loaded list would be.
void sortColumn(benchmark::State &state, int column, int keyKind)
{
    RowStore &store = salesList();
    // The registrations pass 1 for ascending and 0 for descending, and any non-zero argument
    // counts as ascending.
    const bool ascending = state.range(0) != 0;
    int reportedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sales_rows::restoreGeneratedOrder(store);
        state.ResumeTiming();
        // Only the last iteration's reported value reaches the reported_ms counter.
        reportedMs = sortListViewColumn(store, column, keyKind, ascending);
    }
    state.counters["reported_ms"] = reportedMs;
    reportMemory(state, store);
}

void BM_SortByDate(benchmark::State &state)
{
    sortColumn(state, sales_rows::kDateColumn, SortByDateTime);
}

void BM_SortByQuantity(benchmark::State &state)
{
    sortColumn(state, sales_rows::kQuantityColumn, SortByNumber);
}

void BM_SortByCustomer(benchmark::State &state)
{
    sortColumn(state, sales_rows::kCustomerColumn, SortByText);
}

void BM_SortByRowNumber(benchmark::State &state)
{
    // A million distinct numbers: the worst case for the per-text work.
    sortColumn(state, sales_rows::kRowNumberColumn, SortByNumber);
}

void BM_BuildStore(benchmark::State &state)
{
    for (auto _ : state) {
        RowStore store = sales_rows::generate(kRows);
        benchmark::DoNotOptimize(store.rowCount());
        state.PauseTiming();
        reportMemory(state, store);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_SortByDate)->ArgName("ascending")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByQuantity)->ArgName("ascending")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByCustomer)->ArgName("ascending")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByRowNumber)->ArgName("ascending")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Runs one iteration only, because each iteration generates a full million-row store.
BENCHMARK(BM_BuildStore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
