#include "reports/core/print_settings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PrintSettingsTest : public testing::Test {
protected:
    QSettings store() { return QSettings(dir.filePath(QStringLiteral("print.ini")), QSettings::IniFormat); }

    QTemporaryDir dir;
};

PrintChoices everythingChanged()
{
    PrintChoices c;
    c.title = QStringLiteral("销售单, 一月");
    c.remark = QStringLiteral("第一行\n第二行");
    c.fontSizeText = QStringLiteral("12.9");
    c.rowsPerPageText = QStringLiteral("25");
    c.pageNumberPosition = 4;
    c.paper = 8;
    c.orientation = 0;
    c.serialColumn = true;
    c.customRowColours = true;
    c.colours = {colourRef(1, 2, 3), 7, 8, 9, 10, colourRef(255, 0, 0)};
    return c;
}

TEST_F(PrintSettingsTest, SavedValuesComeBack)
{
    {
        QSettings settings = store();
        savePrintSettings(settings, everythingChanged());
    }
    QSettings settings = store();
    EXPECT_EQ(settings.value(QStringLiteral("打印设置/ID")).toInt(), 1);
    EXPECT_EQ(settings.value(QStringLiteral("打印设置/增加序号")).toString(), QStringLiteral("真"));
    EXPECT_EQ(settings.value(QStringLiteral("打印设置/自配色")).toString(), QStringLiteral("假"));
    EXPECT_EQ(settings.value(QStringLiteral("打印设置/行标")).toLongLong(), 0x030201);
    PrintChoices restored;
    ASSERT_TRUE(loadPrintSettings(settings, restored));
    EXPECT_EQ(restored, everythingChanged());
}

TEST_F(PrintSettingsTest, WithoutSavingOnlyTheGateIsWritten)
{
    QSettings settings = store();
    savePrintSettings(settings, everythingChanged());
    PrintChoices off = PrintChoices{};
    off.saveSettings = false;
    off.title = QStringLiteral("不保存");
    savePrintSettings(settings, off);
    EXPECT_EQ(settings.value(QStringLiteral("打印设置/ID")).toInt(), 0);
    EXPECT_EQ(settings.value(QStringLiteral("打印设置/标题")).toString(), QStringLiteral("销售单, 一月"));
    PrintChoices restored;
    EXPECT_FALSE(loadPrintSettings(settings, restored));
    EXPECT_EQ(restored, PrintChoices{});
}

TEST_F(PrintSettingsTest, NoOrientationChosenIsStoredAsLandscape)
{
    QSettings settings = store();
    PrintChoices c;
    savePrintSettings(settings, c);
    EXPECT_EQ(settings.value(QStringLiteral("打印设置/纸张方向")).toInt(), 1);
    PrintChoices restored;
    ASSERT_TRUE(loadPrintSettings(settings, restored));
    EXPECT_EQ(restored.orientation, 1);
}

