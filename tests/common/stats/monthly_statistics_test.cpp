#include "common/stats/monthly_statistics.h"

#include "detail_records.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

DetailLine sold(QDate date, QString quantity, QString amount)
{
    return {date, "客户", "A/1", std::move(quantity), std::move(amount), {}};
}

// 全年 followed by the twelve month figures.
QStringList figures(const MonthlyStatistics &statistics)
{
    QStringList out{statistics.yearText()};
    for (int month = 1; month <= MonthlyStatistics::MonthCount; ++month)
        out.append(statistics.monthText(month));
    return out;
}

QStringList withMonths(QString year, std::map<int, QString> months, QString others)
{
    QStringList out{std::move(year)};
    for (int month = 1; month <= 12; ++month)
        out.append(months.count(month) ? months[month] : others);
    return out;
}

class MonthlyStatisticsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<RecordTable> sales = createBareTable(dir.filePath(QStringLiteral("销售详细.edb")), TableId::SalesDetail);
};

TEST_F(MonthlyStatisticsTest, ServerSumsEveryRecordExactlyAndTakesIntegerPartsAtTheEnd)
{
    struct Case {
        const char *name;
        MonthlyMeasure measure;
        std::vector<DetailLine> records;
        QStringList expected; // 全年, 一月 .. 十二月
    };
    const std::vector<Case> cases{
        {"an empty table gives thirteen zeros", MonthlyMeasure::Amount, {}, withMonths("0", {}, "0")},
        {"records of different years count in the same month", MonthlyMeasure::Quantity,
         {sold({2023, 5, 1}, "3", "0"), sold({2024, 5, 31}, "4", "0"), sold({2024, 6, 1}, "1", "0")},
         withMonths("8", {{5, "7"}, {6, "1"}}, "0")},
        {"全年 is taken from the exact sums", MonthlyMeasure::Amount,
         {sold({2024, 1, 1}, "0", "0.5"), sold({2024, 2, 1}, "0", "0.5"), sold({2024, 3, 1}, "0", "0.5")},
         withMonths("1", {}, "0")},
        {"a month sums exactly before its integer part", MonthlyMeasure::Amount,
         {sold({2024, 7, 1}, "0", "10.6"), sold({2024, 7, 2}, "0", "10.6")}, withMonths("21", {{7, "21"}}, "0")},
        {"no drift over many small amounts", MonthlyMeasure::Amount,
         std::vector<DetailLine>(10, sold({2024, 12, 1}, "0", "0.1")), withMonths("1", {{12, "1"}}, "0")},
        {"quantity reads 物品数量, not 物品总额", MonthlyMeasure::Quantity, {sold({2024, 2, 1}, "2", "999")},
         withMonths("2", {{2, "2"}}, "0")},
        {"texts without a number count 0", MonthlyMeasure::Quantity, {sold({2024, 2, 1}, "", "0"), sold({2024, 2, 1}, "x", "0")},
         withMonths("0", {}, "0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        auto table = createBareTable(caseDir.filePath(QStringLiteral("销售详细.edb")), TableId::SalesDetail);
        appendDetails(*table, c.records);
        EXPECT_EQ(figures(monthlyStatisticsOfTable(*table, c.measure)), c.expected);
    }
}

TEST(MonthlyStatisticsRuleTest, LedgerAddsIntegerPartsAndLeavesUntouchedMonthsEmpty)
{
    MonthlyStatistics statistics(MonthlySumRule::IntegerParts);
    statistics.add(3, u"10.5");
    statistics.add(3, u"10.5");
    statistics.add(4, u"0");
    statistics.add(13, u"5"); // no such month
    EXPECT_EQ(statistics.monthText(3), "20");
    EXPECT_EQ(statistics.monthText(4), "0");
    EXPECT_EQ(statistics.monthText(5), "");
    EXPECT_DOUBLE_EQ(statistics.chartValue(3), 0.002);
    EXPECT_DOUBLE_EQ(statistics.chartValue(5), 0.0);
    EXPECT_EQ(MonthlyStatistics::monthName(1), "一月");
    EXPECT_EQ(MonthlyStatistics::monthName(11), "十一月");
    EXPECT_EQ(MonthlyStatistics::monthName(12), "十二月");
}

TEST_F(MonthlyStatisticsTest, LedgerTakesMonthAndValueFromTheListRowAtTheRecordsPosition)
{
    // Record years decide which records count; the rows give month and value.
    appendDetails(*sales, {sold({2024, 1, 1}, "0", "0"), sold({2023, 1, 1}, "0", "0"), sold({2024, 1, 1}, "0", "0"),
                           sold({2024, 1, 1}, "0", "0"), sold({2024, 1, 1}, "0", "0"), sold({2024, 1, 1}, "0", "0")});
    constexpr int DateColumn = 0;
    constexpr int ValueColumn = 2;
    RowStore list(3);
    list.appendRow(QStringList{"2024年2月3日", "", "7.9"});  // record 1 → February, 7
    list.appendRow(QStringList{"2024年2月3日", "", "100"});  // record 2 is of 2023: passed over
    list.appendRow(QStringList{"2024年02月28日", "", "1.2"}); // February, 1
    list.appendRow(QStringList{"not a date", "", "50"});   // no month
    list.appendRow(QStringList{"2024年9月1日", "", "3"});    // September, 3
    // Record 6 has no row: it adds nothing.

    std::vector<int> progress;
    const MonthlyStatistics statistics = monthlyStatisticsOfListRows(*sales, list, u"2024", DateColumn, ValueColumn,
                                                                     [&](int n) { progress.push_back(n); });
    EXPECT_EQ(statistics.monthText(2), "8");
    EXPECT_EQ(statistics.monthText(9), "3");
    EXPECT_EQ(statistics.monthText(1), "");
    for (int month : {1, 3, 4, 5, 6, 7, 8, 10, 11, 12})
        EXPECT_FALSE(statistics.hasValues(month)) << month;
    EXPECT_EQ(progress, (std::vector<int>{5}));

    const MonthlyStatistics otherYear = monthlyStatisticsOfListRows(*sales, list, u"2023", DateColumn, ValueColumn);
    EXPECT_EQ(otherYear.monthText(2), "100");
}

TEST_F(MonthlyStatisticsTest, YearsComeOnceInOrderOfFirstAppearance)
{
    EXPECT_TRUE(salesYears(*sales).isEmpty());
    appendDetails(*sales, {sold({2024, 1, 1}, "", ""), sold({2022, 1, 1}, "", ""), sold({2024, 5, 1}, "", ""),
                           sold({2023, 1, 1}, "", "")});
    EXPECT_EQ(salesYears(*sales), (QStringList{"2024", "2022", "2023"}));
}

} // namespace
