#pragma once

#include "common/store/paths.h"

#include <QString>
#include <QStringView>

// Empties the staging folder "temp" after a login, as far as no running ledger uses it: the work
// folders of running ledgers (a view-only restore's copy, a backup's or a restore's staging; see
// TempWorkFolder) stay with their locks; the work folders of killed runs and everything else in
// "temp" (what older versions of the program kept there) go, and "temp" itself once it is empty.
// A "temp" that is a symbolic link loses the link only, never what it points to. Nothing goes
// when the account just logged in lives in "temp". True when nothing but work folders in use is
// left (or it all had to stay).
bool cleanTempFolder(const Paths &paths, const QString &loggedInAccountFolder);

// Creates "自动备份" and the account's folder in it where missing.
bool ensureAutoBackupFolder(const Paths &paths, QStringView accountName);
