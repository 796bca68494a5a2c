#pragma once

// Counts the times a file is opened, by anyone, while it lives: a file read
// once for several users shows as one open, one read by each as several.
// Opens that follow each other with no read between (several at the same
// moment) count as one: the kernel merges like events not yet read.
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport {

class FileOpens
{
public:
    explicit FileOpens(const QString &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching = m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS) >= 0;
    }
    ~FileOpens()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpens(const FileOpens &) = delete;
    FileOpens &operator=(const FileOpens &) = delete;

    bool isWatching() const { return m_watching; }

    // Opens since it was made (the events are read as they stand now).
    int count()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++m_opens;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        return m_opens;
    }

private:
    int m_fd = -1;
    bool m_watching = false;
    int m_opens = 0;
};

} // namespace testsupport
