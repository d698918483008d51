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
    default:
        reason = QStringLiteral("系统拒绝读取（打开的文件可能太多）");
        break;
    }
    return QStringLiteral("  帐号“%1”的%2打不开：%3").arg(accountName, tableName(table), reason);
}

} // namespace server_log
