/*
 * Scans a side's detail table for the records of a party, a contact or a full directory entry
 * under each PartyRecordView, and checks the rows, progress calls and status texts that come out.
 * The fixture adds records through a LedgerTestAccount, writing a key's five values into each
 * record. addMixedRecords writes eight records on one side, each differing from Key in a single
 * field, so each view's expected record list shows which fields it compares. Matching is exact
 * text comparison, and records come back in record order.
 */
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/party_record_view.h"
#include "ledgers/core/party_record_view_texts.h"
#include "tests/ledgers/ledger_test_account.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The entry every view in these tests is run against.
const DirectoryEntryKey Key{u"甲"_s, u"A1"_s, u"5"_s, u"双"_s, u"111"_s};

class PartyRecordViewTest : public ::testing::Test {
protected:
    LedgerTestAccount account;

    void SetUp() override { ASSERT_TRUE(account.isReady()); }

    // A record of `side` with the five key fields of `key` and the record key `code`.
    bool add(LedgerSide side, const DirectoryEntryKey &key, const QString &code, const std::map<int, QString> &sizes = {})
    {
        // The key's five values become the record's field texts; both sides write quantity 10,
        // amount 50 and code as the record key.
        const QHash<QString, QString> more = LedgerTestAccount::keyTexts(key);
        if (side == LedgerSide::Sales)
            return account.addSale(QDate(2024, 3, 5), key.party, u"10"_s, u"50"_s, code, sizes, more);
        return account.addPurchase(QDate(2024, 3, 5), key.party, u"10"_s, u"50"_s, code, more);
    }

    // Records 1..8: the key's entry twice (1 and 8), and records that differ from it in one way.
    void addMixedRecords(LedgerSide side)
    {
        // Copies Key and applies one change, so each record differs from Key in exactly one field.
        const auto with = [](auto change) {
            DirectoryEntryKey key = Key;
            change(key);
            return key;
        };
        ASSERT_TRUE(add(side, Key, u"1"_s));
        ASSERT_TRUE(add(side, with([](auto &k) { k.item = u"A2"_s; }), u"2"_s));
        ASSERT_TRUE(add(side, with([](auto &k) { k.unit = u"对"_s; }), u"3"_s));
        ASSERT_TRUE(add(side, with([](auto &k) { k.party = u"乙"_s; }), u"4"_s));
        // A trailing blank and 5.0 against 5 differ as text, so these records match no view that
        // compares that field.
        ASSERT_TRUE(add(side, with([](auto &k) { k.party = u"甲 "_s; }), u"5"_s));
        ASSERT_TRUE(add(side, with([](auto &k) { k.price = u"5.0"_s; }), u"6"_s));
        ASSERT_TRUE(add(side, with([](auto &k) { k.contact = u"222"_s; }), u"7"_s));
        ASSERT_TRUE(add(side, Key, u"8"_s));
    }

    // Sales views read the sales detail table, purchase views the purchase one.
    const RecordTable &detail(LedgerSide side)
    {
        return account.table(side == LedgerSide::Sales ? TableId::SalesDetail : TableId::PurchaseDetail);
    }
};

