#include "common/engine/record_block_cache.h"

#include <algorithm>

RecordBlockCache::RecordBlockCache(quint32 recordLength)
    : m_recordLength(std::max<quint32>(recordLength, 1)),
      m_recordsPerBlock(std::max<quint32>(BlockBytes / m_recordLength, 1))
{
}

uchar *RecordBlockCache::find(quint64 index)
{
    for (Block &block : m_blocks) {
        if (block.count != 0 && index >= block.first && index - block.first < block.count) {
            block.lastUse = ++m_useClock;
            return reinterpret_cast<uchar *>(block.records.data())
                + (index - block.first) * m_recordLength;
        }
    }
    return nullptr;
}

void RecordBlockCache::insert(quint64 first, QByteArray records)
{
    const quint64 count = quint64(records.size()) / m_recordLength;
    if (count == 0)
        return;
    dropBlockOf(first);
    Block *victim = &m_blocks[0];
    for (Block &block : m_blocks) {
        if (block.count == 0) {
            victim = &block;
            break;
        }
        if (block.lastUse < victim->lastUse)
            victim = &block;
    }
    victim->first = first;
    victim->count = count;
    victim->lastUse = ++m_useClock;
    victim->records = std::move(records);
}

void RecordBlockCache::dropBlockOf(quint64 index)
{
    for (Block &block : m_blocks) {
        if (block.count != 0 && index >= block.first && index - block.first < block.count) {
            block.count = 0;
            block.records.clear();
        }
    }
}

void RecordBlockCache::clear()
{
    for (Block &block : m_blocks) {
        block.count = 0;
        block.records.clear();
    }
}
