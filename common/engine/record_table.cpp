#include "common/engine/record_table.h"

#include "common/engine/record_codec.h"
#include "common/engine/record_table_impl.h"
#include "common/engine/table_header.h"

#include "common/text/gbk.h"

#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <climits>
#include <cstring>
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

RecordTable::OpenResult RecordTable::open(const QString &path, const QString &password, Access access)
{
    if (!sodiumReady())
        return {nullptr, TableError::Io};
    const bool writable = access == Access::ReadWrite;
    int openError = 0;
    TableFile file = TableFile::openExisting(path, writable, openError);
    if (!file.isOpen()) {
        if (openError == ENOENT || openError == ENOTDIR)
            return {nullptr, TableError::FileMissing};
        if (openError == EISDIR)
            return {nullptr, TableError::NotATable};
        return {nullptr, TableError::Io};
    }
    if (!file.isRegularFile())
        return {nullptr, TableError::NotATable};
    const qint64 fileSize = file.size();
    if (fileSize < 0)
        return {nullptr, TableError::Io};

    QByteArray start(qsizetype(std::min<quint64>(quint64(fileSize), edb::MaxImageSize)), '\0');
    const qint64 got = file.readAt(start.data(), quint64(start.size()), 0);
    if (got < 0)
        return {nullptr, TableError::Io};
    start.truncate(qsizetype(got));

    auto impl = std::make_unique<Impl>();
    quint64 imageSize = 0;
    if (const TableError error = parseTableImage(start, quint64(fileSize), impl->layout, imageSize);
        error != TableError::None)
        return {nullptr, error};
    const QByteArrayView reserved = QByteArrayView(start).sliced(edb::ReservedOffset, edb::ReservedSize);
    if (const TableError error = TableProtection::parse(reserved, impl->protection);
        error != TableError::None)
        return {nullptr, error};

    if (impl->protection.isProtected()) {
        PasswordKeys keys;
        if (!keys.derive(password, impl->protection.salt, impl->protection.cost))
            return {nullptr, TableError::Io};
        if (!keys.matches(impl->protection.verifier))
            return {nullptr, TableError::WrongPassword};
        impl->cipher = RecordCipher(keys.recordKey, impl->protection.nonceBase);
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
    if (pending && pending->record > records)
        pending.reset();
    if (writable) {
        // A partial record is what a crash during an append leaves; appends write behind the
        // whole records anyway, so cutting it only keeps the file size honest.
        if (dataBytes % recordLength != 0 && !file.truncate(wholeSize))
            return {nullptr, TableError::Io};
        // A complete entry is a rewrite that a crash may have cut: write it again. A torn or
        // foreign one is dropped; the table then holds the record as it was before.
        if (pending
            && !file.writeAt(pending->bytes.constData(), quint64(pending->bytes.size()),
                             imageSize + quint64(pending->record - 1) * recordLength + pending->offset))
            return {nullptr, TableError::Io};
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
    impl->count = int(records);
    impl->cache = RecordBlockCache(recordLength);
    impl->headerIdentity = identity;
    impl->headerIdentity.fileSize = 0;

    std::unique_ptr<RecordTable> table(new RecordTable(std::move(impl)));
    table->m_path = path;
    table->m_layout = table->m_impl->layout;
    table->m_access = access;
    // Records marked deleted and never purged (a crash came between) go now, before anyone
    // holds record numbers. A table that cannot be purged is not handed out for writing.
    if (writable && (table->m_impl->engineFlags() & edb::DeletionsPendingFlag)) {
        if (const TableError error = table->purgeDeleted(); error != TableError::None)
            return {nullptr, error};
    }
    return {std::move(table), TableError::None};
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
    return m_impl->count;
}

Record RecordTable::read(int n) const
{
    std::lock_guard lock(m_impl->mutex);
    if (n < 1 || n > m_impl->count)
        return {};
    const uchar *clear = m_impl->clearRecord(quint64(n - 1));
    if (!clear)
        return {};
    return Record(&m_layout, QByteArray(reinterpret_cast<const char *>(clear), m_impl->recordLength));
}

TableError RecordTable::writeField(int n, QStringView fieldName, const FieldValue &value)
{
    return writeField(n, m_layout.fieldIndex(fieldName), value);
}

TableError RecordTable::writeField(int n, int field, const FieldValue &value)
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    if (field < 0 || size_t(field) >= m_layout.fields.size())
        return TableError::NoSuchField;
    QByteArray bytes;
    const FieldDef &def = m_layout.fields[size_t(field)];

    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (n < 1 || n > impl.count)
        return TableError::NoSuchRecord;
    if (const TableError error = encodeFieldValue(def, value, bytes); error != TableError::None)
        return error;
    if (impl.writesBroken)
        return TableError::Io;

    const quint64 slot = quint64(n - 1);
    auto indexIt = impl.indexes.find(field);
    uchar *clear = nullptr;
    if (impl.cipher.isActive() || indexIt != impl.indexes.end()) {
        clear = impl.clearRecord(slot);
        if (!clear)
            return TableError::Io;
    }
    const QByteArray oldKey = indexIt != impl.indexes.end()
        ? impl.keyOf(clear, field).toByteArray() : QByteArray();

    if (impl.cipher.isActive()) {
        // The whole record goes out under a new counter: a new keystream for the new version.
        QByteArray plain(reinterpret_cast<const char *>(clear), impl.recordLength);
        auto *p = reinterpret_cast<uchar *>(plain.data());
        std::memcpy(p + def.offset, bytes.constData(), size_t(bytes.size()));
        const quint32 prefix = edb::nextCounter(edb::recordPrefix(p));
        edb::setRecordPrefix(p, prefix);
        QByteArray stored(plain.constData(), plain.size());
        auto *s = reinterpret_cast<uchar *>(stored.data());
        impl.cipher.apply(s + edb::RecordPrefixSize, impl.bodyLength(), slot, prefix & edb::CounterMask);
        if (!impl.writeJournaled(slot, 0, stored)) {
            impl.cache.dropBlockOf(slot);
            return TableError::Io;
        }
        std::memcpy(clear, p, impl.recordLength);
    } else {
        if (!impl.writeJournaled(slot, def.offset, bytes)) {
            impl.cache.dropBlockOf(slot);
            return TableError::Io;
        }
        if (uchar *cached = impl.cache.find(slot))
            std::memcpy(cached + def.offset, bytes.constData(), size_t(bytes.size()));
    }

    if (indexIt != impl.indexes.end()) {
        indexIt->second.remove(n, oldKey);
        indexIt->second.add(n, textBytesUpToPadding(bytes));
    }
    ++impl.generation;
    return TableError::None;
}

TableError RecordTable::append(const std::vector<FieldValue> &values)
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    if (values.size() != m_layout.fields.size())
        return TableError::WrongValueCount;

    Impl &impl = *m_impl;
    QByteArray record(qsizetype(impl.recordLength), '\0');
    QByteArray bytes;
    for (size_t i = 0; i < values.size(); ++i) {
        const FieldDef &def = m_layout.fields[i];
        if (const TableError error = encodeFieldValue(def, values[i], bytes); error != TableError::None)
            return error;
        std::memcpy(record.data() + def.offset, bytes.constData(), size_t(bytes.size()));
    }

    std::lock_guard lock(impl.mutex);
    if (impl.count >= INT_MAX - 1 || impl.writesBroken)
        return TableError::Io;
    const quint64 slot = quint64(impl.count);
    QByteArray stored = record;
    if (impl.cipher.isActive()) {
        // A random first counter: should this append be torn and the slot reused, the next
        // record there is still most unlikely to meet the same keystream.
        const quint32 counter = randombytes_random() & edb::CounterMask;
        auto *p = reinterpret_cast<uchar *>(stored.data());
        edb::setRecordPrefix(p, counter);
        impl.cipher.apply(p + edb::RecordPrefixSize, impl.bodyLength(), slot, counter);
    }
    if (!impl.file.writeAt(stored.constData(), impl.recordLength, impl.recordOffset(slot)))
        return TableError::Io;
    // The last block may have held fewer records than it can; it is read again when needed.
    impl.cache.dropBlockOf(slot == 0 ? 0 : slot - 1);
    ++impl.count;
    for (auto &[field, index] : impl.indexes)
        index.add(impl.count, impl.keyOf(reinterpret_cast<const uchar *>(record.constData()), field));
    ++impl.generation;
    return TableError::None;
}

