#pragma once

#include <QImage>
#include <QString>

#include <memory>

// Pictures of CG Picture objects. Drawing threads only look up what is
// loaded: a miss (or a due check of the file's time) queues the path on the
// store's own loaders, so no frame waits on a disk, a share or a pipe. Only
// regular files under the size cap are read, within the reader's allocation
// limit; entries are keyed by path and file time and dropped least recently
// used first.
class CgPictureStore
{
public:
    static constexpr qint64 kMaxFileBytes = 64ll * 1024 * 1024;
    static constexpr int kMaxEntries = 64;
    static constexpr qint64 kMaxPixels = 96ll * 1024 * 1024;
    static constexpr int kRecheckMs = 1000;

    static CgPictureStore &instance();

    // The loaded picture, or a null image while it loads or cannot be read.
    QImage picture(const QString &path);
    // Waits until no load is queued or running (tests, shutdown).
    bool waitForIdle(int ms);
    void clear();
    int count() const;

    CgPictureStore();
    ~CgPictureStore();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
