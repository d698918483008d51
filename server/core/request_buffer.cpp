/*
 * Joins a connection's reads into requests. Bytes pile up in m_pending until they no longer end
 * inside a two-byte GBK character; then they are decoded as one text and the buffer is freed.
 * Growth past MaxRequestBytes drops everything that was held.
 */
#include "server/core/request_buffer.h"

#include "common/text/gbk.h"

bool endsInsideGbkCharacter(QByteArrayView bytes)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // 0x81..0xFE lead a two-byte character; ASCII and the two stray values stand alone.
        if (byte >= 0x81 && byte <= 0xFE) {
            // A lead byte in the last place ends the bytes inside a character. For example, 41 D8
            // does, but 41 D8 AD does not.
            if (i + 1 == n)
                return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

RequestBuffer::Taken RequestBuffer::append(QByteArrayView bytes)
{
    if (m_pending.size() + bytes.size() > MaxRequestBytes) {
        m_pending = QByteArray();
        return {Taken::Kind::TooLong, {}};
    }
    m_pending.append(bytes.data(), bytes.size());
    if (endsInsideGbkCharacter(m_pending))
        return {};
    Taken taken{Taken::Kind::Request, gbk::decode(m_pending)};
    m_pending = QByteArray();
    return taken;
}
