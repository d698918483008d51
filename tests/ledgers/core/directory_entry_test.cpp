#include "common/store/system_code.h"
#include "ledgers/core/blank_entries.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/directory_entry_form.h"
#include "ledgers/core/directory_list_layout.h"
#include "ledgers/core/directory_merge.h"
#include "tests/ledgers/ledger_test_account.h"

#include <QFile>

#include <functional>
#include <ostream>
#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Readable failures: the five texts and the code in place of the objects' bytes.
static void PrintTo(const DirectoryEntryKey &key, std::ostream *out)
{
    *out << QStringList({key.party, key.item, key.price, key.unit, key.contact}).join(u'|').toStdString();
}
static void PrintTo(const ShownDirectoryEntry &entry, std::ostream *out)
{
    *out << '"' << entry.code.toStdString() << "\" ";
    PrintTo(entry.key, out);
}

namespace {

// Entries A and B differ only in price, C from A only in unit: near misses of one another.
const DirectoryEntryKey A{u"甲"_s, u"A1"_s, u"2"_s, u"双"_s, u"111"_s};
const DirectoryEntryKey B{u"甲"_s, u"A1"_s, u"3"_s, u"双"_s, u"111"_s};
const DirectoryEntryKey C{u"甲"_s, u"A1"_s, u"2"_s, u"对"_s, u"111"_s};
const DirectoryEntryKey D{u"乙"_s, u"B1"_s, u"5"_s, u"个"_s, u"222"_s};
// A with another contact: belongs to no entry.
const DirectoryEntryKey OtherContact{u"甲"_s, u"A1"_s, u"2"_s, u"双"_s, u"112"_s};

// Every record of a table as its stored bytes: a record that no operation touched keeps them.
std::vector<QByteArray> snapshot(const RecordTable &table)
{
    std::vector<QByteArray> records;
    for (int n = 1; n <= table.count(); ++n)
        records.push_back(table.read(n).bytes());
    return records;
}

class DirectoryEntryTest : public ::testing::TestWithParam<LedgerSide> {
protected:
    LedgerTestAccount account;

    void SetUp() override { ASSERT_TRUE(account.isReady()); }

    LedgerSide side() const { return GetParam(); }
    RecordTable &directory() { return account.table(directoryTable(side())); }
    RecordTable &detail() { return account.table(detailListLayout(side()).list.table); }

    void addEntry(const DirectoryEntryKey &key, const QString &code)
    {
        ASSERT_TRUE(LedgerTestAccount::appendDirectoryEntry(directory(), key, code));
    }

    void addRecord(const DirectoryEntryKey &key, const QString &quantity, const QString &code, QDate date)
    {
        QHash<QString, QString> more = LedgerTestAccount::keyTexts(key);
        more.insert(fields::InvoiceNumber.toString(), u"F"_s + code);
        more.insert(fields::Remark.toString(), u"备注"_s + code);
        if (side() == LedgerSide::Sales)
            ASSERT_TRUE(account.addSale(date, key.party, quantity, u"1"_s, code, {{36, quantity}, {40, u"1"_s}}, more));
        else
            ASSERT_TRUE(account.addPurchase(date, key.party, quantity, u"1"_s, code, more));
    }

    // Entries A (1), B (2), C (3), D (4); records: A twice (1, 3), C, B, and one of no entry.
    void addFixture()
    {
        addEntry(A, u"1"_s);
        addEntry(B, u"2"_s);
        addEntry(C, u"3"_s);
        addEntry(D, u"4"_s);
        addRecord(A, u"10"_s, u"1"_s, QDate(2024, 1, 2));
        addRecord(C, u"4"_s, u"2"_s, QDate(2024, 1, 3));
        addRecord(A, u"2.5"_s, u"3"_s, QDate(2024, 2, 4));
        addRecord(B, u"1"_s, u"4"_s, QDate(2024, 3, 5));
        addRecord(OtherContact, u"6"_s, u"5"_s, QDate(2024, 3, 6));
    }

    DirectoryEntryKey keyOf(const RecordTable &table, int n)
    {
        const Record r = table.read(n);
        return {r.text(fields::Party), r.text(fields::Item), r.text(fields::UnitPrice), r.text(fields::Unit),
                r.text(fields::Contact)};
    }

    QStringList codes(const RecordTable &table)
    {
        QStringList list;
        for (int n = 1; n <= table.count(); ++n)
            list.append(table.read(n).text(fields::SystemCode));
        return list;
    }

