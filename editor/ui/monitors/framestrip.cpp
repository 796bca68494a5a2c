/*
 * Shows a column of thumbnails from one clip around the playhead and decodes them off the GUI
 * thread. The setters store their value and call requestFrames(), which works out the rows, queues
 * the pictures still lacking and starts a job if none runs. decodeFrames() empties that queue on a
 * pool of one thread, fills the cache and asks for a repaint, and paintEvent() draws what the
 * cache holds by then. Both sides meet in Shared, whose mutex covers the queue, the cache and the
 * busy flag; the job holds its own reference, so Shared can outlive the widget. Clicks and wheel
 * turns only emit seekRequested(), so the playhead moves when setPlayhead() is called.
 */
#include "editor/ui/monitors/framestrip.h"

#include "common/look.h"
#include "editor/render/mediareader.h"
#include "editor/render/renderer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QWaitCondition>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace editor {

// State used by both the widget and its decode job. It is held by shared_ptr because a job stuck
// in a read may still need it after the widget is gone.
struct FrameStrip::Shared
{
    QMutex mutex;
    QString path;
    QSize pictureSize;
    int fps = 25;
    // File frames still to decode, nearest to the playhead first. requestFrames() replaces the
    // whole list, so rows scrolled out of sight are not decoded in vain.
    QList<qint64> queue;
    QHash<qint64, QImage> cache;
    // Cached frames in the order they were stored; the oldest go first once kCacheLimit is passed.
    QList<qint64> order;
    // True from the start of a job until that job, holding the mutex, decides to stop. It keeps a
    // second job from being started meanwhile.
    bool busy = false;
    QDeadlineTimer heldUntil{0};
    QWaitCondition release;
    std::atomic<bool> cancel{false};
    QPointer<FrameStrip> strip;
    // The job's thread alone.
    std::unique_ptr<MediaReader> reader;
    QString openedPath;
    QThreadPool pool;
};

namespace {

// Brings a frame into the clip: with start 100 and length 50 the range is 100 to 149. A length of
// 0 is counted as 1, since std::clamp needs an upper bound not below the lower one.
qint64 clampInto(qint64 frame, const Clip &c)
{
    return std::clamp<qint64>(frame, c.start, c.start + std::max<qint64>(c.length, 1) - 1);
}

// Writes hours, minutes, seconds and frames. At 25 fps, frame 93784 is 3751 whole seconds and 9
// frames, so 01:02:31:09. Negative frames show as zero, and fps must be at least 1 because it
// divides.
QString stripTimecode(qint64 frame, int fps)
{
    const qint64 f = std::max<qint64>(frame, 0);
    const qint64 s = f / fps;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(f % fps, 2, 10, QLatin1Char('0'));
}

} // namespace

FrameStrip::FrameStrip(QWidget *parent)
    : QWidget(parent),
      m_shared(std::make_shared<Shared>())
{
    // One thread at most, as the reader and openedPath in Shared are used without a lock.
    m_shared->pool.setMaxThreadCount(1);
    m_shared->strip = this;
    setMinimumWidth(120);
    setMaximumWidth(150);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Promises Qt that paintEvent() covers the whole widget, which its first fillRect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("The clip's frames: click one to go there, roll the wheel to step. Brass marks a frame with a "
                  "keyframe or a mask shape"));
}

FrameStrip::~FrameStrip()
{
    // Set before the wait so that the job stops after the picture it is on. Clearing the queue
    // alone leaves it nothing further to take either.
    m_shared->cancel.exchange(true);
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->queue.clear();
    }
    // A read that hangs must not hang the window: after a bounded wait the
    // job is left to end on its own; it holds the shared state it needs.
    m_shared->pool.waitForDone(kShutdownWaitMs);
}

QSize FrameStrip::sizeHint() const
{
    return QSize(136, 300);
}

// Needs no comparison with the old project: requestFrames() queues only what the cache lacks.
void FrameStrip::setProject(const Project &project)
{
    m_project = project;
    requestFrames();
    update();
}

void FrameStrip::setMediaFolder(const QString &folder)
{
    if (folder == m_mediaFolder)
        return;
    m_mediaFolder = folder;
    requestFrames();
}

void FrameStrip::setClip(int clipId)
{
    if (clipId == m_clip)
        return;
    m_clip = clipId;
    requestFrames();
    update();
}

void FrameStrip::setPlayhead(qint64 frame)
{
    if (frame == m_playhead)
        return;
    m_playhead = frame;
    requestFrames();
    update();
}

void FrameStrip::setStep(int step)
{
    // A step below 1 would keep the loop in rows() that adds m_step from ever ending.
    m_step = std::max(step, 1);
    requestFrames();
    update();
}

