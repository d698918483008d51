#include "common/engine/record_table.h"

#include "common/engine/record_codec.h"
#include "common/engine/record_table_impl.h"
#include "common/engine/table_header.h"

#include "common/text/gbk.h"

#include <QFileInfo>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <climits>
#include <cstring>
#include <future>
#include <system_error>

std::array<uchar, edb::NonceBaseSize> randomNonceBase()
{
    std::array<uchar, edb::NonceBaseSize> base;
    randombytes_buf(base.data(), base.size());
    return base;
}

// Fresh protection for `password`: new salt, nonce base and verifier at `cost`, and the cipher
// its records are written with. Nothing when the key derivation fails (it costs tens of
// milliseconds, so callers run it outside any lock).
std::optional<std::pair<TableProtection, RecordCipher>> newProtection(const QString &password, KdfCost cost)
{
    TableProtection protection;
    protection.scheme = edb::SchemeArgon2idXChaCha20;
    protection.cost = clampedCost(cost);
    randombytes_buf(protection.salt.data(), protection.salt.size());
    protection.nonceBase = randomNonceBase();
    PasswordKeys keys;
    if (!keys.derive(password, protection.salt, protection.cost))
        return std::nullopt;
    protection.verifier = keys.verifier;
    return std::pair{protection, RecordCipher(keys.recordKey, protection.nonceBase)};
}

