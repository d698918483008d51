#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// What a job keeps the user away from while it runs. Most jobs take both the toolbar and the
// main tab; the sales-order confirmation takes only the main tab, and a few toolbar actions take
// only the toolbar for their own length.
enum class BusyScope { ToolbarAndMainTab, MainTabOnly, ToolbarOnly };

// The one exclusion of the ledger: while any holder of the main tab exists, the main tab is
// disabled and handlers (hotkeys, toolbar, closing the window, list commands) refuse work; while
// any holder of the toolbar exists, the toolbar is disabled. Holds are counted, so nested and
// overlapping jobs release the widgets only when the last of them ends.
//
// Thread rules: UI thread only. A worker never holds the lock itself; the code that starts the
// job takes a Holder and lets the job's completion on the UI thread release it.
class BusyLock : public QObject {
    Q_OBJECT

public:
    // Releases its hold when destroyed (or on release()). Move-only. Safe to outlive the lock.
    class Holder {
    public:
        Holder() = default;
        Holder(Holder &&other) noexcept;
        Holder &operator=(Holder &&other) noexcept;
        Holder(const Holder &) = delete;
        Holder &operator=(const Holder &) = delete;
        ~Holder();

        bool holds() const { return m_lock != nullptr; }
        void release();

    private:
        friend class BusyLock;
        Holder(BusyLock *lock, BusyScope scope);

        QPointer<BusyLock> m_lock;
        BusyScope m_scope = BusyScope::ToolbarAndMainTab;
    };

    BusyLock(QWidget *toolbar, QWidget *mainTab, QObject *parent = nullptr);

    [[nodiscard]] Holder hold(BusyScope scope = BusyScope::ToolbarAndMainTab);

    // True while the main tab is held: the state in which handlers refuse work.
    bool isBusy() const { return m_mainTabHolds > 0; }
    bool isToolbarHeld() const { return m_toolbarHolds > 0; }

signals:
    void busyChanged(bool busy);

private:
    void add(BusyScope scope, int delta);
    void apply();

    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_mainTab;
    int m_toolbarHolds = 0;
    int m_mainTabHolds = 0;
};
