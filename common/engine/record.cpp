#include "common/engine/record_codec.h"
#include "common/engine/record_table.h"

#include "common/text/date_text.h"
#include "common/text/gbk.h"

#include <cstring>

namespace {

// The bytes of field `field` when it exists, has type `type` and lies inside `bytes`.
std::optional<QByteArrayView> fieldBytes(const TableLayout *layout, const QByteArray &bytes,
                                         int field, FieldType type)
{
    if (!layout || field < 0 || size_t(field) >= layout->fields.size())
        return std::nullopt;
    const FieldDef &def = layout->fields[size_t(field)];
    if (def.type != type || quint64(def.offset) + def.storedWidth() > quint64(bytes.size()))
        return std::nullopt;
    return QByteArrayView(bytes.constData() + def.offset, qsizetype(def.storedWidth()));
}

} // namespace

Record::Record(const TableLayout *layout, QByteArray bytes)
    : m_layout(layout), m_bytes(std::move(bytes))
{
}

Record::Record(const TableLayout *layout, const char *bytes, quint32 length, const std::vector<char> *clearFields)
    : m_layout(layout), m_bytes(QByteArray::fromRawData(bytes, qsizetype(length))), m_clearFields(clearFields)
{
}

bool Record::isReadable(int field) const
{
    return !m_clearFields || (field >= 0 && size_t(field) < m_clearFields->size() && (*m_clearFields)[size_t(field)]);
}

bool Record::isDeleted() const
{
    if (m_bytes.size() < qsizetype(edb::RecordPrefixSize))
        return false;
    return edb::recordPrefix(reinterpret_cast<const uchar *>(m_bytes.constData())) & edb::DeletedFlag;
}

QString Record::text(int field) const
{
    if (!isReadable(field))
        return QString();
    const auto bytes = fieldBytes(m_layout, m_bytes, field, FieldType::Text);
    return bytes ? gbk::decodeZeroTerminated(*bytes) : QString();
}

QString Record::text(QStringView fieldName) const
{
    return m_layout ? text(m_layout->fieldIndex(fieldName)) : QString();
}

QDateTime Record::dateTime(int field) const
{
    if (!isReadable(field))
        return {};
    const auto bytes = fieldBytes(m_layout, m_bytes, field, FieldType::DateTime);
    if (!bytes)
        return {};
    const quint64 bits = qFromLittleEndian<quint64>(bytes->data());
    double days = 0;
    std::memcpy(&days, &bits, sizeof days);
    return dateTimeFromOleDate(days);
}

quint64 Record::rawDateTime(int field) const
{
    if (!isReadable(field))
        return 0;
    const auto bytes = fieldBytes(m_layout, m_bytes, field, FieldType::DateTime);
    return bytes ? qFromLittleEndian<quint64>(bytes->data()) : 0;
}

QDateTime Record::dateTime(QStringView fieldName) const
{
    return m_layout ? dateTime(m_layout->fieldIndex(fieldName)) : QDateTime();
}

FieldValue Record::value(int field) const
{
    if (m_layout && field >= 0 && size_t(field) < m_layout->fields.size()
        && m_layout->fields[size_t(field)].type == FieldType::DateTime)
        return dateTime(field);
    return text(field);
}

std::optional<QByteArrayView> Record::storedField(int field) const
{
    if (!isReadable(field) || !m_layout || field < 0 || size_t(field) >= m_layout->fields.size())
        return std::nullopt;
    return fieldBytes(m_layout, m_bytes, field, m_layout->fields[size_t(field)].type);
}

QByteArrayView Record::rawText(int field) const
{
    if (!isReadable(field))
        return {};
    const auto bytes = fieldBytes(m_layout, m_bytes, field, FieldType::Text);
    return bytes ? textBytesUpToPadding(*bytes) : QByteArrayView();
}
