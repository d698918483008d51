/*
 * Drives a QueryServer through ProtocolDriver over a test account and checks the exact lines each
 * client event yields: logins, each of the eight queries, refusals, busy answers, clients leaving
 * mid-reply and malformed input. The fixture fills the account's purchase and sales detail tables
 * for every test. A query's reply is streamed over wakes Spacing ms apart, which the tests fire
 * with step or finish; replyBody spells out the expected tail after the first call. Many tests
 * also check isBusy and holdsTables, showing that a query holds the tables only while its reply
 * runs and that each way back to idle releases them.
 */
#include "server/core/query_server.h"

#include "../server_test_account.h"
#include "protocol_driver.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// The spacing handed to the server; every wait line in the expected replies is this value or twice
// it.
constexpr int Spacing = 10;

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The lines of a reply from "开始下载丨" on, for rows given as "first丨second".
QStringList replyBody(ConnectionId c, const QStringList &rows, bool extraWait)
{
    const QString to = QStringLiteral("send %1 ").arg(c);
    // Every sent line is followed by its wait. With extraWait the last wait doubles: for no rows,
    // the lines become 开始下载丨 and "wait 20". The closing "blink off" ends the blink turned on by
    // the query's first call.
    QStringList lines{to + "开始下载丨", QStringLiteral("wait %1").arg(Spacing)};
    for (const QString &row : rows)
        lines << to + "添加客户丨" + row << QStringLiteral("wait %1").arg(Spacing);
    if (extraWait)
        lines.last() = QStringLiteral("wait %1").arg(2 * Spacing);
    lines << to + "下载完成丨" << "blink off";
    return lines;
}

class QueryServerTest : public ::testing::Test {
protected:
    ServerTestAccount account;
    // Members start in declaration order: the account exists before the server takes its paths,
    // and the server before the driver binds to it.
    QueryServer server{account.paths(), Spacing};
    ProtocolDriver driver{server};

    void SetUp() override
    {
        // 供应商A appears three times, so only its first record (X, T) makes its directory row.
        account.add(TableId::PurchaseDetail, {
            {QDate(2024, 1, 1), "供应商A", "X", "1", "1", "T"},
            {QDate(2024, 1, 2), "供应商B", "Y", "1", "1", "U"},
            {QDate(2024, 1, 3), "供应商A", "Z", "1", "1", "V"},
            {QDate(2024, 1, 4), "供应商A", "W", "1", "1", "S"},
        });
        // Amounts carry fractions, one record is from 2023 and 客户丙 has an empty code; the figures
        // in EveryQueryStreamsItsRowsInOrder depend on each of these.
        account.add(TableId::SalesDetail, {
            {QDate(2024, 1, 15), "客户甲", "K1/黑", "5", "50", "电话1"},
            {QDate(2023, 1, 20), "客户乙", "K2/白", "7", "70.5", "电话2"},
            {QDate(2024, 2, 1), "客户甲", "K1/白", "1", "10.6", "电话3"},
            {QDate(2024, 3, 3), "客户丙", "", "2", "0.5", "电话4"},
        });
    }
};

