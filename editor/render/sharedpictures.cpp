#include "editor/render/sharedpictures.h"

#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"

#include <algorithm>
#include <vector>

namespace editor {

SharedPictures::SharedPictures(std::shared_ptr<const EditorContext> context, int keepPerFile, int keepInAll)
    : m_context(std::move(context)),
      m_keepPerFile(std::max(keepPerFile, 1)),
      m_keepInAll(std::max(keepInAll, m_keepPerFile))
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

QImage SharedPictures::picture(const QString &path, int64_t timeUs, QSize size)
{
    if (path.isEmpty() || size.isEmpty())
        return {};
    const std::shared_ptr<File> f = file(path);
    f->lastUse = ++m_clock;
    QImage out;
    {
        std::lock_guard<std::mutex> lock(f->lock);
        for (const Kept &k : f->kept)
            if (k.timeUs == timeUs && k.size == size)
                return k.picture;
        // A reader moved back would be moved on again by the renderers ahead.
        if (!f->kept.empty() && timeUs < f->kept.front().timeUs)
            return {};
        if (!f->opened) {
            f->opened = true;
            f->reader = std::make_unique<MediaReader>(m_context);
            if (!f->reader->open(path, isStillImageFile(path)))
                f->reader.reset();
        }
        if (!f->reader)
            return {};
        out = f->reader->picture(timeUs, size);
        if (out.isNull())
            return {};
        f->kept.push_back({timeUs, size, out});
        int added = 1;
        while (int(f->kept.size()) > m_keepPerFile) {
            f->kept.pop_front();
            --added;
        }
        m_keptCount += added;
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
        m_keptCount -= int(f->kept.size());
        f->kept.clear();
    }
}

} // namespace editor
