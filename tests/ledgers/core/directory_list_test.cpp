/*
 * Checks the directory list of each ledger side from layout to search. It covers the six-column
 * layout and table, loading rows from a record table with progress reports, and the distinct
 * party, item and contact categories. It also covers the search over party, item and contact, and
 * how a chosen hit is traced back to a row. rowsOf builds a RowStore directly from entries, so the
 * category and search tests need no table. The load tests go through a LedgerTestAccount fixture
 * that each test gets afresh.
 */
#include "common/text/typed_pattern.h"
#include "ledgers/core/directory_categories.h"
#include "ledgers/core/directory_list_layout.h"
#include "ledgers/core/directory_load.h"
#include "ledgers/core/directory_search.h"
#include "ledgers/core/directory_texts.h"
#include "tests/ledgers/ledger_test_account.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Entry = DirectoryEntryRow;

// Makes one row per entry, in entry order, so row r of the store holds exactly the texts of
// entries[r]; the column count comes from directory_columns::Count.
RowStore rowsOf(const std::vector<Entry> &entries)
{
    RowStore rows(directory_columns::Count);
    for (const Entry &entry : entries)
        rows.appendRow(QStringList(entry.begin(), entry.end()));
    return rows;
}

class DirectoryLoadTest : public ::testing::Test {
protected:
    LedgerTestAccount account;

    // ASSERT in SetUp stops the test before its body runs when the account could not be prepared,
    // so no test body touches a table of an account that is not ready.
    void SetUp() override { ASSERT_TRUE(account.isReady()); }
};

TEST(DirectoryListLayoutTest, SixColumnsTitledAfterTheFields)
{
    // Both sides share the same six titles; only the table behind the layout differs, and the
    // layout must name the same table that directoryTable gives for that side.
    for (const LedgerSide side : {LedgerSide::Purchase, LedgerSide::Sales}) {
        const RecordListLayout &layout = directoryListLayout(side);
        EXPECT_EQ(layout.titles(), QStringList({u"厂商地址"_s, u"配送物品"_s, u"物品单价"_s, u"物品单位"_s,
                                                u"联系方式"_s, u"系统编码"_s}));
        EXPECT_EQ(layout.table, directoryTable(side));
    }
    EXPECT_EQ(directoryTable(LedgerSide::Purchase), TableId::PurchaseDirectory);
    EXPECT_EQ(directoryTable(LedgerSide::Sales), TableId::SalesDirectory);
}

// The second entry has blanks around its party, empty item and unit cells, and a price that is no
// number; the rows must come back unchanged, so loading neither trims nor checks the texts.
TEST_F(DirectoryLoadTest, RowsShowTheRecordsExactlyInRecordOrder)
{
    const std::vector<Entry> entries = {
        Entry{u"温州华辰鞋业"_s, u"A12/黑"_s, u"5.5"_s, u"双"_s, u"13912345678"_s, u"1"_s},
        Entry{u" Abc "_s, u""_s, u"abc"_s, u""_s, u"号码一/号码二"_s, u"7"_s},
        Entry{u"温州华辰鞋业"_s, u"B3"_s, u"2"_s, u"个"_s, u"13912345678"_s, u"3"_s},
    };
    for (const Entry &entry : entries)
        ASSERT_TRUE(LedgerTestAccount::appendDirectoryEntry(account.table(TableId::SalesDirectory), entry));

    const DirectoryLoadResult result = loadDirectoryList(account.table(TableId::SalesDirectory), LedgerSide::Sales);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.recordCount, 3);
    ASSERT_EQ(result.rows.rowCount(), 3);
    ASSERT_EQ(result.rows.columnCount(), 6);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(result.rows.row(r), QStringList(entries[std::size_t(r)].begin(), entries[std::size_t(r)].end())) << r;
    EXPECT_EQ(result.rows.colourMode(), ListColourMode::WholeTableBlue);
    // The third entry repeats the first party, so parties holds two texts, in order of first
    // occurrence, and " Abc " keeps its blanks.
    EXPECT_EQ(result.categories.parties, QStringList({u"温州华辰鞋业"_s, u" Abc "_s}));

    // Only the sales directory got entries, so the purchase directory loads as complete with no
    // rows. It still has six columns and no parties.
    const DirectoryLoadResult empty = loadDirectoryList(account.table(TableId::PurchaseDirectory), LedgerSide::Purchase);
    EXPECT_TRUE(empty.complete);
    EXPECT_EQ(empty.rows.rowCount(), 0);
    EXPECT_EQ(empty.rows.columnCount(), 6);
    EXPECT_TRUE(empty.categories.parties.isEmpty());
}

