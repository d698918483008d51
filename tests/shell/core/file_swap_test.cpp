#include "shell/core/file_swap.h"

#include "account_files.h"
#include "tests/support/fifo_watchdog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A folder with the old files a, b (c is new to it) and a staging folder with the new a, b, c.
class FileSwapTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    QString staging;
    std::vector<FileSwapEntry> entries;

    void SetUp() override
    {
        folder = dir.path() + QStringLiteral("/账户/");
        staging = dir.path() + QStringLiteral("/staging/");
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(staging));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("a.edb"), "old a"));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("b.edb"), "old b"));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("other.txt"), "kept"));
        for (const char *name : {"a.edb", "b.edb", "c.ini"}) {
            ASSERT_TRUE(writeFile(staging + QString::fromLatin1(name), QByteArray("new ") + name));
            entries.push_back({staging + QString::fromLatin1(name), QString::fromLatin1(name)});
        }
    }

    // Every step the swap takes for these entries, in order.
    static std::vector<std::pair<SwapStep, int>> steps()
    {
        return {{SwapStep::WriteJournal, -1}, {SwapStep::SetAsideOld, 0}, {SwapStep::PutNew, 0},
                {SwapStep::SetAsideOld, 1},   {SwapStep::PutNew, 1},      {SwapStep::PutNew, 2},
                {SwapStep::RemoveJournal, -1}};
    }

    // The folder as SetUp leaves it.
    static QMap<QString, QByteArray> oldFolder()
    {
        return {{QStringLiteral("a.edb"), "old a"}, {QStringLiteral("b.edb"), "old b"}, {QStringLiteral("other.txt"), "kept"}};
    }

    static SwapFaultPoint faultAt(std::pair<SwapStep, int> where, FaultAction action)
    {
        return [where, action](SwapStep step, int entry) {
            return std::make_pair(step, entry) == where ? action : FaultAction::Proceed;
        };
    }
};

TEST_F(FileSwapTest, PutsEveryNewFileInPlaceAndLeavesNothingBehind)
{
    std::vector<std::pair<SwapStep, int>> seen;
    const auto result = swapFiles(folder, entries, [&seen](SwapStep step, int entry) {
        seen.emplace_back(step, entry);
        return FaultAction::Proceed;
    });
    ASSERT_EQ(result, SwapResult::Done);
    EXPECT_EQ(seen, steps());
    const QMap<QString, QByteArray> expected = {{QStringLiteral("a.edb"), "new a.edb"},
                                                {QStringLiteral("b.edb"), "new b.edb"},
                                                {QStringLiteral("c.ini"), "new c.ini"},
                                                {QStringLiteral("other.txt"), "kept"}};
    EXPECT_EQ(folderSnapshot(folder), expected);
    EXPECT_TRUE(folderSnapshot(staging).isEmpty());
}

TEST_F(FileSwapTest, AFailedStepLeavesTheFolderAsItWas)
{
    const auto before = folderSnapshot(folder);
    const auto staged = folderSnapshot(staging);
    for (const auto &step : steps()) {
        SCOPED_TRACE(testing::Message() << int(step.first) << "/" << step.second);
        EXPECT_EQ(swapFiles(folder, entries, faultAt(step, FaultAction::Fail)), SwapResult::RolledBack);
        EXPECT_EQ(folderSnapshot(folder), before);
        EXPECT_EQ(folderSnapshot(staging), staged);
    }
}

TEST_F(FileSwapTest, ACrashAtAnyStepIsSettledAllOrNothing)
{
    const auto before = folderSnapshot(folder);
    for (const auto &step : steps()) {
        SCOPED_TRACE(testing::Message() << int(step.first) << "/" << step.second);
        ASSERT_EQ(swapFiles(folder, entries, faultAt(step, FaultAction::Abandon)), SwapResult::Abandoned);
        ASSERT_TRUE(recoverFileSwap(folder));
        // The journal is removed only after the last new file is in place: until then a crash
        // means the old files.
        EXPECT_EQ(folderSnapshot(folder), before);
        // Put the staging folder back for the next round.
        for (const FileSwapEntry &entry : entries) {
            if (!QFileInfo::exists(entry.newPath)) {
                ASSERT_TRUE(writeFile(entry.newPath, "new " + entry.name.toLatin1()));
            }
        }
    }
}

