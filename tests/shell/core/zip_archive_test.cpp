/*
 * Exercises compressFolder, extractArchive and isSafeEntryName. Each fixture test builds a source
 * folder, an extraction target and an archive path with non-ASCII names under a fresh temporary
 * directory. Archives are made either by compressFolder or by hand through libzip in writeArchive,
 * which can forge unsafe names, symlinks and oversized entries. Some tests then patch the
 * archive's bytes to truncate, damage or misstate entries. Extraction takes only the names in
 * rules.acceptedNames. The tests check both the refusal reported and that a refused archive leaves
 * the target empty.
 */
#include "shell/core/zip_archive.h"

#include "account_files.h"
#include "tests/support/fifo_watchdog.h"

#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One entry of a hand-made archive.
struct Entry {
    // Stored as given, flagged UTF-8, so names such as "../x" or "C:x" reach the archive
    // unchanged.
    QString name;
    // Entry contents. For a symlink entry, these bytes are the link target.
    QByteArray bytes;
    // When set, the entry is marked as a Unix symlink through its external attributes.
    bool symlink = false;
};

// Writes an archive with exactly these entries (names as given, UTF-8 flagged).
bool writeArchive(const QString &path, const std::vector<Entry> &entries)
{
    // Filled by zip_open with a libzip error code, but only the null return is acted on.
    int error = 0;
    // ZIP_TRUNCATE replaces any archive already at the path, so a test can rewrite the same
    // archive case after case.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // libzip keeps the buffers until zip_close.
    std::vector<QByteArray> keep;
    for (const Entry &entry : entries) {
        // Each entry's bytes are held in keep, which outlives the loop until zip_close reads them.
        keep.push_back(entry.bytes);
        // The last argument 0 tells libzip not to free the buffer, since keep owns it.
        zip_source_t *source = zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A failed add does not take the source, so it is freed here. zip_discard then drops the
        // archive without writing anything.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (entry.symlink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    // Nothing is written until zip_close, so a close failure means no usable archive.
    return zip_close(archive) == 0;
}

// Permission bits of a file, or 0 if stat fails. This lets a missing file fail a mode comparison
// instead of the test crashing.
unsigned modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    // A fresh temporary directory per test, so no archive or extracted file carries over.
    QTemporaryDir dir;
    QString source;
    QString target;
    QString archive;
    ExtractRules rules;

    void SetUp() override
    {
        // Chinese folder and archive names check that paths are encoded correctly both ways.
        source = dir.path() + QStringLiteral("/源/");
        target = dir.path() + QStringLiteral("/解压/");
        archive = dir.path() + QStringLiteral("/备份.zip");
        ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(target));
        // Only these plain names are extracted; anything else in an archive is passed over.
        rules.acceptedNames = {QStringLiteral("销售详细.edb"), QStringLiteral("程序配置.ini")};
    }

    // Extracts the fixture's archive into the fixture's target under the current rules.
    ExtractOutcome extract() { return extractArchive(archive, target, rules); }
};

TEST_F(ZipArchiveTest, RoundTripKeepsEveryFileByteForByteUnderItsPlainName)
{
    QByteArray big;
    // 300000 bytes that cycle through all values 0 to 250 in a scrambled order, because 7919 is
    // not a multiple of the prime 251. The file is large enough for progress to be reported more
    // than once.
    for (int i = 0; i < 300000; ++i)
        big.append(char((i % 251) * 7919 % 251));
    ASSERT_TRUE(writeFile(source + QStringLiteral("销售详细.edb"), big));
    ASSERT_TRUE(writeFile(source + QStringLiteral("程序配置.ini"), "[数据备份]\r\n"));
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("sub")));
    // A file inside a subfolder, expected not to come back out of the archive.
    ASSERT_TRUE(writeFile(source + QStringLiteral("sub/inner.txt"), "not taken"));

    std::vector<int> percents;
    QStringList files;
    // The progress callback receives a percentage and the file being packed.
    ASSERT_EQ(compressFolder(source, archive, [&](int p, const QString &f) { percents.push_back(p); files << f; }),
              ZipResult::Success);
    // The archive is created readable by its owner only.
    EXPECT_EQ(modeOf(archive), 0600u);
    ASSERT_FALSE(percents.empty());
    // Progress never goes backwards and finishes at 100.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(files.contains(QStringLiteral("销售详细.edb")));
    // No temporary file is left beside the archive.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("备份.zip")});

    const ExtractOutcome out = extract();
    ASSERT_EQ(out.result, ZipResult::Success);
    QMap<QString, QByteArray> expected = folderSnapshot(source);
    // The source snapshot lists the subfolder as "sub/"; the subfolder is removed from the
    // expectation because it is not expected in the target.
    expected.remove(QStringLiteral("sub/"));
    EXPECT_EQ(folderSnapshot(target), expected);
    // Extracted files also get owner-only permissions.
    EXPECT_EQ(modeOf(target + QStringLiteral("销售详细.edb")), 0600u);
}

