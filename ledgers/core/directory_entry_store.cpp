/*
 * Finds, adds and deletes directory entries, and on deletion removes the detail records that
 * belong to the entry. Lookups scan the directory for the first live record whose five texts, and
 * code when one is given, match. addDirectoryEntry checks the texts against the table's field
 * rules, refuses an entry identical to a stored one, and appends a record with the next system
 * code. deleteDirectoryEntry first marks and purges the entry's detail records. Only when that
 * succeeds does it find the directory record again and delete it.
 */
#include "ledgers/core/directory_entry_store.h"

#include "common/store/system_code.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/party_record_view.h"

#include <array>

namespace {

struct KeyFields {
    // Field indexes are looked up by name once for each call.
    int party, item, price, unit, contact, code;
};

KeyFields keyFieldsOf(const RecordTable &table)
{
    return {table.fieldIndex(fields::Party),   table.fieldIndex(fields::Item),    table.fieldIndex(fields::UnitPrice),
            table.fieldIndex(fields::Unit),    table.fieldIndex(fields::Contact), table.fieldIndex(fields::SystemCode)};
}

StoredDirectoryEntry entryOf(const Record &record, int number, const KeyFields &f)
{
    // The record number comes first, then the code, then the key in its struct order.
    return {number, record.text(f.code),
            {record.text(f.party), record.text(f.item), record.text(f.price), record.text(f.unit), record.text(f.contact)}};
}

// Deletes the marked records, also after a failed mark (those already marked were meant to go).
TableError purgeAfter(RecordTable &table, TableError markError)
{
    // The purge runs even after a failed mark, and a mark error takes precedence over a purge
    // error.
    const TableError purged = table.purgeDeleted();
    return markError != TableError::None ? markError : purged;
}

// The first live record with the five texts of `key` and, unless `code` is null, that 系统编码.
// A scan: directories hold hundreds of records, and a code may be held by several or be empty.
std::optional<StoredDirectoryEntry> findEntry(const RecordTable &directory, const DirectoryEntryKey &key,
                                              const QString *code)
{
    const KeyFields f = keyFieldsOf(directory);
    std::optional<StoredDirectoryEntry> found;
    directory.scan([&](int number, const Record &record) {
        // Deleted records and records with another code are skipped; returning true continues the
        // scan.
        if (record.isDeleted() || (code && record.text(f.code) != *code))
            return true;
        StoredDirectoryEntry entry = entryOf(record, number, f);
        if (entry.key != key)
            return true;
        found = std::move(entry);
        // Returning false stops the scan at the first match.
        return false;
    });
    return found;
}

} // namespace

std::optional<StoredDirectoryEntry> findDirectoryEntry(const RecordTable &directory, const ShownDirectoryEntry &shown)
{
    // Both the five texts and the code must match.
    return findEntry(directory, shown.key, &shown.code);
}

std::optional<StoredDirectoryEntry> findIdenticalEntry(const RecordTable &directory, const DirectoryEntryKey &key)
{
    // The code is ignored, so any live record with the same five texts matches.
    return findEntry(directory, key, nullptr);
}

EntryResult checkEntryTexts(const RecordTable &table, const DirectoryEntryKey &key, const QString &code)
{
    const std::array<std::pair<QStringView, const QString *>, 5> texts = {{
        {fields::Party, &key.party},
        {fields::Item, &key.item},
        {fields::UnitPrice, &key.price},
        {fields::Unit, &key.unit},
        {fields::Contact, &key.contact},
    }};
    EntryResult result;
    const auto check = [&](QStringView field, const QString &text) {
        // When a value is refused, the field's name and width are kept for the message along with
        // the error.
        const TableError error = table.checkValue(table.fieldIndex(field), text);
        if (error == TableError::None)
            return true;
        result.outcome = EntryOutcome::Refused;
        result.field = field.toString();
        result.fieldWidth = table.fieldWidth(field);
        result.error = error;
        return false;
    };
    for (const auto &[field, text] : texts) {
        // Checking stops at the first refused text, in the order party, item, price, unit,
        // contact.
        if (!check(field, *text))
            return result;
    }
    // The code is checked only when one is given. Being the last check, its outcome is what the
    // result holds.
    if (!code.isEmpty())
        check(fields::SystemCode, code);
    return result;
}

