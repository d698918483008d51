#include "reports/core/list_report.h"
#include "reports/core/report_pages.h"

#include <gtest/gtest.h>

namespace {

namespace R = ListReportRows;

// A small list: 日期 (left), 名称 (hidden, width 0), 单价 and 数量 (right-aligned).
class ListReportTest : public testing::Test {
protected:
    ListReportTest()
        : rows(4)
    {
        source.columns = {
            {QStringLiteral("日期"), 100, CellAlignment::Left},
            {QStringLiteral("名称"), 0, CellAlignment::Left},
            {QStringLiteral("单价"), 50, CellAlignment::Right},
            {QStringLiteral("数量"), 41, CellAlignment::Right},
        };
        source.rows = &rows;
    }

    void addRow(const QString &date, const QString &name, const QString &price, const QString &count)
    {
        rows.appendRow(QStringList{date, name, price, count});
    }

    void addThreeRows()
    {
        addRow(QStringLiteral("2024年1月2日"), QStringLiteral("鞋底A"), QStringLiteral("2.5"), QStringLiteral("4"));
        addRow(QStringLiteral("2024年1月3日"), QStringLiteral("鞋底B"), QStringLiteral("1.5"), QStringLiteral("1.5"));
        addRow(QStringLiteral("2024年1月4日"), QStringLiteral("鞋底C"), QStringLiteral("abc"), QStringLiteral("1.5"));
    }

    static QStringList texts(const ReportTable &table, int row) { return table.rowTexts(row); }

