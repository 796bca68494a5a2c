// Replay playback: the stores' entry points, the playback step of each tick,
// frame decoding ahead of the play position, and the on-air picture.
#include "studio/engine/replaystage.h"

#include "studio/engine/liveenginepool.h"
#include "studio/sources/capturehub.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Clamps the speed because step() divides by it: a speed of 0 becomes 0.05, which stretches one
// recorded second to twenty.
ReplayClip makeClip(const QList<ReplayBuffer::Frame> &frames, double speed)
{
    ReplayClip clip;
    clip.frames = frames;
    clip.speed = std::clamp(speed, 0.05, 1.0);
    return clip;
}

} // namespace

ReplayStage::ReplayStage()
{
    // All five stores draw on one budget, so a busy store is trimmed against its share. The
    // heights are upper limits, since a store only ever scales pictures down.
    m_programStore = std::make_unique<ReplayBuffer>(1080, 3, m_budget);
    for (auto &store : m_angleStores)
        store = std::make_unique<ReplayBuffer>(720, 2, m_budget);
    m_decodePool.setMaxThreadCount(3);
}

ReplayStage::~ReplayStage() = default;

// Angle 0 or below reads the programme store, 1 to 4 the angle stores, and anything higher counts
// as 4. Both ends of the time range are included.
bool ReplayStage::play(qint64 fromMs, qint64 toMs, double speed, int angle)
{
    const ReplayBuffer &store = angle <= 0 ? *m_programStore : *m_angleStores[std::min(angle, 4) - 1];
    return startClip(store.frames(fromMs, toMs), speed, nullptr, -1, 0);
}

// Only leaves the clip for the next step(), which starts its clock. It replaces a waiting clip and
// a queued sequence; on false, both stay as they were.
bool ReplayStage::startClip(const QList<ReplayBuffer::Frame> &frames, double speed,
                            std::shared_ptr<Telestration> telestration, qint64 holdAtMs, qint64 holdMs)
{
    // Two frames are the least step() can play, as it divides by the last index to get the mean
    // gap.
    if (frames.size() < 2)
        return false;
    ReplayClip clip = makeClip(frames, speed);
    clip.telestration = std::move(telestration);
    if (clip.telestration)
        for (int i = 0; i < clip.telestration->marks.size(); ++i) {
            // Both lists run parallel to the marks; -1 means the mark has not started drawing.
            clip.markStarts.append(-1);
            clip.markProgress.append(0);
        }
    // A hold outside the clip's own frames, or shorter than 1 ms, is ignored and the clip plays
    // through.
    if (holdMs >= 1 && holdAtMs >= frames.first().ms && holdAtMs <= frames.last().ms) {
        clip.holdAtMs = holdAtMs;
        clip.holdMs = holdMs;
    }
    std::lock_guard lock(m_mutex);
    m_pendingClip = std::move(clip);
    m_clipQueue.clear();
    // Withdraws an earlier stop; otherwise step() would apply it to this new clip and fade it
    // straight out.
    m_stopRequested = false;
    return true;
}

bool ReplayStage::playSequence(const QList<QList<ReplayBuffer::Frame>> &clips, const QList<double> &speeds)
{
    std::deque<ReplayClip> made;
    // Clips too short to play are skipped, but speeds are looked up by the original index, so the
    // remaining clips keep their own. A missing speed means 1.0.
    for (int i = 0; i < clips.size(); ++i)
        if (clips[i].size() > 1)
            made.push_back(makeClip(clips[i], i < speeds.size() ? speeds[i] : 1.0));
    // Only the outer ends of the sequence fade. With three clips, the first fades in, the last
    // fades out, and the joins are straight cuts.
    for (size_t i = 0; i < made.size(); ++i) {
        made[i].fadeIn = i == 0;
        made[i].fadeOut = i + 1 == made.size();
    }
    if (made.empty())
        return false; // like a single clip of fewer than two frames
    std::lock_guard lock(m_mutex);
    m_pendingClip = std::move(made.front());
    made.pop_front();
    m_clipQueue = std::move(made);
    m_stopRequested = false;
    return true;
}

