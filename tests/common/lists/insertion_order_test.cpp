// insertionOrder against the insertion it stands for: each key put into a sorted key list by the
// bisection, the row list following; O(n^2), test sizes only. Long lists are simulated in parts
// on several threads: every count of parts must give the same order.

#include "common/lists/insertion_order.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<int> insertedOneByOne(const std::vector<int> &classOfRow)
{
    std::vector<int> keys;
    std::vector<int> rows;
    for (int r = 0; r < int(classOfRow.size()); ++r) {
        const int key = classOfRow[std::size_t(r)];
        const int n = int(keys.size());
        int place = 1; // 1-based
        if (n == 0 || key >= keys.back()) {
            place = n + 1;
        } else if (key <= keys.front()) {
            place = 1;
        } else {
            int lo = 1;
            int hi = n;
            while (lo < hi - 1) {
                const int mid = (lo + hi) / 2;
                const int other = keys[std::size_t(mid - 1)];
                if (key == other) {
                    lo = mid;
                    break;
                }
                if (key < other)
                    hi = mid;
                else
                    lo = mid;
            }
            place = lo + 1;
        }
        keys.insert(keys.begin() + (place - 1), key);
        rows.insert(rows.begin() + (place - 1), r);
    }
    return rows;
}

struct Case {
    const char *name;
    std::vector<int> classes;
    int classCount;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    std::mt19937 random(17);
    const auto draw = [&](int n, int classes) {
        std::vector<int> keys(static_cast<std::size_t>(n));
        for (int &key : keys)
            key = int(random() % unsigned(classes));
        return keys;
    };
    all.push_back({"few classes, long runs of ties", draw(3000, 4), 4});
    all.push_back({"days of a few years", draw(5000, 700), 700});
    all.push_back({"more classes than rows", draw(900, 5000), 5000});
    std::vector<int> rising;
    std::vector<int> falling;
    std::vector<int> same(1200, 3);
    for (int r = 0; r < 1500; ++r) {
        rising.push_back(r / 7);
        falling.push_back(300 - r / 5);
    }
    all.push_back({"rising: every key after the last", rising, 1500 / 7 + 1});
    all.push_back({"falling: every key before the first", falling, 301});
    all.push_back({"all equal", same, 4});
    // A part that begins with a new lowest or highest key, and one whose keys all lie between.
    std::vector<int> edges = draw(2400, 50);
    for (int &key : edges)
        key += 10;
    edges[800] = 0;
    edges[1600] = 99;
    edges[1601] = 0;
    all.push_back({"new extremes where parts begin", edges, 100});
    all.push_back({"one row", {5}, 6});
    return all;
}

TEST(InsertionOrderTest, EveryCountOfPartsGivesTheOrderOfInsertingOneByOne)
{
    for (const Case &c : cases()) {
        const std::vector<int> expected = insertedOneByOne(c.classes);
        for (const int parts : {0, 1, 2, 3, 8, 13}) {
            SCOPED_TRACE(testing::Message() << c.name << ", parts " << parts);
            EXPECT_EQ(insertionOrder(c.classes, c.classCount, parts), expected);
        }
    }
    EXPECT_TRUE(insertionOrder({}, 3, 4).empty());
}

} // namespace
