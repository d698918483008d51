#include "shell/core/zip_archive.h"

#include "common/engine/table_file.h"
#include "common/text/gbk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 ReadChunk = 256 * 1024;

struct ArchiveCloser {
    void operator()(zip_t *archive) const
    {
        if (archive)
            zip_discard(archive);
    }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t *file) const
    {
        if (file)
            zip_fclose(file);
    }
};

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool syncFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ::fsync(file.handle()) == 0;
}

// Syncing a large file takes a while: the progress is repeated meanwhile.
bool syncFileReporting(const QString &path, const ZipProgress &progress, int percent, const QString &fileName)
{
    return runWhileTicking([path] { return syncFile(path); },
                           progress ? std::function<void()>([&] { progress(percent, fileName); })
                                    : std::function<void()>());
}

// Names written by this program carry the UTF-8 flag; archives made elsewhere on a Chinese
// system hold GBK names without it.
QString entryName(zip_t *archive, zip_uint64_t index)
{
    const char *raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const char *strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    if (!raw)
        return QString();
    const QByteArray bytes(raw);
    if (strict && bytes == QByteArray(strict))
        return QString::fromUtf8(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    return gbk::decode(bytes);
}

bool isSymbolicLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Files larger than this go into the archive uncompressed.
constexpr qint64 StoredAbove = 1024 * 1024;

// How often progress is reported at least while the percentage stands still.
constexpr qint64 ProgressIntervalMs = 100;

struct ProgressState {
    const ZipProgress *progress = nullptr;
    QStringList names;
    std::vector<qint64> sizes; // of each entry, for a percentage by bytes
    qint64 total = 0;
    int lastPercent = -1;
    int lastFile = -1;
    QElapsedTimer sinceReport;
};

void reportCompression(zip_t *, double done, void *state)
{
    auto *s = static_cast<ProgressState *>(state);
    if (!s->progress || !*s->progress || s->names.isEmpty())
        return;
    // libzip gives every entry an equal share of the range, in index order; the bytes behind
    // that share differ, so the percentage is taken from the bytes.
    const double position = std::clamp(done, 0.0, 1.0) * double(s->names.size());
    const int file = std::min(int(s->names.size()) - 1, int(position));
    qint64 bytes = 0;
    for (int i = 0; i < file; ++i)
        bytes += s->sizes[std::size_t(i)];
    bytes += qint64((position - file) * double(s->sizes[std::size_t(file)]));
    const int percent = s->total > 0 ? int(std::min<qint64>(bytes * 100 / s->total, 100)) : 100;
    if (percent == s->lastPercent && file == s->lastFile && s->sinceReport.isValid()
        && s->sinceReport.elapsed() < ProgressIntervalMs)
        return;
    s->lastPercent = percent;
    s->lastFile = file;
    s->sinceReport.start();
    (*s->progress)(percent, s->names[file]);
}

QString temporaryArchivePath(const QString &archivePath)
{
    return archivePath + QStringLiteral(".part-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

qint64 ExtractRules::maxBytesOf(const QString &name) const
{
    return std::min(maxFileBytes, maxBytesOfName.value(name, maxFileBytes));
}

bool runWhileTicking(const std::function<bool()> &work, const std::function<void()> &tick)
{
    if (!tick)
        return work();
    std::future<bool> running = std::async(std::launch::async, work);
    while (running.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        tick();
    return running.get();
}

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    if (name.size() >= 2 && name[1] == u':')
        return false;
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // A trailing separator (a folder entry) leaves one empty last part.
        if (part == u".." || part == u"." || (part.isEmpty() && i + 1 != parts.size()))
            return false;
    }
    return true;
}

ZipResult compressFolder(const QString &folder, const QString &archivePath, const ZipProgress &progress,
                         const std::function<bool()> &beforeRename)
{
    if (folder.isEmpty() || archivePath.isEmpty() || !QFileInfo(folder).isDir())
        return ZipResult::BadArguments;

    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                                                  QDir::Name);
    const QString tempPath = temporaryArchivePath(archivePath);
    int error = 0;
    ArchivePtr archive(zip_open(native(tempPath).constData(), ZIP_CREATE | ZIP_EXCL, &error));
    if (!archive)
        return ZipResult::Failure;

    ProgressState state;
    state.progress = &progress;
    for (const QFileInfo &file : files) {
        zip_source_t *source = zip_source_file_create(native(file.absoluteFilePath()).constData(), 0, -1, nullptr);
        if (!source)
            return ZipResult::Failure;
        const QByteArray name = file.fileName().toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return ZipResult::Failure;
        }
        // A protected table is as good as random bytes: deflating it costs seconds and saves
        // nothing, so large files are stored.
        if (file.size() > StoredAbove && zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            return ZipResult::Failure;
        state.names << file.fileName();
        state.sizes.push_back(file.size());
        state.total += file.size();
    }
    zip_register_progress_callback_with_state(archive.get(), 0.0002, reportCompression, nullptr, &state);

    const auto removeTemp = [&] {
        QFile::remove(tempPath);
        return ZipResult::Failure;
    };
    // An archive of an empty folder has no entries; libzip writes no file for it, so write an
    // empty end record ourselves.
    if (files.isEmpty()) {
        archive.reset();
        QFile empty(tempPath);
        static const char endRecord[22] = {'P', 'K', 5, 6};
        if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly) || empty.write(endRecord, 22) != 22)
            return removeTemp();
        empty.close();
    } else {
        zip_t *open = archive.release();
        if (zip_close(open) != 0) {
            zip_discard(open);
            return removeTemp();
        }
    }
    const QString lastName = state.names.isEmpty() ? QString() : state.names.back();
    if (progress)
        progress(100, lastName);
    if (!QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner)
        || !syncFileReporting(tempPath, progress, 100, lastName))
        return removeTemp();
    if (beforeRename && !beforeRename())
        return removeTemp();
    if (std::rename(native(tempPath).constData(), native(archivePath).constData()) != 0)
        return removeTemp();
    syncFolderOf(archivePath);
    return ZipResult::Success;
}