RecordTable::RecordTable(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

RecordTable::~RecordTable() = default;

namespace {

// The start of a table file, read and checked, with the file still open.
struct TableHead {
    TableFile file;
    QByteArray start; // the first bytes, the header and descriptors among them
    quint64 fileSize = 0;
    TableLayout layout;
    quint64 imageSize = 0;
    TableProtection protection;
};

TableError readTableHead(const QString &path, bool writable, TableHead &head)
{
    int openError = 0;
    head.file = TableFile::openExisting(path, writable, openError);
    if (!head.file.isOpen()) {
        if (openError == ENOENT || openError == ENOTDIR)
            return TableError::FileMissing;
        if (openError == EISDIR)
            return TableError::NotATable;
        return TableError::Io;
    }
    if (!head.file.isRegularFile())
        return TableError::NotATable;
    const qint64 fileSize = head.file.size();
    if (fileSize < 0)
        return TableError::Io;
    head.fileSize = quint64(fileSize);

    head.start = QByteArray(qsizetype(std::min<quint64>(head.fileSize, edb::MaxImageSize)), '\0');
    const qint64 got = head.file.readAt(head.start.data(), quint64(head.start.size()), 0);
    if (got < 0)
        return TableError::Io;
    head.start.truncate(qsizetype(got));

    if (const TableError error = parseTableImage(head.start, head.fileSize, head.layout, head.imageSize);
        error != TableError::None)
        return error;
    const QByteArrayView reserved = QByteArrayView(head.start).sliced(edb::ReservedOffset, edb::ReservedSize);
    return TableProtection::parse(reserved, head.protection);
}

} // namespace

RecordTable::OpenResult RecordTable::open(const QString &path, const QString &password, Access access,
                                          CompactionPolicy policy, VerifiedPasswords *verified)
{
    if (!sodiumReady())
        return {nullptr, TableError::Io};
    const bool writable = access == Access::ReadWrite;
    TableHead head;
    if (const TableError error = readTableHead(path, writable, head); error != TableError::None)
        return {nullptr, error};
    TableFile file = std::move(head.file);
    const QByteArray &start = head.start;
    const quint64 fileSize = head.fileSize;
    const quint64 imageSize = head.imageSize;

    auto impl = std::make_unique<Impl>();
    impl->layout = std::move(head.layout);
    impl->protection = head.protection;

    if (impl->protection.isProtected()) {
        PasswordKeys keys;
        if (!keys.derive(password, impl->protection.salt, impl->protection.cost))
            return {nullptr, TableError::Io};
        if (!keys.matches(impl->protection.verifier))
            return {nullptr, TableError::WrongPassword};
        impl->cipher = RecordCipher(keys.recordKey, impl->protection.nonceBase);
        if (verified)
            verified->remember(impl->protection, password);
    }

    const quint32 recordLength = impl->layout.recordLength;
    const quint64 dataBytes = quint64(fileSize) - imageSize;
    const quint64 records = dataBytes / recordLength;
    // Record numbers are ints, and one past the last must be one too.
    if (records >= quint64(INT_MAX))
        return {nullptr, TableError::Damaged};
    const quint64 wholeSize = imageSize + records * recordLength;
    const JournalIdentity identity = JournalIdentity::of(QByteArrayView(start).first(qsizetype(imageSize)), wholeSize);
    std::optional<JournalEntry> pending = RecordJournal::readComplete(path, identity, recordLength);
    if (pending
        && std::any_of(pending->parts.begin(), pending->parts.end(),
                       [&](const JournalPart &part) { return part.record > records; }))
        pending.reset();
    if (writable) {
        // A partial record is what a crash during an append leaves; appends write behind the
        // whole records anyway, so cutting it only keeps the file size honest.
        if (dataBytes % recordLength != 0 && !file.truncate(wholeSize))
            return {nullptr, TableError::Io};
        // A complete entry is a rewrite that a crash may have cut: write it again. A torn or
        // foreign one is dropped; the table then holds the record as it was before.
        if (pending) {
            for (const JournalPart &part : pending->parts) {
                if (!file.writeAt(part.bytes.constData(), quint64(part.bytes.size()),
                                  imageSize + quint64(part.record - 1) * recordLength + part.offset))
                    return {nullptr, TableError::Io};
            }
        }
        if (!RecordJournal::remove(path))
            return {nullptr, TableError::Io};
        removeLeftoverReplacements(path);
    } else {
        impl->overlay = std::move(pending);
    }

    impl->path = path;
    impl->file = std::move(file);
    impl->image = start.left(qsizetype(imageSize));
    impl->dataStart = imageSize;
    impl->recordLength = recordLength;
    impl->recordsPerChunk = std::max<quint64>(Impl::ChunkBytes / recordLength, 1);
    impl->slotCount = records;
    impl->policy = policy;
    impl->cache = RecordBlockCache(recordLength);
    impl->headerIdentity = identity;
    impl->headerIdentity.fileSize = 0;

    std::unique_ptr<RecordTable> table(new RecordTable(std::move(impl)));
    table->m_path = path;
    table->m_layout = table->m_impl->layout;
    table->m_access = access;
    // Records marked deleted in the file (purged, or marked when a crash came before the purge)
    // are hidden now, before anyone holds record numbers. A table whose marks cannot be read is
    // not handed out for writing.
    if (writable && (table->m_impl->engineFlags() & edb::DeletionsPendingFlag)) {
        if (const TableError error = table->hideMarksInFile(); error != TableError::None)
            return {nullptr, error};
    }
    return {std::move(table), TableError::None};
}

RecordTable::PasswordCheck RecordTable::checkPassword(const QString &path, const QString &password,
                                                      VerifiedPasswords &verified, KeyDerivation derivation)
{
    if (!sodiumReady())
        return {TableError::Io, false};
    TableHead head;
    if (const TableError error = readTableHead(path, false, head); error != TableError::None)
        return {error, false};
    // The header is all that is needed: the file goes before a derivation of tens of milliseconds.
    head.file = TableFile();
    if (!head.protection.isProtected() || verified.knows(head.protection, password))
        return {TableError::None, false};
    if (derivation == KeyDerivation::Never)
        return {TableError::None, true};
    PasswordKeys keys;
    if (!keys.derive(password, head.protection.salt, head.protection.cost))
        return {TableError::Io, false};
    if (!keys.matches(head.protection.verifier))
        return {TableError::WrongPassword, false};
    verified.remember(head.protection, password);
    return {TableError::None, false};
}

TableError RecordTable::create(const QString &path, QByteArrayView emptyImage, const std::optional<QString> &password,
                               KdfCost cost, const WriteStopHook &stop)
{
    if (!sodiumReady())
        return TableError::Io;
    TableLayout layout;
    quint64 imageSize = 0;
    if (const TableError error = parseTableImage(emptyImage, quint64(emptyImage.size()), layout, imageSize);
        error != TableError::None)
        return error;
    if (imageSize != quint64(emptyImage.size()))
        return TableError::Damaged;
    QByteArray image = emptyImage.toByteArray();
    if (password) {
        const auto protection = newProtection(*password, cost);
        if (!protection)
            return TableError::Io;
        const QByteArray reserved = protection->first.serialize();
        std::memcpy(image.data() + edb::ReservedOffset, reserved.constData(), edb::ReservedSize);
    }
    ReplacementFile replacement = ReplacementFile::create(path, 0600);
    if (!replacement.isOpen() || !replacement.file().writeAt(image.constData(), quint64(image.size()), 0))
        return TableError::Io;
    if (stop && stop(WriteStep::NewFileWritten))
        return TableError::Io;
    return replacement.commit().isOpen() ? TableError::None : TableError::Io;
}

void RecordTable::setWriteStopHook(WriteStopHook hook)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->stopHook = std::move(hook);
}

