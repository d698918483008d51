#pragma once

#include "server/core/query_server.h"
#include "server/core/written_messages.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <unordered_map>

// The TCP side of the query server: accepts clients, hands their events to the QueryServer and
// carries out the actions it returns (writes, closes, timed wakes, work on its worker threads).
// Log phrases and the busy blink go out as signals for the window.
//
// Lives on the UI thread with the QueryServer it is given, which must outlive it. The workers
// run only the work the server hands out (table opens, computations) and report back through
// queued calls; the destructor waits for the work in progress.
class QueryListener : public QObject {
    Q_OBJECT

public:
    explicit QueryListener(QueryServer &server, QObject *parent = nullptr);
    ~QueryListener() override;

    // False when the port cannot be had; failurePhrase() then says why, for the log.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    QString failurePhrase() const { return m_failurePhrase; }

signals:
    void logPhrase(const QString &phrase);
    void blinkChanged(bool blinking);

private:
    struct Client {
        QPointer<QTcpSocket> socket;
        WrittenMessages written;
    };

    void acceptClients();
    void carryOut(ServerActions actions);
    void send(ConnectionId connection, const QByteArray &bytes, quint64 writtenTicket);
    void bytesWritten(ConnectionId connection, qint64 bytes);
    void runWork(std::shared_ptr<ServerWork> work, quint64 ticket);

    QueryServer &m_server;
    QTcpServer *m_tcpServer;
    std::unordered_map<ConnectionId, Client> m_clients;
    // As many threads as the server hands out work of each kind at most, so that no work queues
    // here. Computations run behind key derivations (see runWork).
    QThreadPool m_derivations;
    QThreadPool m_computations;
    ConnectionId m_nextConnection = 1;
    QString m_failurePhrase;
};