TEST_F(QueryServerTest, LoginAnswers)
{
    struct Case {
        const char *name;
        QString text;
        QStringList expected; // for connection c
    };
    // The login request with the account's right password.
    const QString right = account.request(u"登录");
    // Only a correct login logs, answers 登录成功丨 and disconnects; every refusal is a single line. An
    // unknown account gets the same 密码错误丨 as a wrong password, and only the bare word gets 登录失败丨.
    const std::vector<Case> cases{
        {"right password", right, {"log   客户登录，帐号：鞋底厂", "send %1 登录成功丨", "disconnect %1"}},
        {"extra items are ignored", right + "丨多余丨更多", {"log   客户登录，帐号：鞋底厂", "send %1 登录成功丨", "disconnect %1"}},
        {"wrong password", "登录丨鞋底厂丨错误", {"send %1 密码错误丨"}},
        {"missing password on protected tables", "登录丨鞋底厂", {"send %1 密码错误丨"}},
        {"empty password", "登录丨鞋底厂丨", {"send %1 密码错误丨"}},
        {"no such account", "登录丨别的厂丨密码123", {"send %1 密码错误丨"}},
        {"the word alone", "登录", {"send %1 登录失败丨"}},
    };
    // Each case takes a fresh connection from 101 up, so nothing one case leaves behind reaches
    // the next.
    ConnectionId c = 100;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ++c;
        driver.enter(c);
        QStringList expected;
        for (const QString &line : k.expected)
            expected << (line.contains("%1") ? line.arg(c) : line);
        EXPECT_EQ(driver.request(c, k.text), expected);
        EXPECT_FALSE(driver.hasWake());
        EXPECT_FALSE(server.isBusy());
    }
}

TEST_F(QueryServerTest, AfterALoginTheServerClosesAndForgetsTheConnection)
{
    driver.enter(1);
    driver.request(1, account.request(u"登录"));
    EXPECT_EQ(driver.leave(1), QStringList()) << "the client did not leave: no 客户离开 line";
    EXPECT_EQ(driver.request(1, account.request(u"登录")), QStringList()) << "late data of a closed connection is dropped";

    driver.enter(2);
    EXPECT_EQ(driver.request(2, u"登录丨鞋底厂丨错误"), QStringList{"send 2 密码错误丨"});
    EXPECT_EQ(driver.leave(2), QStringList{"log   客户离开"}) << "a refused login leaves the connection open";
}

TEST_F(QueryServerTest, ALoginWithoutPasswordOpensTablesThatHaveNone)
{
    // This account's tables are written with no password, so a login that gives none is accepted
    // here, unlike "missing password on protected tables" in LoginAnswers.
    const QString open = *account.paths().accountFolder(u"开放");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(writeEmptyTable(Paths::tablePath(open, TableId::PurchaseDetail), TableId::PurchaseDetail));
    ASSERT_TRUE(writeEmptyTable(Paths::tablePath(open, TableId::SalesDetail), TableId::SalesDetail));
    driver.enter(1);
    EXPECT_EQ(driver.request(1, u"登录丨开放"), (QStringList{"log   客户登录，帐号：开放", "send 1 登录成功丨", "disconnect 1"}));
}

TEST_F(QueryServerTest, EveryQueryStreamsItsRowsInOrder)
{
    struct Case {
        const char *word;
        QString logPhrase;
        QStringList rows;
        bool extraWait;
    };
    // Directory rows keep first-seen order, and rankings run highest first. Monthly rows ignore
    // the year: 一月 12 = 5 (2024) + 7 (2023). Amounts are summed and then cut to whole numbers: 50
    // + 70.5 + 10.6 + 0.5 = 131.6 gives 131, and 客户丙's 0.5 gives 0. 客户丙's empty code gives it no
    // sole row.
    const std::vector<Case> cases{
        {"进货客户查看", "  查看进货客户", {"供应商A丨[X]T", "供应商B丨[Y]U"}, true},
        {"销售客户查看", "  查看销售客户", {"客户甲丨[K1/黑]电话1", "客户乙丨[K2/白]电话2", "客户丙丨[]电话4"}, true},
        {"数量分月数据统计", "  查询数量分月统计",
         {"全年丨15", "一月丨12", "二月丨1", "三月丨2", "四月丨0", "五月丨0", "六月丨0", "七月丨0", "八月丨0", "九月丨0",
          "十月丨0", "十一月丨0", "十二月丨0"},
         false},
        {"金额分月数据统计", "  查询金额分月统计",
         {"全年丨131", "一月丨120", "二月丨10", "三月丨0", "四月丨0", "五月丨0", "六月丨0", "七月丨0", "八月丨0", "九月丨0",
          "十月丨0", "十一月丨0", "十二月丨0"},
         false},
        {"数量鞋底销量排行", "  查询数量鞋底销量排行", {"K2丨7", "K1丨6"}, true},
        {"金额鞋底销量排行", "  查询金额鞋底销量排行", {"K2丨70", "K1丨60"}, true},
        {"数量客户销量排行", "  查询数量客户销量排行", {"客户乙丨7", "客户甲丨6", "客户丙丨2"}, true},
        {"金额客户销量排行", "  查询金额客户销量排行", {"客户乙丨70", "客户甲丨60", "客户丙丨0"}, true},
    };
    ConnectionId c = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.word);
        ++c;
        driver.enter(c);
        const QString to = QStringLiteral("send %1 ").arg(c);
        // The first call answers at once with blink on, the log line, 清空丨 and the first wait. The
        // rest comes only as wakes fire, and the tables stay held until then.
        EXPECT_EQ(driver.request(c, account.request(QString::fromUtf8(k.word))),
                  (QStringList{"blink on", "log " + k.logPhrase, to + "清空丨", QStringLiteral("wait %1").arg(Spacing)}));
        EXPECT_TRUE(server.isBusy());
        EXPECT_TRUE(server.holdsTables());
        EXPECT_EQ(driver.finish(), replyBody(c, k.rows, k.extraWait));
        EXPECT_FALSE(server.isBusy());
        EXPECT_FALSE(server.holdsTables());
    }
}

