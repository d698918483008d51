#pragma once

#include "common/store/table_catalog.h"

#include <QString>
#include <QStringView>

#include <optional>

// Whether `name` can name a folder directly under the data root: not empty, not "." or "..",
// and free of path separators, drive colons and control characters. Outside text (the login
// combo, the server's wire) is checked with this before any path is built from it.
bool isPlainAccountName(QStringView name);

// Names that a new account may not take: the staging folder and the automatic-backup folder.
bool isReservedAccountName(QStringView name);

// Every path the programs use, built from one drive root: "C:/" on Windows, $HOME elsewhere,
// or the folder named by the environment variable ZELQUOR_ROOT. Folder paths end in "/".
class Paths {
public:
    explicit Paths(const QString &driveRoot);
    static Paths fromEnvironment();

    const QString &driveRoot() const { return m_driveRoot; }
    QString softwareFolder() const; // <root>/Zelquor软件/
    QString dataRoot() const;       // <root>/Zelquor软件/Zelquor进销存/
    QString tempFolder() const;     // <data root>/temp/
    QString autoBackupRoot() const; // <data root>/自动备份/

    // Nothing for a name that is not a plain folder name.
    std::optional<QString> accountFolder(QStringView accountName) const;
    std::optional<QString> autoBackupFolder(QStringView accountName) const;

    // The lunar tools' side table, "1.edb" in the drive root.
    QString lunarSideTablePath() const;

    static QString tablePath(const QString &accountFolder, TableId id);
    static QString settingsPath(const QString &accountFolder);
    // The journal that a file swap in progress keeps in an account folder (shell/core/file_swap):
    // while it is there, the folder's tables may be half old and half new.
    static QString swapJournalName();

private:
    QString m_driveRoot;
};
