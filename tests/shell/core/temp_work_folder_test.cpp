// Several ledgers share "temp": each view, backup or restore works in a locked folder of its own,
// and whoever cleans "temp" removes only what nobody holds.

#include "shell/core/account_backup.h"
#include "shell/core/session_folders.h"
#include "shell/core/temp_work_folder.h"

#include "account_files.h"
#include "killed_child.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <random>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

TEST(TempWorkFolderTest, EachWorkHasItsOwnLockedFolderUntilItEnds)
{
    QTemporaryDir root;
    const QString temp = root.path() + QStringLiteral("/temp/");
    auto view = TempWorkFolder::create(temp, u"view");
    auto backup = TempWorkFolder::create(temp, u"backup");
    ASSERT_TRUE(view && backup);
    EXPECT_NE(view->path(), backup->path());
    EXPECT_TRUE(QDir(view->path()).isEmpty());
    const QString viewName = QDir(view->path()).dirName();
    EXPECT_EQ(workFolderOf(viewName), viewName);
    EXPECT_EQ(workFolderOf(viewName + QStringLiteral(".lock")), viewName);
    EXPECT_TRUE(viewName.startsWith(QStringLiteral("view-")));
    // Held: a cleaner leaves it.
    removeStaleWorkFolders(temp);
    EXPECT_TRUE(QFileInfo(view->path()).isDir());

    ASSERT_TRUE(writeFile(view->path() + QStringLiteral("销售详细.edb"), "tables"));
    ASSERT_TRUE(QDir().mkpath(view->path() + QStringLiteral("子/")));
    view.reset();
    EXPECT_EQ(entriesOf(temp).size(), 2); // the backup's folder and lock
    backup.reset();
    EXPECT_TRUE(entriesOf(temp).isEmpty());

    for (const char16_t *name : {u"view-0123456789abcdef", u"restore-0123456789abcdef.lock"})
        EXPECT_FALSE(workFolderOf(QString::fromUtf16(name)).isEmpty());
    for (const char16_t *name : {u"view-0123", u"view-0123456789ABCDEF", u"other-0123456789abcdef", u"张三", u"view-0123456789abcdefx"})
        EXPECT_TRUE(workFolderOf(QString::fromUtf16(name)).isEmpty()) << QString::fromUtf16(name).toStdString();
}

// A folder in a "temp" reached through a link would be another ledger's to lose: the link goes
// first, and what it points to stays as it was.
TEST(TempWorkFolderTest, ALinkedTempIsReplacedNotFollowed)
{
    QTemporaryDir root;
    const QString elsewhere = root.path() + QStringLiteral("/别处/");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(writeFile(elsewhere + QStringLiteral("keep.txt"), "keep"));
    const QString temp = root.path() + QStringLiteral("/temp/");
    ASSERT_TRUE(QFile::link(elsewhere, temp.chopped(1)));
    auto work = TempWorkFolder::create(temp, u"backup");
    ASSERT_TRUE(work);
    EXPECT_FALSE(QFileInfo(temp.chopped(1)).isSymLink());
    EXPECT_EQ(entriesOf(elsewhere), QStringList{QStringLiteral("keep.txt")});
}

class TempCleaningTest : public AccountFilesTest {
protected:
    QString temp() const { return paths.tempFolder(); }
    QString otherAccount() const { return *paths.accountFolder(u"李四"); }

    // What a killed run leaves: a work folder with a file and the lock file of a gone process.
    void leaveStaleWorkFolder(const QString &name)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto work = TempWorkFolder::create(temp(), u"view");
            if (!work || !QDir(temp()).rename(QDir(work->path()).dirName(), name)
                || !QFile::rename(temp() + QDir(work->path()).dirName() + QStringLiteral(".lock"),
                                  temp() + name + QStringLiteral(".lock")))
                _exit(2);
            QFile file(temp() + name + QStringLiteral("/销售详细.edb"));
            file.open(QIODevice::WriteOnly);
            _exit(0); // no destructor runs, as after a kill
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(QFileInfo::exists(temp() + name + QStringLiteral("/销售详细.edb")));
    }
};

TEST_F(TempCleaningTest, ALoginRemovesWhatNobodyHoldsAndNothingElse)
{
    auto live = TempWorkFolder::create(temp(), u"view");
    ASSERT_TRUE(live);
    ASSERT_TRUE(writeFile(live->path() + QStringLiteral("销售详细.edb"), "viewed"));
    leaveStaleWorkFolder(QStringLiteral("view-00000000000000aa"));
    // A work folder whose lock file nobody holds, and a lock file without its folder.
    ASSERT_TRUE(QDir().mkpath(temp() + QStringLiteral("restore-00000000000000bb")));
    ASSERT_TRUE(writeFile(temp() + QStringLiteral("restore-00000000000000bb.lock"), QByteArray()));
    ASSERT_TRUE(writeFile(temp() + QStringLiteral("backup-00000000000000cc.lock"), QByteArray()));
    // What older versions kept in "temp": a backup's staging and a view's tables.
    ASSERT_TRUE(QDir().mkpath(temp() + QStringLiteral("张三")));
    ASSERT_TRUE(writeFile(temp() + QStringLiteral("张三/销售详细.edb"), "old staging"));
    ASSERT_TRUE(writeFile(temp() + QStringLiteral("进货详细.edb"), "old view"));

    EXPECT_TRUE(cleanTempFolder(paths, otherAccount()));
    const QString liveName = QDir(live->path()).dirName();
    EXPECT_EQ(entriesOf(temp()), (QStringList{liveName, liveName + QStringLiteral(".lock")}));
    EXPECT_EQ(entriesOf(live->path()), QStringList{QStringLiteral("销售详细.edb")});

    live.reset();
    EXPECT_TRUE(cleanTempFolder(paths, otherAccount()));
    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_TRUE(cleanTempFolder(paths, otherAccount())); // nothing to do is no failure
}