TEST_F(QueryServerTest, EmptyTablesGiveNoRowsOrZeroFigures)
{
    // A fresh account with no records added: directories and rankings send only the frame, while
    // the monthly statistics still send all thirteen rows as 0.
    ServerTestAccount empty;
    QueryServer emptyServer(empty.paths(), Spacing);
    ProtocolDriver d(emptyServer);
    d.enter(1);
    d.request(1, u"销售客户查看丨鞋底厂丨密码123");
    EXPECT_EQ(d.finish(), replyBody(1, {}, true));
    d.request(1, u"数量鞋底销量排行丨鞋底厂丨密码123");
    EXPECT_EQ(d.finish(), replyBody(1, {}, true));
    d.request(1, u"金额分月数据统计丨鞋底厂丨密码123");
    EXPECT_EQ(d.finish(), replyBody(1,
                                    {"全年丨0", "一月丨0", "二月丨0", "三月丨0", "四月丨0", "五月丨0", "六月丨0", "七月丨0",
                                     "八月丨0", "九月丨0", "十月丨0", "十一月丨0", "十二月丨0"},
                                    false));
}

TEST_F(QueryServerTest, RefusedQueriesSayOperationFailedAndLeaveTheServerIdle)
{
    driver.enter(1);
    struct Case {
        const char *name;
        QString text;
    };
    // Each case gets the same single 操作失败丨 line, with no log line and no wake queued.
    const std::vector<Case> cases{
        {"the word alone", "进货客户查看"},
        {"wrong password", "进货客户查看丨鞋底厂丨错误"},
        {"missing password", "销售客户查看丨鞋底厂"},
        {"no such account", "金额客户销量排行丨别的厂丨密码123"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(driver.request(1, k.text), QStringList{"send 1 操作失败丨"});
        EXPECT_FALSE(server.isBusy());
        EXPECT_FALSE(driver.hasWake());
    }
}

TEST_F(QueryServerTest, AQueryNeedsBothDirectoriesWhileALoginDoesNot)
{
    // Without the sales directory a query is refused, yet the login below still succeeds.
    ASSERT_TRUE(QFile::remove(Paths::tablePath(account.folder(), TableId::SalesDirectory)));
    driver.enter(1);
    EXPECT_EQ(driver.request(1, account.request(u"进货客户查看")), QStringList{"send 1 操作失败丨"});
    EXPECT_FALSE(server.isBusy());
    // value(1) is the answer that follows the log line.
    EXPECT_EQ(driver.request(1, account.request(u"登录")).value(1), "send 1 登录成功丨");
}

// While a ledger replaces an account's tables (or a crash left that half done), the folder holds
// old and new tables side by side: nothing is read, and the right password is not called wrong.
// A table file that is a FIFO would block its reader for ever: it counts as missing.
TEST_F(QueryServerTest, AHalfSwappedAccountOrAFifoTableOpensNothing)
{
    const QString journal = account.folder() + Paths::swapJournalName();
    // A swap journal in the folder makes the login answer 程序正忙丨, after a log line about the
    // replacement, rather than 密码错误丨.
    ASSERT_TRUE(writeFileBytes(journal, "1\t销售详细.edb\n"));
    driver.enter(1);
    const QStringList login = driver.request(1, account.request(u"登录"));
    ASSERT_EQ(login.size(), 2) << login.join('|').toStdString();
    EXPECT_TRUE(login[0].contains(u"正在被替换")) << login[0].toStdString();
    EXPECT_EQ(login[1], "send 1 程序正忙丨");
    const QStringList query = driver.request(1, account.request(u"进货客户查看"));
    // Only the last line is checked; the lines before it are not fixed by this test.
    EXPECT_EQ(query.value(query.size() - 1), "send 1 操作失败丨");
    EXPECT_FALSE(server.isBusy());
    ASSERT_TRUE(QFile::remove(journal));

    const QString sales = Paths::tablePath(account.folder(), TableId::SalesDetail);
    // The sales table is moved aside and a FIFO is put at its path. Opening must not block, and
    // the table then counts as missing: the login reads as a wrong password.
    ASSERT_TRUE(QFile::rename(sales, sales + ".saved"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sales).constData(), 0600), 0);
    EXPECT_EQ(driver.request(1, account.request(u"登录")), QStringList{"send 1 密码错误丨"});
    EXPECT_EQ(driver.request(1, account.request(u"金额客户销量排行")), QStringList{"send 1 操作失败丨"});
    // Puts the table back, so the final login shows nothing else was left changed.
    ASSERT_TRUE(QFile::remove(sales));
    ASSERT_TRUE(QFile::rename(sales + ".saved", sales));

    EXPECT_EQ(driver.request(1, account.request(u"登录")).value(1), "send 1 登录成功丨");
}