    RowStore rows;
    ReportSource source;
};

TEST_F(ListReportTest, FullLayoutCellByCell)
{
    addThreeRows();
    ReportOptions options;
    options.title = QStringLiteral("销售清单");
    options.titleFont.bold = QStringLiteral("1");
    options.titleFont.size = QStringLiteral("18");
    options.date = QStringLiteral("打印日期:2024年5月6日");
    options.columns = {0, 2, 3};
    options.serialColumn = true;
    options.bodyFontSize = 33;
    options.totals = QStringList{StatisticsTotals, QStringLiteral("数量"), QStringLiteral("金额")};
    options.customColumns.append(QStringLiteral("金额"), QStringLiteral("[单价]*[数量]"));
    options.remark = QStringLiteral("备注文字");
    options.rowsPerPage = 20;
    options.paper = 2;
    options.orientation = 0;
    options.pageNumberPosition = 5;

    const ReportTable table = buildListReport(source, options);

    // line, 序号, 日期, 单价, 数量, 金额, line
    ASSERT_EQ(table.columnCount(), 7);
    const std::vector<int> widths{1, 130, 330, 165, 135, 312, 1};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(table.columnWidth(c), widths[std::size_t(c)]) << c;

    // title, date, line, header, 3 data, totals, line, 3 remark rows
    ASSERT_EQ(table.rowCount(), 12);
    const std::vector<int> heights{94, 59, 1, 64, 60, 60, 60, 59, 1, 59, 59, 150};
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(table.rowHeight(r), heights[std::size_t(r)]) << r;

    const QString none;
    EXPECT_EQ(texts(table, R::Title), (QStringList{QStringLiteral("销售清单"), none, none, none, none, none, none}));
    EXPECT_EQ(table.text(R::Date, 0), QStringLiteral("打印日期:2024年5月6日"));
    EXPECT_EQ(texts(table, R::Header), (QStringList{none, QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("单价"),
                                                    QStringLiteral("数量"), QStringLiteral("金额"), none}));
    EXPECT_EQ(texts(table, 4), (QStringList{none, QStringLiteral("1"), QStringLiteral("2024年1月2日"), QStringLiteral("2.5"),
                                            QStringLiteral("4"), QStringLiteral("10"), none}));
    EXPECT_EQ(texts(table, 5)[5], QStringLiteral("2.25"));
    EXPECT_EQ(texts(table, 6)[5], QStringLiteral("0")); // "abc" counts as 0
    // the integer parts of the exact sums: 4 + 1.5 + 1.5 = 7, 10 + 2.25 + 0 = 12.25
    EXPECT_EQ(texts(table, 7), (QStringList{none, QStringLiteral("统 计"), none, none, QStringLiteral("7"),
                                            QStringLiteral("12"), none}));
    EXPECT_EQ(table.text(9, 0), QStringLiteral("备注文字"));

    const std::vector<CellSpan> spans{{R::Title, 0, 1, 7}, {R::Date, 0, 1, 7}, {R::TopLine, 1, 1, 5}, {9, 0, 3, 6}};
    EXPECT_EQ(table.spans(), spans);
    EXPECT_EQ(table.fixedRows(), 4);
    EXPECT_TRUE(table.keepsWithPrevious(8));
    EXPECT_TRUE(table.keepsWithPrevious(7));
    EXPECT_FALSE(table.keepsWithPrevious(6));

    // fonts, alignment and emphasis
    EXPECT_EQ(table.style(R::Title, 0).fontSize, 63);
    EXPECT_TRUE(table.style(R::Title, 0).bold);
    EXPECT_EQ(table.style(R::Date, 0).fontSize, 40);
    EXPECT_EQ(table.style(R::Date, 0).alignment, CellAlignment::Right);
    EXPECT_TRUE(table.style(R::Header, 3).bold);
    EXPECT_EQ(table.style(R::Header, 3).fontSize, 33);
    EXPECT_EQ(table.style(4, 1).alignment, CellAlignment::Centre); // serial
    EXPECT_EQ(table.style(4, 2).alignment, CellAlignment::Left);
    EXPECT_EQ(table.style(4, 3).alignment, CellAlignment::Right);
    EXPECT_EQ(table.style(4, 5).alignment, CellAlignment::Centre); // computed
    EXPECT_EQ(table.style(4, 2).fontSize, 33);
    EXPECT_TRUE(table.style(7, 4).bold);
    EXPECT_EQ(table.style(9, 0).alignment, CellAlignment::TopLeft);
    EXPECT_EQ(table.style(9, 0).fontSize, 33);

    // black line rows and columns
    EXPECT_EQ(table.style(R::TopLine, 1).background, Black);
    EXPECT_EQ(table.style(R::TopLine, 0).background, std::nullopt);
    for (int r = R::Header; r <= 7; ++r) {
        EXPECT_EQ(table.style(r, 0).background, Black) << r;
        EXPECT_EQ(table.style(r, 6).background, Black) << r;
    }
    EXPECT_EQ(table.style(9, 6).background, std::nullopt);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(table.style(8, c).background, Black) << c;

    const ReportPageSetup &page = table.pageSetup();
    EXPECT_EQ(page.marginLeft, 180);
    EXPECT_EQ(page.marginBottom, 180);
    EXPECT_EQ(page.paper, 2);
    EXPECT_EQ(page.orientation, 0);
    EXPECT_EQ(page.rowsPerPage, 20);
    EXPECT_EQ(page.pageNumberPosition, 5);
}

TEST_F(ListReportTest, CountTotalsOfAnEmptyList)
{
    ReportOptions options;
    options.columns = {0, 1};
    options.totals = QStringList{CountTotals};
    const ReportTable table = buildListReport(source, options);
    ASSERT_EQ(table.rowCount(), 6); // title, date, line, header, totals, line
    EXPECT_EQ(table.text(4, 1), QStringLiteral(" 合计共 0 条记录"));
    EXPECT_TRUE(table.style(4, 1).bold);
    EXPECT_EQ(table.rowHeight(4), 64);
    EXPECT_EQ(table.spanAt(4, 2), (CellSpan{4, 1, 1, 2}));
    // the hidden column is printed at width 0
    EXPECT_EQ(table.columnWidth(2), 0);
}

TEST_F(ListReportTest, StatisticsShowWholeExactSumsAndMaySumTheFirstColumn)
{
    addRow({}, {}, QStringLiteral("1.5"), QStringLiteral("0.1"));
    addRow({}, {}, QStringLiteral("1.5"), QStringLiteral("0.2"));
    addRow({}, {}, QStringLiteral("7"), QStringLiteral("0.3"));
    ReportOptions options;
    options.columns = {2, 3};
    options.totals = QStringList{StatisticsTotals, QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("无此列")};
    const ReportTable table = buildListReport(source, options);
    // the first column's sum takes the place of "统 计"; 1.5 + 1.5 + 7 = 10, 0.1 + 0.2 + 0.3 = 0.6
    EXPECT_EQ(table.text(7, 1), QStringLiteral("10"));
    EXPECT_EQ(table.text(7, 2), QStringLiteral("0"));
}

TEST_F(ListReportTest, RowsPerPageCountsTheDataRowsOnly)
{
    struct Case {
        const char *name;
        int rows;
        QString remark;
        std::vector<ReportPageRows> pages;
    };
    // 4 fixed rows; data from row 4; then totals, the closing line and the three remark rows
    const std::vector<Case> cases{
        {"a full page and a remark", 30, QStringLiteral("备注"), {{4, 39}}},
        {"a full page", 30, QString(), {{4, 36}}},
        {"one row more", 31, QStringLiteral("备注"), {{4, 34}, {34, 40}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowStore list(4);
        for (int i = 0; i < c.rows; ++i)
            list.appendRow(QStringList{QStringLiteral("2024年1月2日"), {}, QStringLiteral("2"), QString::number(i)});
        source.rows = &list;
        ReportOptions options;
        options.columns = {0, 2, 3};
        options.totals = QStringList{StatisticsTotals, QStringLiteral("数量")};
        options.remark = c.remark;
        options.rowsPerPage = 30;
        const ReportTable table = buildListReport(source, options);
        // a page far taller than the rows: only the count ends one
        EXPECT_EQ(paginateReport(table, 5000, 100000).pages, c.pages);
    }
}

TEST_F(ListReportTest, OnlyTheStatisticsRowPrintsWhole)
{
    addThreeRows();
    ReportOptions options;
    options.columns = {0, 2, 3};
    options.totals = QStringList{StatisticsTotals, QStringLiteral("数量")};
    const ReportTable statistics = buildListReport(source, options);
    for (int r = 0; r < statistics.rowCount(); ++r)
        EXPECT_EQ(statistics.printsWhole(r), r == R::FirstData + 3) << r;
    options.totals = QStringList{CountTotals};
    const ReportTable count = buildListReport(source, options);
    for (int r = 0; r < count.rowCount(); ++r)
        EXPECT_FALSE(count.printsWhole(r)) << r;
}

TEST_F(ListReportTest, StatisticsWithoutAMatchingColumnIsPlain)
{
    addThreeRows();
    ReportOptions options;
    options.columns = {0};
    options.totals = QStringList{StatisticsTotals, QStringLiteral("无此列")};
    const ReportTable table = buildListReport(source, options);
    EXPECT_EQ(table.text(7, 1), QStringLiteral("统 计"));
    EXPECT_FALSE(table.style(7, 1).bold);
    EXPECT_EQ(table.rowCount(), 9);
}

TEST_F(ListReportTest, ThreeComputedColumnsOverFiveRows)
{
    for (int i = 1; i <= 5; ++i)
        addRow({}, {}, QString::number(i), QStringLiteral("2"));
    ReportOptions options;
    options.columns = {2, 3};
    options.customColumns.append(QStringLiteral("积"), QStringLiteral("[单价]*[数量]"));
    options.customColumns.append(QStringLiteral("商"), QStringLiteral("[单价]/[数量]"));
    options.customColumns.append(QStringLiteral("幂"), QStringLiteral("[数量]^[单价]"));
    const ReportTable table = buildListReport(source, options);
    ASSERT_EQ(table.columnCount(), 2 + 2 + 3);
    for (int i = 1; i <= 5; ++i) {
        const int r = 3 + i;
        EXPECT_EQ(table.text(r, 3), QString::number(i * 2));
        EXPECT_EQ(table.text(r, 4), QString::number(i / 2.0));
        EXPECT_EQ(table.text(r, 5), QString::number(1 << i));
    }
    EXPECT_EQ(table.columnWidth(5), 312);
}

TEST_F(ListReportTest, SerialColumnCanBeReferencedByFormulas)
{
    addThreeRows();
    ReportOptions options;
    options.columns = {3};
    options.serialColumn = true;
    options.customColumns.append(QStringLiteral("双倍序号"), QStringLiteral("[序号]*2"));
    const ReportTable table = buildListReport(source, options);
    EXPECT_EQ(table.text(6, 3), QStringLiteral("6"));
}

struct LineStyleCase {
    int style;
    // borders of: header first cell, first data cell, middle data cell, last cell of last data row
    quint8 headerFirst, dataFirst, middle, lastCell;
};

class ListReportLines : public ListReportTest, public testing::WithParamInterface<LineStyleCase> {};

TEST_P(ListReportLines, DrawsTheLinesOfItsStyle)
{
    addThreeRows();
    ReportOptions options;
    options.columns = {0, 2, 3};
    options.lineStyle = GetParam().style;
    const ReportTable table = buildListReport(source, options);
    // header row 3, data rows 4..6, report columns 1..3; the header is boxed by itself
    EXPECT_EQ(table.style(3, 1).borders, GetParam().headerFirst);
    EXPECT_EQ(table.style(4, 1).borders, GetParam().dataFirst);
    EXPECT_EQ(table.style(5, 2).borders, GetParam().middle);
    EXPECT_EQ(table.style(6, 3).borders, GetParam().lastCell);
}

constexpr quint8 T = BorderTop, B = BorderBottom, L = BorderLeft, Rt = BorderRight;

INSTANTIATE_TEST_SUITE_P(Styles, ListReportLines,
                         testing::Values(LineStyleCase{0, T | B | L | Rt, 0, 0, 0},
                                         LineStyleCase{1, T | B | L | Rt, T | B | Rt, T | B | L | Rt, T | L},
                                         LineStyleCase{2, T | B | L | Rt, L, 0, B | Rt},
                                         LineStyleCase{3, T | B | L | Rt, T | B, T | B, T},
                                         LineStyleCase{4, T | B | L | Rt, Rt, L | Rt, L}));

TEST_F(ListReportTest, ColourSchemes)
{
    addThreeRows();
    ReportOptions options;
    options.columns = {0, 2, 3};
    options.totals = QStringList{CountTotals};
    const ColourRef a = colourRef(1, 2, 3), b = colourRef(4, 5, 6), c = colourRef(7, 8, 9);

    options.colours = ColourScheme{1, {BuiltInHeaderColour, BuiltInBodyColour, 0}};
    ReportTable table = buildListReport(source, options);
    EXPECT_EQ(table.style(3, 2).background, BuiltInHeaderColour);
    EXPECT_EQ(table.style(5, 3).background, BuiltInBodyColour);
    EXPECT_EQ(table.style(7, 1).background, BuiltInHeaderColour);

    options.colours = ColourScheme{2, {a, b, c}};
    table = buildListReport(source, options);
    EXPECT_EQ(table.style(3, 1).background, a);
    EXPECT_EQ(table.style(4, 2).background, b);
    EXPECT_EQ(table.style(5, 2).background, c);
    EXPECT_EQ(table.style(6, 3).background, b);
    EXPECT_EQ(table.style(7, 3).background, a);
    EXPECT_EQ(table.style(5, 0).background, Black); // the line column stays black

    options.colours = ColourScheme{3, {a, b, c}};
    table = buildListReport(source, options);
    EXPECT_EQ(table.style(3, 2).background, a);
    EXPECT_EQ(table.style(4, 1).background, b);
    EXPECT_EQ(table.style(6, 2).background, c);
    EXPECT_EQ(table.style(5, 3).background, b);
    EXPECT_EQ(table.style(7, 2).background, a);

    options.colours = ColourScheme{};
    table = buildListReport(source, options);
    EXPECT_EQ(table.style(4, 1).background, std::nullopt);
}

TEST_F(ListReportTest, ColumnsOutsideTheListAreLeftOut)
{
    addThreeRows();
    ReportOptions options;
    options.columns = {3, 9, -1};
    const ReportTable table = buildListReport(source, options);
    EXPECT_EQ(table.columnCount(), 3);
    EXPECT_EQ(table.text(3, 1), QStringLiteral("数量"));
}

TEST_F(ListReportTest, LargeListsShareTheirStyles)
{
    for (int i = 0; i < 20000; ++i)
        addRow(QString::number(i), {}, QStringLiteral("1"), QStringLiteral("2"));
    ReportOptions options;
    options.columns = {0, 2, 3};
    options.colours = ColourScheme{2, {1, 2, 3}};
    options.totals = QStringList{CountTotals};
    const ReportTable table = buildListReport(source, options);
    EXPECT_EQ(table.rowCount(), 4 + 20000 + 2);
    EXPECT_LT(table.styleCount(), 40u);
    EXPECT_EQ(table.text(4 + 19999, 1), QStringLiteral("19999"));
}

} // namespace
