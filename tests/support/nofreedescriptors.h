#pragma once

// While it lives, the process can open no new descriptor: the soft limit of
// open files sits at the lowest free one, below which every descriptor is
// taken. The limit comes back when it goes or at restore().
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

class NoFreeDescriptors
{
public:
    NoFreeDescriptors()
    {
        if (::getrlimit(RLIMIT_NOFILE, &m_saved) != 0)
            return;
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowestFree < 0)
            return;
        ::close(lowestFree);
        rlimit low = m_saved;
        low.rlim_cur = rlim_t(lowestFree);
        m_active = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~NoFreeDescriptors() { restore(); }
    NoFreeDescriptors(const NoFreeDescriptors &) = delete;
    NoFreeDescriptors &operator=(const NoFreeDescriptors &) = delete;

    bool active() const { return m_active; }
    void restore()
    {
        if (m_active)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
        m_active = false;
    }

private:
    rlimit m_saved{};
    bool m_active = false;
};

} // namespace testsupport
