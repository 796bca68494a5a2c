#include "platform/threadpriority.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

id_t currentThreadId()
{
    return id_t(::syscall(SYS_gettid));
}

int niceOf(id_t who)
{
    // -1 is also a valid value, so errno tells a failure apart.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, who);
    return errno == 0 ? nice : 0;
}

} // namespace

bool setCurrentThreadNice(int nice, QString *why)
{
    if (::setpriority(PRIO_PROCESS, currentThreadId(), nice) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

int currentThreadNice()
{
    return niceOf(currentThreadId());
}

int programNice()
{
    return niceOf(id_t(::getpid()));
}

bool setCurrentThreadNiceFromProgram(int steps, QString *why)
{
    return setCurrentThreadNice(std::min(19, programNice() + std::max(0, steps)), why);
}

} // namespace platform
