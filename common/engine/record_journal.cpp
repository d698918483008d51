#include "common/engine/record_journal.h"

#include "common/engine/table_header.h"

#include <QFile>
#include <QtEndian>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Entry layout (all integers little-endian); see docs/formats/edb.md. Format 1 holds one part,
// format 2 a count of parts, each with its own record, offset and length.
constexpr char JournalMagic[4] = {'W', 'J', 'N', 'L'};
constexpr quint32 SinglePartFormat = 1;
constexpr quint32 ManyPartsFormat = 2;
constexpr quint32 VersionAt = 4;
constexpr quint32 FileSizeAt = 8;
constexpr quint32 HeaderDigestAt = 16;
constexpr quint32 RecordAt = HeaderDigestAt + edb::JournalDigestSize;
constexpr quint32 OffsetAt = RecordAt + 4;
constexpr quint32 LengthAt = OffsetAt + 4;
constexpr quint32 BytesAt = LengthAt + 4;
// Format 2: the part count where format 1 has the record, then the parts.
constexpr quint32 PartCountAt = RecordAt;
constexpr quint32 PartsAt = PartCountAt + 4;
constexpr quint32 PartHeadSize = edb::JournalPartHeadSize;
constexpr quint32 ChecksumSize = 32;

static_assert(crypto_generichash_BYTES == ChecksumSize);

std::array<uchar, ChecksumSize> checksumOf(QByteArrayView bytes)
{
    std::array<uchar, ChecksumSize> sum{};
    crypto_generichash(sum.data(), sum.size(), reinterpret_cast<const uchar *>(bytes.data()),
                       quint64(bytes.size()), nullptr, 0);
    return sum;
}

void putPartHead(uchar *p, const JournalPart &part)
{
    qToLittleEndian<quint32>(part.record, p);
    qToLittleEndian<quint32>(part.offset, p + 4);
    qToLittleEndian<quint32>(quint32(part.bytes.size()), p + 8);
}

// Reads the part head at `at` of `in` and checks it against the record length; nothing when the
// part does not fit in `in` or in a record.
std::optional<JournalPart> partAt(const QByteArray &in, qsizetype at, quint32 recordLength)
{
    if (at + qsizetype(PartHeadSize) > in.size())
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(in.constData()) + at;
    JournalPart part;
    part.record = qFromLittleEndian<quint32>(p);
    part.offset = qFromLittleEndian<quint32>(p + 4);
    const quint32 length = qFromLittleEndian<quint32>(p + 8);
    if (length == 0 || part.record == 0 || quint64(part.offset) + length > recordLength
        || at + qsizetype(PartHeadSize) + qsizetype(length) > in.size())
        return std::nullopt;
    part.bytes = in.mid(at + qsizetype(PartHeadSize), qsizetype(length));
    return part;
}

} // namespace

JournalIdentity JournalIdentity::of(QByteArrayView headerAndDescriptors, quint64 fileSize)
{
    QByteArray image = headerAndDescriptors.toByteArray();
    if (image.size() >= qsizetype(edb::EngineFlagsOffset + 4))
        std::memset(image.data() + edb::EngineFlagsOffset, 0, 4);
    JournalIdentity identity;
    identity.fileSize = fileSize;
    crypto_generichash(identity.headerDigest.data(), identity.headerDigest.size(),
                       reinterpret_cast<const uchar *>(image.constData()), quint64(image.size()), nullptr, 0);
    return identity;
}

QString RecordJournal::pathFor(const QString &tablePath)
{
    return tablePath + QStringLiteral("-journal");
}

RecordJournal::RecordJournal(QString tablePath)
    : m_tablePath(std::move(tablePath))
{
}

RecordJournal::~RecordJournal()
{
    // A pending entry (a write that failed half-way) is left for the next open to replay.
    if (m_file.isOpen() && !m_pending) {
        m_file = TableFile();
        remove(m_tablePath);
    }
}

bool RecordJournal::write(const JournalIdentity &identity, const JournalEntry &entry)
{
    if (entry.parts.empty())
        return false;
    encode(identity, entry, m_buffer);
    return writeEncoded(m_buffer);
}

