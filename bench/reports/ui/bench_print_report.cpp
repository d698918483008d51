#include "bench/sort/sales_rows.h"
#include "reports/core/list_report.h"
#include "reports/core/report_pages.h"
#include "reports/ui/report_pages_painter.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 100'000;

const RowStore &salesList()
{
    static RowStore store = sales_rows::generate(kRows);
    return store;
}

// Ten printed columns of the sales list, a computed column and two sums: a typical print.
ReportSource source()
{
    ReportSource s;
    for (int c = 0; c < sales_rows::kColumns; ++c)
        s.columns.push_back({QStringLiteral("列%1").arg(c), 60, CellAlignment::Left});
    s.rows = &salesList();
    return s;
}

ReportOptions options()
{
    ReportOptions o;
    o.columns = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    o.serialColumn = true;
    o.lineStyle = 1;
    o.colours = ColourScheme{2, {1, 2, 3}};
    o.totals = QStringList{StatisticsTotals, QStringLiteral("列8"), QStringLiteral("金额")};
    o.customColumns.append(QStringLiteral("金额"), QStringLiteral("[列8]*[列7]"));
    return o;
}

// Building the whole table of a 100,000-row list once, as the preview does before it shows.
void BM_BuildListReport(benchmark::State &state)
{
    const ReportSource s = source();
    const ReportOptions o = options();
    for (auto _ : state) {
        ReportTable table = buildListReport(s, o);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_BuildListReport)->Unit(benchmark::kMillisecond);

void BM_PaginateReport(benchmark::State &state)
{
    const ReportTable table = buildListReport(source(), options());
    int pages = 0;
    for (auto _ : state)
        pages = int(paginateReport(table, 2610, 1740).pages.size());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PaginateReport)->Unit(benchmark::kMillisecond);

// One page painted at screen resolution: what scrolling the preview costs per page in view.
void BM_PaintOnePage(benchmark::State &state)
{
    const ReportPagesPainter pages(std::make_shared<const ReportTable>(buildListReport(source(), options())));
    int index = 0;
    for (auto _ : state) {
        QImage image = pages.pageImage(index, 96);
        benchmark::DoNotOptimize(image.bits());
        index = (index + 997) % pages.pageCount();
    }
    state.counters["pages"] = pages.pageCount();
}
BENCHMARK(BM_PaintOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
