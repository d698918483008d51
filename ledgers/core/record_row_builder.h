#pragma once

#include "common/engine/record_table.h"
#include "common/text/decimal_term.h"
#include "ledgers/core/record_list_layout.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <string>
#include <vector>

// Remembers the date texts of recently seen stored date-time values, keyed by their 8 stored
// bytes: a table holds few distinct days, and turning one into a date text costs far more than
// a lookup. One cache per thread.
class DateTextCache {
public:
    const QString *find(quint64 stored) const;
    // The same text in UTF-8.
    const std::string *findUtf8(quint64 stored) const;
    void insert(quint64 stored, const QString &text);

private:
    struct Entry {
        quint64 stored = 0;
        bool used = false;
        QString text;
        std::string utf8;
    };
    static constexpr std::size_t Size = 4096; // a power of two
    static std::size_t slotOf(quint64 stored);
    std::array<Entry, Size> m_entries;
};

// Turns records into the cell texts of a list row: a text field as its stored text (GBK
// decoded, up to its zero padding), the date-time field as a date text ("2024年3月5日"; empty
// when the stored value is no date). A column whose field the table lacks, or that the caller
// leaves unfilled, gets an empty cell.
//
// Immutable after construction, so worker threads may share one builder.
class RecordRowBuilder {
public:
    // `filled[c]` false leaves column c empty; an empty vector fills every column.
    RecordRowBuilder(const TableLayout &table, const RecordListLayout &list, std::vector<bool> filled = {});

    int columnCount() const { return int(m_sources.size()); }

    // Writes one text per column into `cells` (columnCount() of them). `dates` may be null.
    void fill(const Record &record, std::span<QString> cells, DateTextCache *dates = nullptr) const;
    QStringList row(const Record &record) const;

    // The row of `record` in the row store's stored form (RowStore::encodeRow), appended to
    // `out`: the same cells as fill() gives, decoded from GBK straight into UTF-8.
    void encode(const Record &record, std::string &out, DateTextCache *dates = nullptr) const;
    // The number term (DecimalTerm::read) of column `column`'s cell, read without making the cell.
    DecimalTerm numberTerm(const Record &record, int column, DateTextCache *dates = nullptr) const;

    // The fields that fill() and encode() read, for a scan that decrypts only them.
    ScanFields scanFields() const;

private:
    struct Source {
        int field = -1; // -1: the cell stays empty
        bool date = false;
        quint32 offset = 0; // of a date-time field in the record
    };
    QString dateCell(const Record &record, const Source &source, DateTextCache *dates) const;
    // The stored bits of a date-time source, when a cache can key by them.
    static bool storedDate(const Record &record, const Source &source, quint64 &stored);

    std::vector<Source> m_sources;
};
