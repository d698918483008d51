/*
 * Finds directory entries that no detail record uses, and deletes them. The detail table is
 * scanned first to count its live records per five-text key. The directory list is then walked in
 * row order, each row using up one count of its key. Rows left with no count become the blank
 * list. Deletion reruns the search and marks and purges only when both tables were read in full.
 */
#include "ledgers/core/blank_entries.h"

#include "common/store/table_catalog.h"
#include "ledgers/core/directory_list_layout.h"
#include "ledgers/core/directory_load.h"

#include <QHash>

namespace {

// Stored texts never hold a zero character (fields are zero padded), so it separates the five.
QString joinedKey(const QString &party, const QString &item, const QString &price, const QString &unit,
                  const QString &contact)
{
    const QChar separator(u'\0');
    return party + separator + item + separator + price + separator + unit + separator + contact;
}

} // namespace

BlankEntries findBlankEntries(const RecordTable &directory, const RecordTable &detail, LedgerSide side,
                              const EntryProgress &progress)
{
    BlankEntries blank;
    DirectoryLoadResult entries = loadDirectoryList(directory, side);
    blank.rows = RowStore(directory_columns::Count);
    blank.rows.setColourMode(ListColourMode::SubsetRed);

    // How many records each key has; an entry is used while its key still has records left.
    QHash<QString, int> uses;
    const int party = detail.fieldIndex(fields::Party);
    const int item = detail.fieldIndex(fields::Item);
    const int price = detail.fieldIndex(fields::UnitPrice);
    const int unit = detail.fieldIndex(fields::Unit);
    const int contact = detail.fieldIndex(fields::Contact);
    const int total = detail.count();
    detail.scan([&](int number, const Record &record) {
        if (!record.isDeleted())
            ++uses[joinedKey(record.text(party), record.text(item), record.text(price), record.text(unit),
                         record.text(contact))];
        blank.detailRecords = number;
        if (progress)
            progress(number, total);
        return true;
    });
    // A scan that stops before the last record leaves detailRecords below total. The result is
    // then marked incomplete, even though rows were still collected.
    blank.complete = entries.complete && blank.detailRecords == total;

    const RowStore &rows = entries.rows;
    using namespace directory_columns;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString key = joinedKey(rows.cell(r, Party), rows.cell(r, Item), rows.cell(r, Price),
                                      rows.cell(r, Unit), rows.cell(r, Contact));
        const auto used = uses.find(key);
        // With two identical entries and one record of that key, uses[key] starts at 1. The first
        // entry takes it down to 0 and is skipped, and the second finds 0 and is listed as blank.
        if (used != uses.end() && *used > 0) {
            --*used;
            continue;
        }
        blank.rows.appendRow(rows.row(r));
        blank.records.push_back(r + 1); // row r shows record r + 1
    }
    return blank;
}

BlankDeletion deleteBlankEntries(RecordTable &directory, const RecordTable &detail, LedgerSide side,
                                 const EntryProgress &progress)
{
    BlankDeletion deletion;
    const BlankEntries blank = findBlankEntries(directory, detail, side);
    deletion.found = int(blank.records.size());
    // `found` is still reported, but nothing is marked when either table was only partly read.
    if (!blank.complete) {
        deletion.complete = false;
        return deletion;
    }
    for (const int number : blank.records) {
        deletion.error = directory.markDeleted(number);
        if (deletion.error != TableError::None)
            break;
        ++deletion.deleted;
        if (progress)
            progress(deletion.deleted, deletion.found);
    }
    // Marking stops at the first refused record. The purge runs only when something was marked. A
    // purge failure reports the purge error unless an earlier mark error came first, and it resets
    // `deleted` to 0.
    if (deletion.deleted > 0) {
        const TableError purged = directory.purgeDeleted();
        if (deletion.error == TableError::None)
            deletion.error = purged;
        if (purged != TableError::None)
            deletion.deleted = 0;
    }
    return deletion;
}
