// The counted facts a detail list keeps (census of its cells, the numbers its totals add) and the
// threaded totals, each compared with a plain reading of the rows: a row-by-row DecimalSum of the
// cells' texts, a census counted afresh from the rows that are left.

#include "common/store/account.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/list_facts.h"
#include "ledgers/core/list_filters.h"
#include "ledgers/core/list_totals.h"
#include "tests/support/row_store_rows.h"
#include "tools/demo/demo_account.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Column indexes into the six-column rows built by sampleList: the two cells its totals add.
constexpr int Quantity = 3;
constexpr int Amount = 4;

// Number texts that test the reading and the adding: fractions that drift as doubles, units,
// signs, texts that are no numbers, non-ASCII, more digits than a double holds, empty cells.
const QStringList NumberTexts = {u"0.1"_s, u"8.2"_s, u"0.29"_s, u"12.5双"_s, u"-3"_s, u"abc"_s, u""_s, u" 7"_s,
                                 u"一百"_s, u"123456789012345678901234"_s, u"+7.50"_s, u"-0.01"_s, u"19.99"_s};

// Builds rowCount rows of a date text, one of 30 customers, an item, and quantity and amount texts
// drawn from NumberTexts, with the row index as text in column 5. std::mt19937 is deterministic,
// so one seed always gives the same list.
RowStore sampleList(int rowCount, unsigned seed)
{
    std::mt19937 random(seed);
    RowStore rows(6);
    for (int r = 0; r < rowCount; ++r) {
        rows.appendRow(QStringList{
            u"2024年%1月%2日"_s.arg(1 + random() % 12).arg(1 + random() % 28),
            u"客户%1"_s.arg(random() % 30),
            u"A%1/%2"_s.arg(random() % 50).arg(random() % 2 ? u"红"_s : u"蓝"_s),
            NumberTexts[qsizetype(random() % NumberTexts.size())],
            NumberTexts[qsizetype(random() % NumberTexts.size())],
            QString::number(r),
        });
    }
    return rows;
}

// The totals as one DecimalSum per column adds the texts of the cells of `rows`.
ListTotals plainTotals(const RowStore &rows, const std::vector<int> &listed)
{
    // One DecimalSum per column gets every listed cell's text through addText, the same way for
    // numbers and non-numbers. The row count is the number of rows listed, not the rows of the
    // store.
    DecimalSum quantity;
    DecimalSum amount;
    for (const int r : listed) {
        quantity.addText(rows.cell(r, Quantity));
        amount.addText(rows.cell(r, Amount));
    }
    return {int(listed.size()), quantity, amount};
}

// Every row index of the store in ascending order, for totals and narrowing over the whole list.
std::vector<int> allRows(const RowStore &rows)
{
    std::vector<int> all;
    for (int r = 0; r < rows.rowCount(); ++r)
        all.push_back(r);
    return all;
}

// The sums are compared by their text and passed as std::string so that gtest prints both texts
// when they differ; rows is the count of rows added.
void expectSameTotals(const ListTotals &actual, const ListTotals &expected)
{
    EXPECT_EQ(actual.rows, expected.rows);
    EXPECT_EQ(actual.quantity.text().toStdString(), expected.quantity.text().toStdString());
    EXPECT_EQ(actual.amount.text().toStdString(), expected.amount.text().toStdString());
}

TEST(ListFactsTest, ThreadedTotalsAddAsOneThreadDoes)
{
    // Large enough for several threads; the sums must be those of the row-by-row sum.
    const RowStore rows = sampleList(300000, 1);
    // Both listTotals forms must match the plain sum; the second also fills numbers with one entry
    // per row.
    expectSameTotals(listTotals(rows, Quantity, Amount), plainTotals(rows, allRows(rows)));
    RowNumbers numbers;
    expectSameTotals(listTotals(rows, Quantity, Amount, numbers), plainTotals(rows, allRows(rows)));
    EXPECT_EQ(numbers.rowCount(), rows.rowCount());
    // A selection of two ranges, in row order.
    const RowRange ranges[] = {{1000, 150000}, {200000, 299999}};
    std::vector<int> selected;
    for (const RowRange &range : ranges) {
        for (int r = range.first; r <= range.last; ++r)
            selected.push_back(r);
    }
    expectSameTotals(rangeTotals(rows, Quantity, Amount, ranges), plainTotals(rows, selected));
}