TEST_F(FileSwapTest, RecoveryDeletesWhatAFinishedSwapOrAnUnfinishedCopyLeft)
{
    ASSERT_TRUE(writeFile(folder + QStringLiteral("a.edb.swap-old"), "old a"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("b.edb.swap-new"), "half"));
    ASSERT_TRUE(recoverFileSwap(folder));
    EXPECT_EQ(folderSnapshot(folder).keys(),
              QStringList({QStringLiteral("a.edb"), QStringLiteral("b.edb"), QStringLiteral("other.txt")}));
}

// A folder as kills leave it: a new table cut short while the engine wrote it under its temporary
// name, new files never swapped in, a journal QSaveFile was still writing, and an old file that a
// finished swap did not get to delete. Files of other kinds stay.
TEST_F(FileSwapTest, RecoveryDeletesEveryLeftoverOfAKilledPreparation)
{
    const QStringList leftovers{
        QStringLiteral("a.edb.swap-new.tmp-0123456789abcdef"), QStringLiteral("销售详细.edb.swap-new.tmp-fedcba9876543210"),
        QStringLiteral("销售详细.edb.swap-new"),                QStringLiteral("c.ini.swap-new"),
        Paths::swapJournalName() + QStringLiteral(".aB3dE9"),    QStringLiteral("b.edb.swap-old"),
    };
    const QStringList strangers{
        QStringLiteral("a.edb.tmp-0123456789abcdef"),      // the table's own rewrite: the engine's to clear
        QStringLiteral("a.edb.swap-new.tmp-notmine"),      // not the engine's name
        QStringLiteral("a.edb.swap-new.tmp-0123456789ABCDEF"),
        Paths::swapJournalName() + QStringLiteral(".toolong"),
        QStringLiteral("notes.swap-new.txt"),
    };
    for (const QString &name : leftovers + strangers)
        ASSERT_TRUE(writeFile(folder + name, "left"));
    const auto before = folderSnapshot(folder);

    ASSERT_TRUE(recoverFileSwap(folder));
    auto expected = before;
    for (const QString &name : leftovers)
        expected.remove(name);
    EXPECT_EQ(folderSnapshot(folder), expected);

    // A swap runs in the cleared folder.
    EXPECT_EQ(swapFiles(folder, entries), SwapResult::Done);
}

// While a swap is unsettled its journal and the old files it set aside are all that can undo it:
// a recovery that cannot put an old file back deletes nothing at all, and no new swap overwrites
// the journal.
TEST_F(FileSwapTest, APendingJournalKeepsEverythingItNeeds)
{
    ASSERT_EQ(swapFiles(folder, entries, faultAt({SwapStep::PutNew, 1}, FaultAction::Abandon)), SwapResult::Abandoned);
    // b's old file is set aside and its place empty; a finished earlier swap left c's old file.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("c.ini.swap-old"), "older c"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("b.edb.swap-new.tmp-0123456789abcdef"), "half"));
    // Something stands in b's place that the old file cannot be renamed over.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("b.edb/inside")));
    const auto stuck = folderSnapshot(folder);
    ASSERT_TRUE(stuck.contains(Paths::swapJournalName()));
    ASSERT_TRUE(stuck.contains(QStringLiteral("b.edb.swap-old")));

    const SwapRecovery recovery = recoverFileSwap(folder);
    EXPECT_FALSE(recovery);
    EXPECT_EQ(recovery.stuckName, QStringLiteral("b.edb"));
    auto expected = stuck;
    // a went back before b failed; nothing was deleted.
    expected.remove(QStringLiteral("a.edb.swap-old"));
    expected[QStringLiteral("a.edb")] = "old a";
    EXPECT_EQ(folderSnapshot(folder), expected);

    // Another swap into the folder is refused without a change.
    std::vector<FileSwapEntry> other{{staging + QStringLiteral("c.ini"), QStringLiteral("c.ini")}};
    EXPECT_EQ(swapFiles(folder, other), SwapResult::RolledBack);
    EXPECT_EQ(folderSnapshot(folder), expected);

    // Once the obstacle is gone the swap is undone and the leftovers follow.
    ASSERT_TRUE(QDir(folder + QStringLiteral("b.edb")).removeRecursively());
    ASSERT_TRUE(recoverFileSwap(folder));
    EXPECT_EQ(folderSnapshot(folder), oldFolder());
}

