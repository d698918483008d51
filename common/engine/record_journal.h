#pragma once

#include "common/engine/table_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The redo journal that makes a rewrite of records all-or-nothing across a kill. A single pwrite
// of a record can be cut by a kill where it crosses a page of the file, leaving the first page new
// and the rest old; in a protected table everything after the cut then decrypts to garbage. So a
// rewrite of one record, or of a batch of them, goes:
//
//   1. write(): the new bytes, their records and places, and a checksum go to
//      "<table path>-journal" in one write;
//   2. the table is written;
//   3. retire(): the entry is marked spent.
//
// A read-write open replays a complete entry that belongs to the table (step 2 again, which is
// harmless when it had finished) and removes the journal; a torn entry fails its checksum and is
// ignored, and the table still holds the old record then. The format is in docs/formats/edb.md.
//
// Nothing here syncs: the journal guards against a killed process, whose writes the kernel keeps,
// not against a power cut.
//
// Thread rules: none of its own; the table's mutex serialises its use.

namespace edb {
constexpr quint32 JournalDigestSize = 32;
} // namespace edb

// What ties an entry to one state of one table file: the file's size in whole records and a
// digest of its header and descriptors (the engine flags word left out, as marking records
// deleted changes it). A purge or password change gives the file a new header, an append a new
// size, so an entry left from before never lands on them.
struct JournalIdentity {
    quint64 fileSize = 0;
    std::array<uchar, edb::JournalDigestSize> headerDigest{};

    static JournalIdentity of(QByteArrayView headerAndDescriptors, quint64 fileSize);
    bool operator==(const JournalIdentity &) const = default;
};

// One run of bytes of an entry, inside one record.
struct JournalPart {
    quint32 record = 0; // record place in the file, from 1 (slot + 1)
    quint32 offset = 0; // where the bytes go inside the record
    QByteArray bytes;   // as stored in the table (encrypted in a protected one)
};

struct JournalEntry {
    // Written to the table in this order. One part is written in the journal's first format,
    // several in the second (docs/formats/edb.md).
    std::vector<JournalPart> parts;
};

namespace edb {
// The largest entry the journal takes: a batch of rewrites is cut into entries of about this
// size, and a journal file claiming more is not read.
constexpr quint32 JournalMaxEntryBytes = 4u << 20;
// What each part of an entry of several parts takes besides its bytes: record, offset, length.
constexpr quint32 JournalPartHeadSize = 12;
} // namespace edb

class RecordJournal {
public:
    static QString pathFor(const QString &tablePath);

    explicit RecordJournal(QString tablePath);
    ~RecordJournal();
    RecordJournal(const RecordJournal &) = delete;
    RecordJournal &operator=(const RecordJournal &) = delete;

    // Writes `entry` as the journal's one entry, replacing a spent one. The file is created
    // (owner-only) on first use. False when the system refused; the table must not be written then.
    bool write(const JournalIdentity &identity, const JournalEntry &entry);
    // The bytes write() puts in the file for `entry`, checksum included, into `out` (whose
    // allocation is reused). Touches no journal: may run on any thread, beside this one's use.
    static void encode(const JournalIdentity &identity, const JournalEntry &entry, QByteArray &out);
    // Writes bytes from encode() as write() writes an entry.
    bool writeEncoded(const QByteArray &encoded);
    // Marks the entry spent (one small write at the start of the file).
    bool retire();
    bool isPending() const { return m_pending; }

    // The journal's entry when it is complete (checksum right) and belongs to `identity`, with
    // each part's bytes inside one record of `recordLength`; nothing otherwise, and nothing when
    // the journal is missing or spent. Reads only.
    static std::optional<JournalEntry> readComplete(const QString &tablePath, const JournalIdentity &identity,
                                                    quint32 recordLength);
    // Deletes the journal file of `tablePath` (for a read-write open, after any replay).
    static bool remove(const QString &tablePath);

private:
    QString m_tablePath;
    TableFile m_file;
    bool m_pending = false;
    // The entry as it goes to the file, kept between writes so that a batch of them does not
    // allocate (and map and unmap) a new megabyte each time.
    QByteArray m_buffer;
};
