// The archive writer's parts ("<name>.zip.part-<hex>"): a writer killed at any moment leaves the
// archive that was there or the new one, whole, and the next writer in that folder removes the
// part it left; a part that a live writer holds stays.

#include "shell/core/zip_archive.h"

#include "account_files.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList partsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.part-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// The bytes of every entry of an archive that opens and reads back whole (each entry's checksum
// checked), by name; nothing for anything less.
std::optional<QMap<QString, QByteArray>> wholeArchive(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return std::nullopt;
    QMap<QString, QByteArray> entries;
    bool whole = true;
    for (zip_int64_t i = 0; whole && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        whole = file && zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0;
        QByteArray bytes(whole ? qsizetype(stat.size) : 0, '\0');
        whole = whole && zip_fread(file, bytes.data(), zip_uint64_t(bytes.size())) == zip_int64_t(bytes.size());
        // Closing checks the checksum.
        whole = file && zip_fclose(file) == 0 && whole;
        entries.insert(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)), bytes);
    }
    zip_discard(archive);
    return whole ? std::optional(entries) : std::nullopt;
}

class ArchivePartsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString source;
    QString backups;
    QString archive;

    void SetUp() override
    {
        source = dir.path() + QStringLiteral("/张三/");
        backups = dir.path() + QStringLiteral("/自动备份/张三/");
        archive = backups + QStringLiteral("2016年8月3日.zip");
        ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(backups));
        // A table large enough to be stored, and one deflated: writing the archive takes a while.
        QByteArray stored(6 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < stored.size(); i += 4)
            *reinterpret_cast<quint32 *>(stored.data() + i) = QRandomGenerator::global()->generate();
        ASSERT_TRUE(writeFile(source + QStringLiteral("销售详细.edb"), stored));
        QByteArray text;
        for (int i = 0; i < 40000; ++i)
            text += "行" + QByteArray::number(i) + "\r\n";
        ASSERT_TRUE(writeFile(source + QStringLiteral("进货详细.edb"), text));
    }
};

TEST_F(ArchivePartsTest, TheNextWriterRemovesThePartsOfKilledWritersOnly)
{
    const QStringList stale{
        QStringLiteral("2016年8月2日.zip.part-0123456789abcdef"),
        QStringLiteral("备份.zip.part-fedcba9876543210"),
        // What libzip itself wrote beside a part while it still wrote through a file of its own.
        QStringLiteral("2016年8月1日.zip.part-0123456789abcdef.aB3dE9"),
    };
    const QStringList strangers{
        QStringLiteral("2016年8月2日.zip"),
        QStringLiteral("a.zip.part-0123"),
        QStringLiteral("a.zip.part-0123456789ABCDEF"),
        QStringLiteral("a.xlsx.part-0123456789abcdef"),
        QStringLiteral("a.zip.part-0123456789abcdef.toolong"),
        QStringLiteral("说明.txt"),
    };
    const QString held = QStringLiteral("2016年7月1日.zip.part-00000000000000aa");
    for (const QString &name : stale + strangers + QStringList{held})
        ASSERT_TRUE(writeFile(backups + name, "left"));
    // Another ledger is writing that one.
    const int lock = ::open(QFile::encodeName(backups + held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    ASSERT_EQ(compressFolder(source, archive), ZipResult::Success);
    QStringList expected = strangers + QStringList{held, QStringLiteral("2016年8月3日.zip")};
    QStringList found = QDir(backups).entryList(QDir::Files | QDir::Hidden);
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
    ::close(lock);
    ASSERT_EQ(compressFolder(source, archive), ZipResult::Success);
    EXPECT_FALSE(QFileInfo::exists(backups + held));
}

// Two ledgers back up into one folder at the same time: neither takes the other's part.
TEST_F(ArchivePartsTest, AWriterLeavesTheLivePartOfAnotherAlone)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool mayGoOn = false;
    ZipResult firstResult = ZipResult::Failure;
    std::thread first([&] {
        firstResult = compressFolder(source, archive, [&](int, const QString &) {
            std::unique_lock lock(mutex);
            writing = true;
            changed.notify_all();
            changed.wait(lock, [&] { return mayGoOn; });
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return writing; });
    }
    const QStringList livePart = partsIn(backups);
    ASSERT_EQ(livePart.size(), 1);

    const QString other = backups + QStringLiteral("备份.zip");
    EXPECT_EQ(compressFolder(source, other), ZipResult::Success);
    EXPECT_EQ(partsIn(backups), livePart);
    {
        std::lock_guard lock(mutex);
        mayGoOn = true;
    }
    changed.notify_all();
    first.join();
    EXPECT_EQ(firstResult, ZipResult::Success);
    EXPECT_TRUE(partsIn(backups).isEmpty());
    EXPECT_TRUE(wholeArchive(archive));
    EXPECT_TRUE(wholeArchive(other));
}

// A writer process killed at random moments, again and again: the archive is always the one that
// was there or a new one, whole, and the next backup leaves no part behind.
TEST_F(ArchivePartsTest, AKilledWriterLeavesAWholeArchiveAndTheNextOneClearsUp)
{
    const QString marker = source + QStringLiteral("程序配置.ini");
    ASSERT_TRUE(writeFile(marker, "round 0"));
    ASSERT_EQ(compressFolder(source, archive), ZipResult::Success);
    std::mt19937 random(20160803);
    int partsLeft = 0;
    for (int round = 1; round <= 30; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(writeFile(marker, "round " + QByteArray::number(round)));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Backs up until killed (or, should the parent die first, for a few seconds).
            for (int i = 0; i < 200; ++i) {
                if (compressFolder(source, archive) != ZipResult::Success)
                    _exit(2);
            }
            _exit(0);
        }
        usleep(useconds_t(random() % 120000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);

        const auto left = wholeArchive(archive);
        ASSERT_TRUE(left) << "the archive is not whole";
        const QByteArray was = left->value(QStringLiteral("程序配置.ini"));
        EXPECT_TRUE(was == "round " + QByteArray::number(round) || was == "round " + QByteArray::number(round - 1))
            << was.constData();
        EXPECT_EQ(left->value(QStringLiteral("销售详细.edb")), folderSnapshot(source).value(QStringLiteral("销售详细.edb")));
        partsLeft += int(partsIn(backups).size());
        EXPECT_LE(partsIn(backups).size(), 1);

        // The next backup: the new archive, and nothing else.
        ASSERT_EQ(compressFolder(source, archive), ZipResult::Success);
        EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("2016年8月3日.zip")});
        ASSERT_TRUE(wholeArchive(archive));
        EXPECT_EQ(wholeArchive(archive)->value(QStringLiteral("程序配置.ini")), "round " + QByteArray::number(round));
    }
    // Most kills land while a part is being written.
    EXPECT_GT(partsLeft, 5);
}

} // namespace
