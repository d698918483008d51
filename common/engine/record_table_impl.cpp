/*
 * Implements the table's internals: mapping record numbers to file slots past hidden (purged)
 * slots, reading stored records with any pending journal entry laid over them, decrypting through
 * the block cache, and writing changes through the redo journal. Key indexes are built by one pass
 * that decrypts only the indexed field, and are trimmed when marked slots are hidden. Compaction
 * and re-protection write the whole table into a replacement file and swap every piece of state
 * only after the commit succeeds. runInParallel splits a range of work over a few threads.
 */
#include "common/engine/record_table_impl.h"

#include "common/engine/record_codec.h"
#include "common/engine/table_header.h"

#include <QtEndian>

#include <cstring>
#include <system_error>
#include <thread>

void runInParallel(size_t count, const std::function<void(size_t, size_t)> &work)
{
    // Below this a thread costs more than it saves.
    constexpr size_t MinPerThread = 64;
    constexpr size_t MaxThreads = 8;
    // hardware_concurrency() may report 0, which the clamp lifts to 1. Example: count 1000 gives
    // 1000 / 64 = 15, so 8 threads on an 8-core machine; count 100 gives 1, so all work stays on
    // the calling thread.
    const size_t threads = std::clamp<size_t>(std::min<size_t>(count / MinPerThread, std::thread::hardware_concurrency()),
                                              1, MaxThreads);
    if (threads <= 1) {
        work(0, count);
        return;
    }
    // Rounded up so the slices cover count: 1000 over 8 threads gives slices of 125.
    const size_t slice = (count + threads - 1) / threads;
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    size_t from = slice;
    // At most threads - 1 helpers start, since the calling thread takes slice 0. With 1000 and 8,
    // helpers take 125..250 up to 875..1000, and from ends at 1000.
    for (; from < count && helpers.size() + 1 < threads; from += slice) {
        const size_t to = std::min(count, from + slice);
        try {
            // work is captured by reference; the jthreads in helpers join at the end of this
            // function, before work can go out of scope.
            helpers.emplace_back([&work, from, to] { work(from, to); });
        } catch (const std::system_error &) {
            break; // no thread to be had: the rest is done here
        }
    }
    // Slice 0 runs only after the helpers have started, so it overlaps with them.
    work(0, slice);
    // Only when a thread could not be started: from is then the first slice no helper took.
    if (from < count)
        work(from, count);
} // joins the helpers

// An empty span passes.
bool RecordTable::Impl::areAscendingRecords(std::span<const int> records) const
{
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] < 1 || records[i] > count() || (i > 0 && records[i] <= records[i - 1]))
            return false;
    }
    return true;
}

quint64 RecordTable::Impl::slotOf(int n) const
{
    // With h[i] the i-th hidden slot, h[i] - i live slots come before it, which grows with i:
    // record n lies behind exactly the hidden slots with h[i] - i <= n - 1.
    const quint64 before = quint64(n - 1);
    // Example: hidden {2, 5}, n = 3, so before = 2. Entry 0 gives 2 - 0 <= 2, so low becomes 1.
    // Entry 1 gives 5 - 1 > 2. The result is slot 2 + 1 = 3, and slots 0, 1 and 3 are records 1 to
    // 3. Because hidden ascends with no repeats, hidden[i] >= i and the subtraction cannot wrap.
    size_t low = 0;
    size_t high = hidden.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (hidden[mid] - mid <= before)
            low = mid + 1;
        else
            high = mid;
    }
    return before + low;
}

int RecordTable::Impl::numberOf(quint64 slot) const
{
    // Counts the hidden slots below slot. Example: slot 3 with hidden {2, 5} has one before it, so
    // it is record 3.
    const auto hiddenBefore = std::lower_bound(hidden.begin(), hidden.end(), slot) - hidden.begin();
    return int(slot - quint64(hiddenBefore)) + 1;
}

