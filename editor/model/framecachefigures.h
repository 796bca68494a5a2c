#pragma once

#include <QtGlobal>

#include <functional>

namespace editor {

// Figures of one frame cache as the performance dialog shows them.
struct FrameCacheFigures
{
    qint64 count = 0;
    qint64 bytes = 0;
    qint64 hits = 0;
    qint64 misses = 0;
    qint64 readBack = 0; // pictures taken from the disk cache
};

// How the performance dialog reads and empties the frame caches, which
// belong to the renderer; unset, the dialog shows empty caches.
struct FrameCacheAccess
{
    std::function<FrameCacheFigures()> memory;
    std::function<FrameCacheFigures()> disk;
    std::function<void()> clearMemory;
    std::function<void()> clearDisk;
};

} // namespace editor
