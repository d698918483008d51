#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

// Decrypted copies of a few runs ("blocks") of neighbouring records, so that reading records one
// at a time, forwards, backwards or hopping between a few places, costs one pread and one
// decryption per block rather than per record. Blocks start at multiples of recordsPerBlock(),
// so a backward walk hits the same block as a forward one. Holds at most Blocks x BlockBytes
// (about 128 KiB) whatever the table's size. Not thread-safe: the table's mutex guards it.
class RecordBlockCache {
public:
    static constexpr int Blocks = 4;
    static constexpr quint32 BlockBytes = 32 * 1024;

    explicit RecordBlockCache(quint32 recordLength = 1);

    quint32 recordsPerBlock() const { return m_recordsPerBlock; }
    quint64 blockStart(quint64 index) const { return index / m_recordsPerBlock * m_recordsPerBlock; }

    // The cached bytes of record `index` (0-based), or nullptr. The pointer is valid until the
    // next insert() or drop.
    uchar *find(quint64 index);

    // Takes the records first .. first + count - 1, in the clear, evicting the least recently
    // used block.
    void insert(quint64 first, QByteArray records);

    // Forgets the block holding `index` (its records changed in ways the cache does not track).
    void dropBlockOf(quint64 index);
    void clear();

private:
    struct Block {
        quint64 first = 0;
        quint64 count = 0; // 0: the slot is empty
        quint64 lastUse = 0;
        QByteArray records;
    };

    quint32 m_recordLength;
    quint32 m_recordsPerBlock;
    quint64 m_useClock = 0;
    std::array<Block, Blocks> m_blocks;
};
