#include "shell/core/zip_archive.h"

#include "common/engine/part_file.h"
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

// Syncing a large file takes a while: the progress is repeated meanwhile.
bool syncFileReporting(int fd, const ZipProgress &progress, int percent, const QString &fileName)
{
    return runWhileTicking([fd] { return ::fsync(fd) == 0; },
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

// "<name>.zip.part-<16 hex digits>", and the temporary files that libzip made beside such a part
// ("<part>.<6 letters or digits>") when it still wrote the archive through one of its own.
bool isArchivePartName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("\\A.+\\.zip\\.part-[0-9a-f]{16}(\\.[0-9A-Za-z]{6})?\\z"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return form.match(name).hasMatch();
}

// The archive as libzip sees it: a new, empty archive written straight into the part the writer
// holds, rather than into a temporary file of libzip's own that it would rename over the part
// (leaving the writer's lock on a file no longer there, and a part nobody holds).
struct PartSink {
    int fd = -1;
    zip_uint64_t offset = 0; // where the next write goes
    zip_uint64_t length = 0; // bytes written so far
    zip_error_t error{};
};

zip_int64_t partSinkCommand(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *sink = static_cast<PartSink *>(state);
    const auto failed = [sink](int zipError) {
        zip_error_set(&sink->error, zipError, errno);
        return zip_int64_t(-1);
    };
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
                                              ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                                              ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
        // There is no archive yet: libzip starts a new one and never reads this source.
        zip_error_set(&sink->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_COMMIT_WRITE: // the writer syncs the part before its rename
        return 0;
    case ZIP_SOURCE_SEEK:
        return zip_source_seek_compute_offset(0, 0, data, length, &sink->error) < 0 ? -1 : 0;
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        sink->offset = 0;
        sink->length = 0;
        return ::ftruncate(sink->fd, 0) == 0 ? 0 : failed(ZIP_ER_WRITE);
    case ZIP_SOURCE_WRITE: {
        const auto *bytes = static_cast<const char *>(data);
        zip_uint64_t done = 0;
        while (done < length) {
            const ssize_t n = ::pwrite(sink->fd, bytes + done, length - done, off_t(sink->offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return failed(ZIP_ER_WRITE);
            done += zip_uint64_t(n);
        }
        sink->offset += done;
        sink->length = std::max(sink->length, sink->offset);
        return zip_int64_t(done);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t to = zip_source_seek_compute_offset(sink->offset, sink->length, data, length, &sink->error);
        if (to < 0)
            return -1;
        sink->offset = zip_uint64_t(to);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return zip_int64_t(sink->offset);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&sink->error, data, length);
    default:
        zip_error_set(&sink->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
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
                         const std::function<bool()> &beforeRename, const CompressRules &rules, QStringList *leftOut)
{
    if (folder.isEmpty() || archivePath.isEmpty() || !QFileInfo(folder).isDir())
        return ZipResult::BadArguments;

    const QFileInfo target(archivePath);
    removeStaleParts(target.absolutePath(), isArchivePartName);
    int error = 0;
    PartFile part = PartFile::create([&] { return temporaryArchivePath(archivePath); }, 0600, error);
    if (!part.isOpen())
        return ZipResult::Failure;
    PartSink sink;
    sink.fd = part.descriptor();
    zip_error_init(&sink.error);
    zip_error_t openError;
    zip_error_init(&openError);
    zip_source_t *sinkSource = zip_source_function_create(partSinkCommand, &sink, &openError);
    ArchivePtr archive(sinkSource ? zip_open_from_source(sinkSource, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr);
    zip_error_fini(&openError);
    if (!archive) {
        if (sinkSource)
            zip_source_free(sinkSource);
        return ZipResult::Failure;
    }

    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                                                  QDir::Name);
    ProgressState state;
    state.progress = &progress;
    for (const QFileInfo &file : files) {
        // Opened here, each to the length it has now: a FIFO or device is never waited on, and a
        // file beyond its bound is left out rather than make an archive the restore refuses.
        RegularFile opened = openRegularFile(file.absoluteFilePath(), rules.maxBytesOfName.value(file.fileName(), -1));
        if (opened.refusal == RegularFileRefusal::TooLarge && leftOut)
            *leftOut << file.fileName();
        if (opened.refusal == RegularFileRefusal::Unreadable)
            return ZipResult::Failure;
        if (opened.refusal != RegularFileRefusal::None)
            continue;
        FILE *stream = ::fdopen(opened.file.releaseDescriptor(), "rb");
        zip_source_t *source = stream ? zip_source_filep(archive.get(), stream, 0, zip_int64_t(opened.size)) : nullptr;
        if (!source) {
            if (stream)
                std::fclose(stream);
            return ZipResult::Failure;
        }
        const QByteArray name = file.fileName().toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return ZipResult::Failure;
        }
        // A protected table is as good as random bytes: deflating it costs seconds and saves
        // nothing, so large files are stored.
        if (opened.size > StoredAbove && zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            return ZipResult::Failure;
        state.names << file.fileName();
        state.sizes.push_back(opened.size);
        state.total += opened.size;
    }
    zip_register_progress_callback_with_state(archive.get(), 0.0002, reportCompression, nullptr, &state);

    // An archive of an empty folder has no entries; libzip writes no file for it, so write an
    // empty end record ourselves.
    if (state.names.isEmpty()) {
        archive.reset();
        static const char endRecord[22] = {'P', 'K', 5, 6};
        if (::ftruncate(part.descriptor(), 0) != 0 || ::pwrite(part.descriptor(), endRecord, 22, 0) != 22)
            return ZipResult::Failure;
    } else {
        zip_t *open = archive.release();
        if (zip_close(open) != 0) {
            zip_discard(open);
            return ZipResult::Failure;
        }
    }
    const QString lastName = state.names.isEmpty() ? QString() : state.names.back();
    if (progress)
        progress(100, lastName);
    if (!syncFileReporting(part.descriptor(), progress, 100, lastName))
        return ZipResult::Failure;
    if (beforeRename && !beforeRename())
        return ZipResult::Failure;
    if (!part.renameOver(archivePath))
        return ZipResult::Failure;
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

    // A FIFO or device in the archive's place is no archive, and is never waited on.
    RegularFile file = openRegularFile(archivePath);
    if (file.refusal != RegularFileRefusal::None)
        return refuse(ExtractRefusal::NotAnArchive);
    int error = 0;
    const int fd = file.file.releaseDescriptor();
    ArchivePtr archive(zip_fdopen(fd, ZIP_CHECKCONS, &error));
    if (!archive) {
        ::close(fd);
        return refuse(ExtractRefusal::NotAnArchive);
    }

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
        if (!out.flush()
            || (rules.syncFiles && !syncFileReporting(out.handle(), progress, std::max(lastPercent, 0), entry.name)))
            return refuse(ExtractRefusal::WriteFailed, entry.name);
        out.close();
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
