#include "common/engine/table_protected_copy.h"

#include "common/engine/record_codec.h"
#include "common/engine/record_table_impl.h"
#include "common/engine/table_file.h"

#include <QFile>

#include <cstring>

TableError writeProtectedCopy(const RecordTable &table, const QString &targetPath, const QString &password, KdfCost cost)
{
    if (!sodiumReady())
        return TableError::Io;
    const auto fresh = newProtection(password, cost);
    if (!fresh)
        return TableError::Io;
    // Plain references rather than a structured binding: the record lambda below uses the cipher.
    const auto &protection = std::get<0>(*fresh);
    const auto &cipher = std::get<1>(*fresh);

    // The header and descriptors as they stand in the file, with the new protection.
    const quint64 imageSize = edb::headerAndDescriptorsSize(table.layout().fields.size());
    // Read by name again: whatever stands there now must be a regular file (never waited on).
    const RegularFile source = openRegularFile(table.path());
    QByteArray image(qsizetype(imageSize), '\0');
    if (source.refusal != RegularFileRefusal::None
        || source.file.readAt(image.data(), imageSize, 0) != qint64(imageSize))
        return TableError::Io;
    const QByteArray reserved = protection.serialize();
    std::memcpy(image.data() + edb::ReservedOffset, reserved.constData(), edb::ReservedSize);

    int error = 0;
    TableFile target = TableFile::createNew(targetPath, 0600, error);
    if (!target.isOpen())
        return TableError::Io;
    const auto removeCopy = [&] {
        target = TableFile();
        QFile::remove(targetPath);
        return TableError::Io;
    };
    if (!target.writeAt(image.constData(), quint64(image.size()), 0))
        return removeCopy();

    constexpr qsizetype BlockBytes = 1 << 20;
    QByteArray block;
    block.reserve(BlockBytes + 4096);
    quint64 offset = imageSize;
    bool failed = false;
    const auto flush = [&] {
        failed = failed || !target.writeAt(block.constData(), quint64(block.size()), offset);
        offset += quint64(block.size());
        block.clear();
    };
    table.scan([&](int n, const Record &record) {
        if (!record.isValid()) {
            failed = true;
            return false;
        }
        QByteArray bytes = record.bytes();
        auto *clear = reinterpret_cast<uchar *>(bytes.data());
        // Counters stay with their records; the new nonce base makes every keystream new.
        cipher.apply(clear + edb::RecordPrefixSize, size_t(bytes.size()) - edb::RecordPrefixSize, quint64(n - 1),
                     edb::recordPrefix(clear) & edb::CounterMask);
        block.append(bytes);
        if (block.size() >= BlockBytes)
            flush();
        return !failed;
    });
    if (!block.isEmpty())
        flush();
    if (failed || offset != imageSize + quint64(table.count()) * table.layout().recordLength || !target.sync())
        return removeCopy();
    return TableError::None;
}
