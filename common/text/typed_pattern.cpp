#include "common/text/typed_pattern.h"

namespace {

// The engine's step limit goes at the very start of the pattern, where the user's text cannot
// reach (a limit written inside a group does not compile), and can only lower the default.
QString wrappedPattern(QStringView typed)
{
    return QStringLiteral("(*LIMIT_MATCH=%1)\\A(?:.*(?:").arg(TypedPattern::MatchStepLimit) + typed.toString()
        + QStringLiteral(").*)\\z");
}

} // namespace

TypedPattern::TypedPattern(QStringView typed)
    : m_regex(wrappedPattern(typed), QRegularExpression::CaseInsensitiveOption)
{
    // The typed text must be a pattern of its own: "a)(b" would close the wrapper's group.
    m_valid = QRegularExpression(typed.toString()).isValid() && m_regex.isValid();
    if (m_valid)
        m_regex.optimize();
}

TypedPattern::Outcome TypedPattern::test(QStringView text) const
{
    if (!m_valid)
        return Outcome::NoMatch;
    const QRegularExpressionMatch match = m_regex.match(text);
    if (match.hasMatch())
        return Outcome::Match;
    // The match object is invalid when the engine stopped with an error rather than finding no
    // match: the step limit, or its stack running out on such a pattern.
    return match.isValid() ? Outcome::NoMatch : Outcome::OverLimit;
}

QString TypedPattern::escapeInsertedText(QStringView text)
{
    static const QStringView special = u"\\.^$|?*+()[]{}";
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (special.contains(ch))
            out += u'\\';
        out += ch;
    }
    return out;
}
