#include "editor/render/sharedpictures.h"

#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/render/sourceframes.h"
#include "platform/threadpriority.h"

#include <algorithm>

namespace editor {

namespace {

// Readers of one file at a time: enough for two places read together.
constexpr size_t kReadersPerFile = 2;
// Readers kept open, over all files, while their files are not read, for
// reads still to come that go on from where they stand.
constexpr size_t kIdleReadersKept = 6;
// Frame threads of a reader: the workers mostly wait on one file at a time
// (a dissolve or a picture in picture reads two), so one thread decoding it
// would be the pace of the whole film.
constexpr int kDecodeThreads = 4;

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
        f = std::make_shared<File>(m_held);
    return f;
}

void SharedPictures::expectRead(const QString &path, int64_t frame)
{
    if (path.isEmpty() || frame < 0)
        return;
    const std::shared_ptr<File> f = file(path);
    std::lock_guard<std::mutex> lock(f->lock);
    f->frames.expect(frame);
}

void SharedPictures::takeCallersShare(const MediaReader &reader)
{
    const bool idle = platform::currentThreadIdle();
    std::lock_guard<std::mutex> lock(m_shareLock);
    for (const int id : reader.decoderThreads())
        if (idle ? m_idleDecoders.insert(id).second : m_idleDecoders.erase(id) > 0)
            platform::setThreadIdle(id, idle);
}

void SharedPictures::decodeAtNormalShare()
{
    std::lock_guard<std::mutex> lock(m_shareLock);
    for (const int id : m_idleDecoders)
        platform::setThreadIdle(id, false);
    m_idleDecoders.clear();
}

QImage SharedPictures::decode(File &f, Cursor &cursor, int64_t frame, int fps)
{
    takeCallersShare(*cursor.reader);
    const QImage picture = cursor.reader->takePicture(frameToUs(frame, fps), cursor.size);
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
    if (f.frames.readsLeft(frame) > 0)
        f.frames.offer(frame, cursor.reader->frame(frameToUs(frame, fps)));
    return picture;
}

QImage SharedPictures::picture(const QString &path, int64_t frame, int fps, QSize size, bool onThreads)
{
    return read(path, frame, fps, size, onThreads, true);
}

void SharedPictures::prime(const QString &path, int64_t frame, int fps, QSize size, bool onThreads)
{
    read(path, frame, fps, size, onThreads, false);
}

QImage SharedPictures::read(const QString &path, int64_t frame, int fps, QSize size, bool onThreads, bool counts)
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
        // The film told of this read, and so of those of the frames around it.
        const bool told = f->frames.readsLeft(frame) > 0;
        // This read is counted once its picture is at hand, or before it is decoded.
        bool counted = !counts;
        const auto count = [&] {
            if (!counted)
                f->frames.read(frame);
            counted = true;
        };
        for (Cursor &c : f->cursors) {
            if (c.size != size)
                continue;
            for (auto k = c.kept.begin(); k != c.kept.end(); ++k)
                if (k->frame == frame) {
                    c.lastUse = now;
                    count();
                    return told && f->frames.readsLeft(frame) == 0 ? handOver(c, k) : k->picture;
                }
        }
        const auto opened = [&]() -> Cursor * {
            auto reader = std::make_unique<MediaReader>(m_context);
            reader->setThreadsUpToHd(onThreads ? 0 : kDecodeThreads);
            reader->setKeepHdr(m_keepHdr);
            reader->setHdrTransfer(m_hdrTransfer);
            if (!reader->open(path, isStillImageFile(path))) {
                f->failed = true;
                return nullptr;
            }
            f->cursors.emplace_back();
            Cursor *c = &f->cursors.back();
            c->reader = std::move(reader);
            c->size = size;
            return c;
        };
        // A frame whose one before is still to be read is reached by the
        // reader reading that one, in its turn: a reader brought there now
        // would decode the way again.
        if (!counts && (f->frames.holds(frame) || f->frames.readsLeft(frame - 1) > 0))
            return {};
        if (const AVFrame *held = f->frames.find(frame)) {
            // Any reader of the file converts it as its own would.
            Cursor *c = nullptr;
            for (Cursor &other : f->cursors)
                if (!c || other.size == size)
                    c = &other;
            if (!c && !(c = opened()))
                return {};
            c->lastUse = now;
            out = c->reader->pictureOf(held, size);
            count();
            if (!out.isNull())
                return out;
        }
        count();
        // A reader a little behind goes on to the frame, keeping the frames
        // on the way: the renderers drawing them ask next.
        Cursor *ahead = nullptr;
        for (Cursor &c : f->cursors)
            if (c.size == size && c.last >= 0 && frame > c.last && frame - c.last <= m_keepPerReader
                && (!ahead || c.last > ahead->last))
                ahead = &c;
        Cursor *decoder = ahead;
        if (ahead) {
            ahead->lastUse = now;
            for (int64_t j = ahead->last + 1; j <= frame; ++j)
                out = decode(*f, *ahead, j, fps);
        } else {
            // Elsewhere in the file: a reader standing a little before,
            // whose reads to come are done, goes on (a seek would decode
            // from the key frame before); else a new reader, or the one
            // used longest ago of those no read to come goes on from.
            Cursor *c = nullptr;
            if (told)
                for (Cursor &other : f->cursors)
                    if (other.last >= 0 && other.last < frame && !readsOnFrom(*f, other)
                        && other.reader->readsOnTo(frameToUs(frame, fps)) && (!c || other.last > c->last))
                        c = &other;
            const int64_t standsAt = c ? c->last : -1;
            if (c) {
                m_keptCount -= int(c->kept.size());
                c->kept.clear();
            } else if (f->cursors.size() < kReadersPerFile) {
                if (!(c = opened()))
                    return {};
            } else {
                const auto older = [&](const Cursor &a, const Cursor &b) {
                    const bool aNeeded = readsOnFrom(*f, a), bNeeded = readsOnFrom(*f, b);
                    return aNeeded != bNeeded ? !aNeeded : a.lastUse < b.lastUse;
                };
                c = &*std::min_element(f->cursors.begin(), f->cursors.end(), older);
                m_keptCount -= int(c->kept.size());
                c->kept.clear();
            }
            c->size = size;
            c->lastUse = now;
            // Renderers drawing side by side ask out of order: the frames
            // just before, still to be read and at hand nowhere, are decoded
            // on the way rather than by a second seek after this one.
            int64_t from = frame;
            while (frame - from < m_keepPerReader && from - 1 > standsAt && f->frames.readsLeft(from - 1) > 0
                   && !f->frames.holds(from - 1))
                --from;
            for (int64_t j = from; j < frame; ++j)
                decode(*f, *c, j, fps);
            out = decode(*f, *c, frame, fps);
            decoder = c;
        }
        if (told && f->frames.readsLeft(frame) == 0 && !out.isNull() && !decoder->kept.empty()
            && decoder->kept.back().frame == frame)
            out = handOver(*decoder, std::prev(decoder->kept.end()));
    }
    if (m_keptCount > m_keepInAll)
        trim(f.get());
    return out;
}