EntryResult addDirectoryEntry(RecordTable &directory, const DirectoryEntryKey &key)
{
    // The texts are checked before the scan, so a refused text is reported ahead of a duplicate
    // entry.
    EntryResult result = checkEntryTexts(directory, key);
    if (result.outcome != EntryOutcome::Done)
        return result;
    // An identical entry writes nothing and is reported as Identical.
    if (findIdenticalEntry(directory, key)) {
        result.outcome = EntryOutcome::Identical;
        return result;
    }
    const QString code = nextSystemCode(directory);
    // The checks are repeated with the new code included.
    result = checkEntryTexts(directory, key, code);
    if (result.outcome != EntryOutcome::Done)
        return result;

    std::vector<FieldValue> values;
    // Values are given one per field in the table's layout order; fields outside the key and code
    // get empty text.
    for (const FieldDef &field : directory.layout().fields) {
        if (field.name == fields::Party)
            values.emplace_back(key.party);
        else if (field.name == fields::Item)
            values.emplace_back(key.item);
        else if (field.name == fields::UnitPrice)
            values.emplace_back(key.price);
        else if (field.name == fields::Unit)
            values.emplace_back(key.unit);
        else if (field.name == fields::Contact)
            values.emplace_back(key.contact);
        else if (field.name == fields::SystemCode)
            values.emplace_back(code);
        else
            values.emplace_back(QString());
    }
    // A failed append reports WriteFailed and returns no code.
    result.error = directory.append(values);
    if (result.error != TableError::None) {
        result.outcome = EntryOutcome::WriteFailed;
        return result;
    }
    result.code = code;
    return result;
}

EntryResult deleteDirectoryEntry(RecordTable &directory, RecordTable &detail, const ShownDirectoryEntry &shown,
                                 const EntryProgress &progress)
{
    EntryResult result;
    const std::optional<StoredDirectoryEntry> entry = findDirectoryEntry(directory, shown);
    if (!entry) {
        result.outcome = EntryOutcome::EntryMissing;
        return result;
    }

    // Record numbers stay valid while only marks are set; the one purge comes after them all.
    const PartyRecords found = findEntryRecords(detail, entry->key);
    if (!found.complete) {
        result.outcome = EntryOutcome::ScanIncomplete;
        return result;
    }
    const std::vector<int> &records = found.records;
    TableError error = TableError::None;
    // The loop stops after the first failing mark. detailRecords counts only successful marks; for
    // example, a failure at the fourth of five leaves 3.
    for (std::size_t i = 0; i < records.size() && error == TableError::None; ++i) {
        error = detail.markDeleted(records[i]);
        if (error == TableError::None)
            result.detailRecords = int(i) + 1;
        // Progress is reported for the failing record as well.
        if (progress)
            progress(int(i) + 1, int(records.size()));
    }
    // There is nothing to purge when no records were found. detailRecords keeps its count even if
    // this purge then fails.
    if (!records.empty())
        error = purgeAfter(detail, error);
    // A detail failure returns before the directory is touched.
    if (error != TableError::None) {
        result.outcome = EntryOutcome::WriteFailed;
        result.error = error;
        return result;
    }

    // The directory is untouched so far, but its record is found again all the same.
    const std::optional<StoredDirectoryEntry> again = findDirectoryEntry(directory, shown);
    // A record that is gone by now reports NoSuchRecord, and the purge below still runs.
    error = again ? directory.markDeleted(again->record) : TableError::NoSuchRecord;
    error = purgeAfter(directory, error);
    if (error != TableError::None) {
        result.outcome = EntryOutcome::WriteFailed;
        result.error = error;
    }
    return result;
}
