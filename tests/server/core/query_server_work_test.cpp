// The query server's table work off the host's thread and the timing of its replies: key
// derivations and computations handed out as work, replies spaced from the moment each message
// was written.

#include "server/core/query_server.h"

#include "../server_test_account.h"
#include "protocol_driver.h"
#include "virtual_host.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Kind = ServerWork::Kind;

const QStringList LoginSucceeded{"log   客户登录，帐号：鞋底厂", "send %1 登录成功丨", "disconnect %1"};

QStringList linesFor(const QStringList &lines, ConnectionId c)
{
    QStringList out;
    for (const QString &line : lines)
        out << (line.contains("%1") ? line.arg(c) : line);
    return out;
}

// Stands in for a ranking of a million records: its rows, and how often it ran.
struct FakeComputation {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

    QueryServer::RowComputation function() const
    {
        return [calls = calls](QueryCommand, const RecordTable &, const RecordTable &) {
            ++*calls;
            return std::vector<ReplyRow>{{"K9", "900"}, {"K1", "100"}};
        };
    }
};

class QueryServerWorkTest : public ::testing::Test {
protected:
    ServerTestAccount account;
    FakeComputation computation;

    void SetUp() override
    {
        account.add(TableId::PurchaseDetail, {{QDate(2024, 1, 1), "供应商A", "X", "1", "1", "T"},
                                              {QDate(2024, 1, 2), "供应商B", "Y", "1", "1", "U"}});
    }
};

TEST_F(QueryServerWorkTest, ALoginDuringALongComputationIsAnsweredWithoutWaitingForIt)
{
    QueryServer server(account.paths(), 10, computation.function());
    ProtocolDriver driver(server);
    driver.holdWork(Kind::Computation);
    driver.enter(1);
    driver.enter(2);
    driver.enter(3);
    EXPECT_EQ(driver.request(1, account.request(u"数量鞋底销量排行")),
              (QStringList{"blink on", "log   查询数量鞋底销量排行", "send 1 清空丨", "wait 10"}));
    ASSERT_EQ(driver.heldWork(Kind::Computation), 1) << "the computation starts with the wait after 清空丨";
    EXPECT_EQ(*computation.calls, 0);

    // The wait is over but the rows are not: nothing goes out, and the server stays free for logins.
    EXPECT_EQ(driver.step(), QStringList());
    EXPECT_EQ(driver.request(2, account.request(u"登录")), linesFor(LoginSucceeded, 2));
    EXPECT_EQ(driver.request(3, account.request(u"登录", u"错误")), QStringList{"send 3 密码错误丨"});
    EXPECT_EQ(driver.request(3, account.request(u"销售客户查看")), QStringList{"send 3 程序正忙丨"});
    EXPECT_TRUE(server.holdsTables());

    // "开始下载丨" follows the rows at once: the wait after "清空丨" has already passed.
    EXPECT_EQ(driver.finishWork(Kind::Computation), (QStringList{"send 1 开始下载丨", "wait 10"}));
    EXPECT_EQ(driver.finish(), (QStringList{"send 1 添加客户丨K9丨900", "wait 10", "send 1 添加客户丨K1丨100", "wait 20",
                                            "send 1 下载完成丨", "blink off"}));
    EXPECT_EQ(*computation.calls, 1);
}

TEST_F(QueryServerWorkTest, RowsReadyBeforeTheWaitEndsWaitForIt)
{
    QueryServer server(account.paths(), 10, computation.function());
    ProtocolDriver driver(server);
    driver.holdWork(Kind::Computation);
    driver.enter(1);
    driver.request(1, account.request(u"金额客户销量排行"));
    EXPECT_EQ(driver.finishWork(Kind::Computation), QStringList());
    EXPECT_EQ(driver.step(), (QStringList{"send 1 开始下载丨", "wait 10"}));
}