RecordTable::Impl::SlotRuns RecordTable::Impl::slotRunsOf(int first, qint64 wanted) const
{
    SlotRuns runs;
    // Example: count 10, first 8, wanted 5 is cut to 3. A first past count makes wanted <= 0 and
    // returns no runs.
    wanted = std::min<qint64>(wanted, qint64(count()) - first + 1);
    if (wanted <= 0)
        return runs;
    quint64 slot = slotOf(first);
    auto next = std::lower_bound(hidden.begin(), hidden.end(), slot);
    // Example: hidden {2, 5}, first 1, wanted 5 gives runs (0, 2), (3, 2) and (6, 1).
    for (quint64 left = quint64(wanted); left > 0;) {
        // `slot` is live; the run goes on up to the next hidden slot.
        const quint64 end = next == hidden.end() ? slotCount : *next;
        const quint64 take = std::min(end - slot, left);
        runs.emplace_back(slot, take);
        left -= take;
        slot += take;
        // Steps over a row of consecutive hidden slots, so slot lands on the next live one.
        while (next != hidden.end() && *next == slot) {
            ++next;
            ++slot;
        }
    }
    return runs;
}

// The body after the prefix goes through the cipher, keyed by the slot and the prefix's counter
// bits. rewrite() uses the same apply() call with a new cipher to encrypt.
void RecordTable::Impl::decryptInPlace(uchar *record, quint64 slot) const
{
    cipher.apply(record + edb::RecordPrefixSize, bodyLength(), slot,
                 edb::recordPrefix(record) & edb::CounterMask);
}

qint64 RecordTable::Impl::readStored(quint64 slot, quint64 wanted, QByteArray &buffer) const
{
    // Sized for every wanted record even when fewer come back; callers that keep the buffer trim
    // it to the returned count.
    buffer.resize(qsizetype(wanted * recordLength));
    return readStoredInto(slot, wanted, buffer.data());
}

qint64 RecordTable::Impl::readStoredInto(quint64 slot, quint64 wanted, char *buffer) const
{
    const qint64 got = file.readAt(buffer, wanted * recordLength, recordOffset(slot));
    if (got < 0)
        return -1;
    // A partial record at the end of the file is not counted.
    const qint64 records = got / recordLength;
    // Journal parts whose slot (record - 1) falls among the records read are copied over them at
    // their byte offset. This lets reads see the unreplayed entry as if it had been written.
    if (overlay) {
        for (const JournalPart &part : overlay->parts) {
            const quint64 at = part.record - 1;
            if (at >= slot && at < slot + quint64(records))
                std::memcpy(buffer + (at - slot) * recordLength + part.offset, part.bytes.constData(),
                            size_t(part.bytes.size()));
        }
    }
    return records;
}

bool RecordTable::Impl::readSlotsInto(const std::vector<quint64> &wanted, char *buffer) const
{
    // Slots at most this far apart come in one read with those between, which are dropped:
    // fewer system calls for a little more copying.
    constexpr quint64 MaxGap = 4;
    QByteArray span; // resized without being cleared: every byte used is read first
    for (size_t i = 0; i < wanted.size();) {
        size_t j = i + 1;
        // Requires ascending slots, since the gap is an unsigned difference. A group also stays
        // within ChunkBytes from its first slot to its last.
        while (j < wanted.size() && wanted[j] - wanted[j - 1] <= MaxGap
               && (wanted[j] - wanted[i] + 1) * recordLength <= ChunkBytes)
            ++j;
        const quint64 first = wanted[i];
        const quint64 spanLength = wanted[j - 1] - first + 1;
        // Equal only when the group has no gaps. Example: {10, 11, 12} reads straight into place,
        // while {10, 13} reads four records and keeps two.
        if (spanLength == j - i) {
            // Neighbours only: straight into place.
            if (readStoredInto(first, spanLength, buffer + i * recordLength) != qint64(spanLength))
                return false;
        } else {
            span.resize(qsizetype(spanLength * recordLength));
            if (readStoredInto(first, spanLength, span.data()) != qint64(spanLength))
                return false;
            for (size_t k = i; k < j; ++k)
                std::memcpy(buffer + k * recordLength, span.data() + (wanted[k] - first) * recordLength, recordLength);
        }
        i = j;
    }
    return true;
}

qint64 RecordTable::Impl::readRunsInto(const SlotRuns &runs, char *buffer) const
{
    qint64 done = 0;
    for (const auto &[slot, length] : runs) {
        const qint64 got = readStoredInto(slot, length, buffer + quint64(done) * recordLength);
        if (got < 0)
            return -1;
        done += got;
        // A short run means the file ended, so later runs would read nothing.
        if (quint64(got) < length)
            break;
    }
    return done;
}

