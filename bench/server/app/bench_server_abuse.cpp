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
//                                settled);
//   BM_ConnectClose/server:S/clients:C   C clients (threads) that connect and close as fast as
//                                they can, 3,000 cycles a round: cycles_per_s until the server has
//                                taken the last one (a "登录" alone sent behind them is answered),
//                                over all rounds and in the best one, and the server's processor
//                                time per cycle (cpu_us_per_cycle).
//                                server:0 is a bare accept-and-close loop in this process, the
//                                yardstick; server:1 the program;
//   BM_HalfSentRequests          2,000 connections each sending 65,535 bytes that end in a GBK
//                                lead byte, held, then closed, three rounds: the server's resident
//                                size before, while they are held and after they closed (settled),
//                                and how many of them the server closed itself;
//   BM_RightAnswersDuringFloods/flood:F   a client that logged in sends 10 right queries and 10
//                                right logins, one after another, while flood 0 (4 clients send
//                                queries with a wrong password) or flood 1 (30 clients send wrong
//                                logins for 10 accounts) runs from the same address, without pause:
//                                right_queries and right_logins count the real answers (the reply
//                                beginning "清空丨", "登录成功丨") out of 10; wrong_per_s the flood's
//                                answers. Standard key cost, 100 ms between the messages of a reply.
//
// ZELQUOR_SERVER_PROGRAM names another build of the program to measure instead.

#include "bench/support/bench_support.h"
#include "server/app/file_handles.h"
#include "tests/support/loopback_socket.h"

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
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>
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

using loopback::connectTo;
using loopback::freePort;
using loopback::receive;
using loopback::sendAll;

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
    explicit ServerProcess(const QString &rootPath, int spacingMs = 500)
        : m_port(freePort())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("ZELQUOR_ROOT"), rootPath);
        environment.insert(QStringLiteral("ZELQUOR_SERVER_PORT"), QString::number(m_port));
        environment.insert(QStringLiteral("ZELQUOR_SERVER_SPACING_MS"), QString::number(spacingMs));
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
    bool running() const { return m_process.state() == QProcess::Running; }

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

    // Processor time (user and system) the server's process has used, in seconds.
    double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        // Fields 14 and 15 (utime, stime) count after the ")" that ends the program's name.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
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

