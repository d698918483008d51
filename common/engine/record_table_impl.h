#pragma once

#include "common/engine/record_block_cache.h"
#include "common/engine/record_journal.h"
#include "common/engine/record_key_index.h"
#include "common/engine/record_table.h"
#include "common/engine/table_file.h"
#include "common/engine/table_protection.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>

// Fresh protection for `password`: new salt, nonce base and verifier at `cost`, and the cipher
// its records are written with. Nothing when the key derivation fails.
std::optional<std::pair<TableProtection, RecordCipher>> newProtection(const QString &password, KdfCost cost);

// A random nonce base for a file written anew.
std::array<uchar, edb::NonceBaseSize> randomNonceBase();

// Calls work(from, to) over 0 .. count - 1 cut into slices, on up to a few threads (the calling
// one among them) when `count` is large enough to gain from it; returns when every slice is done.
void runInParallel(size_t count, const std::function<void(size_t, size_t)> &work);

// The state of one open table behind RecordTable's public methods, which take the mutex and
// check their arguments; the methods here assume both done.
struct RecordTable::Impl {
    // Bulk reads and rewrites move about this many bytes per system call.
    static constexpr quint64 ChunkBytes = 1 << 20;

    // Guards every member below; RecordTable's own members are fixed after open. Scans' reader
    // threads hold it shared while they read stored records (readStoredInto), so that they read
    // in parallel but never beside a write or a change of the file.
    mutable std::shared_mutex mutex;
    // Bumped by every change of the records, so a scan running outside the lock notices them.
    std::atomic<quint64> generation{0};

    QString path;
    TableLayout layout; // a copy, so that helpers need not reach back into RecordTable
    TableFile file;
    QByteArray image;   // header and descriptors exactly as in the file
    quint64 dataStart = 0;
    quint32 recordLength = 0;
    quint64 recordsPerChunk = 1;
    // Records in the file ("slots", from 0), the purged ones that still stand in it included.
    quint64 slotCount = 0;
    // Slots purged but not yet dropped from the file, ascending. They carry the deleted mark in
    // the file, so that the next read-write open hides them again; the records behind them are
    // numbered as if they were gone. See CompactionPolicy.
    std::vector<quint64> hidden;
    // Slots this object marked deleted since the last purge (they still count as records).
    std::vector<quint64> marked;
    CompactionPolicy policy;
    TableProtection protection;
    RecordCipher cipher;
    mutable RecordBlockCache cache;
    // Indexes of the text fields that findFirst() has been asked about, by field number. They
    // hold slot + 1, which a purge does not move; findFirst() turns it into a record number.
    mutable std::map<int, RecordKeyIndex> indexes;

    // Read-write tables: the redo journal of rewrites, opened at the first one.
    std::unique_ptr<RecordJournal> journal;
    // The digest part of the journal identity of the present header (see JournalIdentity).
    JournalIdentity headerIdentity;
    // Read-only tables: a complete journal entry that no read-write open has replayed yet (a
    // crash left it); reads see the records as the entry has them.
    std::optional<JournalEntry> overlay;
    // Set when a write stopped half-way (a failed system call, or a test's stop): the table then
    // refuses every write until it is opened again, which replays what the journal holds.
    bool writesBroken = false;
    RecordTable::WriteStopHook stopHook;

    // The number of records the table shows.
    int count() const { return int(slotCount - quint64(hidden.size())); }
    // Whether `records` are record numbers (1 .. count()), ascending, none twice.
    bool areAscendingRecords(std::span<const int> records) const;
    // The slot of record n (1 .. count()).
    quint64 slotOf(int n) const;
    // The record number of a slot that is not hidden.
    int numberOf(quint64 slot) const;

    // The slots of records first .. first + wanted - 1 (cut to the count), as runs of
    // neighbouring slots: (first slot, number of slots).
    using SlotRuns = std::vector<std::pair<quint64, quint64>>;
    SlotRuns slotRunsOf(int first, qint64 wanted) const;