QString RecordTable::name() const
{
    QString fileName = QFileInfo(m_path).fileName();
    if (fileName.endsWith(QLatin1String(".edb"), Qt::CaseInsensitive))
        fileName.chop(4);
    return fileName;
}

int RecordTable::fieldWidth(QStringView name) const
{
    const int index = m_layout.fieldIndex(name);
    return index < 0 ? 0 : int(m_layout.fields[size_t(index)].storedWidth());
}

bool RecordTable::isProtected() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->protection.isProtected();
}

int RecordTable::count() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->count();
}

int RecordTable::purgedInFile() const
{
    std::lock_guard lock(m_impl->mutex);
    return int(m_impl->hidden.size());
}

Record RecordTable::read(int n) const
{
    std::lock_guard lock(m_impl->mutex);
    if (n < 1 || n > m_impl->count())
        return {};
    const uchar *clear = m_impl->clearRecord(m_impl->slotOf(n));
    if (!clear)
        return {};
    return Record(&m_layout, QByteArray(reinterpret_cast<const char *>(clear), m_impl->recordLength));
}

std::optional<std::vector<Record>> RecordTable::readRecords(std::span<const int> numbers) const
{
    Impl &impl = *m_impl;
    const quint32 length = impl.recordLength;
    std::vector<quint64> places; // ascending, each once
    std::vector<quint64> slotOfNumber;
    slotOfNumber.reserve(numbers.size());
    QByteArray buffer;
    {
        std::lock_guard lock(impl.mutex);
        for (const int n : numbers) {
            if (n < 1 || n > impl.count())
                return std::nullopt;
            slotOfNumber.push_back(impl.slotOf(n));
        }
        places = slotOfNumber;
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        buffer.resize(qsizetype(places.size() * length));
        // Read and decrypted in slices side by side, as a batch write reads its records.
        std::atomic<bool> readFailed{false};
        runInParallel(places.size(), [&](size_t from, size_t to) {
            const std::vector<quint64> part(places.begin() + qsizetype(from), places.begin() + qsizetype(to));
            if (!impl.readSlotsInto(part, buffer.data() + from * length)) {
                readFailed = true;
                return;
            }
            if (impl.cipher.isActive()) {
                for (size_t i = from; i < to; ++i)
                    impl.decryptInPlace(reinterpret_cast<uchar *>(buffer.data()) + i * length, places[i]);
            }
        });
        if (readFailed)
            return std::nullopt;
    }
    std::vector<Record> records;
    records.reserve(numbers.size());
    for (const quint64 slot : slotOfNumber) {
        const size_t at = size_t(std::lower_bound(places.begin(), places.end(), slot) - places.begin());
        records.emplace_back(&m_layout, QByteArray(buffer.constData() + at * length, qsizetype(length)));
    }
    return records;
}

TableError RecordTable::writeField(int n, QStringView fieldName, const FieldValue &value)
{
    return writeField(n, m_layout.fieldIndex(fieldName), value);
}

