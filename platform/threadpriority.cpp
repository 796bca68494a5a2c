#include "platform/threadpriority.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sched.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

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
    if (::setpriority(PRIO_PROCESS, id_t(currentThreadId()), nice) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

int currentThreadNice()
{
    return niceOf(id_t(currentThreadId()));
}

int programNice()
{
    return niceOf(id_t(::getpid()));
}

bool setCurrentThreadNiceFromProgram(int steps, QString *why)
{
    return setCurrentThreadNice(std::min(19, programNice() + std::max(0, steps)), why);
}

bool setCurrentThreadIdle(bool idle, QString *why)
{
    // 0 is the calling thread; the nice value stays as it is.
    const sched_param none{};
    if (::sched_setscheduler(0, idle ? SCHED_IDLE : SCHED_OTHER, &none) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

std::vector<int> programThreadIds()
{
    std::vector<int> ids;
    if (DIR *tasks = ::opendir("/proc/self/task")) {
        while (const dirent *entry = ::readdir(tasks))
            if (const int id = std::atoi(entry->d_name); id > 0)
                ids.push_back(id);
        ::closedir(tasks);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int currentThreadId()
{
    return int(::syscall(SYS_gettid));
}

bool setThreadIdle(int threadId, bool idle)
{
    // A kept id may outlive its thread and be taken by a thread of another
    // program: only a thread of this one is touched.
    if (threadId <= 0 || ::access(("/proc/self/task/" + std::to_string(threadId)).c_str(), F_OK) != 0)
        return false;
    const sched_param none{};
    return ::sched_setscheduler(pid_t(threadId), idle ? SCHED_IDLE : SCHED_OTHER, &none) == 0;
}

bool currentThreadIdle()
{
    return ::sched_getscheduler(0) == SCHED_IDLE;
}

NormalShareScope::NormalShareScope()
    : m_wasIdle(currentThreadIdle())
{
    if (m_wasIdle)
        setCurrentThreadIdle(false);
}

NormalShareScope::~NormalShareScope()
{
    if (m_wasIdle)
        setCurrentThreadIdle(true);
}

} // namespace platform
