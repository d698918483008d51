#pragma once

// Table files read byte for byte as docs/formats/edb.md lays them out, without the engine: the
// tests that judge what the engine and the restore wrote must not ask them.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QString>
#include <QtEndian>

#include <zip.h>

#include <vector>

namespace rawtable {

constexpr int HeaderSize = 116;
constexpr int DescriptorSize = 72;

inline quint32 u32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// What one table file says about its encryption and records.
struct RawTable {
    bool valid = false;
    quint32 scheme = 0;   // 0 clear, 1 Argon2id + XChaCha20
    QByteArray salt;      // 16 bytes at 0x28
    QByteArray nonceBase; // 24 bytes at 0x58
    quint32 recordLength = 0;
    // Per whole record: its nonce (the base with the slot and the write counter xored in) and its
    // body (the bytes after the 4-byte prefix, as stored).
    std::vector<std::pair<QByteArray, QByteArray>> records;
};

inline RawTable parse(const QByteArray &file)
{
    RawTable table;
    if (file.size() < HeaderSize || !file.startsWith("WEDB"))
        return table;
    table.scheme = u32At(file, 0x1C);
    table.salt = file.mid(0x28, 16);
    table.nonceBase = file.mid(0x58, 24);
    table.recordLength = u32At(file, 0x18);
    const quint32 fieldCount = u32At(file, 0x70);
    const qint64 first = HeaderSize + qint64(DescriptorSize) * fieldCount;
    if (table.recordLength < 4 || first > file.size())
        return table;
    for (qint64 at = first, slot = 0; at + table.recordLength <= file.size(); at += table.recordLength, ++slot) {
        const quint32 counter = u32At(file, int(at)) & 0x7FFFFFFFu;
        QByteArray nonce = table.nonceBase;
        for (int i = 0; i < 8; ++i)
            nonce[i] = char(nonce[i] ^ char(quint64(slot) >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            nonce[8 + i] = char(nonce[8 + i] ^ char(counter >> (8 * i)));
        table.records.emplace_back(nonce, file.mid(at + 4, table.recordLength - 4));
    }
    table.valid = true;
    return table;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a zip archive whose name ends in ".edb", by name, read with libzip.
inline QMap<QString, QByteArray> tablesInArchive(const QString &archivePath)
{
    QMap<QString, QByteArray> tables;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return tables;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        const QString name = QString::fromUtf8(stat.name);
        if (!name.endsWith(QStringLiteral(".edb")))
            continue;
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_file_t *entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (entry && zip_fread(entry, bytes.data(), stat.size) == zip_int64_t(stat.size))
            tables.insert(name, bytes);
        if (entry)
            zip_fclose(entry);
    }
    zip_close(archive);
    return tables;
}

// Nonces that carry two different bodies among `files` (name -> protected table bytes): each is a
// keystream used for two contents. Clear tables carry no keystream and are passed over.
inline QStringList reusedNonces(const QMap<QString, QByteArray> &files)
{
    QHash<QByteArray, std::pair<QString, QByteArray>> seen;
    QStringList reused;
    for (auto file = files.begin(); file != files.end(); ++file) {
        const RawTable table = parse(file.value());
        if (!table.valid || table.scheme == 0)
            continue;
        for (const auto &[nonce, body] : table.records) {
            const auto found = seen.constFind(nonce);
            if (found == seen.cend())
                seen.insert(nonce, {file.key(), body});
            else if (found->second != body)
                reused << found->first + QStringLiteral(" / ") + file.key();
        }
    }
    return reused;
}

} // namespace rawtable
