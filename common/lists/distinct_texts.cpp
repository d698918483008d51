#include "common/lists/distinct_texts.h"

#include <QHashFunctions>

#include <bit>

DistinctTexts::DistinctTexts(std::size_t expectedTexts)
    // Sized for the expected texts at half load, but small at first: a column of few distinct
    // values in a large list should not cost a table the size of the list.
    : m_slots(std::bit_ceil(std::max<std::size_t>(64, std::min<std::size_t>(expectedTexts, 4096) * 2)), -1)
{
}

int DistinctTexts::idOf(QByteArrayView text)
{
    const std::size_t hash = qHash(text);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const int id = m_slots[i];
        if (id < 0) {
            const int newId = int(m_texts.size());
            m_slots[i] = newId;
            m_texts.push_back(text);
            m_hashes.push_back(hash);
            if (m_texts.size() * 2 > m_slots.size())
                grow();
            return newId;
        }
        if (m_hashes[std::size_t(id)] == hash && m_texts[std::size_t(id)] == text)
            return id;
    }
}

void DistinctTexts::grow()
{
    m_slots.assign(m_slots.size() * 2, -1);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t id = 0; id < m_texts.size(); ++id) {
        std::size_t i = m_hashes[id] & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = int(id);
    }
}
