// The query server's state machine driven by arbitrary connects, reads and leaves, with the
// wakes fired, the work run and the messages written whenever the input says. Replies come in
// order, one query at a time, nothing goes to a connection that is gone, no more work is out at
// once and no more requests wait for a derivation than the server allows, and no file outside
// the data folder is opened.

#include "fuzz_support.h"

#include "../common/stats/detail_records.h"

#include "common/text/gbk.h"
#include "server/core/query_command.h"
#include "server/core/query_server.h"
#include "server/core/wire_text.h"

#include <QDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <deque>
#include <map>
#include <optional>

namespace {

// ---- Every file the server opens is checked against the data folder. ----
//
// open(), open64(), openat() and openat64() are taken over in this program (Qt's file layer
// calls them through the dynamic linker) and passed on to the C library's.

std::atomic<bool> watchingOpens{false};
QString allowedRoot; // the data root, with a trailing "/"; written before watching starts

// The C library, Qt and libsodium may read system files (time zones, random bytes); the scratch
// folders may lie under /dev/shm, so only the device files themselves are allowed there.
bool systemPath(const QString &path)
{
    for (const char *prefix : {"/etc/", "/usr/", "/lib", "/proc/", "/sys/"}) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    for (const char *device : {"/dev/null", "/dev/urandom", "/dev/random"}) {
        if (path == QLatin1String(device))
            return true;
    }
    return false;
}

void noteOpen(int dirFd, const char *path)
{
    if (!watchingOpens.load() || path == nullptr)
        return;
    const QString name = QString::fromUtf8(path);
    if (dirFd != AT_FDCWD && !name.startsWith(u'/')) {
        std::fprintf(stderr, "opened relative to a folder descriptor: %s\n", path);
        fuzzCheckFailed("no open relative to a folder descriptor", __FILE__, __LINE__);
    }
    const QString clean = QDir::cleanPath(name);
    if (!clean.startsWith(allowedRoot) && !systemPath(clean)) {
        std::fprintf(stderr, "opened outside the data folder: %s\n", path);
        fuzzCheckFailed("nothing opened outside the data folder", __FILE__, __LINE__);
    }
}

template <typename Fn>
Fn realFunction(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, unsigned)) : 0;
}

} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    noteOpen(AT_FDCWD, path);
    static const auto real = realFunction<int (*)(const char *, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    noteOpen(AT_FDCWD, path);
    static const auto real = realFunction<int (*)(const char *, int, ...)>("open64");
    return real(path, flags, mode);
}

extern "C" int openat(int dirFd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    noteOpen(dirFd, path);
    static const auto real = realFunction<int (*)(int, const char *, int, ...)>("openat");
    return real(dirFd, path, flags, mode);
}

extern "C" int openat64(int dirFd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    noteOpen(dirFd, path);
    static const auto real = realFunction<int (*)(int, const char *, int, ...)>("openat64");
    return real(dirFd, path, flags, mode);
}

namespace {

const QString Protected = QStringLiteral("鞋底厂");
const QString ProtectedPassword = QStringLiteral("密码123");
const QString Clear = QStringLiteral("空厂"); // six tables without a password
const QString Outside = QStringLiteral("外面"); // an account folder beside the data root

// A data root with two accounts, and a third account outside it that no request may reach.
struct World {
    QTemporaryDir root{scratchTemplate()};
    Paths paths{root.path()};

    World()
    {
        FUZZ_CHECK(root.isValid());
        make(*paths.accountFolder(Protected), ProtectedPassword);
        make(*paths.accountFolder(Clear), QString());
        make(root.path() + QStringLiteral("/Zelquor软件/") + Outside, ProtectedPassword);
        make(root.path() + u'/' + Outside, ProtectedPassword);
        allowedRoot = QDir::cleanPath(paths.dataRoot()) + u'/';
    }

    static void make(const QString &folder, const QString &password)
    {
        FUZZ_CHECK(QDir().mkpath(folder));
        if (password.isEmpty()) {
            for (const TableId id : AllTables)
                FUZZ_CHECK(writeEmptyTable(Paths::tablePath(folder, id), id));
        } else {
            FUZZ_CHECK(createMissingTables(folder, password, KdfCost::minimal()).error == TableError::None);
        }
        auto account = Account::open(folder, password);
        FUZZ_CHECK(account.account != nullptr);
        appendDetails(account.account->table(TableId::SalesDetail), {
            {QDate(2024, 1, 15), "客户甲", "K1/黑", "5", "50", "电话1"},
            {QDate(2023, 2, 20), "客户乙", "K2", "7.5", "99999999999", "电话2"},
            {QDate(2024, 2, 1), "客户甲", "", "-1", "0.5", ""},
        });
        appendDetails(account.account->table(TableId::PurchaseDetail), {
            {QDate(2024, 1, 1), "供应商A", "X", "1", "1", "T"},
        });
    }
};

const char *const Words[] = {
    "登录", "进货客户查看", "销售客户查看", "数量分月数据统计", "金额分月数据统计",
    "数量鞋底销量排行", "金额鞋底销量排行", "数量客户销量排行", "金额客户销量排行", "查看",
};
const char *const AccountNames[] = {
    "鞋底厂", "空厂", "../外面", "..", ".", "", "鞋底厂/../鞋底厂", "外面", "temp", "自动备份",
    "../../外面", "/tmp", "鞋底厂\\..\\..\\外面", "C:", "鞋底厂\t",
};
const char *const Passwords[] = {"密码123", "", "错误", "密码1234"};

template <size_t N>
QString pick(FuzzedDataProvider &in, const char *const (&list)[N])
{
    return QString::fromUtf8(list[in.ConsumeIntegralInRange<size_t>(0, N - 1)]);
}

// Plays the socket layer and checks every action the server returns.
class Host {
public:
    explicit Host(QueryServer &server) : m_server(server) {}

