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
        {u"瑞安|晋江", u"晋江宏达鞋厂", true},   // ".*瑞安|晋江.*" as a whole: "晋江.*" matches
        {u"瑞安|晋江", u"温州晋江", false},      // neither ".*瑞安" nor "晋江.*" covers the whole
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
