#pragma once

#include "common/store/paths.h"

#include <QStringView>

// Why a name typed into the login combo cannot become a new account.
enum class NewAccountNameCheck {
    Accepted,
    NotAName,       // empty, ".", "..", or holding a separator or control character
    Reserved,       // "temp" or "自动备份", the program's own folders
    AlreadyExists,  // something of that name already lies in the data root
};

NewAccountNameCheck checkNewAccountName(const Paths &paths, QStringView name);

// Whether a name may be logged in to at all: a plain folder name other than the program's own
// folders "temp" and "自动备份". A login repairs missing tables, and every later login deletes
// "temp" with its contents, so an account there would be lost; the view-only restore uses it
// without a login.
bool canLogInTo(QStringView name);

// The account folder of a name that can be logged in to and whose folder exists, else nothing.
std::optional<QString> existingAccountFolder(const Paths &paths, QStringView name);
