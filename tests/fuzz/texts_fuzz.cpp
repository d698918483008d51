// GBK, number and date texts from arbitrary input. Each conversion either refuses the input or
// gives a result that converts back; comparisons of date texts are symmetric.

#include "fuzz_support.h"

#include "common/text/date_text.h"
#include "common/text/gbk.h"
#include "common/text/number_text.h"

#include <QRegularExpression>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>

namespace {

QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Arbitrary UTF-16, lone surrogates included: the GBK side must cope with what any QString holds.
QString anyText(FuzzedDataProvider &in, size_t maxUnits)
{
    QString text;
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, maxUnits);
    for (size_t i = 0; i < n && in.remaining_bytes() > 0; ++i)
        text += QChar(in.ConsumeIntegral<char16_t>());
    return text;
}

void checkGbk(FuzzedDataProvider &in)
{
    const qsizetype maxBytes = in.ConsumeIntegralInRange<qsizetype>(-2, 64);
    const bool fromBytes = in.ConsumeBool();
    const QByteArray bytes = bytesOf(in.ConsumeRemainingBytesAsString());
    FuzzedDataProvider units(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    const QString text = fromBytes ? gbk::decode(bytes) : anyText(units, 256);

    if (fromBytes) {
        const qsizetype zero = bytes.indexOf('\0');
        FUZZ_CHECK(gbk::decodeZeroTerminated(bytes) == gbk::decode(zero < 0 ? bytes : bytes.first(zero)));
    }
    const auto encoded = gbk::encode(text);
    FUZZ_CHECK(encoded.has_value() == gbk::isRepresentable(text));
    if (encoded) {
        FUZZ_CHECK(gbk::decode(*encoded) == text);
        FUZZ_CHECK(gbk::byteLength(text) == encoded->size());
    }

    const QString cut = gbk::truncateToBytes(text, maxBytes);
    FUZZ_CHECK(text.startsWith(cut));
    FUZZ_CHECK(gbk::byteLength(cut) <= std::max<qsizetype>(maxBytes, 0));
    if (cut.size() < text.size()) {
        // Never half a surrogate pair, and the longest prefix: the next character would not fit.
        const qsizetype at = cut.size();
        FUZZ_CHECK(!(at > 0 && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate()));
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
        FUZZ_CHECK(gbk::byteLength(QStringView(text).first(at + (pair ? 2 : 1))) > maxBytes);
    }
}

void checkNumbers(FuzzedDataProvider &in)
{
    const double value = in.ConsumeFloatingPoint<double>();
    const double raw = [&] {
        double d = 0;
        const auto b = in.ConsumeBytes<uint8_t>(sizeof d);
        if (!b.empty())
            std::memcpy(&d, b.data(), b.size());
        return d;
    }();
    const QString typed = gbk::decode(bytesOf(in.ConsumeRemainingBytesAsString()));

    (void)integerPart(numberFromText(typed));
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]*[1-9])?$"));
    for (const double x : {value, raw, numberFromText(typed)}) {
        const QString text = textFromNumber(x);
        FUZZ_CHECK(plain.match(text).hasMatch());
        const auto whole = integerPart(x);
        if (std::isfinite(x)) {
            // Cut toward zero, by less than one, at any magnitude.
            FUZZ_CHECK(std::fabs(double(whole)) <= std::fabs(x));
            FUZZ_CHECK(std::fabs(x) - std::fabs(double(whole)) < 1.0);
            FUZZ_CHECK(std::signbit(double(whole)) == std::signbit(x) || whole == 0);
            // Read back within rounding. Near the top of the double range the reading's power of
            // ten may overflow to infinity; no ledger figure comes near 1e300.
            const double back = numberFromText(text);
            if (std::fabs(x) < 1e300)
                FUZZ_CHECK(std::fabs(back - x) <= 1e-10 + std::fabs(x) * 1e-12);
        } else {
            FUZZ_CHECK(text == u"0");
        }
    }
}

void checkDates(FuzzedDataProvider &in)
{
    const double ole = in.ConsumeFloatingPoint<double>();
    const QString text = gbk::decode(bytesOf(in.ConsumeRemainingBytesAsString()));

    const QDateTime fromOle = dateTimeFromOleDate(ole);
    FUZZ_CHECK(fromOle.isValid());
    if (const auto parsed = parseDateTimeText(text)) {
        FUZZ_CHECK(parsed->isValid());
        FUZZ_CHECK(parseDateText(text) == parsed->date());
        FUZZ_CHECK(parseDateText(dateText(parsed->date())) == parsed->date());
        FUZZ_CHECK(dateTimeFromOleDate(oleDateFromDateTime(*parsed)) == *parsed);
    } else {
        FUZZ_CHECK(!parseDateText(text));
    }
}

void checkDateComparison(FuzzedDataProvider &in)
{
    const QString a = gbk::decode(bytesOf(in.ConsumeRandomLengthString(24)));
    const QString b = gbk::decode(bytesOf(in.ConsumeRemainingBytesAsString()));
    const int ab = compareDateTexts(a, b).result;
    const int ba = compareDateTexts(b, a).result;
    FUZZ_CHECK(ab >= -1 && ab <= 2);
    switch (ab) {
    case -1: FUZZ_CHECK(ba == -1); break;
    case 0: FUZZ_CHECK(ba == 1); break;
    case 1: FUZZ_CHECK(ba == 0); break;
    case 2: FUZZ_CHECK(ba == 2); break;
    }
    const int aa = compareDateTexts(a, a).result;
    FUZZ_CHECK(aa == 2 || aa == -1);
    if (aa == -1 || compareDateTexts(b, b).result == -1)
        FUZZ_CHECK(ab == -1);
    else
        FUZZ_CHECK(ab != -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: checkGbk(in); break;
    case 1: checkNumbers(in); break;
    case 2: checkDates(in); break;
    case 3: checkDateComparison(in); break;
    }
    return 0;
}