// A bare accept loop on loopback, the yardstick of the server's own: takes each connection and
// closes it at once.
class BareAcceptLoop {
public:
    BareAcceptLoop()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 1024);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            pollfd waiting{m_listener, POLLIN, 0};
            while (!m_stop) {
                if (::poll(&waiting, 1, 100) <= 0)
                    continue;
                const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        });
    }
    ~BareAcceptLoop()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_ConnectClose(benchmark::State &state)
{
    const bool toServer = state.range(0) != 0;
    const int clients = int(state.range(1));
    constexpr int Cycles = 3000;
    QTemporaryDir root;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<BareAcceptLoop> bare;
    quint16 port = 0;
    if (toServer) {
        server = std::make_unique<ServerProcess>(root.path());
        if (!server->ready()) {
            state.SkipWithError("the server does not start");
            return;
        }
        port = server->port();
    } else {
        bare = std::make_unique<BareAcceptLoop>();
        port = bare->port();
    }
    const QByteArray loginAlone = *gbk::encode(u"登录");
    const QByteArray loginFailed = *gbk::encode(u"登录失败丨");
    double best = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        const double cpuBefore = toServer ? server->cpuSeconds() : 0;
        std::atomic<int> refused{0};
        QElapsedTimer clock;
        clock.start();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, source = quint8(10 + c)] {
                for (int i = 0; i < Cycles / clients; ++i) {
                    const int fd = connectTo(port, source);
                    if (fd < 0)
                        ++refused;
                    else
                        ::close(fd);
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // Taken in order: once a connection behind them is served, so are they.
        const int last = connectTo(port);
        if (toServer) {
            sendAll(last, loginAlone);
            if (receive(last, loginFailed.size()) != loginFailed)
                state.SkipWithError("the last connection was not answered");
        } else {
            receive(last, 1); // the loop's close
        }
        if (toServer && !server->running())
            state.SkipWithError("the server has ended");
        ::close(last);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        best = std::max(best, Cycles / seconds);
        totalSeconds += seconds;
        state.counters["refused"] = refused.load();
        if (toServer) {
            // Its own work for the last cycles may still go on: let it settle first.
            QThread::msleep(500);
            state.counters["cpu_us_per_cycle"] = (server->cpuSeconds() - cpuBefore) / Cycles * 1e6;
        }
    }
    // A connect whose SYN finds the queue full waits a second for its retry: the mean shows
    // such stalls, the best round the path itself.
    state.counters["cycles_per_s"] = double(Cycles) * double(state.iterations()) / totalSeconds;
    state.counters["best_cycles_per_s"] = best;
}
BENCHMARK(BM_ConnectClose)
    ->ArgNames({"server", "clients"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 8})
    ->Args({1, 8})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_HalfSentRequests(benchmark::State &state)
{
    file_handles::raiseLimit(); // this process holds as many connections as the system allows it
    QTemporaryDir root;
    ServerProcess server(root.path());
    if (!server.ready()) {
        state.SkipWithError("the server does not start");
        return;
    }
    constexpr int Connections = 2000;
    constexpr int Rounds = 3;
    QByteArray halfSent(65535, 'a');
    halfSent[halfSent.size() - 1] = char(0xB5); // a lead byte without its trail byte
    for (auto _ : state) {
        state.counters["rss_before_mb"] = server.settledRssMb();
        double mostHeld = 0;
        int closedByServer = 0;
        for (int round = 1; round <= Rounds; ++round) {
            std::vector<int> clients;
            for (int i = 0; i < Connections; ++i) {
                const int fd = connectTo(server.port());
                if (fd < 0)
                    continue;
                ::send(fd, halfSent.constData(), std::size_t(halfSent.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                clients.push_back(fd);
            }
            mostHeld = std::max(mostHeld, server.settledRssMb());
            for (const int fd : clients) {
                char byte;
                const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
                closedByServer += n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                ::close(fd);
            }
            state.counters[QStringLiteral("rss_after_round%1_mb").arg(round).toStdString()] = server.settledRssMb();
        }
        state.counters["rss_held_mb"] = mostHeld;
        state.counters["closed_by_server"] = closedByServer;
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_HalfSentRequests)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Reads until the bytes are one of `finals` or end with `end`, the server closes or the patience
// ends.
QByteArray receiveReply(int fd, const QByteArray &end, const std::vector<QByteArray> &finals)
{
    QByteArray got;
    for (;;) {
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return got;
        got.append(buffer, qsizetype(n));
        if (got.endsWith(end) || std::find(finals.begin(), finals.end(), got) != finals.end())
            return got;
    }
}

void BM_RightAnswersDuringFloods(benchmark::State &state)
{
    const bool wrongLogins = state.range(0) != 0;
    constexpr int Accounts = 10;
    constexpr int Requests = 10;
    QTemporaryDir root;
    const Paths paths(root.path());
    for (int a = 0; a < Accounts; ++a) {
        DemoAccountOptions options;
        options.dataRoot = paths.dataRoot();
        options.accountName = a == 0 ? Account : QStringLiteral("鞋底厂%1").arg(a);
        options.password = Password;
        options.salesRecords = 50;
        options.purchaseRecords = 8;
        options.kdfCost = KdfCost::standard();
        if (!writeDemoAccountInChild(options)) {
            state.SkipWithError("cannot write the accounts");
            return;
        }
    }
    ServerProcess server(root.path(), 100);
    if (!server.ready()) {
        state.SkipWithError("the server does not start");
        return;
    }
    const QByteArray failed = *gbk::encode(u"操作失败丨");
    const QByteArray done = *gbk::encode(u"下载完成丨");
    const QByteArray clear = *gbk::encode(u"清空丨");
    for (auto _ : state) {
        // The client logs in once before the flood.
        if (timedLogin(server.port(), request(QStringLiteral("登录"), Password)).first != LoginSucceeded) {
            state.SkipWithError("the first login failed");
            return;
        }
        std::atomic<bool> stop{false};
        std::atomic<int> wrongAnswers{0};
        std::vector<std::thread> flood;
        const int floodClients = wrongLogins ? 30 : 4;
        for (int f = 0; f < floodClients; ++f) {
            flood.emplace_back([&, f] {
                const QString account = f % Accounts == 0 ? Account : QStringLiteral("鞋底厂%1").arg(f % Accounts);
                const QString word = wrongLogins ? QStringLiteral("登录") : (f % 2 ? QStringLiteral("进货客户查看")
                                                                                : QStringLiteral("金额鞋底销量排行"));
                const QByteArray wrong = *gbk::encode(word + u'丨' + account + u'丨' + QStringLiteral("错误%1").arg(f));
                int fd = connectTo(server.port());
                while (!stop) {
                    if (fd < 0 || !sendAll(fd, wrong) || receive(fd, Busy.size()).size() < Busy.size()) {
                        if (fd >= 0)
                            ::close(fd);
                        fd = connectTo(server.port());
                        continue;
                    }
                    ++wrongAnswers;
                }
                if (fd >= 0)
                    ::close(fd);
            });
        }
        QThread::msleep(1000);
        QElapsedTimer clock;
        clock.start();
        const int wrongBefore = wrongAnswers;
        int rightQueries = 0;
        int rightLogins = 0;
        const int queryFd = connectTo(server.port());
        for (int i = 0; i < Requests; ++i) {
            sendAll(queryFd, request(QStringLiteral("进货客户查看"), Password));
            const QByteArray reply = receiveReply(queryFd, done, {Busy, failed});
            rightQueries += reply.startsWith(clear) && reply.endsWith(done);
            rightLogins += timedLogin(server.port(), request(QStringLiteral("登录"), Password)).first == LoginSucceeded;
        }
        ::close(queryFd);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const int wrong = wrongAnswers - wrongBefore;
        stop = true;
        for (std::thread &thread : flood)
            thread.join();
        state.SetIterationTime(seconds);
        state.counters["right_queries"] = rightQueries;
        state.counters["right_logins"] = rightLogins;
        state.counters["wrong_per_s"] = wrong / seconds;
        QThread::msleep(500);
    }
}
BENCHMARK(BM_RightAnswersDuringFloods)->ArgName("flood")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