bool RecordTable::Impl::stopsAt(RecordTable::WriteStep step)
{
    if (!stopHook || !stopHook(step))
        return false;
    writesBroken = true;
    return true;
}

// The header identity with the file size set to the end of the last slot, so a journal entry is
// tied to both header and size.
JournalIdentity RecordTable::Impl::journalIdentity() const
{
    JournalIdentity identity = headerIdentity;
    identity.fileSize = recordOffset(slotCount);
    return identity;
}

void RecordTable::Impl::refreshHeaderIdentity()
{
    headerIdentity = JournalIdentity::of(image, 0);
}

// Order of steps: the entry goes into the journal, then the parts go to the table, then the
// journal entry is retired. A failure or test stop after the first step leaves the entry for the
// next read-write open to replay.
bool RecordTable::Impl::writeJournaled(const JournalEntry &entry, const QByteArray *encoded)
{
    if (writesBroken)
        return false;
    // The journal is created on the first journaled write only.
    if (!journal)
        journal = std::make_unique<RecordJournal>(path);
    const auto writeParts = [&] {
        // Parts of neighbouring bytes go out in one write.
        for (size_t i = 0; i < entry.parts.size();) {
            const JournalPart &part = entry.parts[i];
            const quint64 at = recordOffset(part.record - 1) + part.offset;
            size_t j = i + 1;
            quint64 end = at + quint64(part.bytes.size());
            // Merges only parts that follow one another in entry order and touch end to end.
            // Example: record 3 at offset 8 with 4 bytes, then record 3 at offset 12, go out as
            // one 8-byte write.
            while (j < entry.parts.size()
                   && recordOffset(entry.parts[j].record - 1) + entry.parts[j].offset == end) {
                end += quint64(entry.parts[j].bytes.size());
                ++j;
            }
            if (j == i + 1) {
                if (!file.writeAt(part.bytes.constData(), quint64(part.bytes.size()), at))
                    return false;
            } else {
                QByteArray joined;
                joined.reserve(qsizetype(end - at));
                for (size_t k = i; k < j; ++k)
                    joined.append(entry.parts[k].bytes);
                if (!file.writeAt(joined.constData(), quint64(joined.size()), at))
                    return false;
            }
            i = j;
        }
        return true;
    };
    // Short-circuit order matters: the journal is retired only after every part reached the table.
    const bool done = (encoded ? journal->writeEncoded(*encoded) : journal->write(journalIdentity(), entry))
        && !stopsAt(RecordTable::WriteStep::JournalWritten)
        && writeParts()
        && !stopsAt(RecordTable::WriteStep::RecordWritten)
        && journal->retire();
    // Whatever the journal holds now is what the next open must replay; no later write may
    // replace or outdate it before then.
    if (!done)
        writesBroken = true;
    return done;
}

quint32 RecordTable::Impl::engineFlags() const
{
    return qFromLittleEndian<quint32>(image.constData() + edb::EngineFlagsOffset);
}

// The file is written first; the image changes only on success, so it keeps matching the file.
bool RecordTable::Impl::setEngineFlags(quint32 flags)
{
    uchar word[4];
    qToLittleEndian<quint32>(flags, word);
    if (!file.writeAt(word, sizeof word, edb::EngineFlagsOffset))
        return false;
    std::memcpy(image.data() + edb::EngineFlagsOffset, word, sizeof word);
    return true;
}

uchar *RecordTable::Impl::clearRecord(quint64 slot) const
{
    RecordBlockCache::Hit hit = cache.find(slot);
    if (!hit.bytes) {
        const quint64 first = cache.blockStart(slot);
        // The block is cut at slotCount, so the last block may hold fewer records.
        const quint64 wanted = std::min<quint64>(cache.recordsPerBlock(), slotCount - first);
        QByteArray block;
        const qint64 got = readStored(first, wanted, block);
        // Also fails when the read came short of slot itself.
        if (got <= 0 || slot - first >= quint64(got))
            return nullptr;
        block.truncate(qsizetype(quint64(got) * recordLength));
        cache.insert(first, std::move(block), !cipher.isActive());
        hit = cache.find(slot);
    }
    // Records are decrypted one by one on first use and marked clear, so each cached record is
    // decrypted once. Other records of the block stay as stored.
    if (!hit.clear) {
        decryptInPlace(hit.bytes, slot);
        cache.markClear(slot);
    }
    return hit.bytes;
}

