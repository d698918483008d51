#pragma once

#include "common/engine/record_table.h"

#include <QtEndian>

// The bytes of one record in the clear: the engine's 4-byte prefix and the field values.
namespace edb {
// Prefix (u32 LE at record offset 0): bit 31 marks a deleted record; bits 0..30 count the
// writes of a protected record (its keystream depends on them). Clear tables leave them 0.
constexpr quint32 DeletedFlag = 0x80000000u;
constexpr quint32 CounterMask = 0x7FFFFFFFu;

inline quint32 recordPrefix(const uchar *record)
{
    return qFromLittleEndian<quint32>(record);
}

inline void setRecordPrefix(uchar *record, quint32 prefix)
{
    qToLittleEndian<quint32>(prefix, record);
}

inline quint32 nextCounter(quint32 prefix)
{
    return (prefix & DeletedFlag) | ((prefix + 1) & CounterMask);
}
} // namespace edb

// The stored form of `value` for `field`: field.storedWidth() bytes (GBK text zero-padded, or an
// OLE date as f64 LE). WrongFieldType, NotGbk or TextTooLong when the value cannot be stored;
// `bytes` is left alone then.
TableError encodeFieldValue(const FieldDef &field, const FieldValue &value, QByteArray &bytes);

// The stored text bytes up to the zero padding.
QByteArrayView textBytesUpToPadding(QByteArrayView fieldBytes);
