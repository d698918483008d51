#include "common/text/typed_pattern.h"

namespace {

// Matching steps one text may take. A pattern such as "(a+)+b" backtracks exponentially; with the
// limit its match gives up (no match) within a millisecond instead of holding the UI for minutes.
// The limit is a start-of-pattern setting that text typed after it cannot undo.
constexpr auto StepLimit = "(*LIMIT_MATCH=100000)";

} // namespace

TypedPattern::TypedPattern(QStringView typed)
    : m_regex(QLatin1StringView(StepLimit) +
                  QRegularExpression::anchoredPattern(QStringLiteral(".*") + typed.toString() + QStringLiteral(".*")),
              QRegularExpression::CaseInsensitiveOption)
{
    if (m_regex.isValid())
        m_regex.optimize();
}

bool TypedPattern::matches(QStringView text) const
{
    return m_regex.isValid() && m_regex.match(text).hasMatch();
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
