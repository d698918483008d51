#include "common/engine/record_codec.h"

#include "common/text/date_text.h"
#include "common/text/gbk.h"

#include <cstring>

TableError encodeFieldValue(const FieldDef &field, const FieldValue &value, QByteArray &bytes)
{
    if (field.type == FieldType::DateTime) {
        const auto *dateTime = std::get_if<QDateTime>(&value);
        if (!dateTime)
            return TableError::WrongFieldType;
        const double days = oleDateFromDateTime(*dateTime);
        quint64 bits = 0;
        std::memcpy(&bits, &days, sizeof bits);
        bytes = QByteArray(sizeof bits, '\0');
        qToLittleEndian<quint64>(bits, bytes.data());
        return TableError::None;
    }
    const auto *text = std::get_if<QString>(&value);
    if (!text)
        return TableError::WrongFieldType;
    std::optional<QByteArray> encoded = gbk::encode(*text);
    if (!encoded)
        return TableError::NotGbk;
    if (quint64(encoded->size()) > field.width)
        return TableError::TextTooLong;
    encoded->append(QByteArray(qsizetype(field.width) - encoded->size(), '\0'));
    bytes = std::move(*encoded);
    return TableError::None;
}

QByteArrayView textBytesUpToPadding(QByteArrayView fieldBytes)
{
    // Straight to memchr: every cell of a list load passes here.
    if (fieldBytes.isEmpty())
        return fieldBytes;
    const void *end = std::memchr(fieldBytes.data(), '\0', std::size_t(fieldBytes.size()));
    return end ? fieldBytes.first(static_cast<const char *>(end) - fieldBytes.data()) : fieldBytes;
}