TEST_F(QueryServerTest, AccountNamesThatLeadOutsideTheDataRootOpenNothing)
{
    // A real account one level above the data root, with the same password: "../出口" would reach
    // it if the name were used as a path.
    ServerTestAccount::makeAccount(account.paths().softwareFolder() + "出口", account.password);
    ServerTestAccount::makeAccount(account.rootPath() + "/出口", account.password);

    // Empty and dot-only names, separators of both kinds, drive prefixes, trailing separators,
    // control characters and DEL. Each is refused like an unknown account, for a login and a query
    // alike, even though the accounts above exist.
    const QStringList names{"", ".", "..", "...", "../出口", "..\\出口", "a/b", "/出口", "c:", "C:出口",
                            "鞋底厂/", "鞋底厂\\", QString("鞋底\x01厂"), QString("鞋底厂\n"), QString(QChar(0x7F))};
    ConnectionId c = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        ++c;
        driver.enter(c);
        const QString to = QStringLiteral("send %1 ").arg(c);
        EXPECT_EQ(driver.request(c, "登录丨" + name + "丨" + account.password), QStringList{to + "密码错误丨"});
        EXPECT_EQ(driver.request(c, "进货客户查看丨" + name + "丨" + account.password), QStringList{to + "操作失败丨"});
        EXPECT_FALSE(server.isBusy());
    }
}