// Whole seconds are shown as such: at 25 fps a step of 50 reads as 2 s, while 5 or 30 stay a plain
// frame count.
QString FrameStrip::stepText() const
{
    const int fps = std::max(1, int(m_project.fps));
    if (m_step >= fps && m_step % fps == 0)
        return tr("%1 s").arg(m_step / fps);
    return tr("×%1").arg(m_step);
}

// The clip set by setClip() wins wherever the playhead is. Without one, the unmuted tracks are
// tried in the order of trackIds() and the first that has a fitting clip under the playhead
// decides. The pointer is meant for use while m_project stays as it is.
const Clip *FrameStrip::shownClip() const
{
    if (const Clip *c = m_project.clip(m_clip))
        return c;
    for (int32_t id : m_project.trackIds(0)) {
        const Track *t = m_project.track(id);
        if (!t || t->muted)
            continue;
        // The earliest starting of the track's clips at the playhead that
        // show a picture file, found without walking the chunks of other tracks.
        const Clip *earliest = nullptr;
        m_project.clips.forEachOnTrack(id, [&](const Clip &c) {
            if (c.track != id || m_playhead < c.start || m_playhead >= c.start + c.length
                || (earliest && c.start >= earliest->start))
                return false;
            const Media *m = m_project.mediaById(c.media);
            if (m && m->hasVideo && m->generator.isEmpty())
                earliest = &c;
            return false;
        });
        if (earliest)
            return earliest;
    }
    return nullptr;
}

int FrameStrip::clipId() const
{
    const Clip *c = shownClip();
    return c ? c->id : 0;
}

// Keeps the project's aspect ratio in whole pixels: 136 wide leaves 124, and a 1920 by 1080
// project gives a height of 69. The lower bounds keep both sides positive in a very narrow widget.
QSize FrameStrip::thumbSize() const
{
    const QSize frame = m_project.size.isValid() ? m_project.size : QSize(1920, 1080);
    const int w = std::max(width() - 12, 40);
    return QSize(w, std::max(w * frame.height() / std::max(frame.width(), 1), 20));
}

// Lays out the rows so that the clamped playhead is always one of them. In a widget 300 high with
// thumbnails 69 high, each row takes 87 and (300 - 22) / 87 gives 3 rows; at playhead 100 with
// step 5 they show 95, 100 and 105.
QList<FrameStrip::Row> FrameStrip::rows() const
{
    QList<Row> out;
    const Clip *c = shownClip();
    if (!c)
        return out;
    const QSize thumb = thumbSize();
    const int rowHeight = thumb.height() + 18;
    const int count = std::max((height() - 22) / rowHeight, 1);
    const qint64 end = c->start + c->length;
    const qint64 centre = clampInto(m_playhead, *c);
    qint64 first = centre - qint64(m_step) * ((count - 1) / 2);
    // Moves on by whole steps, not to the clip's start, so the rows stay on the playhead's grid.
    // If the clip starts at 98 in that example, the first row becomes 100.
    while (first < c->start)
        first += m_step;
    for (int i = 0; i < count; ++i) {
        const qint64 frame = first + qint64(i) * m_step;
        if (frame >= end)
            break;
        // Two numbers for each row: the timeline frame is for seeking and labels, the file frame
        // for the cache and the key marks.
        out.append({frame, qint64(std::llround(c->sourceFrameAt(double(frame)))),
                    QRectF(6, 22 + i * rowHeight, thumb.width(), thumb.height())});
    }
    return out;
}

QList<qint64> FrameStrip::framesShown() const
{
    QList<qint64> out;
    for (const Row &r : rows())
        out << r.timelineFrame;
    return out;
}

// Looks up the file frame with the same rounding as rows(), as any other rounding could miss the
// cache entry.
bool FrameStrip::hasFrame(qint64 timelineFrame) const
{
    const Clip *c = shownClip();
    if (!c)
        return false;
    const qint64 file = std::llround(c->sourceFrameAt(double(timelineFrame)));
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->cache.contains(file);
}

QList<qint64> FrameStrip::queuedFrames() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->queue;
}

// Waking the job makes it look at the new deadline at once, so 0 ends a longer hold that is still
// running.
void FrameStrip::holdDecoding(int ms)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->heldUntil = QDeadlineTimer(std::max(ms, 0));
    m_shared->release.wakeAll();
}

