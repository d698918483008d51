#include "common/stats/sales_ranking.h"

#include "detail_records.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RankedRow {
    QString key;
    QString value;

    friend bool operator==(const RankedRow &, const RankedRow &) = default;
    friend void PrintTo(const RankedRow &row, std::ostream *out)
    {
        *out << '(' << row.key.toStdString() << ", " << row.value.toStdString() << ')';
    }
};

// Records given as (party, item, quantity, amount); every one dated 2024-03-05.
struct RankingCase {
    const char *name;
    SalesRankingKind kind;
    RankingMeasure measure;
    std::vector<DetailLine> records;
    std::vector<RankedRow> expected; // key and the measure's column, after the sort
};

DetailLine sale(QString party, QString item, QString quantity, QString amount)
{
    return {QDate(2024, 3, 5), std::move(party), std::move(item), std::move(quantity), std::move(amount), {}};
}

std::vector<RankedRow> keyAndMeasure(const RowStore &rows, RankingMeasure measure)
{
    std::vector<RankedRow> out;
    for (int row = 0; row < rows.rowCount(); ++row)
        out.push_back({rows.cell(row, ranking_columns::Key), rows.cell(row, rankingColumn(measure))});
    return out;
}

class SalesRankingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<RecordTable> sales = createBareTable(dir.filePath(QStringLiteral("销售详细.edb")), TableId::SalesDetail);
};

TEST_F(SalesRankingTest, GroupsSumsAndOrdersLikeTheLists)
{
    const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C");
    const std::vector<RankingCase> cases{
        {"items are ranked by the part before the first slash", SalesRankingKind::Sole, RankingMeasure::Quantity,
         {sale(A, "A/1", "5", "50"), sale(B, "B/2", "7", "70"), sale(C, "A/3", "1", "10")},
         {{"B", "7"}, {"A", "6"}}},
        {"an item without a slash is its own item number", SalesRankingKind::Sole, RankingMeasure::Quantity,
         {sale(A, "C", "2", "0"), sale(A, "C/x", "3", "0")},
         {{"C", "5"}}},
        {"an empty item is passed over and later records still count", SalesRankingKind::Sole,
         RankingMeasure::Quantity,
         {sale(A, "A/1", "1", "0"), sale(A, "", "100", "0"), sale(A, "A/2", "2", "0")},
         {{"A", "3"}}},
        {"an item that starts with a slash has the empty item number", SalesRankingKind::Sole,
         RankingMeasure::Quantity, {sale(A, "/x", "4", "0")}, {{"", "4"}}},
        {"a key met once keeps its quantity text, amounts lose their fraction", SalesRankingKind::Sole,
         RankingMeasure::Quantity, {sale(A, "A/1", "5.50", "10.9")}, {{"A", "5.50"}}},
        {"a key met once: the amount is its integer part", SalesRankingKind::Sole, RankingMeasure::Amount,
         {sale(A, "A/1", "5.50", "10.9")}, {{"A", "10"}}},
        {"a summed quantity is written back as a number", SalesRankingKind::Sole, RankingMeasure::Quantity,
         {sale(A, "A/1", "5.0", "0"), sale(A, "A/1", "0", "0")}, {{"A", "5"}}},
        {"amounts are summed before the integer part is taken", SalesRankingKind::Sole, RankingMeasure::Amount,
         {sale(A, "A/1", "1", "10.6"), sale(A, "A/1", "1", "10.6")}, {{"A", "21"}}},
        {"no drift: ten amounts of 0.1 make 1", SalesRankingKind::Customer, RankingMeasure::Amount,
         std::vector<DetailLine>(10, sale(A, "x", "1", "0.1")), {{"A", "1"}}},
        {"texts without a number count 0", SalesRankingKind::Customer, RankingMeasure::Quantity,
         {sale(A, "x", "abc", "x"), sale(A, "x", "2双", "0")}, {{"A", "2"}}},
        {"case and blanks make different keys", SalesRankingKind::Sole, RankingMeasure::Quantity,
         {sale(A, "a/1", "1", "0"), sale(A, "A/1", "2", "0"), sale(A, " A/1", "3", "0")},
         {{" A", "3"}, {"A", "2"}, {"a", "1"}}},
        {"customers are ranked by their name, an empty one included", SalesRankingKind::Customer,
         RankingMeasure::Quantity,
         {sale(A, "", "1", "0"), sale("", "x", "5", "0"), sale(A, "y", "1", "0")},
         {{"", "5"}, {"A", "2"}}},
        {"customers by amount", SalesRankingKind::Customer, RankingMeasure::Amount,
         {sale(A, "x", "9", "5"), sale(B, "x", "1", "50"), sale(A, "x", "9", "6")},
         {{"B", "50"}, {"A", "11"}}},
        {"numbers, not texts: 10 ranks above 9", SalesRankingKind::Customer, RankingMeasure::Quantity,
         {sale(A, "x", "9", "0"), sale(B, "x", "10", "0")}, {{"B", "10"}, {"A", "9"}}},
        {"equal values come out in reverse order of first appearance", SalesRankingKind::Customer,
         RankingMeasure::Quantity, {sale(A, "x", "3", "0"), sale(B, "x", "3", "0"), sale(C, "x", "3", "0")},
         {{"C", "3"}, {"B", "3"}, {"A", "3"}}},
        {"an empty table ranks nothing", SalesRankingKind::Sole, RankingMeasure::Quantity, {}, {}},
        // Beyond the 64-bit integers: the figures keep every digit and their sign, and the largest
        // ranks first.
        {"20-digit quantities are summed and rank first", SalesRankingKind::Customer, RankingMeasure::Quantity,
         {sale(A, "x", "5", "0"), sale(B, "x", "99999999999999999999", "0"), sale(B, "x", "99999999999999999999", "0")},
         {{"B", "199999999999999999998"}, {"A", "5"}}},
        {"20- and 23-digit amounts keep their integer part", SalesRankingKind::Sole, RankingMeasure::Amount,
         {sale(A, "A/1", "1", "5"), sale(A, "B/1", "1", "99999999999999999999"),
          sale(A, "C/1", "1", "10000000000000000000000"), sale(A, "C/1", "1", "10000000000000000000000"),
          sale(A, "D/1", "1", "-99999999999999999999")},
         {{"C", "20000000000000000000000"}, {"B", "99999999999999999999"}, {"A", "5"}, {"D", "-99999999999999999999"}}},
    };

    for (const RankingCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        auto table = createBareTable(caseDir.filePath(QStringLiteral("销售详细.edb")), TableId::SalesDetail);
        appendDetails(*table, c.records);
        RowStore rows = buildSalesRanking(*table, c.kind);
        sortSalesRanking(rows, c.measure);
        EXPECT_EQ(keyAndMeasure(rows, c.measure), c.expected);
        for (int row = 0; row < rows.rowCount(); ++row)
            EXPECT_EQ(rows.cell(row, ranking_columns::Position), QString()) << "序号 stays empty until numbered";
    }
}

