#pragma once

#include "common/lists/row_store.h"
#include "reports/core/report_options.h"
#include "reports/core/report_table.h"

#include <QString>

#include <vector>

// One column of the list being printed, as the list view shows it.
struct ReportListColumn {
    QString title;
    int widthPixels = 0; // 0 when the list hides the column
    CellAlignment alignment = CellAlignment::Left;
};

// The list being printed: its columns and its rows in list order. The rows must outlive the
// call to buildListReport; the table copies what it needs.
struct ReportSource {
    std::vector<ReportListColumn> columns;
    const RowStore *rows = nullptr;
};

// Where things sit in a list report.
namespace ListReportRows {
constexpr int Title = 0;
constexpr int Date = 1;
constexpr int TopLine = 2;
constexpr int Header = 3;
constexpr int FirstData = 4;
} // namespace ListReportRows

// The printable table of a list:
//   rows:    title, date, a black line, the header, one row per list row, the totals row (with
//            CountTotals or StatisticsTotals), a black line, and three remark rows (with a remark);
//   columns: a black line, "序号" (with the serial column), the printed columns, the computed
//            columns, a black line.
// The first four rows are fixed (repeated on every page); the totals row and the closing line
// keep with the last data row when the report is cut into pages, and only the data rows count
// toward the rows per page. Widths and heights are in tenths of a millimetre: a printed column is
// 3.3 x its list width in pixels, cut toward zero.
// A statistics figure is the integer part of the exact sum of its column's numbers (DecimalSum),
// as the lists' totals show theirs; the row prints whole (ReportTable::printsWhole), widening a
// column too narrow for its figure.
ReportTable buildListReport(const ReportSource &source, const ReportOptions &options);

// The cell style every report starts from: 宋体 at 4 mm, black, centred.
CellStyle reportDefaultStyle();
