#include "common/text/typed_pattern.h"

#include <gtest/gtest.h>

TEST(TypedPattern, TypedTextActsAsAPattern)
{
    struct Case { const char16_t *typed; const char16_t *text; bool match; };
    const Case cases[] = {
        {u"鞋业", u"温州华辰鞋业", true},
        {u"华辰", u"温州鑫源鞋业", false},
        {u".", u"任何名称", true},             // a full stop matches any character
        {u".", u"", false},                    // ... but needs one
        {u"", u"", true},
        {u"a12", u"A12/黑", true},              // letters regardless of case
        {u"^温州", u"温州华辰", true},
        {u"华.鞋", u"温州华辰鞋业", true},
        {u"瑞安|晋江", u"晋江宏达鞋厂", true},   // an alternation finds either name, anywhere
        {u"瑞安|晋江", u"温州晋江", true},
        {u"晋江|瑞安", u"瑞安鞋厂", true},
        {u"甲|乙", u"丙鞋厂", false},
        {u"a)(b", u"a)(b", false},              // cannot close the group around it
        {u"a)|(b", u"b", false},
        {u"138\\d{4}", u"13812345678", true},
        {u"(", u"A(1)", false},                 // does not compile: matches nothing
        {u"[黑", u"A12/黑", false},
    };
    for (const Case &c : cases) {
        const TypedPattern pattern{QString::fromUtf16(c.typed)};
        EXPECT_EQ(pattern.matches(QString::fromUtf16(c.text)), c.match)
            << QString::fromUtf16(c.typed).toStdString() << " in " << QString::fromUtf16(c.text).toStdString();
    }
    EXPECT_FALSE(TypedPattern(u"(").isValid());
}

// Nested quantifiers that backtrack exponentially stop at the matcher's step limit: OverLimit,
// told apart from an ordinary miss, so a search can show nothing instead of running for seconds.
TEST(TypedPattern, RunawayPatternsStopAtTheStepLimit)
{
    const QString cell = QString(40, u'a') + QStringLiteral("b#");
    for (const char16_t *typed : {u"((a+)+)+#", u"(a+a+)+#", u"((a|aa)+)+#", u"(.*a){15}#"}) {
        const TypedPattern pattern{QString::fromUtf16(typed)};
        ASSERT_TRUE(pattern.isValid()) << QString::fromUtf16(typed).toStdString();
        EXPECT_EQ(pattern.test(cell), TypedPattern::Outcome::OverLimit) << QString::fromUtf16(typed).toStdString();
        EXPECT_FALSE(pattern.matches(cell));
    }
    // The same patterns on short texts, and ordinary patterns on long ones, finish as usual.
    EXPECT_EQ(TypedPattern(u"((a+)+)+#").test(u"aa#"), TypedPattern::Outcome::Match);
    EXPECT_EQ(TypedPattern(u"((a+)+)+#").test(u"xyz"), TypedPattern::Outcome::NoMatch);
    EXPECT_EQ(TypedPattern(u"a.*b.*#").test(cell), TypedPattern::Outcome::Match);
    EXPECT_EQ(TypedPattern(u"c").test(cell), TypedPattern::Outcome::NoMatch);
    // The limit cannot be raised from inside the typed text.
    EXPECT_FALSE(TypedPattern(u"(*LIMIT_MATCH=99999999)((a+)+)+#").isValid());
}

TEST(TypedPattern, InsertedTextFindsItselfOnly)
{
    const QString name = QStringLiteral("A(1).厂+[x]");
    const QString escaped = TypedPattern::escapeInsertedText(name);
    EXPECT_EQ(escaped, QStringLiteral("A\\(1\\)\\.厂\\+\\[x\\]"));
    const TypedPattern pattern(escaped);
    EXPECT_TRUE(pattern.isValid());
    EXPECT_TRUE(pattern.matches(name));
    EXPECT_TRUE(pattern.matches(QStringLiteral("前缀") + name));
    EXPECT_FALSE(pattern.matches(QStringLiteral("A11x厂+[x]")));
}
