/*
 * Reads the port and the reply spacing through a supplied variable reader. An unset variable keeps
 * its default. A value that is set but is not an integer in range also keeps the default and adds
 * a log warning.
 */
#include "server/core/server_settings.h"

#include <optional>

namespace {

std::optional<int> integerInRange(const QString &text, int low, int high)
{
    bool ok = false;
    // Blanks around the number are trimmed. For example, " 1984 " gives 1984, while "19x" or
    // "70000" is refused.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

ServerSettings ServerSettings::fromEnvironment(const std::function<QString(const char *)> &variable)
{
    ServerSettings settings;
    if (const QString port = variable("ZELQUOR_SERVER_PORT"); !port.isEmpty()) {
        if (const auto value = integerInRange(port, 0, 65535))
            settings.port = quint16(*value);
        else
            settings.warnings.append(QStringLiteral("  端口设置“%1”无效，使用端口 %2").arg(port).arg(DefaultPort));
    }
    if (const QString spacing = variable("ZELQUOR_SERVER_SPACING_MS"); !spacing.isEmpty()) {
        if (const auto value = integerInRange(spacing, 0, 60000))
            settings.spacingMs = *value;
        else
            settings.warnings.append(
                QStringLiteral("  发送间隔设置“%1”无效，使用 %2 毫秒").arg(spacing).arg(settings.spacingMs));
    }
    return settings;
}

ServerSettings ServerSettings::fromEnvironment()
{
    return fromEnvironment([](const char *name) { return qEnvironmentVariable(name); });
}
