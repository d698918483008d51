#pragma once

#include <QElapsedTimer>

#include <optional>

// Thins the progress of a load to what a status bar can show. Progress is counted in steps of
// 5 records (5, 10, 15, ...); a step is passed on at most once per interval, except the last
// step of the load (the largest multiple of 5 not above the total), which is always passed on.
// A load of fewer than 5 records shows no step.
class LoadProgressThrottle {
public:
    LoadProgressThrottle(int total, int minIntervalMs);

    // The step to show now that `done` records are loaded, or nothing.
    std::optional<int> advance(int done);

    int lastStep() const { return m_lastStep; }

private:
    int m_finalStep;
    int m_minIntervalMs;
    int m_lastStep = 0;
    QElapsedTimer m_sinceShown;
};