TableError RecordTable::writeField(int n, int field, const FieldValue &value)
{
    return writeFieldInRecords(std::span<const int>(&n, 1), field, value);
}

TableError RecordTable::writeFieldInRecords(std::span<const int> records, int field, const FieldValue &value,
                                            int *written)
{
    if (written)
        *written = 0;
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    if (field < 0 || size_t(field) >= m_layout.fields.size())
        return TableError::NoSuchField;
    QByteArray bytes;
    const TableError refused = encodeFieldValue(m_layout.fields[size_t(field)], value, bytes);

    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->areAscendingRecords(records))
        return TableError::NoSuchRecord;
    if (refused != TableError::None)
        return refused;
    return writeStoredFields(records, std::span<const int>(&field, 1),
                             [&bytes](size_t, size_t) -> const QByteArray & { return bytes; }, written);
}

TableError RecordTable::writeFieldsInRecords(std::span<const int> records, std::span<const int> fields,
                                             std::span<const FieldValue> values, int *written)
{
    if (written)
        *written = 0;
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (fields[k] < 0 || size_t(fields[k]) >= m_layout.fields.size()
            || std::find(fields.begin(), fields.begin() + qsizetype(k), fields[k]) != fields.begin() + qsizetype(k))
            return TableError::NoSuchField;
    }
    if (values.size() != records.size() * fields.size())
        return TableError::WrongValueCount;
    // Encoded before the lock: readers need not wait for it.
    std::vector<QByteArray> encoded(values.size());
    TableError refused = TableError::None;
    for (size_t v = 0; v < values.size() && refused == TableError::None; ++v)
        refused = encodeFieldValue(m_layout.fields[size_t(fields[v % fields.size()])], values[v], encoded[v]);

    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->areAscendingRecords(records))
        return TableError::NoSuchRecord;
    if (refused != TableError::None)
        return refused;
    if (fields.empty())
        return TableError::None;
    return writeStoredFields(
        records, fields,
        [&encoded, perRecord = fields.size()](size_t i, size_t k) -> const QByteArray & {
            return encoded[i * perRecord + k];
        },
        written);
}