// Two ledgers view two accounts' archives at once; the second one's login between the views
// touches neither, and each view holds its own account's tables.
TEST_F(TempCleaningTest, TwoViewsAtOnceKeepTheirOwnTables)
{
    const QString archiveOne = root.path() + QStringLiteral("/张三.zip");
    ASSERT_EQ(saveBackupArchive(folder, temp(), archiveOne).result, ZipResult::Success);
    const QString other = otherAccount();
    ASSERT_TRUE(initializeAccount(paths, other, QStringLiteral("李四密码"), KdfCost::minimal()).ok);
    const QString archiveTwo = root.path() + QStringLiteral("/李四.zip");
    ASSERT_EQ(saveBackupArchive(other, temp(), archiveTwo).result, ZipResult::Success);

    const auto view = [&](const QString &archive, const QString &pw) {
        auto work = TempWorkFolder::create(temp(), u"view");
        EXPECT_EQ(restoreArchive(restoreRequest(archive, work ? work->path() : QString(), pw)).status,
                  RestoreStatus::Restored);
        return work;
    };
    auto first = view(archiveOne, password());
    ASSERT_TRUE(first);
    ASSERT_TRUE(cleanTempFolder(paths, other)); // the second ledger's login
    auto second = view(archiveTwo, QStringLiteral("李四密码"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(cleanTempFolder(paths, folder)); // and another login

    EXPECT_EQ(openAll(first->path(), password()), TableError::None);
    EXPECT_EQ(openAll(first->path(), QStringLiteral("李四密码")), TableError::WrongPassword);
    EXPECT_EQ(openAll(second->path(), QStringLiteral("李四密码")), TableError::None);
    auto one = Account::open(first->path(), password(), RecordTable::Access::ReadOnly).account;
    auto two = Account::open(second->path(), QStringLiteral("李四密码"), RecordTable::Access::ReadOnly).account;
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->table(TableId::SalesDetail).count(), 3);
    EXPECT_EQ(two->table(TableId::SalesDetail).count(), 0);
}

// Runs in the child: a view-only restore into a folder of its own, then holds it (its tables
// open) until killed. Writes one byte to `ready` once the view stands.
[[noreturn]] void viewUntilKilled(const RestoreRequest &base, const QString &temp, int ready)
{
    auto work = TempWorkFolder::create(temp, u"view");
    if (!work)
        _exit(2);
    RestoreRequest r = base;
    r.targetFolder = work->path();
    if (restoreArchive(r).status != RestoreStatus::Restored)
        _exit(3);
    auto viewed = Account::open(work->path(), r.password);
    if (!viewed.account)
        _exit(4);
    if (write(ready, "v", 1) != 1)
        _exit(5);
    QElapsedTimer alive;
    alive.start();
    while (alive.elapsed() < 20000)
        usleep(10000);
    _exit(0);
}

// A viewer killed at any moment leaves its folder to the next login; a live viewer's folder
// survives every login of another ledger.
TEST_F(TempCleaningTest, AKilledViewersFolderGoesLaterALiveOneNever)
{
    const QString archive = root.path() + QStringLiteral("/张三.zip");
    ASSERT_EQ(saveBackupArchive(folder, temp(), archive).result, ZipResult::Success);
    const RestoreRequest request = restoreRequest(archive, QString());

    std::mt19937 random(31337);
    for (int round = 0; round < 30; ++round) {
        KilledChild child([&](int ready) { viewUntilKilled(request, temp(), ready); });
        ASSERT_TRUE(child.started());
        const bool waitForView = round % 3 == 0;
        if (waitForView) {
            ASSERT_TRUE(child.waitForStep()) << "round " << round;
            // Logins of other ledgers while the view stands.
            for (int login = 0; login < 2; ++login)
                cleanTempFolder(paths, otherAccount());
            const QStringList names = entriesOf(temp());
            ASSERT_EQ(names.size(), 2) << "round " << round << ": " << names.join(u' ').toStdString();
            const QString viewFolder = temp() + names.front() + u'/';
            EXPECT_EQ(openAll(viewFolder, password()), TableError::None) << "round " << round;
        } else {
            usleep(useconds_t(random() % 60000));
        }
        ASSERT_TRUE(child.killAndReap()) << "round " << round;

        EXPECT_TRUE(cleanTempFolder(paths, otherAccount())) << "round " << round;
        EXPECT_FALSE(QFileInfo::exists(temp())) << "round " << round << ": " << entriesOf(temp()).join(u' ').toStdString();
    }
}

} // namespace
