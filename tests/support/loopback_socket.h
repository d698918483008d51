#pragma once

// Plain POSIX client sockets on loopback, as a remote client meets the query server: for the
// tests and the benchmarks that start the real program in a process of its own.

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopback {

// A loopback port that was free a moment ago.
inline quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A blocking client connection whose reads give up after 30 s; -1 when the server does not take
// it. `source`, when not 0, is the last byte of the loopback address it comes from
// (127.0.0.<source>): clients that connect and close by the thousand each use their own address,
// so that their closed connections' ports (in TIME_WAIT for a minute) do not run short.
inline int connectTo(quint16 port, quint8 source = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval patience{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    if (source != 0) {
        // The port is chosen by connect() for the address pair, and may be shared with a later
        // listener on every address (a server started on a port that was free a moment ago).
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + source);
        ::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool sendAll(int fd, const QByteArray &bytes)
{
    return ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// Reads until `size` bytes have come, the server closes or the patience ends.
inline QByteArray receive(int fd, qsizetype size)
{
    QByteArray got;
    while (got.size() < size) {
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, qsizetype(n));
    }
    return got;
}

} // namespace loopback