// Only regular files go into an archive: a FIFO in the folder (reading it would wait for a writer
// that never comes) is passed over, and a file beyond its name's bound is left out and named.
TEST_F(ZipArchiveTest, FifosAndFilesBeyondTheirBoundStayOut)
{
    ASSERT_TRUE(writeFile(source + QStringLiteral("销售详细.edb"), "table"));
    ASSERT_TRUE(writeFile(source + QStringLiteral("程序配置.ini"), QByteArray(1001, ' ')));
    // FifoWatchdog records whether anything blocked on the FIFO, which fired() reports at the end.
    ASSERT_TRUE(FifoWatchdog::make(source + QStringLiteral("管道")));
    const FifoWatchdog watchdog(source + QStringLiteral("管道"));
    CompressRules bounds;
    // 1001 bytes against a bound of 1000 for this one name.
    bounds.maxBytesOfName.insert(QStringLiteral("程序配置.ini"), 1000);
    QStringList leftOut;
    // The arguments are no progress callback, the default rename step, the bounds, and a list that
    // receives the names left out.
    ASSERT_EQ(compressFolder(source, archive, {}, {}, bounds, &leftOut), ZipResult::Success);
    EXPECT_EQ(leftOut, QStringList{QStringLiteral("程序配置.ini")});
    // Even with the FIFO's name accepted, only the table comes out, which shows the FIFO never
    // went into the archive.
    rules.acceptedNames << QStringLiteral("管道");
    const ExtractOutcome out = extract();
    ASSERT_EQ(out.result, ZipResult::Success);
    EXPECT_EQ(out.extracted, QStringList{QStringLiteral("销售详细.edb")});

    // At its bound it goes in.
    ASSERT_TRUE(writeFile(source + QStringLiteral("程序配置.ini"), QByteArray(1000, ' ')));
    leftOut.clear();
    ASSERT_EQ(compressFolder(source, archive, {}, {}, bounds, &leftOut), ZipResult::Success);
    EXPECT_TRUE(leftOut.isEmpty());
    EXPECT_FALSE(watchdog.fired());
}

TEST_F(ZipArchiveTest, AFailedRenameKeepsTheArchiveThatWasThere)
{
    ASSERT_TRUE(writeFile(source + QStringLiteral("程序配置.ini"), "new"));
    ASSERT_TRUE(writeFile(archive, "the good old archive"));
    // The fourth argument stands for the final rename; returning false makes it fail after the new
    // archive has been written aside.
    EXPECT_EQ(compressFolder(source, archive, {}, [] { return false; }), ZipResult::Failure);
    // The old archive keeps its bytes, and the list below shows the aside file was removed.
    EXPECT_EQ(folderSnapshot(dir.path()).value(QStringLiteral("备份.zip")), QByteArray("the good old archive"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("备份.zip")});
}

TEST_F(ZipArchiveTest, BadArgumentsAndUnwritableTargets)
{
    // An empty or missing source folder is a bad argument. A target in a folder that does not
    // exist is a plain failure.
    EXPECT_EQ(compressFolder(QString(), archive), ZipResult::BadArguments);
    EXPECT_EQ(compressFolder(source + QStringLiteral("missing"), archive), ZipResult::BadArguments);
    EXPECT_EQ(compressFolder(source, dir.path() + QStringLiteral("/no/such/folder/a.zip")), ZipResult::Failure);
    EXPECT_EQ(extractArchive(archive, QString(), rules).result, ZipResult::BadArguments);
    EXPECT_EQ(extractArchive(QString(), target, rules).result, ZipResult::BadArguments);
}