// Drops whatever has not started yet. A clip already on air is ended by the next step(), which
// gives it up to kFadeMs to leave.
void ReplayStage::stop()
{
    std::lock_guard lock(m_mutex);
    m_pendingClip.reset();
    m_clipQueue.clear();
    m_stopRequested = true;
}

void ReplayStage::setAngles(const QStringList &sources)
{
    QStringList next = sources.mid(0, 4);
    while (next.size() < 4)
        next.append(QString());
    std::lock_guard lock(m_mutex);
    // Switching a store off empties it, so a changed angle does not go on offering the former
    // camera's frames. This must come before m_angleSources is overwritten, as it compares old
    // with new.
    for (int i = 0; i < 4; ++i)
        if (next[i] != m_angleSources[i])
            m_angleStores[i]->setEnabled(false);
    m_angleSources = next;
    // Angles record only while the programme store does. Names set while it is off take effect
    // when setKeep() turns it on.
    const bool on = m_programStore->isEnabled();
    for (int i = 0; i < 4; ++i)
        m_angleStores[i]->setEnabled(on && !next[i].isEmpty());
}

void ReplayStage::setKeep(bool on, int seconds)
{
    std::lock_guard lock(m_mutex);
    m_programStore->setSeconds(seconds);
    for (auto &store : m_angleStores)
        store->setSeconds(seconds);
    m_programStore->setEnabled(on);
    for (int i = 0; i < 4; ++i)
        m_angleStores[i]->setEnabled(on && !m_angleSources[i].isEmpty());
}

// Takes effect at the next step(), which copies the look under the lock; overlay() then reads that
// copy without locking.
void ReplayStage::setLook(const ReplayLook &look)
{
    std::lock_guard lock(m_mutex);
    m_requestedLook = look;
}

void ReplayStage::setTag(bool shown)
{
    m_replayTagShown = shown;
}