TEST(ListFactsTest, NarrowingWithFactsGivesWhatCountingTheRowsLeftGives)
{
    // Most rows stay (the census takes off those that leave), or few stay (they are counted).
    struct Case {
        const char *name;
        int keepOneIn;
        bool withFacts;
    };
    // keepOneIn 20 keeps rows whose draw is not a multiple of 20, about 19 in 20. 1 keeps rows
    // whose draw is a multiple of 10, about one in ten, and 0 keeps none. withFacts false passes a
    // default ListFacts so that everything must be counted from the rows.
    const Case cases[] = {
        {"most stay, facts", 20, true}, {"few stay, facts", 1, true}, {"most stay, no facts", 20, false},
        {"none stays", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowStore rows = sampleList(120000, 2);
        // rows is narrowed in place, so a copy keeps the full list to compare with.
        const RowStore original = rows.copy();
        const ListFacts facts = c.withFacts ? factsToKeep(rows, countRows(rows, Quantity, Amount, true)) : ListFacts();
        // A fixed seed gives the same kept set in every case with the same keepOneIn.
        std::mt19937 random(9);
        std::vector<int> keep;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const bool stays = c.keepOneIn == 0 ? false
                : c.keepOneIn == 1             ? random() % 10 == 0
                                               : random() % std::uint32_t(c.keepOneIn) != 0;
            if (stays)
                keep.push_back(r);
        }
        bool narrowed = false;
        // Narrows rows to keep in place and returns their totals, census and per-row numbers.
        // narrowed is expected true in every case, even when no row stays.
        CountedRows counted = narrowRowsCounted(rows, keep, facts, Quantity, Amount, true, &narrowed);
        EXPECT_TRUE(narrowed);
        ASSERT_EQ(rows.rowCount(), int(keep.size()));
        // The narrowed rows must be exactly the kept rows of the original, in order.
        EXPECT_EQ(rowsOf(rows), rowsOf(original.copyRows(keep)));
        expectSameTotals(counted.totals, plainTotals(original, keep));
        EXPECT_TRUE(counted.census.sameCounts(ColumnCensus::ofRows(rows, true)));
        // The numbers kept for the rows left give their totals again.
        ASSERT_EQ(counted.numbers.rowCount(), rows.rowCount());
        expectSameTotals(counted.numbers.totals(rows, Quantity, Amount), plainTotals(rows, allRows(rows)));
    }
}

