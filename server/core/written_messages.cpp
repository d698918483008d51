/*
 * Matches the socket's write counts against the running end offsets of queued messages, to learn
 * which ticketed messages have left whole.
 */
#include "server/core/written_messages.h"

void WrittenMessages::queued(qint64 size, quint64 ticket)
{
    m_queued += size;
    if (ticket != 0)
        m_pending.push_back({m_queued, ticket});
}

std::vector<quint64> WrittenMessages::written(qint64 bytes)
{
    m_written += bytes;
    std::vector<quint64> done;
    while (!m_pending.empty() && m_pending.front().end <= m_written) {
        done.push_back(m_pending.front().ticket);
        m_pending.pop_front();
    }
    return done;
}
