#include "common/store/paths.h"

#include <QDir>

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

bool isPlainAccountName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar ch : name) {
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.unicode() < 0x20 || ch.unicode() == 0x7F
            || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isReservedAccountName(QStringView name)
{
    return name.compare(u"temp", Qt::CaseInsensitive) == 0 || name == u"自动备份";
}

Paths::Paths(const QString &driveRoot)
    : m_driveRoot(withSlash(QDir::fromNativeSeparators(driveRoot)))
{
}

Paths Paths::fromEnvironment()
{
    const QString configured = qEnvironmentVariable("ZELQUOR_ROOT");
    if (!configured.isEmpty())
        return Paths(configured);
#ifdef Q_OS_WIN
    return Paths(QStringLiteral("C:/"));
#else
    return Paths(QDir::homePath());
#endif
}

QString Paths::softwareFolder() const
{
    return m_driveRoot + QStringLiteral("Zelquor软件/");
}

QString Paths::dataRoot() const
{
    return softwareFolder() + QStringLiteral("Zelquor进销存/");
}

QString Paths::tempFolder() const
{
    return dataRoot() + QStringLiteral("temp/");
}

QString Paths::autoBackupRoot() const
{
    return dataRoot() + QStringLiteral("自动备份/");
}

std::optional<QString> Paths::accountFolder(QStringView accountName) const
{
    if (!isPlainAccountName(accountName))
        return std::nullopt;
    return dataRoot() + accountName.toString() + u'/';
}

std::optional<QString> Paths::autoBackupFolder(QStringView accountName) const
{
    if (!isPlainAccountName(accountName))
        return std::nullopt;
    return autoBackupRoot() + accountName.toString() + u'/';
}

QString Paths::lunarSideTablePath() const
{
    return m_driveRoot + QStringLiteral("1.edb");
}

QString Paths::tablePath(const QString &accountFolder, TableId id)
{
    return withSlash(accountFolder) + tableFileName(id);
}

QString Paths::settingsPath(const QString &accountFolder)
{
    return withSlash(accountFolder) + QStringLiteral("程序配置.ini");
}

QString Paths::swapJournalName()
{
    return QStringLiteral(".zelquor-swap-journal");
}
