// Every figure that sums quantities or amounts, in both programs, against sums worked out by hand
// as decimal arithmetic: the summary bars of both detail lists (totals, a select-all, the totals
// kept beside a list), the rankings and their breakdowns, the query server's four rankings and
// its statistics, the statistics page, and the print-out's 统 计 row. Each case puts the same
// records into 销售详细 and 进货详细: one sole (T1), one customer, one 配送物品, one day.

#include "common/stats/monthly_statistics.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/list_totals.h"
#include "reports/core/list_report.h"
#include "reports/core/ranking_breakdown.h"
#include "reports/core/ranking_build.h"
#include "server/core/reply_rows.h"
#include "tests/common/stats/detail_records.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString Customer = u"客户甲"_s;
const QString Item = u"T1/黑"_s;
const QString Sole = u"T1"_s;
const QDate Day(2024, 5, 6);

struct Case {
    const char *name;
    QStringList quantities; // 物品数量, record by record
    QStringList amounts;    // 物品总额, record by record
    // The exact sums, and their integer parts (cut toward zero), worked by hand.
    QString quantity;
    QString wholeQuantity;
    QString amount;
    QString wholeAmount;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

QStringList repeated(int times, const QString &text)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out.append(text);
    return out;
}

std::vector<Case> cases()
{
    return {
        // 100 x 0.29 = 29; 15 x 8.2 = 123. As doubles: 28.999999999999996 and 122.99999999999999.
        {"a hundred quantities of 0.29, fifteen amounts of 8.2", repeated(100, u"0.29"_s),
         repeated(15, u"8.2"_s) + repeated(85, u"0"_s), u"29"_s, u"29"_s, u"123"_s, u"123"_s},
        // 177.86 - 8723744.006 + 9693159.29 + 0.856 = 969594.000
        {"four records of one sole, a return among them",
         {u"177.86"_s, u"-8723744.006"_s, u"9693159.29"_s, u"0.856"_s},
         {u"177.86"_s, u"-8723744.006"_s, u"9693159.29"_s, u"0.856"_s}, u"969594"_s, u"969594"_s, u"969594"_s,
         u"969594"_s},
        // 5957168 - 7648623 - 2789978.527 + 4799427.269 = 317993.742
        {"thousandths that drift as doubles", {u"5957168"_s, u"-7648623"_s, u"-2789978.527"_s, u"4799427.269"_s},
         {u"5957168"_s, u"-7648623"_s, u"-2789978.527"_s, u"4799427.269"_s}, u"317993.742"_s, u"317993"_s,
         u"317993.742"_s, u"317993"_s},
        // 1.5 + 1.5 = 3 (not 2, a running sum cut after every row); 101234567890315.9 + 0.009999 =
        // 101234567890315.909999 (not 101234567890316, fifteen digits of a double)
        {"fifteen digits and halves", {u"1.5"_s, u"1.5"_s}, {u"101234567890315.9"_s, u"0.009999"_s}, u"3"_s, u"3"_s,
         u"101234567890315.909999"_s, u"101234567890315"_s},
        // 142952.765 + 0.1 = 142952.865 and 142952.665 + 0.2 = 142952.865; as doubles both give
        // 142952.86500000002.
        {"a quantity ranking without binary residue", {u"142952.765"_s, u"0.1"_s}, {u"142952.665"_s, u"0.2"_s},
         u"142952.865"_s, u"142952"_s, u"142952.865"_s, u"142952"_s},
        // 0.1 + 0.2 = 0.3; 3578000.25 + 326.35 = 3578326.6
        {"a total with a fraction", {u"0.1"_s, u"0.2"_s}, {u"3578000.25"_s, u"326.35"_s}, u"0.3"_s, u"0"_s,
         u"3578326.6"_s, u"3578326"_s},
        // Numbers no double holds; texts with no number add 0.
        {"twenty digits", {u"12345678901234567890"_s, u"0.1"_s, u"abc"_s},
         {u"99999999999999999999.99"_s, u"0.01"_s, u""_s}, u"12345678901234567890.1"_s, u"12345678901234567890"_s,
         u"100000000000000000000"_s, u"100000000000000000000"_s},
    };
}

class ExactFiguresTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        for (qsizetype i = 0; i < GetParam().quantities.size(); ++i) {
            const DetailLine line{Day, Customer, Item, GetParam().quantities[i], GetParam().amounts.value(i), {}};
            appendDetail(*sales, line);
            appendDetail(*purchases, line);
        }
    }

    // The detail list of `side`, loaded as the ledger loads it.
    DetailListLoadResult load(LedgerSide side) const
    {
        DetailListLoadRequest request;
        request.side = side;
        request.order = ListSortOrder::None;
        return loadDetailList(side == LedgerSide::Sales ? *sales : *purchases, request);
    }

    // The one row of a ranking or breakdown: its key, 销售数量 and 销售金额.
    static QStringList onlyRow(const RowStore &rows)
    {
        EXPECT_EQ(rows.rowCount(), 1);
        return rows.rowCount() == 1 ? rows.row(0).mid(1, 3) : QStringList();
    }

    QTemporaryDir dir;
    std::unique_ptr<RecordTable> sales = createBareTable(dir.filePath(u"销售详细.edb"_s), TableId::SalesDetail);
    std::unique_ptr<RecordTable> purchases = createBareTable(dir.filePath(u"进货详细.edb"_s), TableId::PurchaseDetail);
};

TEST_P(ExactFiguresTest, SummaryBarsOfBothLists)
{
    const Case &c = GetParam();
    for (const LedgerSide side : {LedgerSide::Sales, LedgerSide::Purchase}) {
        SCOPED_TRACE(side == LedgerSide::Sales ? "sales" : "purchase");
        const DetailListLayout &layout = detailListLayout(side);
        const DetailListLoadResult loaded = load(side);
        ASSERT_EQ(loaded.rows.rowCount(), c.quantities.size());
        // 数量总计 and 金额总计: as the load sums them, from the numbers kept beside the list (after
        // a deletion or a filter), and from the cells.
        const ListTotals totals[] = {loaded.totals,
                                     loaded.numbers.totals(loaded.rows, layout.quantityColumn, layout.amountColumn),
                                     listTotals(loaded.rows, layout.quantityColumn, layout.amountColumn)};
        for (const ListTotals &t : totals) {
            EXPECT_EQ(t.quantity.integerText(), c.wholeQuantity);
            EXPECT_EQ(t.amount.integerText(), c.wholeAmount);
        }
        // 已选数量 and 已选金额 of a select-all: the purchase bar shows the sums themselves.
        const RowRange all[] = {{0, loaded.rows.rowCount() - 1}};
        const ListTotals selected = rangeTotals(loaded.rows, layout.quantityColumn, layout.amountColumn, all);
        if (side == LedgerSide::Sales) {
            EXPECT_EQ(selected.quantity.integerText(), c.wholeQuantity);
            EXPECT_EQ(selected.amount.integerText(), c.wholeAmount);
        } else {
            EXPECT_EQ(selected.quantity.text(), c.quantity);
            EXPECT_EQ(selected.amount.text(), c.amount);
        }
    }
}

TEST_P(ExactFiguresTest, RankingsAndBreakdowns)
{
    const Case &c = GetParam();
    for (const RankingMeasure measure : {RankingMeasure::Quantity, RankingMeasure::Amount}) {
        EXPECT_EQ(onlyRow(buildRankedRows(*sales, SalesRankingKind::Sole, std::nullopt, measure).rows),
                  (QStringList{Sole, c.quantity, c.wholeAmount}));
        EXPECT_EQ(onlyRow(buildRankedRows(*sales, SalesRankingKind::Customer, std::nullopt, measure).rows),
                  (QStringList{Customer, c.quantity, c.wholeAmount}));
    }
    // Over a date range holding the day, too.
    const RankingDateRange range{u"2024年5月6日"_s, u"2024年5月6日"_s};
    EXPECT_EQ(onlyRow(buildRankedRows(*sales, SalesRankingKind::Sole, range, RankingMeasure::Quantity).rows),
              (QStringList{Sole, c.quantity, c.wholeAmount}));
    EXPECT_EQ(onlyRow(buildRankingBreakdown(*sales, BreakdownKind::SoleByCustomer, QStringView(Sole))),
              (QStringList{Customer, c.quantity, c.wholeAmount}));
    EXPECT_EQ(onlyRow(buildRankingBreakdown(*sales, BreakdownKind::CustomerByItem, QStringView(Customer))),
              (QStringList{Item, c.quantity, c.wholeAmount}));
}

