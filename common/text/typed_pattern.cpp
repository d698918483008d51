#include "common/text/typed_pattern.h"

TypedPattern::TypedPattern(QStringView typed)
    : m_regex(QRegularExpression::anchoredPattern(QStringLiteral(".*") + typed.toString() + QStringLiteral(".*")),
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
