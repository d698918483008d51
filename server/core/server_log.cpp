/*
 * Builds the log's text: a date and time followed directly by a phrase, plus phrases that say why
 * an account's table did not open or that its tables are being replaced.
 */
#include "server/core/server_log.h"

namespace server_log {

QString line(const QDateTime &at, QStringView phrase)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).append(phrase);
}

QString tableTrouble(QStringView accountName, TableId table, TableError error)
{
    QString reason;
    switch (error) {
    case TableError::NotATable:
        reason = QStringLiteral("不是表文件");
        break;
    case TableError::Damaged:
        reason = QStringLiteral("文件已损坏");
        break;
    // Every error other than NotATable and Damaged is reported as the system refusing the read.
    default:
        reason = QStringLiteral("系统拒绝读取（打开的文件可能太多）");
        break;
    }
    return QStringLiteral("  帐号“%1”的%2打不开：%3").arg(accountName, tableName(table), reason);
}

QString tablesBeingReplaced(QStringView accountName)
{
    return QStringLiteral("  帐号“%1”的数据表正在被替换（恢复备份或修改密码），暂不读取").arg(accountName);
}

} // namespace server_log
