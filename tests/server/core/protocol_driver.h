#pragma once

#include "server/core/query_server.h"

#include "common/text/gbk.h"

#include <QStringList>

#include <deque>
#include <map>

// Plays the socket layer for a QueryServer: writes every action down as a line and keeps the
// wakes, which the test fires one by one or all at once. No time passes; a wake's delay is
// written down instead ("wait 10").
//   "send 2 清空丨", "disconnect 2", "drop 2", "log   查看销售客户", "blink on", "blink off", "wait 10"
//
// By default work runs at once, on the test's thread, and every message is written as soon as
// it is sent, so a request's lines read as if the server did everything itself. A test can hold
// the work of one kind (a slow computation, key derivations) or the writes (a slow socket) and
// let them finish when it chooses.
class ProtocolDriver {
public:
    explicit ProtocolDriver(QueryServer &server)
        : m_server(server)
    {
    }

    QStringList enter(ConnectionId c, const QString &sender = {}) { return take(m_server.clientEntered(c, sender)); }
    QStringList leave(ConnectionId c) { return take(m_server.clientLeft(c)); }
    QStringList request(ConnectionId c, QStringView text) { return take(m_server.dataArrived(c, *gbk::encode(text))); }
    QStringList bytes(ConnectionId c, QByteArrayView bytes) { return take(m_server.dataArrived(c, bytes)); }

    bool hasWake() const { return !m_wakes.empty(); }
    // Fires the oldest wake.
    QStringList step()
    {
        const quint64 ticket = m_wakes.front();
        m_wakes.pop_front();
        return take(m_server.wake(ticket));
    }
    // Fires wakes until none is left.
    QStringList finish()
    {
        QStringList lines;
        while (hasWake())
            lines += step();
        return lines;
    }

    void holdWork(ServerWork::Kind kind) { m_held[kind].hold = true; }
    int heldWork(ServerWork::Kind kind) const { return m_held.count(kind) ? int(m_held.at(kind).work.size()) : 0; }
    // Runs the oldest held work of `kind` and reports it done.
    QStringList finishWork(ServerWork::Kind kind)
    {
        auto &held = m_held[kind].work;
        const auto [work, ticket] = held.front();
        held.pop_front();
        work->run();
        return take(m_server.workDone(ticket));
    }
    // Runs held work of `kind`, and any work of that kind it brings, until none is held.
    QStringList finishAllWork(ServerWork::Kind kind)
    {
        QStringList lines;
        while (heldWork(kind) > 0)
            lines += finishWork(kind);
        return lines;
    }

    void holdWrites() { m_holdWrites = true; }
    bool hasUnwritten() const { return !m_unwritten.empty(); }
    // Reports the oldest held message written.
    QStringList write()
    {
        m_lastWritten = m_unwritten.front();
        m_unwritten.pop_front();
        return take(m_server.messageWritten(m_lastWritten));
    }
    // Reports the message of the last write() written once more.
    QStringList writeAgain() { return take(m_server.messageWritten(m_lastWritten)); }

    QList<QByteArray> sentBytes; // every Send, in order
    int runs = 0;                // Run actions so far
    int mostDerivationsOut = 0;  // the most key derivations out at once

private:
    struct Held {
        bool hold = false;
        std::deque<std::pair<std::shared_ptr<ServerWork>, quint64>> work;
    };

    QStringList take(ServerActions actions)
    {
        QStringList lines;
        mostDerivationsOut = std::max(mostDerivationsOut, m_server.workOut(ServerWork::Kind::KeyDerivation));
        for (const ServerAction &a : actions) {
            switch (a.kind) {
            case ServerAction::Kind::Send:
                sentBytes.append(a.bytes);
                lines << QStringLiteral("send %1 ").arg(a.connection) + gbk::decode(a.bytes);
                if (a.ticket != 0) {
                    if (m_holdWrites)
                        m_unwritten.push_back(a.ticket);
                    else
                        lines += take(m_server.messageWritten(a.ticket));
                }
                break;
            case ServerAction::Kind::Disconnect:
                lines << QStringLiteral("disconnect %1").arg(a.connection);
                break;
            case ServerAction::Kind::Drop:
                lines << QStringLiteral("drop %1").arg(a.connection);
                break;
            case ServerAction::Kind::Log:
                lines << QStringLiteral("log ") + a.text;
                break;
            case ServerAction::Kind::StartBlink:
                lines << QStringLiteral("blink on");
                break;
            case ServerAction::Kind::StopBlink:
                lines << QStringLiteral("blink off");
                break;
            case ServerAction::Kind::Wake:
                lines << QStringLiteral("wait %1").arg(a.delayMs);
                m_wakes.push_back(a.ticket);
                break;
            case ServerAction::Kind::Run:
                ++runs;
                if (Held &held = m_held[a.work->kind]; held.hold) {
                    held.work.emplace_back(a.work, a.ticket);
                } else {
                    a.work->run();
                    lines += take(m_server.workDone(a.ticket));
                }
                break;
            }
        }
        return lines;
    }

    QueryServer &m_server;
    std::deque<quint64> m_wakes;
    std::map<ServerWork::Kind, Held> m_held;
    bool m_holdWrites = false;
    std::deque<quint64> m_unwritten;
    quint64 m_lastWritten = 0;
};