TableError RecordTable::writeStoredFields(std::span<const int> records, std::span<const int> fields,
                                          const std::function<const QByteArray &(size_t, size_t)> &bytesOf,
                                          int *written)
{
    Impl &impl = *m_impl;
    if (records.empty())
        return TableError::None;
    if (impl.writesBroken)
        return TableError::Io;

    const bool encrypted = impl.cipher.isActive();
    const quint32 length = impl.recordLength;
    // The fields by their place in the record, so that neighbouring ones go out in one write.
    std::vector<size_t> order(fields.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return m_layout.fields[size_t(fields[a])].offset < m_layout.fields[size_t(fields[b])].offset;
    });
    std::vector<RecordKeyIndex *> indexOf(fields.size(), nullptr);
    quint64 newBytesPerRecord = 0; // as the journal holds them
    for (size_t k = 0; k < fields.size(); ++k) {
        if (auto it = impl.indexes.find(fields[k]); it != impl.indexes.end())
            indexOf[k] = &it->second;
        newBytesPerRecord += edb::JournalPartHeadSize + m_layout.fields[size_t(fields[k])].storedWidth();
    }
    const bool indexed = std::any_of(indexOf.begin(), indexOf.end(), [](const RecordKeyIndex *index) { return index; });
    const auto offsetOf = [&](size_t k) { return m_layout.fields[size_t(fields[k])].offset; };

    // One journal entry per batch of about ChunkBytes of new bytes. The records of several
    // batches are read, decrypted and encrypted again together on several threads (the bulk of
    // the work), then written batch after batch.
    const size_t perBatch =
        std::max<size_t>(Impl::ChunkBytes / (encrypted ? edb::JournalPartHeadSize + length : newBytesPerRecord), 1);
    constexpr size_t BatchesPerRound = 16;
    const bool readRecords = encrypted || indexed;
    std::vector<quint64> places;
    QByteArray roundBytes; // the round's records, back to back: as stored, then as they go out
    std::vector<QByteArray> oldKeys; // per record of the round and field
    // Two entries and their encodings: one going out, the next being made.
    std::array<JournalEntry, 2> entries;
    std::array<QByteArray, 2> encoded;
    const JournalIdentity identity = impl.journalIdentity();
    quint64 slot = impl.slotOf(records.front());
    auto nextHidden = std::lower_bound(impl.hidden.begin(), impl.hidden.end(), slot);
    for (size_t done = 0; done < records.size();) {
        const size_t roundEnd = std::min(records.size(), done + perBatch * BatchesPerRound);
        places.clear();
        for (size_t i = done; i < roundEnd; ++i) {
            // Records ascend, so their slots follow from the previous one and the hidden slots between.
            if (i > 0) {
                slot += quint64(records[i] - records[i - 1]);
                for (; nextHidden != impl.hidden.end() && *nextHidden <= slot; ++nextHidden)
                    ++slot;
            }
            places.push_back(slot);
        }
        const size_t count = places.size();
        oldKeys.assign(indexed ? count * fields.size() : 0, QByteArray());
        if (readRecords) {
            roundBytes.resize(qsizetype(count * length));
            std::atomic<bool> readFailed{false};
            runInParallel(count, [&](size_t from, size_t to) {
                const std::vector<quint64> part(places.begin() + qsizetype(from), places.begin() + qsizetype(to));
                char *base = roundBytes.data() + from * length;
                if (!impl.readSlotsInto(part, base)) {
                    readFailed = true;
                    return;
                }
                for (size_t i = from; i < to; ++i) {
                    auto *p = reinterpret_cast<uchar *>(roundBytes.data()) + i * length;
                    if (encrypted)
                        impl.decryptInPlace(p, places[i]);
                    for (size_t k = 0; k < fields.size(); ++k) {
                        if (indexOf[k])
                            oldKeys[i * fields.size() + k] = impl.keyOf(p, fields[k]).toByteArray();
                    }
                    if (encrypted) {
                        // The whole record goes out under a new counter: a new keystream for
                        // the new version.
                        for (size_t k = 0; k < fields.size(); ++k) {
                            const QByteArray &bytes = bytesOf(done + i, k);
                            std::memcpy(p + offsetOf(k), bytes.constData(), size_t(bytes.size()));
                        }
                        const quint32 prefix = edb::nextCounter(edb::recordPrefix(p));
                        edb::setRecordPrefix(p, prefix);
                        impl.cipher.apply(p + edb::RecordPrefixSize, impl.bodyLength(), places[i],
                                          prefix & edb::CounterMask);
                    }
                }
            });
            if (readFailed)
                return TableError::Io;
        }

        // Each batch's journal entry is made (copied and checksummed) on a helper thread while
        // the batch before it goes to the journal and the table; the first one of a round, with
        // nothing to overlap, here (a write of one record starts no thread).
        const size_t batches = (count + perBatch - 1) / perBatch;
        const auto fill = [&](size_t batch) {
            JournalEntry &entry = entries[batch % 2];
            const size_t first = batch * perBatch;
            const size_t end = std::min(count, first + perBatch);
            entry.parts.resize((end - first) * (encrypted ? 1 : fields.size()));
            auto part = entry.parts.begin();
            for (size_t i = first; i < end; ++i) {
                const quint32 record = quint32(places[i] + 1);
                if (encrypted) {
                    *part++ = {record, 0,
                               QByteArray::fromRawData(roundBytes.constData() + i * length, qsizetype(length))};
                    continue;
                }
                for (const size_t k : order)
                    *part++ = {record, offsetOf(k), bytesOf(done + i, k)};
            }
        };
        const auto encode = [&identity, &entries, &encoded](size_t batch) {
            RecordJournal::encode(identity, entries[batch % 2], encoded[batch % 2]);
        };
        std::future<void> encoding; // of the next batch's entry
        fill(0);
        encode(0);
        for (size_t batch = 0; batch < batches; ++batch) {
            if (encoding.valid())
                encoding.get();
            if (batch + 1 < batches) {
                fill(batch + 1);
                try {
                    encoding = std::async(std::launch::async, encode, batch + 1);
                } catch (const std::system_error &) {
                    encode(batch + 1); // no thread to be had
                }
            }
            const size_t first = batch * perBatch;
            const size_t end = std::min(count, first + perBatch);
            const bool ok = impl.writeJournaled(entries[batch % 2], &encoded[batch % 2]);
            for (size_t i = first; i < end; ++i) {
                if (!ok) {
                    impl.cache.dropBlockOf(places[i]);
                    continue;
                }
                // The cache takes the new version as stored; it is decrypted when next read.
                if (const RecordBlockCache::Hit hit = impl.cache.find(places[i]); hit.bytes) {
                    if (encrypted) {
                        impl.cache.replace(places[i], entries[batch % 2].parts[i - first].bytes, false);
                    } else {
                        for (size_t k = 0; k < fields.size(); ++k) {
                            const QByteArray &bytes = bytesOf(done + i, k);
                            std::memcpy(hit.bytes + offsetOf(k), bytes.constData(), size_t(bytes.size()));
                        }
                    }
                }
                for (size_t k = 0; k < fields.size(); ++k) {
                    if (indexOf[k]) {
                        indexOf[k]->remove(int(places[i]) + 1, oldKeys[i * fields.size() + k]);
                        indexOf[k]->add(int(places[i]) + 1, textBytesUpToPadding(bytesOf(done + i, k)));
                    }
                }
            }
            if (!ok)
                return TableError::Io; // the next entry's making is waited for on the way out
            ++impl.generation;
            if (written)
                *written = int(done + end);
        }
        done = roundEnd;
    }
    return TableError::None;
}