// Advances playback by the clock rather than by counting ticks, so a late tick skips ahead instead
// of slowing the replay. The clip on air and the mix values are used outside the lock, so step()
// and overlay() must not run at the same time.
ReplayStage::Step ReplayStage::step(qint64 nowMs, int broadcastRate)
{
    Step changed;
    bool stop = false;
    bool cameOnAir = false;
    {
        std::lock_guard lock(m_mutex);
        // The next queued clip takes over in the very tick the current one ends, before the end
        // check below, so the replay does not go off air in between. A clip handed in from outside
        // goes first.
        if (!m_pendingClip && m_currentClip && nowMs >= m_currentClip->endMs && !m_clipQueue.empty()) {
            m_pendingClip = std::move(m_clipQueue.front());
            m_clipQueue.pop_front();
        }
        if (m_pendingClip) {
            ReplayClip clip = std::move(*m_pendingClip);
            m_pendingClip.reset();
            clip.startMs = nowMs;
            // Recorded span divided by speed, plus the hold: 2000 ms at 0.5 with a 1000 ms hold
            // stays on air for 5000 ms.
            clip.endMs = nowMs + std::llround((clip.frames.last().ms - clip.frames.first().ms) / clip.speed) + clip.holdMs;
            const bool wasOnAir = m_currentClip.has_value();
            // Fading in over a running replay would let the live picture show through for a
            // moment.
            if (wasOnAir)
                clip.fadeIn = false;
            m_currentClip = std::move(clip);
            cameOnAir = !wasOnAir;
        }
        stop = m_stopRequested;
        m_stopRequested = false;
        m_look = m_requestedLook;
    }
    changed.cameOnAir = cameOnAir;
    if (!m_currentClip)
        return changed;
    ReplayClip &c = *m_currentClip;
    // The minimum keeps a stop from prolonging a clip that would end sooner anyway.
    if (stop) {
        c.fadeOut = true;
        c.endMs = std::min(c.endMs, nowMs + kFadeMs);
    }
    if (nowMs >= c.endMs) {
        m_currentClip.reset();
        m_replayMix = 0;
        changed.wentOff = true;
        return changed;
    }
    const qint64 first = c.frames.first().ms;
    const qint64 last = c.frames.last().ms;
    const double elapsed = double(nowMs - c.startMs);
    double T = first + c.speed * elapsed;
    bool holding = false;
    // The hold freezes the position, and its length is then taken off the elapsed time. At speed
    // 0.5 with a hold 1000 ms into the recording for 3000 ms, the position stands at 1000 from
    // 2000 to 5000 ms elapsed, and at 6000 it is (6000 - 3000) * 0.5 = 1500.
    if (c.holdAtMs >= 0) {
        const double hs = (c.holdAtMs - first) / c.speed;
        if (elapsed >= hs && elapsed < hs + c.holdMs) {
            T = double(c.holdAtMs);
            holding = true;
        } else if (elapsed >= hs + c.holdMs) {
            T = first + (elapsed - c.holdMs) * c.speed;
        }
    }
    T = std::min(T, double(last));

    const int lastIndex = c.frames.size() - 1;
    // Finds the two frames around T, relying on the frames being in time order. With frames at 0,
    // 40 and 80 and T = 50, hi is 2, lo is 1, f is 0.25 and the position 1.25.
    int hi = lastIndex;
    for (int i = 0; i < c.frames.size(); ++i)
        if (c.frames[i].ms > T) {
            hi = i;
            break;
        }
    const int lo = std::max(0, hi - 1);
    const double span = double(c.frames[hi].ms - c.frames[lo].ms);
    const double f = span > 0 ? std::clamp((T - c.frames[lo].ms) / span, 0.0, 1.0) : 0.0;
    c.position = lo + f;

    // Blends only when a broadcast frame advances clearly less than one recorded gap. With 40 ms
    // gaps, half speed at 50 frames a second advances 10 ms and blends; full speed at 25 advances
    // 40 ms and shows the nearest frame.
    const double gap = double(last - first) / lastIndex;
    const double perBroadcastFrame = c.speed * 1000.0 / std::max(1, broadcastRate);
    const bool blend = !holding && hi != lo && 0.95 * gap > perBroadcastFrame;
    const int show = blend ? lo : (f < 0.5 ? lo : hi);
    if (show != c.shownIndex) {
        // Moving on by one frame reuses the picture already fetched for blending, so this must run
        // before nextPicture is replaced below.
        c.picture = (c.nextIndex == show && !c.nextPicture.isNull()) ? c.nextPicture : picture(c, show);
        c.shownIndex = show;
    }
    if (blend && hi != c.nextIndex) {
        c.nextPicture = picture(c, hi);
        c.nextIndex = hi;
    }
    m_frameBlend = blend ? f : 0;

    // The smaller of the two fades wins, so a clip too short for both never jumps to full
    // strength.
    const double in = c.fadeIn ? double(nowMs - c.startMs + kFadeLeadMs) / kFadeMs : 1.0;
    const double out = c.fadeOut ? double(c.endMs - nowMs) / kFadeMs : 1.0;
    const double v = std::clamp(std::min(in, out), 0.0, 1.0);
    switch (m_look.transition) {
    case ReplayLook::Transition::Cut:
        m_replayMix = 1;
        m_replayWipe = 1;
        break;
    case ReplayLook::Transition::Wipe:
        m_replayMix = 1;
        m_replayWipe = v;
        break;
    default:
        m_replayMix = v;
        m_replayWipe = 1;
        break;
    }

    if (c.telestration) {
        int started = 0;
        // A mark starts once the position, counted in frames, reaches it; marks due in the same
        // tick are staggered. Progress follows elapsed time, not the position, so drawing
        // continues during a hold.
        for (int i = 0; i < c.markStarts.size() && i < c.telestration->marks.size(); ++i) {
            if (c.markStarts[i] == -1 && c.telestration->marks[i].start <= c.position + 0.01)
                c.markStarts[i] = qint64(elapsed) + kMarkStaggerMs * started++;
            c.markProgress[i] = c.markStarts[i] < 0 ? 0.0 : std::clamp((elapsed - c.markStarts[i]) / kMarkDrawMs, 0.0, 1.0);
        }
    }
    return changed;
}

