/*
 * Maps each of the six party record views to its ledger side, its match rule and its progress
 * rhythm, and scans a detail table for the records that match a directory key. scanPartyRecordView
 * and findEntryRecords both end in findPartyRecords. That function builds a PartyRecordMatcher
 * from the table's layout and walks records 1..count. It can turn each match into a detail-list
 * row, and it reports every visited record to an optional callback. The matcher resolves field
 * indexes and GBK bytes once, so comparing a record is mostly a byte comparison.
 */
#include "ledgers/core/party_record_view.h"

#include "common/store/table_catalog.h"
#include "common/text/gbk.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/record_row_builder.h"

namespace {

constexpr int MenuViewProgressInterval = 8;
constexpr int EntryViewProgressInterval = 10;

} // namespace

LedgerSide partyRecordViewSide(PartyRecordView view)
{
    switch (view) {
    case PartyRecordView::CustomerSales:
    case PartyRecordView::ContactSales:
    case PartyRecordView::CustomerEntrySales:
        return LedgerSide::Sales;
    case PartyRecordView::SupplierPurchases:
    case PartyRecordView::ContactPurchases:
    case PartyRecordView::SupplierEntryPurchases:
        break;
    }
    // Reached by the three purchase views, which break out of the switch.
    return LedgerSide::Purchase;
}

PartyRecordMatch partyRecordViewMatch(PartyRecordView view)
{
    switch (view) {
    case PartyRecordView::CustomerSales:
    case PartyRecordView::SupplierPurchases:
        return PartyRecordMatch::Party;
    case PartyRecordView::ContactSales:
    case PartyRecordView::ContactPurchases:
        return PartyRecordMatch::Contact;
    case PartyRecordView::CustomerEntrySales:
    case PartyRecordView::SupplierEntryPurchases:
        break;
    }
    return PartyRecordMatch::Entry;
}

bool isEntryView(PartyRecordView view)
{
    return partyRecordViewMatch(view) == PartyRecordMatch::Entry;
}

bool partyRecordViewApplies(PartyRecordView view, const DirectoryEntryKey &key)
{
    // With an empty party only the entry views are refused: a key with party "" and item "A1" runs
    // CustomerSales but not CustomerEntrySales.
    return !isEntryView(view) || !key.party.isEmpty();
}

bool partyRecordViewReportsAt(PartyRecordView view, int record, bool matched)
{
    if (isEntryView(view))
        return record % EntryViewProgressInterval == 0;
    // Example: record 12 reports for no menu view; record 16 of a purchase menu view reports only
    // if it matched; record 20 reports for the entry views.
    if (record % MenuViewProgressInterval != 0)
        return false;
    return partyRecordViewSide(view) == LedgerSide::Sales || matched;
}

PartyRecordMatcher::PartyRecordMatcher(const TableLayout &detailTable, PartyRecordMatch match,
                                       const DirectoryEntryKey &key)
{
    // Pairs of a field name and a pointer into `key`; the pointers are used only inside this
    // constructor, and each text is copied below.
    std::vector<std::pair<QStringView, const QString *>> compared;
    switch (match) {
    case PartyRecordMatch::Party:
        compared = {{fields::Party, &key.party}};
        break;
    case PartyRecordMatch::Contact:
        compared = {{fields::Contact, &key.contact}};
        break;
    case PartyRecordMatch::Entry:
        compared = {{fields::Party, &key.party},
                    {fields::Item, &key.item},
                    {fields::UnitPrice, &key.price},
                    {fields::Unit, &key.unit},
                    {fields::Contact, &key.contact}};
        break;
    }
    for (const auto &[name, text] : compared) {
        KeyField field;
        field.field = detailTable.fieldIndex(name);
        // A missing or non-text field makes the whole matcher match nothing. The field is still
        // pushed, so m_fields keeps key order.
        if (field.field < 0 || detailTable.fields[std::size_t(field.field)].type != FieldType::Text)
            m_usable = false;
        // Encoded once so that matches() compares raw bytes without decoding each record; a key
        // that GBK cannot encode leaves gbk empty and falls back to `text`.
        field.gbk = gbk::encode(*text);
        field.text = *text;
        m_fields.push_back(std::move(field));
    }
}

