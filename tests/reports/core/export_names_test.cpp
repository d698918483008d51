#include "reports/core/excel_columns.h"
#include "reports/core/export_names.h"

#include <gtest/gtest.h>

TEST(ExcelColumns, LettersCountOnAfterZ)
{
    const std::pair<int, const char *> cases[] = {
        {0, "a"}, {25, "z"}, {26, "aa"}, {29, "ad"}, {51, "az"}, {52, "ba"}, {701, "zz"}, {702, "aaa"},
    };
    for (const auto &[column, letters] : cases)
        EXPECT_EQ(excelColumnLetters(column), QString::fromLatin1(letters)) << column;
}

TEST(ExcelColumns, FormatsFollowTheListAndColumn)
{
    struct Case {
        ExportedList list;
        int column;
        QString format;
    };
    const Case cases[] = {
        {ExportedList::SalesList, 0, ExcelDateFormat},     {ExportedList::SalesList, 1, ExcelTextFormat},
        {ExportedList::SalesList, 2, ExcelTextFormat},     {ExportedList::SalesList, 3, ExcelGeneralFormat},
        {ExportedList::SalesList, 42, ExcelGeneralFormat}, {ExportedList::SalesList, 44, ExcelTextFormat},
        {ExportedList::SalesList, 46, ExcelTextFormat},    {ExportedList::SalesList, 47, ExcelGeneralFormat},
        {ExportedList::PurchaseList, 0, ExcelDateFormat},  {ExportedList::PurchaseList, 6, ExcelGeneralFormat},
        {ExportedList::PurchaseList, 7, ExcelTextFormat},  {ExportedList::PurchaseList, 10, ExcelTextFormat},
        {ExportedList::OtherList, 0, ExcelGeneralFormat},  {ExportedList::OtherList, 1, ExcelGeneralFormat},
    };
    for (const Case &c : cases)
        EXPECT_EQ(excelColumnFormat(c.list, c.column), c.format) << int(c.list) << " " << c.column;
}

TEST(ExportFileName, AppendsTheWorkbookSuffixAndRefusesWhatNoFileNameCanHold)
{
    const std::pair<QString, QString> accepted[] = {
        {QStringLiteral("销售"), QStringLiteral("销售.xlsx")},
        {QStringLiteral("a.xlsx"), QStringLiteral("a.xlsx")},
        {QStringLiteral("b.xls"), QStringLiteral("b.xls.xlsx")},
        {QStringLiteral("c.XLSX"), QStringLiteral("c.XLSX.xlsx")},
        {QStringLiteral(" 月报 "), QStringLiteral(" 月报 .xlsx")},
    };
    for (const auto &[typed, fileName] : accepted) {
        const ExportFileName name = checkExportFileName(typed);
        EXPECT_TRUE(name.ok()) << typed.toStdString();
        EXPECT_EQ(name.fileName, fileName);
    }
    for (const QString &empty : {QString(), QStringLiteral("   ")})
        EXPECT_EQ(checkExportFileName(empty).error, QStringLiteral("您没有输入文件名"));
    for (const QString &bad : {QStringLiteral("a/b"), QStringLiteral("..\\上级"), QStringLiteral("x:y"),
                               QStringLiteral("问?"), QStringLiteral(".."), QStringLiteral("tab\there"),
                               QString(300, u'名')}) {
        const ExportFileName name = checkExportFileName(bad);
        EXPECT_FALSE(name.ok()) << bad.toStdString();
        EXPECT_TRUE(name.fileName.isEmpty());
    }
}

TEST(SheetNames, AreValidAndUniqueWithoutRegardToCase)
{
    const QStringList names = uniqueSheetNames({
        QStringLiteral("甲鞋厂"), QStringLiteral("甲鞋厂"), QStringLiteral("Abc"), QStringLiteral("abc"),
        QStringLiteral("a[b]:c*?/\\"), QString(), QStringLiteral("'引号'"), QString(40, u'长'),
        QString(40, u'长'),
    });
    const QStringList expected = {
        QStringLiteral("甲鞋厂"), QStringLiteral("甲鞋厂 (2)"), QStringLiteral("Abc"), QStringLiteral("abc (2)"),
        QStringLiteral("a_b__c____"), QStringLiteral("空白"), QStringLiteral("_引号_"), QString(31, u'长'),
        QString(27, u'长') + QStringLiteral(" (2)"),
    };
    EXPECT_EQ(names, expected);
}
