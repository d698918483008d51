#pragma once

#include "ledgers/core/directory_entry_store.h"

// Merges of directory entries: every record of `detail` (the side's 进货详细 or 销售详细) that
// belongs to the merged entry takes the five key texts of the entry that is kept, and its
// 物品总额 is computed anew as 物品数量 x the kept entry's 物品单价; its date, sizes, invoice,
// remark and 系统编码 stay. Then the merged entry is deleted.
//
// The entries are found in the directory table by the code and texts their list rows showed
// (findDirectoryEntry: a code alone may name another record) and the records by the merged
// entry's stored texts. Every text is checked before the first
// write, so a refusal changes nothing. The records are rewritten first, in journalled batches that
// reach the table whole (every record of a batch keeps the merged entry's texts or takes the kept
// one's, also across a kill), and the merged entry is deleted last: an interruption leaves each
// record belonging to an entry that exists.
//
// Meant for the job runner: the tables must not change meanwhile.

// Merges the entry `merged` into the entry `target`. NoTarget without a target, SameEntry when
// both name the same entry, EntryMissing or TargetMissing when an entry is gone, ScanIncomplete
// when a detail record cannot be read; all of them change nothing.
EntryResult mergeDirectoryEntries(RecordTable &directory, RecordTable &detail, const ShownDirectoryEntry &merged,
                                  const std::optional<ShownDirectoryEntry> &target, const EntryProgress &progress = {});

// A modification: stores `changed` as a new entry (with the NextSystemCode) and merges the entry
// `edited` into it. Identical when an entry with the changed texts exists (the edited one
// included), EntryMissing when the edited entry is gone, ScanIncomplete when a detail record
// cannot be read; these change nothing. When the rewrite
// fails midway the new entry stays beside the old one.
EntryResult modifyDirectoryEntry(RecordTable &directory, RecordTable &detail, const ShownDirectoryEntry &edited,
                                 const DirectoryEntryKey &changed, const EntryProgress &progress = {});
