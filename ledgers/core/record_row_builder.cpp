/*
 * Holds a direct-mapped cache of date texts and the builder that turns table records into list
 * cells. The builder's constructor resolves each list column once into a field index, a date flag
 * and a byte offset. fill, encode and numberTerm then read records through those sources. Date
 * cells go through dateCell, which keys the cache by the 8 stored bytes so that a repeated day
 * skips date conversion. encode also reads the cached UTF-8 text to append cells in the row
 * store's length-first form.
 */
#include "ledgers/core/record_row_builder.h"

#include "common/text/date_text.h"
#include "common/text/gbk.h"
#include "common/lists/row_store.h"

#include <cstring>

std::size_t DateTextCache::slotOf(quint64 stored)
{
    // Multiplies the value and keeps the top 12 bits (64 − 52); the mask with Size − 1 = 4095
    // keeps the slot below 4096. Each slot holds one value, so a colliding value overwrites the
    // older entry.
    return std::size_t((stored * 0x9E3779B97F4A7C15ull) >> 52) & (Size - 1);
}

const QString *DateTextCache::find(quint64 stored) const
{
    const Entry &entry = m_entries[slotOf(stored)];
    // A slot that holds another value is a miss, never a wrong text.
    return entry.used && entry.stored == stored ? &entry.text : nullptr;
}

const std::string *DateTextCache::findUtf8(quint64 stored) const
{
    const Entry &entry = m_entries[slotOf(stored)];
    return entry.used && entry.stored == stored ? &entry.utf8 : nullptr;
}

void DateTextCache::insert(quint64 stored, const QString &text)
{
    Entry &entry = m_entries[slotOf(stored)];
    entry.stored = stored;
    entry.used = true;
    entry.text = text;
    // The UTF-8 copy is made once here, so encode() never converts a cached text again.
    entry.utf8 = text.toStdString();
}

RecordRowBuilder::RecordRowBuilder(const TableLayout &table, const RecordListLayout &list, std::vector<bool> filled)
{
    m_sources.reserve(list.columns.size());
    for (std::size_t c = 0; c < list.columns.size(); ++c) {
        Source source;
        // Unfilled columns keep field −1, so they become empty cells and are left out of
        // scanFields().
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

bool RecordRowBuilder::storedDate(const Record &record, const Source &source, quint64 &stored)
{
    const QByteArray &bytes = record.bytes();
    // A record too short to hold 8 bytes at the offset gets no cache key; dateCell then reads it
    // through record.dateTime alone.
    if (qsizetype(source.offset + sizeof stored) > bytes.size())
        return false;
    std::memcpy(&stored, bytes.constData() + source.offset, sizeof stored);
    return true;
}

QString RecordRowBuilder::dateCell(const Record &record, const Source &source, DateTextCache *dates) const
{
    quint64 stored = 0;
    const bool cacheable = dates && storedDate(record, source, stored);
    if (cacheable) {
        if (const QString *text = dates->find(stored))
            return *text;
    }
    const QDateTime when = record.dateTime(source.field);
    // An invalid date-time gives an empty text, and that empty text is cached as well.
    QString text = when.isValid() ? dateText(when.date()) : QString();
    if (cacheable)
        dates->insert(stored, text);
    return text;
}

void RecordRowBuilder::fill(const Record &record, std::span<QString> cells, DateTextCache *dates) const
{
    // Stops at the shorter of columns and cells; cells past columnCount() are left as they are.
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

void RecordRowBuilder::encode(const Record &record, std::string &out, DateTextCache *dates) const
{
    for (const Source &source : m_sources) {
        if (source.field < 0) {
            out.push_back('\0'); // an empty cell: its length only
        } else if (source.date) {
            quint64 stored = 0;
            const std::string *cached = nullptr;
            // On a UTF-8 miss, dateCell computes the text and inserts it, so the second lookup
            // finds it in the same slot.
            if (dates && storedDate(record, source, stored)) {
                cached = dates->findUtf8(stored);
                if (!cached) {
                    dateCell(record, source, dates);
                    cached = dates->findUtf8(stored);
                }
            }
            // Without a cache, or without readable date bytes, the date text is made and converted
            // on every call.
            if (cached)
                RowStore::encodeCellUtf8(*cached, out);
            else
                RowStore::encodeCellUtf8(dateCell(record, source, nullptr).toStdString(), out);
        } else {
            // The length goes in front of the text; one byte holds lengths below 128, and a
            // longer text moves up by one byte for the second.
            const std::size_t at = out.size();
            out.push_back('\0');
            gbk::appendUtf8(record.rawText(source.field), out);
            const std::size_t length = out.size() - at - 1;
            // Example: a 5-byte text writes 5 into the reserved byte. A 200-byte text is copied
            // out, cut off and written again by encodeCellUtf8.
            if (length < 0x80) {
                out[at] = char(length);
            } else {
                std::string text = out.substr(at + 1);
                out.resize(at);
                RowStore::encodeCellUtf8(text, out);
            }
        }
    }
}

DecimalTerm RecordRowBuilder::numberTerm(const Record &record, int column, DateTextCache *dates) const
{
    // A column out of range or left unfilled gives the default term.
    if (column < 0 || std::size_t(column) >= m_sources.size())
        return DecimalTerm{};
    const Source &source = m_sources[std::size_t(column)];
    if (source.field < 0)
        return DecimalTerm{};
    if (source.date)
        return DecimalTerm::read(dateCell(record, source, dates));
    // A number is ASCII: it reads the same from the stored bytes as from the decoded cell.
    return DecimalTerm::read(record.rawText(source.field));
}

ScanFields RecordRowBuilder::scanFields() const
{
    std::vector<int> fields;
    for (const Source &source : m_sources) {
        if (source.field >= 0)
            fields.push_back(source.field);
    }
    // A field shown in two columns is listed twice here.
    return ScanFields::only(std::move(fields));
}
