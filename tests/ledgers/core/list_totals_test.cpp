#include "ledgers/core/list_totals.h"

#include "common/text/number_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

RowStore storeOf(const QStringList &quantities, const QStringList &amounts)
{
    RowStore rows(2);
    for (qsizetype i = 0; i < quantities.size(); ++i)
        rows.appendRow(QStringList{quantities[i], amounts.value(i)});
    return rows;
}

TEST(ListTotalsTest, CellsAreReadAsNumbersAndSummed)
{
    struct Case {
        QStringList cells;
        double sum;
        const char16_t *whole;
    };
    const Case cases[] = {
        {{}, 0, u"0"},
        {{u"abc"_s, u""_s, u" "_s}, 0, u"0"},            // no number adds 0
        {{u"12.5双"_s, u"-3"_s, u"x7"_s}, 9.5, u"9"},    // a leading number counts
        {{u"1.5"_s, u"1.2"_s}, 2.7, u"2"},              // the fraction is cut
        {{u"-2.7"_s}, -2.7, u"-2"},                     // toward zero
        {{u"16777216"_s, u"1"_s, u"1"_s}, 16777218, u"16777218"}, // beyond a float's whole numbers
        {{u"一百"_s, u"100"_s}, 100, u"100"},
    };
    for (const Case &c : cases) {
        const RowStore rows = storeOf(c.cells, c.cells);
        const ListTotals totals = listTotals(rows, 0, 1);
        EXPECT_EQ(totals.rows, c.cells.size());
        EXPECT_DOUBLE_EQ(totals.quantity, c.sum) << c.cells.join(u',').toStdString();
        EXPECT_EQ(wholeNumberText(totals.amount), QString::fromUtf16(c.whole)) << c.cells.join(u',').toStdString();
    }
}

TEST(ListTotalsTest, ManyFractionsAddUpToTheirDecimalSum)
{
    RowStore rows(2);
    for (int i = 0; i < 10; ++i)
        rows.appendRow(QStringList{u"0.1"_s, u"0.1"_s});
    EXPECT_EQ(wholeNumberText(listTotals(rows, 0, 1).amount), u"1");
    for (int i = 0; i < 100000; ++i)
        rows.appendRow(QStringList{u"0.01"_s, u"19.99"_s});
    const ListTotals totals = listTotals(rows, 0, 1);
    EXPECT_EQ(wholeNumberText(totals.quantity), u"1001");
    EXPECT_EQ(textFromNumber(totals.amount), u"1999001");
}

// Totals and selection figures of 20- and 23-digit cells: every figure keeps its sign and size.
TEST(ListTotalsTest, HugeCellsGiveHugeFigures)
{
    struct Case {
        QStringList quantities;
        QStringList amounts;
        const char *quantityTotal;
        const char *amountTotal;
    };
    const Case cases[] = {
        {{u"99999999999999999999"_s}, {u"499999999999999999995"_s}, "100000000000000000000", "500000000000000000000"},
        {{u"99999999999999999999"_s, u"99999999999999999999"_s},
         {u"10000000000000000000000"_s, u"10000000000000000000000"_s},
         "200000000000000000000", "20000000000000000000000"},
        {{u"9223372036854775807"_s, u"1"_s}, {u"-99999999999999999999"_s, u"1.5"_s}, "9223372036854775808",
         "-100000000000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantities.join(u',').toStdString());
        const RowStore rows = storeOf(c.quantities, c.amounts);
        const ListTotals totals = listTotals(rows, 0, 1);
        EXPECT_EQ(wholeNumberText(totals.quantity).toStdString(), c.quantityTotal);
        EXPECT_EQ(wholeNumberText(totals.amount).toStdString(), c.amountTotal);
        // The purchase selection figures show the sum with its fraction, here none is left.
        const std::vector<RowRange> all = {{0, rows.rowCount() - 1}};
        const ListTotals selected = rangeTotals(rows, 0, 1, all);
        EXPECT_EQ(textFromNumber(selected.quantity).toStdString(), c.quantityTotal);
        EXPECT_EQ(textFromNumber(selected.amount).toStdString(), c.amountTotal);
    }
}

TEST(ListTotalsTest, SelectionSumsOnlyItsRangesAndKeepsFractions)
{
    // The purchase edge case: amounts "1.5" and "2" show 3 as total, 3.5 as selection.
    const RowStore rows = storeOf({u"1"_s, u"2"_s, u"4"_s, u"8"_s}, {u"1.5"_s, u"2"_s, u"x"_s, u"0.25"_s});
    EXPECT_EQ(wholeNumberText(listTotals(rows, 0, 1).amount), u"3");
    const std::vector<RowRange> firstTwo = {{0, 1}};
    EXPECT_EQ(textFromNumber(rangeTotals(rows, 0, 1, firstTwo).amount), u"3.5");

    const std::vector<RowRange> split = {{0, 0}, {2, 3}, {7, 9}};
    const ListTotals selected = rangeTotals(rows, 0, 1, split);
    EXPECT_EQ(selected.rows, 3);
    EXPECT_DOUBLE_EQ(selected.quantity, 13);
    EXPECT_DOUBLE_EQ(selected.amount, 1.75);
    EXPECT_EQ(rangeTotals(rows, 0, 1, {}).rows, 0);
}

} // namespace
