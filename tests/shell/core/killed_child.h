#pragma once

// A child process for the kill tests: it runs some work that never returns and tells the parent
// of its progress through a pipe, one byte a step; the parent waits for steps, kills it with
// SIGKILL at a moment of its choosing and reaps it.

#include <functional>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class KilledChild {
public:
    // Forks; the child runs `work` with the write end of the pipe and must never return.
    explicit KilledChild(const std::function<void(int toParent)> &work)
    {
        int ends[2] = {-1, -1};
        if (pipe(ends) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ends[0]);
            work(ends[1]);
            _exit(99);
        }
        close(ends[1]);
        m_fromChild = ends[0];
    }
    ~KilledChild()
    {
        if (m_pid > 0 && !m_reaped)
            killAndReap();
        if (m_fromChild >= 0)
            close(m_fromChild);
    }
    KilledChild(const KilledChild &) = delete;
    KilledChild &operator=(const KilledChild &) = delete;

    bool started() const { return m_pid > 0 && m_fromChild >= 0; }
    // Blocks until the child has written its next step; false when it is gone.
    bool waitForStep() const
    {
        char byte = 0;
        return read(m_fromChild, &byte, 1) == 1;
    }
    // True when the kill ended the child (it had not stopped on its own before).
    bool killAndReap()
    {
        m_reaped = true;
        int status = 0;
        return kill(m_pid, SIGKILL) == 0 && waitpid(m_pid, &status, 0) == m_pid && WIFSIGNALED(status);
    }

private:
    pid_t m_pid = -1;
    int m_fromChild = -1;
    bool m_reaped = false;
};