QImage SharedPictures::handOver(Cursor &cursor, std::deque<Kept>::iterator kept)
{
    QImage last = std::move(kept->picture);
    cursor.kept.erase(kept);
    --m_keptCount;
    return last;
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
    // The readers of the files used last are the ones kept.
    size_t readersKept = 0;
    std::vector<char> keepsReaders(files.size(), 0);
    for (size_t i = files.size(); i-- > 0 && readersKept < kIdleReadersKept;) {
        std::unique_lock<std::mutex> lock(files[i]->lock, std::try_to_lock);
        if (!lock.owns_lock())
            continue;
        for (const Cursor &c : files[i]->cursors)
            if (readsOnFrom(*files[i], c) && readersKept < kIdleReadersKept) {
                keepsReaders[i] = 1;
                ++readersKept;
            }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (m_keptCount <= m_keepInAll)
            return;
        File &f = *files[i];
        std::unique_lock<std::mutex> lock(f.lock, std::try_to_lock);
        if (!lock.owns_lock())
            continue;
        // The readers go too, unless reads to come go on from them: a file
        // not read for a while holds no decoder.
        for (auto c = f.cursors.begin(); c != f.cursors.end();) {
            m_keptCount -= int(c->kept.size());
            c->kept.clear();
            if (keepsReaders[i] && readsOnFrom(f, *c))
                ++c;
            else
                c = f.cursors.erase(c);
        }
    }
}

} // namespace editor
