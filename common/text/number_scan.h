#pragma once

#include <QByteArrayView>
#include <QStringView>

// What the number readers share: a code unit of the text, and the blanks and sign before the
// digits. The readers take both QStringView and raw GBK bytes: ASCII stands for itself in GBK, and
// no byte of a two-byte character is an ASCII digit, sign, point or blank, so a number reads the
// same from the bytes as from their text.
namespace number_scan {

inline char16_t unitAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

inline char16_t unitAt(QByteArrayView text, qsizetype i)
{
    return char16_t(uchar(text[i]));
}

// The index of the first unit after leading blanks (space, tab, CR, LF) and one '+' or '-';
// `negative` tells whether that sign was '-'.
template <typename Text>
qsizetype skipBlanksAndSign(const Text &text, bool &negative)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (unitAt(text, i) == u' ' || unitAt(text, i) == u'\t' || unitAt(text, i) == u'\r'
                     || unitAt(text, i) == u'\n'))
        ++i;
    negative = false;
    if (i < n && (unitAt(text, i) == u'+' || unitAt(text, i) == u'-')) {
        negative = unitAt(text, i) == u'-';
        ++i;
    }
    return i;
}

} // namespace number_scan