TEST_F(PrintSettingsTest, ValuesOfTheWrongKindKeepTheInitialState)
{
    QSettings settings = store();
    settings.beginGroup(QStringLiteral("打印设置"));
    settings.setValue(QStringLiteral("ID"), 1);
    settings.setValue(QStringLiteral("标题"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    settings.setValue(QStringLiteral("页号位置"), QStringLiteral("上中"));
    settings.setValue(QStringLiteral("纸张"), 42);
    settings.setValue(QStringLiteral("纸张方向"), QStringLiteral("竖"));
    settings.setValue(QStringLiteral("增加序号"), QStringLiteral("yes"));
    settings.setValue(QStringLiteral("行标"), -5);
    settings.setValue(QStringLiteral("奇行"), QStringLiteral("0x10"));
    settings.setValue(QStringLiteral("偶行"), 0x1000000);
    settings.setValue(QStringLiteral("字体大小"), QStringLiteral("大"));
    settings.endGroup();
    PrintChoices restored;
    ASSERT_TRUE(loadPrintSettings(settings, restored));
    PrintChoices expected;
    // a text is kept as typed; the window refuses it when previewing
    expected.fontSizeText = QStringLiteral("大");
    EXPECT_EQ(restored, expected);

    settings.setValue(QStringLiteral("打印设置/ID"), QStringLiteral("真"));
    restored = PrintChoices{};
    EXPECT_FALSE(loadPrintSettings(settings, restored));
}

TEST(ReportOptionsFromChoices, TextsAndChoices)
{
    PrintChoices c;
    c.printedColumns = {0, 3, 5};
    c.title = QStringLiteral("标题");
    c.date = QStringLiteral("打印日期:2024年1月1日");
    c.remark = QStringLiteral("备注");
    c.serialColumn = true;
    c.paper = 2;
    c.pageNumberPosition = 5;
    c.lineStyle = 3;
    c.totals = PrintChoices::Totals::Statistics;
    c.statisticsTitles = {QStringLiteral("数量"), QStringLiteral("金额")};
    CustomColumnList custom;
    custom.append(QStringLiteral("金额"), QStringLiteral("[单价]*[数量]"));

    ReportOptions o = makeReportOptions(c, 9, custom);
    EXPECT_EQ(o.columns, (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(o.title, QStringLiteral("标题"));
    EXPECT_EQ(o.date, QStringLiteral("打印日期:2024年1月1日"));
    EXPECT_EQ(o.remark, QStringLiteral("备注"));
    EXPECT_TRUE(o.serialColumn);
    EXPECT_EQ(o.paper, 2);
    EXPECT_EQ(o.pageNumberPosition, 5);
    EXPECT_EQ(o.lineStyle, 3);
    EXPECT_EQ(o.totals, (QStringList{QStringLiteral("二"), QStringLiteral("数量"), QStringLiteral("金额")}));
    EXPECT_EQ(o.customColumns, custom);
    EXPECT_EQ(o.orientation, 1);
    EXPECT_EQ(o.bodyFontSize, 30);
    EXPECT_EQ(o.rowsPerPage, 0);

    c.totals = PrintChoices::Totals::Count;
    EXPECT_EQ(makeReportOptions(c, 9, custom).totals, QStringList{QStringLiteral("一")});
    c.totals = PrintChoices::Totals::None;
    EXPECT_EQ(makeReportOptions(c, 9, custom).totals, QStringList{QStringLiteral("零")});
    c.orientation = 0;
    EXPECT_EQ(makeReportOptions(c, 9, custom).orientation, 0);
}

TEST(ReportOptionsFromChoices, FontSizeAndRowsPerPage)
{
    struct Case {
        QString fontSize, rows;
        double listFont;
        int bodyFontSize, rowsPerPage;
    } cases[] = {
        {QStringLiteral("12.9"), QStringLiteral("25"), 9, 12, 25},
        {QString(), QString(), 9, 29, 0},
        {QStringLiteral("  "), QStringLiteral(" 7 "), 10.5, 34, 7},
        {QStringLiteral("2000"), QStringLiteral("0"), 9, 1000, 0},
    };
    for (const Case &c : cases) {
        PrintChoices choices;
        choices.fontSizeText = c.fontSize;
        choices.rowsPerPageText = c.rows;
        const ReportOptions o = makeReportOptions(choices, c.listFont, {});
        EXPECT_EQ(o.bodyFontSize, c.bodyFontSize) << c.fontSize.toStdString();
        EXPECT_EQ(o.rowsPerPage, c.rowsPerPage) << c.rows.toStdString();
    }
}

TEST(ReportOptionsFromChoices, ColourSchemeFromTheFourChecks)
{
    PrintChoices c;
    c.colours = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(makeReportOptions(c, 9, {}).colours, ColourScheme{});
    c.customColumnColours = true;
    EXPECT_EQ(makeReportOptions(c, 9, {}).colours, (ColourScheme{3, {4, 5, 6}}));
    c.customRowColours = true;
    EXPECT_EQ(makeReportOptions(c, 9, {}).colours, (ColourScheme{2, {1, 2, 3}}));
    c.builtInColours = true;
    EXPECT_EQ(makeReportOptions(c, 9, {}).colours, (ColourScheme{1, {colourRef(222, 223, 206), colourRef(239, 239, 222), 0}}));
    c.defaultColours = true;
    EXPECT_EQ(makeReportOptions(c, 9, {}).colours, ColourScheme{});
}

TEST(ReportOptionsFromChoices, Problems)
{
    PrintChoices c;
    EXPECT_EQ(printChoicesProblem(c), QStringLiteral("没有选择要进行打印的列！"));
    c.printedColumns = {1};
    EXPECT_EQ(printChoicesProblem(c), QString());
    c.totals = PrintChoices::Totals::Statistics;
    EXPECT_EQ(printChoicesProblem(c), QStringLiteral("没有选择要进行统计的列！"));
    c.statisticsTitles = {QStringLiteral("数量")};
    EXPECT_EQ(printChoicesProblem(c), QString());
    for (const QString &bad : {QStringLiteral("大"), QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("1e2"), QStringLiteral("1001")}) {
        c.fontSizeText = bad;
        EXPECT_TRUE(printChoicesProblem(c).startsWith(QStringLiteral("字体大小"))) << bad.toStdString();
    }
    c.fontSizeText = QStringLiteral("12.5");
    for (const QString &bad : {QStringLiteral("十"), QStringLiteral("-1"), QStringLiteral("99999999999")}) {
        c.rowsPerPageText = bad;
        EXPECT_TRUE(printChoicesProblem(c).startsWith(QStringLiteral("每页行数"))) << bad.toStdString();
    }
    c.rowsPerPageText = QStringLiteral("0");
    EXPECT_EQ(printChoicesProblem(c), QString());
}

} // namespace
