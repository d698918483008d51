#include "server/core/server_log.h"

namespace server_log {

QString line(const QDateTime &at, QStringView phrase)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).append(phrase);
}

} // namespace server_log
