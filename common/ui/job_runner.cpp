#include "common/ui/job_runner.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

JobRunner::JobRunner(StatusReporter *reporter, QObject *parent)
    : QObject(parent)
    , m_reporter(reporter)
{
    m_pool.setMaxThreadCount(1);
}

JobRunner::~JobRunner()
{
    shutDown();
}

void JobRunner::shutDown()
{
    if (!m_shutDown) {
        m_shutDown = true;
        emit shuttingDown();
    }
    m_pool.waitForDone();
}

void JobRunner::start(Job job)
{
    if (m_shutDown)
        return;
    ++m_pending;
    JobProgress progress(m_reporter);
    m_pool.start([this, job = std::move(job), progress]() mutable {
        JobContext context(progress);
        Delivery delivery = job(context);
        // Posted to this object, so a runner destroyed meanwhile drops the delivery.
        QMetaObject::invokeMethod(
            this,
            [this, delivery = std::move(delivery)] {
                if (delivery && !m_shutDown)
                    delivery();
                finishOne();
            },
            Qt::QueuedConnection);
    });
}

void JobRunner::finishOne()
{
    if (--m_pending == 0)
        emit idle();
}

bool JobRunner::waitForIdle(int timeoutMs)
{
    if (isIdle())
        return true;
    QEventLoop loop;
    connect(this, &JobRunner::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return isIdle();
}