TEST_F(QueryServerWorkTest, TheWaitAfterAMessageStartsWhenTheSocketHasTakenIt)
{
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.holdWrites();
    driver.enter(1);
    EXPECT_EQ(driver.request(1, account.request(u"进货客户查看")),
              (QStringList{"blink on", "log   查看进货客户", "send 1 清空丨"}));
    EXPECT_FALSE(driver.hasWake()) << "no wait is counted while 清空丨 sits in the queue";
    EXPECT_EQ(driver.write(), QStringList{"wait 10"});
    EXPECT_EQ(driver.step(), QStringList{"send 1 开始下载丨"});
    EXPECT_FALSE(driver.hasWake());
    EXPECT_EQ(driver.write(), QStringList{"wait 10"});
    EXPECT_EQ(driver.step(), QStringList{"send 1 添加客户丨供应商A丨[X]T"});
    EXPECT_EQ(driver.write(), QStringList{"wait 10"});
    EXPECT_EQ(driver.step(), QStringList{"send 1 添加客户丨供应商B丨[Y]U"});
    EXPECT_EQ(driver.write(), QStringList{"wait 20"});
    EXPECT_EQ(driver.writeAgain(), QStringList()) << "a second report of the same message changes nothing";
    EXPECT_EQ(driver.step(), (QStringList{"send 1 下载完成丨", "blink off"}));
    EXPECT_FALSE(driver.hasUnwritten()) << "nothing waits for the last message";
}

TEST_F(QueryServerWorkTest, WorkOfAClientThatHasGoneIsDropped)
{
    QueryServer server(account.paths(), 10, computation.function());
    ProtocolDriver driver(server);
    driver.holdWork(Kind::KeyDerivation);
    driver.holdWork(Kind::Computation);
    driver.enter(1);
    driver.enter(2);

    // A login whose client leaves while its tables are checked gets nothing, and logs nothing.
    driver.request(1, account.request(u"登录"));
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 2);
    EXPECT_EQ(driver.leave(1), QStringList{"log   客户离开"});
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());

    // A query whose client leaves while its password is checked: the server never was busy.
    driver.request(2, account.request(u"进货客户查看", u"错误"));
    EXPECT_FALSE(server.isBusy());
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 1) << "the password is checked on 进货详细 alone";
    EXPECT_EQ(driver.leave(2), QStringList{"log   客户离开"});
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());

    // A query whose client leaves while its tables open frees the server without a blink. The
    // login above showed the password right for the two detail tables, so the query is busy at
    // once; the directories are still to be checked.
    driver.enter(5);
    driver.request(5, account.request(u"进货客户查看"));
    EXPECT_TRUE(server.isBusy());
    EXPECT_FALSE(server.holdsTables());
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 3) << "at most three derivations at a time";
    EXPECT_EQ(driver.leave(5), QStringList{"log   客户离开"});
    EXPECT_FALSE(server.isBusy());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList()) << "the fourth table is never opened";
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 0);
    EXPECT_EQ(driver.runs, 6);

    // A query whose client leaves while its rows are computed: the computation that runs is
    // finished and dropped, and one that has not started never starts.
    driver.enter(3);
    driver.enter(4);
    driver.request(3, account.request(u"数量客户销量排行"));
    driver.finishAllWork(Kind::KeyDerivation);
    EXPECT_EQ(driver.heldWork(Kind::Computation), 1);
    EXPECT_EQ(driver.leave(3), (QStringList{"log   客户离开", "blink off"}));
    driver.request(4, account.request(u"数量客户销量排行"));
    driver.finishAllWork(Kind::KeyDerivation);
    EXPECT_EQ(driver.heldWork(Kind::Computation), 1) << "one computation at a time";
    EXPECT_EQ(driver.leave(4), (QStringList{"log   客户离开", "blink off"}));
    EXPECT_EQ(driver.finishWork(Kind::Computation), QStringList());
    EXPECT_EQ(driver.heldWork(Kind::Computation), 0) << "the second never started";
    EXPECT_EQ(*computation.calls, 1);
    EXPECT_EQ(driver.finish(), QStringList());
    EXPECT_FALSE(server.isBusy());
}