TEST_F(ZipArchiveTest, UnsafeOrBrokenArchivesAreRefusedBeforeAnythingIsWritten)
{
    // 8 MiB of zeros compresses to a small entry that inflates far past the 1 MiB bound set below.
    QByteArray zeros(8 * 1024 * 1024, '\0');
    const struct {
        const char *what;
        std::vector<Entry> entries;
        ExtractRefusal refusal;
    } cases[] = {
        {"zip slip", {{QStringLiteral("../销售详细.edb"), "x"}}, ExtractRefusal::UnsafeEntry},
        {"deep zip slip", {{QStringLiteral("a/../../程序配置.ini"), "x"}}, ExtractRefusal::UnsafeEntry},
        {"absolute", {{QStringLiteral("/tmp/销售详细.edb"), "x"}}, ExtractRefusal::UnsafeEntry},
        {"backslash absolute", {{QStringLiteral("\\销售详细.edb"), "x"}}, ExtractRefusal::UnsafeEntry},
        {"drive", {{QStringLiteral("C:销售详细.edb"), "x"}}, ExtractRefusal::UnsafeEntry},
        {"symlink", {{QStringLiteral("销售详细.edb"), "/etc/passwd", true}}, ExtractRefusal::UnsafeEntry},
        {"symlink after a good entry",
         {{QStringLiteral("程序配置.ini"), "ok"}, {QStringLiteral("x"), "/etc", true}},
         ExtractRefusal::UnsafeEntry},
        {"bomb", {{QStringLiteral("销售详细.edb"), zeros}}, ExtractRefusal::TooLarge},
    };
    rules.maxFileBytes = 1024 * 1024;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeArchive(archive, c.entries));
        const ExtractOutcome out = extract();
        EXPECT_EQ(out.result, ZipResult::Failure);
        EXPECT_EQ(out.refusal, c.refusal);
        // Checked for every case: a refused archive writes nothing at all.
        EXPECT_TRUE(folderSnapshot(target).isEmpty());
    }
}

TEST_F(ZipArchiveTest, TheTotalIsBoundedToo)
{
    // Each 800-byte entry is under the 1000 per-file bound, but together they make 1600, which is
    // over the 1500 total.
    rules.maxFileBytes = 1000;
    rules.maxTotalBytes = 1500;
    ASSERT_TRUE(writeArchive(archive, {{QStringLiteral("销售详细.edb"), QByteArray(800, 'a')},
                                       {QStringLiteral("程序配置.ini"), QByteArray(800, 'b')}}));
    EXPECT_EQ(extract().refusal, ExtractRefusal::TooLarge);
}

TEST_F(ZipArchiveTest, OtherPlainNamesAreSkippedAndADuplicateIsRefused)
{
    // Only exact accepted names at the archive root are taken: a matching name inside "sub/" is
    // skipped, not flattened.
    ASSERT_TRUE(writeArchive(archive, {{QStringLiteral("说明.txt"), "skip"},
                                       {QStringLiteral("sub/销售详细.edb"), "skip too"},
                                       {QStringLiteral("程序配置.ini"), "taken"}}));
    ExtractOutcome out = extract();
    ASSERT_EQ(out.result, ZipResult::Success);
    EXPECT_EQ(out.extracted, QStringList{QStringLiteral("程序配置.ini")});
    EXPECT_EQ(folderSnapshot(target).keys(), QStringList{QStringLiteral("程序配置.ini")});

    // The same name twice: made by renaming a second entry byte for byte.
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    // "inj" and "ini" have the same UTF-8 length, so replacing the name keeps every header offset
    // valid.
    ASSERT_TRUE(writeArchive(archive, {{QStringLiteral("程序配置.ini"), "one"}, {QStringLiteral("程序配置.inj"), "two"}}));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Renames both the local header and the central directory copy, giving two entries with one
    // name.
    bytes.replace(QStringLiteral("程序配置.inj").toUtf8(), QStringLiteral("程序配置.ini").toUtf8());
    ASSERT_TRUE(writeFile(archive, bytes));
    out = extract();
    EXPECT_EQ(out.result, ZipResult::Failure);
    // libzip may already refuse to open the archive, or the extractor finds the duplicate; either
    // is a failure that writes nothing.
    EXPECT_TRUE(out.refusal == ExtractRefusal::DuplicateEntry || out.refusal == ExtractRefusal::NotAnArchive);
    EXPECT_TRUE(folderSnapshot(target).isEmpty());
}

