/*
 * Checks that DistinctTexts gives ids 0, 1, 2, … in first-seen order to 20001 distinct texts, the
 * empty one included. It also checks that later lookups through separate copies return the same
 * ids and texts.
 */
#include "common/lists/distinct_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DistinctTexts, IdsStayDenseAndStableWhileTheTableGrows)
{
    std::vector<std::string> texts;
    // 7919 shares no factor with 20000, so i * 7919 % 20000 hits every value from 0 to 19999 once.
    // The texts are therefore all distinct and arrive scrambled.
    for (int i = 0; i < 20000; ++i)
        texts.push_back(std::to_string(i * 7919 % 20000));
    texts.push_back(std::string());
    DistinctTexts distinct;
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(distinct.idOf(QByteArrayView(texts[i].data(), qsizetype(texts[i].size()))), int(i));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Looking up through a fresh copy shows that ids follow the bytes, not the address of the
        // first text seen.
        const std::string copy = texts[i];
        ASSERT_EQ(distinct.idOf(QByteArrayView(copy.data(), qsizetype(copy.size()))), int(i));
        ASSERT_EQ(distinct.text(int(i)), QByteArrayView(copy.data(), qsizetype(copy.size())));
    }
    EXPECT_EQ(distinct.size(), int(texts.size()));
}