// A query's password is checked before it makes the server busy: queries with wrong passwords
// waiting for their derivations leave the server free for a right one, whose password a login
// showed right, and are told "操作失败丨" as before. Only a query that is busy refuses others.
TEST_F(QueryServerWorkTest, AWrongPasswordNeverMakesTheServerBusy)
{
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.enter(9, "shop");
    ASSERT_EQ(driver.request(9, account.request(u"登录")).value(1), "send 9 登录成功丨");
    const int runsAfterLogin = driver.runs;
    EXPECT_EQ(runsAfterLogin, 2);

    driver.holdWork(Kind::KeyDerivation);
    driver.enter(1, "flood");
    driver.enter(2, "flood");
    driver.enter(3, "shop");
    driver.enter(4, "shop");
    EXPECT_EQ(driver.request(1, account.request(u"进货客户查看", u"错误")), QStringList());
    EXPECT_EQ(driver.request(2, account.request(u"销售客户查看", u"错误")), QStringList());
    EXPECT_FALSE(server.isBusy());
    EXPECT_EQ(driver.request(3, account.request(u"进货客户查看")), QStringList());
    EXPECT_TRUE(server.isBusy()) << "the password is known: the query is busy at once";
    EXPECT_EQ(driver.request(4, account.request(u"进货客户查看")), QStringList{"send 4 程序正忙丨"});

    const QStringList lines = driver.finishAllWork(Kind::KeyDerivation);
    EXPECT_TRUE(lines.contains("send 1 操作失败丨"));
    EXPECT_TRUE(lines.contains("send 2 操作失败丨"));
    EXPECT_TRUE(lines.contains("send 3 清空丨"));
    // Two wrong checks; the query's four opens (the directories' checks are learnt too) and its
    // computation.
    EXPECT_EQ(driver.runs - runsAfterLogin, 2 + 4 + 1);
    EXPECT_EQ(driver.finish().last(), "blink off");
    EXPECT_FALSE(server.isBusy());

    // The next query with that password derives only the two keys it reads with.
    const int runsBefore = driver.runs;
    driver.request(4, account.request(u"进货客户查看"));
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 2);
    driver.finishAllWork(Kind::KeyDerivation);
    EXPECT_EQ(driver.runs - runsBefore, 2 + 1) << "and the computation";
    EXPECT_EQ(driver.finish().last(), "blink off");
}

// A right query whose password this server has not seen waits for its check like a login, and
// is busy only once the check has passed; a query that began meanwhile makes it "程序正忙丨".
TEST_F(QueryServerWorkTest, AQueryWhoseCheckEndsWhileAnotherRunsIsRefused)
{
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.holdWork(Kind::KeyDerivation);
    driver.enter(1, "a");
    driver.enter(2, "b");
    driver.request(1, account.request(u"进货客户查看"));
    driver.request(2, account.request(u"销售客户查看"));
    EXPECT_FALSE(server.isBusy());
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 2);
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());
    EXPECT_TRUE(server.isBusy()) << "query 1 has its password checked";
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList{"send 2 程序正忙丨"});
    const QStringList lines = driver.finishAllWork(Kind::KeyDerivation);
    EXPECT_EQ(lines.value(2), "send 1 清空丨");
}

TEST_F(QueryServerWorkTest, AQuerysTablesOpenBeforeWaitingLogins)
{
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.enter(8, "shop");
    ASSERT_EQ(driver.request(8, account.request(u"登录")).value(1), "send 8 登录成功丨");
    driver.holdWork(Kind::KeyDerivation);
    constexpr ConnectionId Logins = QueryServer::MaxWaitingChecksPerSender;
    for (ConnectionId c = 1; c <= Logins; ++c) {
        driver.enter(c, "flood");
        driver.request(c, account.request(u"登录", u"错误"));
    }
    driver.enter(9, "shop");
    driver.request(9, account.request(u"进货客户查看"));
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 3);
    QStringList lines;
    for (int i = 0; i < 12 && !lines.contains("send 9 清空丨"); ++i)
        lines += driver.finishWork(Kind::KeyDerivation);
    EXPECT_TRUE(lines.contains("send 9 清空丨"));
    EXPECT_EQ(lines.filter("密码错误丨").size(), 1)
        << "only the derivations already out when the query came finished before it";
    lines += driver.finishAllWork(Kind::KeyDerivation);
    for (ConnectionId c = 1; c <= Logins; ++c)
        EXPECT_TRUE(lines.contains(QStringLiteral("send %1 密码错误丨").arg(c))) << c;
    EXPECT_EQ(driver.mostDerivationsOut, QueryServer::MaxKeyDerivations);
}

