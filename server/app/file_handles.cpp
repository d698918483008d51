#include "server/app/file_handles.h"

#include <QDir>

#include <algorithm>

#include <sys/resource.h>

namespace file_handles {

long long raiseLimit()
{
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0)
        return -1;
    if (limits.rlim_cur < limits.rlim_max) {
        limits.rlim_cur = limits.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limits);
    }
    return limit();
}

long long limit()
{
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0 || limits.rlim_cur == RLIM_INFINITY)
        return -1;
    return static_cast<long long>(limits.rlim_cur);
}

int openNow()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        return -1;
    // The listing's own handle is among them.
    return std::max(0, int(fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size()) - 1);
}

int connectionBound(long long limit, int open, int most)
{
    if (limit < 0 || open < 0)
        return most;
    return int(std::clamp<long long>(limit - open - Reserved, 1, most));
}

} // namespace file_handles
