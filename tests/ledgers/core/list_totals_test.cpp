#include "ledgers/core/list_totals.h"

#include "common/text/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Lists long enough to be read in slices side by side: every row counts once, in its range, and
// the sums are those of reading the cells one after the other (the plain loop over the ranges
// below), whatever the cells hold.
TEST(ListTotalsTest, LongListsSumEveryRowOnceWhateverTheSlices)
{
    constexpr int Rows = 230011;
    RowStore rows(3);
    long long cents = 0; // the amounts of every row, exactly
    for (int r = 0; r < Rows; ++r) {
        QString amount = QString::number(r % 997) + u'.' + QString::number(r % 10) + QString::number(r % 7);
        if (r % 1013 == 0)
            amount = u""_s; // empty: adds nothing
        else if (r % 1019 == 0)
            amount = u"一"_s; // no number
        else
            cents += (r % 997) * 100 + (r % 10) * 10 + r % 7;
        QString quantity = QString::number(r % 13) + u"件"_s;
        if (r == Rows / 3)
            quantity = QString(400, u'9'); // too long for a double: left out
        rows.appendRow(QStringList{u"行"_s, quantity, amount});
    }

    const ListTotals all = listTotals(rows, 1, 2);
    EXPECT_EQ(all.rows, Rows);
    EXPECT_EQ(textFromNumber(all.amount), textFromNumber(double(cents) / 100));

    const std::vector<std::vector<RowRange>> cases = {
        {{0, Rows - 1}},
        {{0, 0}, {5, 70000}, {70002, 70002}, {90000, 200000}, {Rows - 2, Rows + 50}},
        {{-10, 3}, {60000, 59999}, {100000, 229000}},
    };
    for (const std::vector<RowRange> &ranges : cases) {
        SCOPED_TRACE(ranges.size());
        NumberTextSum quantity;
        NumberTextSum amount;
        int count = 0;
        for (const RowRange &range : ranges) {
            for (int r = std::max(range.first, 0); r <= std::min(range.last, Rows - 1); ++r) {
                quantity.addText(rows.cell(r, 1));
                amount.addText(rows.cell(r, 2));
                ++count;
            }
        }
        const ListTotals totals = rangeTotals(rows, 1, 2, ranges);
        EXPECT_EQ(totals.rows, count);
        EXPECT_EQ(totals.quantity, quantity.value());
        EXPECT_EQ(totals.amount, amount.value());
    }
}

} // namespace
