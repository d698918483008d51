#pragma once

#include "common/store/paths.h"

#include <QString>
#include <QStringView>

// Deletes the staging folder "temp" with its contents after a login, unless the account just
// logged in to lives in it. A "temp" that is a symbolic link loses the link only, never what it
// points to. True when nothing named "temp" is left (or it had to stay).
bool removeTempFolder(const Paths &paths, const QString &loggedInAccountFolder);

// Creates "自动备份" and the account's folder in it where missing.
bool ensureAutoBackupFolder(const Paths &paths, QStringView accountName);
