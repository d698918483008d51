#include "server/app/query_listener.h"

#include "../server_test_account.h"
#include "loopback_client.h"
#include "../../support/loopback_socket.h"
#include "../../support/no_file_handles.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Rows of the fixture account, as each query sends them ("first丨second").
const QStringList PurchaseParties{"供应商A丨[X]T", "供应商B丨[Y]U"};

QString reply(const QStringList &rows)
{
    QString text = QStringLiteral("清空丨开始下载丨");
    for (const QString &row : rows)
        text += "添加客户丨" + row;
    return text + "下载完成丨";
}

QString zeroMonths(const QString &year, const QStringList &firstMonths)
{
    QStringList rows{"全年丨" + year};
    const QStringList names{"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (int m = 0; m < 12; ++m)
        rows << names[m] + "丨" + (m < firstMonths.size() ? firstMonths[m] : QStringLiteral("0"));
    return reply(rows);
}

// The query server on 127.0.0.1 at a free port, over an account in a temporary data root.
struct Harness {
    explicit Harness(int spacingMs, QueryServer::RowComputation computation = computeReplyRows)
        : core(account.paths(), spacingMs, std::move(computation))
        , listener(core)
        , logs(&listener, &QueryListener::logPhrase)
        , blinks(&listener, &QueryListener::blinkChanged)
    {
        account.add(TableId::PurchaseDetail, {{QDate(2024, 1, 1), "供应商A", "X", "1", "1", "T"},
                                              {QDate(2024, 1, 2), "供应商B", "Y", "1", "1", "U"},
                                              {QDate(2024, 1, 3), "供应商A", "Z", "1", "1", "V"}});
        account.add(TableId::SalesDetail, {{QDate(2024, 1, 15), "客户甲", "K1/黑", "5", "50", "电话1"},
                                           {QDate(2023, 2, 20), "客户乙", "K2/白", "7", "70.5", "电话2"},
                                           {QDate(2024, 2, 1), "客户甲", "K1/白", "1", "10.6", "电话3"}});
        listening = listener.listen(QHostAddress::LocalHost, 0);
    }

    std::unique_ptr<LoopbackClient> client()
    {
        auto c = std::make_unique<LoopbackClient>();
        if (!c->connectTo(listener.serverPort()))
            return nullptr;
        return c;
    }

    ServerTestAccount account;
    QueryServer core;
    QueryListener listener;
    QSignalSpy logs;
    QSignalSpy blinks;
    bool listening = false;
};

// What has arrived on a plain socket, without waiting: the server runs on this thread.
QByteArray arrived(int fd)
{
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

bool logged(const QSignalSpy &spy, const QString &phrase)
{
    for (const QList<QVariant> &signal : spy) {
        if (signal.value(0).toString() == phrase)
            return true;
    }
    return false;
}

constexpr int Wait = 5000;

} // namespace

class QueryListenerTest : public QObject {
    Q_OBJECT

private slots:
    void loginAnswers_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("serverCloses");
        QTest::newRow("right") << QStringLiteral("密码123") << true << QStringLiteral("登录成功丨") << true;
        QTest::newRow("wrong") << QStringLiteral("密码124") << true << QStringLiteral("密码错误丨") << false;
        QTest::newRow("missing") << QString() << false << QStringLiteral("密码错误丨") << false;
    }

    void loginAnswers()
    {
        QFETCH(QString, password);
        QFETCH(bool, withPassword);
        QFETCH(QString, expected);
        QFETCH(bool, serverCloses);
        Harness h(10);
        QVERIFY(h.listening);
        auto c = h.client();
        QVERIFY(c);
        c->send(withPassword ? h.account.request(u"登录", password) : QStringLiteral("登录丨") + h.account.name);
        QTRY_COMPARE_WITH_TIMEOUT(c->text(), expected, Wait);
        if (serverCloses) {
            QTRY_VERIFY_WITH_TIMEOUT(!c->isConnected(), Wait);
            QVERIFY(logged(h.logs, "  客户登录，帐号：鞋底厂"));
            QVERIFY(!logged(h.logs, "  客户离开"));
        } else {
            // The connection stays open for another try.
            c->send(h.account.request(u"登录"));
            QTRY_COMPARE_WITH_TIMEOUT(c->text(), expected + "登录成功丨", Wait);
        }
    }

    void queries_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("purchase parties") << "进货客户查看" << reply(PurchaseParties);
        QTest::newRow("sales parties") << "销售客户查看" << reply({"客户甲丨[K1/黑]电话1", "客户乙丨[K2/白]电话2"});
        QTest::newRow("monthly quantity") << "数量分月数据统计" << zeroMonths("13", {"5", "8"});
        QTest::newRow("monthly amount") << "金额分月数据统计" << zeroMonths("131", {"50", "81"});
        QTest::newRow("soles by quantity") << "数量鞋底销量排行" << reply({"K2丨7", "K1丨6"});
        QTest::newRow("soles by amount") << "金额鞋底销量排行" << reply({"K2丨70", "K1丨60"});
        QTest::newRow("customers by quantity") << "数量客户销量排行" << reply({"客户乙丨7", "客户甲丨6"});
        QTest::newRow("customers by amount") << "金额客户销量排行" << reply({"客户乙丨70", "客户甲丨60"});
    }

    void queries()
    {
        QFETCH(QString, word);
        QFETCH(QString, expected);
        Harness h(5);
        QVERIFY(h.listening);
        auto c = h.client();
        QVERIFY(c);
        c->send(h.account.request(word));
        QTRY_COMPARE_WITH_TIMEOUT(c->received, *gbk::encode(expected), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(!h.core.isBusy(), Wait);
        QCOMPARE(h.blinks.size(), 2);
        QCOMPARE(h.blinks.at(0).value(0).toBool(), true);
        QCOMPARE(h.blinks.at(1).value(0).toBool(), false);
        QVERIFY(c->isConnected());
    }

    void busyWhileAQueryRuns()
    {
        Harness h(100);
        QVERIFY(h.listening);
        auto first = h.client();
        auto second = h.client();
        auto third = h.client();
        QVERIFY(first && second && third);
        first->send(h.account.request(u"进货客户查看"));
        QTRY_COMPARE_WITH_TIMEOUT(first->text(), QStringLiteral("清空丨"), Wait);

        second->send(h.account.request(u"销售客户查看"));
        QTRY_COMPARE_WITH_TIMEOUT(second->text(), QStringLiteral("程序正忙丨"), Wait);
        third->send(h.account.request(u"金额分月数据统计"));
        QTRY_COMPARE_WITH_TIMEOUT(third->text(), QStringLiteral("程序正忙丨"), Wait);

        QTRY_COMPARE_WITH_TIMEOUT(first->text(), reply(PurchaseParties), Wait);
        QCOMPARE(second->text(), QStringLiteral("程序正忙丨"));
    }

    // The computation runs on a worker: a login is answered while it is still going, and the
    // reply goes on once it is done.
    void aLoginIsAnsweredWhileARankingComputes()
    {
        QSemaphore mayFinish;
        std::atomic<bool> computing{false};
        Harness h(5, [&](QueryCommand command, const RecordTable &purchases, const RecordTable &sales) {
            computing = true;
            mayFinish.acquire();
            return computeReplyRows(command, purchases, sales);
        });
        // Lets the computation finish whatever happens below, before the harness waits for it.
        const auto release = qScopeGuard([&] { mayFinish.release(); });
        QVERIFY(h.listening);
        auto querying = h.client();
        auto loggingIn = h.client();
        QVERIFY(querying && loggingIn);
        querying->send(h.account.request(u"数量鞋底销量排行"));
        QTRY_VERIFY_WITH_TIMEOUT(computing.load(), Wait);

        loggingIn->send(h.account.request(u"登录"));
        QTRY_COMPARE_WITH_TIMEOUT(loggingIn->text(), QStringLiteral("登录成功丨"), Wait);
        QCOMPARE(querying->text(), QStringLiteral("清空丨"));
        QVERIFY(h.core.isBusy());

        mayFinish.release();
        QTRY_COMPARE_WITH_TIMEOUT(querying->text(), reply({"K2丨7", "K1丨6"}), Wait);
    }

    // Logins arriving together are answered each by its own password, whatever order their
    // derivations finish in. Those beyond the waiting places are told "程序正忙丨" at once, on a
    // connection that stays open, and are answered when they ask again.
    void simultaneousLoginsGetTheirOwnAnswers()
    {
        Harness h(5);
        QVERIFY(h.listening);
        std::vector<std::unique_ptr<LoopbackClient>> clients;
        for (int i = 0; i < 12; ++i) {
            clients.push_back(h.client());
            QVERIFY(clients.back());
        }
        const auto login = [&](std::size_t i) { clients[i]->send(h.account.request(u"登录", i % 3 == 0 ? u"错误" : u"密码123")); };
        const auto expected = [](std::size_t i) {
            return i % 3 == 0 ? QStringLiteral("密码错误丨") : QStringLiteral("登录成功丨");
        };
        const QString busy = QStringLiteral("程序正忙丨");
        for (std::size_t i = 0; i < clients.size(); ++i)
            login(i);
        std::vector<bool> answered(clients.size(), false);
        for (int round = 0; std::count(answered.begin(), answered.end(), false) > 0; ++round) {
            QVERIFY(round < 20);
            int answeredThisRound = 0;
            for (std::size_t i = 0; i < clients.size(); ++i) {
                if (answered[i])
                    continue;
                QTRY_VERIFY_WITH_TIMEOUT(clients[i]->received.size() >= 10, Wait);
                if (clients[i]->text() == busy) {
                    clients[i]->received.clear();
                    continue;
                }
                QCOMPARE(clients[i]->text(), expected(i));
                answered[i] = true;
                ++answeredThisRound;
            }
            if (round == 0)
                QVERIFY(answeredThisRound >= QueryServer::MaxWaitingChecksPerSender);
            for (std::size_t i = 0; i < clients.size(); ++i) {
                if (!answered[i])
                    login(i);
            }
        }
    }

    void maliciousAccountNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../x";
        QTest::newRow("separator") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("drive") << "c:";
        QTest::newRow("control character") << QString("x\x01y");
        QTest::newRow("empty") << QString();
        QTest::newRow("dots") << "..";
    }

    void maliciousAccountNames()
    {
        QFETCH(QString, name);
        Harness h(5);
        QVERIFY(h.listening);
        // A real account just outside the data root, reachable as "../x" if names became paths.
        ServerTestAccount::makeAccount(h.account.paths().softwareFolder() + "x", h.account.password);
        auto c = h.client();
        QVERIFY(c);
        c->send("登录丨" + name + "丨" + h.account.password);
        QTRY_COMPARE_WITH_TIMEOUT(c->text(), QStringLiteral("密码错误丨"), Wait);
        c->send("进货客户查看丨" + name + "丨" + h.account.password);
        QTRY_COMPARE_WITH_TIMEOUT(c->text(), QStringLiteral("密码错误丨操作失败丨"), Wait);
        QVERIFY(!h.core.isBusy());
    }

    void unknownWordGetsNoBytes()
    {
        Harness h(5);
        QVERIFY(h.listening);
        auto c = h.client();
        QVERIFY(c);
        c->send(h.account.request(u"登陆"));
        // Requests are told apart by time: let the server read this one on its own.
        QTest::qWait(200);
        c->send(h.account.request(u"登录"));
        QTRY_COMPARE_WITH_TIMEOUT(c->text(), QStringLiteral("登录成功丨"), Wait);
    }

    void clientLeavingMidReplyFreesTheServer()
    {
        Harness h(100);
        QVERIFY(h.listening);
        {
            auto leaving = h.client();
            QVERIFY(leaving);
            leaving->send(h.account.request(u"进货客户查看"));
            QTRY_COMPARE_WITH_TIMEOUT(leaving->text(), QStringLiteral("清空丨"), Wait);
            QVERIFY(h.core.holdsTables());
            leaving->socket.abort();
        }
        QTRY_VERIFY_WITH_TIMEOUT(logged(h.logs, "  客户离开"), Wait);
        QVERIFY(!h.core.isBusy());
        QVERIFY(!h.core.holdsTables());
        QCOMPARE(h.blinks.last().value(0).toBool(), false);

        auto next = h.client();
        QVERIFY(next);
        next->send(h.account.request(u"进货客户查看"));
        QTRY_COMPARE_WITH_TIMEOUT(next->text(), reply(PurchaseParties), Wait);
    }

    // A request past the bound closes its connection, whether it comes in one write or keeps
    // ending inside a character; the server goes on answering others.
    void aRequestPastTheBoundClosesItsConnection()
    {
        Harness h(5);
        QVERIFY(h.listening);
        auto once = h.client();
        auto dribbling = h.client();
        auto other = h.client();
        QVERIFY(once && dribbling && other);
        once->socket.write(QByteArray(64 * 1024, 'a'));
        QTRY_VERIFY_WITH_TIMEOUT(!once->isConnected(), Wait);
        for (int i = 0; i < 6 && dribbling->isConnected(); ++i) {
            dribbling->socket.write(QByteArray(199, 'a') + '\xB5'); // each read ends on a lead byte
            dribbling->socket.flush();
            QTest::qWait(50);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!dribbling->isConnected(), Wait);
        QVERIFY(logged(h.logs, "  请求过长，已断开连接"));
        QVERIFY(once->received.isEmpty() && dribbling->received.isEmpty());
        other->send(h.account.request(u"登录"));
        QTRY_COMPARE_WITH_TIMEOUT(other->text(), QStringLiteral("登录成功丨"), Wait);
    }

    // At the bound the connection idle longest is closed for a new one, which is served.
    void aNewConnectionAtTheBoundClosesTheIdlest()
    {
        Harness h(5);
        QVERIFY(h.listening);
        h.core.setMaxConnections(2);
        auto first = h.client();
        QTRY_COMPARE_WITH_TIMEOUT(h.core.connectionCount(), 1, Wait);
        auto second = h.client();
        QTRY_COMPARE_WITH_TIMEOUT(h.core.connectionCount(), 2, Wait);
        auto third = h.client();
        QVERIFY(first && second && third);
        QTRY_VERIFY_WITH_TIMEOUT(!first->isConnected(), Wait);
        QVERIFY(second->isConnected());
        QVERIFY(logged(h.logs, "  连接已满，已断开空闲最久的连接"));
        third->send(h.account.request(u"登录"));
        QTRY_COMPARE_WITH_TIMEOUT(third->text(), QStringLiteral("登录成功丨"), Wait);
    }

    // An accept that finds no file handle pauses the server's accepting: it closes the connection
    // idle longest and takes up accepting again a little later, without spinning meanwhile; a
    // login short of handles is never told that its password is wrong.
    void anAcceptWithoutAHandleMakesRoomAndGoesOn()
    {
        Harness h(5);
        QVERIFY(h.listening);
        auto idle = h.client();
        QVERIFY(idle);
        QTRY_COMPARE_WITH_TIMEOUT(h.core.connectionCount(), 1, Wait);
        auto *acceptor = h.listener.findChild<ClientAcceptor *>(QStringLiteral("服务器1"));
        QVERIFY(acceptor);
        QSignalSpy outOfHandles(acceptor, &ClientAcceptor::outOfHandles);

        const int late = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // its handle, taken before
        QVERIFY(late >= 0);
        QByteArray received;
        const auto closeLate = qScopeGuard([late] { ::close(late); });
        {
            const NoFileHandles none;
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(h.listener.serverPort());
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QCOMPARE(::connect(late, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!idle->isConnected(), Wait);
            QVERIFY(logged(h.logs, "  连接已满，已断开空闲最久的连接"));
            QTRY_COMPARE_WITH_TIMEOUT(h.core.connectionCount(), 1, Wait); // the late one, accepted
            // One try, and one more a pause later: no spinning.
            QVERIFY2(outOfHandles.size() <= 3, qPrintable(QString::number(outOfHandles.size())));

            // The handles the closed connection gave back may or may not be taken again by now.
            QVERIFY(loopback::sendAll(late, *gbk::encode(h.account.request(u"登录"))));
            QTRY_VERIFY_WITH_TIMEOUT((received += arrived(late)).size() >= 10, Wait);
            QVERIFY2(received == *gbk::encode(u"程序正忙丨") || received == *gbk::encode(u"登录成功丨"),
                     qPrintable(gbk::decode(received)));
        }
        auto next = h.client();
        QVERIFY(next);
        next->send(h.account.request(u"登录"));
        QTRY_COMPARE_WITH_TIMEOUT(next->text(), QStringLiteral("登录成功丨"), Wait);
    }

    void sendersAreAddressesOrIpv6Networks()
    {
        QCOMPARE(senderKey(QHostAddress(QStringLiteral("192.168.1.20"))), QStringLiteral("192.168.1.20"));
        QCOMPARE(senderKey(QHostAddress(QStringLiteral("::ffff:192.168.1.20"))), QStringLiteral("192.168.1.20"));
        QCOMPARE(senderKey(QHostAddress(QStringLiteral("2001:db8:1:2:aaaa:bbbb:cccc:dddd"))),
                 QStringLiteral("2001:db8:1:2::/64"));
        QCOMPARE(senderKey(QHostAddress(QStringLiteral("2001:db8:1:2::9"))), QStringLiteral("2001:db8:1:2::/64"));
        QVERIFY(senderKey(QHostAddress(QStringLiteral("2001:db8:1:3::9"))) != QStringLiteral("2001:db8:1:2::/64"));
    }

    void logsClientsEnteringAndLeaving()
    {
        Harness h(5);
        QVERIFY(h.listening);
        auto c = h.client();
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(logged(h.logs, "  客户进入"), Wait);
        c->socket.disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(logged(h.logs, "  客户离开"), Wait);
    }

    void aTakenPortIsReported()
    {
        Harness h(5);
        QVERIFY(h.listening);
        QueryServer other(h.account.paths(), 5);
        QueryListener second(other);
        QVERIFY(!second.listen(QHostAddress::LocalHost, h.listener.serverPort()));
        QCOMPARE(second.failurePhrase(),
                 QStringLiteral("  端口 %1 已被其他程序占用，服务器无法接受客户连接").arg(h.listener.serverPort()));
    }

    // The one test at the product's spacing: a short reply whose messages arrive at least
    // 500 ms apart, with the further wait before "下载完成丨". Lower bounds only.
    void messagesOfAReplyAreSpacedByHalfASecond()
    {
        Harness h(500);
        QVERIFY(h.listening);
        auto c = h.client();
        QVERIFY(c);
        const QStringList messages{"清空丨", "开始下载丨", "添加客户丨供应商A丨[X]T", "添加客户丨供应商B丨[Y]U", "下载完成丨"};
        std::vector<qsizetype> ends;
        qsizetype end = 0;
        for (const QString &m : messages)
            ends.push_back(end += gbk::encode(m)->size());
        c->watchMessageEnds(ends);
        c->send(h.account.request(u"进货客户查看"));
        QTRY_COMPARE_WITH_TIMEOUT(c->text(), messages.join(QString()), 10000);
        QCOMPARE(c->arrivals.size(), ends.size());

        // Delivery to a client in the same thread may lag by a few milliseconds.
        constexpr qint64 Slack = 50;
        const std::vector<qint64> least{500, 500, 500, 1000};
        for (std::size_t i = 0; i < least.size(); ++i)
            QVERIFY2(c->arrivals[i + 1] - c->arrivals[i] >= least[i] - Slack,
                     qPrintable(QStringLiteral("gap %1: %2 ms").arg(i).arg(c->arrivals[i + 1] - c->arrivals[i])));
    }
};

QTEST_GUILESS_MAIN(QueryListenerTest)
#include "query_listener_test.moc"
