#include "shell/core/file_swap.h"

#include "account_files.h"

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

TEST_F(FileSwapTest, AJournalNamesOnlyFilesOfItsOwnFolder)
{
    const QString outside = dir.path() + QStringLiteral("/outside.txt");
    ASSERT_TRUE(writeFile(outside, "keep me"));
    ASSERT_TRUE(writeFile(folder + fileSwapJournalName(), "0\t../outside.txt\n0\tc.ini\n"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("c.ini"), "new"));
    ASSERT_TRUE(recoverFileSwap(folder));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("c.ini")));
    EXPECT_FALSE(QFileInfo::exists(folder + fileSwapJournalName()));
}

} // namespace