TEST_P(ExactFiguresTest, ServerRankingsAndStatistics)
{
    const Case &c = GetParam();
    const auto reply = [&](QueryCommand command) { return computeReplyRows(command, *purchases, *sales); };
    EXPECT_EQ(reply(QueryCommand::SoleByQuantity), (std::vector<ReplyRow>{{Sole, c.quantity}}));
    EXPECT_EQ(reply(QueryCommand::SoleByAmount), (std::vector<ReplyRow>{{Sole, c.wholeAmount}}));
    EXPECT_EQ(reply(QueryCommand::CustomerByQuantity), (std::vector<ReplyRow>{{Customer, c.quantity}}));
    EXPECT_EQ(reply(QueryCommand::CustomerByAmount), (std::vector<ReplyRow>{{Customer, c.wholeAmount}}));
    const std::vector<ReplyRow> quantities = reply(QueryCommand::MonthlyQuantity);
    const std::vector<ReplyRow> amounts = reply(QueryCommand::MonthlyAmount);
    ASSERT_EQ(quantities.size(), 13u);
    ASSERT_EQ(amounts.size(), 13u);
    EXPECT_EQ(quantities[0], (ReplyRow{u"全年"_s, c.wholeQuantity}));
    EXPECT_EQ(quantities[5], (ReplyRow{u"五月"_s, c.wholeQuantity}));
    EXPECT_EQ(amounts[0], (ReplyRow{u"全年"_s, c.wholeAmount}));
    EXPECT_EQ(amounts[5], (ReplyRow{u"五月"_s, c.wholeAmount}));
}

TEST_P(ExactFiguresTest, StatisticsPage)
{
    const Case &c = GetParam();
    const MonthlyStatistics quantity = monthlyStatisticsOfYear(*sales, MonthlyMeasure::Quantity, u"2024");
    const MonthlyStatistics amount = monthlyStatisticsOfYear(*sales, MonthlyMeasure::Amount, u"2024");
    EXPECT_EQ(quantity.yearText(), c.wholeQuantity);
    EXPECT_EQ(quantity.monthText(5), c.wholeQuantity);
    EXPECT_EQ(amount.yearText(), c.wholeAmount);
    EXPECT_EQ(amount.monthText(5), c.wholeAmount);
}

// The 统 计 row of a printed list shows what its 数量总计 and 金额总计 show.
TEST_P(ExactFiguresTest, PrintTotalsRow)
{
    const Case &c = GetParam();
    for (const LedgerSide side : {LedgerSide::Sales, LedgerSide::Purchase}) {
        SCOPED_TRACE(side == LedgerSide::Sales ? "sales" : "purchase");
        const DetailListLayout &layout = detailListLayout(side);
        const DetailListLoadResult loaded = load(side);
        ReportSource source;
        for (int column = 0; column < layout.columnCount(); ++column)
            source.columns.push_back({layout.title(column), 80, CellAlignment::Right});
        source.rows = &loaded.rows;
        ReportOptions options;
        options.columns = {layout.quantityColumn, layout.amountColumn};
        options.serialColumn = true;
        options.totals = {StatisticsTotals, layout.title(layout.quantityColumn), layout.title(layout.amountColumn)};
        const ReportTable table = buildListReport(source, options);
        // A black line column, 序号, the two printed columns, a black line column.
        const QStringList totals = table.rowTexts(ListReportRows::FirstData + loaded.rows.rowCount());
        EXPECT_EQ(totals, (QStringList{QString(), u"统 计"_s, c.wholeQuantity, c.wholeAmount, QString()}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactFiguresTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return "case" + std::to_string(info.index); });

} // namespace
