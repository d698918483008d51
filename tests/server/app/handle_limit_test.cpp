// The real server program started with a low open-files limit, and more clients connected to it
// than the limit allows: it stays up, keeps handles in reserve, and answers the right password
// rightly on a connection it holds.

#include "../server_test_account.h"
#include "../../support/loopback_socket.h"

#include "common/text/gbk.h"
#include "server/app/file_handles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Low enough to be reached quickly, high enough for Qt, the reserve and some clients.
constexpr rlim_t OpenFilesLimit = 256;
constexpr int Clients = 320;

const QByteArray LoginSucceeded = *gbk::encode(u"登录成功丨");
const QByteArray WrongPassword = *gbk::encode(u"密码错误丨");
const QByteArray Busy = *gbk::encode(u"程序正忙丨");

using loopback::connectTo;
using loopback::freePort;

// Sends `request` and reads one answer of `size` bytes (less when the server closes first).
QByteArray ask(int fd, const QString &request, qsizetype size)
{
    return loopback::sendAll(fd, *gbk::encode(request)) ? loopback::receive(fd, size) : QByteArray();
}

// Whether the server has closed this connection (an end of file or a reset waits in it).
bool closedByServer(int fd)
{
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

int openFilesOf(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System).size());
}

} // namespace

class HandleLimitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test holds as many connections as it makes.
        const long long limit = file_handles::raiseLimit();
        if (limit >= 0 && limit < Clients + 64)
            QSKIP("this process may not open enough files");
    }

    void theServerStaysUpAndKnowsTheRightPasswordAtTheLimit()
    {
        ServerTestAccount account;
        QTemporaryDir runtime;
        const quint16 port = freePort();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("ZELQUOR_ROOT"), account.rootPath());
        environment.insert(QStringLiteral("ZELQUOR_SERVER_PORT"), QString::number(port));
        environment.insert(QStringLiteral("ZELQUOR_SERVER_SPACING_MS"), QStringLiteral("0"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess server;
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        // Soft and hard alike, as `ulimit -n` sets them: the program cannot raise it.
        server.setChildProcessModifier([] {
            const rlimit low{OpenFilesLimit, OpenFilesLimit};
            setrlimit(RLIMIT_NOFILE, &low);
        });
        server.start(QStringLiteral(ZELQUOR_SERVER_EXECUTABLE), {});
        QVERIFY(server.waitForStarted(10000));
        int probe = -1;
        QTRY_VERIFY_WITH_TIMEOUT((probe = connectTo(port)) >= 0, 20000);
        ::close(probe);

        const QString right = QStringLiteral("登录丨%1丨%2").arg(account.name, account.password);
        const QString wrong = QStringLiteral("登录丨%1丨错误").arg(account.name);
        std::vector<int> clients;
        const auto holdClients = [&] {
            while (int(clients.size()) < Clients) {
                const int fd = connectTo(port);
                QVERIFY(fd >= 0);
                clients.push_back(fd);
            }
        };
        const auto closeClients = [&] {
            for (const int fd : clients)
                ::close(fd);
            clients.clear();
        };

        // First without any login before: no thread of the server's has run a derivation yet.
        // Then once more, with the password known from the first round.
        for (int round = 1; round <= 2; ++round) {
            const QByteArray roundName = QByteArray::number(round);
            holdClients();
            // The newest connection is the one surely held; a wrong password is told so on another.
            const QByteArray answer = ask(clients.back(), right, LoginSucceeded.size());
            QCOMPARE(answer, LoginSucceeded);
            QVERIFY2(server.state() == QProcess::Running, roundName);
            const int beforeLast = clients[clients.size() - 2];
            if (!closedByServer(beforeLast))
                QCOMPARE(ask(beforeLast, wrong, WrongPassword.size()), WrongPassword);

            // The server holds no more connections than leave its reserve of handles free.
            int held = 0;
            for (const int fd : clients)
                held += closedByServer(fd) ? 0 : 1;
            const int open = openFilesOf(server.processId());
            QVERIFY2(held < Clients, qPrintable(QStringLiteral("round %1: all %2 held").arg(round).arg(held)));
            QVERIFY2(int(OpenFilesLimit) - open >= 32,
                     qPrintable(QStringLiteral("round %1: %2 handles open of %3").arg(round).arg(open).arg(OpenFilesLimit)));
            closeClients();
        }

        // Answers on fresh connections while many are held: never 密码错误丨 to the right password.
        holdClients();
        for (int i = 0; i < 5; ++i) {
            const int fd = connectTo(port);
            QVERIFY(fd >= 0);
            const QByteArray answer = ask(fd, right, LoginSucceeded.size());
            QVERIFY2(answer == LoginSucceeded || answer == Busy, answer.toHex().constData());
            ::close(fd);
        }
        QCOMPARE(server.state(), QProcess::Running);
        closeClients();
        server.kill();
        server.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(HandleLimitTest)
#include "handle_limit_test.moc"
