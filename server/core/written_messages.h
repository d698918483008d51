#pragma once

#include <QtGlobal>

#include <deque>
#include <vector>

// Follows the messages queued on one connection until the socket has taken them, so that the
// host can tell the protocol when a message was actually written rather than queued. The host
// reports each message it queues, in order, and every count of bytes the socket says it wrote.
class WrittenMessages {
public:
    // A message of `size` bytes was queued after all earlier ones; `ticket` 0 wants no report.
    void queued(qint64 size, quint64 ticket);
    // The socket wrote `bytes` more. Returns the tickets of the messages now written whole, in
    // the order they were queued.
    std::vector<quint64> written(qint64 bytes);

    bool hasPending() const { return !m_pending.empty(); }

private:
    struct Pending {
        qint64 end = 0; // the stream offset just after the message
        quint64 ticket = 0;
    };

    qint64 m_queued = 0;
    qint64 m_written = 0;
    std::deque<Pending> m_pending;
};
