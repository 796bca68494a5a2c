#pragma once

#include "editor/render/heldframes.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace editor {

class EditorContext;
class MediaReader;

// Decoded pictures of video files shared by several renderers drawing nearby
// frames of one film (the export's workers): each file is decoded once, in
// order, instead of once by each renderer. A file read at two places at once
// (both sides of a dissolve within one take) has a reader for each. Safe to
// use from several threads at once.
class SharedPictures
{
public:
    // keepPerReader: the newest pictures kept by each reader, as far apart as
    // the renderers using it may be; keepInAll: of all files together.
    SharedPictures(std::shared_ptr<const EditorContext> context, int keepPerReader, int keepInAll);
    ~SharedPictures();
    SharedPictures(const SharedPictures &) = delete;
    SharedPictures &operator=(const SharedPictures &) = delete;

    // The picture MediaReader::picture gives of path at source frame
    // `frame` (of fps frames a second) in size; null when the file cannot
    // be read (the caller then reads it itself). A reader opened for it
    // decodes on a few frame threads, or on as many as the settings allow
    // when onThreads (for a file every renderer waits on alone, as a film's
    // first).
    QImage picture(const QString &path, int64_t frame, int fps, QSize size, bool onThreads = false);
    // HDR files read as MediaReader::setKeepHdr and setHdrTransfer say; before the first read.
    void setHdr(bool keep, int transfer)
    {
        m_keepHdr = keep;
        m_hdrTransfer = transfer;
    }
    // Brings a reader of path to `frame` ahead of its renderer, as picture()
    // would, unless the picture is at hand already; it counts as no read.
    void prime(const QString &path, int64_t frame, int fps, QSize size, bool onThreads = false);

    // One read of path's frame the film will make (each picture() of it).
    // A decoded frame still to be read again is held until its last read
    // (HeldFrames), and a reader that stands just before frames still to be
    // read keeps its place while its file is not read.
    void expectRead(const QString &path, int64_t frame);
    // The readers' decoder threads decode at the share of the thread that
    // asks for a picture (platform::setCurrentThreadIdle): frames made far
    // ahead of an encoder decode in its idle time too. This puts every one
    // back at the normal share until a thread in the idle share asks again,
    // for an encoder that waits on them.
    void decodeAtNormalShare();
    // Frames held now, and their bytes (for checks).
    int heldFrames() const { return m_held->frames.load(); }
    int64_t heldBytes() const { return m_held->bytes.load(); }

private:
    struct Kept
    {
        int64_t frame = 0;
        QImage picture;
    };
    struct Cursor
    {
        std::unique_ptr<MediaReader> reader;
        QSize size;
        int64_t last = -1;     // the frame decoded last
        std::deque<Kept> kept; // oldest first, up to `last`
        int64_t lastUse = 0;
    };
    struct File
    {
        explicit File(std::shared_ptr<HeldFrameBudget> budget)
            : frames(std::move(budget))
        {
        }
        std::mutex lock; // held while one of its readers decodes; guards all below
        bool failed = false;
        std::vector<Cursor> cursors;
        std::atomic<int64_t> lastUse{0};
        HeldFrames frames; // by frame number
    };

    std::shared_ptr<File> file(const QString &path);
    QImage read(const QString &path, int64_t frame, int fps, QSize size, bool onThreads, bool counts);
    // Decodes frame with the cursor's reader and keeps the picture; one
    // still to be read again is held too.
    QImage decode(File &f, Cursor &cursor, int64_t frame, int fps);
    // The kept picture of a frame whose reads the film told of are all made:
    // it goes to the last, which then holds it alone and draws on it where it
    // lies instead of on a copy.
    QImage handOver(Cursor &cursor, std::deque<Kept>::iterator kept);
    // The reader's decoder threads take the calling thread's share.
    void takeCallersShare(const MediaReader &reader);
    // Whether reads to come would go on from where the cursor stands.
    static bool readsOnFrom(const File &f, const Cursor &c)
    {
        return c.last >= 0 && f.frames.readsLeft(c.last + 1) > 0;
    }
    // Lets go of pictures of the files used longest ago until no more than
    // keepInAll are kept; files busy decoding are passed over.
    void trim(const File *current);

    std::shared_ptr<const EditorContext> m_context;
    bool m_keepHdr = false;
    int m_hdrTransfer = 0;
    int m_keepPerReader;
    int m_keepInAll;
    std::mutex m_lock; // guards m_files
    QHash<QString, std::shared_ptr<File>> m_files;
    std::atomic<int64_t> m_clock{0};
    std::atomic<int> m_keptCount{0};
    std::mutex m_shareLock;       // guards m_idleDecoders
    std::set<int> m_idleDecoders; // decoder threads put in the idle share
    std::shared_ptr<HeldFrameBudget> m_held = std::make_shared<HeldFrameBudget>();
};

} // namespace editor