void ReplayStage::storeProgram(const QImage &program, qint64 nowMs, CaptureHub *hub)
{
    // A repeated call for the same moment is ignored, so one time does not get two frames.
    if (nowMs == m_lastStoredMs)
        return;
    m_lastStoredMs = nowMs;
    // The frame the picture came from is looked up only for a store that takes pictures.
    const bool lookUp = hub && m_programStore->isEnabled();
    m_programStore->add(program, nowMs, lookUp ? hub->decodedFrame(program) : av::SharedFrame());
}

void ReplayStage::feedAngles(CaptureHub *hub, qint64 nowMs)
{
    if (!hub)
        return;
    QStringList angles;
    {
        // Works on a copy of the names so that the lock is not held while the hub is asked for
        // pictures.
        std::lock_guard lock(m_mutex);
        angles = m_angleSources;
    }
    for (int i = 0; i < 4; ++i) {
        if (angles[i].isEmpty())
            continue;
        const QImage frame = hub->sourcePicture(angles[i]);
        if (frame.isNull())
            continue;
        // The angle may have changed camera meanwhile: its emptied store
        // must not get one picture of the old one.
        std::lock_guard lock(m_mutex);
        if (m_angleSources[i] == angles[i])
            m_angleStores[i]->add(frame, nowMs);
    }
}

// Starts decoding this frame and up to five after it, then waits for this one alone. In steady
// play it has usually been started by earlier calls.
QImage ReplayStage::picture(ReplayClip &clip, int index)
{
    const int lastIndex = clip.frames.size() - 1;
    for (int i = index; i <= std::min(lastIndex, index + 5); ++i)
        if (!clip.decodes.contains(i)) {
            const QByteArray jpeg = clip.frames[i].jpeg;
            clip.decodes.insert(i, runOnPool(m_decodePool, [jpeg] { return QImage::fromData(jpeg, "JPG"); }));
        }
    // Keeps the frame just before the index, since step() asks for a pair of neighbours.
    while (!clip.decodes.isEmpty() && clip.decodes.firstKey() < index - 1)
        clip.decodes.erase(clip.decodes.begin());
    QFuture<QImage> job = clip.decodes.value(index);
    job.waitForFinished();
    return job.result();
}

