#include "ledgers/core/record_row_builder.h"

#include "common/text/date_text.h"
#include "common/text/gbk.h"

#include <cstring>

std::size_t DateTextCache::slotOf(quint64 stored)
{
    return std::size_t((stored * 0x9E3779B97F4A7C15ull) >> 52) & (Size - 1);
}

const QString *DateTextCache::find(quint64 stored) const
{
    const Entry &entry = m_entries[slotOf(stored)];
    return entry.used && entry.stored == stored ? &entry.text : nullptr;
}

void DateTextCache::insert(quint64 stored, const QString &text)
{
    Entry &entry = m_entries[slotOf(stored)];
    entry.stored = stored;
    entry.used = true;
    entry.text = text;
}

RecordRowBuilder::RecordRowBuilder(const TableLayout &table, const RecordListLayout &list, std::vector<bool> filled)
{
    m_sources.reserve(list.columns.size());
    for (std::size_t c = 0; c < list.columns.size(); ++c) {
        Source source;
        if (filled.empty() || (c < filled.size() && filled[c])) {
            source.field = table.fieldIndex(list.columns[c].field);
            if (source.field >= 0) {
                const FieldDef &def = table.fields[std::size_t(source.field)];
                source.date = def.type == FieldType::DateTime;
                source.offset = def.offset;
            }
        }
        m_sources.push_back(source);
    }
}

QString RecordRowBuilder::dateCell(const Record &record, const Source &source, DateTextCache *dates) const
{
    const QByteArray &bytes = record.bytes();
    quint64 stored = 0;
    const bool cacheable = dates && qsizetype(source.offset + sizeof stored) <= bytes.size();
    if (cacheable) {
        std::memcpy(&stored, bytes.constData() + source.offset, sizeof stored);
        if (const QString *text = dates->find(stored))
            return *text;
    }
    const QDateTime when = record.dateTime(source.field);
    QString text = when.isValid() ? dateText(when.date()) : QString();
    if (cacheable)
        dates->insert(stored, text);
    return text;
}

void RecordRowBuilder::fill(const Record &record, std::span<QString> cells, DateTextCache *dates) const
{
    for (std::size_t c = 0; c < m_sources.size() && c < cells.size(); ++c) {
        const Source &source = m_sources[c];
        if (source.field < 0) {
            cells[c].clear();
        } else if (source.date) {
            cells[c] = dateCell(record, source, dates);
        } else {
            const QByteArrayView raw = record.rawText(source.field);
            cells[c] = raw.isEmpty() ? QString() : gbk::decode(raw);
        }
    }
}

QStringList RecordRowBuilder::row(const Record &record) const
{
    std::vector<QString> cells(m_sources.size());
    fill(record, cells);
    return QStringList(cells.begin(), cells.end());
}
