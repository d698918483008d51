#include "common/engine/part_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

bool isOpenFileNamed(int fd, const QByteArray &nativePath)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 && ::lstat(nativePath.constData(), &named) == 0
        && S_ISREG(opened.st_mode) && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

PartFile::~PartFile()
{
    release();
}

PartFile::PartFile(PartFile &&other) noexcept
    : m_fd(other.m_fd)
    , m_path(std::move(other.m_path))
{
    other.m_fd = -1;
    other.m_path.clear();
}

PartFile &PartFile::operator=(PartFile &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
        other.m_path.clear();
    }
    return *this;
}

void PartFile::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held: no other writer can have taken the name meanwhile.
    if (!m_path.isEmpty())
        ::unlink(nativePath(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

PartFile PartFile::create(const std::function<QString()> &nextPath, mode_t permissions, int &error)
{
    PartFile part;
    error = EEXIST;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = nextPath();
        const QByteArray native = nativePath(path);
        int fd;
        do {
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            error = errno;
            if (error != EEXIST)
                return part;
            continue;
        }
        // A remover that opened the new file before it was locked holds it now, or has already
        // deleted it: either way the name is given up.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !isOpenFileNamed(fd, native)) {
            ::close(fd);
            error = EEXIST;
            continue;
        }
        part.m_fd = fd;
        part.m_path = path;
        error = 0;
        return part;
    }
    return part;
}

bool PartFile::renameOver(const QString &target)
{
    if (m_fd < 0 || m_path.isEmpty())
        return false;
    if (std::rename(nativePath(m_path).constData(), nativePath(target).constData()) != 0)
        return false;
    m_path.clear();
    return true;
}

int removeStaleParts(const QString &folder, const std::function<bool(const QString &name)> &isPart)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!isPart(entry.fileName()))
            continue;
        const QByteArray path = nativePath(entry.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A live writer holds its part locked; the lock of a killed one went with it. The file
        // is deleted while this lock is held, so that no writer mistakes it for a part of its own.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isOpenFileNamed(fd, path) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