// A new file of a name the folder did not have before must go too; where it cannot, the swap
// stays pending under that name.
TEST_F(FileSwapTest, ANewFileThatCannotBeRemovedKeepsTheSwapPending)
{
    ASSERT_EQ(swapFiles(folder, entries, faultAt({SwapStep::RemoveJournal, -1}, FaultAction::Abandon)),
              SwapResult::Abandoned);
    // Something that no plain removal takes stands where the new c.ini went.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("c.ini")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("c.ini/inside")));

    const SwapRecovery recovery = recoverFileSwap(folder);
    EXPECT_FALSE(recovery);
    EXPECT_EQ(recovery.stuckName, QStringLiteral("c.ini"));
    EXPECT_TRUE(QFileInfo::exists(folder + Paths::swapJournalName()));

    ASSERT_TRUE(QDir(folder + QStringLiteral("c.ini")).removeRecursively());
    EXPECT_TRUE(recoverFileSwap(folder));
    EXPECT_EQ(folderSnapshot(folder), oldFolder());
}

// A failed swap whose undo is refused in turn keeps its journal: the old file it set aside would
// otherwise pass for a finished swap's leftover and be deleted by the next recovery.
TEST_F(FileSwapTest, ARollBackThatCannotPutAnOldFileBackLeavesTheSwapPending)
{
    const auto before = folderSnapshot(folder);
    const auto obstruct = [this](SwapStep step, int entry) {
        if (step != SwapStep::SetAsideOld || entry != 1)
            return FaultAction::Proceed;
        // a's new file can go nowhere, and its old one not back over what now stands in a's place.
        EXPECT_TRUE(QDir(staging).removeRecursively());
        EXPECT_TRUE(QFile::remove(folder + QStringLiteral("a.edb")));
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("a.edb/inside")));
        return FaultAction::Fail;
    };
    EXPECT_EQ(swapFiles(folder, entries, obstruct), SwapResult::Unsettled);
    EXPECT_EQ(folderSnapshot(folder).value(QStringLiteral("a.edb.swap-old")), QByteArray("old a"));
    EXPECT_FALSE(recoverFileSwap(folder));
    EXPECT_EQ(folderSnapshot(folder).value(QStringLiteral("a.edb.swap-old")), QByteArray("old a"));

    ASSERT_TRUE(QDir(folder + QStringLiteral("a.edb")).removeRecursively());
    ASSERT_TRUE(recoverFileSwap(folder));
    EXPECT_EQ(folderSnapshot(folder), before);
}

TEST_F(FileSwapTest, AnUnreadableJournalKeepsTheFolderAsItIs)
{
    ASSERT_EQ(swapFiles(folder, entries, faultAt({SwapStep::PutNew, 1}, FaultAction::Abandon)), SwapResult::Abandoned);
    ASSERT_TRUE(QFile::rename(folder + Paths::swapJournalName(), folder + QStringLiteral("saved-journal")));
    // The journal's place holds a folder, or a FIFO that no program writes to (reading it would
    // wait for ever): nothing says which old files to put back.
    const std::function<bool(const QString &)> blockers[] = {
        [](const QString &path) { return QDir().mkpath(path + QStringLiteral("/x")); },
        [](const QString &path) { return FifoWatchdog::make(path); },
    };
    for (const auto &block : blockers) {
        ASSERT_TRUE(block(folder + Paths::swapJournalName()));
        const auto before = folderSnapshot(folder);
        const FifoWatchdog watchdog(folder + Paths::swapJournalName());
        const SwapRecovery recovery = recoverFileSwap(folder);
        EXPECT_FALSE(watchdog.fired());
        EXPECT_FALSE(recovery);
        EXPECT_TRUE(recovery.stuckName.isEmpty());
        EXPECT_EQ(folderSnapshot(folder), before);
        ASSERT_TRUE(QDir(folder + Paths::swapJournalName()).removeRecursively() || QFile::remove(folder + Paths::swapJournalName()));
    }
}

TEST_F(FileSwapTest, AJournalNamesOnlyFilesOfItsOwnFolder)
{
    const QString outside = dir.path() + QStringLiteral("/outside.txt");
    ASSERT_TRUE(writeFile(outside, "keep me"));
    ASSERT_TRUE(writeFile(folder + Paths::swapJournalName(), "0\t../outside.txt\n0\tc.ini\n"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("c.ini"), "new"));
    ASSERT_TRUE(recoverFileSwap(folder));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("c.ini")));
    EXPECT_FALSE(QFileInfo::exists(folder + Paths::swapJournalName()));
}

} // namespace
