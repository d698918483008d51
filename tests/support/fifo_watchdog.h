#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Guards a test that puts a FIFO where the programs expect a file: a reader that waits on it
// (in open() or read(), for a writer that never comes) would hang the test. Once `limit` has
// passed, the watchdog opens the FIFO for writing and closes it again, every 50 ms, which lets
// such a reader go on (it reads an empty file), and fired() tells the test that it had to.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString &fifo, std::chrono::milliseconds limit = std::chrono::seconds(5))
        : m_path(QFile::encodeName(fifo))
        , m_thread([this, limit] { watch(limit); })
    {
    }

    ~FifoWatchdog() { stop(); }

    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // Makes the FIFO, no matter what was there; false when it cannot be made.
    static bool make(const QString &path)
    {
        QFile::remove(path);
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    bool fired() const
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    void watch(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, limit, [this] { return m_stopped; }))
            return;
        m_fired = true;
        while (!m_stopped) {
            // Fails while nobody reads; a blocked reader wakes up to an empty FIFO.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopped; });
        }
    }

    QByteArray m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    bool m_fired = false;
    std::thread m_thread;
};
