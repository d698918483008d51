// The query server as clients meet it: the window with its log, the listener and the protocol,
// a client on loopback in the same process, widgets on the offscreen platform.
//
//   BM_AppendLog/lines:N         one log line appended to a log that holds N lines;
//   BM_LoginRoundTrip/lines:N    connect, send a login, read its answer, with N lines in the log
//                                (tables protected at the lowest key cost, so that the server's
//                                own work shows); vs_empty is the ratio to the empty log;
//   BM_LoginAfterConnections/connections:N   the same login after N clients connected and
//                                closed at once (two log lines each);
//   BM_ReplyGapsDuringLogins     a counterparty list at the product's 500 ms spacing while 100
//                                wrong logins (standard key cost, 200 derivations) arrive at once:
//                                the largest and smallest gap between its messages on the wire
//                                (kernel receive times), when the last login was answered, peak
//                                memory;
//   BM_LoginDuringRanking        a login to a 1,000,000-record account (standard key cost) sent
//                                right after "清空丨" of a ranking of that account, against the
//                                same login to an idle server; first_gap_ms is "清空丨" to
//                                "开始下载丨", the ranking's computation.
//
// The million-record account is generated once into $ZELQUOR_BENCH_DATA (default:
// <temp>/zelquor-bench-ledgers, shared with bench_reports) in a child process.

#include "server/app/query_listener.h"
#include "server/app/server_window.h"
#include "server/core/query_server.h"
#include "server/core/reply_rows.h"
#include "server/core/request_tables.h"
#include "server/core/wire_text.h"
#include "bench/support/bench_support.h"

#include "common/store/paths.h"
#include "common/text/gbk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QMutex>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Password = QStringLiteral("bench2024");
constexpr int MillionRecords = 1000000;
constexpr int Spacing = 500;

// Runs the event loop until `done` holds or `timeoutMs` has passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick; // wakes the loop when nothing else does
    tick.start(20);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The thread every client lives on, as a remote client would: what a client reads, and when, does
// not wait for the server's event loop, so the times it notes are those of the socket. Made and
// ended by main().
QObject *g_clientContext = nullptr;

QObject &clientThread()
{
    return *g_clientContext;
}

template <typename Work>
void onClientThread(Work work)
{
    QMetaObject::invokeMethod(&clientThread(), std::move(work), Qt::BlockingQueuedConnection);
}

// A client on loopback that notes when each byte count first arrived. Called from the main
// thread; the socket works on the client thread.
class Client {
public:
    explicit Client(quint16 port)
    {
        m_clock.start();
        onClientThread([this, port] {
            m_socket = new QTcpSocket;
            QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] {
                const qint64 at = m_clock.nsecsElapsed();
                const QByteArray bytes = m_socket->readAll();
                const QMutexLocker lock(&m_mutex);
                m_received += bytes;
                m_arrivals.push_back({at, m_received.size()});
            });
            QObject::connect(m_socket, &QTcpSocket::connected, m_socket, [this] { m_connected = true; });
            QObject::connect(m_socket, &QTcpSocket::disconnected, m_socket, [this] { m_connected = false; });
            m_socket->connectToHost(QHostAddress::LocalHost, port);
        });
    }

    ~Client()
    {
        onClientThread([this] { delete m_socket; });
    }

    void send(const QString &text)
    {
        waitUntil([this] { return connected(); });
        onClientThread([this, bytes = *gbk::encode(text)] {
            m_socket->write(bytes);
            m_socket->flush();
        });
    }

    void abort()
    {
        onClientThread([this] {
            m_socket->abort();
            m_connected = false;
        });
    }

    bool connected() const { return m_connected; }
    bool has(qsizetype bytes) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_received.size() >= bytes;
    }

    // Nanoseconds from the client's start to the arrival of the stream's first `bytes` bytes.
    qint64 arrivalOf(qsizetype bytes) const
    {
        const QMutexLocker lock(&m_mutex);
        for (const auto &[at, size] : m_arrivals) {
            if (size >= bytes)
                return at;
        }
        return -1;
    }

private:
    QTcpSocket *m_socket = nullptr; // on the client thread
    QElapsedTimer m_clock;
    std::atomic<bool> m_connected{false};
    mutable QMutex m_mutex;
    QByteArray m_received;
    std::vector<std::pair<qint64, qsizetype>> m_arrivals;
};

