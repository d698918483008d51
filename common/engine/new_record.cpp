/*
 * Builds a fixed-length record buffer one field at a time. The constructor zero-fills
 * layout.recordLength bytes. set and copy each write one field's stored bytes at its layout offset
 * and leave the other fields as they are, so any field never set stays zero bytes.
 */
#include "common/engine/record_codec.h"
#include "common/engine/record_table.h"

#include <cstring>

NewRecord::NewRecord(const TableLayout &layout)
    : m_layout(&layout), m_bytes(qsizetype(layout.recordLength), '\0')
{
}

TableError NewRecord::set(int field, const FieldValue &value)
{
    if (field < 0 || size_t(field) >= m_layout->fields.size())
        return TableError::NoSuchField;
    const FieldDef &def = m_layout->fields[size_t(field)];
    QByteArray bytes;
    if (const TableError error = encodeFieldValue(def, value, bytes); error != TableError::None)
        return error;
    std::memcpy(m_bytes.data() + def.offset, bytes.constData(), size_t(bytes.size()));
    return TableError::None;
}

TableError NewRecord::copy(int field, const Record &from, int fromField)
{
    if (field < 0 || size_t(field) >= m_layout->fields.size())
        return TableError::NoSuchField;
    const FieldDef &def = m_layout->fields[size_t(field)];
    const std::optional<QByteArrayView> stored = from.storedField(fromField);
    if (!stored)
        return TableError::NoSuchField;
    // A raw byte copy needs the same field type and exactly the stored width on both sides,
    // because nothing is re-encoded. Copying between fields of the same type but different widths
    // fails with WrongFieldType.
    if (from.layout()->fields[size_t(fromField)].type != def.type || quint64(stored->size()) != def.storedWidth())
        return TableError::WrongFieldType;
    std::memcpy(m_bytes.data() + def.offset, stored->data(), size_t(stored->size()));
    return TableError::None;
}