    quint64 recordOffset(quint64 slot) const { return dataStart + slot * recordLength; }
    quint32 bodyLength() const { return recordLength - edb::RecordPrefixSize; }

    void decryptInPlace(uchar *record, quint64 slot) const;

    // Reads up to `wanted` whole records from `slot` on, as stored (still encrypted); returns
    // how many were read, or -1 when the read failed.
    qint64 readStored(quint64 slot, quint64 wanted, QByteArray &buffer) const;
    // The same into `buffer`, which holds wanted x recordLength bytes. Changes nothing, so that
    // several threads may call it at once under a shared lock.
    qint64 readStoredInto(quint64 slot, quint64 wanted, char *buffer) const;

    // Calls visit(slot, storedRecord) for slots from .. to - 1, hidden ones included, a chunk at
    // a time. False on a failed read, or when visit returned false.
    template<typename Visit>
    bool forEachStored(quint64 from, quint64 to, Visit &&visit) const
    {
        QByteArray buffer;
        for (quint64 first = from; first < to;) {
            const qint64 got = readStored(first, std::min(recordsPerChunk, to - first), buffer);
            if (got <= 0)
                return false;
            auto *p = reinterpret_cast<uchar *>(buffer.data());
            for (qint64 i = 0; i < got; ++i, p += recordLength) {
                if (!visit(first + quint64(i), p))
                    return false;
            }
            first += quint64(got);
        }
        return true;
    }

    // Reads the records in `wanted` (ascending slots) back to back into `buffer`, as stored; records
    // close together come in one read. False when a read failed or came short.
    bool readSlotsInto(const std::vector<quint64> &wanted, char *buffer) const;

    // Reads the records of `runs` back to back into `buffer`, as stored; returns how many were
    // read (fewer when the file ended early), or -1 when a read failed. Changes nothing, so that
    // several threads may call it at once under a shared lock.
    qint64 readRunsInto(const SlotRuns &runs, char *buffer) const;

    // Whether a test asks to stop at `step`; stopping breaks the table for writes.
    bool stopsAt(RecordTable::WriteStep step);

    JournalIdentity journalIdentity() const;
    void refreshHeaderIdentity();

    // Writes the parts of `entry` (record = slot + 1) to the table through the journal. False
    // when anything failed; the table refuses writes from then on.
    // `encoded`, when given, is the entry as RecordJournal::encode() made it for journalIdentity().
    bool writeJournaled(const JournalEntry &entry, const QByteArray *encoded = nullptr);

    quint32 engineFlags() const;
    // Writes the header's engine flags word (one 4-byte write inside the first page).
    bool setEngineFlags(quint32 flags);

    // The clear bytes of record `slot`, through the block cache; nullptr on a failed read. Valid
    // until the cache is next filled or dropped.
    uchar *clearRecord(quint64 slot) const;

    // The stored bytes of text field `field` of a clear record, up to the zero padding.
    QByteArrayView keyOf(const uchar *clear, int field) const;

    // Builds the index of text field `field` by one pass over the file; nullptr on a failed read.
    RecordKeyIndex *buildIndex(int field) const;

    // The slot of the first record holding `key` in `field`, by a scan; nothing when none does
    // or a read failed.
    std::optional<quint64> searchLowest(int field, QByteArrayView key) const;

    // Hides the marked slots: takes them out of the indexes and out of the numbering. False when
    // a record could not be read for its keys; nothing changed then.
    bool hideMarked();

    // Whether the policy asks for the file to be rewritten without its hidden records now.
    bool wantsCompaction() const;

    // Writes the table anew beside itself without the hidden records (and without any record
    // marked deleted when `dropDeleted`), with `newProtection` in its header and every record
    // encrypted with `newCipher` in its new slot, puts it in the table's place and goes on with
    // it. Io when anything failed; the table is unchanged then.
    TableError rewrite(const TableProtection &newProtection, const RecordCipher &newCipher,
                       bool dropDeleted);
    // rewrite() dropping every marked record, under a fresh nonce base.
    TableError compact();
};