TEST_F(PartyRecordViewTest, EachViewComparesItsKeyFieldsExactlyInRecordOrder)
{
    // Both sides get the same eight records, so one expected list serves each pair of views.
    for (const LedgerSide side : {LedgerSide::Purchase, LedgerSide::Sales})
        addMixedRecords(side);
    struct Case {
        PartyRecordView view;
        std::vector<int> records;
    };
    // Party views compare only the party, dropping records 4 and 5; contact views compare only the
    // contact, dropping record 7; entry views need all five fields.
    const Case cases[] = {
        {PartyRecordView::CustomerSales, {1, 2, 3, 6, 7, 8}},    // every item and contact of 甲, not "甲 "
        {PartyRecordView::SupplierPurchases, {1, 2, 3, 6, 7, 8}},
        {PartyRecordView::ContactSales, {1, 2, 3, 4, 5, 6, 8}},  // every party with contact 111
        {PartyRecordView::ContactPurchases, {1, 2, 3, 4, 5, 6, 8}},
        {PartyRecordView::CustomerEntrySales, {1, 8}},           // all five fields
        {PartyRecordView::SupplierEntryPurchases, {1, 8}},
    };
    for (const Case &c : cases) {
        const LedgerSide side = partyRecordViewSide(c.view);
        const PartyRecords found = scanPartyRecordView(detail(side), c.view, Key);
        EXPECT_EQ(found.records, c.records) << int(c.view);
        EXPECT_TRUE(found.complete);
        EXPECT_EQ(found.recordCount, 8);
        const DetailListLayout &layout = detailListLayout(side);
        ASSERT_EQ(found.rows.rowCount(), int(c.records.size()));
        EXPECT_EQ(found.rows.columnCount(), layout.columnCount());
        // complete and recordCount 8 show every record was scanned; rows use the side's detail
        // layout, with the record key in its code column.
        EXPECT_EQ(found.rows.colourMode(), ListColourMode::SubsetRed);
        for (std::size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(found.rows.cell(int(i), layout.codeColumn), QString::number(c.records[i]));
    }
    EXPECT_EQ(findEntryRecords(detail(LedgerSide::Sales), Key).records, (std::vector<int>{1, 8}));
    EXPECT_EQ(findEntryRecords(detail(LedgerSide::Purchase), Key).records, (std::vector<int>{1, 8}));
}

TEST_F(PartyRecordViewTest, LetterCaseAndBlanksCount)
{
    // Six records keyed by their own party text; only the two exact Abc records, 3 and 6, match.
    for (const QString &party : {u"abc"_s, u"ABC"_s, u"Abc"_s, u"Abc "_s, u" Abc"_s, u"Abc"_s})
        ASSERT_TRUE(add(LedgerSide::Sales, {party, u"A1"_s, u"5"_s, u"双"_s, u"111"_s}, party));
    const PartyRecords found =
        findPartyRecords(detail(LedgerSide::Sales), LedgerSide::Sales, PartyRecordMatch::Party, {u"Abc"_s});
    EXPECT_EQ(found.records, (std::vector<int>{3, 6}));
}

TEST_F(PartyRecordViewTest, RowsShowEveryColumnOfTheDetailList)
{
    // Sizes map a shoe size to its cell text.
    ASSERT_TRUE(add(LedgerSide::Sales, Key, u"9"_s, {{12, u"3"_s}, {48, u"7"_s}, {36, u"1"_s}}));
    const PartyRecords found = scanPartyRecordView(detail(LedgerSide::Sales), PartyRecordView::CustomerEntrySales, Key);
    ASSERT_EQ(found.rows.rowCount(), 1);
    const QStringList row = found.rows.row(0);
    EXPECT_EQ(row[0], u"2024年3月5日");
    EXPECT_EQ(row.mid(1, 3), QStringList({u"甲"_s, u"A1"_s, u"5"_s}));
    // The views fill the uncommon sizes too, whatever the load mode.
    EXPECT_EQ(row[salesSizeColumn(12)], u"3");
    EXPECT_EQ(row[salesSizeColumn(48)], u"7");
    EXPECT_EQ(row[salesSizeColumn(36)], u"1");
    // Columns from 41 hold quantity, amount, unit, empty invoice number, contact, empty remark and
    // code.
    EXPECT_EQ(row.mid(41), QStringList({u"10"_s, u"50"_s, u"双"_s, u""_s, u"111"_s, u""_s, u"9"_s}));
}

TEST_F(PartyRecordViewTest, ProgressIsShownWhereEachViewSaysSo)
{
    // 25 records of contact 111; only records 8 and 24 are the party's.
    for (int i = 1; i <= 25; ++i) {
        // 25 records per side share contact 111, and all but records 8 and 24 get another party.
        DirectoryEntryKey key = Key;
        if (i != 8 && i != 24)
            key.party = u"乙"_s;
        ASSERT_TRUE(add(LedgerSide::Sales, key, QString::number(i)));
        ASSERT_TRUE(add(LedgerSide::Purchase, key, QString::number(i)));
    }
    // Collects the record numbers at which the progress callback fires; its total is always the 25
    // records.
    const auto steps = [&](PartyRecordView view) {
        std::vector<int> records;
        scanPartyRecordView(detail(partyRecordViewSide(view)), view, Key, [&](int record, int total) {
            EXPECT_EQ(total, 25);
            records.push_back(record);
        });
        return records;
    };
    // Every 8th record on the sales side, matched or not.
    EXPECT_EQ(steps(PartyRecordView::CustomerSales), (std::vector<int>{8, 16, 24}));
    EXPECT_EQ(steps(PartyRecordView::ContactSales), (std::vector<int>{8, 16, 24}));
    // The purchase menu views only where that record matches.
    EXPECT_EQ(steps(PartyRecordView::SupplierPurchases), (std::vector<int>{8, 24}));
    EXPECT_EQ(steps(PartyRecordView::ContactPurchases), (std::vector<int>{8, 16, 24}));
    // The entry views every 10th record, matched or not.
    EXPECT_EQ(steps(PartyRecordView::CustomerEntrySales), (std::vector<int>{10, 20}));
    EXPECT_EQ(steps(PartyRecordView::SupplierEntryPurchases), (std::vector<int>{10, 20}));
}

TEST_F(PartyRecordViewTest, EntryViewsStopForAnEntryWithoutParty)
{
    // The entry with its party emptied.
    DirectoryEntryKey blank = Key;
    blank.party.clear();
    // Entry views do not apply to an entry without a party; the party and contact views still do.
    for (const PartyRecordView view : {PartyRecordView::CustomerEntrySales, PartyRecordView::SupplierEntryPurchases})
        EXPECT_FALSE(partyRecordViewApplies(view, blank));
    for (const PartyRecordView view : {PartyRecordView::CustomerSales, PartyRecordView::ContactSales,
                                       PartyRecordView::SupplierPurchases, PartyRecordView::ContactPurchases})
        EXPECT_TRUE(partyRecordViewApplies(view, blank));
    EXPECT_TRUE(partyRecordViewApplies(PartyRecordView::CustomerEntrySales, Key));

    // A menu view of a party without name shows the records without one.
    ASSERT_TRUE(add(LedgerSide::Sales, blank, u"1"_s));
    ASSERT_TRUE(add(LedgerSide::Sales, Key, u"2"_s));
    // A party view with an empty party matches only the record whose party is empty.
    EXPECT_EQ(scanPartyRecordView(detail(LedgerSide::Sales), PartyRecordView::CustomerSales, blank).records,
              (std::vector<int>{1}));
}

TEST(PartyRecordViewTextsTest, StatusTexts)
{
    using namespace party_record_view_texts;
    // Entry views name the party and item in their texts; the other views use fixed loading texts.
    EXPECT_EQ(progressLabel(PartyRecordView::CustomerEntrySales, Key), u" 正在读取  【甲：A1】  （厂商）中，请稍候...");
    EXPECT_EQ(finished(PartyRecordView::SupplierEntryPurchases, Key), u"读取  【甲：A1】  （厂商）完毕！");
    EXPECT_EQ(progressLabel(PartyRecordView::ContactPurchases, Key), u"正在加载，请稍候...");
    EXPECT_EQ(finished(PartyRecordView::CustomerSales, Key), u"加载完成！");
}

} // namespace