TableError RecordTable::append(const std::vector<FieldValue> &values)
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    if (values.size() != m_layout.fields.size())
        return TableError::WrongValueCount;
    NewRecord record(m_layout);
    for (size_t i = 0; i < values.size(); ++i) {
        if (const TableError error = record.set(int(i), values[i]); error != TableError::None)
            return error;
    }
    return appendRecords(std::span<const NewRecord>(&record, 1));
}

namespace {

// Whether records made for `made` have the bytes of records of `table`.
bool sameRecordShape(const TableLayout &made, const TableLayout &table)
{
    if (&made == &table)
        return true;
    if (made.recordLength != table.recordLength || made.fields.size() != table.fields.size())
        return false;
    for (size_t i = 0; i < made.fields.size(); ++i) {
        const FieldDef &a = made.fields[i];
        const FieldDef &b = table.fields[i];
        if (a.type != b.type || a.offset != b.offset || a.storedWidth() != b.storedWidth())
            return false;
    }
    return true;
}

} // namespace

TableError RecordTable::appendRecords(std::span<const NewRecord> records)
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    for (const NewRecord &record : records) {
        if (!sameRecordShape(record.layout(), m_layout))
            return TableError::WrongValueCount;
    }

    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (impl.slotCount + records.size() >= quint64(INT_MAX - 1) || impl.writesBroken)
        return TableError::Io;
    const quint32 length = impl.recordLength;
    const bool encrypted = impl.cipher.isActive();
    QByteArray out; // a run of records as they go to the file
    for (size_t done = 0; done < records.size();) {
        const size_t end = std::min(records.size(), done + size_t(impl.recordsPerChunk));
        const quint64 firstSlot = impl.slotCount;
        out.resize(qsizetype((end - done) * length));
        runInParallel(encrypted ? end - done : 0, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                auto *p = reinterpret_cast<uchar *>(out.data()) + i * length;
                std::memcpy(p, records[done + i].bytes().constData(), length);
                // A random first counter: should this append be torn and the slot reused, the
                // next record there is still most unlikely to meet the same keystream.
                const quint32 counter = randombytes_random() & edb::CounterMask;
                edb::setRecordPrefix(p, counter);
                impl.cipher.apply(p + edb::RecordPrefixSize, impl.bodyLength(), firstSlot + i, counter);
            }
        });
        if (!encrypted) {
            for (size_t i = done; i < end; ++i)
                std::memcpy(out.data() + (i - done) * length, records[i].bytes().constData(), length);
        }
        if (!impl.file.writeAt(out.constData(), quint64(out.size()), impl.recordOffset(firstSlot))) {
            // Whole records of a run cut short would count as records at the next open: the file
            // goes back to the records it had, or takes no more writes.
            if (end - done > 1 && !impl.file.truncate(impl.recordOffset(firstSlot)))
                impl.writesBroken = true;
            impl.cache.dropBlockOf(firstSlot == 0 ? 0 : firstSlot - 1);
            return TableError::Io;
        }
        // The last block may have held fewer records than it can; it is read again when needed.
        impl.cache.dropBlockOf(firstSlot == 0 ? 0 : firstSlot - 1);
        impl.slotCount += end - done;
        for (auto &[field, index] : impl.indexes) {
            for (size_t i = done; i < end; ++i)
                index.add(int(firstSlot + (i - done)) + 1,
                          impl.keyOf(reinterpret_cast<const uchar *>(records[i].bytes().constData()), field));
        }
        ++impl.generation;
        done = end;
    }
    return TableError::None;
}

