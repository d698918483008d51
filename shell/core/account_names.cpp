/*
 * Applies the name rules: a new account's name must be plain, unreserved and unused in the data
 * root; a login name must be plain and unreserved, and existingAccountFolder also needs its
 * folder.
 */
#include "shell/core/account_names.h"

#include <QFileInfo>

NewAccountNameCheck checkNewAccountName(const Paths &paths, QStringView name)
{
    if (!isPlainAccountName(name))
        return NewAccountNameCheck::NotAName;
    // The order of checks decides the answer: "temp" reports Reserved even when its folder exists.
    if (isReservedAccountName(name))
        return NewAccountNameCheck::Reserved;
    const auto folder = paths.accountFolder(name);
    // A file of that name blocks the folder as surely as a folder does.
    if (!folder || QFileInfo::exists(folder->chopped(1)))
        return NewAccountNameCheck::AlreadyExists;
    return NewAccountNameCheck::Accepted;
}

bool canLogInTo(QStringView name)
{
    return isPlainAccountName(name) && !isReservedAccountName(name);
}

std::optional<QString> existingAccountFolder(const Paths &paths, QStringView name)
{
    if (!canLogInTo(name))
        return std::nullopt;
    auto folder = paths.accountFolder(name);
    // isDir follows links, so a link to a folder counts as existing here, unlike in
    // deleteAccountFolder.
    if (!folder || !QFileInfo(*folder).isDir())
        return std::nullopt;
    return folder;
}
