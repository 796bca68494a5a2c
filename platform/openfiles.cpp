#include "platform/openfiles.h"

#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

namespace platform {

bool raiseOpenFileLimit(long long *limit, QString *why)
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool ok = true;
    if (files.rlim_cur != files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            files = raised;
        } else {
            ok = false;
            if (why)
                *why = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    if (limit)
        *limit = files.rlim_cur == RLIM_INFINITY ? -1 : (long long)files.rlim_cur;
    return ok;
}

} // namespace platform