// Wrong logins held at their key derivations fill the places of their sender, then all places;
// a request beyond them is told "程序正忙丨" at once and costs no derivation, while what needs no
// derivation is answered as before: a malformed or unknown login, and a right password this
// server has seen right. A query whose password is known goes to its tables at once.
TEST_F(QueryServerWorkTest, RequestsBeyondTheWaitingPlacesAreToldTheServerIsBusy)
{
    constexpr int PerSender = QueryServer::MaxWaitingChecksPerSender;
    constexpr int Places = QueryServer::MaxWaitingChecks;
    static_assert(Places == 2 * PerSender);
    QueryServer server(account.paths(), 10, computation.function());
    ProtocolDriver driver(server);
    driver.enter(100, "shop");
    ASSERT_EQ(driver.request(100, account.request(u"登录")).value(1), "send 100 登录成功丨");
    driver.holdWork(Kind::KeyDerivation);

    for (ConnectionId c = 1; c <= PerSender + 1; ++c) {
        driver.enter(c, "a");
        driver.enter(10 + c, "b");
        driver.enter(20 + c, "shop");
    }
    for (ConnectionId c = 1; c <= PerSender; ++c)
        EXPECT_EQ(driver.request(c, account.request(u"登录", u"错误")), QStringList()) << c;
    EXPECT_EQ(server.waitingChecks(), PerSender);
    const QString busyA = QStringLiteral("send %1 程序正忙丨").arg(PerSender + 1);
    EXPECT_EQ(driver.request(PerSender + 1, account.request(u"登录", u"错误")), QStringList{busyA}) << "the sender's share is taken";
    EXPECT_EQ(driver.request(PerSender + 1, account.request(u"金额客户销量排行", u"错误")), QStringList{busyA});
    EXPECT_EQ(driver.sentBytes.last(), QByteArray::fromHex("B3CCD0F2D5FDC3A6D8AD"));
    for (ConnectionId c = 11; c < 11 + PerSender; ++c)
        EXPECT_EQ(driver.request(c, account.request(u"登录", u"错误")), QStringList()) << c;
    EXPECT_EQ(server.waitingChecks(), Places);
    const int runsBefore = driver.runs;

    // All places taken: a login or query that needs a derivation is told so at once.
    EXPECT_EQ(driver.request(21, account.request(u"登录", u"别的")), QStringList{"send 21 程序正忙丨"});
    EXPECT_EQ(driver.request(21, u"登录"), QStringList{"send 21 登录失败丨"});
    EXPECT_EQ(driver.request(21, u"登录丨没有的帐号丨x"), QStringList{"send 21 密码错误丨"});
    EXPECT_EQ(driver.request(22, account.request(u"登录")), linesFor(LoginSucceeded, 22)) << "a password known right";
    EXPECT_EQ(driver.runs, runsBefore) << "nothing refused or known was queued";
    EXPECT_EQ(server.waitingChecks(), Places);

    // The known password's query is busy at once and its opens go before the waiting logins'.
    EXPECT_EQ(driver.request(23, account.request(u"进货客户查看")), QStringList());
    EXPECT_TRUE(server.isBusy());
    QStringList lines;
    while (!lines.contains("send 23 清空丨"))
        lines += driver.finishWork(Kind::KeyDerivation);
    EXPECT_EQ(lines.filter("密码错误丨").size(), 1) << "only the derivations already out finish first";

    // Each answer gives its place back.
    lines += driver.finishAllWork(Kind::KeyDerivation);
    EXPECT_EQ(lines.filter("密码错误丨").size(), Places);
    EXPECT_EQ(server.waitingChecks(), 0);
    EXPECT_EQ(driver.request(PerSender + 1, account.request(u"登录", u"错误")), QStringList());
    EXPECT_EQ(server.waitingChecks(), 1);
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList{QStringLiteral("send %1 密码错误丨").arg(PerSender + 1)});
    EXPECT_EQ(server.waitingChecks(), 0);
}

// The waiting derivations go by turns of senders: one sender's pile delays another's next
// derivation by at most one of its own.
TEST_F(QueryServerWorkTest, WaitingDerivationsGoByTurnsOfSenders)
{
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.holdWork(Kind::KeyDerivation);
    // Three logins of "a" (six derivations), then one of "b" and one query check of "c".
    for (ConnectionId c = 1; c <= 3; ++c) {
        driver.enter(c, "a");
        driver.request(c, account.request(u"登录", u"错误"));
    }
    driver.enter(4, "b");
    driver.request(4, account.request(u"登录", u"错误"));
    driver.enter(5, "c");
    driver.request(5, account.request(u"进货客户查看", u"错误"));
    ASSERT_EQ(server.workOut(Kind::KeyDerivation), 3); // a1, a1, a2 were handed out at once

    QStringList answers;
    for (const QString &line : driver.finishAllWork(Kind::KeyDerivation)) {
        if (line.startsWith("send"))
            answers << line;
    }
    // Then by turns of "a", "b" and "c": "c"'s check and "b"'s login before "a"'s later ones.
    EXPECT_EQ(answers, (QStringList{"send 1 密码错误丨", "send 5 操作失败丨", "send 2 密码错误丨", "send 4 密码错误丨",
                                    "send 3 密码错误丨"}));
}

