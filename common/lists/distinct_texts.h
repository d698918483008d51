#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <vector>

// Gives each distinct byte text a dense id, 0, 1, 2, ... in order of first appearance, so that
// work per text (parsing, collation keys) runs once per distinct text instead of once per row.
// Holds views only: the bytes must stay put while the object is used.
class DistinctTexts {
public:
    explicit DistinctTexts(std::size_t expectedTexts = 0);

    // The id of `text`, a new one when it was not seen before.
    int idOf(QByteArrayView text);
    int size() const { return int(m_texts.size()); }
    QByteArrayView text(int id) const { return m_texts[std::size_t(id)]; }

private:
    void grow();

    std::vector<QByteArrayView> m_texts;
    std::vector<std::size_t> m_hashes;
    // Open addressing with linear probing: ids, -1 for an empty slot; size a power of two.
    std::vector<int> m_slots;
};
