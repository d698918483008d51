#include "common/lists/insertion_order.h"

#include "common/lists/parallel_parts.h"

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

// Rows at least this many per part before the insertions are simulated on several threads, and
// classes at most this many: each part keeps a count per class.
constexpr std::size_t RowsPerPart = 1 << 17;
constexpr int MostClassesForParts = 1 << 16;

// The rows bucketed by class, each class's rows in insertion order (groupRows), with the index
// among the keys of its own class at which each was inserted (groupSlots: 0 = in front of all
// equal keys already in the list, E = after all of them); groupStart[c] is where class c begins.
struct Groups {
    std::vector<int> groupStart;
    UninitializedVector<int> groupRows;
    UninitializedVector<int> groupSlots;
};

// The bisection's place for the key of row i (i keys in the list, at 1-based places 1..i) among
// the `equal` keys of its class, given the `less` keys of lower classes and the lowest and highest
// classes in the list.
int slotAmongEqualKeys(int i, int c, int less, int equal, int minClass, int maxClass)
{
    if (i == 0 || c >= maxClass)
        return equal;
    if (c <= minClass)
        return 0;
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
    // The key goes to place lo + 1: after the (lo - L)-th equal key, or, with no equal key met,
    // right after the smaller ones (then lo == L).
    return lo - less;
}

// The rows are cut into parts. What a row's insertion depends on (the counts of smaller and equal
// keys before it, the lowest and highest class so far) is the sum of what its own part holds
// before it and what the parts before hold, so every part simulates its insertions on its own
// once the counts per class of each part are known.
Groups groupsOf(std::span<const int> classOfRow, int classCount, int parts)
{
    const std::size_t n = classOfRow.size();
    const auto classes = std::size_t(classCount);

    // Per part: its count per class, lowest and highest class.
    const auto partCount = std::size_t(parts);
    std::vector<std::vector<int>> counts(partCount);
    std::vector<int> partMin(partCount, INT_MAX);
    std::vector<int> partMax(partCount, INT_MIN);
    runInParts(n, parts, [&](int p, std::size_t first, std::size_t end) {
        std::vector<int> &count = counts[std::size_t(p)];
        count.assign(classes, 0);
        int lowest = INT_MAX;
        int highest = INT_MIN;
        for (std::size_t r = first; r < end; ++r) {
            const int c = classOfRow[r];
            ++count[std::size_t(c)];
            lowest = std::min(lowest, c);
            highest = std::max(highest, c);
        }
        partMin[std::size_t(p)] = lowest;
        partMax[std::size_t(p)] = highest;
    });

    // From here on counts[p][c] holds the rows of class c in the parts before p.
    Groups groups;
    groups.groupStart.assign(classes + 1, 0);
    {
        std::vector<int> running(classes, 0);
        for (int p = 0; p < parts; ++p) {
            std::vector<int> &count = counts[std::size_t(p)];
            for (std::size_t c = 0; c < classes; ++c) {
                const int here = count[c];
                count[c] = running[c];
                running[c] += here;
            }
        }
        for (std::size_t c = 0; c < classes; ++c)
            groups.groupStart[c + 1] = groups.groupStart[c] + running[c];
    }

    groups.groupRows.resize(n);
    groups.groupSlots.resize(n);
    runInParts(n, parts, [&](int p, std::size_t first, std::size_t end) {
        std::vector<int> &equalCount = counts[std::size_t(p)]; // grows into the count up to each row
        // Rows of lower classes in the parts before, per class: a prefix over the counts.
        FenwickTree present(classCount);
        for (std::size_t c = 0; c < classes; ++c) {
            if (equalCount[c] != 0)
                present.add(int(c), equalCount[c]);
        }
        int minClass = INT_MAX;
        int maxClass = INT_MIN;
        for (int q = 0; q < p; ++q) {
            minClass = std::min(minClass, partMin[std::size_t(q)]);
            maxClass = std::max(maxClass, partMax[std::size_t(q)]);
        }
        for (std::size_t r = first; r < end; ++r) {
            const int c = classOfRow[r];
            const int equal = equalCount[std::size_t(c)];
            const int slot = slotAmongEqualKeys(int(r), c, present.prefix(c), equal, minClass, maxClass);
            const auto at = std::size_t(groups.groupStart[std::size_t(c)] + equal);
            groups.groupRows[at] = int(r);
            groups.groupSlots[at] = slot;
            present.add(c, 1);
            ++equalCount[std::size_t(c)];
            minClass = std::min(minClass, c);
            maxClass = std::max(maxClass, c);
        }
    });
    return groups;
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

std::vector<int> insertionOrder(std::span<const int> classOfRow, int classCount, int parts)
{
    const std::size_t n = classOfRow.size();
    if (n == 0 || classCount <= 0)
        return {};
    if (parts <= 0)
        parts = classCount <= MostClassesForParts ? partsFor(n, RowsPerPart) : 1;
    parts = int(std::min<std::size_t>(std::size_t(parts), n));
    const Groups groups = groupsOf(classOfRow, classCount, parts);

    // Each class's rows find their places on their own: the classes are shared out among parts
    // of about equal row counts.
    std::vector<int> order(n);
    runInParts(n, parts, [&](int, std::size_t first, std::size_t end) {
        // The classes whose rows begin in first..end-1.
        const auto begins = [&](std::size_t row) {
            return std::size_t(std::lower_bound(groups.groupStart.begin(), groups.groupStart.end() - 1, int(row))
                               - groups.groupStart.begin());
        };
        for (std::size_t c = begins(first); c < begins(end); ++c) {
            const auto begin = std::size_t(groups.groupStart[c]);
            const auto size = std::size_t(groups.groupStart[c + 1]) - begin;
            if (size == 0)
                continue;
            placeGroup(std::span<const int>(groups.groupRows).subspan(begin, size),
                       std::span<const int>(groups.groupSlots).subspan(begin, size), order.data() + begin);
        }
    });
    return order;
}
