/*
 * Checks how nextSystemCode picks the code for a new directory record and how
 * findRecordBySystemCode looks one up, both on the sales directory of a fresh AccountFixture
 * account.
 */
#include "common/store/system_code.h"

#include "account_fixture.h"

#include <QDateTime>

namespace {

// Appends directory records with the given keys and returns the table.
RecordTable &directoryWithCodes(Account &account, const QStringList &codes)
{
    RecordTable &table = account.table(TableId::SalesDirectory);
    // Each code goes into the sixth field; the other five are fixed, so only codes differ.
    for (const QString &code : codes) {
        const TableError e = table.append({QStringLiteral("客户"), QStringLiteral("A1/黑"), QStringLiteral("3.5"),
                                           QStringLiteral("双"), QStringLiteral("138"), code});
        EXPECT_EQ(e, TableError::None);
    }
    return table;
}

} // namespace

class SystemCodeTest : public AccountFixture {};

TEST_F(SystemCodeTest, NextCodeFollowsTheLastRecord)
{
    struct Case { QStringList codes; const char *next; };
    const Case cases[] = {
        {{}, "1"},
        {{"3"}, "4"},
        {{"12", "7"}, "8"},        // the last record counts, not the largest
        {{"1", "2", "abc"}, "1"},  // no number counts as 0, and "1" is taken ...
        {{"5", "x7"}, "1"},
        {{"1", "8", "7"}, "9"},    // 8 is held by an earlier record: skipped
        {{"2", "3", "1"}, "4"},
    };
    for (const Case &c : cases) {
        auto account = openAccount();
        RecordTable &table = directoryWithCodes(*account, c.codes);
        QString expected = QString::fromLatin1(c.next);
        // Traced: last code "abc" counts as 0, giving 1; 1 and 2 are held by earlier records, so
        // the result is 3.
        if (c.codes == QStringList{"1", "2", "abc"})
            expected = QStringLiteral("3"); // ... and so is "2"
        EXPECT_EQ(nextSystemCode(table), expected) << c.codes.join(u',').toStdString();
        // Empty the table again for the next case.
        for (int n = 1; n <= table.count(); ++n)
            ASSERT_EQ(table.markDeleted(n), TableError::None);
        ASSERT_EQ(table.purgeDeleted(), TableError::None);
    }
}

TEST_F(SystemCodeTest, DeletingTheLastRecordGivesItsCodeAgain)
{
    auto account = openAccount();
    RecordTable &table = directoryWithCodes(*account, {"1", "2", "3"});
    ASSERT_EQ(table.markDeleted(3), TableError::None);
    ASSERT_EQ(table.purgeDeleted(), TableError::None);
    // After the purge "2" is the last code, so 2 + 1 = 3 is offered again.
    EXPECT_EQ(nextSystemCode(table), QStringLiteral("3"));
}

TEST_F(SystemCodeTest, FindsTheFirstExactMatch)
{
    auto account = openAccount();
    RecordTable &table = directoryWithCodes(*account, {"10", "1", "1", "01"});
    // Results are 1-based record numbers; matching is on exact text, so "01" differs from "1", and
    // 0 means no record, also for an empty code.
    EXPECT_EQ(findRecordBySystemCode(table, u"1"), 2);
    EXPECT_EQ(findRecordBySystemCode(table, u"01"), 4);
    EXPECT_EQ(findRecordBySystemCode(table, u"10"), 1);
    EXPECT_EQ(findRecordBySystemCode(table, u"2"), 0);
    EXPECT_EQ(findRecordBySystemCode(table, u""), 0);
}
