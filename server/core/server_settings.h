#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The server's settings. The product takes none: port 1984 and 500 ms between the messages of a
// reply. Tests and developers may change them through the environment:
//   ZELQUOR_SERVER_PORT        0 .. 65535 (0: any free port)
//   ZELQUOR_SERVER_SPACING_MS  0 .. 60000
struct ServerSettings {
    static constexpr quint16 DefaultPort = 1984;
    static constexpr int DefaultSpacingMs = 500;

    quint16 port = DefaultPort;
    int spacingMs = DefaultSpacingMs;
    // Log phrases about values that were refused (the default is kept).
    QStringList warnings;

    // `variable` reads one environment variable (empty when unset).
    static ServerSettings fromEnvironment(const std::function<QString(const char *)> &variable);
    static ServerSettings fromEnvironment();
};
