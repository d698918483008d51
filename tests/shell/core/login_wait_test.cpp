#include "shell/core/login_wait.h"

#include <gtest/gtest.h>

TEST(LoginWaitTest, WaitGrowsWithTheSalesRecordCountAtEveryBound)
{
    const std::pair<int, int> cases[] = {
        {0, 100},     {99, 100},    {100, 300},   {150, 300},   {199, 300},   {200, 500},
        {399, 500},   {400, 1000},  {799, 1000},  {800, 1500},  {1199, 1500}, {1200, 2000},
        {1999, 2000}, {2000, 2500}, {2999, 2500}, {3000, 3000}, {3999, 3000}, {4000, 3500},
        {250000, 3500},
    };
    for (const auto &[records, waitMs] : cases)
        EXPECT_EQ(firstLoadWaitMs(records), waitMs) << records << " records";
}
