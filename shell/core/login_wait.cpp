#include "shell/core/login_wait.h"

#include <array>
#include <utility>

int firstLoadWaitMs(int salesRecordCount)
{
    // (records below which the wait applies, wait)
    static constexpr std::array<std::pair<int, int>, 8> steps = {{
        {100, 100}, {200, 300}, {400, 500}, {800, 1000},
        {1200, 1500}, {2000, 2000}, {3000, 2500}, {4000, 3000},
    }};
    for (const auto &[below, waitMs] : steps) {
        if (salesRecordCount < below)
            return waitMs;
    }
    return 3500;
}