TableError RecordTable::markDeleted(int n)
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (n < 1 || n > impl.count())
        return TableError::NoSuchRecord;
    const quint64 slot = impl.slotOf(n);
    // The prefix is in the clear, cached or not: no block is read for it.
    const RecordBlockCache::Hit hit = impl.cache.find(slot);
    uchar stored[edb::RecordPrefixSize];
    if (!hit.bytes && impl.file.readAt(stored, sizeof stored, impl.recordOffset(slot)) != qint64(sizeof stored))
        return TableError::Io;
    const quint32 prefix = edb::recordPrefix(hit.bytes ? hit.bytes : stored);
    if ((prefix & edb::DeletedFlag) && std::find(impl.marked.begin(), impl.marked.end(), slot) != impl.marked.end())
        return TableError::None;
    if (impl.writesBroken)
        return TableError::Io;
    // The header says marks may exist before the first one is written, so that a crash before
    // the purge leaves them for the next read-write open to purge.
    const quint32 flags = impl.engineFlags();
    if (!(flags & edb::DeletionsPendingFlag) && !impl.setEngineFlags(flags | edb::DeletionsPendingFlag))
        return TableError::Io;
    if (prefix & edb::DeletedFlag) {
        // Marked in a file of an earlier version, whose marks the open did not look for: the
        // next purge takes it as any other.
        impl.marked.push_back(slot);
        return TableError::None;
    }
    // Only the prefix changes: the body and its counter stay, so no keystream is reused. Of its
    // four bytes only the last changes (bit 31), so a kill cannot leave it half written and it
    // needs no journal.
    uchar mark[edb::RecordPrefixSize];
    edb::setRecordPrefix(mark, prefix | edb::DeletedFlag);
    if (!impl.file.writeAt(mark, sizeof mark, impl.recordOffset(slot))) {
        impl.cache.dropBlockOf(slot);
        return TableError::Io;
    }
    if (hit.bytes)
        edb::setRecordPrefix(hit.bytes, prefix | edb::DeletedFlag);
    impl.marked.push_back(slot);
    ++impl.generation;
    return TableError::None;
}

TableError RecordTable::purgeDeleted()
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (impl.marked.empty()) {
        // Nothing marked meanwhile: a flag left without marks behind it goes.
        const quint32 flags = impl.engineFlags();
        if (impl.hidden.empty() && (flags & edb::DeletionsPendingFlag) && !impl.writesBroken
            && !impl.setEngineFlags(flags & ~edb::DeletionsPendingFlag))
            return TableError::Io;
        return TableError::None;
    }
    if (!impl.hideMarked())
        return TableError::Io;
    ++impl.generation;
    // The records are gone for this object and, by their marks, for every later open; should the
    // rewrite fail, they stay in the file for a later one.
    if (impl.wantsCompaction())
        impl.compact();
    return TableError::None;
}

