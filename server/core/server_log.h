#pragma once

#include "common/engine/table_error.h"
#include "common/store/table_catalog.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

// Lines of the server's log list: the date and time, then a phrase that begins with two blanks.
namespace server_log {

inline constexpr QStringView ClientEntered = u"  客户进入";
inline constexpr QStringView ClientLeft = u"  客户离开";
// The server closed a connection: its request grew past any real request's length.
inline constexpr QStringView RequestTooLong = u"  请求过长，已断开连接";
// The server closed the connection idle longest to make room for a new one.
inline constexpr QStringView IdleClosed = u"  连接已满，已断开空闲最久的连接";
// The server closed a new connection: every other one has a request in progress.
inline constexpr QStringView NewClosed = u"  连接已满，已断开新的连接";

QString line(const QDateTime &at, QStringView phrase);

// A table of a request did not open for a reason other than the password (the request was
// answered "程序正忙丨" or "操作失败丨"). `accountName` has passed isServableAccountName().
QString tableTrouble(QStringView accountName, TableId table, TableError error);
// The account's folder holds the journal of a ledger's restore or password change: not read.
QString tablesBeingReplaced(QStringView accountName);

} // namespace server_log
