#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/packedpicture.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

namespace editor {

// One clip of a video track as the frame key sees it.
struct FrameSegment
{
    int clipId = 0;
    int trackId = 0;
    qint64 start = 0;
    qint64 end = 0;
    qint64 lead = 0;
    int partner = 0; // the clip before, drawn under the lead; 0 without a lead
    int parent = 0;
    QByteArray hash;
};

struct FrameSignatureReuse;

// A project digested once per change; frameKey makes one frame's key from it.
struct FrameSignature
{
    QByteArray base;
    QList<FrameSegment> segments;
    QHash<int, int> index;
    int generation = -1; // the owner's project generation it was built for
    // What the next rebuild takes over: the digests of the clips of each
    // chunk of the clip list, so that an edit digests only the chunks it wrote.
    std::shared_ptr<FrameSignatureReuse> reuse;
};

// Rebuilds out from the project, reusing what out was built from before:
// the result is the same as that of a first build. Relative look-file paths
// are taken against folder (the project's folder); the context's program
// version and script folder enter the key.
void frameSignature(FrameSignature &out, const Project &project, const QString &folder = {},
                    const EditorContext &context = *EditorContext::empty());
// The 20-byte key of one frame at size, from proxies or original files.
QByteArray frameKey(const FrameSignature &signature, qint64 frame, QSize size, bool proxies,
                    const QByteArray &extra = {});

// Raised whenever the user's own transitions change; part of every key.
qint64 userTransitionsRevision();
void bumpUserTransitionsRevision();

// Rendered frames in memory, least recently used dropped first.
class MemoryFrameCache
{
public:
    // The limit comes from the owner's performance settings; the owner outlives the cache.
    explicit MemoryFrameCache(const EditorContext &owner)
        : m_owner(owner)
    {
    }

    bool get(const QByteArray &key, QImage *out);
    void put(const QByteArray &key, const QImage &image);
    bool contains(const QByteArray &key);
    void clear();
    qint64 bytes();
    int count();

    std::atomic<qint64> hits {0};
    std::atomic<qint64> misses {0};

private:
    struct Entry
    {
        PackedPicture picture;
        qint64 bytes = 0; // the picture's own size, which the limit counts
        qint64 lastUse = 0;
    };
    const EditorContext &m_owner;
    std::mutex m_lock;
    QHash<QByteArray, Entry> m_entries;
    qint64 m_bytes = 0;
    qint64 m_tick = 0;
};

// Rendered frames as picture files under the cache folder's "frames",
// oldest dropped first. Only files of its own layout are counted or removed.
class DiskFrameCache
{
public:
    // The folder and the limit come from the owner's performance settings.
    explicit DiskFrameCache(const EditorContext &owner)
        : m_owner(owner)
    {
    }

    bool get(const QByteArray &key, QImage *out);
    void put(const QByteArray &key, const QImage &image, bool png);
    void clear();
    qint64 bytes();
    int count();

    std::atomic<qint64> hits {0};

private:
    void measure();
    QString pathFor(const QByteArray &key, bool png) const;
    void trim(qint64 limitBytes);

    const EditorContext &m_owner;
    std::mutex m_lock;
    bool m_scanned = false;
    qint64 m_bytes = 0;
    int m_count = 0;
    QString m_folder;
};

// The caches the players and the background render of one context share.
struct FrameCaches
{
    explicit FrameCaches(const EditorContext &owner)
        : memory(owner)
        , disk(owner)
    {
    }
    MemoryFrameCache memory;
    DiskFrameCache disk;
};

// Gives the context its frame caches and lets the performance dialog read
// and empty them.
void installFrameCaches(EditorContext &context);

class Renderer;

// Frame f at the renderer's size through the caches: the memory cache, then
// (with diskCache) the disk cache, else drawn and kept; frames slower than
// one frame period also go to disk as JPEG. With ensureOnly a frame already
// in memory is neither copied nor counted, and the result may be null.
// Camera overrides bypass the caches, and a context without caches draws every frame.
QImage cachedFrame(Renderer &renderer, const FrameSignature &signature, qint64 frame, bool proxies, int fps,
                   bool diskCache, bool ensureOnly = false);

// Whether a file name is one the disk cache writes: 40 lowercase hex digits
// and ".png" or ".jpg", in a folder named after its first two digits.
bool isFrameCacheFile(const QString &folderName, const QString &fileName);

} // namespace editor
