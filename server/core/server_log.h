#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// Lines of the server's log list: the date and time, then a phrase that begins with two blanks.
namespace server_log {

inline constexpr QStringView ClientEntered = u"  客户进入";
inline constexpr QStringView ClientLeft = u"  客户离开";

QString line(const QDateTime &at, QStringView phrase);

} // namespace server_log
