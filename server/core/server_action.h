#pragma once

#include "server/core/server_work.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// A client connection, numbered by the host; numbers are never reused while the host runs.
using ConnectionId = quint64;

// One step the host (the socket layer) carries out for the protocol, in the order given.
struct ServerAction {
    enum class Kind {
        Send,       // write `bytes` to `connection` as one message; when `ticket` is not 0, call
                    // QueryServer::messageWritten(ticket) once the whole message has left for the
                    // socket (the spacing of a reply counts from then, not from the queueing)
        Disconnect, // close `connection` once what was written has gone out
        Drop,       // close `connection` at once, dropping what was not written yet, so that its
                    // handle is free when this returns
        Log,        // append the phrase `text` to the log; the host puts the date and time first
        StartBlink, // a query holds its tables: blink the tray icon
        StopBlink,  // back to the idle icon, blinking stopped
        Wake,       // call QueryServer::wake(ticket) once `delayMs` have passed
        Run,        // run `work` on a worker thread, then call QueryServer::workDone(ticket) on
                    // the host's thread
    };

    Kind kind = Kind::Log;
    ConnectionId connection = 0;
    QByteArray bytes;
    QString text;
    int delayMs = 0;
    quint64 ticket = 0;
    std::shared_ptr<ServerWork> work;

    static ServerAction send(ConnectionId connection, QByteArray bytes, quint64 writtenTicket = 0)
    {
        return {Kind::Send, connection, std::move(bytes), {}, 0, writtenTicket, {}};
    }
    static ServerAction disconnect(ConnectionId connection) { return {Kind::Disconnect, connection, {}, {}, 0, 0, {}}; }
    static ServerAction drop(ConnectionId connection) { return {Kind::Drop, connection, {}, {}, 0, 0, {}}; }
    static ServerAction log(QString phrase) { return {Kind::Log, 0, {}, std::move(phrase), 0, 0, {}}; }
    static ServerAction startBlink() { return {Kind::StartBlink, 0, {}, {}, 0, 0, {}}; }
    static ServerAction stopBlink() { return {Kind::StopBlink, 0, {}, {}, 0, 0, {}}; }
    static ServerAction wake(int delayMs, quint64 ticket) { return {Kind::Wake, 0, {}, {}, delayMs, ticket, {}}; }
    static ServerAction run(std::shared_ptr<ServerWork> work, quint64 ticket)
    {
        return {Kind::Run, 0, {}, {}, 0, ticket, std::move(work)};
    }
};

using ServerActions = std::vector<ServerAction>;