TEST_F(DirectoryLoadTest, ProgressStepsOfEachSide)
{
    for (const LedgerSide side : {LedgerSide::Purchase, LedgerSide::Sales}) {
        RecordTable &table = account.table(directoryTable(side));
        // Seven entries per side, so the total passed to the callback is 7 on both sides.
        for (int i = 1; i <= 7; ++i)
            ASSERT_TRUE(LedgerTestAccount::appendDirectoryEntry(
                table, Entry{u"甲"_s, QString::number(i), u"1"_s, u"双"_s, u"1"_s, QString::number(i)}));
        std::vector<std::pair<int, int>> steps;
        loadDirectoryList(table, side, [&](int step, int total) { steps.emplace_back(step, total); });
        // The two sides report on different schedules: purchase once at step 5 of 7, sales twice
        // at steps 3 and 6 of 7, and neither reports at step 7.
        if (side == LedgerSide::Purchase)
            EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{5, 7}}));
        else
            EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{3, 7}, {6, 7}}));
    }
    // The labels are compared character for character, leading characters included.
    EXPECT_EQ(directory_texts::loadProgressLabel(LedgerSide::Purchase), u" 正在读取进货商...");
    EXPECT_EQ(directory_texts::loadProgressLabel(LedgerSide::Sales), u"正在读取销售商...");
}

TEST(DirectoryCategoriesTest, DistinctTextsInOrderOfFirstOccurrence)
{
    std::vector<Entry> entries;
    // Forty rows of one customer with different items, after one of another.
    entries.push_back(Entry{u"乙"_s, u"X"_s, u"1"_s, u"双"_s, u"222"_s, u"1"_s});
    // i % 3 cycles the item through A0, A1, A2, so forty rows of the second party add only three
    // items and one contact.
    for (int i = 0; i < 40; ++i)
        entries.push_back(Entry{u"甲"_s, u"A"_s + QString::number(i % 3), u"1"_s, u"双"_s, u"111"_s, QString::number(i + 2)});
    // Equal only up to case or a blank: distinct texts.
    entries.push_back(Entry{u"甲 "_s, u"a0"_s, u"1"_s, u"双"_s, u"111"_s, u"50"_s});
    entries.push_back(Entry{u"乙"_s, u"X"_s, u"9"_s, u"个"_s, u""_s, u"51"_s});

    // Expected: parties 乙, 甲, "甲 " and items X, A0, A1, A2, a0, so no folding of case or blanks is
    // done. The empty contact of the last row counts as a text of its own, after 222 and 111.
    const DirectoryCategories categories = directoryCategories(rowsOf(entries));
    EXPECT_EQ(categories.parties, QStringList({u"乙"_s, u"甲"_s, u"甲 "_s}));
    EXPECT_EQ(categories.items, QStringList({u"X"_s, u"A0"_s, u"A1"_s, u"A2"_s, u"a0"_s}));
    EXPECT_EQ(categories.contacts, QStringList({u"222"_s, u"111"_s, u""_s}));
    // A store with six columns and no rows gives categories equal to a default-constructed
    // DirectoryCategories.
    EXPECT_EQ(directoryCategories(RowStore(6)), DirectoryCategories{});

    EXPECT_EQ(directory_texts::partyCount(LedgerSide::Sales, 3), u"客户总数：3人");
    EXPECT_EQ(directory_texts::partyCount(LedgerSide::Purchase, 0), u"进货商总数：0人");
    EXPECT_EQ(directory_texts::partyCountUnknown(LedgerSide::Sales), u"客户总数：");
}

TEST(DirectorySearchTest, SearchesPartyItemAndContactOnly)
{
    const RowStore rows = rowsOf({
        Entry{u"温州华辰鞋业"_s, u"A12/黑"_s, u"5.5"_s, u"双"_s, u"13912345678"_s, u"1"_s},
        Entry{u"晋江宏达丨二厂"_s, u"B7/白"_s, u"777"_s, u"对"_s, u"0577-888"_s, u"2"_s},
        Entry{u"A(1).厂"_s, u"C1"_s, u"3"_s, u"个"_s, u""_s, u"3"_s},
        Entry{u"A1x厂"_s, u"C2"_s, u"3"_s, u"个"_s, u""_s, u"4"_s},
    });
    // typed is the text as a user enters it; rows lists the rows expected among the hits, in
    // ascending order.
    struct Case {
        QString typed;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {u"华辰"_s, {0}},           // 厂商地址
        {u"b7"_s, {1}},             // 配送物品, letters regardless of case
        {u"888"_s, {1}},            // 联系方式
        {u"777"_s, {}},             // 物品单价 is not searched
        {u"对"_s, {}},              // nor 物品单位
        {u"^2$"_s, {}},             // nor 系统编码
        {u"."_s, {0, 1, 2, 3}},     // every row has a party
        {u"丨"_s, {1}},
        {u"A(1"_s, {}},             // does not compile: no hits
        {u"A(1).厂"_s, {3}},        // typed, it is a pattern: "A1", any character, "厂"
        {TypedPattern::escapeInsertedText(u"A(1).厂"), {2}}, // written by the program: itself only
        {u"/黑|/白"_s, {0, 1}},      // an alternation finds either
        {u"(/黑|/白)"_s, {0, 1}},
        {u"华辰|宏达"_s, {0, 1}},
    };
    // The hits' rows are compared as a sequence, so the hits must come back in row order and each
    // row at most once.
    for (const Case &c : cases) {
        std::vector<int> found;
        for (const DirectorySearchHit &hit : searchDirectory(rows, c.typed))
            found.push_back(hit.row);
        EXPECT_EQ(found, c.rows) << c.typed.toStdString();
    }

    const std::vector<DirectorySearchHit> hits = searchDirectory(rows, u"二厂");
    ASSERT_EQ(hits.size(), 1u);
    // A hit line joins party, item and contact with a full-width semicolon, then 丨 and the code,
    // so row 1 gives "晋江宏达丨二厂；B7/白；0577-888丨2".
    EXPECT_EQ(hits[0].line, u"晋江宏达丨二厂；B7/白；0577-888丨2");
    EXPECT_EQ(hits[0].row, 1);
    // An empty contact still keeps its separators: row 2 gives "A(1).厂；C1；丨3".
    EXPECT_EQ(searchHitLine(rows, 2), u"A(1).厂；C1；丨3");
}

