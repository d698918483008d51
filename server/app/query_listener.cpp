#include "server/app/query_listener.h"

#include "server/app/file_handles.h"
#include "server/app/ready_threads.h"

#include <QTimer>

#ifdef Q_OS_LINUX
#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// A ranking reads with a reader thread per core; the logins' key derivations that arrive
// meanwhile must not queue behind it for the processor. The computation thread runs at a lower
// priority, and the reader threads it starts inherit it. A thread may lower its own priority
// but not raise it back, which is why computations have a thread pool of their own.
void yieldToKeyDerivations()
{
#ifdef Q_OS_LINUX
    constexpr int ComputationNice = 10;
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), ComputationNice);
#endif
}

} // namespace

QueryListener::QueryListener(QueryServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_acceptor(new ClientAcceptor(this))
    , m_trim(new QTimer(this))
{
    m_trim->setSingleShot(true);
    m_trim->setInterval(1000);
    connect(m_trim, &QTimer::timeout, this, [] {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
    m_acceptor->setObjectName(QStringLiteral("服务器1"));
    connect(m_acceptor, &ClientAcceptor::accepted, this, &QueryListener::acceptClient);
    connect(m_acceptor, &ClientAcceptor::outOfHandles, this, &QueryListener::outOfHandles);
    keepThreadsReady(m_derivations, QueryServer::MaxKeyDerivations);
    keepThreadsReady(m_computations, QueryServer::MaxComputations);
}

QueryListener::~QueryListener()
{
    // Reports still due are dropped with this object once the workers are done.
    m_derivations.waitForDone();
    m_computations.waitForDone();
}

bool QueryListener::listen(const QHostAddress &address, quint16 port)
{
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    if (m_acceptor->listen(address, port, ListenBacklog, error)) {
        m_failurePhrase.clear();
        const long long limit = file_handles::limit();
        const int bound = file_handles::connectionBound(limit, file_handles::openNow(), QueryServer::DefaultMaxConnections);
        m_server.setMaxConnections(bound);
        m_boundPhrase = bound < QueryServer::DefaultMaxConnections
                            ? QStringLiteral("  打开文件数上限 %1，最多同时接受 %2 个客户连接").arg(limit).arg(bound)
                            : QString();
        return true;
    }
    if (error == QAbstractSocket::AddressInUseError)
        m_failurePhrase = QStringLiteral("  端口 %1 已被其他程序占用，服务器无法接受客户连接").arg(port);
    else
        m_failurePhrase = QStringLiteral("  端口 %1 无法打开，服务器无法接受客户连接").arg(port);
    return false;
}

quint16 QueryListener::serverPort() const
{
    return m_acceptor->serverPort();
}

void QueryListener::acceptClient(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        return;
    }
    const ConnectionId id = m_nextConnection++;
    // The socket takes no more from the kernel than one request may hold, and one byte to tell
    // that it is too long.
    socket->setReadBufferSize(RequestBuffer::MaxRequestBytes + 1);
    m_clients.emplace(id, Client{socket, {}});
    connect(socket, &QTcpSocket::readyRead, this, [this, id, socket] {
        carryOut(m_server.dataArrived(id, socket->readAll()));
    });
    // Queued: a flush reports its bytes at once, and the protocol is not to be entered again in
    // the middle of carrying out its actions.
    connect(
        socket, &QTcpSocket::bytesWritten, this, [this, id](qint64 bytes) { bytesWritten(id, bytes); },
        Qt::QueuedConnection);
    connect(socket, &QTcpSocket::disconnected, this, [this, id, socket] {
        m_clients.erase(id);
        socket->deleteLater();
        // Restarted by every client that leaves: trimming in the middle of a burst would only
        // hand pages back that the next connections fault in again.
        m_trim->start();
        // Connections the server closed itself are already forgotten by the protocol.
        carryOut(m_server.clientLeft(id));
    });
    carryOut(m_server.clientEntered(id, senderKey(socket->peerAddress())));
}

void QueryListener::outOfHandles()
{
    // Out of handles despite the bound (something else took some): hold fewer connections from
    // now on, and close the one idle longest for the client waiting to be accepted.
    m_server.setMaxConnections(m_server.connectionCount() - 1);
    carryOut(m_server.closeIdlest());
}

void QueryListener::carryOut(ServerActions actions)
{
    for (ServerAction &action : actions) {
        switch (action.kind) {
        case ServerAction::Kind::Send:
            send(action.connection, action.bytes, action.ticket);
            break;
        case ServerAction::Kind::Disconnect:
            // Goes out after what was written; `disconnected` may come at once.
            if (const auto found = m_clients.find(action.connection); found != m_clients.end() && found->second.socket)
                found->second.socket->disconnectFromHost();
            break;
        case ServerAction::Kind::Drop:
            // abort() reports `disconnected` at once; the protocol has forgotten the client.
            if (const auto found = m_clients.find(action.connection); found != m_clients.end() && found->second.socket)
                found->second.socket->abort();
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
        case ServerAction::Kind::Run:
            runWork(std::move(action.work), action.ticket);
            break;
        }
    }
}

void QueryListener::send(ConnectionId connection, const QByteArray &bytes, quint64 writtenTicket)
{
    const auto found = m_clients.find(connection);
    if (found == m_clients.end() || !found->second.socket)
        return;
    QTcpSocket &socket = *found->second.socket;
    if (socket.write(bytes) != bytes.size()) {
        // The socket is failing; its `disconnected` ends the reply. Until then the reply must
        // not stall on a report that will never come.
        if (writtenTicket != 0) {
            QMetaObject::invokeMethod(
                this, [this, writtenTicket] { carryOut(m_server.messageWritten(writtenTicket)); },
                Qt::QueuedConnection);
        }
        return;
    }
    found->second.written.queued(bytes.size(), writtenTicket);
    // Out now rather than on the next pass of the event loop: the wait after a message counts
    // from here.
    socket.flush();
}

void QueryListener::bytesWritten(ConnectionId connection, qint64 bytes)
{
    const auto found = m_clients.find(connection);
    if (found == m_clients.end())
        return;
    for (const quint64 ticket : found->second.written.written(bytes))
        carryOut(m_server.messageWritten(ticket));
}

void QueryListener::runWork(std::shared_ptr<ServerWork> work, quint64 ticket)
{
    const bool computation = work->kind == ServerWork::Kind::Computation;
    (computation ? m_computations : m_derivations).start([this, work = std::move(work), ticket, computation] {
        if (computation)
            yieldToKeyDerivations();
        work->run();
        QMetaObject::invokeMethod(
            this, [this, ticket] { carryOut(m_server.workDone(ticket)); }, Qt::QueuedConnection);
    });
}

QString senderKey(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4)
        return QHostAddress(ipv4).toString();
    Q_IPV6ADDR network = address.toIPv6Address();
    std::fill(std::begin(network.c) + 8, std::end(network.c), quint8(0));
    return QHostAddress(network).toString() + QStringLiteral("/64");
}
