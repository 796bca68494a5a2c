#pragma once

#include <functional>

class PictureBuffers;
class QImage;
class QSize;

// Runs picture work over horizontal bands of rows in parallel on worker
// threads of its own (not Qt's global pool, whose jobs are often the callers).
// The calling thread works too and picks up any band no worker has started,
// so a call from inside a pool thread or from inside a band never deadlocks.
namespace bands {

// The processor thread count (as the affinity mask allows) clamped to 1..16.
int idealBandCount();

// Calls work(firstRow, endRow) for band k = 0..count-1 with rows
// [height*k/count, height*(k+1)/count). Returns when every band is done.
// count <= 0 means idealBandCount(). A height of 0 calls nothing.
void run(int height, int count, const std::function<void(int, int)> &work);

// While one lives, run() on its thread does every band itself, in order:
// for a thread that is already one of several drawing pictures side by side,
// where waking the workers for each run costs more than it brings.
class ScopedAlone
{
public:
    ScopedAlone();
    ~ScopedAlone();
    ScopedAlone(const ScopedAlone &) = delete;
    ScopedAlone &operator=(const ScopedAlone &) = delete;

private:
    bool m_previous;
};

// A transparent premultiplied ARGB picture whose rows are cleared in bands, so
// a new frame's pages are first touched by every thread rather than by one.
QImage clearedPicture(QSize size);

// The same picture in a buffer of the pool, whose pages, once handed back,
// are cleared again without a fault each.
QImage clearedPicture(QSize size, PictureBuffers &pool);

} // namespace bands
