#include "shell/core/account_open_check.h"

#include <vector>

namespace {

OpenFault faultOf(TableError error)
{
    switch (error) {
    case TableError::None:
        return OpenFault::None;
    case TableError::WrongPassword:
    case TableError::FileMissing:
        return OpenFault::WrongPassword;
    case TableError::Io:
        return OpenFault::Unreadable;
    default:
        return OpenFault::Damaged;
    }
}

} // namespace

OpenVerdict judgeTableOpens(std::span<const TableOpenError> errors)
{
    OpenVerdict verdict;
    for (const OpenFault weighed : {OpenFault::WrongPassword, OpenFault::Damaged, OpenFault::Unreadable}) {
        for (const auto &[id, error] : errors) {
            if (faultOf(error) == weighed)
                return {weighed, id};
        }
    }
    return verdict;
}

OpenVerdict judgeAccountOpen(const Account::OpenResult &opened)
{
    std::vector<TableOpenError> errors(opened.failures.begin(), opened.failures.end());
    if (opened.account) {
        for (const TableId id : AllTables) {
            if (opened.account->has(id))
                errors.emplace_back(id, checkOwnFields(opened.account->table(id), id));
        }
    }
    return judgeTableOpens(errors);
}

TableError checkOwnFields(const RecordTable &table, TableId id)
{
    return hasTableFields(table.layout(), id) ? TableError::None : TableError::Damaged;
}

QString damagedTableMessage(TableId id)
{
    return QStringLiteral("数据表“%1”已经受到破坏，无法打开！这不是密码错误，请用备份恢复这个数据表。").arg(tableName(id));
}

QString unreadableTableMessage(TableId id)
{
    return QStringLiteral("无法读取数据表“%1”！这不是密码错误，请检查这个文件的权限和磁盘。").arg(tableName(id));
}