TEST_F(ZipArchiveTest, NotAZipTruncatedOrDamaged)
{
    ASSERT_TRUE(writeFile(archive, "这不是压缩包"));
    EXPECT_EQ(extract().refusal, ExtractRefusal::NotAnArchive);

    QByteArray data;
    for (int i = 0; i < 20000; ++i)
        data.append(char(i * 31 % 253));
    ASSERT_TRUE(writeArchive(archive, {{QStringLiteral("销售详细.edb"), data}}));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    // Cutting the archive in half loses the central directory at its end, so it is not read as an
    // archive at all.
    ASSERT_TRUE(writeFile(archive, whole.left(whole.size() / 2)));
    EXPECT_EQ(extract().refusal, ExtractRefusal::NotAnArchive);

    QByteArray damaged = whole;
    damaged[200] = char(damaged[200] ^ 0x55); // inside the compressed data
    ASSERT_TRUE(writeFile(archive, damaged));
    const ExtractOutcome out = extract();
    EXPECT_EQ(out.result, ZipResult::Failure);
    // The archive still opens, but the entry fails to inflate or fails its CRC, which is reported
    // per entry.
    EXPECT_EQ(out.refusal, ExtractRefusal::DamagedEntry);
}

TEST_F(ZipArchiveTest, ASingleNameHasItsOwnBound)
{
    rules.maxBytesOfName.insert(QStringLiteral("程序配置.ini"), 1000);
    // The table is well within its own bound; the settings file one byte over or at its bound.
    ASSERT_TRUE(writeArchive(archive, {{QStringLiteral("销售详细.edb"), QByteArray(5000, 'a')},
                                       {QStringLiteral("程序配置.ini"), QByteArray(1001, ' ')}}));
    ExtractOutcome out = extract();
    EXPECT_EQ(out.refusal, ExtractRefusal::TooLarge);
    // The refusal names the entry that broke its bound.
    EXPECT_EQ(out.entryName, QStringLiteral("程序配置.ini"));
    EXPECT_TRUE(folderSnapshot(target).isEmpty());

    ASSERT_TRUE(writeArchive(archive, {{QStringLiteral("销售详细.edb"), QByteArray(5000, 'a')},
                                       {QStringLiteral("程序配置.ini"), QByteArray(1000, ' ')}}));
    out = extract();
    ASSERT_EQ(out.result, ZipResult::Success);
    // At exactly 1000 bytes the settings file passes, alongside the 5000-byte table.
    EXPECT_EQ(folderSnapshot(target).value(QStringLiteral("程序配置.ini")).size(), 1000);
}

// The directory may state a small size for an entry that inflates to far more: what comes out is
// bounded by itself, and nothing beyond the bound reaches the disk.
TEST_F(ZipArchiveTest, AnEntryThatInflatesBeyondItsStatedSizeIsStoppedAtTheBound)
{
    rules.maxBytesOfName.insert(QStringLiteral("程序配置.ini"), 1000);
    ASSERT_TRUE(writeArchive(archive, {{QStringLiteral("程序配置.ini"), QByteArray(100000, ' ')}}));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The uncompressed size in the local header (offset 22) and in the central directory (24).
    const auto statedSize = [&bytes](const char *signature, qsizetype at) {
        const qsizetype header = bytes.indexOf(QByteArray(signature, 4));
        // Both headers must be found; otherwise the lie would be incomplete.
        ASSERT_GE(header, 0);
        const char small[4] = {10, 0, 0, 0};
        bytes.replace(header + at, 4, small, 4);
    };
    statedSize("PK\x03\x04", 22);
    statedSize("PK\x01\x02", 24);
    ASSERT_TRUE(writeFile(archive, bytes));

    const ExtractOutcome out = extract();
    EXPECT_EQ(out.result, ZipResult::Failure);
    EXPECT_TRUE(out.refusal == ExtractRefusal::TooLarge || out.refusal == ExtractRefusal::DamagedEntry);
    // Whether the bound is caught while inflating or as a size mismatch, at most 1000 bytes of the
    // entry reach the disk.
    EXPECT_LE(folderSnapshot(target).value(QStringLiteral("程序配置.ini")).size(), 1000);
}

TEST(ZipEntryNameTest, SafeNames)
{
    const std::pair<const char16_t *, bool> cases[] = {
        {u"销售详细.edb", true}, {u"a/b.txt", true}, {u"dir/", true}, {u"", false}, {u"..", false},
        {u"a/../b", false}, {u"a\\..\\b", false}, {u"/a", false}, {u"\\a", false}, {u"C:a", false},
        {u"./a", false}, {u"a//b", false}, {u"..a", true},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(isSafeEntryName(QString::fromUtf16(name)), safe) << QString::fromUtf16(name).toStdString();
}

} // namespace
