#pragma once

#include "common/store/paths.h"

#include <QString>

enum class AccountDeletion {
    Deleted,
    Refused,    // not an account folder directly inside the data root (a link, the backups, ...)
    Incomplete, // some of it could not be deleted
};

// Deletes the account folder `accountFolder` with everything in it, but only when it is a real
// folder (not a link) whose real parent is the real data root, and not the automatic-backup
// folder. What a link inside it points to is never entered.
AccountDeletion deleteAccountFolder(const Paths &paths, const QString &accountFolder);