TEST_F(QueryServerTest, ASecondQueryIsRefusedWhileOneRunsAndTheFirstGoesOnUndisturbed)
{
    driver.enter(1);
    driver.enter(2);
    driver.enter(3);
    driver.request(1, account.request(u"数量鞋底销量排行"));
    const QStringList firstSteps = driver.step(); // 开始下载丨

    // While connection 1's query runs, every query on any connection is answered 程序正忙丨.
    EXPECT_EQ(driver.request(2, account.request(u"销售客户查看")), QStringList{"send 2 程序正忙丨"});
    EXPECT_EQ(driver.request(3, account.request(u"金额分月数据统计")), QStringList{"send 3 程序正忙丨"});
    EXPECT_EQ(driver.request(2, u"进货客户查看"), QStringList{"send 2 程序正忙丨"}) << "the busy test comes first";
    EXPECT_EQ(driver.request(1, account.request(u"销售客户查看")), QStringList{"send 1 程序正忙丨"}) << "also on its own connection";
    // Neither an unknown word nor a login on another connection stops the running query's blink.
    EXPECT_EQ(driver.request(2, u"查看丨鞋底厂"), QStringList());
    EXPECT_EQ(driver.request(3, account.request(u"登录")),
              (QStringList{"log   客户登录，帐号：鞋底厂", "send 3 登录成功丨", "disconnect 3"}));
    EXPECT_TRUE(server.isBusy());

    // The refusals leave the first query's rows unchanged, and the server is free once its last
    // wake fires.
    EXPECT_EQ(firstSteps + driver.finish(), replyBody(1, {"K2丨7", "K1丨6"}, true));
    EXPECT_EQ(driver.request(2, account.request(u"销售客户查看")).value(2), "send 2 清空丨") << "free again";
}

TEST_F(QueryServerTest, AClientThatLeavesMidReplyEndsItsReply)
{
    driver.enter(1);
    driver.enter(2);
    driver.request(1, account.request(u"进货客户查看"));
    driver.step();
    driver.step(); // 开始下载丨 and the first row are out
    EXPECT_TRUE(server.holdsTables());

    // Leaving ends the reply and its blink at once and releases the tables. The wake already
    // queued for the reply then fires with no output.
    EXPECT_EQ(driver.leave(1), (QStringList{"log   客户离开", "blink off"}));
    EXPECT_FALSE(server.isBusy());
    EXPECT_FALSE(server.holdsTables());
    EXPECT_EQ(driver.finish(), QStringList()) << "the ended reply's wake does nothing";

    driver.request(2, account.request(u"进货客户查看"));
    EXPECT_EQ(driver.finish(), replyBody(2, {"供应商A丨[X]T", "供应商B丨[Y]U"}, true));
}

TEST_F(QueryServerTest, ALoginOnTheConnectionOfTheRunningQueryEndsThatQuery)
{
    driver.enter(1);
    driver.request(1, account.request(u"数量客户销量排行"));
    // The login succeeds and disconnects connection 1, which ends the query running on it: blink
    // off follows the disconnect, and the query's queued wake yields nothing.
    EXPECT_EQ(driver.request(1, account.request(u"登录")),
              (QStringList{"log   客户登录，帐号：鞋底厂", "send 1 登录成功丨", "disconnect 1", "blink off"}));
    EXPECT_FALSE(server.isBusy());
    EXPECT_FALSE(server.holdsTables());
    EXPECT_EQ(driver.finish(), QStringList());
}

