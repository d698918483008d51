// Checking a table's password without keeping the table open, and knowing a password again
// without a key derivation once one has shown it right.

#include "engine_test_support.h"

#include "common/engine/record_table.h"

#include <QDir>

using namespace enginetest;

namespace {

using Derivation = RecordTable::KeyDerivation;

const QString Right = QStringLiteral("鞋底2024");
const QString Wrong = QStringLiteral("鞋底2025");

// Holds both results a check gives, so one EXPECT_EQ compares them together.
struct Checked {
    TableError error;
    bool derivationNeeded;
    bool operator==(const Checked &) const = default;
};

// With IfNeeded the check may run the key derivation. With Never it answers only from the memo and
// reports derivationNeeded when the memo cannot tell.
Checked check(const QString &path, const QString &password, VerifiedPasswords &verified,
              Derivation derivation = Derivation::IfNeeded)
{
    const auto result = RecordTable::checkPassword(path, password, verified, derivation);
    return {result.error, result.derivationNeeded};
}

std::ostream &operator<<(std::ostream &out, const Checked &c)
{
    return out << describeTableError(c.error).toStdString() << (c.derivationNeeded ? ", derivation needed" : "");
}

// Counts this process's open descriptors through /proc/self/fd, which relies on Linux's /proc.
int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Opens means the password is accepted. Unknown means a Never check found no memo entry to answer
// from.
const Checked Opens{TableError::None, false};
const Checked Unknown{TableError::None, true};

TEST(PasswordCheck, TellsTheRightPasswordFromWrongOnesAndFromFilesThatDoNotOpen)
{
    TableFolder folder;
    ASSERT_TRUE(folder.create(QStringLiteral("t"), 2, Right));
    ASSERT_TRUE(folder.create(QStringLiteral("clear"), 1));
    // Besides the protected and clear tables, the folder gets 2000 bytes that are no table, a
    // directory carrying the .edb name, and a copy of t whose header is altered below.
    ASSERT_TRUE(writeFile(folder.path(QStringLiteral("foreign")), QByteArray(2000, 'x')));
    ASSERT_TRUE(QDir(folder.dir().path()).mkdir(QStringLiteral("folder.edb")));
    QByteArray damaged = fileBytes(folder.path(QStringLiteral("t")));
    damaged[0x18] = char(0xFF); // a record length beyond any layout
    damaged[0x1B] = char(0x7F);
    ASSERT_TRUE(writeFile(folder.path(QStringLiteral("damaged")), damaged));

    VerifiedPasswords verified;
    // The count is taken after the created tables have been released, so any descriptor a check
    // leaves open shows up as a difference.
    const int filesBefore = openFiles();
    struct Case {
        const char *table;
        QString password;
        Checked expected;
    };
    // A table without a password accepts any password, even a wrong or empty one. An empty
    // password on a protected table counts as wrong. Each unreadable file keeps its own error, and
    // none of them asks for a derivation.
    const std::vector<Case> cases{
        {"t", Right, Opens},
        {"t", Wrong, {TableError::WrongPassword, false}},
        {"t", QString(), {TableError::WrongPassword, false}},
        {"clear", Wrong, Opens},
        {"clear", QString(), Opens},
        {"missing", Right, {TableError::FileMissing, false}},
        {"foreign", Right, {TableError::NotATable, false}},
        {"folder", Right, {TableError::NotATable, false}},
        {"damaged", Right, {TableError::Damaged, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.password.toStdString());
        EXPECT_EQ(check(folder.path(QString::fromLatin1(c.table)), c.password, verified), c.expected);
    }
    EXPECT_EQ(openFiles(), filesBefore) << "no file stays open";
    // The same answers as an open.
    EXPECT_EQ(RecordTable::open(folder.path(QStringLiteral("t")), Wrong, RecordTable::Access::ReadOnly).error,
              TableError::WrongPassword);
}

TEST(PasswordCheck, ARightPasswordIsKnownAgainWithoutADerivation)
{
    TableFolder folder;
    ASSERT_TRUE(folder.create(QStringLiteral("t"), 1, Right));
    ASSERT_TRUE(folder.create(QStringLiteral("other"), 1, Right));
    const QString path = folder.path(QStringLiteral("t"));
    VerifiedPasswords verified;

    // Before any right answer, Never cannot decide. A derived wrong answer is reported but not
    // stored, so the memo stays empty.
    EXPECT_EQ(check(path, Right, verified, Derivation::Never), Unknown);
    EXPECT_EQ(check(path, Wrong, verified), (Checked{TableError::WrongPassword, false}));
    EXPECT_EQ(check(path, Wrong, verified, Derivation::Never), Unknown) << "a wrong password is never remembered";
    EXPECT_EQ(verified.size(), 0u);

    EXPECT_EQ(check(path, Right, verified), Opens);
    EXPECT_EQ(check(path, Right, verified, Derivation::Never), Opens);
    // A password differing only by a trailing space gets no match from the memo.
    EXPECT_EQ(check(path, Right + u' ', verified, Derivation::Never), Unknown);
    // Another table with the same password has its own salt: known only once derived for it.
    EXPECT_EQ(check(folder.path(QStringLiteral("other")), Right, verified, Derivation::Never), Unknown);

    // An open that derives the keys teaches the same, and another memo knows nothing of it.
    VerifiedPasswords fromOpen;
    // The last argument is the memo that the open fills once it has derived the keys.
    ASSERT_TRUE(RecordTable::open(path, Right, RecordTable::Access::ReadOnly, {}, &fromOpen).table);
    EXPECT_EQ(check(path, Right, fromOpen, Derivation::Never), Opens);
    VerifiedPasswords fresh;
    EXPECT_EQ(check(path, Right, fresh, Derivation::Never), Unknown);
}

// A password change leaves the old password unknown for the table, also to a memo that knew it;
// a file put back with its old header (a restore) is the old password's again.
TEST(PasswordCheck, AChangedPasswordIsNoLongerKnown)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 2, Right);
    ASSERT_TRUE(table);
    const QString path = table->path();
    const QByteArray oldFile = fileBytes(path);
    VerifiedPasswords verified;
    ASSERT_EQ(check(path, Right, verified), Opens);