    ConnectionId enter()
    {
        const ConnectionId c = ++m_lastId;
        m_open[c] = true;
        take(m_server.clientEntered(c));
        return c;
    }

    // Any connection ever entered, or one never entered.
    ConnectionId pickConnection(FuzzedDataProvider &in) const
    {
        return in.ConsumeIntegralInRange<ConnectionId>(1, m_lastId + 1);
    }

    // `accountName` is the account a well-formed request in one read named, when known.
    void data(ConnectionId c, QByteArrayView bytes, std::optional<QString> accountName)
    {
        if (m_open.count(c) && m_open[c] && !m_clean.count(c))
            m_clean[c] = true;
        if (!accountName)
            m_clean[c] = false;
        else
            m_named[c].push_back(*accountName);
        take(m_server.dataArrived(c, bytes));
    }

    void leave(ConnectionId c)
    {
        // A reply to a client that leaves ends there.
        m_open[c] = false;
        if (m_replyTo == c)
            m_replyTo.reset();
        take(m_server.clientLeft(c));
    }

    bool wakeOne()
    {
        if (m_wakes.empty())
            return false;
        const quint64 ticket = m_wakes.front();
        m_wakes.pop_front();
        take(m_server.wake(ticket));
        return true;
    }

    // Runs one of the works handed out (any of them: workers finish in any order).
    bool runOne(std::size_t pick)
    {
        if (m_work.empty())
            return false;
        const auto chosen = m_work.begin() + std::ptrdiff_t(pick % m_work.size());
        const auto [work, ticket] = *chosen;
        m_work.erase(chosen);
        work->run(); // opens files: watched
        take(m_server.workDone(ticket));
        return true;
    }

    bool writeOne()
    {
        if (m_unwritten.empty())
            return false;
        const quint64 ticket = m_unwritten.front();
        m_unwritten.pop_front();
        take(m_server.messageWritten(ticket));
        return true;
    }

    bool settleOne() { return runOne(0) || writeOne() || wakeOne(); }

    void checkIdleAtEnd() const
    {
        FUZZ_CHECK(!m_server.isBusy());
        FUZZ_CHECK(!m_server.holdsTables());
        FUZZ_CHECK(!m_replyTo);
        // Every request has been answered or dropped with its client, and its place given back.
        FUZZ_CHECK(m_server.waitingChecks() == 0);
    }

private:
    enum class Phase { Cleared, Rows };

    void take(const ServerActions &actions)
    {
        watchingOpens = false;
        for (const ServerAction &a : actions) {
            switch (a.kind) {
            case ServerAction::Kind::Send:
                FUZZ_CHECK(m_open.count(a.connection) && m_open.at(a.connection));
                checkMessage(a.connection, gbk::decode(a.bytes));
                if (a.ticket != 0)
                    m_unwritten.push_back(a.ticket);
                break;
            case ServerAction::Kind::Run:
                FUZZ_CHECK(a.work && a.work->run);
                m_work.emplace_back(a.work, a.ticket);
                break;
            case ServerAction::Kind::Disconnect:
            case ServerAction::Kind::Drop:
                FUZZ_CHECK(m_open.count(a.connection) && m_open.at(a.connection));
                m_open[a.connection] = false;
                if (m_replyTo == a.connection)
                    m_replyTo.reset();
                break;
            case ServerAction::Kind::Wake:
                FUZZ_CHECK(a.delayMs >= 0);
                m_wakes.push_back(a.ticket);
                break;
            case ServerAction::Kind::Log:
            case ServerAction::Kind::StartBlink:
            case ServerAction::Kind::StopBlink:
                break;
            }
        }
        // Busy from the query's acceptance; its tables are held from "清空丨" to its end.
        FUZZ_CHECK(m_server.holdsTables() == m_replyTo.has_value());
        FUZZ_CHECK(!m_replyTo || m_server.isBusy());
        FUZZ_CHECK(m_server.workOut(ServerWork::Kind::KeyDerivation) <= QueryServer::MaxKeyDerivations);
        FUZZ_CHECK(m_server.workOut(ServerWork::Kind::Computation) <= QueryServer::MaxComputations);
        // Every client comes from the same address here: its share of the places is the bound.
        FUZZ_CHECK(m_server.waitingChecks() >= 0 && m_server.waitingChecks() <= QueryServer::MaxWaitingChecksPerSender);
        watchingOpens = true;
    }

