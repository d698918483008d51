#include "server/app/query_listener.h"

#include <QTimer>

QueryListener::QueryListener(QueryServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_tcpServer(new QTcpServer(this))
{
    m_tcpServer->setObjectName(QStringLiteral("服务器1"));
    connect(m_tcpServer, &QTcpServer::newConnection, this, &QueryListener::acceptClients);
}

bool QueryListener::listen(const QHostAddress &address, quint16 port)
{
    if (m_tcpServer->listen(address, port)) {
        m_failurePhrase.clear();
        return true;
    }
    if (m_tcpServer->serverError() == QAbstractSocket::AddressInUseError)
        m_failurePhrase = QStringLiteral("  端口 %1 已被其他程序占用，服务器无法接受客户连接").arg(port);
    else
        m_failurePhrase = QStringLiteral("  端口 %1 无法打开，服务器无法接受客户连接").arg(port);
    return false;
}

quint16 QueryListener::serverPort() const
{
    return m_tcpServer->serverPort();
}

void QueryListener::acceptClients()
{
    while (QTcpSocket *socket = m_tcpServer->nextPendingConnection()) {
        const ConnectionId id = m_nextConnection++;
        m_sockets.emplace(id, socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, id, socket] {
            carryOut(m_server.dataArrived(id, socket->readAll()));
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, id, socket] {
            m_sockets.erase(id);
            socket->deleteLater();
            // Connections the server closed itself are already forgotten by the protocol.
            carryOut(m_server.clientLeft(id));
        });
        carryOut(m_server.clientEntered(id));
    }
}

void QueryListener::carryOut(ServerActions actions)
{
    for (ServerAction &action : actions) {
        switch (action.kind) {
        case ServerAction::Kind::Send:
            if (const auto found = m_sockets.find(action.connection); found != m_sockets.end() && found->second)
                found->second->write(action.bytes);
            break;
        case ServerAction::Kind::Disconnect:
            // Goes out after what was written; `disconnected` may come at once.
            if (const auto found = m_sockets.find(action.connection); found != m_sockets.end() && found->second)
                found->second->disconnectFromHost();
            break;
        case ServerAction::Kind::Log:
            emit logPhrase(action.text);
            break;
        case ServerAction::Kind::StartBlink:
            emit blinkChanged(true);
            break;
        case ServerAction::Kind::StopBlink:
            emit blinkChanged(false);
            break;
        case ServerAction::Kind::Wake:
            // Precise, because a coarse timer may fire early and the gaps are a lower bound.
            QTimer::singleShot(action.delayMs, Qt::PreciseTimer, this,
                               [this, ticket = action.ticket] { carryOut(m_server.wake(ticket)); });
            break;
        }
    }
}
