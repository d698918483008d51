/*
 * Wraps POSIX file descriptors for table files and builds two careful paths on them: opening an
 * outside file only when it is a regular file, and replacing a file whole through a temporary
 * sibling. Opens and most system calls retry on EINTR, and reads and writes loop at explicit
 * offsets until the count is met. TableFile owns one descriptor and moves it between owners.
 * ReplacementFile holds a TableFile on a randomly named temporary; commit() syncs it, renames it
 * over the target and syncs the folder, while discard() or the destructor unlinks it.
 * removeLeftoverReplacements() deletes temporaries of the same name shape.
 */
#include "common/engine/table_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary is named as the table path, this marker, then hex digits.
// removeLeftoverReplacements() matches exactly that shape, so the two must change together.
constexpr char TempMarker[] = ".tmp-";
// Sixteen hex digits come from 8 random bytes, since toHex() prints each byte as two digits.
constexpr int TempSuffixHexDigits = 16;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

// Opens the folder itself read-only and fsyncs it, which is what makes a rename or new entry in it
// durable. Returns false when the folder cannot be opened or synced.
bool syncFolderOf(const QString &path)
{
    const QByteArray folder = nativePath(QFileInfo(path).absolutePath());
    int fd;
    do {
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

TableFile::~TableFile()
{
    close();
}

// The moved-from object gets -1, so only one destructor closes the descriptor.
TableFile::TableFile(TableFile &&other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

TableFile &TableFile::operator=(TableFile &&other) noexcept
{
    // Self-move is skipped because closing first would close the very descriptor being kept.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void TableFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

TableFile TableFile::openExisting(const QString &path, bool writable, int &error)
{
    const QByteArray native = nativePath(path);
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting on a FIFO with no writer. It is lifted again
        // below when the file turns out to be regular.
        fd = ::open(native.constData(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    TableFile file(fd);
    // Reads and writes of a regular file wait as usual.
    if (file.isRegularFile()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return file;
}

RegularFile openRegularFile(const QString &path, qint64 maxBytes)
{
    RegularFile result;
    int error = 0;
    result.file = TableFile::openExisting(path, false, error);
    if (!result.file.isOpen()) {
        // ENOENT covers a dangling link too, and ENOTDIR covers a path through a non-folder. Any
        // other errno counts as Unreadable.
        result.refusal = error == ENOENT || error == ENOTDIR ? RegularFileRefusal::Missing : RegularFileRefusal::Unreadable;
        return result;
    }
    result.size = result.file.size();
    // The checks run in this order, so a folder or FIFO is NotRegular whatever its size. With
    // maxBytes 100, a 101-byte file is TooLarge while one of exactly 100 bytes is kept.
    if (!result.file.isRegularFile())
        result.refusal = RegularFileRefusal::NotRegular;
    else if (result.size < 0)
        result.refusal = RegularFileRefusal::Unreadable;
    else if (maxBytes >= 0 && result.size > maxBytes)
        result.refusal = RegularFileRefusal::TooLarge;
    // A refused file is closed here, so a refusal never comes with an open descriptor. size still
    // holds what fstat gave.
    if (result.refusal != RegularFileRefusal::None)
        result.file = TableFile();
    return result;
}

TableFile TableFile::openOrCreate(const QString &path, mode_t permissions, int &error)
{
    const QByteArray native = nativePath(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, permissions);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return TableFile(fd);
}

TableFile TableFile::createNew(const QString &path, mode_t permissions, int &error)
{
    const QByteArray native = nativePath(path);
    int fd;
    do {
        // O_EXCL makes the open fail with EEXIST when anything, a link included, already has the
        // name.
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    } while (fd < 0 && errno == EINTR);
    error = fd < 0 ? errno : 0;
    return TableFile(fd);
}

qint64 TableFile::readAt(void *buffer, quint64 size, quint64 offset) const
{
    auto *p = static_cast<char *>(buffer);
    quint64 done = 0;
    while (done < size) {
        // A short read continues from where it stopped. n == 0 means end of file, so the count
        // returned can be less than size.
        const ssize_t n = ::pread(m_fd, p + done, size - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += quint64(n);
    }
    return qint64(done);
}

bool TableFile::writeAt(const void *buffer, quint64 size, quint64 offset) const
{
    const auto *p = static_cast<const char *>(buffer);
    quint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, p + done, size - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // pwrite returning 0 for a non-zero count would loop forever, so it is taken as failure.
        if (n == 0)
            return false;
        done += quint64(n);
    }
    return true;
}

qint64 TableFile::size() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return qint64(st.st_size);
}

bool TableFile::isRegularFile() const
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
}

mode_t TableFile::permissions() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return 0600;
    // The mask 07777 keeps the setuid, setgid and sticky bits with the rwx bits and drops the
    // file-type bits.
    return st.st_mode & 07777;
}

bool TableFile::truncate(quint64 size) const
{
    int rc;
    do {
        rc = ::ftruncate(m_fd, off_t(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

int TableFile::releaseDescriptor()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool TableFile::sync() const
{
    int rc;
    do {
        rc = ::fsync(m_fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

ReplacementFile ReplacementFile::create(const QString &tablePath, mode_t permissions)
{
    ReplacementFile replacement;
    replacement.m_tablePath = tablePath;
    // Up to 8 names are tried, but only a name clash (EEXIST) earns another try. Any other error
    // ends the loop with no file open.
    for (int attempt = 0; attempt < 8; ++attempt) {
        unsigned char random[TempSuffixHexDigits / 2];
        randombytes_buf(random, sizeof random);
        const QString suffix = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
        const QString tempPath = tablePath + QLatin1String(TempMarker) + suffix;
        const QByteArray native = nativePath(tempPath);
        int fd;
        do {
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            replacement.m_tempPath = tempPath;
            replacement.m_file = TableFile(fd);
            return replacement;
        }
        if (errno != EEXIST)
            break;
    }
    return replacement;
}

ReplacementFile::ReplacementFile(ReplacementFile &&other) noexcept
    : m_tablePath(std::move(other.m_tablePath)), m_tempPath(std::move(other.m_tempPath)),
      m_file(std::move(other.m_file))
{
    // With its file moved out and its temp path cleared, the old object has nothing to unlink when
    // destroyed.
    other.m_tempPath.clear();
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

void ReplacementFile::discard()
{
    // Only a still-open file is unlinked. After commit() the file has been moved out, so the
    // renamed table is never removed.
    if (m_file.isOpen()) {
        m_file.close();
        ::unlink(nativePath(m_tempPath).constData());
    }
    m_tempPath.clear();
}

TableFile ReplacementFile::commit()
{
    if (!m_file.isOpen())
        return {};
    // The data is synced before the rename, so the table name never points at content that is
    // still only cached. If either step fails, the temporary is discarded and the table is left
    // untouched.
    if (!m_file.sync()
        || ::rename(nativePath(m_tempPath).constData(), nativePath(m_tablePath).constData()) != 0) {
        discard();
        return {};
    }
    m_tempPath.clear();
    TableFile file = std::move(m_file);
    // The rename has happened; a failed folder sync only means it may not survive a power cut,
    // and the old file is gone either way, so the new one is kept.
    syncFolderOf(m_tablePath);
    return file;
}

void removeLeftoverReplacements(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QLatin1String(TempMarker);
    // Only exactly 16 lowercase hex digits match, the form toHex() produces. A file such as
    // "t.tmp-notes" is therefore kept.
    const auto isHexSuffix = [](QStringView rest) {
        if (rest.size() != TempSuffixHexDigits)
            return false;
        for (const QChar c : rest) {
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
                return false;
        }
        return true;
    };
    // Hidden entries are listed too, so a table whose name starts with a dot still has its
    // temporaries found.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.startsWith(prefix) && isHexSuffix(QStringView(name).mid(prefix.size())))
            ::unlink(nativePath(folder.filePath(name)).constData());
    }
}