TEST_F(SalesRankingTest, RowsStayInFirstSeenOrderUntilSortedAndAreNumberedAfterwards)
{
    appendDetails(*sales, {sale("甲", "K1/a", "1", "1"), sale("乙", "K2/b", "9", "9"), sale("甲", "K1/c", "1", "1")});
    RowStore rows = buildSalesRanking(*sales, SalesRankingKind::Sole);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.row(0), (QStringList{"", "K1", "2", "2"}));
    EXPECT_EQ(rows.row(1), (QStringList{"", "K2", "9", "9"}));

    sortSalesRanking(rows, RankingMeasure::Quantity);
    numberSalesRanking(rows);
    EXPECT_EQ(rows.row(0), (QStringList{"1", "K2", "9", "9"}));
    EXPECT_EQ(rows.row(1), (QStringList{"2", "K1", "2", "2"}));
}

TEST_F(SalesRankingTest, DateRangeIsInclusiveAndRefusesMalformedBounds)
{
    const auto dated = [](QDate date, QString party) { return DetailLine{date, party, "x", "1", "1", {}}; };
    appendDetails(*sales, {dated({2024, 3, 4}, "before"), dated({2024, 3, 5}, "start"), dated({2024, 3, 20}, "middle"),
                           dated({2024, 4, 1}, "end"), dated({2024, 4, 2}, "after")});

    struct RangeCase {
        const char *name;
        QString start;
        QString end;
        QStringList expectedKeys; // first-seen order
    };
    const std::vector<RangeCase> cases{
        {"both bounds inclusive", "2024年3月5日", "2024年4月1日", {"start", "middle", "end"}},
        {"leading zeros are the same dates", "2024年03月05日", "2024年04月01日", {"start", "middle", "end"}},
        {"one day", "2024年3月20日", "2024年3月20日", {"middle"}},
        {"end before start", "2024年4月1日", "2024年3月5日", {}},
        {"malformed start", "24年3月5日", "2024年4月1日", {}},
        {"malformed end", "2024年3月5日", "2024-4", {}},
        {"a time of day makes a bound malformed", "2024年3月5日 8:00:00", "2024年4月1日", {}},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RowStore rows = buildSalesRanking(*sales, SalesRankingKind::Customer, {RankingDateRange{c.start, c.end}, {}});
        QStringList keys;
        for (int row = 0; row < rows.rowCount(); ++row)
            keys.append(rows.cell(row, ranking_columns::Key));
        EXPECT_EQ(keys, c.expectedKeys);
    }
}

