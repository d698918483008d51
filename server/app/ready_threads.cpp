#include "server/app/ready_threads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

bool keepThreadsReady(QThreadPool &pool, int count)
{
    count = std::max(count, 1);
    pool.setExpiryTimeout(-1);
    pool.setMaxThreadCount(count);
    // Each task waits until all have started, so that each has a thread of its own.
    auto started = std::make_shared<QSemaphore>();
    auto proceed = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i) {
        pool.start([started, proceed] {
            started->release();
            proceed->acquire();
        });
    }
    const bool allStarted = started->tryAcquire(count, 10000);
    proceed->release(count);
    return allStarted;
}
