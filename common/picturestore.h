#pragma once

#include <QImage>
#include <QString>

#include <memory>

// Pictures read from files for drawing threads. A lookup never touches the
// disk: a miss (or a due check of the file's time) queues the path on the
// store's own loaders, and the picture shows from the frame after its load.
// Only regular files under the size cap are read, within the reader's
// allocation limit; entries are keyed by path and file time and dropped
// least recently used first.
class PictureStore
{
public:
    struct Limits
    {
        qint64 maxFileBytes = 64ll * 1024 * 1024;
        int maxEntries = 64;
        qint64 maxPixels = 96ll * 1024 * 1024;
        int recheckMs = 1000;
        int maxSide = 0;             // > 0: pictures are scaled to fit a square of this side
        int allocationLimitMb = 256; // QImageReader's decode limit
    };

    explicit PictureStore(const Limits &limits);
    ~PictureStore();
    PictureStore(const PictureStore &) = delete;
    PictureStore &operator=(const PictureStore &) = delete;

    // The loaded picture (premultiplied ARGB), or a null image while it loads or cannot be read.
    QImage picture(const QString &path);
    // Waits until no load is queued or running (tests, shutdown).
    bool waitForIdle(int ms);
    void clear();
    int count() const;
    const Limits &limits() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