// A client that leaves gives its login's place back as soon as none of its derivations is still
// out; one that is out keeps the place until it returns, so that the derivations running never
// outnumber the places. All from one sender: its share is the bound here.
TEST_F(QueryServerWorkTest, ALeavingClientGivesItsPlaceBackWhenNoDerivationOfItRuns)
{
    constexpr int Places = QueryServer::MaxWaitingChecksPerSender;
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.holdWork(Kind::KeyDerivation);
    for (ConnectionId c = 1; c <= Places + 2; ++c)
        driver.enter(c);
    // Two logins on connection 1 (its derivations out), the rest queued.
    driver.request(1, account.request(u"登录", u"错误"));
    driver.request(1, account.request(u"登录", u"错误"));
    for (ConnectionId c = 2; c <= Places - 2; ++c)
        driver.request(c, account.request(u"登录", u"错误"));
    ASSERT_EQ(server.waitingChecks(), Places - 1);
    ASSERT_EQ(server.workOut(Kind::KeyDerivation), QueryServer::MaxKeyDerivations);

    // Connection Places - 1 leaves with both opens queued: its place is free at once.
    driver.request(Places - 1, account.request(u"登录", u"错误"));
    EXPECT_EQ(server.waitingChecks(), Places);
    driver.leave(Places - 1);
    EXPECT_EQ(server.waitingChecks(), Places - 1);

    // Connection 1 leaves with three opens out (its first login's two, its second's first).
    driver.request(Places, account.request(u"登录", u"错误"));
    ASSERT_EQ(driver.request(Places + 1, account.request(u"登录")), QStringList{QStringLiteral("send %1 程序正忙丨").arg(Places + 1)});
    driver.leave(1);
    EXPECT_EQ(server.waitingChecks(), Places) << "both of its logins have a derivation out";
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());
    EXPECT_EQ(server.waitingChecks(), Places - 1) << "the first login's opens have all returned";
    EXPECT_EQ(driver.request(Places + 1, account.request(u"登录")), QStringList());
    EXPECT_EQ(driver.request(Places + 2, account.request(u"登录")), QStringList{QStringLiteral("send %1 程序正忙丨").arg(Places + 2)});

    const QStringList lines = driver.finishAllWork(Kind::KeyDerivation);
    EXPECT_TRUE(lines.contains(QStringLiteral("send %1 登录成功丨").arg(Places + 1)));
    EXPECT_EQ(lines.filter("send 1 ").size(), 0);
    EXPECT_EQ(server.waitingChecks(), 0);
    EXPECT_LE(driver.mostDerivationsOut, QueryServer::MaxKeyDerivations);
}

// ---- Timing on a virtual clock ----

constexpr int Spacing = 500;
constexpr qint64 DerivationMs = 50;

struct Gap {
    QString to; // the later message
    qint64 ms;
};

std::vector<Gap> gaps(const std::vector<VirtualHost::Written> &messages)
{
    std::vector<Gap> out;
    for (std::size_t i = 1; i < messages.size(); ++i)
        out.push_back({messages[i].text, messages[i].atMs - messages[i - 1].atMs});
    return out;
}

class QueryServerTimingTest : public QueryServerWorkTest {
protected:
    void SetUp() override
    {
        QueryServerWorkTest::SetUp();
        host.workMs = [this](Kind kind) { return kind == Kind::KeyDerivation ? DerivationMs : computationMs; };
    }

    qint64 computationMs = 0;
    QueryServer server{account.paths(), Spacing, computation.function()};
    VirtualHost host{server};
};

