#include "common/engine/record_table_impl.h"

#include "common/engine/record_codec.h"
#include "common/engine/table_header.h"

#include <QtEndian>

#include <cstring>

void RecordTable::Impl::decryptInPlace(uchar *record, quint64 slot) const
{
    cipher.apply(record + edb::RecordPrefixSize, bodyLength(), slot,
                 edb::recordPrefix(record) & edb::CounterMask);
}

qint64 RecordTable::Impl::readStored(quint64 slot, quint64 wanted, QByteArray &buffer) const
{
    buffer.resize(qsizetype(wanted * recordLength));
    return readStoredInto(slot, wanted, buffer.data());
}

qint64 RecordTable::Impl::readStoredInto(quint64 slot, quint64 wanted, char *buffer) const
{
    const qint64 got = file.readAt(buffer, wanted * recordLength, recordOffset(slot));
    if (got < 0)
        return -1;
    const qint64 records = got / recordLength;
    if (overlay) {
        const quint64 at = overlay->record - 1;
        if (at >= slot && at < slot + quint64(records))
            std::memcpy(buffer + (at - slot) * recordLength + overlay->offset, overlay->bytes.constData(),
                        size_t(overlay->bytes.size()));
    }
    return records;
}

bool RecordTable::Impl::stopsAt(RecordTable::WriteStep step)
{
    if (!stopHook || !stopHook(step))
        return false;
    writesBroken = true;
    return true;
}

JournalIdentity RecordTable::Impl::journalIdentity() const
{
    JournalIdentity identity = headerIdentity;
    identity.fileSize = recordOffset(quint64(count));
    return identity;
}

void RecordTable::Impl::refreshHeaderIdentity()
{
    headerIdentity = JournalIdentity::of(image, 0);
}

bool RecordTable::Impl::writeJournaled(quint64 slot, quint32 offset, QByteArrayView bytes)
{
    if (writesBroken)
        return false;
    if (!journal)
        journal = std::make_unique<RecordJournal>(path);
    const bool done = journal->write(journalIdentity(), {quint32(slot + 1), offset, bytes.toByteArray()})
        && !stopsAt(RecordTable::WriteStep::JournalWritten)
        && file.writeAt(bytes.data(), quint64(bytes.size()), recordOffset(slot) + offset)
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
    if (uchar *cached = cache.find(slot))
        return cached;
    const quint64 first = cache.blockStart(slot);
    const quint64 wanted = std::min<quint64>(cache.recordsPerBlock(), quint64(count) - first);
    QByteArray block;
    const qint64 got = readStored(first, wanted, block);
    if (got <= 0 || slot - first >= quint64(got))
        return nullptr;
    block.truncate(qsizetype(quint64(got) * recordLength));
    auto *p = reinterpret_cast<uchar *>(block.data());
    for (qint64 i = 0; i < got; ++i)
        decryptInPlace(p + quint64(i) * recordLength, first + quint64(i));
    cache.insert(first, std::move(block));
    return cache.find(slot);
}

QByteArrayView RecordTable::Impl::keyOf(const uchar *clear, int field) const
{
    const FieldDef &def = layout.fields[size_t(field)];
    return textBytesUpToPadding(
        QByteArrayView(reinterpret_cast<const char *>(clear) + def.offset, qsizetype(def.width)));
}

RecordKeyIndex *RecordTable::Impl::buildIndex(int field) const
{
    RecordKeyIndex index;
    index.reserve(size_t(count));
    const FieldDef &def = layout.fields[size_t(field)];
    // Only the keystream blocks under the field are needed.
    const quint32 from = def.offset - edb::RecordPrefixSize;
    const quint32 firstBlock = from / 64;
    const quint32 length = from + def.width - firstBlock * 64;
    const bool ok = forEachStored(0, quint64(count), [&](quint64 slot, uchar *stored) {
        cipher.applyRange(stored + edb::RecordPrefixSize + firstBlock * 64, length, firstBlock,
                          slot, edb::recordPrefix(stored) & edb::CounterMask);
        index.add(int(slot) + 1, keyOf(stored, field));
        return true;
    });
    if (!ok)
        return nullptr;
    const auto placed = indexes.insert_or_assign(field, std::move(index));
    return &placed.first->second;
}

int RecordTable::Impl::searchLowest(int field, QByteArrayView key) const
{
    for (quint64 slot = 0; slot < quint64(count); ++slot) {
        const uchar *clear = clearRecord(slot);
        if (!clear)
            return 0;
        if (keyOf(clear, field) == key)
            return int(slot) + 1;
    }
    return 0;
}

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
    if (dropDeleted)
        qToLittleEndian<quint32>(engineFlags() & ~edb::DeletionsPendingFlag, newImage.data() + edb::EngineFlagsOffset);
    if (!target.writeAt(newImage.constData(), quint64(newImage.size()), 0))
        return TableError::Io;

    QByteArray out;
    out.reserve(qsizetype(recordsPerChunk * recordLength));
    quint64 written = 0;
    quint64 outOffset = quint64(newImage.size());
    const auto flush = [&] {
        const bool ok = target.writeAt(out.constData(), quint64(out.size()), outOffset);
        outOffset += quint64(out.size());
        out.clear();
        return ok;
    };
    bool writeFailed = false;
    const bool ok = forEachStored(0, quint64(count), [&](quint64 slot, uchar *stored) {
        const quint32 prefix = edb::recordPrefix(stored);
        if (dropDeleted && (prefix & edb::DeletedFlag))
            return true;
        // Counters stay with their records; the new nonce base makes every keystream new.
        decryptInPlace(stored, slot);
        newCipher.apply(stored + edb::RecordPrefixSize, bodyLength(), written, prefix & edb::CounterMask);
        out.append(reinterpret_cast<const char *>(stored), recordLength);
        ++written;
        if (quint64(out.size()) >= recordsPerChunk * recordLength && !flush()) {
            writeFailed = true;
            return false;
        }
        return true;
    });
    if (!ok || writeFailed || (!out.isEmpty() && !flush()))
        return TableError::Io;

    TableFile committed = replacement.commit();
    if (!committed.isOpen())
        return TableError::Io;
    file = std::move(committed);
    image = std::move(newImage);
    refreshHeaderIdentity();
    protection = newProtection;
    cipher = newCipher;
    count = int(written);
    cache.clear();
    indexes.clear();
    ++generation;
    return TableError::None;
}
