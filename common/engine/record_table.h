#pragma once

#include "common/engine/table_error.h"
#include "common/engine/table_layout.h"
#include "common/engine/verified_passwords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <span>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <optional>
#include <variant>
#include <vector>

// One field value of a record: a text for text fields, a date-time for date-time fields.
using FieldValue = std::variant<QString, QDateTime>;

// Cost of the password key derivation (Argon2id). `standard()` costs about 50 ms per open here;
// tests use `minimal()`. The cost a table was protected with is stored in its header.
struct KdfCost {
    quint32 opsLimit = 0;
    quint32 memLimitKiB = 0;

    static KdfCost standard();
    static KdfCost minimal();
};

// One record in the clear. Reading a field never touches the file.
//
// A Record from read() owns its bytes. A Record handed to a scan's callback is a view into the
// scan's buffer, valid only during that call: copy the fields wanted, not the Record. A scan
// asked for some fields only decrypts those; the others read as empty texts and invalid
// date-times (never as the ciphertext).
class Record {
public:
    Record() = default;
    Record(const TableLayout *layout, QByteArray bytes);
    // A view of `bytes` (recordLength of them) whose fields with a zero in `clearFields` are
    // not readable; nullptr: every field is.
    Record(const TableLayout *layout, const char *bytes, quint32 length, const std::vector<char> *clearFields);

    bool isValid() const { return m_layout != nullptr; }
    bool isDeleted() const;

    QString text(int field) const;
    QString text(QStringView fieldName) const;
    QDateTime dateTime(int field) const;
    QDateTime dateTime(QStringView fieldName) const;
    FieldValue value(int field) const;

    // The stored bytes of a text field up to its zero padding (GBK), without decoding.
    QByteArrayView rawText(int field) const;
    // The 8 stored bytes of a date-time field (the OLE date's bits), without converting them;
    // 0 for a field that is no readable date-time. Equal bits give equal dateTime()s.
    quint64 rawDateTime(int field) const;

    // The whole record; in a record of a scan asked for some fields, the bytes of the others
    // are as stored (encrypted in a protected table).
    const QByteArray &bytes() const { return m_bytes; }
    // The layout the record was read with; nullptr in an invalid Record.
    const TableLayout *layout() const { return m_layout; }
    // The stored bytes of field `field`, its whole width; nothing when it is missing or not
    // readable.
    std::optional<QByteArrayView> storedField(int field) const;

private:
    bool isReadable(int field) const;

    const TableLayout *m_layout = nullptr;
    QByteArray m_bytes; // the whole record, engine prefix included, in the clear
    const std::vector<char> *m_clearFields = nullptr; // per field: 1 when in the clear
};

// One record being made for appending to a table (RecordTable::appendRecords), in the clear:
// every field empty (texts empty, date-times day 0) until set. Made for one layout, which must
// outlive it.
class NewRecord {
public:
    explicit NewRecord(const TableLayout &layout);

    // Refused as RecordTable::append() refuses a value; the field keeps what it held then.
    TableError set(int field, const FieldValue &value);
    // Field `fromField` of `from` as it is stored, byte for byte (a text that would not decode
    // and encode back unchanged is copied as it is). WrongFieldType when the two fields differ in
    // type or width, NoSuchField when either is missing.
    TableError copy(int field, const Record &from, int fromField);

    const TableLayout &layout() const { return *m_layout; }
    // The whole record, the engine's prefix (zero) included.
    const QByteArray &bytes() const { return m_bytes; }

private:
    const TableLayout *m_layout;
    QByteArray m_bytes;
};

// The fields a scan needs in the clear. On a protected table a scan then decrypts only the
// keystream blocks under those fields (a ranking reads 6 of a sales record's 15); the engine's
// prefix (the deleted mark) is always readable. Default: every field.
class ScanFields {
public:
    ScanFields() = default;
    static ScanFields only(std::vector<int> fields);

    bool isAll() const { return m_all; }
    const std::vector<int> &fields() const { return m_fields; }

private:
    bool m_all = true;
    std::vector<int> m_fields;
};

// A run of consecutive records of a parallel scan, read and decrypted by one reader thread.
// The Records are views, valid during the visit only.
class RecordRun {
public:
    RecordRun(const TableLayout *layout, const char *bytes, quint32 recordLength, int first, int count,
              const std::vector<char> *clearFields)
        : m_layout(layout), m_bytes(bytes), m_recordLength(recordLength), m_first(first), m_count(count)
        , m_clearFields(clearFields)
    {
    }