// A message that sits in the socket's queue (the host thread busy elsewhere) must not shorten
// the wait after it: the gap between two messages reaching the socket is the wait plus the later
// message's own delay, never less than the wait.
TEST_F(QueryServerTimingTest, GapsCountFromTheWrittenMessage)
{
    const std::vector<qint64> latency{90, 0, 60, 0, 150, 0};
    host.writeLatencyMs = [&](int n) { return latency[std::size_t(n) % latency.size()]; };
    host.enter(0, 1);
    host.request(0, 1, account.request(u"进货客户查看"));
    host.run();

    const std::vector<VirtualHost::Written> sent = host.writtenTo(1);
    ASSERT_EQ(sent.size(), 5u);
    const std::vector<Gap> g = gaps(sent);
    const std::vector<qint64> waits{Spacing, Spacing, Spacing, 2 * Spacing};
    for (std::size_t i = 0; i < g.size(); ++i) {
        SCOPED_TRACE(g[i].to.toStdString());
        EXPECT_EQ(g[i].ms, waits[i] + latency[i + 1]);
    }
}

TEST_F(QueryServerTimingTest, TheComputationRunsDuringTheFirstWait)
{
    struct Case {
        qint64 computationMs;
        qint64 firstGapMs; // "清空丨" to "开始下载丨"
    };
    const std::vector<Case> cases{{0, Spacing}, {300, Spacing}, {Spacing, Spacing}, {2000, 2000}};
    ConnectionId c = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.computationMs);
        computationMs = k.computationMs;
        host.written.clear();
        host.enter(0, ++c);
        host.request(0, c, account.request(u"金额鞋底销量排行"));
        host.run();
        const std::vector<Gap> g = gaps(host.writtenTo(c));
        ASSERT_EQ(g.size(), 4u);
        EXPECT_EQ(g[0].ms, k.firstGapMs);
        EXPECT_EQ(g[1].ms, Spacing);
        EXPECT_EQ(g[2].ms, Spacing);
        EXPECT_EQ(g[3].ms, 2 * Spacing);
    }
}

// A login during a ranking's computation is answered without waiting for it: at once when the
// query's opens have shown its password right, and in its own derivation time when they cannot
// tell (a wrong password).
TEST_F(QueryServerTimingTest, ALoginDuringATwoSecondRankingIsAnsweredInItsOwnDerivationTime)
{
    computationMs = 2000;
    host.enter(0, 1);
    host.request(0, 1, account.request(u"数量客户销量排行"));
    // The query's password is checked on 进货详细 (50 ms), its three other tables open side by
    // side (100 ms); its computation runs from 100 ms to 2100 ms.
    host.enter(300, 2);
    host.request(300, 2, account.request(u"登录"));
    host.enter(400, 3);
    host.request(400, 3, account.request(u"登录", u"错误"));
    host.run();

    const auto login = host.writtenTo(2);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].text, "登录成功丨");
    EXPECT_EQ(login[0].atMs, 300) << "the query's opens showed the password right";
    const auto wrong = host.writtenTo(3);
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0].text, "密码错误丨");
    EXPECT_EQ(wrong[0].atMs, 400 + DerivationMs) << "both tables are checked side by side";
    EXPECT_EQ(host.writtenTo(1).back().text, "下载完成丨");
}

TEST_F(QueryServerTimingTest, AHundredLoginsDuringAReplyLeaveItsSpacingAlone)
{
    host.enter(0, 1);
    host.request(0, 1, account.request(u"进货客户查看"));
    constexpr int Logins = 100;
    constexpr int Places = QueryServer::MaxWaitingChecksPerSender;
    for (int i = 0; i < Logins; ++i) {
        host.enter(700, ConnectionId(100 + i));
        host.request(700, ConnectionId(100 + i), account.request(u"登录", i % 2 ? u"错误" : u"密码123"));
    }
    host.run();

    const std::vector<Gap> g = gaps(host.writtenTo(1));
    ASSERT_EQ(g.size(), 4u);
    for (std::size_t i = 0; i < g.size(); ++i)
        EXPECT_EQ(g[i].ms, i == 3 ? 2 * Spacing : Spacing) << g[i].to.toStdString();
    EXPECT_EQ(host.mostDerivationsOut, QueryServer::MaxKeyDerivations);

    // The right password, shown right by the query's opens, is answered at once. The first wrong
    // logins take their sender's places and are answered as each completes, three derivations
    // at a time, two per login; every later one is told at once that the server is busy.
    std::vector<qint64> answers;
    for (int i = 0; i < Logins; ++i) {
        SCOPED_TRACE(i);
        const auto reply = host.writtenTo(ConnectionId(100 + i));
        ASSERT_EQ(reply.size(), 1u);
        if (i % 2 == 0) {
            EXPECT_EQ(reply[0].text, "登录成功丨");
            EXPECT_EQ(reply[0].atMs, 700);
        } else if (i / 2 < Places) {
            EXPECT_EQ(reply[0].text, "密码错误丨");
            answers.push_back(reply[0].atMs - 700);
        } else {
            EXPECT_EQ(reply[0].text, "程序正忙丨");
            EXPECT_EQ(reply[0].atMs, 700);
        }
    }
    EXPECT_EQ(answers.front(), DerivationMs);
    EXPECT_EQ(answers.back(), (2 * Places + 2) / 3 * DerivationMs);
    EXPECT_TRUE(std::is_sorted(answers.begin(), answers.end()));
}

