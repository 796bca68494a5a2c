#pragma once

#include <QtGlobal>

#include <memory>

class QImage;
class QSize;

// Buffers for the large pictures a renderer makes and drops frame after
// frame. A new buffer's pages are mapped and zeroed by the kernel one fault
// at a time as they are first written, which on a loaded machine costs more
// than drawing into them; a buffer handed back is already mapped. Few
// buffers and few bytes are kept (those kept longest give way), the rest is
// freed, and what is kept is freed when the pool goes; pictures may outlive
// it.
class PictureBuffers
{
public:
    // At most perSize kept buffers of one capacity and maxBytes in all.
    PictureBuffers(int perSize, qint64 maxBytes);
    ~PictureBuffers();
    PictureBuffers(const PictureBuffers &) = delete;
    PictureBuffers &operator=(const PictureBuffers &) = delete;

    // A premultiplied ARGB picture of the size, its pixels left as they are.
    // Its buffer comes back when the picture's last copy goes, on whichever
    // thread that is; a copy that was detached has a buffer of its own.
    // Pictures under 256 KiB or beyond the byte bound are QImage's own.
    QImage take(QSize size);

    // Bytes of the buffers kept for reuse (not those lent out).
    qint64 keptBytes() const;

    // The buffers of the title and design painters.
    static PictureBuffers &shared();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