// Needs a clip on air, so call it only after a step() that left one. Without a decoded picture it
// returns the live one and leaves the canvas untouched.
QImage ReplayStage::overlay(const QImage &live, const QSize &size, QImage &canvas, const EngineHooks &hooks)
{
    const ReplayClip &c = *m_currentClip;
    if (c.picture.isNull())
        return live;
    const int W = size.width(), H = size.height();
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, c.picture.size() != size);
    const QSize fitted = c.picture.size().scaled(size, Qt::KeepAspectRatio);
    const QRect target(QPoint((W - fitted.width()) / 2, (H - fitted.height()) / 2), fitted);
    // Source mode overwrites what the canvas held before. Black is needed only where the fitted
    // picture leaves bars: 1440x1080 on 1920x1080 leaves 240 pixels on each side.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (target != canvas.rect())
        p.fillRect(canvas.rect(), Qt::black);
    p.drawImage(target, c.picture);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_frameBlend > 0.01 && !c.nextPicture.isNull()) {
        p.setOpacity(m_frameBlend);
        p.drawImage(target, c.nextPicture);
        p.setOpacity(1);
    }
    if (c.telestration)
        paintTelestration(c.telestration->marks, p, QRectF(target), c.position, c.markProgress);
    if (m_replayMix < 1) {
        p.setOpacity(1 - m_replayMix);
        p.drawImage(0, 0, live);
        p.setOpacity(1);
    }
    if (m_replayWipe < 1) {
        // The edge leans by d and the band is g wide; b is the edge's x at the bottom. At
        // 1920x1080 it travels from about -367 to 2287, so the band starts and ends outside the
        // picture.
        const double d = 0.18 * H, g = 0.09 * W;
        const double b = (2 * g + W + 2 * d) * m_replayWipe - g - d;
        QPolygonF liveSide;
        liveSide << QPointF(b + d, 0) << QPointF(W + 1, 0) << QPointF(W + 1, H) << QPointF(b, H);
        QPainterPath clip;
        clip.addPolygon(liveSide);
        p.save();
        p.setClipPath(clip);
        p.drawImage(0, 0, live);
        p.restore();
        QPolygonF band;
        band << QPointF(b - g + d, 0) << QPointF(b + d, 0) << QPointF(b, H) << QPointF(b - g, H);
        p.setPen(Qt::NoPen);
        p.setBrush(m_look.color);
        p.drawPolygon(band);
        const double l = b - 1.35 * g, m = b - 1.15 * g;
        QPolygonF thin;
        thin << QPointF(l + d, 0) << QPointF(m + d, 0) << QPointF(m, H) << QPointF(l, H);
        p.setBrush(m_look.color.lighter(140));
        p.drawPolygon(thin);
    }
    if (m_replayTagShown.load() && !m_look.tagText.isEmpty()) {
        // During a wipe the tag reaches full strength at two thirds of the way; during a mix it
        // fades with the replay.
        p.setOpacity(std::min(1.0, m_replayWipe * 1.5) * m_replayMix);
        const int unit = std::max(18, H * 5 / 100);
        QFont font = p.font();
        font.setWeight(QFont::Bold);
        font.setPixelSize(unit * 62 / 100);
        const QString badgeText = c.speed <= 0.2 ? tr("SUPER SLOW MOTION") : tr("SLOW MOTION");
        const bool badge = m_look.badge && c.speed < 0.99;
        QFont badgeFont = font;
        badgeFont.setPixelSize(unit * 40 / 100);
        const int tagWidth = QFontMetrics(font).horizontalAdvance(m_look.tagText) + unit;
        const int badgeWidth = badge ? QFontMetrics(badgeFont).horizontalAdvance(badgeText) + (2 * unit) / 3 : 0;
        const int badgeHeight = unit * 62 / 100;
        const bool right = m_look.corner == 1 || m_look.corner == 3;
        const bool bottom = m_look.corner == 2 || m_look.corner == 3;
        const int tagX = right ? W - unit - tagWidth : unit;
        const int badgeX = right ? W - unit - badgeWidth : unit;
        // Leaves one unit below the tag and badge: at height 1080 the unit is 54 and the badge 33,
        // so the tag starts at 939 and the badge ends at 1026.
        const int y = bottom ? H - 2 * unit - (badge ? badgeHeight : 0) : unit;
        const QRect tagBox(tagX, y, tagWidth, unit);
        p.fillRect(tagBox, m_look.color);
        const int dark = unit / 6 + 1;
        p.fillRect(QRect(tagX, y + unit - dark, tagWidth, dark), m_look.color.darker(150));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(tagBox, Qt::AlignCenter, m_look.tagText);
        if (badge) {
            const QRect badgeBox(badgeX, y + unit, badgeWidth, badgeHeight);
            p.fillRect(badgeBox, QColor(10, 10, 12, 220));
            p.setFont(badgeFont);
            p.setPen(m_look.color.lighter(170));
            p.drawText(badgeBox, Qt::AlignCenter, badgeText);
        }
    }
    // Painting ends before the return, so the returned QImage can share the canvas's pixels
    // instead of copying them.
    p.end();
    return canvas;
}
