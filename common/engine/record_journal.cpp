#include "common/engine/record_journal.h"

#include "common/engine/table_header.h"

#include <QFile>
#include <QtEndian>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Entry layout (all integers little-endian); see docs/formats/edb.md.
constexpr char JournalMagic[4] = {'W', 'J', 'N', 'L'};
constexpr quint32 JournalVersion = 1;
constexpr quint32 VersionAt = 4;
constexpr quint32 FileSizeAt = 8;
constexpr quint32 HeaderDigestAt = 16;
constexpr quint32 RecordAt = HeaderDigestAt + edb::JournalDigestSize;
constexpr quint32 OffsetAt = RecordAt + 4;
constexpr quint32 LengthAt = OffsetAt + 4;
constexpr quint32 BytesAt = LengthAt + 4;
constexpr quint32 ChecksumSize = 32;

static_assert(crypto_generichash_BYTES == ChecksumSize);

std::array<uchar, ChecksumSize> checksumOf(QByteArrayView bytes)
{
    std::array<uchar, ChecksumSize> sum{};
    crypto_generichash(sum.data(), sum.size(), reinterpret_cast<const uchar *>(bytes.data()),
                       quint64(bytes.size()), nullptr, 0);
    return sum;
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
    if (!m_file.isOpen()) {
        int error = 0;
        m_file = TableFile::openOrCreate(pathFor(m_tablePath), 0600, error);
        if (!m_file.isOpen())
            return false;
    }
    QByteArray out(qsizetype(BytesAt) + entry.bytes.size() + qsizetype(ChecksumSize), '\0');
    auto *p = reinterpret_cast<uchar *>(out.data());
    std::memcpy(p, JournalMagic, sizeof JournalMagic);
    qToLittleEndian<quint32>(JournalVersion, p + VersionAt);
    qToLittleEndian<quint64>(identity.fileSize, p + FileSizeAt);
    std::memcpy(p + HeaderDigestAt, identity.headerDigest.data(), identity.headerDigest.size());
    qToLittleEndian<quint32>(entry.record, p + RecordAt);
    qToLittleEndian<quint32>(entry.offset, p + OffsetAt);
    qToLittleEndian<quint32>(quint32(entry.bytes.size()), p + LengthAt);
    std::memcpy(p + BytesAt, entry.bytes.constData(), size_t(entry.bytes.size()));
    const qsizetype body = qsizetype(BytesAt) + entry.bytes.size();
    const auto sum = checksumOf(QByteArrayView(out).first(body));
    std::memcpy(p + body, sum.data(), sum.size());
    // From here on a kill may leave a complete entry behind: count it as pending until retired.
    m_pending = true;
    return m_file.writeAt(out.constData(), quint64(out.size()), 0);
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
    const quint64 largest = quint64(BytesAt) + recordLength + ChecksumSize;
    if (size < qint64(BytesAt + ChecksumSize))
        return std::nullopt;
    QByteArray in(qsizetype(std::min<quint64>(quint64(size), largest)), '\0');
    const qint64 got = file.readAt(in.data(), quint64(in.size()), 0);
    if (got != in.size())
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(in.constData());
    if (std::memcmp(p, JournalMagic, sizeof JournalMagic) != 0
        || qFromLittleEndian<quint32>(p + VersionAt) != JournalVersion)
        return std::nullopt;
    JournalEntry entry;
    entry.record = qFromLittleEndian<quint32>(p + RecordAt);
    entry.offset = qFromLittleEndian<quint32>(p + OffsetAt);
    const quint32 length = qFromLittleEndian<quint32>(p + LengthAt);
    if (length == 0 || entry.record == 0 || quint64(entry.offset) + length > recordLength)
        return std::nullopt;
    const qsizetype body = qsizetype(BytesAt) + qsizetype(length);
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
    entry.bytes = in.mid(BytesAt, qsizetype(length));
    return entry;
}

bool RecordJournal::remove(const QString &tablePath)
{
    const QByteArray native = QFile::encodeName(pathFor(tablePath));
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}
