/*
 * Unit tests for the pieces the query server is built from, each checked apart from the server:
 * parsing a request into a command and items, the buffer that gathers reads into GBK requests
 * under a size bound, the account-name filter, settings read through an environment lookup, and
 * the reply-row builders. The table tests write records with createBareTable and appendDetails,
 * sometimes patch the stored bytes, then reopen the file read-only so the builders see what is on
 * disk. Each test builds its own buffer or temporary folder, so no test depends on another.
 */
#include "server/core/query_request.h"
#include "server/core/reply_rows.h"
#include "server/core/request_buffer.h"
#include "server/core/request_tables.h"
#include "server/core/server_settings.h"
#include "server/core/wire_text.h"

#include "../../common/stats/detail_records.h"

#include "common/text/gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Lets test failures show reply rows as text (found by argument-dependent lookup).
void PrintTo(const ReplyRow &row, std::ostream *out)
{
    *out << '(' << row.first.toStdString() << ", " << row.second.toStdString() << ')';
}

namespace {

TEST(QueryRequestTest, SplitsAtTheFullWidthBarOnly)
{
    // Items are split at 丨 only. A missing third item reads as an empty password, while a text
    // with only the word names no account.
    const QueryRequest full = QueryRequest::fromText(u"登录丨厂丨pw丨x");
    EXPECT_EQ(full.command(), QueryCommand::Login);
    EXPECT_EQ(full.accountName(), "厂");
    EXPECT_EQ(full.password(), "pw");

    const QueryRequest noPassword = QueryRequest::fromText(u"销售客户查看丨厂");
    EXPECT_TRUE(noPassword.namesAccount());
    EXPECT_EQ(noPassword.password(), "");

    EXPECT_FALSE(QueryRequest::fromText(u"登录").namesAccount());
    EXPECT_EQ(QueryRequest::fromText(u"").command(), std::nullopt);
    // With ASCII bars the whole text stays one item, and that item matches no command word, so
    // command() is nullopt just as it is for the empty text.
    EXPECT_EQ(QueryRequest::fromText(u"登录|厂|pw").command(), std::nullopt);
    EXPECT_EQ(QueryRequest::fromText(u"登录|厂|pw").items.size(), 1);
}

TEST(QueryRequestTest, KnowsTheNineWordsExactly)
{
    // The loop index doubles as the enum value, so QueryCommand's order must match this list. Each
    // word must map both ways, and a trailing space makes it unknown: matching is exact, not
    // trimmed.
    const QStringList words{"登录", "进货客户查看", "销售客户查看", "数量分月数据统计", "金额分月数据统计",
                            "数量鞋底销量排行", "金额鞋底销量排行", "数量客户销量排行", "金额客户销量排行"};
    for (int i = 0; i < words.size(); ++i) {
        const auto command = queryCommandFromWord(words[i]);
        ASSERT_TRUE(command) << i;
        EXPECT_EQ(int(*command), i);
        EXPECT_EQ(queryCommandWord(*command), words[i]);
        EXPECT_EQ(queryCommandFromWord(QString(words[i] + " ")), std::nullopt);
    }
}

using Taken = RequestBuffer::Taken;

std::optional<QString> requestOf(const Taken &taken)
{
    // Yields the text only for a whole request. Waiting and TooLong both give nullopt, so
    // comparing against a string fails for them.
    return taken.kind == Taken::Kind::Request ? std::optional(taken.text) : std::nullopt;
}

TEST(RequestBufferTest, HoldsBackAReadThatEndsInsideACharacter)
{
    RequestBuffer buffer;
    const QByteArray bytes = *gbk::encode(u"登录丨厂");
    // The first three bytes end inside a character, so nothing is handed out and the bytes stay
    // buffered.
    EXPECT_EQ(buffer.append(bytes.first(3)).kind, Taken::Kind::Waiting);
    EXPECT_FALSE(buffer.isEmpty());
    // The rest completes the character; the request is handed out and the buffer empties.
    EXPECT_EQ(requestOf(buffer.append(bytes.sliced(3))), QString("登录丨厂"));
    EXPECT_TRUE(buffer.isEmpty());

    // A trail byte that looks like a lead byte does not hold a complete read back.
    EXPECT_EQ(requestOf(buffer.append(*gbk::encode(u"码"))), QString("码"));
    // A lone 0x81 after ASCII is an open lead byte, but 81 81 is one whole character, so the scan
    // must pair bytes from the start. A trailing 0x80 is not taken as a lead byte.
    EXPECT_TRUE(endsInsideGbkCharacter(QByteArrayView("a\x81")));
    EXPECT_FALSE(endsInsideGbkCharacter(QByteArrayView("\x81\x81")));
    EXPECT_FALSE(endsInsideGbkCharacter(QByteArrayView("a\x80")));
}

// A request of the longest legitimate kind is taken, whole or in pieces; one byte more, in one
// read or gathered over many that end inside a character, is refused and its bytes dropped.
TEST(RequestBufferTest, RefusesARequestPastTheBound)
{
    // The cases are built from the buffer's own bound, so they follow it if it changes.
    constexpr qsizetype Max = RequestBuffer::MaxRequestBytes;
    // A long command word, a 255-character ASCII name and the separator before the password. The
    // assertion below keeps at least 600 bytes of the bound free for that password.
    const QString longest = QStringLiteral("数量分月数据统计丨") + QString(255, u'a') + u'丨';
    const QByteArray longestBytes = *gbk::encode(longest);
    ASSERT_LT(longestBytes.size(), Max - 600) << "room for a password of 600 bytes";

    struct Case {
        const char *name;
        std::vector<QByteArray> reads;
        std::vector<Taken::Kind> kinds;
    };
    const QByteArray full(Max, 'a');
    // Max bytes in all, but ending on a lead byte: at the bound yet not complete, so Waiting; one
    // trail byte more makes Max + 1, so TooLong.
    QByteArray leadEnded(Max - 1, 'a');
    leadEnded.append('\x81');
    // All bytes are 0x81, so any odd count ends on an open lead. The three reads total 511, 1023
    // and 1535 bytes, and each ends mid-character, so the bound must count gathered bytes rather
    // than only completed requests.
    const QByteArray pieceOfLeads(512, '\x81'); // 256 characters less the last trail byte
    const std::vector<Case> cases{
        {"exactly at the bound", {full}, {Taken::Kind::Request}},
        {"one byte past in one read", {full + 'a'}, {Taken::Kind::TooLong}},
        {"at the bound mid-character", {leadEnded}, {Taken::Kind::Waiting}},
        {"completed past the bound", {leadEnded, QByteArray("\x40")}, {Taken::Kind::Waiting, Taken::Kind::TooLong}},
        {"gathered over reads", {pieceOfLeads.first(511), pieceOfLeads, pieceOfLeads},
         {Taken::Kind::Waiting, Taken::Kind::Waiting, Taken::Kind::TooLong}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        RequestBuffer buffer;
        for (std::size_t i = 0; i < k.reads.size(); ++i)
            EXPECT_EQ(buffer.append(k.reads[i]).kind, k.kinds[i]) << i;
        // A request or a refusal must leave the buffer empty; only a Waiting end keeps its bytes.
        if (k.kinds.back() != Taken::Kind::Waiting) {
            EXPECT_TRUE(buffer.isEmpty());
        }
    }

    // After a refusal the buffer starts afresh.
    RequestBuffer buffer;
    EXPECT_EQ(buffer.append(full + 'a').kind, Taken::Kind::TooLong);
    // The longest request is taken whole right after the refusal, so no byte of the refused read
    // lingers in front of it.
    EXPECT_EQ(requestOf(buffer.append(longestBytes)), longest);
}

TEST(AccountNameTest, OnlyPlainFolderNamesAreServed)
{
    // Dots inside a name, or a leading dot before other characters, are allowed.
    for (const QString &name : {QStringLiteral("鞋底厂"), QStringLiteral("temp"), QStringLiteral("a.b"), QStringLiteral(".厂")})
        EXPECT_TRUE(isServableAccountName(name)) << name.toStdString();
    // Refused: the empty name, names made only of dots, either path separator, a drive colon, a
    // tab and the C1 control U+0085.
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("...."),
                                QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("c:"),
                                QStringLiteral("a\tb"), QString(QChar(0x85))})
        EXPECT_FALSE(isServableAccountName(name)) << name.toStdString();
}