bool PartyRecordMatcher::matches(const Record &record) const
{
    if (!m_usable || !record.isValid())
        return false;
    for (const KeyField &key : m_fields) {
        const QByteArrayView stored = record.rawText(key.field);
        // Whole byte views are compared, so a key of "A" does not match a stored "AB".
        const bool equal = key.gbk ? stored == QByteArrayView(*key.gbk) : gbk::decode(stored) == key.text;
        if (!equal)
            return false;
    }
    return true;
}

PartyRecords findPartyRecords(const RecordTable &detailTable, LedgerSide side, PartyRecordMatch match,
                              const DirectoryEntryKey &key, const PartyRecordScanOptions &options)
{
    const PartyRecordMatcher matcher(detailTable.layout(), match, key);
    const DetailListLayout &layout = detailListLayout(side);
    std::optional<RecordRowBuilder> builder;
    if (options.buildRows)
        builder.emplace(detailTable.layout(), layout.list);
    // Reused for every matched record: fill() rewrites the cells in place, and the views are
    // pointed at them again before each appendRow.
    std::vector<QString> cells(std::size_t(layout.columnCount()));
    std::vector<QStringView> views(cells.size());
    DateTextCache dates;

    PartyRecords result;
    // Without buildRows the store has 0 columns and receives no rows.
    result.rows = RowStore(options.buildRows ? layout.columnCount() : 0);
    result.rows.setColourMode(ListColourMode::SubsetRed);
    result.recordCount = detailTable.count();
    int scanned = 0;
    detailTable.scan(
        [&](int n, const Record &record) {
            // Returning false stops the scan. An unreadable record or a set cancel flag leaves
            // `scanned` at the last record visited, so `complete` turns false.
            if (!record.isValid() || (options.cancel && options.cancel->load(std::memory_order_relaxed)))
                return false;
            // Deleted records are visited and reported but never kept.
            const bool matched = !record.isDeleted() && matcher.matches(record);
            if (matched) {
                result.records.push_back(n);
                if (builder) {
                    builder->fill(record, cells, &dates);
                    for (std::size_t c = 0; c < cells.size(); ++c)
                        views[c] = cells[c];
                    result.rows.appendRow(views);
                }
            }
            scanned = n;
            if (options.visited)
                options.visited(n, matched);
            return true;
        },
        1, result.recordCount);
    // Example: a scan of 120 records that reads them all ends with 120 == 120; a stop at record 50
    // leaves 49. An empty table gives 0 == 0, so it counts as complete.
    result.complete = scanned == result.recordCount;
    return result;
}

PartyRecords findEntryRecords(const RecordTable &detailTable, const DirectoryEntryKey &key)
{
    // The side only chooses the row layout, and no rows are built.
    PartyRecordScanOptions options;
    options.buildRows = false;
    return findPartyRecords(detailTable, LedgerSide::Sales, PartyRecordMatch::Entry, key, options);
}

PartyRecords scanPartyRecordView(const RecordTable &detailTable, PartyRecordView view, const DirectoryEntryKey &key,
                                 const std::function<void(int record, int total)> &progress,
                                 const std::atomic<bool> *cancel)
{
    PartyRecordScanOptions options;
    options.cancel = cancel;
    const int total = detailTable.count();
    if (progress) {
        // Captures `view`, `total` and `progress` by reference; it runs only inside the
        // findPartyRecords call below, while they are alive.
        options.visited = [&](int record, bool matched) {
            if (partyRecordViewReportsAt(view, record, matched))
                progress(record, total);
        };
    }
    return findPartyRecords(detailTable, partyRecordViewSide(view), partyRecordViewMatch(view), key, options);
}
