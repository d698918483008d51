#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

// The shape of a table file: its fields with their places in the fixed-length record, as the
// header's field descriptors give them. Every record begins with 4 bytes of the engine's own,
// so the first field sits at offset 4.

enum class FieldType : quint32 {
    DateTime = 8, // 8 bytes, an OLE Automation date (f64, little-endian)
    Text = 10,    // GBK, zero-padded to the field's width
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    quint32 offset = 0; // byte offset inside the record
    quint32 width = 0;  // bytes; 8 for a date-time (its descriptor stores 0)

    quint32 storedWidth() const { return type == FieldType::DateTime ? 8 : width; }
};

struct TableLayout {
    std::vector<FieldDef> fields;
    quint32 recordLength = 0;
    double stamp = 0.0;          // header's creation stamp, an OLE date
    quint32 headerKind = 1;      // the u32 at header offset 0x14

    // -1 when there is no such field.
    int fieldIndex(QStringView name) const;
};

// Byte sizes of the file format, shared by the engine and the code that writes empty tables.
namespace edb {
constexpr quint32 HeaderSize = 116;
constexpr quint32 DescriptorSize = 72;
constexpr quint32 DescriptorNameSize = 20;
constexpr quint32 RecordPrefixSize = 4;
constexpr quint32 ReservedOffset = 0x1C;
constexpr quint32 ReservedSize = 84;
constexpr quint32 MaxFields = 1024;

inline quint64 headerAndDescriptorsSize(quint64 fieldCount)
{
    return HeaderSize + DescriptorSize * fieldCount;
}
} // namespace edb

// The bytes of an empty, unprotected table file with this layout: header and descriptors only.
QByteArray emptyTableImage(const TableLayout &layout);
