#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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
    // decodes on one thread, or on frame threads when onThreads (for a file
    // every renderer waits on alone, as a film's first).
    QImage picture(const QString &path, int64_t frame, int fps, QSize size, bool onThreads = false);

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
        std::deque<Kept> kept; // oldest first, ending with `last`
        int64_t lastUse = 0;
    };
    struct File
    {
        std::mutex lock; // held while one of its readers decodes
        bool failed = false;
        std::vector<Cursor> cursors;
        std::atomic<int64_t> lastUse{0};
    };

    std::shared_ptr<File> file(const QString &path);
    // Decodes frame with the cursor's reader and keeps the picture.
    QImage decode(Cursor &cursor, int64_t frame, int fps);
    // Lets go of pictures of the files used longest ago until no more than
    // keepInAll are kept; files busy decoding are passed over.
    void trim(const File *current);

    std::shared_ptr<const EditorContext> m_context;
    int m_keepPerReader;
    int m_keepInAll;
    std::mutex m_lock; // guards m_files
    QHash<QString, std::shared_ptr<File>> m_files;
    std::atomic<int64_t> m_clock{0};
    std::atomic<int> m_keptCount{0};
};

} // namespace editor