    int first() const { return m_first; }
    int count() const { return m_count; }
    // Record number first() + i, for i in 0 .. count() - 1.
    Record record(int i) const
    {
        return Record(m_layout, m_bytes + qsizetype(i) * m_recordLength, m_recordLength, m_clearFields);
    }

private:
    const TableLayout *m_layout;
    const char *m_bytes;
    quint32 m_recordLength;
    int m_first;
    int m_count;
    const std::vector<char> *m_clearFields;
};

// When the file is rewritten without the records purged from it. A purge hides the purged records
// at once: they leave the numbering, every reader and every index, while they stay in the file
// with their deleted mark (which makes every later read-write open hide them again). Rewriting
// the file without them is a pass over all of it with a sync, so it is done when that is cheap
// or when they have become a large part of the file: by the purge that makes it so, or by a
// read-write open that finds it so.
struct CompactionPolicy {
    // Files whose records take at most this many bytes are rewritten by every purge.
    quint64 rewriteUpToBytes = 8u << 20;
    // Larger files once purged records are at least this percentage of the records in the
    // file; above 100, never (only compact() does it then).
    quint32 purgedPercent = 25;

    // Never rewritten by a purge or an open: purged records stay hidden in the file.
    static CompactionPolicy onlyWhenAsked() { return {0, 101}; }
};

struct ParallelScanOptions {
    int first = 1;
    int last = -1;       // -1: up to count()
    int threads = 0;     // reader threads, the calling one included; 0: chosen by the machine
    int runRecords = 0;  // records per run; 0: about 1 MiB of records
};

// One open table file. Records are numbered from 1; record count() is the last and newest.
//
// Thread rules: every method may be called from any thread; calls are serialised by an internal
// mutex. Record numbers stay valid until purgeDeleted() or another writer changes the table, so
// a job that reads and writes many records must own the table for its length (the ledger keeps
// one job at a time per account).
//
// Durability: writeField() and append() reach the file before they return. A rewrite goes
// through the table's redo journal (record_journal.h), so a killed process leaves the old record
// or the new one, never a mix; an append writes one whole record. Rewriting the file (a
// compaction, setPassword()) writes a temporary file, syncs it and renames it over the table. A
// record cut short at the end of the file (a crash during an append) is ignored, and cut off
// when the table is opened for writing. A read-write open also replays a journal entry a crash
// left and purges the records a crash left marked deleted.
class RecordTable {
public:
    enum class Access { ReadWrite, ReadOnly };

    struct OpenResult {
        std::unique_ptr<RecordTable> table;
        TableError error = TableError::None;
    };

    // Places inside a write where a test can stop the engine as a kill would: what was written
    // before stays on disk, nothing after runs, and the table refuses every later write.
    enum class WriteStep {
        JournalWritten, // a rewrite's journal entry is complete, the table not yet written
        RecordWritten,  // the table holds the new record, the journal entry is not yet retired
        NewFileWritten, // a new table file is complete under its temporary name, not yet renamed
    };
    // Returns true to stop at that step.
    using WriteStopHook = std::function<bool(WriteStep)>;

    // Opens `path` with `password`. A table that was never given a password opens with any
    // password, the empty one included. A read-write open hides the records a purge or a crash
    // left marked in the file (and may then rewrite the file without them, by `policy`); a
    // read-only open shows them as marked records.
    //
    // A password that derives a protected table's keys is added to `verified` when one is given.
    static OpenResult open(const QString &path, const QString &password, Access access = Access::ReadWrite,
                           CompactionPolicy policy = {}, VerifiedPasswords *verified = nullptr);

    enum class KeyDerivation { IfNeeded, Never };
    struct PasswordCheck {
        // None when `password` opens the table; WrongPassword, or what keeps the file from
        // opening (FileMissing, NotATable, Damaged, Io: an Io is never a wrong password).
        TableError error = TableError::None;
        // With KeyDerivation::Never: the table is protected and `verified` does not know the
        // password, so only a key derivation can tell (error is None then).
        bool derivationNeeded = false;
    };
    // Whether `password` opens the table at `path`, reading its header only; the file is closed
    // again before this returns, and before any key derivation. A table in the clear takes any
    // password; a password `verified` knows for the table's protection is right without a
    // derivation, and one a derivation finds right is added to it.
    static PasswordCheck checkPassword(const QString &path, const QString &password, VerifiedPasswords &verified,
                                       KeyDerivation derivation = KeyDerivation::IfNeeded);

