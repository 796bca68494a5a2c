#pragma once

#include "common/avholders.h"

#include <QString>

#include <functional>

// Reads a named pipe (any file that is not a regular one) for FFmpeg in
// waits that `interrupted` cuts short. FFmpeg's own reads of a pipe that
// nobody feeds never return, and whoever closes its player would wait for
// ever; here a stalled pipe is only a source without new pictures.
class PipeInput
{
public:
    // Whether the path names something that is there but is neither a
    // regular file nor a folder.
    static bool isPipe(const QString &path);

    PipeInput(const QString &path, std::function<bool()> interrupted);
    ~PipeInput();
    PipeInput(const PipeInput &) = delete;
    PipeInput &operator=(const PipeInput &) = delete;

    // What the decoder reads through; null when the pipe could not be opened.
    AVIOContext *io() const { return m_io.get(); }

private:
    static int read(void *opaque, uint8_t *buffer, int size);

    int m_fd = -1;
    std::function<bool()> m_interrupted;
    av::IoContext m_io;
};