TEST(ListFactsTest, FactsFollowRowsOutAsCountingTheRowsLeftGives)
{
    struct Case {
        const char *name;
        std::vector<int> leaving;
        bool census; // the facts keep a census of the rows left
    };
    // Two of every three rows leave: for r = 0, 3, 6, … both r and r + 1, so 40000 of the 60000
    // rows.
    std::vector<int> most;
    for (int r = 0; r < 60000; r += 3) {
        most.push_back(r);
        most.push_back(r + 1);
    }
    const Case cases[] = {
        {"one row", {31000}, true},
        {"first and last", {0, 59999}, true},
        {"scattered", {5, 6, 7, 1000, 23456, 40000, 59998}, true},
        {"none", {}, true},
        {"most rows", most, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowStore rows = sampleList(60000, 6);
        const ListFacts facts = factsToKeep(rows, countRows(rows, Quantity, Amount, true));
        ASSERT_TRUE(facts.census);
        // factsWithout reads the rows before removal, so the order is factsWithout, removeRowSet,
        // stampAfterRemoval. Until the stamp, the facts do not hold, not even for the rows they
        // were taken from.
        ListFacts without = factsWithout(facts, rows, c.leaving);
        EXPECT_FALSE(without.holdsFor(rows));
        rows.removeRowSet(c.leaving);
        stampAfterRemoval(without, rows);
        ASSERT_TRUE(without.holdsFor(rows));
        expectSameTotals(without.numbers->totals(rows, Quantity, Amount), plainTotals(rows, allRows(rows)));
        // The facts keep a census of the rows left in the small removals but none when most rows
        // leave, and the numbers must still give the plain totals.
        EXPECT_EQ(bool(without.census), c.census);
        if (without.census) {
            EXPECT_TRUE(without.census->sameCounts(ColumnCensus::ofRows(rows, true)));
        }
    }

    // Facts that do not hold, and rows that are no ascending list of rows, give no facts.
    RowStore rows = sampleList(1000, 7);
    const ListFacts facts = factsToKeep(rows, countRows(rows, Quantity, Amount, true));
    // A list not in ascending order, a repeated row and a row past the last (1000 of rows 0..999)
    // each give facts without numbers that never hold. The rows are left unchanged here.
    for (const std::vector<int> &leaving : {std::vector<int>{5, 3}, std::vector<int>{2, 2}, std::vector<int>{1000}}) {
        ListFacts without = factsWithout(facts, rows, leaving);
        stampAfterRemoval(without, rows);
        EXPECT_FALSE(without.numbers);
        EXPECT_FALSE(without.holdsFor(rows));
    }
    // The cell is changed after the facts were taken, so factsWithout works from stale facts and
    // the stamped result does not hold.
    rows.setCell(3, Quantity, u"9"_s);
    ListFacts stale = factsWithout(facts, rows, {1});
    rows.removeRowSet({1});
    stampAfterRemoval(stale, rows);
    EXPECT_FALSE(stale.holdsFor(rows));
}

TEST(ListFactsTest, FactsOfRowsThatChangedAreNotUsed)
{
    RowStore rows = sampleList(80000, 3);
    const ListFacts facts = factsToKeep(rows, countRows(rows, Quantity, Amount, true));
    ASSERT_TRUE(facts.holdsFor(rows));
    // An in-place edit: the kept numbers and census no longer describe the rows.
    rows.setCell(10, Quantity, u"1000000"_s);
    rows.setCell(10, 1, u"新客户"_s);
    EXPECT_FALSE(facts.holdsFor(rows));
    const RowStore original = rows.copy();
    std::vector<int> keep = allRows(rows);
    keep.erase(keep.begin() + 20);
    // The facts do not hold, so the totals and census must come from the rows themselves and still
    // match a plain count over all rows but row 20.
    const CountedRows counted = narrowRowsCounted(rows, keep, facts, Quantity, Amount, true);
    expectSameTotals(counted.totals, plainTotals(original, keep));
    EXPECT_TRUE(counted.census.sameCounts(ColumnCensus::ofRows(rows, true)));

    // A sort reorders the rows: the facts follow only through permutedFacts.
    RowStore sorted = sampleList(70000, 4);
    // The bool passed to countRows is false here, and the census later is compared with
    // ofRows(sorted, false) to match.
    const ListFacts before = factsToKeep(sorted, countRows(sorted, Quantity, Amount, false));
    std::vector<int> order = allRows(sorted);
    // A seeded shuffle gives the same order each run; after permute the old facts do not hold
    // until permutedFacts is given that same order.
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    sorted.permute(order);
    EXPECT_FALSE(before.holdsFor(sorted));
    const ListFacts after = permutedFacts(before, sorted, order);
    ASSERT_TRUE(after.holdsFor(sorted));
    expectSameTotals(after.numbers->totals(sorted, Quantity, Amount), plainTotals(sorted, allRows(sorted)));
    std::vector<int> half;
    for (int r = 0; r < sorted.rowCount(); r += 2)
        half.push_back(r);
    // The copy keeps the sorted rows before narrowing, for the plain totals of the kept half.
    const RowStore sortedCopy = sorted.copy();
    const CountedRows counted2 = narrowRowsCounted(sorted, half, after, Quantity, Amount, false);
    expectSameTotals(counted2.totals, plainTotals(sortedCopy, half));
    EXPECT_TRUE(counted2.census.sameCounts(ColumnCensus::ofRows(sorted, false)));
}

TEST(ListFactsTest, LoadedNumbersAreTheCellsOfTheSortedRows)
{
    // The demo account is written under a temporary directory that is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    DemoAccountOptions options;
    options.dataRoot = dir.path();
    options.accountName = u"数字"_s;
    options.password = u"pw"_s;
    options.salesRecords = 3000;
    options.purchaseRecords = 700;
    options.kdfCost = KdfCost::minimal();
    // writeDemoAccount reports success by returning an empty text, so any message fails the test
    // and shows in its output.
    ASSERT_EQ(writeDemoAccount(options), QString());
    // The account is opened from the account name's folder under the data root, with a trailing
    // slash, and the password it was written with.
    auto opened = Account::open(dir.filePath(options.accountName) + u'/', options.password);
    ASSERT_TRUE(opened.account);
    for (const LedgerSide side : {LedgerSide::Sales, LedgerSide::Purchase}) {
        // Each sort order, None included, must give numbers that follow the rows as they come out
        // of loadDetailList.
        for (const ListSortOrder order : {ListSortOrder::Forward, ListSortOrder::Reverse, ListSortOrder::None}) {
            SCOPED_TRACE(testing::Message() << int(side) << " " << int(order));
            const RecordTable &table =
                opened.account->table(side == LedgerSide::Sales ? TableId::SalesDetail : TableId::PurchaseDetail);
            DetailListLoadRequest request;
            request.side = side;
            request.order = order;
            const DetailListLoadResult loaded = loadDetailList(table, request);
            const DetailListLayout &layout = detailListLayout(side);
            ASSERT_EQ(loaded.numbers.rowCount(), loaded.rows.rowCount());
            RowNumbers read;
            // The loaded numbers must add to what reading every cell again gives.
            expectSameTotals(loaded.numbers.totals(loaded.rows, layout.quantityColumn, layout.amountColumn),
                             listTotals(loaded.rows, layout.quantityColumn, layout.amountColumn, read));
            // Every 97th row is checked against DecimalTerm::read of its cells, which catches
            // numbers that add right but sit at the wrong rows.
            for (int r = 0; r < loaded.rows.rowCount(); r += 97) {
                EXPECT_EQ(DecimalTerm::read(loaded.rows.cell(r, layout.quantityColumn)), loaded.numbers.quantity(r)) << r;
                EXPECT_EQ(DecimalTerm::read(loaded.rows.cell(r, layout.amountColumn)), loaded.numbers.amount(r)) << r;
            }
        }
    }
}

} // namespace
