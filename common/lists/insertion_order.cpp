#include "common/lists/insertion_order.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace {

// Counts over positions 0..size-1 with prefix sums and "k-th counted position" in O(log size).
class FenwickTree {
public:
    explicit FenwickTree(int size, bool allOnes = false)
        : m_tree(std::size_t(size) + 1, 0)
    {
        if (allOnes) {
            for (int i = 1; i <= size; ++i)
                m_tree[std::size_t(i)] = i & -i;
        }
    }

    void add(int position, int delta)
    {
        const int size = int(m_tree.size()) - 1;
        for (int i = position + 1; i <= size; i += i & -i)
            m_tree[std::size_t(i)] += delta;
    }

    // Sum over positions 0..end-1.
    int prefix(int end) const
    {
        int sum = 0;
        for (int i = end; i > 0; i -= i & -i)
            sum += m_tree[std::size_t(i)];
        return sum;
    }

    // The position at which the running sum first reaches k (k >= 1 and at most the total).
    int kth(int k) const
    {
        const int size = int(m_tree.size()) - 1;
        int position = 0;
        for (int step = int(std::bit_floor(unsigned(size))); step > 0; step >>= 1) {
            const int next = position + step;
            if (next <= size && m_tree[std::size_t(next)] < k) {
                position = next;
                k -= m_tree[std::size_t(next)];
            }
        }
        return position;
    }

private:
    std::vector<int> m_tree;
};

// Index among the keys of its own class at which the key of each row is inserted (0 = in front
// of all equal keys already in the list, E = after all of them).
std::vector<int> slotsAmongEqualKeys(std::span<const int> classOfRow, int classCount)
{
    const int n = int(classOfRow.size());
    std::vector<int> slots(std::size_t(n), 0);
    std::vector<int> equalCount(std::size_t(classCount), 0);
    FenwickTree present(classCount);
    int minClass = INT_MAX;
    int maxClass = INT_MIN;
    for (int i = 0; i < n; ++i) {
        // i keys are in the list, at 1-based places 1..i; this class's keys hold L+1..L+E.
        const int c = classOfRow[std::size_t(i)];
        const int equal = equalCount[std::size_t(c)];
        int slot = 0;
        if (i == 0 || c >= maxClass) {
            slot = equal;
        } else if (c <= minClass) {
            slot = 0;
        } else {
            const int less = present.prefix(c);
            int lo = 1;
            int hi = i;
            while (lo < hi - 1) {
                const int mid = lo + (hi - lo) / 2;
                if (mid <= less) {
                    lo = mid;
                } else if (mid <= less + equal) {
                    lo = mid;
                    break;
                } else {
                    hi = mid;
                }
            }
            // The key goes to place lo + 1: after the (lo - L)-th equal key, or, with no equal
            // key met, right after the smaller ones (then lo == L).
            slot = lo - less;
        }
        slots[std::size_t(i)] = slot;
        present.add(c, 1);
        ++equalCount[std::size_t(c)];
        minClass = std::min(minClass, c);
        maxClass = std::max(maxClass, c);
    }
    return slots;
}

// Writes the rows of one class into `out` in their final order. rows[t] was inserted at index
// slots[t] among the t rows of the class inserted before it. Working backwards, each row takes
// the slots[t]-th of the places that rows inserted earlier still leave free.
void placeGroup(std::span<const int> rows, std::span<const int> slots, int *out)
{
    const int m = int(rows.size());
    bool appended = true;
    bool prepended = true;
    for (int t = 0; t < m; ++t) {
        appended = appended && slots[std::size_t(t)] == t;
        prepended = prepended && slots[std::size_t(t)] == 0;
    }
    if (appended) {
        std::copy(rows.begin(), rows.end(), out);
        return;
    }
    if (prepended) {
        std::reverse_copy(rows.begin(), rows.end(), out);
        return;
    }
    FenwickTree freePlaces(m, true);
    for (int t = m - 1; t >= 0; --t) {
        const int place = freePlaces.kth(slots[std::size_t(t)] + 1);
        out[place] = rows[std::size_t(t)];
        freePlaces.add(place, -1);
    }
}

} // namespace

std::vector<int> insertionOrder(std::span<const int> classOfRow, int classCount)
{
    const int n = int(classOfRow.size());
    if (n == 0 || classCount <= 0)
        return {};
    const std::vector<int> slots = slotsAmongEqualKeys(classOfRow, classCount);

    // Bucket the rows by class, keeping insertion order inside each class.
    std::vector<int> groupStart(std::size_t(classCount) + 1, 0);
    for (const int c : classOfRow)
        ++groupStart[std::size_t(c) + 1];
    for (int c = 0; c < classCount; ++c)
        groupStart[std::size_t(c) + 1] += groupStart[std::size_t(c)];
    const auto rowCount = std::size_t(n);
    std::vector<int> groupRows(rowCount);
    std::vector<int> groupSlots(rowCount);
    std::vector<int> fill(groupStart.begin(), groupStart.end() - 1);
    for (int r = 0; r < n; ++r) {
        const int at = fill[std::size_t(classOfRow[std::size_t(r)])]++;
        groupRows[std::size_t(at)] = r;
        groupSlots[std::size_t(at)] = slots[std::size_t(r)];
    }

    std::vector<int> order(rowCount);
    for (int c = 0; c < classCount; ++c) {
        const auto begin = std::size_t(groupStart[std::size_t(c)]);
        const auto size = std::size_t(groupStart[std::size_t(c) + 1]) - begin;
        if (size == 0)
            continue;
        placeGroup(std::span<const int>(groupRows).subspan(begin, size),
                   std::span<const int>(groupSlots).subspan(begin, size), order.data() + begin);
    }
    return order;
}
