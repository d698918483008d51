// The real server program under cheap abuse, seen from outside as a remote client sees it: the
// zelquor-server executable in a process of its own (offscreen), plain POSIX sockets on loopback.
//
//   BM_LoginDuringWrongLogins/wrong:N   N wrong logins for one account (standard key cost) are
//                                sent on N connections at once, then the right login: right_ms is
//                                from its request to its answer, right_busy whether that answer
//                                was "程序正忙丨" (else "登录成功丨"); wrong_busy counts the wrong
//                                logins told "程序正忙丨", all_wrong_answered_ms when the last of
//                                them had its answer; idle_login_ms is a login to the idle server;
//   BM_ConnectCloseMemory        5,000 clients that connect and close at once (two log lines
//                                each), twice: the server's resident size before, after the first
//                                and after the second 5,000 (VmRSS of its process, once it has
//                                settled).
//
// ZELQUOR_SERVER_PROGRAM names another build of the program to measure instead.

#include "bench/support/bench_support.h"

#include "common/store/paths.h"
#include "common/text/gbk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

const QString Account = QStringLiteral("鞋底厂");
const QString Password = QStringLiteral("bench2024");
const QByteArray LoginSucceeded = QByteArray::fromHex("B5C7C2BCB3C9B9A6D8AD");
const QByteArray Busy = QByteArray::fromHex("B3CCD0F2D5FDC3A6D8AD");
const QByteArray WrongPassword = QByteArray::fromHex("C3DCC2EBB4EDCEF3D8AD");

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// A loopback port that was free a moment ago.
quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A blocking client connection; -1 when the server does not take it.
int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const timeval patience{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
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

bool sendAll(int fd, const QByteArray &bytes)
{
    return ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// Reads until `size` bytes have come, the server closes or the patience ends.
QByteArray receive(int fd, qsizetype size)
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

QByteArray request(const QString &word, const QString &password)
{
    return *gbk::encode(word + u'丨' + Account + u'丨' + password);
}

// The program built beside this benchmark, or $ZELQUOR_SERVER_PROGRAM (another build of it).
QString executable()
{
    const QString configured = qEnvironmentVariable("ZELQUOR_SERVER_PROGRAM");
    return configured.isEmpty() ? QStringLiteral(ZELQUOR_SERVER_EXECUTABLE) : configured;
}

// zelquor-server with a data root, a runtime folder and a port of its own.
class ServerProcess {
public:
    explicit ServerProcess(const QString &rootPath)
        : m_port(freePort())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("ZELQUOR_ROOT"), rootPath);
        environment.insert(QStringLiteral("ZELQUOR_SERVER_PORT"), QString::number(m_port));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(executable(), {});
        m_process.waitForStarted(10000);
    }

    ~ServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    // Waits until the server takes connections.
    bool ready()
    {
        for (int i = 0; i < 200; ++i) {
            if (const int fd = connectTo(m_port); fd >= 0) {
                ::close(fd);
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    quint16 port() const { return m_port; }

    // The resident size of the server's process, in MiB.
    double rssMb() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
        return -1;
    }

    // The resident size once it has stopped changing for a second.
    double settledRssMb() const
    {
        double last = rssMb();
        for (int i = 0; i < 30; ++i) {
            QThread::msleep(1000);
            const double now = rssMb();
            if (now == last)
                break;
            last = now;
        }
        return last;
    }

private:
    QTemporaryDir m_runtime;
    quint16 m_port;
    QProcess m_process;
};

// A data root with one small account protected at the standard key cost.
struct StandardAccount {
    StandardAccount()
    {
        DemoAccountOptions options;
        options.dataRoot = paths.dataRoot();
        options.accountName = Account;
        options.password = Password;
        options.salesRecords = 50;
        options.purchaseRecords = 8;
        options.kdfCost = KdfCost::standard();
        written = writeDemoAccountInChild(options);
    }

    QTemporaryDir root;
    Paths paths{root.path()};
    bool written = false;
};

// Sends a login on a new connection and waits for its answer; the answer and the milliseconds.
std::pair<QByteArray, double> timedLogin(quint16 port, const QByteArray &login)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return {{}, -1};
    QElapsedTimer clock;
    clock.start();
    sendAll(fd, login);
    const QByteArray answer = receive(fd, LoginSucceeded.size());
    const double elapsed = ms(clock.nsecsElapsed());
    ::close(fd);
    return {answer, elapsed};
}

void BM_LoginDuringWrongLogins(benchmark::State &state)
{
    const StandardAccount account;
    if (!account.written) {
        state.SkipWithError("cannot write the account");
        return;
    }
    ServerProcess server(account.root.path());
    if (!server.ready()) {
        state.SkipWithError("the server does not start");
        return;
    }
    const QByteArray right = request(QStringLiteral("登录"), Password);
    const QByteArray wrong = request(QStringLiteral("登录"), QStringLiteral("错误"));
    double idle = 1e9;
    for (int i = 0; i < 3; ++i)
        idle = std::min(idle, timedLogin(server.port(), right).second);

    const int wrongLogins = int(state.range(0));
    for (auto _ : state) {
        std::vector<int> clients;
        for (int i = 0; i < wrongLogins; ++i)
            clients.push_back(connectTo(server.port()));
        QElapsedTimer burst;
        burst.start();
        for (const int fd : clients)
            sendAll(fd, wrong);
        const auto [answer, rightMs] = timedLogin(server.port(), right);
        if (answer != LoginSucceeded && answer != Busy)
            state.SkipWithError("the right login got neither 登录成功丨 nor 程序正忙丨");
        int wrongBusy = 0;
        for (const int fd : clients) {
            const QByteArray got = receive(fd, WrongPassword.size());
            if (got == Busy)
                ++wrongBusy;
            else if (got != WrongPassword)
                state.SkipWithError("a wrong login got neither 密码错误丨 nor 程序正忙丨");
            ::close(fd);
        }
        state.SetIterationTime(rightMs / 1000);
        state.counters["right_ms"] = rightMs;
        state.counters["right_busy"] = answer == Busy ? 1 : 0;
        state.counters["wrong_busy"] = wrongBusy;
        state.counters["all_wrong_answered_ms"] = ms(burst.nsecsElapsed());
        QThread::msleep(500); // the connections' ends reach the server before the next round
    }
    state.counters["idle_login_ms"] = idle;
}
BENCHMARK(BM_LoginDuringWrongLogins)->ArgName("wrong")->Arg(0)->Arg(2)->Arg(60)->Arg(100)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ConnectCloseMemory(benchmark::State &state)
{
    QTemporaryDir root;
    ServerProcess server(root.path());
    if (!server.ready()) {
        state.SkipWithError("the server does not start");
        return;
    }
    constexpr int Cycles = 5000;
    constexpr int Batch = 50; // within the listen backlog
    const auto flood = [&] {
        for (int done = 0; done < Cycles; done += Batch) {
            std::vector<int> clients;
            for (int i = 0; i < Batch; ++i)
                clients.push_back(connectTo(server.port()));
            for (const int fd : clients) {
                if (fd >= 0)
                    ::close(fd);
            }
        }
    };
    for (auto _ : state) {
        const double before = server.settledRssMb();
        QElapsedTimer clock;
        clock.start();
        flood();
        const double floodMs = ms(clock.nsecsElapsed());
        const double first = server.settledRssMb();
        flood();
        const double second = server.settledRssMb();
        state.SetIterationTime(floodMs / 1000);
        state.counters["rss_before_mb"] = before;
        state.counters["growth_first_5000_mb"] = first - before;
        state.counters["growth_second_5000_mb"] = second - first;
    }
}
BENCHMARK(BM_ConnectCloseMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