    // A record keeps everything but its five key texts and its amount.
    void expectUnchangedBesidesKeyAndAmount(const Record &before, const Record &after)
    {
        for (const FieldDef &field : detail().layout().fields) {
            if (field.name == fields::Party || field.name == fields::Item || field.name == fields::UnitPrice
                || field.name == fields::Unit || field.name == fields::Contact || field.name == fields::Amount)
                continue;
            const int index = detail().fieldIndex(field.name);
            if (field.type == FieldType::DateTime)
                EXPECT_EQ(before.dateTime(index), after.dateTime(index)) << field.name.toStdString();
            else
                EXPECT_EQ(before.text(index), after.text(index)) << field.name.toStdString();
        }
    }
};

TEST_P(DirectoryEntryTest, AddGivesTheNextCodeAndRefusesIdenticalOrTooWideEntries)
{
    addFixture();
    const DirectoryEntryKey added{u"丙"_s, u"C9"_s, u"7"_s, u"个"_s, u"333"_s};
    const EntryResult result = addDirectoryEntry(directory(), added);
    EXPECT_EQ(result.outcome, EntryOutcome::Done);
    EXPECT_EQ(result.code, u"5");
    ASSERT_EQ(directory().count(), 5);
    EXPECT_EQ(keyOf(directory(), 5), added);
    EXPECT_EQ(directory().read(5).text(fields::SystemCode), u"5");

    const std::vector<QByteArray> before = snapshot(directory());
    EXPECT_EQ(addDirectoryEntry(directory(), C).outcome, EntryOutcome::Identical);
    DirectoryEntryKey tooWide = added;
    tooWide.unit = u"一二三四五六"_s; // 12 GBK bytes in a 10-byte field
    const EntryResult refused = addDirectoryEntry(directory(), tooWide);
    EXPECT_EQ(refused.outcome, EntryOutcome::Refused);
    EXPECT_EQ(refused.field, fields::Unit.toString());
    EXPECT_EQ(refused.fieldWidth, 10);
    EXPECT_EQ(refused.error, TableError::TextTooLong);
    EXPECT_EQ(snapshot(directory()), before);
}

TEST_P(DirectoryEntryTest, MergeMovesOnlyTheMergedEntrysRecordsWithTheTargetsPrice)
{
    addFixture();
    const std::vector<QByteArray> before = snapshot(detail());
    const Record first = detail().read(1);
    const Record third = detail().read(3);

    const EntryResult result = mergeDirectoryEntries(directory(), detail(), {u"1"_s, A}, ShownDirectoryEntry{u"2"_s, B});
    EXPECT_EQ(result.outcome, EntryOutcome::Done);
    EXPECT_EQ(result.detailRecords, 2);

    ASSERT_EQ(detail().count(), 5);
    EXPECT_EQ(keyOf(detail(), 1), B);
    EXPECT_EQ(keyOf(detail(), 3), B);
    EXPECT_EQ(detail().read(1).text(fields::Amount), u"30");  // 10 x 3
    EXPECT_EQ(detail().read(3).text(fields::Amount), u"7.5"); // 2.5 x 3
    expectUnchangedBesidesKeyAndAmount(first, detail().read(1));
    expectUnchangedBesidesKeyAndAmount(third, detail().read(3));
    // C's record, B's own and the record of no entry are untouched, byte for byte.
    for (const int n : {2, 4, 5})
        EXPECT_EQ(detail().read(n).bytes(), before[std::size_t(n - 1)]) << n;

    EXPECT_EQ(codes(directory()), QStringList({u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_FALSE(findDirectoryEntry(directory(), {u"1"_s, A}));
}

// More records than one batch of the engine's write: every one takes the kept entry's texts and
// its own amount, and progress follows each batch.
TEST_P(DirectoryEntryTest, AMergeOfManyRecordsRewritesEachWithItsOwnAmount)
{
    addEntry(A, u"1"_s);
    addEntry(B, u"2"_s);
    constexpr int Records = 5600;
    for (int n = 1; n <= Records; ++n)
        addRecord(n % 7 == 0 ? D : A, QString::number(n % 50), QString::number(n), QDate(2024, 1, 2));
    std::vector<std::pair<int, int>> steps;
    const EntryResult result =
        mergeDirectoryEntries(directory(), detail(), {u"1"_s, A}, ShownDirectoryEntry{u"2"_s, B},
                              [&](int done, int total) { steps.emplace_back(done, total); });
    const int merged = Records - Records / 7;
    EXPECT_EQ(result.outcome, EntryOutcome::Done);
    EXPECT_EQ(result.detailRecords, merged);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{4096, merged}, {merged, merged}}));
    for (int n = 1; n <= Records; ++n) {
        ASSERT_EQ(keyOf(detail(), n), n % 7 == 0 ? D : B) << n;
        if (n % 7 != 0) {
            ASSERT_EQ(detail().read(n).text(fields::Amount), QString::number((n % 50) * 3)) << n;
        }
    }
}

TEST_P(DirectoryEntryTest, MergesThatCannotRunChangeNothing)
{
    addFixture();
    struct Case {
        ShownDirectoryEntry merged;
        std::optional<ShownDirectoryEntry> target;
        EntryOutcome outcome;
    };
    const Case cases[] = {
        {{u"1"_s, A}, ShownDirectoryEntry{u"1"_s, A}, EntryOutcome::SameEntry},
        {{u"1"_s, A}, std::nullopt, EntryOutcome::NoTarget},
        {{u"99"_s, A}, ShownDirectoryEntry{u"2"_s, B}, EntryOutcome::EntryMissing},
        {{u"1"_s, A}, ShownDirectoryEntry{u"99"_s, B}, EntryOutcome::TargetMissing},
        {{u""_s, A}, ShownDirectoryEntry{u"2"_s, B}, EntryOutcome::EntryMissing},
        // Rows that show a code with texts its record no longer holds.
        {{u"1"_s, C}, ShownDirectoryEntry{u"2"_s, B}, EntryOutcome::EntryMissing},
        {{u"1"_s, A}, ShownDirectoryEntry{u"2"_s, A}, EntryOutcome::TargetMissing},
    };
    const std::vector<QByteArray> directoryBefore = snapshot(directory());
    const std::vector<QByteArray> detailBefore = snapshot(detail());
    for (const Case &c : cases) {
        EXPECT_EQ(mergeDirectoryEntries(directory(), detail(), c.merged, c.target).outcome, c.outcome)
            << c.merged.code.toStdString() << " -> " << (c.target ? c.target->code.toStdString() : "none");
        EXPECT_EQ(snapshot(directory()), directoryBefore);
        EXPECT_EQ(snapshot(detail()), detailBefore);
    }
}

TEST_P(DirectoryEntryTest, ModifyStoresANewEntryAndMovesTheOldOnesRecords)
{
    addFixture();
    DirectoryEntryKey changed = A;
    changed.price = u"4"_s;
    const EntryResult result = modifyDirectoryEntry(directory(), detail(), {u"1"_s, A}, changed);
    EXPECT_EQ(result.outcome, EntryOutcome::Done);
    EXPECT_EQ(result.code, u"5");
    EXPECT_EQ(result.detailRecords, 2);
    EXPECT_EQ(codes(directory()), QStringList({u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(keyOf(directory(), 4), changed);
    EXPECT_EQ(keyOf(detail(), 1), changed);
    EXPECT_EQ(detail().read(1).text(fields::Amount), u"40");
    EXPECT_EQ(detail().read(3).text(fields::Amount), u"10");
    EXPECT_EQ(keyOf(detail(), 2), C);
    EXPECT_EQ(keyOf(detail(), 4), B);
    EXPECT_EQ(codes(detail()), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
}

TEST_P(DirectoryEntryTest, ModificationsThatCannotRunChangeNothing)
{
    addFixture();
    DirectoryEntryKey tooWide = A;
    tooWide.price = u"123456789012345678901"_s; // 21 bytes in a 20-byte field
    struct Case {
        ShownDirectoryEntry edited;
        DirectoryEntryKey changed;
        EntryOutcome outcome;
    };
    const Case cases[] = {
        {{u"1"_s, A}, A, EntryOutcome::Identical},       // nothing changed
        {{u"1"_s, A}, B, EntryOutcome::Identical},       // changed into another entry
        {{u"99"_s, A}, D, EntryOutcome::EntryMissing},   // the edited entry is gone
        {{u"1"_s, C}, D, EntryOutcome::EntryMissing},    // its code now holds other texts
        {{u"1"_s, A}, tooWide, EntryOutcome::Refused},
    };
    const std::vector<QByteArray> directoryBefore = snapshot(directory());
    const std::vector<QByteArray> detailBefore = snapshot(detail());
    for (const Case &c : cases) {
        EXPECT_EQ(modifyDirectoryEntry(directory(), detail(), c.edited, c.changed).outcome, c.outcome);
        EXPECT_EQ(snapshot(directory()), directoryBefore);
        EXPECT_EQ(snapshot(detail()), detailBefore);
    }
}

TEST_P(DirectoryEntryTest, DeleteRemovesTheEntryAndExactlyItsRecords)
{
    addFixture();
    // A list row that no longer shows what the table holds deletes nothing.
    const std::vector<QByteArray> detailBefore = snapshot(detail());
    EXPECT_EQ(deleteDirectoryEntry(directory(), detail(), {u"1"_s, C}).outcome, EntryOutcome::EntryMissing);
    EXPECT_EQ(deleteDirectoryEntry(directory(), detail(), {u"99"_s, A}).outcome, EntryOutcome::EntryMissing);
    EXPECT_EQ(snapshot(detail()), detailBefore);
    EXPECT_EQ(directory().count(), 4);

    const EntryResult result = deleteDirectoryEntry(directory(), detail(), {u"1"_s, A});
    EXPECT_EQ(result.outcome, EntryOutcome::Done);
    EXPECT_EQ(result.detailRecords, 2);
    EXPECT_EQ(codes(detail()), QStringList({u"2"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(codes(directory()), QStringList({u"2"_s, u"3"_s, u"4"_s}));
    // The next entry gets the code after the last one.
    EXPECT_EQ(nextSystemCode(directory()), u"5");
}

// Entries whose codes repeat or are empty, as a table can come to hold them: A and C both hold
// "1" (C after B's "2"), D and E hold none. One record of each entry: A, C, D, E, B.
const DirectoryEntryKey E{u"丙"_s, u"C1"_s, u"7"_s, u"个"_s, u"333"_s};

class SharedCodesTest : public DirectoryEntryTest {
protected:
    // Empties both tables first, so that each case starts from the same tables.
    void addSharedCodes()
    {
        for (RecordTable *table : {&directory(), &detail()}) {
            for (int n = 1; n <= table->count(); ++n)
                ASSERT_EQ(table->markDeleted(n), TableError::None);
            ASSERT_EQ(table->purgeDeleted(), TableError::None);
            ASSERT_EQ(table->count(), 0);
        }
        addEntry(A, u"1"_s);
        addEntry(B, u"2"_s);
        addEntry(C, u"1"_s);
        addEntry(D, QString());
        addEntry(E, QString());
        int code = 0;
        for (const DirectoryEntryKey &key : {A, C, D, E, B})
            addRecord(key, u"2"_s, QString::number(++code), QDate(2024, 1, 2));
    }

    // Every record of a table as its code and five texts, read back field by field.
    std::vector<ShownDirectoryEntry> entries(const RecordTable &table)
    {
        std::vector<ShownDirectoryEntry> list;
        for (int n = 1; n <= table.count(); ++n)
            list.push_back({table.read(n).text(fields::SystemCode), keyOf(table, n)});
        return list;
    }
    std::vector<DirectoryEntryKey> detailKeys()
    {
        std::vector<DirectoryEntryKey> keys;
        for (int n = 1; n <= detail().count(); ++n)
            keys.push_back(keyOf(detail(), n));
        return keys;
    }
};

// Each operation acts on the entry of the row it is given, the second of the entries that hold
// its code (or the code "") included, and leaves the other holder and its record as they were.
TEST_P(SharedCodesTest, ActOnTheRowsOwnEntry)
{
    DirectoryEntryKey changedC = C;
    changedC.price = u"9"_s;
    DirectoryEntryKey changedE = E;
    changedE.unit = u"双"_s;
    using Operation = std::function<EntryResult(RecordTable &, RecordTable &)>;
    struct Case {
        const char *name;
        Operation operation;
        std::vector<ShownDirectoryEntry> directoryAfter;
        std::vector<DirectoryEntryKey> detailAfter;
    };
    const ShownDirectoryEntry a{u"1"_s, A}, b{u"2"_s, B}, c{u"1"_s, C}, d{QString(), D}, e{QString(), E};
    const Case cases[] = {
        {"delete C", [&](RecordTable &dir, RecordTable &det) { return deleteDirectoryEntry(dir, det, c); },
         {a, b, d, e}, {A, D, E, B}},
        {"delete E", [&](RecordTable &dir, RecordTable &det) { return deleteDirectoryEntry(dir, det, e); },
         {a, b, c, d}, {A, C, D, B}},
        // The new entry takes "3": the last code is empty (0), and "1" and "2" are held.
        {"modify C", [&](RecordTable &dir, RecordTable &det) { return modifyDirectoryEntry(dir, det, c, changedC); },
         {a, b, d, e, {u"3"_s, changedC}}, {A, changedC, D, E, B}},
        {"modify E", [&](RecordTable &dir, RecordTable &det) { return modifyDirectoryEntry(dir, det, e, changedE); },
         {a, b, c, d, {u"3"_s, changedE}}, {A, C, D, changedE, B}},
        {"merge C into E", [&](RecordTable &dir, RecordTable &det) { return mergeDirectoryEntries(dir, det, c, e); },
         {a, b, d, e}, {A, E, D, E, B}},
        {"merge E into C", [&](RecordTable &dir, RecordTable &det) { return mergeDirectoryEntries(dir, det, e, c); },
         {a, b, c, d}, {A, C, D, C, B}},
        {"merge D into E", [&](RecordTable &dir, RecordTable &det) { return mergeDirectoryEntries(dir, det, d, e); },
         {a, b, c, e}, {A, C, E, E, B}},
        {"merge C into A", [&](RecordTable &dir, RecordTable &det) { return mergeDirectoryEntries(dir, det, c, a); },
         {a, b, d, e}, {A, A, D, E, B}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        addSharedCodes();
        EXPECT_EQ(test.operation(directory(), detail()).outcome, EntryOutcome::Done);
        EXPECT_EQ(entries(directory()), test.directoryAfter);
        EXPECT_EQ(detailKeys(), test.detailAfter);
    }
}

// A row whose code no record holds together with the row's texts names no entry, although other
// records hold that code.
TEST_P(SharedCodesTest, RowsThatNoHolderMatchesChangeNothing)
{
    addSharedCodes();
    const std::vector<QByteArray> directoryBefore = snapshot(directory());
    const std::vector<QByteArray> detailBefore = snapshot(detail());
    const ShownDirectoryEntry staleShared{u"1"_s, B}, staleEmpty{QString(), A};
    EXPECT_EQ(deleteDirectoryEntry(directory(), detail(), staleShared).outcome, EntryOutcome::EntryMissing);
    EXPECT_EQ(deleteDirectoryEntry(directory(), detail(), staleEmpty).outcome, EntryOutcome::EntryMissing);
    EXPECT_EQ(modifyDirectoryEntry(directory(), detail(), staleShared, OtherContact).outcome, EntryOutcome::EntryMissing);
    EXPECT_EQ(mergeDirectoryEntries(directory(), detail(), staleEmpty, ShownDirectoryEntry{u"2"_s, B}).outcome,
              EntryOutcome::EntryMissing);
    EXPECT_EQ(mergeDirectoryEntries(directory(), detail(), {u"2"_s, B}, staleShared).outcome, EntryOutcome::TargetMissing);
    EXPECT_EQ(snapshot(directory()), directoryBefore);
    EXPECT_EQ(snapshot(detail()), detailBefore);
}

INSTANTIATE_TEST_SUITE_P(BothSides, SharedCodesTest, ::testing::Values(LedgerSide::Purchase, LedgerSide::Sales));

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A detail scan that stops early (here the file lost its last records under the open table, as
// a failing disk shows it) leaves the entry's records unknown: A's record 3 is no longer seen.
// Modify, delete and merge refuse then and write nothing, to either table.
TEST_P(DirectoryEntryTest, IncompleteDetailScansChangeNothing)
{
    addFixture();
    const QString detailPath = detail().path();
    {
        QFile file(detailPath);
        ASSERT_TRUE(file.resize(file.size() - 3 * qint64(detail().layout().recordLength)));
    }
    const QByteArray directoryBefore = fileBytes(directory().path());
    const QByteArray detailBefore = fileBytes(detailPath);
    DirectoryEntryKey changed = A;
    changed.price = u"4"_s;

    EXPECT_EQ(mergeDirectoryEntries(directory(), detail(), {u"1"_s, A}, ShownDirectoryEntry{u"2"_s, B}).outcome,
              EntryOutcome::ScanIncomplete);
    EXPECT_EQ(modifyDirectoryEntry(directory(), detail(), {u"1"_s, A}, changed).outcome, EntryOutcome::ScanIncomplete);
    EXPECT_EQ(deleteDirectoryEntry(directory(), detail(), {u"1"_s, A}).outcome, EntryOutcome::ScanIncomplete);
    EXPECT_EQ(fileBytes(directory().path()), directoryBefore);
    EXPECT_EQ(fileBytes(detailPath), detailBefore);
    EXPECT_EQ(codes(directory()), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
}

INSTANTIATE_TEST_SUITE_P(BothSides, DirectoryEntryTest, ::testing::Values(LedgerSide::Purchase, LedgerSide::Sales));

TEST(BlankEntriesTest, EachRecordUsesUpTheFirstEntryOfItsKey)
{
    LedgerTestAccount account;
    ASSERT_TRUE(account.isReady());
    RecordTable &directory = account.table(TableId::SalesDirectory);
    RecordTable &detail = account.table(TableId::SalesDetail);
    const auto addEntry = [&](const DirectoryEntryKey &key, const QString &code) {
        return LedgerTestAccount::appendDirectoryEntry(directory, key, code);
    };
    // Entries: A, a second A, B, C, D.
    ASSERT_TRUE(addEntry(A, u"1"_s) && addEntry(A, u"2"_s) && addEntry(B, u"3"_s) && addEntry(C, u"4"_s)
                && addEntry(D, u"5"_s));
    // Records: A once, C twice, D's key with another unit (so D is blank), and none of B.
    DirectoryEntryKey otherUnit = D;
    otherUnit.unit = u"双"_s;
    for (const auto &[key, code] : {std::pair{A, u"1"_s}, {C, u"2"_s}, {C, u"3"_s}, {otherUnit, u"4"_s}})
        ASSERT_TRUE(account.addSale(QDate(2024, 3, 5), key.party, u"1"_s, u"1"_s, code, {},
                                    LedgerTestAccount::keyTexts(key)));

    std::vector<int> progress;
    const BlankEntries blank =
        findBlankEntries(directory, detail, LedgerSide::Sales, [&](int done, int) { progress.push_back(done); });
    EXPECT_TRUE(blank.complete);
    EXPECT_EQ(blank.detailRecords, 4);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(blank.records, (std::vector<int>{2, 3, 5}));
    ASSERT_EQ(blank.rows.rowCount(), 3);
    EXPECT_EQ(blank.rows.colourMode(), ListColourMode::SubsetRed);
    EXPECT_EQ(blank.rows.row(0), QStringList({u"甲"_s, u"A1"_s, u"2"_s, u"双"_s, u"111"_s, u"2"_s}));
    EXPECT_EQ(blank.rows.cell(2, directory_columns::Code), u"5");

    const std::vector<QByteArray> detailBefore = snapshot(detail);
    const BlankDeletion deletion = deleteBlankEntries(directory, detail, LedgerSide::Sales);
    EXPECT_TRUE(deletion.complete);
    EXPECT_EQ(deletion.found, 3);
    EXPECT_EQ(deletion.deleted, 3);
    EXPECT_EQ(deletion.error, TableError::None);
    ASSERT_EQ(directory.count(), 2);
    EXPECT_EQ(directory.read(1).text(fields::SystemCode), u"1");
    EXPECT_EQ(directory.read(2).text(fields::SystemCode), u"4");
    EXPECT_EQ(snapshot(detail), detailBefore);
    // Nothing blank is left.
    EXPECT_TRUE(findBlankEntries(directory, detail, LedgerSide::Sales).records.empty());
}

TEST(DirectoryEntryFormTest, EmptyFieldsAndRowLookups)
{
    EXPECT_FALSE(hasEmptyField(A));
    for (QString DirectoryEntryKey::*field : {&DirectoryEntryKey::party, &DirectoryEntryKey::item,
                                              &DirectoryEntryKey::price, &DirectoryEntryKey::unit,
                                              &DirectoryEntryKey::contact}) {
        DirectoryEntryKey key = A;
        key.*field = QString();
        EXPECT_TRUE(hasEmptyField(key));
    }
    RowStore rows(directory_columns::Count);
    rows.appendRow({u"甲"_s, u"A1"_s, u"2"_s, u"双"_s, u"111"_s, u"1"_s});
    rows.appendRow({u"乙"_s, u"B1"_s, u"5"_s, u"个"_s, u"111"_s, u"2"_s});
    EXPECT_EQ(findDirectoryRow(rows, directory_columns::Contact, u"111"), 0);
    EXPECT_EQ(findDirectoryRow(rows, directory_columns::Party, u"乙"), 1);
    EXPECT_EQ(findDirectoryRow(rows, directory_columns::Party, u"乙 "), -1);
}

} // namespace
