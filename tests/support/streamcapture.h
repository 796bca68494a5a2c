#pragma once

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

namespace testsupport {

// What the process writes to one of its C streams (standard output or
// error: FFmpeg's log, Qt's messages, printed lines) while this lives.
class StreamCapture
{
public:
    explicit StreamCapture(std::FILE *stream)
        : m_stream(stream),
          m_file(std::tmpfile())
    {
        std::fflush(m_stream);
        m_saved = ::dup(::fileno(m_stream));
        if (m_file)
            ::dup2(::fileno(m_file), ::fileno(m_stream));
    }
    ~StreamCapture() { take(); }
    StreamCapture(const StreamCapture &) = delete;
    StreamCapture &operator=(const StreamCapture &) = delete;
    // Ends the capture (once) and gives what was written.
    QByteArray take()
    {
        if (m_saved < 0)
            return m_text;
        std::fflush(m_stream);
        ::dup2(m_saved, ::fileno(m_stream));
        ::close(m_saved);
        m_saved = -1;
        if (m_file) {
            std::rewind(m_file);
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
                m_text.append(buffer, qsizetype(n));
            std::fclose(m_file);
            m_file = nullptr;
        }
        return m_text;
    }

private:
    std::FILE *m_stream;
    std::FILE *m_file = nullptr;
    int m_saved = -1;
    QByteArray m_text;
};

} // namespace testsupport
