#include "common/engine/record_key_index.h"

void RecordKeyIndex::add(int record, QByteArrayView key)
{
    // Keys up to 15 bytes (系统编码 has 10) stay inside std::string: no allocation here.
    const auto [it, inserted] = m_entries.try_emplace(std::string(view(key)), Entry{record, 1});
    if (inserted)
        return;
    Entry &entry = it->second;
    ++entry.holders;
    if (entry.lowest != 0 && record < entry.lowest)
        entry.lowest = record;
}

void RecordKeyIndex::remove(int record, QByteArrayView key)
{
    auto it = m_entries.find(view(key));
    if (it == m_entries.end())
        return;
    Entry &entry = it->second;
    if (--entry.holders <= 0) {
        m_entries.erase(it);
        return;
    }
    if (entry.lowest == record)
        entry.lowest = 0;
}

int RecordKeyIndex::lowest(QByteArrayView key) const
{
    const auto it = m_entries.find(view(key));
    if (it == m_entries.end())
        return 0;
    return it->second.lowest == 0 ? Unknown : it->second.lowest;
}

int RecordKeyIndex::holders(QByteArrayView key) const
{
    const auto it = m_entries.find(view(key));
    return it == m_entries.end() ? 0 : it->second.holders;
}

void RecordKeyIndex::setLowest(QByteArrayView key, int record)
{
    const auto it = m_entries.find(view(key));
    if (it != m_entries.end())
        it->second.lowest = record;
}