    ASSERT_EQ(table->setPassword(Wrong, KdfCost::minimal()), TableError::None);
    // Releasing the table closes the file, so the checks read the header the password change
    // wrote.
    table.reset();
    // The memo still holds the old entry, yet Never cannot use it. Entries are therefore tied to
    // the file's current header, not to its path alone.
    EXPECT_EQ(check(path, Right, verified, Derivation::Never), Unknown);
    EXPECT_EQ(check(path, Right, verified), (Checked{TableError::WrongPassword, false}));
    EXPECT_EQ(check(path, Wrong, verified), Opens);

    // Writing back the saved bytes makes the old entry apply again. The new password, learnt only
    // against the changed header, becomes unknown to Never.
    ASSERT_TRUE(writeFile(path, oldFile));
    EXPECT_EQ(check(path, Right, verified, Derivation::Never), Opens);
    EXPECT_EQ(check(path, Wrong, verified, Derivation::Never), Unknown);
}

TEST(PasswordCheck, TheMemoKeepsItsNewestEntries)
{
    TableFolder folder;
    std::vector<QString> paths;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(folder.create(QStringLiteral("t%1").arg(i), 0, Right));
        paths.push_back(folder.path(QStringLiteral("t%1").arg(i)));
    }
    // A memo that holds two entries is fed three tables in the order t0, t1, t2.
    VerifiedPasswords verified(2);
    for (const QString &path : paths)
        ASSERT_EQ(check(path, Right, verified), Opens);
    EXPECT_EQ(verified.size(), 2u);
    EXPECT_EQ(check(paths[0], Right, verified, Derivation::Never), Unknown) << "the oldest went first";
    EXPECT_EQ(check(paths[1], Right, verified, Derivation::Never), Opens);
    EXPECT_EQ(check(paths[2], Right, verified, Derivation::Never), Opens);

}

} // namespace
