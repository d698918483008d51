/*
 * Rounds load progress down to whole steps and passes a step on only when it is new and either the
 * interval has run out or it is the final step.
 */
#include "ledgers/core/load_progress_throttle.h"

#include <algorithm>

namespace {

constexpr int StepRecords = 5;

int stepOf(int records)
{
    // Rounds down to a multiple of StepRecords: 23 records give step 20, and 4 give 0.
    return records - records % StepRecords;
}

} // namespace

LoadProgressThrottle::LoadProgressThrottle(int total, int minIntervalMs)
    : m_finalStep(stepOf(std::max(total, 0))), m_minIntervalMs(std::max(minIntervalMs, 0))
{
    m_sinceShown.start();
}

std::optional<int> LoadProgressThrottle::advance(int done)
{
    // Clamps to the final step, so a count past the total still reports the last step only once.
    const int step = std::min(stepOf(std::max(done, 0)), m_finalStep);
    if (step <= m_lastStep)
        return std::nullopt;
    if (step != m_finalStep && m_sinceShown.elapsed() < m_minIntervalMs)
        return std::nullopt;
    m_lastStep = step;
    m_sinceShown.restart();
    return step;
}
