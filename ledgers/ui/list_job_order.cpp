#include "ledgers/ui/list_job_order.h"

void ListJobOrder::whenIdle(std::function<void()> operation)
{
    if (m_jobsInFlight == 0)
        operation();
    else
        m_waiting.push_back(std::move(operation));
}

void ListJobOrder::jobDelivered()
{
    --m_jobsInFlight;
    // An operation may start a job of its own; the rest wait for that one in turn.
    while (m_jobsInFlight == 0 && !m_waiting.empty()) {
        std::function<void()> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        next();
    }
}
