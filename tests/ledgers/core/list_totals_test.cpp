#include "ledgers/core/list_totals.h"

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
        const char16_t *sum;
        const char16_t *whole;
    };
    const Case cases[] = {
        {{}, u"0", u"0"},
        {{u"abc"_s, u""_s, u" "_s}, u"0", u"0"},           // no number adds 0
        {{u"12.5双"_s, u"-3"_s, u"x7"_s}, u"9.5", u"9"},   // a leading number counts
        {{u"1.5"_s, u"1.2"_s}, u"2.7", u"2"},             // the fraction is cut
        {{u"-2.7"_s}, u"-2.7", u"-2"},                    // toward zero
        {{u"16777216"_s, u"1"_s, u"1"_s}, u"16777218", u"16777218"}, // beyond a float's whole numbers
        {{u"一百"_s, u"100"_s}, u"100", u"100"},
    };
    for (const Case &c : cases) {
        const RowStore rows = storeOf(c.cells, c.cells);
        const ListTotals totals = listTotals(rows, 0, 1);
        EXPECT_EQ(totals.rows, c.cells.size());
        EXPECT_EQ(totals.quantity.text(), QString::fromUtf16(c.sum)) << c.cells.join(u',').toStdString();
        EXPECT_EQ(totals.amount.integerText(), QString::fromUtf16(c.whole)) << c.cells.join(u',').toStdString();
    }
}

TEST(ListTotalsTest, ManyFractionsAddUpToTheirDecimalSum)
{
    RowStore rows(2);
    for (int i = 0; i < 10; ++i)
        rows.appendRow(QStringList{u"0.1"_s, u"0.1"_s});
    EXPECT_EQ(listTotals(rows, 0, 1).amount.integerText(), u"1");
    for (int i = 0; i < 100000; ++i)
        rows.appendRow(QStringList{u"0.01"_s, u"19.99"_s});
    const ListTotals totals = listTotals(rows, 0, 1);
    EXPECT_EQ(totals.quantity.integerText(), u"1001");
    EXPECT_EQ(totals.amount.text(), u"1999001");
}

// Totals and selection figures of 20- and 23-digit cells: every figure keeps all its digits.
TEST(ListTotalsTest, HugeCellsGiveHugeFigures)
{
    struct Case {
        QStringList quantities;
        QStringList amounts;
        const char *quantityTotal;
        const char *amountTotal;
        const char *amountSelected; // the sum with its fraction, as the purchase selection shows it
    };
    const Case cases[] = {
        {{u"99999999999999999999"_s}, {u"499999999999999999995"_s}, "99999999999999999999", "499999999999999999995",
         "499999999999999999995"},
        {{u"99999999999999999999"_s, u"99999999999999999999"_s},
         {u"10000000000000000000000"_s, u"10000000000000000000000"_s},
         "199999999999999999998", "20000000000000000000000", "20000000000000000000000"},
        {{u"9223372036854775807"_s, u"1"_s}, {u"-99999999999999999999"_s, u"1.5"_s}, "9223372036854775808",
         "-99999999999999999997", "-99999999999999999997.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantities.join(u',').toStdString());
        const RowStore rows = storeOf(c.quantities, c.amounts);
        const ListTotals totals = listTotals(rows, 0, 1);
        EXPECT_EQ(totals.quantity.integerText().toStdString(), c.quantityTotal);
        EXPECT_EQ(totals.amount.integerText().toStdString(), c.amountTotal);
        const std::vector<RowRange> all = {{0, rows.rowCount() - 1}};
        const ListTotals selected = rangeTotals(rows, 0, 1, all);
        EXPECT_EQ(selected.quantity.text().toStdString(), c.quantityTotal);
        EXPECT_EQ(selected.amount.text().toStdString(), c.amountSelected);
        // The numbers kept beside the list stand for such cells and give the same totals.
        RowNumbers numbers;
        listTotals(rows, 0, 1, numbers);
        EXPECT_TRUE(numbers.quantity(0).isLong());
        EXPECT_EQ(numbers.totals(rows, 0, 1).amount.text().toStdString(), c.amountSelected);
    }
}

TEST(ListTotalsTest, SelectionSumsOnlyItsRangesAndKeepsFractions)
{
    // The purchase edge case: amounts "1.5" and "2" show 3 as total, 3.5 as selection.
    const RowStore rows = storeOf({u"1"_s, u"2"_s, u"4"_s, u"8"_s}, {u"1.5"_s, u"2"_s, u"x"_s, u"0.25"_s});
    EXPECT_EQ(listTotals(rows, 0, 1).amount.integerText(), u"3");
    const std::vector<RowRange> firstTwo = {{0, 1}};
    EXPECT_EQ(rangeTotals(rows, 0, 1, firstTwo).amount.text(), u"3.5");

    const std::vector<RowRange> split = {{0, 0}, {2, 3}, {7, 9}};
    const ListTotals selected = rangeTotals(rows, 0, 1, split);
    EXPECT_EQ(selected.rows, 3);
    EXPECT_EQ(selected.quantity.text(), u"13");
    EXPECT_EQ(selected.amount.text(), u"1.75");
    EXPECT_EQ(rangeTotals(rows, 0, 1, {}).rows, 0);
}

// Lists long enough to be read in slices side by side: every row counts once, in its range, and
// the sums are the exact sums of the cells, whatever the cells hold.
TEST(ListTotalsTest, LongListsSumEveryRowOnceWhateverTheSlices)
{
    constexpr int Rows = 230011;
    constexpr int LongRow = Rows / 3;
    RowStore rows(3);
    long long cents = 0;     // the amounts of every row, exactly
    long long quantities = 0; // the quantities of every row but the long one
    for (int r = 0; r < Rows; ++r) {
        QString amount = QString::number(r % 997) + u'.' + QString::number(r % 10) + QString::number(r % 7);
        if (r % 1013 == 0)
            amount = u""_s; // empty: adds nothing
        else if (r % 1019 == 0)
            amount = u"一"_s; // no number
        else
            cents += (r % 997) * 100 + (r % 10) * 10 + r % 7;
        QString quantity = QString::number(r % 13) + u"件"_s;
        if (r == LongRow)
            quantity = QString(400, u'9'); // far beyond a double, and a term: read again from its cell
        else
            quantities += r % 13;
        rows.appendRow(QStringList{u"行"_s, quantity, amount});
    }

    const ListTotals all = listTotals(rows, 1, 2);
    EXPECT_EQ(all.rows, Rows);
    QString amount = QString::number(cents / 100) + u'.' + u"%1"_s.arg(cents % 100, 2, 10, QChar(u'0'));
    while (amount.endsWith(u'0') || amount.endsWith(u'.'))
        amount.chop(1);
    EXPECT_EQ(all.amount.text(), amount);
    // 10^400 - 1 + quantities: a one, then quantities - 1 in 400 digits.
    EXPECT_EQ(all.quantity.text(), u"1"_s + u"%1"_s.arg(quantities - 1, 400, 10, QChar(u'0')));

    const std::vector<std::vector<RowRange>> cases = {
        {{0, Rows - 1}},
        {{0, 0}, {5, 70000}, {70002, 70002}, {90000, 200000}, {Rows - 2, Rows + 50}},
        {{-10, 3}, {60000, 59999}, {100000, 229000}},
    };
    for (const std::vector<RowRange> &ranges : cases) {
        SCOPED_TRACE(ranges.size());
        DecimalSum quantity;
        DecimalSum amount;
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
        EXPECT_EQ(totals.quantity.text(), quantity.text());
        EXPECT_EQ(totals.amount.text(), amount.text());
    }
}

} // namespace
