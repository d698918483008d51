#include "server/core/request_tables.h"

#include <array>

namespace {

constexpr std::array<TableId, 2> LoginTables{TableId::PurchaseDetail, TableId::SalesDetail};
constexpr std::array<TableId, 4> QueryTables{TableId::PurchaseDetail, TableId::SalesDetail,
                                             TableId::PurchaseDirectory, TableId::SalesDirectory};

} // namespace

bool isServableAccountName(QStringView name)
{
    if (!isPlainAccountName(name))
        return false;
    // "..." would name the data root itself on Windows, which drops trailing dots.
    for (const QChar ch : name) {
        if (ch != u'.')
            return true;
    }
    return false;
}

std::unique_ptr<Account> openRequestTables(const Paths &paths, QStringView accountName, const QString &password,
                                           std::span<const TableId> tables)
{
    if (!isServableAccountName(accountName))
        return nullptr;
    const auto folder = paths.accountFolder(accountName);
    if (!folder)
        return nullptr;
    return Account::open(*folder, password, RecordTable::Access::ReadOnly, tables).account;
}

std::span<const TableId> loginTables()
{
    return LoginTables;
}

std::span<const TableId> queryTables()
{
    return QueryTables;
}