TableError RecordTable::compact()
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (!impl.marked.empty()) {
        if (!impl.hideMarked())
            return TableError::Io;
        ++impl.generation;
    }
    if (impl.hidden.empty()) {
        // Marks this object does not know of (files of earlier versions) are looked for.
        bool anyMarked = false;
        const bool read = impl.forEachStored(0, impl.slotCount, [&](quint64, uchar *stored) {
            anyMarked = edb::recordPrefix(stored) & edb::DeletedFlag;
            return !anyMarked;
        });
        if (!anyMarked) {
            if (!read)
                return TableError::Io;
            const quint32 flags = impl.engineFlags();
            if ((flags & edb::DeletionsPendingFlag) && !impl.setEngineFlags(flags & ~edb::DeletionsPendingFlag))
                return TableError::Io;
            return TableError::None;
        }
    }
    return impl.compact();
}

TableError RecordTable::hideMarksInFile()
{
    Impl &impl = *m_impl;
    std::mutex mutex;
    std::vector<std::vector<quint64>> perRun;
    // The marks are in the clear: nothing is decrypted.
    const bool complete = scanParallel(
        [&](int k, const RecordRun &run) {
            std::vector<quint64> found;
            for (int i = 0; i < run.count(); ++i) {
                if (run.record(i).isDeleted())
                    found.push_back(quint64(run.first() + i - 1));
            }
            std::lock_guard lock(mutex);
            if (perRun.size() <= size_t(k))
                perRun.resize(size_t(k) + 1);
            perRun[size_t(k)] = std::move(found);
            return true;
        },
        ScanFields::only({}));
    if (!complete)
        return TableError::Io;

    std::lock_guard lock(impl.mutex);
    for (const std::vector<quint64> &found : perRun)
        impl.hidden.insert(impl.hidden.end(), found.begin(), found.end());
    if (impl.hidden.empty()) {
        // A crash after the flag was set and before the first mark reached the file.
        if (!impl.setEngineFlags(impl.engineFlags() & ~edb::DeletionsPendingFlag))
            return TableError::Io;
        return TableError::None;
    }
    ++impl.generation;
    // A failed rewrite leaves them hidden in the file, as the policy would have.
    if (impl.wantsCompaction())
        impl.compact();
    return TableError::None;
}

TableError RecordTable::setPassword(const QString &password, KdfCost cost)
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    if (!sodiumReady())
        return TableError::Io;
    // The expensive derivation runs before the lock, so readers are not held up by it.
    const auto protection = newProtection(password, cost);
    if (!protection)
        return TableError::Io;

    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    return impl.rewrite(protection->first, protection->second, false);
}

int RecordTable::findFirst(int field, QStringView text) const
{
    if (field < 0 || size_t(field) >= m_layout.fields.size())
        return 0;
    const FieldDef &def = m_layout.fields[size_t(field)];
    if (def.type != FieldType::Text)
        return 0;
    const std::optional<QByteArray> encoded = gbk::encode(text);
    if (!encoded)
        return 0;
    // A stored text ends at its first zero byte, as the field reads back.
    const QByteArrayView key = textBytesUpToPadding(*encoded);
    if (quint64(key.size()) > def.width)
        return 0;

    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    RecordKeyIndex *index = nullptr;
    if (auto it = impl.indexes.find(field); it != impl.indexes.end())
        index = &it->second;
    else if (!(index = impl.buildIndex(field)))
        return 0;
    // The index holds slot + 1.
    const int lowest = index->lowest(key);
    if (lowest == 0)
        return 0;
    if (lowest != RecordKeyIndex::Unknown)
        return impl.numberOf(quint64(lowest - 1));
    const std::optional<quint64> found = impl.searchLowest(field, key);
    if (!found)
        return 0;
    index->setLowest(key, int(*found) + 1);
    return impl.numberOf(*found);
}

TableError RecordTable::checkValue(int field, const FieldValue &value) const
{
    if (field < 0 || size_t(field) >= m_layout.fields.size())
        return TableError::NoSuchField;
    QByteArray bytes;
    return encodeFieldValue(m_layout.fields[size_t(field)], value, bytes);
}
