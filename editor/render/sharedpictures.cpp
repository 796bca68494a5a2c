#include "editor/render/sharedpictures.h"

#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/render/sourceframes.h"

#include <algorithm>

namespace editor {

namespace {

// Readers of one file at a time: enough for two places read together.
constexpr size_t kReadersPerFile = 2;

} // namespace

SharedPictures::SharedPictures(std::shared_ptr<const EditorContext> context, int keepPerReader, int keepInAll)
    : m_context(std::move(context)),
      m_keepPerReader(std::max(keepPerReader, 1)),
      m_keepInAll(std::max(keepInAll, int(kReadersPerFile) * m_keepPerReader))
{
}

SharedPictures::~SharedPictures() = default;

std::shared_ptr<SharedPictures::File> SharedPictures::file(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::shared_ptr<File> &f = m_files[path];
    if (!f)
        f = std::make_shared<File>();
    return f;
}

QImage SharedPictures::decode(Cursor &cursor, int64_t frame, int fps)
{
    const QImage picture = cursor.reader->picture(frameToUs(frame, fps), cursor.size);
    if (picture.isNull())
        return {};
    cursor.kept.push_back({frame, picture});
    cursor.last = frame;
    int added = 1;
    while (int(cursor.kept.size()) > m_keepPerReader) {
        cursor.kept.pop_front();
        --added;
    }
    m_keptCount += added;
    return picture;
}

QImage SharedPictures::picture(const QString &path, int64_t frame, int fps, QSize size, bool onThreads)
{
    if (path.isEmpty() || size.isEmpty())
        return {};
    const std::shared_ptr<File> f = file(path);
    const int64_t now = ++m_clock;
    f->lastUse = now;
    QImage out;
    {
        std::lock_guard<std::mutex> lock(f->lock);
        if (f->failed)
            return {};
        for (Cursor &c : f->cursors) {
            if (c.size != size)
                continue;
            for (const Kept &k : c.kept)
                if (k.frame == frame) {
                    c.lastUse = now;
                    return k.picture;
                }
        }
        // A reader a little behind goes on to the frame, keeping the frames
        // on the way: the renderers drawing them ask next.
        Cursor *ahead = nullptr;
        for (Cursor &c : f->cursors)
            if (c.size == size && c.last >= 0 && frame > c.last && frame - c.last <= m_keepPerReader
                && (!ahead || c.last > ahead->last))
                ahead = &c;
        if (ahead) {
            ahead->lastUse = now;
            for (int64_t j = ahead->last + 1; j <= frame; ++j)
                out = decode(*ahead, j, fps);
        } else {
            // Elsewhere in the file: a new reader, or the one used longest ago.
            Cursor *c = nullptr;
            if (f->cursors.size() < kReadersPerFile) {
                auto reader = std::make_unique<MediaReader>(m_context);
                // The workers already decode side by side, a file each.
                reader->setOneThreadUpToHd(!onThreads);
                if (!reader->open(path, isStillImageFile(path))) {
                    f->failed = true;
                    return {};
                }
                f->cursors.emplace_back();
                c = &f->cursors.back();
                c->reader = std::move(reader);
            } else {
                c = &*std::min_element(f->cursors.begin(), f->cursors.end(),
                                       [](const Cursor &a, const Cursor &b) { return a.lastUse < b.lastUse; });
                m_keptCount -= int(c->kept.size());
                c->kept.clear();
            }
            c->size = size;
            c->lastUse = now;
            out = decode(*c, frame, fps);
        }
    }
    if (m_keptCount > m_keepInAll)
        trim(f.get());
    return out;
}

void SharedPictures::trim(const File *current)
{
    std::vector<std::shared_ptr<File>> files;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const std::shared_ptr<File> &f : std::as_const(m_files))
            if (f.get() != current)
                files.push_back(f);
    }
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a->lastUse < b->lastUse; });
    for (const std::shared_ptr<File> &f : files) {
        if (m_keptCount <= m_keepInAll)
            return;
        std::unique_lock<std::mutex> lock(f->lock, std::try_to_lock);
        if (!lock.owns_lock())
            continue;
        // The readers go too: a file not read for a while holds no decoder.
        for (Cursor &c : f->cursors)
            m_keptCount -= int(c.kept.size());
        f->cursors.clear();
    }
}

} // namespace editor
