#pragma once

#include "common/store/account.h"
#include "common/store/paths.h"

#include <QStringView>

#include <memory>
#include <span>

// The tables a request reads, opened read-only with the request's password for the length of
// the request.

// Whether a name from the wire may name an account folder: a plain folder name (no separators,
// drive colon or control characters, not empty) that is not made of dots only.
bool isServableAccountName(QStringView name);

// Opens `tables` of the account in order; nothing when the name is not servable, the folder or
// a file is missing, or the password does not open a table. Tables opened before a failure are
// closed again.
std::unique_ptr<Account> openRequestTables(const Paths &paths, QStringView accountName, const QString &password,
                                           std::span<const TableId> tables);

// The two tables a login opens: 进货详细, 销售详细.
std::span<const TableId> loginTables();
// The four tables a query opens, in order: 进货详细, 销售详细, 进货目录, 销售目录.
std::span<const TableId> queryTables();
