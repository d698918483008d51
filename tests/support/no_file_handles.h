#pragma once

// Takes every file handle this process may still open, for as long as it lives: the state of a
// server whose connections have used up its open-files limit. The soft limit is lowered to a
// little above the handles open now, so that filling it is quick; both come back at the end.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

class NoFileHandles {
public:
    NoFileHandles()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, rlim_t(highestOpen() + 64));
        setrlimit(RLIMIT_NOFILE, &low);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            m_taken.push_back(fd);
        }
    }
    ~NoFileHandles()
    {
        for (const int fd : m_taken)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    NoFileHandles(const NoFileHandles &) = delete;
    NoFileHandles &operator=(const NoFileHandles &) = delete;

private:
    static int highestOpen()
    {
        int highest = 2;
        for (int fd = 0; fd < 65536; ++fd) {
            if (fcntl(fd, F_GETFD) != -1)
                highest = fd;
        }
        return highest;
    }

    rlimit m_saved{};
    std::vector<int> m_taken;
};