void RecordJournal::encode(const JournalIdentity &identity, const JournalEntry &entry, QByteArray &out)
{
    out.clear();
    if (entry.parts.empty())
        return;
    const bool single = entry.parts.size() == 1;
    qsizetype body = single ? qsizetype(BytesAt) : qsizetype(PartsAt);
    for (const JournalPart &part : entry.parts)
        body += part.bytes.size() + (single ? 0 : qsizetype(PartHeadSize));
    // Every byte is set below.
    out.resize(body + qsizetype(ChecksumSize));
    auto *p = reinterpret_cast<uchar *>(out.data());
    std::memcpy(p, JournalMagic, sizeof JournalMagic);
    qToLittleEndian<quint32>(single ? SinglePartFormat : ManyPartsFormat, p + VersionAt);
    qToLittleEndian<quint64>(identity.fileSize, p + FileSizeAt);
    std::memcpy(p + HeaderDigestAt, identity.headerDigest.data(), identity.headerDigest.size());
    if (single) {
        // The first format: record, offset and length where the second has its part count.
        putPartHead(p + RecordAt, entry.parts.front());
        std::memcpy(p + BytesAt, entry.parts.front().bytes.constData(), size_t(entry.parts.front().bytes.size()));
    } else {
        qToLittleEndian<quint32>(quint32(entry.parts.size()), p + PartCountAt);
        uchar *at = p + PartsAt;
        for (const JournalPart &part : entry.parts) {
            putPartHead(at, part);
            std::memcpy(at + PartHeadSize, part.bytes.constData(), size_t(part.bytes.size()));
            at += PartHeadSize + quint32(part.bytes.size());
        }
    }
    const auto sum = checksumOf(QByteArrayView(out).first(body));
    std::memcpy(p + body, sum.data(), sum.size());
}

bool RecordJournal::writeEncoded(const QByteArray &encoded)
{
    if (encoded.isEmpty())
        return false;
    if (!m_file.isOpen()) {
        int error = 0;
        m_file = TableFile::openOrCreate(pathFor(m_tablePath), 0600, error);
        if (!m_file.isOpen())
            return false;
    }
    // From here on a kill may leave a complete entry behind: count it as pending until retired.
    m_pending = true;
    return m_file.writeAt(encoded.constData(), quint64(encoded.size()), 0);
}

bool RecordJournal::retire()
{
    static constexpr char Spent[sizeof JournalMagic] = {};
    if (!m_file.writeAt(Spent, sizeof Spent, 0))
        return false;
    m_pending = false;
    return true;
}

std::optional<JournalEntry> RecordJournal::readComplete(const QString &tablePath, const JournalIdentity &identity,
                                                       quint32 recordLength)
{
    int error = 0;
    const TableFile file = TableFile::openExisting(pathFor(tablePath), false, error);
    if (!file.isOpen() || !file.isRegularFile())
        return std::nullopt;
    const qint64 size = file.size();
    if (size < qint64(BytesAt + ChecksumSize))
        return std::nullopt;
    // A spent entry may be followed by the tail of a longer earlier one: the entry's own
    // lengths say where it ends, not the file's size.
    QByteArray in(qsizetype(std::min<quint64>(quint64(size), edb::JournalMaxEntryBytes)), '\0');
    const qint64 got = file.readAt(in.data(), quint64(in.size()), 0);
    if (got != in.size())
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(in.constData());
    if (std::memcmp(p, JournalMagic, sizeof JournalMagic) != 0)
        return std::nullopt;
    const quint32 format = qFromLittleEndian<quint32>(p + VersionAt);
    JournalEntry entry;
    qsizetype body = 0;
    if (format == SinglePartFormat) {
        std::optional<JournalPart> part = partAt(in, RecordAt, recordLength);
        if (!part)
            return std::nullopt;
        body = qsizetype(BytesAt) + part->bytes.size();
        entry.parts.push_back(std::move(*part));
    } else if (format == ManyPartsFormat) {
        const quint32 count = qFromLittleEndian<quint32>(p + PartCountAt);
        // Each part takes at least its head and one byte.
        if (count == 0 || quint64(count) * (PartHeadSize + 1) > quint64(in.size()))
            return std::nullopt;
        entry.parts.reserve(count);
        qsizetype at = PartsAt;
        for (quint32 i = 0; i < count; ++i) {
            std::optional<JournalPart> part = partAt(in, at, recordLength);
            if (!part)
                return std::nullopt;
            at += qsizetype(PartHeadSize) + part->bytes.size();
            entry.parts.push_back(std::move(*part));
        }
        body = at;
    } else {
        return std::nullopt;
    }
    if (in.size() < body + qsizetype(ChecksumSize))
        return std::nullopt;
    const auto sum = checksumOf(QByteArrayView(in).first(body));
    if (sodium_memcmp(sum.data(), p + body, ChecksumSize) != 0)
        return std::nullopt;
    JournalIdentity stored;
    stored.fileSize = qFromLittleEndian<quint64>(p + FileSizeAt);
    std::memcpy(stored.headerDigest.data(), p + HeaderDigestAt, stored.headerDigest.size());
    if (!(stored == identity))
        return std::nullopt;
    return entry;
}

bool RecordJournal::remove(const QString &tablePath)
{
    const QByteArray native = QFile::encodeName(pathFor(tablePath));
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}