    // Writes a new table file at `path` from `emptyImage` (header and descriptors, no records),
    // protected with `password` when one is given, else in the clear. The file is written whole
    // under a temporary name, synced and renamed into place, readable by the owner only, so a
    // crash leaves either no table or a complete one, never a clear one meant to be protected.
    // An existing file at `path` is replaced.
    static TableError create(const QString &path, QByteArrayView emptyImage,
                             const std::optional<QString> &password, KdfCost cost = KdfCost::standard(),
                             const WriteStopHook &stop = {});

    ~RecordTable();
    RecordTable(const RecordTable &) = delete;
    RecordTable &operator=(const RecordTable &) = delete;

    const QString &path() const { return m_path; }
    // The file name without ".edb": the name callers address the table by.
    QString name() const;
    const TableLayout &layout() const { return m_layout; }
    int fieldIndex(QStringView name) const { return m_layout.fieldIndex(name); }
    // Byte width of a field (GBK bytes for texts, 8 for a date-time); 0 for an unknown field.
    int fieldWidth(QStringView name) const;
    bool isProtected() const;
    bool isReadOnly() const { return m_access == Access::ReadOnly; }

    int count() const;

    // Record n (1-based); an invalid Record when n is out of range or the read fails.
    Record read(int n) const;
    // Records `numbers` (each 1 .. count(), in any order, repeats allowed), in that order, read
    // past the block cache with one system call per record or per few neighbours: for many
    // records at random places, which read() would fetch a block each for. Nothing when a number
    // is out of range or a read fails.
    std::optional<std::vector<Record>> readRecords(std::span<const int> numbers) const;

    // Calls `visit(n, record)` for records first..last in order, reading the file in large
    // blocks. Stops early when `visit` returns false. last = -1 means up to count().
    //
    // Reader threads, started once for the scan, read and decrypt the chunks ahead of `visit`,
    // which runs on the calling thread without the table's lock and may use the table; a change
    // made meanwhile is seen by the records not yet visited.
    void scan(const std::function<bool(int, const Record &)> &visit, int first = 1, int last = -1) const;
    // The same with only `fields` readable.
    void scan(const std::function<bool(int, const Record &)> &visit, const ScanFields &fields, int first = 1,
              int last = -1) const;

    // Reads records options.first .. options.last in runs and calls `visit(runIndex, run)` on
    // the reader threads (the calling one among them), several runs at once and in no set
    // order; runIndex counts the runs from 0 in record order, so that callers can put their
    // results back in order. `visit` must not change this table. Returns true when every run was
    // visited; false when a read failed, a `visit` returned false (the other runs stop soon
    // after) or the table changed meanwhile.
    bool scanParallel(const std::function<bool(int, const RecordRun &)> &visit, const ScanFields &fields = {},
                      ParallelScanOptions options = {}) const;

    TableError writeField(int n, int field, const FieldValue &value);
    TableError writeField(int n, QStringView fieldName, const FieldValue &value);

    // Writes `value` into field `field` of each of `records` (numbers from 1, ascending, none
    // twice), in batches of records that each go through the journal as one entry: a kill leaves
    // every record of a batch old or every one new. Nothing is written when an argument is
    // refused. On failure `*written` (when given) is the number of the first records that were
    // written before it.
    TableError writeFieldInRecords(std::span<const int> records, int field, const FieldValue &value,
                                   int *written = nullptr);
    // Writes into each of `records` (ascending, none twice) its own values of `fields` (none
    // twice): record records[i] takes values[i * fields.size() + k] in field fields[k]. Batched
    // and journalled as writeFieldInRecords(): a kill leaves every record of a batch old, or every
    // one new with all its fields. Nothing is written when an argument or a value is refused
    // (WrongValueCount when the values do not match). `*written` as there.
    TableError writeFieldsInRecords(std::span<const int> records, std::span<const int> fields,
                                    std::span<const FieldValue> values, int *written = nullptr);

    // Appends one record given one value per field, in field order. Nothing is written when any
    // value is refused.
    TableError append(const std::vector<FieldValue> &values);
    // Appends `records`, in order, behind the last record, writing about 1 MiB of them at a time:
    // a kill leaves the records before some point and at most a partial one after them, which is
    // not a record. WrongValueCount, and nothing written, when a record was made for a layout
    // with other fields or places.
    TableError appendRecords(std::span<const NewRecord> records);

