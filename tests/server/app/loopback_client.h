#pragma once

#include "common/text/gbk.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

#include <vector>

// A client of the query server over loopback that collects everything the server sends. The
// server sends no framing, so the tests compare the whole byte stream.
class LoopbackClient : public QObject {
public:
    LoopbackClient()
    {
        connect(&socket, &QTcpSocket::readyRead, this, [this] {
            received += socket.readAll();
            while (arrivals.size() < watched.size() && received.size() >= watched[arrivals.size()])
                arrivals.push_back(clock.elapsed());
        });
        clock.start();
    }

    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }

    void send(QStringView text)
    {
        socket.write(*gbk::encode(text));
        socket.flush();
    }

    QString text() const { return gbk::decode(received); }
    bool isConnected() const { return socket.state() == QAbstractSocket::ConnectedState; }

    // Notes the time at which the stream first reaches each of these lengths.
    void watchMessageEnds(std::vector<qsizetype> ends) { watched = std::move(ends); }

    QTcpSocket socket;
    QByteArray received;
    std::vector<qint64> arrivals; // milliseconds since the client was made

private:
    QElapsedTimer clock;
    std::vector<qsizetype> watched;
};
