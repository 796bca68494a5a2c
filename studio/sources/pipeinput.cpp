#include "studio/sources/pipeinput.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kBufferBytes = 64 * 1024;
// How often a wait for data looks whether it is still wanted.
constexpr int kWaitMs = 100;

} // namespace

bool PipeInput::isPipe(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() && !file.isFile() && !file.isDir();
}

PipeInput::PipeInput(const QString &path, std::function<bool()> interrupted)
    : m_interrupted(std::move(interrupted))
{
    // Not blocking: opening a pipe for reading would wait for a writer.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return;
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferBytes));
    if (!buffer)
        return;
    m_io.reset(avio_alloc_context(buffer, kBufferBytes, 0, this, &PipeInput::read, nullptr, nullptr));
    if (!m_io) {
        av_free(buffer);
        return;
    }
    m_io->seekable = 0;
}

PipeInput::~PipeInput()
{
    m_io.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

int PipeInput::read(void *opaque, uint8_t *buffer, int size)
{
    auto *self = static_cast<PipeInput *>(opaque);
    for (;;) {
        if (self->m_interrupted && self->m_interrupted())
            return AVERROR_EXIT;
        pollfd wait{self->m_fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, kWaitMs);
        if (ready < 0 && errno != EINTR)
            return AVERROR(errno);
        if (ready <= 0)
            continue; // no writer yet, or nothing new: wait on
        const ssize_t got = ::read(self->m_fd, buffer, size_t(size));
        if (got > 0)
            return int(got);
        if (got == 0 && (wait.revents & POLLHUP))
            return AVERROR_EOF; // the writer is gone and everything was read
        if (got < 0 && errno != EAGAIN && errno != EINTR)
            return AVERROR(errno);
    }
}
