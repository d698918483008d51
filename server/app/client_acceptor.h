#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>

class QSocketNotifier;
class QTimer;

// The listening socket of the server and its accept loop. QTcpServer sets the socket up (address
// families, address reuse, the backlog) and hands it over; the accepting is done here, because
// QTcpServer retries an accept that failed for want of a file handle at once and for ever,
// spinning the processor while the connections it cannot take wait in the kernel's queue.
//
// Here such a failure stops the accepting for RetryMs and says so (outOfHandles), so that the
// owner can close a connection. At most AcceptsPerRound connections are taken per wake, so that
// the events of the connections already held (their data, their ends) go on between them.
//
// UI thread only.
class ClientAcceptor : public QObject {
    Q_OBJECT

public:
    static constexpr int RetryMs = 100;
    static constexpr int AcceptsPerRound = 64;

    explicit ClientAcceptor(QObject *parent = nullptr);
    ~ClientAcceptor() override;

    // False when the port cannot be had; `error` then says why.
    bool listen(const QHostAddress &address, quint16 port, int backlog, QAbstractSocket::SocketError &error);
    quint16 serverPort() const { return m_port; }

signals:
    // A new connection's descriptor, owned by the receiver from now on.
    void accepted(qintptr descriptor);
    // An accept found no file handle; accepting takes up again after RetryMs.
    void outOfHandles();

private:
    void acceptRound();

    int m_descriptor = -1;
    quint16 m_port = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry;
};
