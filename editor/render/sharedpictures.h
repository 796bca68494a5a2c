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

namespace editor {

class EditorContext;
class MediaReader;

// Decoded pictures of video files shared by several renderers drawing nearby
// frames of one film (the export's workers): each file is decoded once, in
// order, by one reader, instead of once by each renderer. Safe to use from
// several threads at once.
class SharedPictures
{
public:
    // keepPerFile: the newest pictures kept of each file, as far as the
    // renderers using it may be apart; keepInAll: of all files together.
    SharedPictures(std::shared_ptr<const EditorContext> context, int keepPerFile, int keepInAll);
    ~SharedPictures();
    SharedPictures(const SharedPictures &) = delete;
    SharedPictures &operator=(const SharedPictures &) = delete;

    // The picture MediaReader::picture gives of path at timeUs in size. Null
    // when the file cannot be read or timeUs lies before the pictures kept
    // of it (the caller then reads it itself, as before).
    QImage picture(const QString &path, int64_t timeUs, QSize size);

private:
    struct Kept
    {
        int64_t timeUs = 0;
        QSize size;
        QImage picture;
    };
    struct File
    {
        std::mutex lock; // held while its reader decodes
        std::unique_ptr<MediaReader> reader;
        bool opened = false;
        std::deque<Kept> kept; // oldest first
        std::atomic<int64_t> lastUse{0};
    };

    std::shared_ptr<File> file(const QString &path);
    // Lets go of pictures of the files used longest ago until no more than
    // keepInAll are kept; files busy decoding are passed over.
    void trim(const File *current);

    std::shared_ptr<const EditorContext> m_context;
    int m_keepPerFile;
    int m_keepInAll;
    std::mutex m_lock; // guards m_files
    QHash<QString, std::shared_ptr<File>> m_files;
    std::atomic<int64_t> m_clock{0};
    std::atomic<int> m_keptCount{0};
};

} // namespace editor