// Reads one reply on a thread of its own with the kernel's receive time of every read
// (SO_TIMESTAMPNS), which neither this process's event loops nor a busy machine's scheduling can
// shift: the gaps it sees are the gaps on the wire. Stops after `untilBytes` bytes (then closes,
// as a client that leaves) or when the server closes.
class WireTimedReader {
public:
    WireTimedReader(quint16 port, const QString &request, qsizetype untilBytes)
        : m_thread([this, port, bytes = *gbk::encode(request), untilBytes] { read(port, bytes, untilBytes); })
    {
    }
    ~WireTimedReader() { m_thread.join(); }

    bool has(qsizetype bytes) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_received >= bytes;
    }
    bool finished() const { return m_finished; }

    // Kernel receive time (ns) of the read that completed the stream's first `bytes` bytes.
    qint64 arrivalOf(qsizetype bytes) const
    {
        const QMutexLocker lock(&m_mutex);
        for (const auto &[at, size] : m_arrivals) {
            if (size >= bytes)
                return at;
        }
        return -1;
    }

private:
    void read(quint16 port, const QByteArray &request, qsizetype untilBytes)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        const timeval patience{60, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::send(fd, request.constData(), std::size_t(request.size()), 0) == request.size()) {
            while (!has(untilBytes)) {
                char buffer[4096];
                alignas(cmsghdr) char control[256];
                iovec part{buffer, sizeof buffer};
                msghdr message{};
                message.msg_iov = &part;
                message.msg_iovlen = 1;
                message.msg_control = control;
                message.msg_controllen = sizeof control;
                const ssize_t got = ::recvmsg(fd, &message, 0);
                if (got <= 0)
                    break;
                qint64 at = -1;
                for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                        timespec stamp{};
                        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                        at = qint64(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
                    }
                }
                const QMutexLocker lock(&m_mutex);
                m_received += got;
                m_arrivals.push_back({at, m_received});
            }
        }
        ::close(fd);
        m_finished = true;
    }

    mutable QMutex m_mutex;
    qsizetype m_received = 0;
    std::vector<std::pair<qint64, qsizetype>> m_arrivals;
    std::atomic<bool> m_finished{false};
    std::thread m_thread; // last: starts once the rest is made
};

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// The server with its window, on a free loopback port, over the accounts under `paths`.
struct Server {
    explicit Server(const Paths &paths)
        : core(paths, Spacing)
        , listener(core)
    {
        QObject::connect(&listener, &QueryListener::logPhrase, &window, &ServerWindow::appendLog);
        QObject::connect(&listener, &QueryListener::blinkChanged, &window, &ServerWindow::setBlinking);
        window.show();
        if (!listener.listen(QHostAddress::LocalHost, 0))
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(listener.failurePhrase()));
    }

    void fillLog(int lines)
    {
        for (int i = 0; i < lines; ++i)
            window.appendLog(QStringLiteral("  客户进入"));
        waitUntil([] { return false; }, 50); // lets the view settle
    }

    quint16 port() const { return listener.serverPort(); }

    ServerWindow window;
    QueryServer core;
    QueryListener listener;
};

// A small account under a temporary data root.
struct SmallAccount {
    explicit SmallAccount(KdfCost cost)
    {
        DemoAccountOptions options;
        options.dataRoot = paths.dataRoot();
        options.accountName = name;
        options.password = Password;
        options.salesRecords = 50;
        options.purchaseRecords = 8;
        options.kdfCost = cost;
        if (!writeDemoAccountInChild(options))
            std::fprintf(stderr, "cannot write the account %s\n", qPrintable(name));
    }

    QString request(const QString &word, const QString &password = Password) const
    {
        return word + u'丨' + name + u'丨' + password;
    }

    QTemporaryDir root;
    Paths paths{root.path()};
    const QString name = QStringLiteral("small");
};

void BM_AppendLog(benchmark::State &state)
{
    ServerWindow window;
    window.show();
    for (int i = 0; i < state.range(0); ++i)
        window.appendLog(QStringLiteral("  客户进入"));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.appendLog(QStringLiteral("  客户离开"));
        QCoreApplication::processEvents(); // the repaint it causes
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_AppendLog)->ArgName("lines")->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

double g_emptyLogRoundTripMs = 0;

double loginRoundTrip(quint16 port, const QString &request);