TEST(ServerSettingsTest, EnvironmentMayChangePortAndSpacing)
{
    // Builds settings through a lookup over the given map; a name not in the map gives an empty
    // QString.
    const auto from = [](std::map<std::string, QString> values) {
        return ServerSettings::fromEnvironment([values](const char *name) {
            const auto found = values.find(name);
            return found == values.end() ? QString() : found->second;
        });
    };
    const ServerSettings defaults = from({});
    EXPECT_EQ(defaults.port, 1984);
    EXPECT_EQ(defaults.spacingMs, 500);
    EXPECT_TRUE(defaults.warnings.isEmpty());

    // Port 0 is accepted, and the spacing text is trimmed before it is parsed.
    const ServerSettings set = from({{"ZELQUOR_SERVER_PORT", "0"}, {"ZELQUOR_SERVER_SPACING_MS", " 20 "}});
    EXPECT_EQ(set.port, 0);
    EXPECT_EQ(set.spacingMs, 20);

    // Each rejected value falls back to its default and adds one warning, two in all.
    const ServerSettings bad = from({{"ZELQUOR_SERVER_PORT", "70000"}, {"ZELQUOR_SERVER_SPACING_MS", "fast"}});
    EXPECT_EQ(bad.port, 1984);
    EXPECT_EQ(bad.spacingMs, 500);
    EXPECT_EQ(bad.warnings.size(), 2);
}

