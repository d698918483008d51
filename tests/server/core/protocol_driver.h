#pragma once

#include "server/core/query_server.h"

#include "common/text/gbk.h"

#include <QStringList>

#include <deque>

// Plays the socket layer for a QueryServer: writes every action down as a line and keeps the
// wakes, which the test fires one by one or all at once. No time passes; a wake's delay is
// written down instead ("wait 10").
//   "send 2 清空丨", "disconnect 2", "log   查看销售客户", "blink on", "blink off", "wait 10"
class ProtocolDriver {
public:
    explicit ProtocolDriver(QueryServer &server)
        : m_server(server)
    {
    }

    QStringList enter(ConnectionId c) { return take(m_server.clientEntered(c)); }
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

    QList<QByteArray> sentBytes; // every Send, in order

private:
    QStringList take(ServerActions actions)
    {
        QStringList lines;
        for (const ServerAction &a : actions) {
            switch (a.kind) {
            case ServerAction::Kind::Send:
                sentBytes.append(a.bytes);
                lines << QStringLiteral("send %1 ").arg(a.connection) + gbk::decode(a.bytes);
                break;
            case ServerAction::Kind::Disconnect:
                lines << QStringLiteral("disconnect %1").arg(a.connection);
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
            }
        }
        return lines;
    }

    QueryServer &m_server;
    std::deque<quint64> m_wakes;
};
