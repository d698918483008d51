#include "common/ui/busy_lock.h"

#include <utility>

BusyLock::Holder::Holder(BusyLock *lock, BusyScope scope)
    : m_lock(lock)
    , m_scope(scope)
{
}

BusyLock::Holder::Holder(Holder &&other) noexcept
    : m_lock(std::exchange(other.m_lock, nullptr))
    , m_scope(other.m_scope)
{
}

BusyLock::Holder &BusyLock::Holder::operator=(Holder &&other) noexcept
{
    if (this != &other) {
        release();
        m_lock = std::exchange(other.m_lock, nullptr);
        m_scope = other.m_scope;
    }
    return *this;
}

BusyLock::Holder::~Holder()
{
    release();
}

void BusyLock::Holder::release()
{
    if (BusyLock *lock = std::exchange(m_lock, nullptr))
        lock->add(m_scope, -1);
}

BusyLock::BusyLock(QWidget *toolbar, QWidget *mainTab, QObject *parent)
    : QObject(parent)
    , m_toolbar(toolbar)
    , m_mainTab(mainTab)
{
}

BusyLock::Holder BusyLock::hold(BusyScope scope)
{
    add(scope, +1);
    return Holder(this, scope);
}

void BusyLock::add(BusyScope scope, int delta)
{
    const bool wasBusy = isBusy();
    if (scope != BusyScope::MainTabOnly)
        m_toolbarHolds += delta;
    if (scope != BusyScope::ToolbarOnly)
        m_mainTabHolds += delta;
    Q_ASSERT(m_toolbarHolds >= 0 && m_mainTabHolds >= 0);
    apply();
    if (wasBusy != isBusy())
        emit busyChanged(isBusy());
}

void BusyLock::apply()
{
    if (m_toolbar)
        m_toolbar->setEnabled(m_toolbarHolds == 0);
    if (m_mainTab)
        m_mainTab->setEnabled(m_mainTabHolds == 0);
}