// A login sent from the shop while a burst of wrong logins from elsewhere waits: the burst holds
// at most its sender's share of the places, so the login is let in and answered within the
// derivations of the places and of a query's opens, whatever the size of the burst.
TEST_F(QueryServerTimingTest, ALoginDuringABurstOfWrongLoginsIsAnsweredWithinTheRoundsOfThePlaces)
{
    constexpr int Places = QueryServer::MaxWaitingChecks;
    const qint64 worstMs = (2 * Places + 4 + QueryServer::MaxKeyDerivations - 1) / QueryServer::MaxKeyDerivations * DerivationMs;
    for (const int burst : {2, 60}) {
        SCOPED_TRACE(burst);
        QueryServer server(account.paths(), Spacing, computation.function());
        VirtualHost host(server);
        host.workMs = [](Kind) { return DerivationMs; };
        for (int i = 0; i < burst; ++i) {
            host.enter(0, ConnectionId(100 + i), "flood");
            host.request(0, ConnectionId(100 + i), account.request(u"登录", u"错误"));
        }
        host.enter(1, 1, "shop");
        host.request(1, 1, account.request(u"进货客户查看"));
        host.enter(2, 2, "shop");
        host.request(2, 2, account.request(u"登录"));
        host.run();

        const auto reply = host.writtenTo(2);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].text, "登录成功丨");
        EXPECT_LE(reply[0].atMs - 2, worstMs);
        EXPECT_EQ(host.writtenTo(1).back().text, "下载完成丨");
    }
}

// Floods of wrong queries and wrong logins from the very address of a client that logged in
// before: every right query and login of that client gets its real answer.
TEST_F(QueryServerTimingTest, FloodsOfWrongPasswordsLeaveAKnownClientItsAnswers)
{
    constexpr qint64 RoundMs = 4000;
    constexpr int Rounds = 10;
    QueryServer server(account.paths(), Spacing, computation.function());
    VirtualHost host(server);
    host.workMs = [](Kind kind) { return kind == Kind::KeyDerivation ? DerivationMs : 0; };
    host.enter(0, 1, "shop");
    host.request(0, 1, account.request(u"登录"));

    ConnectionId next = 1000;
    for (qint64 at = 100; at < Rounds * RoundMs; at += 100) {
        for (int i = 0; i < 4; ++i) {
            host.enter(at, ++next, "shop");
            host.request(at, next, account.request(i % 2 ? u"进货客户查看" : u"金额鞋底销量排行", u"错误"));
        }
        for (int i = 0; i < 30; ++i) {
            host.enter(at, ++next, "shop");
            host.request(at, next, account.request(u"登录", u"错误"));
        }
    }
    for (int round = 0; round < Rounds; ++round) {
        const auto query = ConnectionId(10 + 2 * round);
        const auto login = query + 1;
        host.enter(round * RoundMs + 205, query, "shop");
        host.request(round * RoundMs + 205, query, account.request(u"进货客户查看"));
        host.enter(round * RoundMs + 3005, login, "shop");
        host.request(round * RoundMs + 3005, login, account.request(u"登录"));
    }
    host.run();

    ASSERT_EQ(host.writtenTo(1).size(), 1u);
    EXPECT_EQ(host.writtenTo(1)[0].text, "登录成功丨");
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const auto query = host.writtenTo(ConnectionId(10 + 2 * round));
        ASSERT_EQ(query.size(), 5u);
        EXPECT_EQ(query.front().text, "清空丨");
        EXPECT_EQ(query.back().text, "下载完成丨");
        const auto login = host.writtenTo(ConnectionId(11 + 2 * round));
        ASSERT_EQ(login.size(), 1u);
        EXPECT_EQ(login[0].text, "登录成功丨");
    }
}

} // namespace
