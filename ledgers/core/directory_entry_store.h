#pragma once

#include "common/engine/record_table.h"
#include "ledgers/core/directory_entry_key.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// One entry of 进货目录 or 销售目录 as its table holds it.
struct StoredDirectoryEntry {
    int record = 0; // valid until the table changes
    QString code;   // 系统编码
    DirectoryEntryKey key;
};

// What an operation on directory entries did. Every outcome but Done and WriteFailed leaves the
// tables exactly as they were.
enum class EntryOutcome {
    Done,
    Identical,     // an entry with the same five texts exists already
    EntryMissing,  // the entry to change is gone, or no longer holds the texts it was shown with
    TargetMissing, // the entry a merge keeps is gone
    SameEntry,     // an entry merged into itself
    NoTarget,      // a merge without an entry to keep
    Refused,       // a text the table cannot store (too wide, or not GBK)
    ScanIncomplete, // a detail record could not be read, so the entry's records are not all known
    WriteFailed,   // the table refused a write midway; see the operation for what holds then
};

struct EntryResult {
    EntryOutcome outcome = EntryOutcome::Done;
    QString code;          // add and modify: the 系统编码 of the new entry
    int detailRecords = 0; // merge, modify, delete: detail records moved or deleted
    QString field;         // Refused: the field whose text was refused
    int fieldWidth = 0;    // Refused: that field's width in GBK bytes
    TableError error = TableError::None;
};

// Called with the records done and the records to do.
using EntryProgress = std::function<void(int done, int total)>;

// The entry a list row showed: the first record holding its code (an empty one too) and its five
// texts; nothing when none does, even when another record holds the code.
std::optional<StoredDirectoryEntry> findDirectoryEntry(const RecordTable &directory, const ShownDirectoryEntry &shown);
// The first entry whose five texts equal `key`.
std::optional<StoredDirectoryEntry> findIdenticalEntry(const RecordTable &directory, const DirectoryEntryKey &key);

// Checks the five texts and a 系统编码 against the fields of `table` (a directory or a detail
// table: their five key fields are equally wide); Refused names the first field refused.
EntryResult checkEntryTexts(const RecordTable &table, const DirectoryEntryKey &key, const QString &code = {});

// Appends an entry with the five texts and the NextSystemCode. Identical when an entry with the
// same texts exists; Refused when a text does not fit.
EntryResult addDirectoryEntry(RecordTable &directory, const DirectoryEntryKey &key);

// Deletes the entry `shown` (findDirectoryEntry) and every record of `detail` (the side's 进货详细
// or 销售详细) whose five key fields equal its texts. EntryMissing, and nothing changes, when no
// record holds both its code and its texts.
//
// The detail records go first, the entry last, so that an interruption never leaves a record
// whose entry is gone. WriteFailed: the records marked so far are purged, the entry stays.
// ScanIncomplete, and nothing changes, when a detail record cannot be read.
EntryResult deleteDirectoryEntry(RecordTable &directory, RecordTable &detail, const ShownDirectoryEntry &shown,
                                 const EntryProgress &progress = {});
