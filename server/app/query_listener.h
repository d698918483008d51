#pragma once

#include "server/app/client_acceptor.h"
#include "server/core/query_server.h"
#include "server/core/written_messages.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <unordered_map>

// The TCP side of the query server: accepts clients, hands their events to the QueryServer and
// carries out the actions it returns (writes, closes, timed wakes, work on its worker threads).
// Log phrases and the busy blink go out as signals for the window.
//
// Connections are bounded by the open-files limit (see file_handles.h): listen() tells the
// QueryServer how many it may hold. Should an accept still find no handle, the connection idle
// longest is closed and accepting resumes a moment later (see ClientAcceptor); the pending
// clients wait in the kernel's queue meanwhile.
//
// Lives on the UI thread with the QueryServer it is given, which must outlive it. The workers
// run only the work the server hands out (table opens, computations) and report back through
// queued calls; they are all started by the constructor and kept (see ready_threads.h). The
// destructor waits for the work in progress.
class QueryListener : public QObject {
    Q_OBJECT

public:
    explicit QueryListener(QueryServer &server, QObject *parent = nullptr);
    ~QueryListener() override;

    // Clients waiting in the kernel's queue for their accept: a burst of connections beyond it
    // would see its connects retried a second later.
    static constexpr int ListenBacklog = 1024;

    // False when the port cannot be had; failurePhrase() then says why, for the log.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    QString failurePhrase() const { return m_failurePhrase; }

    // Log phrases about the bounds listen() set, for the window; empty when nothing limits the
    // connections below QueryServer::DefaultMaxConnections.
    QString boundPhrase() const { return m_boundPhrase; }

signals:
    void logPhrase(const QString &phrase);
    void blinkChanged(bool blinking);

private:
    struct Client {
        QPointer<QTcpSocket> socket;
        WrittenMessages written;
    };

    void acceptClient(qintptr descriptor);
    void outOfHandles();
    void carryOut(ServerActions actions);
    void send(ConnectionId connection, const QByteArray &bytes, quint64 writtenTicket);
    void bytesWritten(ConnectionId connection, qint64 bytes);
    void runWork(std::shared_ptr<ServerWork> work, quint64 ticket);

    QueryServer &m_server;
    ClientAcceptor *m_acceptor;
    std::unordered_map<ConnectionId, Client> m_clients;
    // Gives the heap's free pages back to the system a second after the last client left: a
    // burst of connections leaves their sockets' buffers freed but scattered, and the process's
    // resident size would stay at the burst's height.
    QTimer *m_trim;
    // As many threads as the server hands out work of each kind at most, so that no work queues
    // here. Computations run behind key derivations (see runWork).
    QThreadPool m_derivations;
    QThreadPool m_computations;
    ConnectionId m_nextConnection = 1;
    QString m_failurePhrase;
    QString m_boundPhrase;
};

// Where a client connects from, as the QueryServer shares its waiting places: its IPv4 address,
// or the /64 network of an IPv6 one (a host may take any address of its network).
QString senderKey(const QHostAddress &address);
