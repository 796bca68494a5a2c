#pragma once

#include <QImage>

#include <climits>
#include <cstdint>
#include <memory>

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
    struct Rules
    {
        // Smaller pictures are QImage's own: the allocator reuses their memory anyway.
        qsizetype leastBytes = 256 * 1024;
        // Kept buffers of one capacity, in all, and their bytes in all.
        int perSize = 4;
        int count = INT_MAX;
        qint64 maxBytes = INT64_MAX;
        // Capacities of the exact byte size asked for, or in steps of 1/32
        // of their power of two.
        bool exactSizes = false;
        // Of the pixels; 0 for the allocator's own (that of QImage's buffers).
        int alignment = 0;
    };

    explicit PictureBuffers(const Rules &rules);
    // At most perSize kept buffers of one capacity and maxBytes in all.
    PictureBuffers(int perSize, qint64 maxBytes);
    ~PictureBuffers();
    PictureBuffers(const PictureBuffers &) = delete;
    PictureBuffers &operator=(const PictureBuffers &) = delete;

    // A picture of the size, with QImage's own stride and its pixels left as
    // they are. Its buffer comes back when the picture's last copy goes, on
    // whichever thread that is; a copy that was detached has a buffer of its
    // own. Formats of bits rather than whole bytes, pictures under
    // leastBytes and beyond maxBytes are QImage's own.
    QImage take(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

    // Bytes of the buffers kept for reuse (not those lent out).
    qint64 keptBytes() const;

    // The buffers of the title and design painters.
    static PictureBuffers &shared();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
