// Records marked deleted whose purge never came (a crash between the two) are gone for every
// reader of the ledger: the lists, the directory lists, the party views, the identical-entry
// check and the blank-entry search.

#include "ledgers/core/blank_entries.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/directory_entry_store.h"
#include "ledgers/core/directory_list_layout.h"
#include "ledgers/core/directory_load.h"
#include "ledgers/core/party_record_view.h"
#include "tests/ledgers/ledger_test_account.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The two keys differ in every field, so any match on Gone can come only from the sales record or
// the directory entry that holds Gone's texts.
const DirectoryEntryKey Live{u"甲鞋厂"_s, u"A1"_s, u"5"_s, u"双"_s, u"111"_s};
const DirectoryEntryKey Gone{u"乙鞋厂"_s, u"B2"_s, u"6"_s, u"双"_s, u"222"_s};

class DeletedMarksTest : public ::testing::Test {
protected:
    LedgerTestAccount account;

    // The sales records are added in order, so they take numbers 1, 2 and 3 with Gone's in the
    // middle; the directory entries take 1 and 2. The marks are set only after every append, so
    // both Gone records stay in their files marked but never purged.
    void SetUp() override
    {
        ASSERT_TRUE(account.isReady());
        // Sales records 1 and 3 live, 2 marked; customer entries 1 live, 2 marked.
        for (const auto &[key, code] : {std::pair{Live, u"1"_s}, {Gone, u"2"_s}, {Live, u"3"_s}})
            ASSERT_TRUE(account.addSale(QDate(2024, 3, 5), key.party, u"10"_s, u"50"_s, code, {},
                                        LedgerTestAccount::keyTexts(key)));
        ASSERT_TRUE(account.appendDirectoryEntries(TableId::SalesDirectory,
                                                   {{Live.party, Live.item, Live.price, Live.unit, Live.contact, u"1"_s},
                                                    {Gone.party, Gone.item, Gone.price, Gone.unit, Gone.contact, u"2"_s}}));
        ASSERT_EQ(account.table(TableId::SalesDetail).markDeleted(2), TableError::None);
        ASSERT_EQ(account.table(TableId::SalesDirectory).markDeleted(2), TableError::None);
    }

    // Gathers one column's cells from every row, top to bottom.
    static QStringList column(const RowStore &rows, int column)
    {
        QStringList cells;
        for (int r = 0; r < rows.rowCount(); ++r)
            cells << rows.cell(r, column);
        return cells;
    }
};

TEST_F(DeletedMarksTest, ListsAndViewsSkipThem)
{
    const RecordTable &sales = account.table(TableId::SalesDetail);
    const DetailListLoadResult list = loadDetailList(sales, {LedgerSide::Sales, SalesLoadMode::Normal, ListSortOrder::None});
    EXPECT_TRUE(list.complete);
    // Two rows, not three: the marked record 2 is left out, and with no sort the codes keep record
    // order.
    ASSERT_EQ(list.rows.rowCount(), 2);
    // The code is the list's last column.
    const int codeColumn = list.rows.columnCount() - 1;
    EXPECT_EQ(column(list.rows, codeColumn), (QStringList{u"1"_s, u"3"_s}));

    const DirectoryLoadResult directory = loadDirectoryList(account.table(TableId::SalesDirectory), LedgerSide::Sales);
    EXPECT_TRUE(directory.complete);
    EXPECT_EQ(column(directory.rows, directory_columns::Party), QStringList{Live.party});

    // Gone's only sales record is the marked one, so the party view finds nothing. Live's records
    // come back as 1 and 3, not 1 and 2, so the marked record still holds number 2.
    EXPECT_TRUE(findPartyRecords(sales, LedgerSide::Sales, PartyRecordMatch::Party, Gone).records.empty());
    EXPECT_EQ(findPartyRecords(sales, LedgerSide::Sales, PartyRecordMatch::Party, Live).records, (std::vector<int>{1, 3}));
    EXPECT_TRUE(findEntryRecords(sales, Gone).records.empty());
    // Directory entry 2 is marked, so the identical-entry check no longer sees Gone.
    EXPECT_FALSE(findIdenticalEntry(account.table(TableId::SalesDirectory), Gone));
    EXPECT_TRUE(findIdenticalEntry(account.table(TableId::SalesDirectory), Live));
}

// Only sales record 2 is marked here, and directory entry 2 stays live. The entry counts as blank
// because every record it has is marked. Entry 1 keeps the live record 1, so the blank list holds
// only 2.
TEST(DeletedMarks, AnEntryWhoseRecordsAreAllMarkedIsBlank)
{
    LedgerTestAccount account;
    ASSERT_TRUE(account.isReady());
    ASSERT_TRUE(account.appendDirectoryEntries(TableId::SalesDirectory,
                                               {{Live.party, Live.item, Live.price, Live.unit, Live.contact, u"1"_s},
                                                {Gone.party, Gone.item, Gone.price, Gone.unit, Gone.contact, u"2"_s}}));
    for (const auto &[key, code] : {std::pair{Live, u"1"_s}, {Gone, u"2"_s}})
        ASSERT_TRUE(account.addSale(QDate(2024, 3, 5), key.party, u"10"_s, u"50"_s, code, {},
                                    LedgerTestAccount::keyTexts(key)));
    ASSERT_EQ(account.table(TableId::SalesDetail).markDeleted(2), TableError::None);

    const BlankEntries blank = findBlankEntries(account.table(TableId::SalesDirectory),
                                                account.table(TableId::SalesDetail), LedgerSide::Sales);
    EXPECT_TRUE(blank.complete);
    EXPECT_EQ(blank.records, std::vector<int>{2});
}

} // namespace
