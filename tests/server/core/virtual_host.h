#pragma once

#include "server/core/query_server.h"

#include "common/text/gbk.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// Plays the socket layer for a QueryServer on a clock that moves only from event to event, so
// that the timing of a reply can be checked to the millisecond without waiting for it. A message
// reaches the socket `writeLatencyMs(n)` after the server sends it (n counts the messages sent),
// work returns `workMs(kind)` after it is handed out (it runs on the test's thread when it
// returns), and wakes come exactly on time.
class VirtualHost {
public:
    struct Written {
        qint64 atMs = 0;
        ConnectionId connection = 0;
        QString text;
    };

    explicit VirtualHost(QueryServer &server)
        : m_server(server)
    {
    }

    std::function<qint64(int)> writeLatencyMs = [](int) { return 0; };
    std::function<qint64(ServerWork::Kind)> workMs = [](ServerWork::Kind) { return 0; };

    // Client events at a time of the test's choosing.
    void enter(qint64 atMs, ConnectionId c, const QString &sender = {})
    {
        at(atMs, [this, c, sender] { take(m_server.clientEntered(c, sender)); });
    }
    void request(qint64 atMs, ConnectionId c, QString text)
    {
        at(atMs, [this, c, text] { take(m_server.dataArrived(c, *gbk::encode(text))); });
    }

    // Runs every event in time order until none is left.
    void run()
    {
        while (!m_events.empty()) {
            auto first = m_events.begin();
            m_nowMs = first->first.first;
            auto event = std::move(first->second);
            m_events.erase(first);
            event();
        }
    }

    // Every message as it reached the socket, in time order.
    std::vector<Written> written;
    int mostDerivationsOut = 0;

    std::vector<Written> writtenTo(ConnectionId c) const
    {
        std::vector<Written> out;
        std::copy_if(written.begin(), written.end(), std::back_inserter(out),
                     [c](const Written &w) { return w.connection == c; });
        return out;
    }

private:
    void at(qint64 timeMs, std::function<void()> event) { m_events.emplace(std::pair(timeMs, m_seq++), std::move(event)); }

    void take(const ServerActions &actions)
    {
        mostDerivationsOut = std::max(mostDerivationsOut, m_server.workOut(ServerWork::Kind::KeyDerivation));
        for (const ServerAction &a : actions) {
            switch (a.kind) {
            case ServerAction::Kind::Send:
                at(m_nowMs + writeLatencyMs(m_sent++), [this, a] {
                    written.push_back({m_nowMs, a.connection, gbk::decode(a.bytes)});
                    if (a.ticket != 0)
                        take(m_server.messageWritten(a.ticket));
                });
                break;
            case ServerAction::Kind::Wake:
                at(m_nowMs + a.delayMs, [this, ticket = a.ticket] { take(m_server.wake(ticket)); });
                break;
            case ServerAction::Kind::Run:
                at(m_nowMs + workMs(a.work->kind), [this, work = a.work, ticket = a.ticket] {
                    work->run();
                    take(m_server.workDone(ticket));
                });
                break;
            case ServerAction::Kind::Disconnect:
            case ServerAction::Kind::Drop:
            case ServerAction::Kind::Log:
            case ServerAction::Kind::StartBlink:
            case ServerAction::Kind::StopBlink:
                break;
            }
        }
    }

    QueryServer &m_server;
    qint64 m_nowMs = 0;
    quint64 m_seq = 0;
    int m_sent = 0;
    std::map<std::pair<qint64, quint64>, std::function<void()>> m_events;
};