void BM_LoginRoundTrip(benchmark::State &state)
{
    const SmallAccount account(KdfCost::minimal());
    Server server(account.paths);
    server.fillLog(int(state.range(0)));
    const QString login = account.request(QStringLiteral("登录"));
    const qsizetype answer = wire::encode(wire::LoginSucceeded).size();
    double total = 0;
    for (auto _ : state) {
        Client client(server.port());
        client.send(login);
        if (!waitUntil([&] { return client.has(answer); }))
            state.SkipWithError("no answer");
        const double roundTrip = ms(client.arrivalOf(answer));
        state.SetIterationTime(roundTrip / 1000);
        total += roundTrip;
        waitUntil([&] { return !client.connected(); });
    }
    const double mean = total / double(state.iterations());
    if (state.range(0) == 0)
        g_emptyLogRoundTripMs = mean;
    state.counters["mean_ms"] = mean;
    if (g_emptyLogRoundTripMs > 0)
        state.counters["vs_empty"] = mean / g_emptyLogRoundTripMs;
    state.counters["log_lines"] = double(state.range(0) + 2 * state.iterations());
}
BENCHMARK(BM_LoginRoundTrip)->ArgName("lines")->Arg(0)->Arg(100000)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// Clients that connect and close at once, in batches, as a flood of short connections does;
// then the login round trip, against the empty log's.
void BM_LoginAfterConnections(benchmark::State &state)
{
    const SmallAccount account(KdfCost::minimal());
    Server server(account.paths);
    const QString login = account.request(QStringLiteral("登录"));
    constexpr int Batch = 50;
    QElapsedTimer flood;
    flood.start();
    for (int done = 0; done < state.range(0); done += Batch) {
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < Batch; ++i)
            clients.push_back(std::make_unique<Client>(server.port()));
        waitUntil([&] { return std::all_of(clients.begin(), clients.end(), [](const auto &c) { return c->connected(); }); });
        for (auto &c : clients)
            c->abort();
    }
    // Lets the server see every client go.
    waitUntil([] { return false; }, 200);
    const double floodSeconds = double(flood.elapsed()) / 1000;
    double total = 0;
    for (auto _ : state) {
        const double roundTrip = loginRoundTrip(server.port(), login);
        state.SetIterationTime(roundTrip / 1000);
        total += roundTrip;
    }
    const double mean = total / double(state.iterations());
    state.counters["mean_ms"] = mean;
    if (g_emptyLogRoundTripMs > 0)
        state.counters["vs_empty"] = mean / g_emptyLogRoundTripMs;
    state.counters["flood_s"] = floodSeconds;
    state.counters["peak_rss_mb"] = peakRssMb();
}

// The messages a query's reply consists of, as GBK bytes, computed here from the same tables.
std::vector<QByteArray> expectedReply(const SmallAccount &account, QueryCommand command)
{
    const auto opening =
        TableOpening::start(account.paths, account.name, Password, queryTables(), std::make_shared<VerifiedPasswords>());
    for (int i = 0; opening && i < opening->tableCount(); ++i)
        opening->settle(i);
    const auto tables = opening ? opening->take() : nullptr;
    if (!tables)
        return {};
    std::vector<QByteArray> messages{wire::encode(wire::Clear), wire::encode(wire::DownloadStarts)};
    for (const ReplyRow &row :
         computeReplyRows(command, tables->table(TableId::PurchaseDetail), tables->table(TableId::SalesDetail)))
        messages.push_back(wire::replyRow(row.first, row.second));
    messages.push_back(wire::encode(wire::DownloadDone));
    return messages;
}

