#include "common/text/gbk.h"

#include <QStringDecoder>

#include <array>
#include <memory>

namespace gbk {
namespace {

// decodeTable[lead << 8 | trail] is the UTF-16 unit of a two-byte GBK code (0 when none);
// encodeTable[unit] is the GBK code of a UTF-16 unit: < 0x80 for ASCII, 0x80 for the euro sign
// in its single-byte form, two-byte codes otherwise, 0 when the unit has no GBK form.
struct Tables {
    std::array<char16_t, 65536> decodeTable{};
    std::array<quint16, 65536> encodeTable{};
};

const Tables &tables()
{
    static const std::unique_ptr<Tables> instance = [] {
        auto t = std::make_unique<Tables>();
        for (int c = 0; c < 0x80; ++c)
            t->encodeTable[c] = quint16(c);
        QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
        char pair[2];
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                pair[0] = char(lead);
                pair[1] = char(trail);
                const QString s = decoder.decode(QByteArrayView(pair, 2));
                if (s.size() != 1 || s.at(0) == QChar::ReplacementCharacter)
                    continue;
                const char16_t unit = s.at(0).unicode();
                if (unit < 0x80 || QChar::isSurrogate(unit))
                    continue;
                t->decodeTable[(lead << 8) | trail] = unit;
                if (t->encodeTable[unit] == 0)
                    t->encodeTable[unit] = quint16((lead << 8) | trail);
            }
        }
        // Code page 936 maps the single byte 0x80 to the euro sign.
        const QString euro = decoder.decode(QByteArrayView("\x80", 1));
        if (euro.size() == 1 && euro.at(0) != QChar::ReplacementCharacter)
            t->encodeTable[euro.at(0).unicode()] = 0x80;
        return t;
    }();
    return *instance;
}

} // namespace

std::optional<QByteArray> encode(QStringView text)
{
    const auto &enc = tables().encodeTable;
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        const quint16 code = enc[u];
        if (code == 0)
            return std::nullopt;
        if (code <= 0xFF)
            out.append(char(code));
        else {
            out.append(char(code >> 8));
            out.append(char(code & 0xFF));
        }
    }
    return out;
}

QString decode(QByteArrayView bytes)
{
    const auto &dec = tables().decodeTable;
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    qsizetype n = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            dst[n++] = QChar(b);
        } else if (b == 0x80) {
            dst[n++] = QChar(0x20AC);
        } else if (i + 1 < size && dec[(b << 8) | p[i + 1]] != 0) {
            dst[n++] = QChar(dec[(b << 8) | p[i + 1]]);
            ++i;
        } else {
            dst[n++] = QChar::ReplacementCharacter;
        }
    }
    out.truncate(n);
    return out;
}

void appendUtf8(QByteArrayView bytes, std::string &out)
{
    const auto &dec = tables().decodeTable;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    // Converted through a buffer on the stack and appended in pieces: growing `out` by the worst
    // case first (3 UTF-8 bytes per GBK byte) would zero-fill three times the text, and on a
    // fresh list that also faults in memory the rows never use.
    unsigned char buffer[512];
    unsigned char *dst = buffer;
    // One GBK character (one or two bytes) gives at most 3 UTF-8 bytes.
    const unsigned char *const last = buffer + sizeof buffer - 3;
    const auto put = [&dst](char16_t unit) {
        if (unit < 0x80) {
            *dst++ = static_cast<unsigned char>(unit);
        } else if (unit < 0x800) {
            *dst++ = static_cast<unsigned char>(0xC0 | (unit >> 6));
            *dst++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        } else {
            *dst++ = static_cast<unsigned char>(0xE0 | (unit >> 12));
            *dst++ = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
            *dst++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        }
    };
    for (qsizetype i = 0; i < size; ++i) {
        if (dst > last) {
            out.append(reinterpret_cast<const char *>(buffer), std::size_t(dst - buffer));
            dst = buffer;
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            *dst++ = b;
        } else if (b == 0x80) {
            put(0x20AC);
        } else if (i + 1 < size && dec[(b << 8) | p[i + 1]] != 0) {
            put(dec[(b << 8) | p[i + 1]]);
            ++i;
        } else {
            put(0xFFFD);
        }
    }
    out.append(reinterpret_cast<const char *>(buffer), std::size_t(dst - buffer));
}

QString decodeZeroTerminated(QByteArrayView bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return decode(end < 0 ? bytes : bytes.first(end));
}

qsizetype byteLength(QStringView text)
{
    const auto &enc = tables().encodeTable;
    qsizetype n = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        n += (u < 0x80 || enc[u] == 0x80) ? 1 : 2;
    }
    return n;
}

bool isRepresentable(QStringView text)
{
    const auto &enc = tables().encodeTable;
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80 && enc[ch.unicode()] == 0)
            return false;
    }
    return true;
}

QString truncateToBytes(QStringView text, qsizetype maxBytes)
{
    const auto &enc = tables().encodeTable;
    qsizetype bytes = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const qsizetype w = (u < 0x80 || enc[u] == 0x80) ? 1 : 2;
        if (bytes + w > maxBytes)
            break;
        bytes += w;
    }
    // A surrogate pair is one character: keep it whole or not at all.
    if (i > 0 && i < text.size() && text[i - 1].isHighSurrogate() && text[i].isLowSurrogate())
        --i;
    return text.first(i).toString();
}

} // namespace gbk