TEST_F(SalesRankingTest, ProgressComesEveryFifthRecordAndInARangeOnlyFromTheStartOn)
{
    std::vector<DetailLine> lines;
    for (int day = 1; day <= 12; ++day)
        lines.push_back({QDate(2024, 1, day), "p", "x", "1", "1", {}});
    appendDetails(*sales, lines);

    std::vector<int> whole;
    buildSalesRanking(*sales, SalesRankingKind::Sole, {std::nullopt, [&](int n) { whole.push_back(n); }});
    EXPECT_EQ(whole, (std::vector<int>{5, 10}));

    // Records 1..6 lie before the start: record 5 reports nothing; 10 does although it lies
    // after the end.
    std::vector<int> ranged;
    const RowStore rows = buildSalesRanking(*sales, SalesRankingKind::Sole,
                                            {RankingDateRange{"2024年1月7日", "2024年1月8日"}, [&](int n) { ranged.push_back(n); }});
    EXPECT_EQ(ranged, (std::vector<int>{10}));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.cell(0, ranking_columns::Quantity), "2");
}

TEST(RankingDateRangeTest, BoundIsTheDateBoxTextCutAfterItsDay)
{
    EXPECT_EQ(RankingDateRange::boundFromDateBoxText(u" 2024年3月5日 星期二"), "2024年3月5日");
    EXPECT_EQ(RankingDateRange::boundFromDateBoxText(u"2024年3月5日日"), "2024年3月5日");
    EXPECT_EQ(RankingDateRange::boundFromDateBoxText(u" 2024-3-5 "), "2024-3-5");
}

// The day test that scans use answers as the date-text comparison of each record does.
TEST(RankingDateRangeTest, DayTestAnswersAsTheDateTexts)
{
    const QString bounds[] = {"2024年3月5日", "2024年03月05日", "2024-3-5",   "2024/3/5",     "24年3月5日",
                              "2024年3月5日 8:00:00", "2024年13月40日", "2024年ab月5日", "2024年 3月5日", "0999年1月1日",
                              "0001年1月1日", "9999年12月31日", "2x24年3月5日", "",  "2024年3月"};
    const QDate days[] = {{2024, 3, 4},  {2024, 3, 5},   {2024, 3, 6},   {2024, 2, 29},  {2024, 12, 31},
                          {2025, 1, 1},  {999, 1, 1},    {1, 1, 1},      {9999, 12, 31}, {10000, 1, 1},
                          {-1, 12, 31},  {-1000, 1, 1},  {2, 3, 5},      QDate()};
    for (const QString &start : bounds) {
        for (const QString &end : bounds) {
            const RankingDateRange range{start, end};
            const RankingDayTest test(range);
            for (const QDate &day : days) {
                for (const QTime time : {QTime(0, 0), QTime(23, 59, 59)}) {
                    const QDateTime orderDate = day.isValid() ? QDateTime(day, time, Qt::UTC) : QDateTime();
                    SCOPED_TRACE(testing::Message() << start.toStdString() << " .. " << end.toStdString() << " at "
                                                    << day.toString(Qt::ISODate).toStdString());
                    EXPECT_EQ(test.startsOnOrBefore(day), range.startsOnOrBefore(orderDate));
                    EXPECT_EQ(test.endsOnOrAfter(day), range.endsOnOrAfter(orderDate));
                }
            }
        }
    }
}

TEST(ItemNumberTest, IsThePartBeforeTheFirstSlash)
{
    EXPECT_EQ(itemNumberOf(u"A12/黑/38"), QString("A12"));
    EXPECT_EQ(itemNumberOf(u"A12"), QString("A12"));
    EXPECT_EQ(itemNumberOf(u"/x"), QString(""));
    EXPECT_EQ(itemNumberOf(u""), std::nullopt);
}

} // namespace