TEST_F(QueryServerTest, UnknownWordsGetNoAnswer)
{
    driver.enter(1);
    // Empty text, a lone separator, a near word, a word with a trailing space, ASCII bars and a
    // partial word all get no answer and no log line.
    for (const QString &text : {QString(), QStringLiteral("丨"), QStringLiteral("登陆丨鞋底厂丨密码123"),
                                QStringLiteral("登录 丨鞋底厂丨密码123"), QStringLiteral("登录|鞋底厂|密码123"),
                                QStringLiteral("销售客户")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(driver.request(1, text), QStringList());
    }
    // Raw bytes that are no GBK text get no answer either.
    EXPECT_EQ(driver.bytes(1, QByteArrayView("\xff\x80garbage")), QStringList());
}

TEST_F(QueryServerTest, ACharacterSplitAcrossReadsWaitsForItsSecondByte)
{
    const QByteArray bytes = *gbk::encode(account.request(u"登录"));
    driver.enter(1);
    // Cut inside the last character of the password ("3" is ASCII, so cut inside "码").
    const qsizetype cut = bytes.indexOf(*gbk::encode(u"码")) + 1;
    // Nothing is answered until the trail byte arrives; the second read completes the request.
    EXPECT_EQ(driver.bytes(1, bytes.first(cut)), QStringList());
    EXPECT_EQ(driver.bytes(1, bytes.sliced(cut)).value(1), "send 1 登录成功丨");
}

TEST_F(QueryServerTest, TheSeparatorIsFoundInTheTextNotInTheBytes)
{
    // A name whose GBK bytes hold D8 AD across two characters: splitting the bytes would cut it.
    QString name;
    // Looks for one character whose second byte is D8 and another whose first byte is AD, the two
    // bytes 丨 goes out as (see MessagesGoOutAsGbkBytes), skipping 丨 itself. The inner break and
    // the isEmpty test in the outer loop's condition stop the search at the first pair found.
    for (char16_t first = 0x4E00; first < 0x9FA5 && name.isEmpty(); ++first) {
        const auto a = gbk::encode(QStringView(&first, 1));
        if (!a || a->size() != 2 || quint8(a->at(1)) != 0xD8)
            continue;
        for (char16_t second = 0x4E00; second < 0x9FA5; ++second) {
            const auto b = gbk::encode(QStringView(&second, 1));
            if (b && b->size() == 2 && quint8(b->at(0)) == 0xAD && second != u'丨') {
                name = QString(QChar(first)) + QChar(second);
                break;
            }
        }
    }
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(gbk::encode(name)->contains("\xD8\xAD"));
    // An account under this name, with the fixture's password, so the login succeeds only if the
    // text is split after decoding.
    ServerTestAccount::makeAccount(*account.paths().accountFolder(name), account.password);

    driver.enter(1);
    EXPECT_EQ(driver.request(1, "登录丨" + name + "丨" + account.password),
              (QStringList{"log   客户登录，帐号：" + name, "send 1 登录成功丨", "disconnect 1"}));
}

TEST_F(QueryServerTest, LogsConnectionsAndAcceptedRequestsButNeverThePassword)
{
    QStringList lines = driver.enter(7);
    lines += driver.request(7, account.request(u"金额鞋底销量排行"));
    lines += driver.finish();
    lines += driver.leave(7);
    QStringList logged;
    for (const QString &line : lines) {
        if (line.startsWith("log "))
            logged << line;
        // The password must appear in no line at all, not only in log lines.
        EXPECT_FALSE(line.contains(account.password)) << line.toStdString();
    }
    EXPECT_EQ(logged, (QStringList{"log   客户进入", "log   查询金额鞋底销量排行", "log   客户离开"}));
}

TEST_F(QueryServerTest, MessagesGoOutAsGbkBytes)
{
    driver.enter(1);
    driver.request(1, account.request(u"进货客户查看"));
    driver.finish();
    // Sends in order: 清空丨, then 开始下载丨, then the first row at index 2.
    ASSERT_GE(driver.sentBytes.size(), 3);
    EXPECT_EQ(driver.sentBytes[0].toHex(' '), "c7 e5 bf d5 d8 ad");                    // 清空丨
    EXPECT_EQ(driver.sentBytes[2], QByteArray("\xcc\xed\xbc\xd3\xbf\xcd\xbb\xa7\xd8\xad" // 添加客户丨
                                              "\xb9\xa9\xd3\xa6\xc9\xcc" "A"            // 供应商A
                                              "\xd8\xad[X]T"));                         // 丨[X]T
}

} // namespace
