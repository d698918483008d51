/*
 * Checks the name rules against a temporary data root that holds one account folder, the two
 * program folders and a plain file. One table-driven test runs every name through both
 * checkNewAccountName and canLogInTo. A second test checks existingAccountFolder, which returns
 * the folder path, with a trailing slash, only for a real account directory. Reserved names and
 * files with a matching name yield nothing.
 */
#include "shell/core/account_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row: the name, the verdict expected when creating an account with it, and whether a login by
// that name is allowed.
struct NameCase {
    const char16_t *name;
    NewAccountNameCheck newAccount;
    bool logInAllowed;
};

class AccountNamesTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    Paths paths{root.path()};

    // The reserved folders are created too, so the rows can show that a reserved name reports
    // Reserved even where its folder exists. The plain file shows that a file by the name also
    // counts as taken.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(paths.dataRoot() + QStringLiteral("已有帐号")));
        ASSERT_TRUE(QDir().mkpath(paths.dataRoot() + QStringLiteral("temp")));
        ASSERT_TRUE(QDir().mkpath(paths.dataRoot() + QStringLiteral("自动备份")));
        QFile file(paths.dataRoot() + QStringLiteral("一个文件"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(AccountNamesTest, NewAccountAndLoginNamesFollowTheFolderRules)
{
    // "TEMP" gives Reserved like "temp", so the reserved names match regardless of ASCII case.
    // Names that already exist stay allowed for login, while malformed and reserved names are
    // refused for both uses.
    const NameCase cases[] = {
        {u"张三", NewAccountNameCheck::Accepted, true},
        {u"Shop 2016", NewAccountNameCheck::Accepted, true},
        {u"", NewAccountNameCheck::NotAName, false},
        {u".", NewAccountNameCheck::NotAName, false},
        {u"..", NewAccountNameCheck::NotAName, false},
        {u"a/b", NewAccountNameCheck::NotAName, false},
        {u"a\\b", NewAccountNameCheck::NotAName, false},
        {u"../外面", NewAccountNameCheck::NotAName, false},
        {u"C:", NewAccountNameCheck::NotAName, false},
        {u"tab\there", NewAccountNameCheck::NotAName, false},
        {u"temp", NewAccountNameCheck::Reserved, false},
        {u"TEMP", NewAccountNameCheck::Reserved, false},
        {u"自动备份", NewAccountNameCheck::Reserved, false},
        {u"已有帐号", NewAccountNameCheck::AlreadyExists, true},
        {u"一个文件", NewAccountNameCheck::AlreadyExists, true},
    };
    for (const NameCase &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        // Names the failing row, since one test covers every case.
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(checkNewAccountName(paths, name), c.newAccount);
        EXPECT_EQ(canLogInTo(name), c.logInAllowed);
    }
}

TEST_F(AccountNamesTest, LoginNeedsAnExistingFolder)
{
    EXPECT_EQ(existingAccountFolder(paths, u"已有帐号"), paths.dataRoot() + QStringLiteral("已有帐号/"));
    // The staging folder exists, but a login would repair it into an account the next login deletes.
    EXPECT_FALSE(existingAccountFolder(paths, u"temp"));
    EXPECT_FALSE(existingAccountFolder(paths, u"没有的帐号"));
    // A file by that name is no account folder, though a new account may not take the name.
    EXPECT_FALSE(existingAccountFolder(paths, u"一个文件"));
    EXPECT_FALSE(existingAccountFolder(paths, u"自动备份"));
    EXPECT_FALSE(existingAccountFolder(paths, u".."));
    EXPECT_FALSE(existingAccountFolder(paths, u""));
}

} // namespace
