#include "reports/core/workbook_export.h"
#include "reports/core/workbook_writer.h"
#include "tests/reports/xlsx_reading.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Columns: a date, a text column and a general one, as the sales list has them.
WorkbookPlan threeColumnPlan(int rows)
{
    return singleSheetPlan(exportColumns(ExportedList::SalesList,
                                         {QStringLiteral("订单时间"), QStringLiteral("厂商地址"), QString(), QStringLiteral("物品数量")},
                                         {0, 1, 3}),
                           rows);
}

RowStore threeColumnRows(const std::vector<QStringList> &rows)
{
    RowStore store(4);
    for (const QStringList &row : rows)
        store.appendRow(row);
    return store;
}

bool hasCell(const QByteArray &sheet, const QString &pattern)
{
    return QRegularExpression(pattern).match(QString::fromUtf8(sheet)).hasMatch();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(WorkbookExport, WritesDatesTextsAndNumbersInTheirFormats)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("销售.xlsx"));
    const RowStore rows = threeColumnRows({
        {QStringLiteral("2024年3月5日"), QStringLiteral("00123"), {}, QStringLiteral("12")},
        {QStringLiteral("不是日期"), QStringLiteral("甲鞋厂"), {}, QStringLiteral("abc")},
        {QStringLiteral("2024年12月31日"), QStringLiteral("WWWWWWWWWWWWWWWW"), {}, QStringLiteral("1.5")},
    });
    ASSERT_EQ(writeWorkbook(path, rows, threeColumnPlan(rows.rowCount())), QString());

    const QByteArray sheet = zipMember(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="A1"[^>]*t="inlineStr"><is><t>订单时间</t>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="A2" s="\d+"><v>45356</v></c>)"))); // a real date
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="B2" s="\d+" t="inlineStr"><is><t>00123</t>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="C2"><v>12</v></c>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="A3" s="\d+" t="inlineStr"><is><t>不是日期</t>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="C3" t="inlineStr"><is><t>abc</t>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="C4"><v>1.5</v></c>)")));
    // Widths: the widest text plus 2 (CJK characters count double): 物品数量 is 8 wide, the
    // date 2024-12-31 10.
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<col min="1" max="1" width="12)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<col min="2" max="2" width="18)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<col min="3" max="3" width="10)")));
    EXPECT_FALSE(hasCell(sheet, QStringLiteral(R"(<col min="4")")));

    const QByteArray styles = zipMember(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(R"(formatCode="yyyy-m-d")"));
    EXPECT_TRUE(styles.contains(R"(numFmtId="49")")); // "@", text
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("销售.xlsx")});
}

TEST(WorkbookExport, AnEmptyListGivesTheHeaderRowOnly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("空.xlsx"));
    ASSERT_EQ(writeWorkbook(path, threeColumnRows({}), threeColumnPlan(0)), QString());
    const QByteArray sheet = zipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<row r="1")")));
    EXPECT_FALSE(hasCell(sheet, QStringLiteral(R"(<row r="2")")));
}

TEST(WorkbookExport, AFailureLeavesTheEarlierFileAndNoLeftovers)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("月报.xlsx"));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier workbook");
    earlier.close();

    // Two sheets of one name: the second cannot be added, after the first was written.
    WorkbookPlan plan = threeColumnPlan(1);
    plan.sheets.push_back(plan.sheets.front());
    const RowStore rows = threeColumnRows({{QStringLiteral("2024年3月5日"), QStringLiteral("甲"), {}, QStringLiteral("1")}});
    EXPECT_FALSE(writeWorkbook(path, rows, plan).isEmpty());

    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier workbook"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("月报.xlsx")});
}

TEST(WorkbookExport, AFolderThatCannotBeWrittenIsReported)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("不存在/表.xlsx"));
    const QString error = writeWorkbook(missing, threeColumnRows({}), threeColumnPlan(0));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(WorkbookExport, TextWidthCountsWideCharactersDouble)
{
    EXPECT_EQ(exportTextWidth(u"abc"), 3);
    EXPECT_EQ(exportTextWidth(u"甲鞋厂"), 6);
    EXPECT_EQ(exportTextWidth(u"A甲１"), 5); // the full-width digit is wide too
}
