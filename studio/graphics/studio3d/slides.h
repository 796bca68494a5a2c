#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QThreadPool;
class StudioClock;

// Which slide a slideshow source shows, the one before it and when it changed
// (milliseconds on the store's clock; -1 for never).
struct SlidePlace
{
    int index = 0;
    int previous = -1;
    qint64 since = -1;
};

// Folder listings, decoded pictures and slide positions of slideshow sources,
// shared by the drawing threads, the interface and pool tasks. Disk work is
// done outside the one mutex, so a slow disk never blocks another caller.
class SlideStore
{
public:
    static constexpr qint64 kListFreshMs = 3000;
    static constexpr int kPicturesKept = 10;
    static constexpr int kLargestWidth = 1920;
    static constexpr int kLargestHeight = 1080;

    // Without a clock the machine's steady clock; without a pool the global one.
    explicit SlideStore(std::shared_ptr<const StudioClock> clock = {}, QThreadPool *pool = nullptr);
    ~SlideStore();
    SlideStore(const SlideStore &) = delete;
    SlideStore &operator=(const SlideStore &) = delete;

    // Full paths of the folder's pictures in numeric, case-blind name order.
    QStringList list(const QString &folder);
    // The cached picture, else decoded now; null while another thread decodes
    // it or when the file cannot be read.
    QImage image(const QString &path);
    // Starts decoding on the pool unless cached or under way; never waits.
    void prefetch(const QString &path);
    SlidePlace position(qint64 sourceId) const;
    // Moves by step slides over count, wrapping both ways; count <= 0 does nothing.
    void setPosition(qint64 sourceId, int step, int count);
    // Milliseconds since the store was made.
    qint64 now() const;

    // How often a folder was listed and a picture decoded (the disk touched).
    int folderReads() const;
    int pictureReads() const;

    // A picture file as the store keeps it: turned as stored, fitted into
    // 1920 x 1080, in a 32-bit format the painter draws without converting.
    static QImage loadPicture(const QString &path);

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::shared_ptr<const StudioClock> m_clock;
    QThreadPool *m_pool = nullptr;
    qint64 m_start = 0;
};

// The program's one store, made on first use and kept to the end of the process.
class Slides
{
public:
    static SlideStore &store();
    static QStringList list(const QString &folder) { return store().list(folder); }
    static QImage image(const QString &path) { return store().image(path); }
    static void prefetch(const QString &path) { store().prefetch(path); }
    static SlidePlace position(qint64 sourceId) { return store().position(sourceId); }
    static void setPosition(qint64 sourceId, int step, int count) { store().setPosition(sourceId, step, count); }
    static qint64 now() { return store().now(); }
};
