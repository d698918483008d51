/*
 * Measures texts in one font with QTextLayout, the way the default delegate lays a cell out. Exact
 * widths are cached per text, and single-character widths are cached in a 128-slot array for ASCII
 * and a hash for everything else. characterSum decodes UTF-8 bytes directly into those character
 * widths, giving a cheap sum without building a QString.
 */
#include "common/ui/lists/text_widths.h"

#include <QTextLayout>
#include <QTextOption>

namespace {

// Measured widths are never negative, so -1 marks a slot that has not been measured yet.
constexpr qreal Unknown = -1;

// The natural width of `text` as one line, laid out as the item views' default delegate does.
qreal layoutWidth(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line width this large keeps word wrap from ever breaking the text; a text split into
        // several lines takes the width of its widest line.
        line.setLineWidth(1e9);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return widest;
}

} // namespace

TextWidths::TextWidths(const QFont &font)
    : m_font(font)
{
    // Every ASCII slot starts unmeasured and is filled on first use.
    m_ascii.fill(Unknown);
}

qreal TextWidths::width(const QString &text)
{
    const auto known = m_texts.constFind(text);
    if (known != m_texts.constEnd())
        return *known;
    const qreal measured = layoutWidth(text, m_font);
    m_texts.insert(text, measured);
    return measured;
}

qreal TextWidths::characterWidth(char32_t character)
{
    if (character < 128) {
        qreal &slot = m_ascii[character];
        if (slot == Unknown)
            slot = layoutWidth(QString(QChar(char16_t(character))), m_font);
        return slot;
    }
    const auto known = m_characters.constFind(character);
    if (known != m_characters.constEnd())
        return *known;
    const qreal measured = layoutWidth(QString::fromUcs4(&character, 1), m_font);
    m_characters.insert(character, measured);
    return measured;
}

TextWidths::Sum TextWidths::characterSum(QByteArrayView utf8)
{
    Sum sum;
    const auto *bytes = reinterpret_cast<const uchar *>(utf8.data());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n;) {
        const uchar lead = bytes[i];
        char32_t character = lead;
        int length = 1;
        // A lead byte without enough bytes after it falls through to the stray-byte case and
        // advances one byte. For example, C3 A9 decodes as (0x03<<6)|0x29 = U+00E9.
        if (lead >= 0xF0 && i + 3 < n) {
            character = char32_t(lead & 0x07) << 18 | char32_t(bytes[i + 1] & 0x3F) << 12
                        | char32_t(bytes[i + 2] & 0x3F) << 6 | char32_t(bytes[i + 3] & 0x3F);
            length = 4;
        } else if (lead >= 0xE0 && i + 2 < n) {
            character = char32_t(lead & 0x0F) << 12 | char32_t(bytes[i + 1] & 0x3F) << 6 | char32_t(bytes[i + 2] & 0x3F);
            length = 3;
        } else if (lead >= 0xC0 && i + 1 < n) {
            character = char32_t(lead & 0x1F) << 6 | char32_t(bytes[i + 1] & 0x3F);
            length = 2;
        } else if (lead >= 0x80) {
            character = 0xFFFD; // a stray byte: counted as the replacement character it shows as
        }
        sum.width += characterWidth(character);
        ++sum.characters;
        i += length;
    }
    return sum;
}

bool TextWidths::digitsAreUniform()
{
    const qreal digit = characterWidth(U'0');
    for (char32_t d = U'1'; d <= U'9'; ++d) {
        if (characterWidth(d) != digit)
            return false;
    }
    for (char a = '0'; a <= '9'; ++a) {
        for (char b = '0'; b <= '9'; ++b) {
            // The 100 digit pairs are laid out whole, to catch kerning or shaping between digits
            // that the single widths cannot show.
            if (layoutWidth(QString(QChar(a)) + QChar(b), m_font) != 2 * digit)
                return false;
        }
    }
    return true;
}