void BM_ReplyGapsDuringLogins(benchmark::State &state)
{
    const SmallAccount account(KdfCost::standard());
    const std::vector<QByteArray> messages = expectedReply(account, QueryCommand::PurchaseParties);
    std::vector<qsizetype> ends;
    qsizetype end = 0;
    for (const QByteArray &m : messages)
        ends.push_back(end += m.size());
    constexpr int Logins = 100;
    const qsizetype wrong = wire::encode(wire::WrongPassword).size();

    for (auto _ : state) {
        Server server(account.paths);
        WireTimedReader reader(server.port(), account.request(QStringLiteral("进货客户查看")), ends.back());
        if (!waitUntil([&] { return reader.has(ends[1]); }))
            state.SkipWithError("no 开始下载丨");

        QElapsedTimer burst;
        burst.start();
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < Logins; ++i)
            clients.push_back(std::make_unique<Client>(server.port()));
        for (auto &c : clients) {
            waitUntil([&] { return c->connected(); });
            c->send(account.request(QStringLiteral("登录"), QStringLiteral("错误")));
        }
        double lastAnswerMs = 0;
        waitUntil([&] {
            return std::all_of(clients.begin(), clients.end(), [&](const auto &c) { return c->has(wrong); });
        });
        lastAnswerMs = double(burst.elapsed());
        if (!waitUntil([&] { return reader.has(ends.back()); }))
            state.SkipWithError("the reply did not end");

        double largest = 0;
        double smallest = 1e9;
        for (std::size_t i = 1; i < ends.size(); ++i) {
            const double gap = ms(reader.arrivalOf(ends[i]) - reader.arrivalOf(ends[i - 1]));
            // The wait before "下载完成丨" is twice the spacing by design; count its excess only.
            const double spacingGap = i + 1 == ends.size() ? gap - Spacing : gap;
            largest = std::max(largest, spacingGap);
            smallest = std::min(smallest, spacingGap);
        }
        state.SetIterationTime(lastAnswerMs / 1000);
        state.counters["largest_gap_ms"] = largest;
        state.counters["smallest_gap_ms"] = smallest;
        state.counters["reply_messages"] = double(messages.size());
        state.counters["all_logins_answered_ms"] = lastAnswerMs;
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ReplyGapsDuringLogins)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

QString millionRoot()
{
    return benchDataRoot(QStringLiteral("zelquor-bench-ledgers"));
}

QString millionName()
{
    return QStringLiteral("sales%1").arg(MillionRecords);
}

bool prepareMillionAccount()
{
    return ensureSalesDemoAccount(millionRoot(), millionName(), Password, MillionRecords);
}

// Logs in once and returns the round trip in milliseconds, or -1.
double loginRoundTrip(quint16 port, const QString &request)
{
    Client client(port);
    client.send(request);
    const qsizetype answer = wire::encode(wire::LoginSucceeded).size();
    if (!waitUntil([&] { return client.has(answer); }))
        return -1;
    return ms(client.arrivalOf(answer));
}

void BM_LoginDuringRanking(benchmark::State &state)
{
    if (!prepareMillionAccount()) {
        state.SkipWithError("no million-record account");
        return;
    }
    // The server's data root holds a link to the shared account.
    QTemporaryDir root;
    const Paths paths(root.path());
    QDir().mkpath(paths.dataRoot());
    QFile::link(millionRoot() + u'/' + millionName(), paths.dataRoot() + millionName());
    const QString login = QStringLiteral("登录丨") + millionName() + u'丨' + Password;
    const QString ranking = QStringLiteral("数量鞋底销量排行丨") + millionName() + u'丨' + Password;
    const qsizetype clear = wire::encode(wire::Clear).size();
    const qsizetype started = clear + wire::encode(wire::DownloadStarts).size();

    Server server(paths);
    double idle = 1e9;
    for (int i = 0; i < 3; ++i)
        idle = std::min(idle, loginRoundTrip(server.port(), login));

    for (auto _ : state) {
        // The ranking's rows would take minutes at 500 ms each: the reader leaves after
        // "开始下载丨".
        WireTimedReader reader(server.port(), ranking, started);
        if (!waitUntil([&] { return reader.has(clear); }))
            state.SkipWithError("no 清空丨");
        const double during = loginRoundTrip(server.port(), login);
        const bool rankingStillRunning = !reader.has(started);
        if (!waitUntil([&] { return reader.has(started); }))
            state.SkipWithError("no 开始下载丨");
        state.SetIterationTime(during / 1000);
        state.counters["login_during_ranking_ms"] = during;
        state.counters["ranking_still_running"] = rankingStillRunning ? 1 : 0;
        state.counters["first_gap_ms"] = ms(reader.arrivalOf(started) - reader.arrivalOf(clear));
        waitUntil([&] { return reader.finished() && !server.core.isBusy(); });
    }
    state.counters["idle_login_ms"] = idle;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_LoginAfterConnections)->ArgName("connections")->Arg(100000)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LoginDuringRanking)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThread clients;
    auto *context = new QObject; // left to the end of the process with its thread
    context->moveToThread(&clients);
    clients.start();
    g_clientContext = context;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    clients.quit();
    clients.wait();
    return 0;
}
