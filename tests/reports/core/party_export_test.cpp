#include "reports/core/party_export.h"
#include "tests/ledgers/ledger_test_account.h"
#include "tests/reports/xlsx_reading.h"

#include "ledgers/core/detail_list_layout.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList columnTexts(const RowStore &rows, const std::vector<int> &members, int column)
{
    QStringList texts;
    for (int row : members)
        texts.append(rows.cell(row, column));
    return texts;
}

} // namespace

TEST(PartySheets, GroupRowsByExactPartyAndCollectTheRest)
{
    RowStore rows(2);
    for (const char16_t *party : {u"甲", u"乙", u"甲 ", u"甲", u"丙"})
        rows.appendRow({QStringLiteral("2024年1月1日"), QString::fromUtf16(party)});
    const std::vector<ExportSheet> sheets = partySheets(rows, 1, {QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("丁"), QStringLiteral("甲")});
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0].name, QStringLiteral("乙"));
    EXPECT_EQ(sheets[0].rows, std::vector<int>{1});
    EXPECT_EQ(sheets[1].name, QStringLiteral("甲"));
    EXPECT_EQ(sheets[1].rows, (std::vector<int>{0, 3}));
    EXPECT_EQ(sheets[2].name, QStringLiteral("丁"));
    EXPECT_TRUE(sheets[2].rows.empty());
    EXPECT_EQ(sheets[3].name, QStringLiteral("其他"));
    EXPECT_EQ(sheets[3].rows, (std::vector<int>{2, 4}));

    RowStore matched(2);
    matched.appendRow({QString(), QStringLiteral("乙")});
    EXPECT_EQ(partySheets(matched, 1, {QStringLiteral("乙")}).size(), 1u); // no empty 其他 sheet
}

TEST(PartyExport, TakesEveryRecordOfTheTableOldestFirstWithTheFilledColumns)
{
    LedgerTestAccount account;
    ASSERT_TRUE(account.isReady());
    ASSERT_TRUE(account.appendDirectoryEntries(TableId::SalesDirectory,
                                               {{QStringLiteral("乙"), QStringLiteral("鞋底"), QStringLiteral("5"), QStringLiteral("双"), {}, QStringLiteral("1")},
                                                {QStringLiteral("甲"), QStringLiteral("鞋底"), QStringLiteral("5"), QStringLiteral("双"), {}, QStringLiteral("2")},
                                                {QStringLiteral("甲"), QStringLiteral("鞋跟"), QStringLiteral("6"), QStringLiteral("双"), {}, QStringLiteral("3")},
                                                {QStringLiteral("丁"), QStringLiteral("鞋底"), QStringLiteral("5"), QStringLiteral("双"), {}, QStringLiteral("4")}}));
    ASSERT_TRUE(account.addSale(QDate(2024, 3, 5), QStringLiteral("甲"), QStringLiteral("3"), QStringLiteral("15"), QStringLiteral("1"), {{40, QStringLiteral("3")}}));
    ASSERT_TRUE(account.addSale(QDate(2024, 1, 1), QStringLiteral("丙"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("2"), {{12, QStringLiteral("1")}}));
    ASSERT_TRUE(account.addSale(QDate(2023, 12, 1), QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("3"), {{40, QStringLiteral("2")}}));
    ASSERT_TRUE(account.addSale(QDate(2023, 1, 1), QStringLiteral("甲"), QStringLiteral("4"), QStringLiteral("20"), QStringLiteral("4"), {{48, QStringLiteral("4")}}));

    const PartyExport data = preparePartyExport(account.account(), LedgerSide::Sales);
    ASSERT_TRUE(data.error.isEmpty());
    ASSERT_EQ(data.plan.sheets.size(), 4u);
    EXPECT_EQ(data.plan.sheets[0].name, QStringLiteral("乙"));
    EXPECT_EQ(data.plan.sheets[1].name, QStringLiteral("甲"));
    EXPECT_EQ(columnTexts(data.rows, data.plan.sheets[1].rows, 0),
              (QStringList{QStringLiteral("2023年1月1日"), QStringLiteral("2024年3月5日")}));
    EXPECT_TRUE(data.plan.sheets[2].rows.empty()); // 丁 has no sales
    EXPECT_EQ(data.plan.sheets[3].name, QStringLiteral("其他"));
    EXPECT_EQ(columnTexts(data.rows, data.plan.sheets[3].rows, 1), QStringList{QStringLiteral("丙")});

    // Every size that any record holds is exported, the ones none holds are not.
    std::vector<int> sources;
    for (const ExportColumn &column : data.plan.columns)
        sources.push_back(column.source);
    for (int size : {12, 40, 48})
        EXPECT_NE(std::find(sources.begin(), sources.end(), salesSizeColumn(size)), sources.end()) << size;
    for (int size : {13, 35, 47})
        EXPECT_EQ(std::find(sources.begin(), sources.end(), salesSizeColumn(size)), sources.end()) << size;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("客户.xlsx"));
    ASSERT_EQ(writeWorkbook(path, data.rows, data.plan), QString());
    const QString workbook = QString::fromUtf8(zipMember(path, "xl/workbook.xml"));
    for (const char16_t *name : {u"乙", u"甲", u"丁", u"其他"})
        EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"%1\"").arg(QString::fromUtf16(name))));
}