    // Marks record n deleted; purgeDeleted() removes every record this object marked, and the
    // records behind them move down. The purge costs what it removes: the marks stay in the file
    // and the file is rewritten without them when CompactionPolicy says so.
    TableError markDeleted(int n);
    TableError purgeDeleted();
    // Purges, then rewrites the file without any record marked deleted (marks from files of
    // earlier versions included), whatever the policy; nothing is rewritten when the file holds
    // no marks.
    TableError compact();
    // Records purged but still standing in the file (0 right after a compaction).
    int purgedInFile() const;

    // Protects the table with `password` (re-encrypting every record into a new file).
    TableError setPassword(const QString &password, KdfCost cost = KdfCost::standard());

    // The number of the first record (from 1) whose text field `field` holds exactly `text`, or 0.
    // Backed by an index built on first use and kept up to date by this object's writes.
    int findFirst(int field, QStringView text) const;

    // Checks a value against a field without writing it.
    TableError checkValue(int field, const FieldValue &value) const;

    // Test hook: see WriteStep.
    void setWriteStopHook(WriteStopHook hook);

    // scanParallel with one result per run: `perRun(run, result)` fills a default-made Result
    // on a reader thread, and `inOrder(result)` takes the results on the calling thread in
    // record order, each as soon as it and those before it are ready, while the readers go on.
    // Returns what scanParallel returns. When that is false, `inOrder` may have taken the
    // results of some runs already: callers start again from scratch.
    //
    // An `inOrder` that returns bool may end the scan: false says that the records after its
    // run cannot change the caller's outcome. No later result is taken, the readers stop after
    // the runs they have begun, and the scan returns true (the records up to that run were all
    // read, with the table unchanged until then).
    template <typename Result, typename PerRun, typename InOrder>
    bool scanParallelInOrder(const ScanFields &fields, PerRun perRun, InOrder inOrder,
                             ParallelScanOptions options = {}) const
    {
        std::mutex mutex;
        std::condition_variable ready;
        std::vector<std::unique_ptr<Result>> results;
        bool finished = false;
        bool complete = false;
        std::atomic<bool> ended{false}; // inOrder needs no more runs
        const auto scanning = [&] {
            const bool whole = scanParallel(
                [&](int k, const RecordRun &run) {
                    if (ended.load(std::memory_order_relaxed))
                        return false;
                    auto result = std::make_unique<Result>();
                    perRun(run, *result);
                    {
                        std::lock_guard lock(mutex);
                        if (results.size() <= size_t(k))
                            results.resize(size_t(k) + 1);
                        results[size_t(k)] = std::move(result);
                    }
                    ready.notify_one();
                    return true;
                },
                fields, options);
            {
                std::lock_guard lock(mutex);
                finished = true;
                complete = whole;
            }
            ready.notify_one();
        };
        std::jthread scanner;
        try {
            scanner = std::jthread(scanning);
        } catch (const std::system_error &) {
            scanning(); // no thread to be had: read first, then hand on
        }
        for (size_t next = 0;;) {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return finished || (next < results.size() && results[next]); });
            if (next < results.size() && results[next]) {
                const std::unique_ptr<Result> result = std::move(results[next++]);
                lock.unlock();
                if constexpr (std::is_same_v<std::invoke_result_t<InOrder &, Result &>, bool>) {
                    if (!inOrder(*result)) {
                        // Every run taken was read under the generation the scan began with.
                        ended = true;
                        return true;
                    }
                } else {
                    inOrder(*result);
                }
            } else if (finished) {
                return complete && next == results.size();
            }
        }
    }

    // The engine's own state of an open table (record_table_impl.h); opaque to everyone else.
    struct Impl;

private:
    explicit RecordTable(std::unique_ptr<Impl> impl);

    // At a read-write open: hides the records marked in the file, or clears the flag that says
    // there may be some when there are none.
    TableError hideMarksInFile();
    // The batch writes' common part, under the table's lock with the arguments checked: field
    // fields[k] of records[i] takes the stored bytes bytesOf(i, k).
    TableError writeStoredFields(std::span<const int> records, std::span<const int> fields,
                                 const std::function<const QByteArray &(size_t, size_t)> &bytesOf, int *written);

    std::unique_ptr<Impl> m_impl;
    QString m_path;
    TableLayout m_layout;
    Access m_access = Access::ReadWrite;
};
