// A typed search pattern against a stored text. Any typed text compiles or matches nothing, and
// a stored text that the program writes into a search edit (escaped) always finds itself.

#include "fuzz_support.h"

#include "common/text/gbk.h"
#include "common/text/typed_pattern.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // Short inputs, as typed into a search edit: the matcher's cost, not its length, is tried.
    const std::string typedBytes = in.ConsumeRandomLengthString(32);
    const std::string storedBytes = in.ConsumeRandomLengthString(64);
    const QString typed = QString::fromUtf8(typedBytes.data(), qsizetype(typedBytes.size()));
    // Stored texts come from the tables through GBK: one line, no lone surrogates.
    QString stored = gbk::decode(QByteArrayView(storedBytes.data(), qsizetype(storedBytes.size())));
    stored.remove(u'\n');
    stored.remove(u'\r');

    const TypedPattern pattern(typed);
    const bool matched = pattern.matches(stored);
    FUZZ_CHECK(pattern.isValid() || !matched);

    const QString escaped = TypedPattern::escapeInsertedText(stored);
    const TypedPattern itself(escaped);
    FUZZ_CHECK(itself.isValid());
    FUZZ_CHECK(itself.matches(stored));
    FUZZ_CHECK(itself.matches(QStringLiteral("前") + stored + QStringLiteral("后")));
    return 0;
}
