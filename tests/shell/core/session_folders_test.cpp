/*
 * Tests cleanTempFolder and ensureAutoBackupFolder with a Paths rooted in a fresh temporary
 * directory. Another account's login removes the temp folder. A login whose account folder is the
 * temp folder keeps it, and a symlinked temp folder loses only the link. Cleaning with nothing to
 * remove still succeeds. The backup folder is made for a plain name but refused for "..".
 */
#include "shell/core/session_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SessionFoldersTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    Paths paths{root.path()};

    // ASSERT inside a helper ends only this helper, not the calling test.
    void touch(const QString &path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(SessionFoldersTest, TempFolderGoesAfterAnotherAccountsLogin)
{
    touch(paths.tempFolder() + QStringLiteral("张三/销售详细.edb"));
    EXPECT_TRUE(cleanTempFolder(paths, *paths.accountFolder(u"李四")));
    EXPECT_FALSE(QFileInfo::exists(paths.tempFolder()));
    // Nothing to remove is no failure.
    EXPECT_TRUE(cleanTempFolder(paths, *paths.accountFolder(u"李四")));
}

TEST_F(SessionFoldersTest, TempFolderStaysWhenItIsTheLoggedInAccount)
{
    touch(paths.tempFolder() + QStringLiteral("销售详细.edb"));
    // Here the logged-in account's folder is the temp folder itself, so its file must stay.
    EXPECT_TRUE(cleanTempFolder(paths, *paths.accountFolder(u"temp")));
    EXPECT_TRUE(QFileInfo::exists(paths.tempFolder() + QStringLiteral("销售详细.edb")));
}

TEST_F(SessionFoldersTest, LinkedTempFolderLosesTheLinkNotItsTarget)
{
    const QString outside = root.filePath(QStringLiteral("elsewhere/"));
    touch(outside + QStringLiteral("precious.txt"));
    ASSERT_TRUE(QDir().mkpath(paths.dataRoot()));
    // chopped(1) drops the trailing slash so that the link itself sits where the temp folder would
    // be.
    ASSERT_TRUE(QFile::link(outside.chopped(1), paths.tempFolder().chopped(1)));

    EXPECT_TRUE(cleanTempFolder(paths, *paths.accountFolder(u"李四")));
    EXPECT_FALSE(QFileInfo(paths.tempFolder().chopped(1)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("precious.txt")));
}

TEST_F(SessionFoldersTest, AutoBackupFolderIsCreatedForPlainNamesOnly)
{
    EXPECT_TRUE(ensureAutoBackupFolder(paths, u"张三"));
    EXPECT_TRUE(QFileInfo(paths.autoBackupRoot() + QStringLiteral("张三")).isDir());
    EXPECT_FALSE(ensureAutoBackupFolder(paths, u".."));
}

} // namespace
