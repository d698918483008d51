/*
 * Turns the errors from opening an account's tables into one verdict, and builds the texts the
 * login, unlock and restore show. faultOf sorts each TableError into a fault kind, and
 * judgeTableOpens scans the list once per kind in order of weight. judgeAccountOpen first adds a
 * field check for every table that did open, then judges.
 */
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
    // Any error not listed above counts as damage, so it never reads as a password fault.
    default:
        return OpenFault::Damaged;
    }
}

} // namespace

OpenVerdict judgeTableOpens(std::span<const TableOpenError> errors)
{
    OpenVerdict verdict;
    // One pass per kind, weightiest first, so a later wrong password outweighs an earlier damaged
    // table: [(A, Damaged), (B, WrongPassword)] gives WrongPassword for B.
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

QString unsettledSwapMessage(const SwapRecovery &recovery, RetryStep retry)
{
    QString what = QStringLiteral("帐号文件夹中的替换记录");
    if (!recovery.stuckName.isEmpty()) {
        what = QStringLiteral("文件“%1”").arg(recovery.stuckName);
        // There is no break, so the last matching table wins; a name matching no table file keeps
        // the plain file wording.
        for (const TableId id : AllTables) {
            if (recovery.stuckName == tableFileName(id))
                what = QStringLiteral("数据表“%1”").arg(tableName(id));
        }
    }
    // The closing phrase follows the step the caller offers: log in again, unlock again, or try
    // again.
    const QString again = retry == RetryStep::LogIn    ? QStringLiteral("重新登录")
                          : retry == RetryStep::Unlock ? QStringLiteral("重新解锁")
                                                       : QStringLiteral("再试");
    return QStringLiteral("上次恢复备份或修改密码没有完成，%1无法还原！请关闭可能正在使用帐号文件夹中文件的程序"
                          "（如杀毒软件、同步软件）后%2。")
        .arg(what, again);
}
