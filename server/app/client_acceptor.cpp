#include "server/app/client_acceptor.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

ClientAcceptor::ClientAcceptor(QObject *parent)
    : QObject(parent)
    , m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(RetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

ClientAcceptor::~ClientAcceptor()
{
    delete m_notifier;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool ClientAcceptor::listen(const QHostAddress &address, quint16 port, int backlog, QAbstractSocket::SocketError &error)
{
    QTcpServer setUp;
    setUp.setListenBacklogSize(backlog);
    if (!setUp.listen(address, port)) {
        error = setUp.serverError();
        return false;
    }
    // The socket outlives QTcpServer's handle, which goes with it; it is non-blocking already.
    const int descriptor = fcntl(int(setUp.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        error = QAbstractSocket::SocketResourceError;
        return false;
    }
    m_port = setUp.serverPort();
    setUp.close();
    delete m_notifier;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = descriptor;
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ClientAcceptor::acceptRound);
    return true;
}

void ClientAcceptor::acceptRound()
{
    for (int i = 0; i < AcceptsPerRound; ++i) {
        const int descriptor = ::accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            emit accepted(descriptor);
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED: // the client reset before its turn
        case EPROTO:
            continue;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return; // none left
        default:
            // Out of handles or memory, or anything else that the next try would meet as well:
            // a pause, not a spin.
            m_notifier->setEnabled(false);
            m_retry->start();
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                emit outOfHandles();
            return;
        }
    }
}
