#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QString>

#include <array>

// Widths of texts in one font as a list view lays a cell's text out (the natural width of a
// QTextLayout line, in pixels with fractions), cached per distinct text and per character.
//
// Thread rules: one object per thread. Fonts may be used off the UI thread here; a QFont copy
// is taken at construction.
class TextWidths {
public:
    explicit TextWidths(const QFont &font);

    // The exact width of `text`.
    qreal width(const QString &text);

    // The sum of the widths that the characters of a UTF-8 text have alone, and their count.
    // Shaping moves a text's width off this sum only by small kerning and punctuation
    // adjustments: upperBound() adds an allowance for them.
    struct Sum {
        qreal width = 0;
        int characters = 0;
    };
    Sum characterSum(QByteArrayView utf8);
    static qreal upperBound(const Sum &sum) { return sum.width + 1.0 + 0.25 * sum.characters; }

    // True when the ten ASCII digits are equally wide and every pair of them is exactly as wide
    // as two digits: texts that differ only in their digits are then equally wide.
    bool digitsAreUniform();

private:
    qreal characterWidth(char32_t character);

    QFont m_font;
    std::array<qreal, 128> m_ascii;
    QHash<char32_t, qreal> m_characters;
    QHash<QString, qreal> m_texts;
};
