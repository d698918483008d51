#pragma once

#include <deque>
#include <functional>

// Keeps the operations of one list in the order they were asked for: an operation runs at once
// while none of the list's jobs is on its way, otherwise after they have all been delivered.
// A job counts from jobStarted() until its delivery calls jobDelivered().
//
// Thread rules: UI thread only.
class ListJobOrder {
public:
    void whenIdle(std::function<void()> operation);
    void jobStarted() { ++m_jobsInFlight; }
    void jobDelivered();
    bool isIdle() const { return m_jobsInFlight == 0; }

private:
    int m_jobsInFlight = 0;
    std::deque<std::function<void()>> m_waiting;
};