QByteArrayView RecordTable::Impl::keyOf(const uchar *clear, int field) const
{
    const FieldDef &def = layout.fields[size_t(field)];
    return textBytesUpToPadding(
        QByteArrayView(reinterpret_cast<const char *>(clear) + def.offset, qsizetype(def.width)));
}

// Reads straight from the file, not through the cache, and decrypts within the read buffer.
RecordKeyIndex *RecordTable::Impl::buildIndex(int field) const
{
    RecordKeyIndex index;
    index.reserve(size_t(count()));
    const FieldDef &def = layout.fields[size_t(field)];
    // Only the keystream blocks under the field are needed.
    const quint32 from = def.offset - edb::RecordPrefixSize;
    // Example: field at body byte 100 with width 20 gives firstBlock 1 and length 100 + 20 - 64 =
    // 56. Decryption starts at body byte 64 and covers bytes 100..119. The rest of the record
    // stays encrypted, which keyOf() does not read.
    const quint32 firstBlock = from / 64;
    const quint32 length = from + def.width - firstBlock * 64;
    auto nextHidden = hidden.begin();
    // Slots arrive in ascending order, so nextHidden advances in step to skip hidden slots.
    const bool ok = forEachStored(0, slotCount, [&](quint64 slot, uchar *stored) {
        if (nextHidden != hidden.end() && *nextHidden == slot) {
            ++nextHidden;
            return true;
        }
        cipher.applyRange(stored + edb::RecordPrefixSize + firstBlock * 64, length, firstBlock,
                          slot, edb::recordPrefix(stored) & edb::CounterMask);
        index.add(int(slot) + 1, keyOf(stored, field));
        return true;
    });
    if (!ok)
        return nullptr;
    // A failed pass returns before this, leaving indexes as they were; a rebuild replaces any
    // earlier index of the field.
    const auto placed = indexes.insert_or_assign(field, std::move(index));
    return &placed.first->second;
}

// Returns a slot, not a record number; callers convert with numberOf().
std::optional<quint64> RecordTable::Impl::searchLowest(int field, QByteArrayView key) const
{
    auto nextHidden = hidden.begin();
    for (quint64 slot = 0; slot < slotCount; ++slot) {
        if (nextHidden != hidden.end() && *nextHidden == slot) {
            ++nextHidden;
            continue;
        }
        const uchar *clear = clearRecord(slot);
        // A failed read ends the search as if nothing matched.
        if (!clear)
            return std::nullopt;
        if (keyOf(clear, field) == key)
            return slot;
    }
    return std::nullopt;
}

bool RecordTable::Impl::hideMarked()
{
    // Sorted for readSlotsInto(), which needs ascending slots, and for std::merge below.
    std::sort(marked.begin(), marked.end());
    if (!indexes.empty()) {
        // The records are read (not through the cache: one read for each, or for a few close
        // together) before any index changes, so that a failed read changes nothing.
        QByteArray records;
        records.resize(qsizetype(marked.size() * recordLength));
        if (!readSlotsInto(marked, records.data()))
            return false;
        for (size_t i = 0; i < marked.size(); ++i) {
            auto *clear = reinterpret_cast<uchar *>(records.data()) + i * recordLength;
            decryptInPlace(clear, marked[i]);
            for (auto &[field, index] : indexes)
                index.remove(int(marked[i]) + 1, keyOf(clear, field));
        }
    }
    // After the merge, count() is smaller by the number of marked slots.
    std::vector<quint64> merged;
    merged.reserve(hidden.size() + marked.size());
    std::merge(hidden.begin(), hidden.end(), marked.begin(), marked.end(), std::back_inserter(merged));
    hidden = std::move(merged);
    marked.clear();
    return true;
}

bool RecordTable::Impl::wantsCompaction() const
{
    if (hidden.empty())
        return false;
    // Small files are rewritten as soon as anything is hidden.
    if (slotCount * recordLength <= policy.rewriteUpToBytes)
        return true;
    // Example: 1000 slots with purgedPercent 25 compacts at 250 hidden (25000 >= 25000) but not at
    // 249. A purgedPercent above 100 turns this test off.
    return policy.purgedPercent <= 100 && quint64(hidden.size()) * 100 >= slotCount * policy.purgedPercent;
}

