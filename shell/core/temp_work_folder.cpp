#include "shell/core/temp_work_folder.h"

#include "common/engine/part_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString LockSuffix = QStringLiteral(".lock");
constexpr int HexDigits = 16;

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool isLowerHex(QStringView text)
{
    for (const QChar c : text) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

// An exclusive flock on "<work folder>.lock", held from acquire() until the object goes, which
// first removes the file (still holding the lock, so nobody takes a lock on a file about to go).
class TempWorkFolder::Lock {
public:
    // nullptr when another process holds the lock, or the file cannot be made.
    static std::unique_ptr<Lock> acquire(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        // Another holder may remove the file between our open and our lock: the lock then sits on
        // a file that is no longer at the path, and we start again.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                return nullptr;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                return nullptr;
            }
            if (isOpenFileNamed(fd, name))
                return std::unique_ptr<Lock>(new Lock(name, fd));
            ::close(fd);
        }
        return nullptr;
    }

    ~Lock()
    {
        ::unlink(m_path.constData());
        ::close(m_fd);
    }

    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    Lock(QByteArray path, int fd)
        : m_path(std::move(path))
        , m_fd(fd)
    {
    }

    QByteArray m_path;
    int m_fd;
};

bool removeEntry(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return QFile::remove(info.filePath());
    return !info.exists() || QDir(info.filePath()).removeRecursively();
}

std::unique_ptr<TempWorkFolder> TempWorkFolder::create(const QString &tempFolder, QStringView kind)
{
    const QString temp = withSlash(tempFolder);
    // A few tries: a login of another ledger may remove an empty "temp" between the steps.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QFileInfo info(QDir::cleanPath(temp));
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            QFile::remove(info.filePath());
        if (!QDir().mkpath(temp))
            continue;
        const QString name = kind.toString() + u'-'
            + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), HexDigits, 16, QLatin1Char('0'));
        std::unique_ptr<Lock> lock = Lock::acquire(temp + name + LockSuffix);
        if (!lock)
            continue;
        if (!QDir(temp).mkdir(name))
            continue; // the lock goes with `lock`
        return std::unique_ptr<TempWorkFolder>(new TempWorkFolder(temp + name + u'/', std::move(lock)));
    }
    return nullptr;
}

TempWorkFolder::TempWorkFolder(QString path, std::unique_ptr<Lock> lock)
    : m_path(std::move(path))
    , m_lock(std::move(lock))
{
}

TempWorkFolder::~TempWorkFolder()
{
    removeEntry(m_path);
    m_lock.reset();
}

QString workFolderOf(QStringView entryName)
{
    const qsizetype dash = entryName.indexOf(u'-');
    if (dash <= 0 || entryName.size() < dash + 1 + HexDigits)
        return QString();
    const QStringView kind = entryName.first(dash);
    if (kind != u"view" && kind != u"backup" && kind != u"restore")
        return QString();
    const QStringView stem = entryName.first(dash + 1 + HexDigits);
    if (!isLowerHex(stem.sliced(dash + 1)))
        return QString();
    const QStringView rest = entryName.sliced(stem.size());
    if (!rest.isEmpty() && rest != LockSuffix)
        return QString();
    return stem.toString();
}

void removeStaleWorkFolders(const QString &tempFolder)
{
    const QString temp = withSlash(tempFolder);
    const QFileInfo info(QDir::cleanPath(temp));
    // Nothing of this program's is behind a link (TempWorkFolder removes such a link).
    if (info.isSymLink() || !info.isDir())
        return;
    QSet<QString> folders;
    for (const QString &name : QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (const QString folder = workFolderOf(name); !folder.isEmpty())
            folders.insert(folder);
    }
    for (const QString &folder : std::as_const(folders)) {
        // Held by nobody: its run was killed. The lock keeps a second cleaner off meanwhile, and
        // its file goes with it.
        if (const auto lock = TempWorkFolder::Lock::acquire(temp + folder + LockSuffix))
            removeEntry(temp + folder);
    }
}
