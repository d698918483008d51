/*
 * Turns protocol texts into GBK bytes, and builds a data row from the row head, two items and the
 * separator.
 */
#include "server/core/wire_text.h"

#include "common/text/gbk.h"

namespace wire {

QByteArray encode(QStringView text)
{
    if (auto bytes = gbk::encode(text))
        return std::move(*bytes);
    QByteArray out;
    // Falls back one character at a time, taking a surrogate pair as one character, so only
    // characters without a GBK form become "?".
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        if (const auto bytes = gbk::encode(text.sliced(i, length)))
            out += *bytes;
        else
            out += '?';
        i += length;
    }
    return out;
}

QByteArray replyRow(QStringView first, QStringView second)
{
    return encode(RowHead) + encode(first) + encode(QStringView(&Separator, 1)) + encode(second);
}

} // namespace wire
