/*
 * Finds fields by name and writes the header-and-descriptor bytes of an empty table. It is the
 * inverse of parseTableImage, using the same offsets, little-endian values and a stored width of 0
 * for date-time fields.
 */
#include "common/engine/table_layout.h"

#include "common/engine/table_header.h"
#include "common/text/gbk.h"

#include <QtEndian>

#include <cstring>

int TableLayout::fieldIndex(QStringView name) const
{
    // A linear scan that returns the first match, so with duplicate names the earlier field wins.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name)
            return int(i);
    }
    return -1;
}

QByteArray emptyTableImage(const TableLayout &layout)
{
    const quint64 size = edb::headerAndDescriptorsSize(layout.fields.size());
    // Starting from zeros leaves the engine flags, the reserved bytes and each name's padding all
    // 0.
    QByteArray image(qsizetype(size), '\0');
    auto *p = reinterpret_cast<uchar *>(image.data());

    std::memcpy(p, edb::Magic, sizeof edb::Magic);
    qToLittleEndian<quint32>(edb::FormatVersion, p + edb::VersionOffset);
    quint64 stampBits = 0;
    static_assert(sizeof stampBits == sizeof layout.stamp);
    std::memcpy(&stampBits, &layout.stamp, sizeof stampBits);
    qToLittleEndian<quint64>(stampBits, p + edb::StampOffset);
    qToLittleEndian<quint32>(layout.headerKind, p + edb::HeaderKindOffset);
    qToLittleEndian<quint32>(layout.recordLength, p + edb::RecordLengthOffset);
    qToLittleEndian<quint32>(quint32(layout.fields.size()), p + edb::FieldCountOffset);

    uchar *d = p + edb::HeaderSize;
    for (const FieldDef &field : layout.fields) {
        // A name with no GBK form cannot come from a real layout; it is left blank rather than
        // written half.
        const QByteArray name = gbk::encode(field.name).value_or(QByteArray());
        // A name longer than 20 GBK bytes is cut at 20 with no terminator. A shorter name keeps
        // the zero padding after it.
        std::memcpy(d, name.constData(), std::min<size_t>(name.size(), edb::DescriptorNameSize));
        qToLittleEndian<quint32>(quint32(field.type), d + edb::DescriptorTypeOffset);
        qToLittleEndian<quint32>(field.offset, d + edb::DescriptorFieldOffset);
        qToLittleEndian<quint32>(field.type == FieldType::DateTime ? 0 : field.width,
                                 d + edb::DescriptorWidthOffset);
        d += edb::DescriptorSize;
    }
    return image;
}
