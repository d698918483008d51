#include "common/text/gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripsMixedTextWithKnownBytes)
{
    const QString text = QStringLiteral("销售详细 A1 €");
    const auto bytes = gbk::encode(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toHex(), QByteArray("cffacadbcfeacfb82041312080"));
    EXPECT_EQ(gbk::decode(*bytes), text);
    EXPECT_EQ(gbk::byteLength(text), bytes->size());
}

TEST(Gbk, RefusesCharactersOutsideGbk)
{
    for (const QString &text : {QStringLiteral("😀"), QStringLiteral("a\u0E01b"), QStringLiteral("한")}) {
        EXPECT_FALSE(gbk::encode(text)) << text.toStdString();
        EXPECT_FALSE(gbk::isRepresentable(text)) << text.toStdString();
    }
    EXPECT_TRUE(gbk::isRepresentable(QStringLiteral("丨鞋底ABC123")));
}

TEST(Gbk, DecodeStopsAtPaddingAndReplacesBrokenBytes)
{
    EXPECT_EQ(gbk::decodeZeroTerminated(QByteArray("ab\0cd", 5)), QStringLiteral("ab"));
    // A lead byte without its trail byte at the end of a field.
    EXPECT_EQ(gbk::decode(QByteArray("a\xcf", 2)), QStringLiteral("a\uFFFD"));
}

TEST(Gbk, TruncateNeverCutsACharacter)
{
    const QString text = QStringLiteral("鞋a底");
    struct Case { qsizetype bytes; const char16_t *expected; };
    for (const Case c : {Case{0, u""}, Case{1, u""}, Case{2, u"鞋"}, Case{3, u"鞋a"}, Case{4, u"鞋a"},
                         Case{5, u"鞋a底"}, Case{50, u"鞋a底"}}) {
        EXPECT_EQ(gbk::truncateToBytes(text, c.bytes), QString::fromUtf16(c.expected)) << c.bytes;
    }
}

TEST(Gbk, TruncateKeepsSurrogatePairsWhole)
{
    // A character outside the BMP (no GBK form, counted 2 bytes per UTF-16 unit) is kept or
    // dropped whole: half a pair would be a broken text in the edit.
    const QString text = QStringLiteral("a😀b");
    struct Case { qsizetype bytes; QString expected; };
    for (const Case &c : {Case{3, QStringLiteral("a")}, Case{4, QStringLiteral("a")},
                          Case{5, QStringLiteral("a😀")}, Case{6, text}}) {
        EXPECT_EQ(gbk::truncateToBytes(text, c.bytes), c.expected) << c.bytes;
    }
}

// Long texts are converted in pieces: a character at any piece boundary, a broken byte and the
// euro byte must come out as the QString decoding says, after what `out` already held.
TEST(Gbk, AppendUtf8MatchesDecodingAtEveryLength)
{
    const QByteArray units[] = {QByteArray("a"), *gbk::encode(QStringLiteral("鞋")), QByteArray("\x80"),
                                QByteArray("\xff"), *gbk::encode(QStringLiteral("底"))};
    QByteArray bytes;
    for (int length = 0; bytes.size() < 2000; ++length) {
        bytes += units[(length * 7 + length / 3) % std::size(units)];
        std::string out = "前缀";
        gbk::appendUtf8(bytes, out);
        ASSERT_EQ(out, "前缀" + gbk::decode(bytes).toStdString()) << bytes.size();
    }
}
