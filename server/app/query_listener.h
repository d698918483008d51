#pragma once

#include "server/core/query_server.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <unordered_map>

// The TCP side of the query server: accepts clients, hands their events to the QueryServer and
// carries out the actions it returns (writes, closes, timed wakes). Log phrases and the busy
// blink go out as signals for the window.
//
// Lives on the UI thread with the QueryServer it is given, which must outlive it.
class QueryListener : public QObject {
    Q_OBJECT

public:
    explicit QueryListener(QueryServer &server, QObject *parent = nullptr);

    // False when the port cannot be had; failurePhrase() then says why, for the log.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    QString failurePhrase() const { return m_failurePhrase; }

signals:
    void logPhrase(const QString &phrase);
    void blinkChanged(bool blinking);

private:
    void acceptClients();
    void carryOut(ServerActions actions);

    QueryServer &m_server;
    QTcpServer *m_tcpServer;
    std::unordered_map<ConnectionId, QPointer<QTcpSocket>> m_sockets;
    ConnectionId m_nextConnection = 1;
    QString m_failurePhrase;
};