TableError RecordTable::Impl::compact()
{
    TableProtection fresh = protection;
    RecordCipher freshCipher;
    // An unprotected table keeps a default-constructed cipher.
    if (fresh.isProtected()) {
        fresh.nonceBase = randomNonceBase();
        freshCipher = cipher.withNonceBase(fresh.nonceBase);
    }
    return rewrite(fresh, freshCipher, true);
}

// Without dropDeleted (as when setting a password), hidden slots are still left out; only records
// carrying the deleted flag stay.
TableError RecordTable::Impl::rewrite(const TableProtection &newProtection,
                                      const RecordCipher &newCipher, bool dropDeleted)
{
    // The new file is the owner's only, even where an older one was readable by others.
    ReplacementFile replacement = ReplacementFile::create(path, file.permissions() & 0600);
    if (!replacement.isOpen())
        return TableError::Io;
    const TableFile &target = replacement.file();

    if (writesBroken)
        return TableError::Io;
    QByteArray newImage = image;
    const QByteArray reserved = newProtection.serialize();
    std::memcpy(newImage.data() + edb::ReservedOffset, reserved.constData(), edb::ReservedSize);
    // No deleted records remain afterwards, so the pending-deletions flag is cleared in the new
    // header.
    if (dropDeleted)
        qToLittleEndian<quint32>(engineFlags() & ~edb::DeletionsPendingFlag, newImage.data() + edb::EngineFlagsOffset);
    if (!target.writeAt(newImage.constData(), quint64(newImage.size()), 0))
        return TableError::Io;

    QByteArray out;
    out.reserve(qsizetype(recordsPerChunk * recordLength));
    quint64 written = 0;
    quint64 outOffset = quint64(newImage.size());
    // The offset advances even when a write fails; the caller checks the result.
    const auto flush = [&] {
        const bool ok = target.writeAt(out.constData(), quint64(out.size()), outOffset);
        outOffset += quint64(out.size());
        out.clear();
        return ok;
    };
    // Marks kept (setPassword) move to their records' new slots.
    std::sort(marked.begin(), marked.end());
    std::vector<quint64> movedMarks;
    auto nextHidden = hidden.begin();
    auto nextMarked = marked.begin();
    bool writeFailed = false;
    const bool ok = forEachStored(0, slotCount, [&](quint64 slot, uchar *stored) {
        const quint32 prefix = edb::recordPrefix(stored);
        if (nextHidden != hidden.end() && *nextHidden == slot) {
            ++nextHidden;
            return true;
        }
        if (dropDeleted && (prefix & edb::DeletedFlag))
            return true;
        if (nextMarked != marked.end() && *nextMarked == slot) {
            ++nextMarked;
            movedMarks.push_back(written);
        }
        // Counters stay with their records; the new nonce base makes every keystream new.
        decryptInPlace(stored, slot);
        // Each kept record is decrypted at its old slot and encrypted at its new slot, written,
        // keeping its counter bits. The prefix is copied as stored.
        newCipher.apply(stored + edb::RecordPrefixSize, bodyLength(), written, prefix & edb::CounterMask);
        out.append(reinterpret_cast<const char *>(stored), recordLength);
        ++written;
        // Flushes each full chunk so out stays near recordsPerChunk records.
        if (quint64(out.size()) >= recordsPerChunk * recordLength && !flush()) {
            writeFailed = true;
            return false;
        }
        return true;
    });
    // Any failure returns before the commit, so no member of the table has changed.
    if (!ok || writeFailed || (!out.isEmpty() && !flush()))
        return TableError::Io;

    // Members are swapped only after the replacement stands in the table's place.
    TableFile committed = replacement.commit();
    if (!committed.isOpen())
        return TableError::Io;
    file = std::move(committed);
    image = std::move(newImage);
    refreshHeaderIdentity();
    protection = newProtection;
    cipher = newCipher;
    slotCount = written;
    // Hidden slots were not written, and every slot has moved. The cache and indexes are dropped,
    // and generation is bumped so running scans notice the change.
    hidden.clear();
    marked = std::move(movedMarks);
    cache.clear();
    indexes.clear();
    ++generation;
    return TableError::None;
}
