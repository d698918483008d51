#include "common/ui/job_progress.h"

#include "common/ui/status_reporter.h"

#include <QMetaObject>

#include <mutex>

struct JobProgress::State {
    StatusReporter *target = nullptr;    // fixed at construction; only posted to from workers
    QPointer<StatusReporter> reporter;   // read on the UI thread only
    std::mutex mutex;
    QString text;
    QString plainMessage; // shown instead of progress when set after the last report
    int step = 0;
    int total = 0;
    bool hasProgress = false;
    bool updateQueued = false;
};

JobProgress::JobProgress(StatusReporter *reporter)
    : m_state(std::make_shared<State>())
{
    m_state->target = reporter;
    m_state->reporter = reporter;
}

void JobProgress::setText(const QString &text)
{
    std::lock_guard lock(m_state->mutex);
    m_state->text = text;
}

void JobProgress::report(int step, int total)
{
    bool queue = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->step = step;
        m_state->total = total;
        m_state->hasProgress = true;
        m_state->plainMessage.clear();
        queue = !std::exchange(m_state->updateQueued, true);
    }
    if (queue)
        applyLatest(m_state);
}

void JobProgress::showMessage(const QString &text)
{
    bool queue = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->plainMessage = text;
        m_state->hasProgress = false;
        queue = !std::exchange(m_state->updateQueued, true);
    }
    if (queue)
        applyLatest(m_state);
}

void JobProgress::applyLatest(const std::shared_ptr<State> &state)
{
    StatusReporter *reporter = state->target;
    if (!reporter) {
        std::lock_guard lock(state->mutex);
        state->updateQueued = false;
        return;
    }
    // Queued even when called on the UI thread, so the caller never re-enters widget code.
    QMetaObject::invokeMethod(
        reporter,
        [state] {
            QString text;
            QString plain;
            int step = 0;
            int total = 0;
            bool progress = false;
            {
                std::lock_guard lock(state->mutex);
                state->updateQueued = false;
                text = state->text;
                plain = state->plainMessage;
                step = state->step;
                total = state->total;
                progress = state->hasProgress;
            }
            if (!state->reporter)
                return;
            if (progress)
                state->reporter->showProgress(text, step, total);
            else
                state->reporter->showMessage(plain);
        },
        Qt::QueuedConnection);
}