ExtractOutcome extractArchive(const QString &archivePath, const QString &targetFolder, const ExtractRules &rules,
                              const ZipProgress &progress)
{
    ExtractOutcome outcome;
    if (archivePath.isEmpty() || targetFolder.isEmpty() || !QFileInfo(targetFolder).isDir()) {
        outcome.result = ZipResult::BadArguments;
        return outcome;
    }
    const auto refuse = [&outcome](ExtractRefusal why, const QString &entry = QString()) {
        outcome.result = ZipResult::Failure;
        outcome.refusal = why;
        outcome.entryName = entry;
        return outcome;
    };

    int error = 0;
    ArchivePtr archive(zip_open(native(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive)
        return refuse(ExtractRefusal::NotAnArchive);

    // The whole directory is judged before a byte is written.
    struct Taken {
        zip_uint64_t index;
        QString name;
        qint64 size;
        qint64 maxBytes;
    };
    std::vector<Taken> taken;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const QString name = entryName(archive.get(), index);
        if (!isSafeEntryName(name) || isSymbolicLink(archive.get(), index))
            return refuse(ExtractRefusal::UnsafeEntry, name);
        if (!rules.acceptedNames.contains(name))
            continue;
        for (const Taken &earlier : taken) {
            if (earlier.name == name)
                return refuse(ExtractRefusal::DuplicateEntry, name);
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return refuse(ExtractRefusal::DamagedEntry, name);
        if (stat.size > zip_uint64_t(rules.maxBytesOf(name)))
            return refuse(ExtractRefusal::TooLarge, name);
        total += qint64(stat.size);
        if (total > rules.maxTotalBytes)
            return refuse(ExtractRefusal::TooLarge, name);
        taken.push_back({index, name, qint64(stat.size), rules.maxBytesOf(name)});
    }

    const QString folder = targetFolder.endsWith(u'/') ? targetFolder : targetFolder + u'/';
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    qint64 done = 0;
    qint64 written = 0;
    int lastPercent = -1;
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (const Taken &entry : taken) {
        if (progress)
            progress(total > 0 ? int(done * 100 / total) : 0, entry.name);
        std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(archive.get(), entry.index, 0));
        if (!in)
            return refuse(ExtractRefusal::DamagedEntry, entry.name);
        QFile out(folder + entry.name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return refuse(ExtractRefusal::WriteFailed, entry.name);
        qint64 fileBytes = 0;
        for (;;) {
            // One byte past the bound is enough to know the entry is too large.
            const qint64 wanted = std::min<qint64>(buffer.size(), entry.maxBytes - fileBytes + 1);
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(wanted));
            if (n < 0)
                return refuse(ExtractRefusal::DamagedEntry, entry.name);
            if (n == 0)
                break;
            // The sizes in the directory may lie: the bounds hold for what really comes out.
            fileBytes += n;
            written += n;
            if (fileBytes > entry.maxBytes || written > rules.maxTotalBytes)
                return refuse(ExtractRefusal::TooLarge, entry.name);
            if (out.write(buffer.constData(), n) != n)
                return refuse(ExtractRefusal::WriteFailed, entry.name);
            done += n;
            const int percent = total > 0 ? int(std::min(done, total) * 100 / total) : 100;
            if (progress && (percent != lastPercent || sinceReport.elapsed() >= ProgressIntervalMs)) {
                lastPercent = percent;
                sinceReport.start();
                progress(percent, entry.name);
            }
        }
        // Closing checks the entry's checksum.
        if (zip_fclose(in.release()) != 0)
            return refuse(ExtractRefusal::DamagedEntry, entry.name);
        if (!out.flush())
            return refuse(ExtractRefusal::WriteFailed, entry.name);
        out.close();
        if (rules.syncFiles && !syncFileReporting(folder + entry.name, progress, std::max(lastPercent, 0), entry.name))
            return refuse(ExtractRefusal::WriteFailed, entry.name);
        if (progress)
            progress(std::max(lastPercent, 0), entry.name);
        sinceReport.start();
        outcome.extracted << entry.name;
    }
    if (rules.syncFiles)
        syncFolderOf(folder + u'.');
    if (progress)
        progress(100, taken.empty() ? QString() : taken.back().name);
    outcome.result = ZipResult::Success;
    return outcome;
}