// The ranking of an unprotected 销售详细 opened without a password: the developer check of the
// ranking builders.
TEST(ReplyRowsTest, RankingsOfAnUnprotectedTableOpenedWithoutPassword)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("销售详细.edb"));
    createBareTable(path, TableId::SalesDetail);
    {
        auto table = RecordTable::open(path, QString());
        ASSERT_TRUE(table.table);
        appendDetails(*table.table, {{QDate(2024, 1, 1), "甲", "A/1", "5", "5", {}},
                                     {QDate(2024, 1, 1), "乙", "B/2", "7", "7", {}},
                                     {QDate(2024, 1, 1), "甲", "A/3", "1", "1", {}}});
    }
    auto opened = RecordTable::open(path, QString(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(opened.table);
    const RecordTable &sales = *opened.table;
    // Sole rows key on the code before the slash: A/1 and A/3 give A with 5 + 1 = 6, ranked after
    // B with 7.
    EXPECT_EQ(computeReplyRows(QueryCommand::SoleByQuantity, sales, sales),
              (std::vector<ReplyRow>{{"B", "7"}, {"A", "6"}}));
    // Customer rows sum the amount per name: 乙 7, then 甲 5 + 1 = 6.
    EXPECT_EQ(computeReplyRows(QueryCommand::CustomerByAmount, sales, sales),
              (std::vector<ReplyRow>{{"乙", "7"}, {"甲", "6"}}));
}

// Figures beyond the 64-bit integers go out with their size and sign, and rank by their value.
TEST(ReplyRowsTest, HugeFiguresKeepTheirSizeInEveryReply)
{
    QTemporaryDir dir;
    auto sales = createBareTable(dir.filePath(QStringLiteral("销售详细.edb")), TableId::SalesDetail);
    const QString forty = QStringLiteral("1361129467683753853853498429727072845824"); // 2^130
    appendDetails(*sales, {{QDate(2024, 1, 1), "甲", "A/1", "99999999999999999999", forty, {}},
                           {QDate(2024, 2, 1), "乙", "B/1", "7", "10000000000000000000000", {}},
                           {QDate(2024, 2, 1), "丙", "C/1", "8", "8", {}}});

    const std::vector<ReplyRow> amounts = computeReplyRows(QueryCommand::MonthlyAmount, *sales, *sales);
    ASSERT_EQ(amounts.size(), 13u);
    // Monthly statistics add the texts as exact decimals, so the small figures are not lost.
    EXPECT_EQ(amounts[0], (ReplyRow{"全年", "1361129467683753863853498429727072845832"}));
    EXPECT_EQ(amounts[1], (ReplyRow{"一月", forty}));
    // February holds 乙 and 丙: 10^22 + 8.
    EXPECT_EQ(amounts[2], (ReplyRow{"二月", "10000000000000000000008"}));
    const std::vector<ReplyRow> quantities = computeReplyRows(QueryCommand::MonthlyQuantity, *sales, *sales);
    // Quantities: (10^20 − 1) + 7 + 8 = 10^20 + 14.
    EXPECT_EQ(quantities[0], (ReplyRow{"全年", "100000000000000000014"}));

    // Ranking is by numeric value, largest first: 2^130, then 10^22, then 8.
    EXPECT_EQ(computeReplyRows(QueryCommand::CustomerByAmount, *sales, *sales),
              (std::vector<ReplyRow>{{"甲", forty}, {"乙", "10000000000000000000000"}, {"丙", "8"}}));
    EXPECT_EQ(computeReplyRows(QueryCommand::SoleByQuantity, *sales, *sales),
              (std::vector<ReplyRow>{{"A", "99999999999999999999"}, {"C", "8"}, {"B", "7"}}));
}

// 4B FE and 4B FF are no GBK: both decode to "K" and U+FFFD and go out as "K?". Two stored
// names all the same: two rows, each with its own figures.
TEST(ReplyRowsTest, NamesAreToldApartByTheirStoredBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("销售详细.edb"));
    {
        auto sales = createBareTable(path, TableId::SalesDetail);
        appendDetails(*sales, {{QDate(2024, 1, 1), "@1", "#1/x", "2", "20", "T"},
                               {QDate(2024, 1, 1), "@2", "#2/y", "1", "10", "U"},
                               {QDate(2024, 1, 1), "@3", "#3/z", "5", "50", "V"}});
    }
    // Swaps the placeholder texts for raw bytes in the file. The stored names then differ (K FE
    // twice, K FF once), although both decode to the same text; the codes are patched the same
    // way.
    ASSERT_TRUE(patchTableBytes(path, {{"@1", "K\xFE"}, {"@2", "K\xFF"}, {"@3", "K\xFE"}, {"#1/x", "A\xFE/x"}, {"#2/y", "A\xFF/y"}, {"#3/z", "A\xFE/z"}}));
    auto opened = RecordTable::open(path, QString(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(opened.table);
    const RecordTable &sales = *opened.table;
    const QString k = QStringLiteral("K\uFFFD");
    const QString a = QStringLiteral("A\uFFFD");

    // Rows are grouped by stored bytes, so the same shown name appears twice. Each row carries its
    // first record's code and note: T for K FE, U for K FF.
    EXPECT_EQ(computeReplyRows(QueryCommand::SalesParties, sales, sales),
              (std::vector<ReplyRow>{{k, "[" + a + "/x]T"}, {k, "[" + a + "/y]U"}}));
    // K FE sums its two records, 2 + 5 = 7; K FF has 1.
    EXPECT_EQ(computeReplyRows(QueryCommand::CustomerByQuantity, sales, sales),
              (std::vector<ReplyRow>{{k, "7"}, {k, "1"}}));
    // Amounts: K FE 20 + 50 = 70, K FF 10.
    EXPECT_EQ(computeReplyRows(QueryCommand::CustomerByAmount, sales, sales),
              (std::vector<ReplyRow>{{k, "70"}, {k, "10"}}));
    // Sole rows group by the stored code bytes the same way: A FE 2 + 5 = 7, A FF 1.
    EXPECT_EQ(computeReplyRows(QueryCommand::SoleByQuantity, sales, sales),
              (std::vector<ReplyRow>{{a, "7"}, {a, "1"}}));
    // Only the sending makes text of them.
    EXPECT_EQ(wire::replyRow(k, u"7"), gbk::encode(u"添加客户丨").value() + "K?" + gbk::encode(u"丨").value() + "7");
}

TEST(ReplyRowsTest, ACounterpartyRowIsBuiltFromItsFirstRecord)
{
    QTemporaryDir dir;
    auto purchases = createBareTable(dir.filePath(QStringLiteral("进货详细.edb")), TableId::PurchaseDetail);
    // Only each name's first record sets its row, so A's later Z and W records are ignored.
    // Lowercase a is a name of its own, and its empty code and note give "[]". Rows keep the order
    // in which names first appear.
    appendDetails(*purchases, {{QDate(2024, 1, 1), "A", "X", "", "", "T"},
                               {QDate(2024, 1, 1), "B", "Y", "", "", "U"},
                               {QDate(2024, 1, 1), "A", "Z", "", "", "V"},
                               {QDate(2024, 1, 1), "a", "", "", "", ""},
                               {QDate(2024, 1, 1), "A", "W", "", "", "S"}});
    EXPECT_EQ(counterpartyRows(*purchases),
              (std::vector<ReplyRow>{{"A", "[X]T"}, {"B", "[Y]U"}, {"a", "[]"}}));
}

// A ledger killed between marking records deleted and purging them leaves the marks until its
// next login; the server reads meanwhile and must not count those records.
TEST(ReplyRowsTest, EveryQuerySkipsRecordsMarkedDeleted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("销售详细.edb"));
    {
        auto writer = createBareTable(path, TableId::SalesDetail);
        appendDetails(*writer, {{QDate(2024, 1, 1), "甲", "A/1", "5", "5", {}},
                                {QDate(2024, 2, 1), "乙", "B/2", "7", "70", {}},
                                {QDate(2024, 1, 1), "甲", "A/3", "1", "1", {}}});
        // Record 2 is 乙's, the second appended, and 乙 vanishes from every result below, so records
        // are numbered from 1.
        ASSERT_EQ(writer->markDeleted(2), TableError::None);
    }
    auto opened = RecordTable::open(path, QString(), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(opened.table);
    const RecordTable &sales = *opened.table;
    ASSERT_TRUE(sales.read(2).isDeleted());
    EXPECT_EQ(computeReplyRows(QueryCommand::SalesParties, sales, sales), (std::vector<ReplyRow>{{"甲", "[A/1]"}}));
    EXPECT_EQ(computeReplyRows(QueryCommand::SoleByQuantity, sales, sales), (std::vector<ReplyRow>{{"A", "6"}}));
    EXPECT_EQ(computeReplyRows(QueryCommand::CustomerByAmount, sales, sales), (std::vector<ReplyRow>{{"甲", "6"}}));
    const std::vector<ReplyRow> monthly = computeReplyRows(QueryCommand::MonthlyAmount, sales, sales);
    ASSERT_GE(monthly.size(), 3u);
    // Only 甲's two January records count: 全年 is 6, and February, where the deleted record sat, is
    // 0.
    EXPECT_EQ(monthly[0], (ReplyRow{"全年", "6"}));
    EXPECT_EQ(monthly[2], (ReplyRow{"二月", "0"}));
}

} // namespace
