#pragma once

#include "common/ui/job_progress.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class StatusReporter;

// What a running job may use on its worker thread.
class JobContext {
public:
    explicit JobContext(JobProgress progress)
        : m_progress(std::move(progress))
    {
    }

    // Coalesced: call it for every record if that is convenient.
    void progress(int step, int total) { m_progress.report(step, total); }
    void setProgressText(const QString &text) { m_progress.setText(text); }
    void showMessage(const QString &text) { m_progress.showMessage(text); }
    JobProgress &progressReporter() { return m_progress; }

private:
    JobProgress m_progress;
};

// Runs table work on a worker thread and hands the result back on the UI thread.
//
//     runner.run([table](JobContext &job) { ...; job.progress(i, n); return rows; },
//                [this](RowStore rows) { m_model->setRows(std::move(rows)); });
//
// Jobs run one at a time, in the order they were started: the engine is used by one job per
// account at a time, so record numbers a job holds stay valid. `work` runs on the worker and
// must not touch widgets; `done` runs on the UI thread after the work, with the work's result.
// A runner that is destroyed waits for the work in progress and drops the deliveries still due.
//
// Thread rules: run(), isIdle() and waitForIdle() on the UI thread only.
class JobRunner : public QObject {
    Q_OBJECT

public:
    explicit JobRunner(StatusReporter *reporter = nullptr, QObject *parent = nullptr);
    ~JobRunner() override;

    template <typename Work, typename Done>
    void run(Work work, Done done);

    template <typename Work>
    void run(Work work)
    {
        run(std::move(work), [](auto &&...) {});
    }

    bool isIdle() const { return m_pending == 0; }
    int pendingJobs() const { return m_pending; }

    // Test hook: runs the event loop until every started job has been delivered, or until
    // `timeoutMs` has passed. True when idle.
    bool waitForIdle(int timeoutMs = 30000);

    // Waits for the worker without delivering anything more; the runner accepts no further jobs.
    void shutDown();

signals:
    // Every started job has run and been delivered.
    void idle();
    // shutDown() has begun and is about to wait for the work in progress (UI thread).
    void shuttingDown();

private:
    // The work part returns the delivery to run on the UI thread.
    using Delivery = std::function<void()>;
    using Job = std::function<Delivery(JobContext &)>;
    void start(Job job);
    void finishOne();

    StatusReporter *m_reporter = nullptr;
    QThreadPool m_pool;
    int m_pending = 0;
    bool m_shutDown = false;
};

template <typename Work, typename Done>
void JobRunner::run(Work work, Done done)
{
    using Result = std::invoke_result_t<Work &, JobContext &>;
    // std::function needs copyable callables; the shared pointers make move-only captures fine.
    auto sharedWork = std::make_shared<Work>(std::move(work));
    auto sharedDone = std::make_shared<Done>(std::move(done));
    start([sharedWork, sharedDone](JobContext &context) -> Delivery {
        if constexpr (std::is_void_v<Result>) {
            (*sharedWork)(context);
            return [sharedDone] { (*sharedDone)(); };
        } else {
            auto result = std::make_shared<Result>((*sharedWork)(context));
            return [sharedDone, result] { (*sharedDone)(std::move(*result)); };
        }
    });
}
