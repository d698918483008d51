#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A client connection, numbered by the host; numbers are never reused while the host runs.
using ConnectionId = quint64;

// One step the host (the socket layer) carries out for the protocol, in the order given.
struct ServerAction {
    enum class Kind {
        Send,       // write `bytes` to `connection` as one message
        Disconnect, // close `connection` once what was written has gone out
        Log,        // append the phrase `text` to the log; the host puts the date and time first
        StartBlink, // a query holds its tables: blink the tray icon
        StopBlink,  // back to the idle icon, blinking stopped
        Wake,       // call QueryServer::wake(ticket) once `delayMs` have passed
    };

    Kind kind = Kind::Log;
    ConnectionId connection = 0;
    QByteArray bytes;
    QString text;
    int delayMs = 0;
    quint64 ticket = 0;

    static ServerAction send(ConnectionId connection, QByteArray bytes)
    {
        return {Kind::Send, connection, std::move(bytes), {}, 0, 0};
    }
    static ServerAction disconnect(ConnectionId connection) { return {Kind::Disconnect, connection, {}, {}, 0, 0}; }
    static ServerAction log(QString phrase) { return {Kind::Log, 0, {}, std::move(phrase), 0, 0}; }
    static ServerAction startBlink() { return {Kind::StartBlink, 0, {}, {}, 0, 0}; }
    static ServerAction stopBlink() { return {Kind::StopBlink, 0, {}, {}, 0, 0}; }
    static ServerAction wake(int delayMs, quint64 ticket) { return {Kind::Wake, 0, {}, {}, delayMs, ticket}; }
};

using ServerActions = std::vector<ServerAction>;
