#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class StatusReporter;

// Carries one job's progress from its worker to the status bar without flooding the UI thread.
// report() may be called from any thread as often as the worker likes (every record is fine):
// it only stores the latest values, and at most one update is queued to the UI thread at a time,
// which applies whatever is latest when it runs. Copies share one state.
class JobProgress {
public:
    // `reporter` lives on the UI thread and must outlive every worker that reports through this
    // object (JobRunner waits for its workers before it goes); with none, reports go nowhere.
    explicit JobProgress(StatusReporter *reporter = nullptr);

    // The text in front of "（step/total）".
    void setText(const QString &text);
    void report(int step, int total);
    // A plain status text (no progress figures), e.g. the closing "……完毕！".
    void showMessage(const QString &text);

private:
    struct State;
    static void applyLatest(const std::shared_ptr<State> &state);

    std::shared_ptr<State> m_state;
};
