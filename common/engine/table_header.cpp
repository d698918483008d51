/*
 * Validates the header and field descriptors at the start of a table file and turns them into a
 * TableLayout. It reads little-endian u32 values at fixed offsets and checks the magic, field
 * count and record length against bounds. It then walks one descriptor per field and finally
 * rejects fields whose bytes overlap. layout and imageSize are written only on success.
 */
#include "common/engine/table_header.h"

#include "common/text/gbk.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

quint32 u32At(const uchar *p, quint64 offset)
{
    return qFromLittleEndian<quint32>(p + offset);
}

} // namespace

TableError parseTableImage(QByteArrayView fileStart, quint64 fileSize, TableLayout &layout,
                           quint64 &imageSize)
{
    const auto *p = reinterpret_cast<const uchar *>(fileStart.data());
    const quint64 have = quint64(fileStart.size());
    // The magic is checked before the length, so a short foreign file reports NotATable rather
    // than Damaged.
    if (have < sizeof edb::Magic || std::memcmp(p, edb::Magic, sizeof edb::Magic) != 0)
        return TableError::NotATable;
    if (have < edb::HeaderSize)
        return TableError::Damaged;

    const quint32 fieldCount = u32At(p, edb::FieldCountOffset);
    const quint32 recordLength = u32At(p, edb::RecordLengthOffset);
    if (fieldCount == 0 || fieldCount > edb::MaxFields)
        return TableError::Damaged;
    if (recordLength < edb::RecordPrefixSize || recordLength > edb::MaxRecordLength)
        return TableError::Damaged;
    // With 3 fields the image is 116 + 3 * 72 = 332 bytes. Both the whole file and the bytes given
    // must reach that size.
    const quint64 size = edb::headerAndDescriptorsSize(fieldCount);
    if (fileSize < size || have < size)
        return TableError::Damaged;

    TableLayout parsed;
    parsed.recordLength = recordLength;
    parsed.headerKind = u32At(p, edb::HeaderKindOffset);
    const quint64 stampBits = qFromLittleEndian<quint64>(p + edb::StampOffset);
    // The stamp is a double stored as its little-endian bit pattern. It is converted as an integer
    // and then copied bitwise into the double.
    std::memcpy(&parsed.stamp, &stampBits, sizeof parsed.stamp);
    parsed.fields.reserve(fieldCount);

    for (quint32 i = 0; i < fieldCount; ++i) {
        const uchar *d = p + edb::HeaderSize + quint64(i) * edb::DescriptorSize;
        FieldDef field;
        field.name = gbk::decodeZeroTerminated(
            QByteArrayView(reinterpret_cast<const char *>(d), edb::DescriptorNameSize));
        const quint32 type = u32At(d, edb::DescriptorTypeOffset);
        if (type == quint32(FieldType::DateTime))
            field.type = FieldType::DateTime;
        else if (type == quint32(FieldType::Text))
            field.type = FieldType::Text;
        else
            return TableError::Damaged;
        field.offset = u32At(d, edb::DescriptorFieldOffset);
        // A date-time's descriptor stores width 0; in memory it carries its real 8 bytes.
        field.width = field.type == FieldType::DateTime ? 8 : u32At(d, edb::DescriptorWidthOffset);
        // Offset plus width is summed in 64 bits, so a huge stored width cannot wrap around and
        // slip under recordLength.
        if (field.offset < edb::RecordPrefixSize
            || quint64(field.offset) + field.storedWidth() > recordLength)
            return TableError::Damaged;
        parsed.fields.push_back(std::move(field));
    }

    // Fields share no byte: a write of one field must never change another.
    std::vector<std::pair<quint32, quint32>> spans; // offset, end
    spans.reserve(parsed.fields.size());
    for (const FieldDef &field : parsed.fields)
        spans.emplace_back(field.offset, field.offset + field.storedWidth());
    // After sorting by offset, any field starting before the previous one ends overlaps it. For
    // example, spans (4,12) and (10,30) make the table Damaged.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second)
            return TableError::Damaged;
    }

    layout = std::move(parsed);
    imageSize = size;
    return TableError::None;
}