// Does nothing while the widget is hidden; showEvent() calls it again. The layout is worked out
// before the mutex is taken, so the job is held up only while the queue is renewed.
void FrameStrip::requestFrames()
{
    const Clip *c = shownClip();
    const Media *m = c ? m_project.mediaById(c->media) : nullptr;
    if (!m || !m->generator.isEmpty() || !isVisible())
        return;
    // The renderer's rule: a regular local file only, relative to the project's folder.
    const QString path = localMediaPath(m->path, m_mediaFolder);
    const bool readable = isLocalMediaFile(path);
    QList<Row> wanted = rows();
    // Nearest to the playhead first. The stable sort keeps the earlier frame ahead when two are
    // equally far: 95, 100, 105 around 100 become 100, 95, 105.
    std::stable_sort(wanted.begin(), wanted.end(), [this](const Row &a, const Row &b) {
        return std::abs(a.timelineFrame - m_playhead) < std::abs(b.timelineFrame - m_playhead);
    });
    const QSize size = thumbSize();
    QMutexLocker lock(&m_shared->mutex);
    // The cache is keyed by file frame alone, so pictures from another file or of another size
    // have to go before the new values are stored.
    if (m_shared->path != path || m_shared->pictureSize != size) {
        m_shared->cache.clear();
        m_shared->order.clear();
    }
    m_shared->path = path;
    m_shared->pictureSize = size;
    m_shared->fps = std::max(1, int(m_project.fps));
    m_shared->queue.clear();
    if (!readable)
        return;
    for (const Row &r : std::as_const(wanted))
        if (!m_shared->cache.contains(r.fileFrame) && !m_shared->queue.contains(r.fileFrame))
            m_shared->queue.append(r.fileFrame);
    // A running job takes its next frame from the renewed queue, so starting another is needless.
    if (m_shared->queue.isEmpty() || m_shared->busy)
        return;
    m_shared->busy = true;
    lock.unlock();
    std::shared_ptr<Shared> shared = m_shared;
    m_shared->pool.start([shared]() mutable { decodeFrames(std::move(shared)); });
}

// Runs on the pool thread and loops until the queue is empty, the strip goes away or the file
// can't be opened. The mutex is held only to take work and to store results, never during the slow
// opening and decoding.
void FrameStrip::decodeFrames(std::shared_ptr<Shared> shared)
{
    Shared &s = *shared;
    for (;;) {
        QString path;
        QSize size;
        int fps = 25;
        qint64 frame = 0;
        {
            QMutexLocker lock(&s.mutex);
            // The wait gives up the mutex, so the GUI thread can change the queue meanwhile. The
            // loop checks the deadline again after each wake-up, as holdDecoding() may have moved
            // it.
            while (!s.heldUntil.hasExpired())
                s.release.wait(&s.mutex, s.heldUntil);
            // Finding the queue empty and clearing busy happen under one lock. Otherwise
            // requestFrames() could add frames between the two, see busy still set and start no
            // job for them.
            if (s.queue.isEmpty() || s.cancel.load()) {
                s.busy = false;
                break;
            }
            frame = s.queue.takeFirst();
            path = s.path;
            size = s.pictureSize;
            fps = s.fps;
        }
        if (path != s.openedPath) {
            if (!s.reader)
                s.reader = std::make_unique<MediaReader>();
            // After a failure openedPath is left empty, so a later job tries to open the file
            // again.
            s.openedPath = s.reader->open(path, false) ? path : QString();
            if (s.openedPath.isEmpty()) {
                QMutexLocker lock(&s.mutex);
                s.queue.clear();
                s.busy = false;
                break;
            }
        }
        // The reader takes microseconds: frame 50 at 25 fps is 2000000.
        const QImage picture = s.reader->picture(frame * 1000000 / fps, size);
        {
            QMutexLocker lock(&s.mutex);
            // The strip may have turned to another file or size during the decoding; such a
            // picture would land under a wrong key and is dropped.
            if (s.path != path || s.pictureSize != size)
                continue;
            s.cache.insert(frame, picture);
            s.order.append(frame);
            while (s.order.size() > kCacheLimit)
                s.cache.remove(s.order.takeFirst());
        }
        // The widget may be gone by the time the call arrives. The test runs on the GUI thread,
        // where widgets are deleted, so the strip can't vanish between the test and update().
        QPointer<FrameStrip> strip = s.strip;
        QMetaObject::invokeMethod(
            qApp,
            [strip] {
                if (strip)
                    strip->update();
            },
            Qt::QueuedConnection);
    }
    // The reader and the pool go on the GUI thread, never on the pool's own.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [keep = std::move(shared)] {}, Qt::QueuedConnection);
    else
        new std::shared_ptr<Shared>(std::move(shared)); // no event loop left: kept to the end of the process
}

void FrameStrip::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    requestFrames();
}

void FrameStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    requestFrames();
}

QRectF FrameStrip::stepButton() const
{
    // Shared by paintEvent() and mousePressEvent(), so the drawn button and the clickable one stay
    // the same.
    return QRectF(width() - 58, 3, 54, 16);
}

void FrameStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::base);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(LookColors::brass);
    p.setFont(uiFont(10, 600));
    p.drawText(QRectF(6, 0, width() - 64, 22), Qt::AlignLeft | Qt::AlignVCenter, tr("FRAMES"));
    const QRectF button = stepButton();
    p.setBrush(LookColors::panel);
    p.setPen(QPen(LookColors::line, 1));
    p.drawRoundedRect(button, 3, 3);
    p.setPen(LookColors::text);
    p.drawText(button, Qt::AlignCenter, stepText());
    const Clip *c = shownClip();
    const Media *m = c ? m_project.mediaById(c->media) : nullptr;
    if (!m) {
        p.setPen(LookColors::muted);
        p.drawText(QRectF(rect()).adjusted(8, 30, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   tr("Select a clip to see its frames here"));
        return;
    }
    // Gathers key frames and mask shape frames in one list. Both are compared with file frames
    // below, not with timeline frames.
    QList<qint64> keys;
    for (int64_t k : c->fx->keyFrames())
        keys << k;
    for (const Mask &mask : c->fx->masks)
        for (const ShapeKey &k : mask.shapes)
            keys << k.frame;
    QHash<qint64, QImage> cache;
    {
        QMutexLocker lock(&m_shared->mutex);
        // Copies the hash under the lock and paints without it. The copy shares its data until one
        // side changes, so it costs little.
        cache = m_shared->cache;
    }
    const qint64 playhead = clampInto(m_playhead, *c);
    const int fps = std::max(1, int(m_project.fps));
    for (const Row &row : rows()) {
        p.fillRect(row.rect, QColor(8, 8, 10));
        const QImage picture = m->generator.isEmpty() ? cache.value(row.fileFrame) : QImage();
        if (!picture.isNull()) {
            const QSizeF fit = QSizeF(picture.size()).scaled(row.rect.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(row.rect.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), picture);
        } else if (!m->generator.isEmpty()) {
            p.setPen(LookColors::muted);
            p.setFont(uiFont(10, 600));
            p.drawText(row.rect, Qt::AlignCenter, m->displayName());
        }
        // A row stands for all frames up to the next row, so the playhead's row is found even when
        // the rows lie several frames apart.
        const bool current = playhead >= row.timelineFrame && playhead < row.timelineFrame + m_step;
        p.setBrush(Qt::NoBrush);
        p.setPen(current ? QPen(LookColors::brass, 2) : QPen(LookColors::line, 1));
        p.drawRect(row.rect.adjusted(-1, -1, 1, 1));
        const qint64 next = std::llround(c->sourceFrameAt(double(row.timelineFrame + m_step)));
        // A row covers the file frames from its own up to the next row's: with 40 here and 45
        // next, a key at 44 marks this row and one at 45 the next. On slowed clips both may round
        // to the same frame, so at least one frame is covered.
        const qint64 limit = std::max(row.fileFrame + 1, next);
        if (std::any_of(keys.cbegin(), keys.cend(), [&](qint64 k) { return k >= row.fileFrame && k < limit; })) {
            const QPointF at(row.rect.right() - 7, row.rect.top() + 7);
            QPainterPath diamond;
            diamond.moveTo(at + QPointF(0, -4));
            diamond.lineTo(at + QPointF(4, 0));
            diamond.lineTo(at + QPointF(0, 4));
            diamond.lineTo(at + QPointF(-4, 0));
            diamond.closeSubpath();
            p.fillPath(diamond, LookColors::brass);
        }
        p.setPen(current ? LookColors::brass : LookColors::muted);
        p.setFont(uiFont(9, current ? 600 : 400));
        p.drawText(QRectF(row.rect.left(), row.rect.bottom() + 1, row.rect.width(), 14), Qt::AlignCenter,
                   stripTimecode(row.timelineFrame, fps));
    }
}

void FrameStrip::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (stepButton().contains(pos)) {
        const int fps = std::max(1, int(m_project.fps));
        const QList<int> cycle = {1, 2, 5, fps};
        const qsizetype at = cycle.indexOf(m_step);
        // At 25 fps the button goes 1, 2, 5, 25 and back to 1. A step set from elsewhere, such as
        // 10, is not in the list and also goes to 1.
        setStep(at < 0 ? 1 : cycle.at((at + 1) % cycle.size()));
        return;
    }
    for (const Row &row : rows()) {
        // The area reaches 14 below the picture, so a click on the timecode seeks as well.
        if (row.rect.adjusted(-2, -2, 2, 14).contains(pos)) {
            emit seekRequested(row.timelineFrame);
            return;
        }
    }
}

void FrameStrip::wheelEvent(QWheelEvent *event)
{
    const Clip *c = shownClip();
    if (!c)
        return;
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return;
    // Rolling up goes back in time. The inner clamp starts from the clip's nearest end if the
    // playhead is outside, and the outer one keeps the target inside: in a clip of frames 100 to
    // 149 with the playhead at 300 and step 5, one notch up asks for 144.
    emit seekRequested(clampInto(clampInto(m_playhead, *c) - qint64(notches) * m_step, *c));
    event->accept();
}

} // namespace editor