TableError RecordTable::markDeleted(int n)
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (n < 1 || n > impl.count)
        return TableError::NoSuchRecord;
    const quint64 slot = quint64(n - 1);
    uchar *clear = impl.clearRecord(slot);
    if (!clear)
        return TableError::Io;
    const quint32 prefix = edb::recordPrefix(clear);
    if (prefix & edb::DeletedFlag)
        return TableError::None;
    if (impl.writesBroken)
        return TableError::Io;
    // The header says marks may exist before the first one is written, so that a crash before
    // the purge leaves them for the next read-write open to purge.
    const quint32 flags = impl.engineFlags();
    if (!(flags & edb::DeletionsPendingFlag) && !impl.setEngineFlags(flags | edb::DeletionsPendingFlag))
        return TableError::Io;
    // Only the prefix changes: the body and its counter stay, so no keystream is reused. Of its
    // four bytes only the last changes (bit 31), so a kill cannot leave it half written and it
    // needs no journal.
    uchar marked[edb::RecordPrefixSize];
    edb::setRecordPrefix(marked, prefix | edb::DeletedFlag);
    if (!impl.file.writeAt(marked, sizeof marked, impl.recordOffset(slot))) {
        impl.cache.dropBlockOf(slot);
        return TableError::Io;
    }
    edb::setRecordPrefix(clear, prefix | edb::DeletedFlag);
    ++impl.generation;
    return TableError::None;
}

TableError RecordTable::purgeDeleted()
{
    if (m_access == Access::ReadOnly)
        return TableError::ReadOnly;
    Impl &impl = *m_impl;
    std::lock_guard lock(impl.mutex);

    bool anyDeleted = false;
    const bool read = impl.forEachStored(0, quint64(impl.count), [&](quint64, uchar *stored) {
        anyDeleted = edb::recordPrefix(stored) & edb::DeletedFlag;
        return !anyDeleted;
    });
    if (!anyDeleted) {
        if (!read)
            return TableError::Io;
        const quint32 flags = impl.engineFlags();
        if ((flags & edb::DeletionsPendingFlag) && !impl.setEngineFlags(flags & ~edb::DeletionsPendingFlag))
            return TableError::Io;
        return TableError::None;
    }

    TableProtection protection = impl.protection;
    RecordCipher cipher;
    if (protection.isProtected()) {
        protection.nonceBase = randomNonceBase();
        cipher = impl.cipher.withNonceBase(protection.nonceBase);
    }
    return impl.rewrite(protection, cipher, true);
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
    const int lowest = index->lowest(key);
    if (lowest != RecordKeyIndex::Unknown)
        return lowest;
    const int found = impl.searchLowest(field, key);
    if (found > 0)
        index->setLowest(key, found);
    return found;
}

TableError RecordTable::checkValue(int field, const FieldValue &value) const
{
    if (field < 0 || size_t(field) >= m_layout.fields.size())
        return TableError::NoSuchField;
    QByteArray bytes;
    return encodeFieldValue(m_layout.fields[size_t(field)], value, bytes);
}
