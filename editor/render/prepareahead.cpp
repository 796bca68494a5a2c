// Video pictures decoded ahead of drawing: the files a frame reads are
// decoded side by side on worker threads, and the reader of a clip about to
// begin is opened and brought to its first picture before its cut, rather
// than one file after the other on the drawing thread when the frame is due.

#include "editor/render/renderer.h"

#include "editor/model/generators.h"
#include "editor/render/sharedpictures.h"
#include "editor/render/sourceframes.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>

namespace editor {

// Maps a timeline frame to the moment in the clip's file, and returns false for clips that have no
// such single moment to decode: disabled, generated, still, nested or retimed ones, and media
// without video. With in 10 and start 100, frame 105 gives source frame 15, half a second at 30
// fps.
bool Renderer::plainVideoTime(const Clip &clip, qint64 frame, int64_t *timeUs, int64_t *sourceFrame) const
{
    const Media *media = m_project.mediaById(clip.media);
    if (!clip.enabled || !media || !media->generator.isEmpty() || media->still || !media->hasVideo
        || isSequenceMedia(*media) || clip.isRetimed())
        return false;
    const int fps = std::max(m_project.fps, 1);
    int64_t j = clip.in + frame - clip.start;
    // A transition reads the outgoing clip past its own end, so j can run beyond the media; with a
    // known duration it holds at the last frame.
    if (media->durationUs > 0)
        j = std::clamp<int64_t>(j, 0, lastFrameOf(media->durationUs, fps));
    *timeUs = frameToUs(j, fps);
    if (sourceFrame)
        *sourceFrame = j;
    return true;
}

// The clip that plays out under this clip's transition, or null once the transition is over. A
// transition of 20 on a clip starting at 100 answers for frames 100 to 119; a clip shorter than 20
// ends it sooner.
const Clip *Renderer::outgoingAt(const Clip &clip, qint64 frame) const
{
    const Transition &tr = clip.transition;
    if (!clip.enabled || !tr.isSet() || frame >= clip.start + std::min<qint64>(clip.length, tr.length))
        return nullptr;
    const Clip *o = m_clipIndex.clipAt(clip.track, clip.start - 1);
    return o && o->start + o->length == clip.start ? o : nullptr;
}

// The first frame at which this clip's reader is no longer needed. A clip ending at 100 before one
// of length 12 with a transition of 20 is read up to 112, since its pictures still feed that
// transition.
qint64 Renderer::readingEnd(const Clip &clip) const
{
    const qint64 end = clip.start + clip.length;
    const Clip *next = m_clipIndex.clipAt(clip.track, end);
    if (next && next->start == end && next->enabled && next->transition.isSet())
        return end + std::min<qint64>(next->length, next->transition.length);
    return end;
}

// Looks for a reader already open on the file whose clip is done by from, standing at or a little
// before timeUs. With take null it just answers; otherwise the reader changes owner and the old
// clip's entry is removed.
bool Renderer::idleReader(const QString &path, qint64 from, int64_t timeUs, int64_t slackUs,
                          std::unique_ptr<MediaReader> *take)
{
    if (from < 0 || path.isEmpty())
        return false;
    if (m_clipIndex.project() != &m_project)
        m_clipIndex.rebuild(m_project);
    int32_t best = 0;
    int64_t bestAt = -1;
    for (auto it = m_video.cbegin(); it != m_video.cend(); ++it) {
        const VideoEntry &e = *it.value();
        if (e.path != path)
            continue;
        // A reader decoding ahead stands where its task leaves it.
        const auto pending = m_prepared.constFind(it.key());
        if (pending == m_prepared.cend() && (!e.reader || e.reader->isStill()))
            continue;
        const int64_t at = pending != m_prepared.cend() ? pending.value()->timeUs : e.reader->pictureTimeUs();
        // Readers past the wanted time are refused, and the nearest one behind wins: for 2.0 s,
        // one at 1.9 s beats one at 1.8 s, provided both lie within the limit.
        if (at < 0 || at > timeUs || timeUs - at > kHandOverUs + slackUs || at <= bestAt)
            continue;
        const Clip *owner = m_project.clip(it.key());
        // A clip that still reads at or after from keeps its reader; an entry whose clip has left
        // the project is free to take.
        if (owner && readingEnd(*owner) > from)
            continue;
        best = it.key();
        bestAt = at;
    }
    if (bestAt < 0)
        return false;
    if (!take)
        return true;
    // Waits for the task first: until then the worker may be using the reader, or may yet reset it
    // because the file failed to open.
    settlePrepared(best);
    if (!m_video[best]->reader)
        return false; // its file did not open after all
    *take = std::move(m_video[best]->reader);
    m_video.remove(best); // its clip opens its file again should it be drawn again
    return true;
}

// Stores a decoded picture once per path, time and size. The oldest go first when the list exceeds
// its limit, and a limit of 0 drops the new picture at once.
void Renderer::keepPicture(int32_t clipId, const QString &path, int64_t timeUs, const QImage &picture)
{
    for (const KeptPicture &k : std::as_const(m_keptPictures)) {
        if (k.path == path && k.timeUs == timeUs && k.size == size)
            return;
    }
    m_keptPictures.append(KeptPicture {clipId, timeUs, size, picture, path});
    while (m_keptPictures.size() > m_keptSourcePictures * kKeptFiles)
        m_keptPictures.removeFirst();
}

// Waits for the clip's task and moves its picture to the kept list. A null picture, or one decoded
// for an output size that has since changed, is dropped. Afterwards the calling thread may use the
// reader again.
void Renderer::settlePrepared(int32_t clipId)
{
    const auto it = m_prepared.find(clipId);
    if (it == m_prepared.end())
        return;
    const std::shared_ptr<Prepared> prepared = it.value();
    m_prepared.erase(it);
    const QImage picture = prepared->picture.get();
    if (prepared->size == size && !picture.isNull())
        keepPicture(clipId, prepared->path, prepared->timeUs, picture);
}

// The pointer looks into m_keptPictures, so it holds only until that list next changes. A matching
// picture still being decoded is waited for rather than decoded again.
const QImage *Renderer::keptPicture(const QString &path, int64_t timeUs)
{
    for (auto it = m_prepared.cbegin(); it != m_prepared.cend(); ++it) {
        if (it.value()->path == path && it.value()->timeUs == timeUs) {
            // Settling erases the entry under it, so the loop has to stop here.
            settlePrepared(it.key());
            break;
        }
    }
    for (const KeptPicture &k : std::as_const(m_keptPictures)) {
        if (k.path == path && k.timeUs == timeUs && k.size == size)
            return &k.picture;
    }
    return nullptr;
}

void Renderer::waitForPrepared(qint64 frame)
{
    for (auto it = m_prepared.begin(); it != m_prepared.end();) {
        if (it.value()->frame > frame) {
            ++it;
            continue;
        }
        settlePrepared(it.key());
        // The erase made the iterator stale, hence the fresh start; it ends because an entry is
        // gone each time.
        it = m_prepared.begin();
    }
}

void Renderer::settleAllPrepared()
{
    while (!m_prepared.isEmpty())
        settlePrepared(m_prepared.begin().key());
}

bool Renderer::readBesideAt(const Clip &clip, const QString &path, qint64 frame, int64_t timeUs) const
{
    for (const int32_t id : m_project.trackIds(0)) {
        const Track *track = m_project.track(id);
        const Clip *other = track && !track->muted ? m_clipIndex.clipAt(id, frame) : nullptr;
        const Media *media = other && other->id != clip.id ? m_project.mediaById(other->media) : nullptr;
        int64_t at = 0;
        // Just a clip that already has an entry counts; two clips both without one would otherwise
        // each leave the reading to the other.
        if (media && m_video.contains(other->id) && plainVideoTime(*other, frame, &at) && at == timeUs
            && pathFor(*media) == path)
            return true;
    }
    return false;
}

// Queues the decoding of the clip's picture for frame, while now is the frame being drawn. No task
// is made when that picture is kept, under way, or left to another clip's reader. Otherwise the
// future goes into m_prepared for settlePrepared to collect.
void Renderer::prepareClip(const Clip &clip, qint64 frame, qint64 now)
{
    int64_t us = 0;
    const Media *media = m_project.mediaById(clip.media);
    if (!media || !plainVideoTime(clip, frame, &us))
        return;
    const QString path = pathFor(*media);
    // Another clip reading the same file at the same time decodes it once.
    for (const KeptPicture &k : std::as_const(m_keptPictures)) {
        if (k.path == path && k.timeUs == us && k.size == size)
            return;
    }
    for (const std::shared_ptr<Prepared> &p : std::as_const(m_prepared)) {
        if (p->path == path && p->timeUs == us && p->size == size)
            return;
    }
    if (m_prepared.contains(clip.id))
        settlePrepared(clip.id); // one reader, one thread at a time
    bool open = !m_video.contains(clip.id);
    // A clip still to come whose file another clip reads up to its cut takes
    // that reader over when its first frame is drawn, and one whose picture a
    // clip beside it reads shares that: nothing to open now.
    if (open
        && ((frame > now && idleReader(path, frame, us, frameToUs(frame - now, std::max(m_project.fps, 1))))
            || readBesideAt(clip, path, frame, us)))
        return;
    if (open) {
        auto made = std::make_shared<VideoEntry>();
        made->media = clip.media;
        made->path = path;
        idleReader(path, now, us, 0, &made->reader);
        open = !made->reader;
        m_video.insert(clip.id, made);
    }
    const std::shared_ptr<VideoEntry> &entry = m_video[clip.id];
    if (entry->path.isEmpty() || (!open && !entry->reader))
        return; // refused, or its file did not open
    if (!m_decoders) {
        m_decoders = std::make_unique<QThreadPool>();
        m_decoders->setMaxThreadCount(kKeptFiles);
    }
    if (entry->path != path)
        return; // relinked since: its next drawing opens the file anew
    auto prepared = std::make_shared<Prepared>();
    prepared->frame = frame;
    prepared->path = path;
    prepared->timeUs = us;
    prepared->size = size;
    // The task alone touches the entry's reader until the future is taken.
    auto task = std::make_shared<std::packaged_task<QImage()>>([entry = entry, open, us, pictureSize = size,
                                                                 context = m_context] {
        // Opening happens on the worker, so a slow file does not hold up the caller. On failure
        // the entry stays without a reader, and later calls to prepareClip turn away instead of
        // trying the file again.
        if (open) {
            entry->reader = std::make_unique<MediaReader>(context);
            if (!entry->reader->open(entry->path, isStillImageFile(entry->path))) {
                entry->reader.reset();
                return QImage();
            }
        }
        return entry->reader->picture(us, pictureSize);
    });
    prepared->picture = task->get_future();
    m_prepared.insert(clip.id, prepared);
    m_decoders->start(QRunnable::create([task] { (*task)(); }));
}

void Renderer::primeSharedPictures(qint64 frame, bool onThreads)
{
    if (!m_shared || size.isEmpty() || frame < 0)
        return;
    if (m_clipIndex.project() != &m_project)
        m_clipIndex.rebuild(m_project);
    for (const int32_t id : m_project.trackIds(0)) {
        const Track *track = std::as_const(m_project).track(id);
        const Clip *clip = track && !track->muted ? m_clipIndex.clipAt(id, frame) : nullptr;
        const Media *media = clip ? m_project.mediaById(clip->media) : nullptr;
        int64_t us = 0;
        int64_t sourceFrame = 0;
        if (media && plainVideoTime(*clip, frame, &us, &sourceFrame))
            m_shared->prime(pathFor(*media), sourceFrame, std::max(m_project.fps, 1), size, onThreads);
    }
}

void Renderer::expectSharedReads(qint64 frame)
{
    if (!m_shared || frame < 0)
        return;
    if (m_clipIndex.project() != &m_project)
        m_clipIndex.rebuild(m_project);
    const auto expect = [&](const Clip &clip) {
        const Media *media = m_project.mediaById(clip.media);
        int64_t us = 0;
        int64_t sourceFrame = 0;
        if (media && plainVideoTime(clip, frame, &us, &sourceFrame))
            m_shared->expectRead(pathFor(*media), sourceFrame);
    };
    for (const int32_t id : m_project.trackIds(0)) {
        const Track *track = std::as_const(m_project).track(id);
        const Clip *clip = track && !track->muted ? m_clipIndex.clipAt(id, frame) : nullptr;
        if (!clip)
            continue;
        expect(*clip);
        if (const Clip *o = outgoingAt(*clip, frame))
            expect(*o);
    }
}

// Starts with the clips under frame, then looks further: with frame 100 and lookAhead 10, at 101
// to 110. Nothing is done when no pictures are kept, as settlePrepared would have nowhere to leave
// the results.
void Renderer::prepareFrames(qint64 frame, int lookAhead)
{
    if (m_keptSourcePictures <= 0 || size.isEmpty() || frame < 0)
        return;
    if (m_clipIndex.project() != &m_project)
        m_clipIndex.rebuild(m_project);
    const QList<int32_t> tracks = m_project.trackIds(0);
    for (const int32_t id : tracks) {
        const Track *track = std::as_const(m_project).track(id);
        if (!track || track->muted)
            continue;
        const Clip *clip = m_clipIndex.clipAt(id, frame);
        if (!clip)
            continue;
        prepareClip(*clip, frame, frame);
        if (const Clip *o = outgoingAt(*clip, frame))
            prepareClip(*o, frame, frame);
    }
    // Clips still to begin: their readers opened and at their first picture.
    for (qint64 f = frame + 1; f <= frame + lookAhead; ++f) {
        for (const int32_t id : tracks) {
            const Track *track = std::as_const(m_project).track(id);
            const Clip *clip = track && !track->muted ? m_clipIndex.clipAt(id, f) : nullptr;
            // A clip with an entry is passed over, so one starting at 105 that was given its entry
            // there is not prepared again for 106.
            if (clip && !m_video.contains(clip->id))
                prepareClip(*clip, f, frame);
        }
    }
}

} // namespace editor