    void checkMessage(ConnectionId c, const QString &text)
    {
        if (text == wire::Clear) {
            FUZZ_CHECK(!m_replyTo);
            checkServable(c);
            m_replyTo = c;
            m_phase = Phase::Cleared;
        } else if (text == wire::DownloadStarts) {
            FUZZ_CHECK(m_replyTo == c && m_phase == Phase::Cleared);
            m_phase = Phase::Rows;
        } else if (text.startsWith(wire::RowHead)) {
            FUZZ_CHECK(m_replyTo == c && m_phase == Phase::Rows);
        } else if (text == wire::DownloadDone) {
            FUZZ_CHECK(m_replyTo == c && m_phase == Phase::Rows);
            m_replyTo.reset();
        } else if (text == wire::Busy) {
            // A query while another runs (or begins while its password is checked), or a request
            // that needs a derivation while its address's waiting places are taken.
            FUZZ_CHECK(m_server.isBusy() || m_server.waitingChecks() == QueryServer::MaxWaitingChecksPerSender);
        } else if (text == wire::LoginSucceeded) {
            checkServable(c);
        } else {
            FUZZ_CHECK(text == wire::LoginFailed || text == wire::WrongPassword || text == wire::Failed);
        }
    }

    // A connection whose reads were all whole requests named one of the two accounts in the data
    // folder before a request of it was accepted.
    void checkServable(ConnectionId c) const
    {
        if (!m_clean.count(c) || !m_clean.at(c))
            return;
        const auto named = m_named.find(c);
        FUZZ_CHECK(named != m_named.end());
        FUZZ_CHECK(named->second.contains(Protected) || named->second.contains(Clear));
    }

    QueryServer &m_server;
    ConnectionId m_lastId = 0;
    std::map<ConnectionId, bool> m_open;  // entered and neither left nor closed by the server
    std::map<ConnectionId, bool> m_clean; // every read so far was one whole composed request
    std::map<ConnectionId, QStringList> m_named; // the account names of those requests
    std::optional<ConnectionId> m_replyTo;
    Phase m_phase = Phase::Cleared;
    std::deque<quint64> m_wakes;
    std::deque<std::pair<std::shared_ptr<ServerWork>, quint64>> m_work;
    std::deque<quint64> m_unwritten;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static World world;
    FuzzedDataProvider in(data, size);
    QueryServer server(world.paths, 0);
    Host host(server);
    watchingOpens = true;

    int steps = 0;
    while (in.remaining_bytes() > 0 && ++steps < 64) {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            host.enter();
            break;
        case 1: {
            // A request as clients write it, in one read or cut in two.
            const ConnectionId c = host.pickConnection(in);
            const QString account = in.ConsumeBool() ? pick(in, AccountNames)
                                                     : gbk::decode(QByteArray::fromStdString(in.ConsumeRandomLengthString(12)));
            QStringList items{pick(in, Words), account, pick(in, Passwords)};
            const int extra = in.ConsumeIntegralInRange<int>(-2, 1);
            if (extra < 0)
                items = items.mid(0, 3 + extra);
            else if (extra > 0)
                items << QStringLiteral("多余");
            const QByteArray bytes = gbk::encode(items.join(wire::Separator)).value_or(QByteArray("?"));
            const qsizetype cut = in.ConsumeIntegralInRange<qsizetype>(0, bytes.size());
            if (cut == 0 || cut == bytes.size()) {
                host.data(c, bytes, items.size() >= 2 ? std::optional(items[1]) : std::nullopt);
            } else {
                host.data(c, bytes.first(cut), std::nullopt);
                host.data(c, bytes.sliced(cut), std::nullopt);
            }
            break;
        }
        case 2: {
            const std::string raw = in.ConsumeRandomLengthString(80);
            host.data(host.pickConnection(in), QByteArrayView(raw.data(), qsizetype(raw.size())), std::nullopt);
            break;
        }
        case 3:
            host.leave(host.pickConnection(in));
            break;
        case 4:
            host.wakeOne();
            break;
        case 5:
            while (host.settleOne()) {
            }
            break;
        case 6:
            host.runOne(in.ConsumeIntegral<std::size_t>());
            break;
        case 7:
            host.writeOne();
            break;
        }
    }
    // Every reply runs to its end.
    for (int i = 0; i < 10000 && host.settleOne(); ++i) {
    }
    watchingOpens = false;
    host.checkIdleAtEnd();
    return 0;
}