// A pattern over the matcher's step limit on any cell finds nothing, not the rows tested before
// it; a cancelled search finds nothing either.
TEST(DirectorySearchTest, RunawayPatternsAndCancelledSearchesFindNothing)
{
    std::vector<DirectorySearchRow> rows;
    // Each row holds four texts, the last a code; "a#" matches the nested pattern at once, so the
    // first search finds all 20 rows.
    for (int i = 0; i < 20; ++i)
        rows.push_back({u"a#"_s, u"x"_s, u""_s, QString::number(i + 1)});
    EXPECT_EQ(searchDirectory(rows, u"((a+)+)+#").size(), 20u);
    // Forty a's followed by "b#" make the nested repetitions backtrack past the step limit, so the
    // whole search yields no hits at all, not the 20 rows before it.
    rows.push_back({QString(40, u'a') + u"b#"_s, u"x"_s, u""_s, u"21"_s});
    EXPECT_TRUE(searchDirectory(rows, u"((a+)+)+#").empty());
    // A pattern that stays within the limit still finds the long row.
    EXPECT_EQ(searchDirectory(rows, u"b#").size(), 1u);

    // A flag already set before the call gives no hits; a clear flag lets every one of the 21 rows
    // match "x".
    const std::atomic<bool> cancelled{true};
    EXPECT_TRUE(searchDirectory(rows, u"x", &cancelled).empty());
    const std::atomic<bool> running{false};
    EXPECT_EQ(searchDirectory(rows, u"x", &running).size(), 21u);
}

// Rows 乙 and 丙 share the code "1", and 丁 repeats 丙's line with another price.
TEST(DirectorySearchTest, AChosenHitFindsItsOwnRow)
{
    // The price is not part of a hit line, so rows 2 and 3 both have the line "丙；C；1丨1".
    const RowStore rows = rowsOf({
        Entry{u"甲"_s, u"A"_s, u"1"_s, u"双"_s, u"1"_s, u"12"_s},
        Entry{u"乙"_s, u"B"_s, u"1"_s, u"双"_s, u"1"_s, u"1"_s},
        Entry{u"丙"_s, u"C"_s, u"1"_s, u"双"_s, u"1"_s, u"1"_s},
        Entry{u"丙"_s, u"C"_s, u"2"_s, u"双"_s, u"1"_s, u"1"_s},
    });
    // -2 marks a hit that is not there, so a short hit list fails apart from -1, which
    // findDirectoryRowOfHit gives for a line no row has.
    const auto rowOf = [&](const std::vector<DirectorySearchHit> &hits, std::size_t n) {
        return n < hits.size() ? findDirectoryRowOfHit(rows, hits[n]) : -2;
    };
    // Empty typed text hits every row, and each hit must lead back to its own row.
    const std::vector<DirectorySearchHit> hits = searchDirectory(rows, u"");
    for (std::size_t n = 0; n < hits.size(); ++n)
        EXPECT_EQ(rowOf(hits, n), int(n));
    // The second hit for 丙 is row 3, and it maps to row 3 although row 2 shows the same line
    // first, so the hit's own row is taken while its line still fits.
    EXPECT_EQ(rowOf(searchDirectory(rows, u"丙"), 1), 3);

    // After a reload the hit's row may show another entry: the first row with its line is taken.
    EXPECT_EQ(findDirectoryRowOfHit(rows, {0, u"丙；C；1丨1"_s}), 2);
    // Row 7 is beyond the four rows; the first row with the line, row 1, is taken.
    EXPECT_EQ(findDirectoryRowOfHit(rows, {7, u"乙；B；1丨1"_s}), 1);
    // The code is matched exactly.
    EXPECT_EQ(findDirectoryRowOfHit(rows, {-1, u"甲；A；1丨1"_s}), -1);
    // The trailing blank makes the line differ from every row's line.
    EXPECT_EQ(findDirectoryRowOfHit(rows, {1, u"乙；B；1丨1 "_s}), -1);
}

} // namespace
