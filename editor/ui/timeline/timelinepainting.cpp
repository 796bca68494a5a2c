// Painting. Everything but the playhead is drawn once into a picture and
// drawn again only after a change, so playback repaints cost one copy.
#include "editor/ui/timeline/timelinewidget.h"

#include "common/look.h"
#include "editor/graphics/motion/cliplabels.h"
#include "editor/model/editsupport.h"
#include "editor/ui/widgets/timecode.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

using namespace timeline;

namespace {

// The ruler shows a label at most every this many pixels.
constexpr int kLabelSpacing = 90;
// In pixels. A clip box must be wider than this before its name is drawn, and a ruler step must
// span at least this much before its timecode is written.
constexpr int kMinLabelWidth = 28;
// Half the width of a marker triangle on the ruler. It also sets how far past the visible edges a
// marker may sit and still be drawn.
constexpr int kMarkerSide = 7;

const QColor kVideoClip(70, 110, 170);
const QColor kAudioClip(64, 140, 96);
const QColor kDisabledClip(90, 90, 96);
const QColor kSelectedOutline(240, 200, 80);
// The fourth number is alpha. At 60 of 255 the clip's own colour still shows through, and the drop
// highlight works the same way.
const QColor kTransitionShade(255, 255, 255, 60);
const QColor kPlayhead(230, 60, 60);
const QColor kMarker(240, 170, 40);
const QColor kComment(90, 190, 250);
const QColor kKey(235, 235, 240);
const QColor kChosenKey(240, 200, 80);
const QColor kDropHighlight(255, 255, 255, 70);

// Frames between ruler labels: a whole number of seconds, or frames below one.
int64_t labelStep(double scale, int fps)
{
    // Scale is pixels per frame, so this is the fewest frames that fill the label spacing, rounded
    // up. At scale 20 it is 4.5, so 5 frames; a very large scale still gives 1, which keeps the
    // step from being zero.
    const int64_t frames = std::max<int64_t>(1, int64_t(std::ceil(kLabelSpacing / scale)));
    if (frames < fps) {
        // Round frame counts are tried first, but only those shorter than a second. At 25 fps, 5
        // needed frames give a step of 5, while 15 fit none of these and fall through to the whole
        // second, 25.
        for (int64_t s : {1, 2, 5, 10})
            if (s >= frames && s < fps)
                return s;
        return fps;
    }
    // The first round number of seconds that is long enough wins. At 25 fps and scale 0.5, 180
    // frames are needed; 5 seconds give 125, so the step becomes 10 seconds, 250 frames.
    for (int64_t sec : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600})
        if (sec * fps >= frames)
            return sec * fps;
    // Zoomed out beyond an hour per label, the step is rounded up to whole hours.
    return ((frames + 3600LL * fps - 1) / (3600LL * fps)) * 3600LL * fps;
}

// The half argument reaches from the centre to each tip, so the shape is twice that wide and high.
// The painter is left with no pen and this brush, so callers set both again before drawing
// outlines.
void drawDiamond(QPainter &p, QPointF centre, double half, const QColor &color)
{
    const QPointF points[4] = {centre + QPointF(0, -half), centre + QPointF(half, 0), centre + QPointF(0, half),
                               centre + QPointF(-half, 0)};
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(points, 4);
}

// A padlock in the square: the shackle over the body.
void drawLock(QPainter &p, const QRectF &square, const QColor &color)
{
    const double w = square.width();
    const QRectF body(square.left() + w * 0.15, square.top() + square.height() * 0.45, w * 0.7, square.height() * 0.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, std::max(1.5, w / 7)));
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of an ellipse. Its
    // middle lies at 0.43 of the square's height, just above the body's top at 0.45, and the pen's
    // thickness closes the gap.
    p.drawArc(QRectF(body.left() + w * 0.12, square.top() + square.height() * 0.08, body.width() - w * 0.24,
                     square.height() * 0.7),
              0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRect(body);
}

// What is locked looks locked wherever it stands: hatched, with its padlock.
void shadeLocked(QPainter &p, const QRect &box, bool withLock)
{
    p.fillRect(box, QBrush(QColor(0, 0, 0, 110), Qt::BDiagPattern));
    // Boxes too small for a readable padlock get the hatch alone. A box 14 high gives a padlock of
    // 10, and from 16 up it stays at 12.
    if (withLock && box.width() >= 22 && box.height() >= 14) {
        const int side = std::min(12, box.height() - 4);
        drawLock(p, QRectF(box.right() - side - 3, box.top() + 2, side, side), LookColors::text);
    }
}

// The fonts are made once: a font with its family list is not free to build.
struct Fonts
{
    QFont ruler = uiFont(10, 500);
    QFont label = uiFont(11, 700);
    QFont small = uiFont(9, 600);
    QFont clip = uiFont(10, 600);
    QFont time = uiFont(11, 600);
    // Members are initialised in the order they are declared, so this has to stay below the clip
    // font it measures.
    QFontMetrics clipMetrics{clip};
};

const Fonts &fonts()
{
    // Built on the first call and not at program start, because Qt fonts need the application
    // object to exist first.
    static const Fonts f;
    return f;
}

} // namespace

// Fills m_index with the places of each track's clips in the project's list, ordered by start. It
// holds positions and not clips, so any insertion, removal or reordering in the list makes it
// stale until m_indexValid is cleared and this runs again.
void TimelineWidget::rebuildIndex()
{
    const Project &project = shown();
    const ClipList &clips = project.clips;
    m_index.clear();
    if (project.clipsInOrder()) {
        // Each track's clips are one run of the list, its end found by halving.
        for (qsizetype from = 0; from < clips.size();) {
            const int32_t track = clips.at(from).track;
            // Halving works because clips in order keep each track together. The clip at from
            // matches its own track, so end lies beyond it and the loop moves on. Tracks 1 1 1 2 2
            // give track 1 from 0 with count 3, then track 2 from 3 with count 2.
            const auto end = std::partition_point(clips.cbegin() + from, clips.cend(),
                                                  [track](const Clip &c) { return c.track == track; });
            TrackPlaces &places = m_index[track];
            places.from = from;
            places.count = end.index() - from;
            from = end.index();
        }
        m_indexValid = true;
        return;
    }
    // Starts beside the places, read in one walk of the list; a track's clips
    // are sorted only when the list does not already keep them in order.
    QHash<int32_t, std::vector<std::pair<int64_t, qsizetype>>> byTrack;
    for (auto it = clips.cbegin(); it != clips.cend(); ++it)
        byTrack[it->track].emplace_back(it->start, it.index());
    for (auto it = byTrack.begin(); it != byTrack.end(); ++it) {
        auto &list = *it;
        // Compares starts alone. Together with the stable sort, clips that share a start keep the
        // order they have in the list.
        const auto byStart = [](const auto &a, const auto &b) { return a.first < b.first; };
        if (!std::is_sorted(list.cbegin(), list.cend(), byStart))
            std::stable_sort(list.begin(), list.end(), byStart);
        TrackPlaces &places = m_index[it.key()];
        // Marks the places as an explicit list instead of one run. Readers go through size() and
        // at(), so they need not know which form a track uses.
        places.run = false;
        places.listed.reserve(qsizetype(list.size()));
        for (const auto &entry : list)
            places.listed.append(entry.second);
    }
    m_indexValid = true;
}

// Brings the cached picture up to date if needed, copies it to the widget, then draws what moves
// freely over it: the drag band and the playhead.
void TimelineWidget::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    // A resize is noticed by comparing sizes, but any other change must clear m_baseValid or the
    // old picture stays on screen. The index has to be rebuilt before paintBase, because clips and
    // lanes are looked up through it.
    if (!m_baseValid || m_base.size() != pixels) {
        if (!m_indexValid)
            rebuildIndex();
        if (m_base.size() != pixels) {
            // The pixmap is as large as the device pixels, while the ratio set on it lets the
            // painting code keep using widget coordinates. On a display with ratio 2, a widget 800
            // wide gets a picture 1600 wide.
            m_base = QPixmap(pixels);
            m_base.setDevicePixelRatio(ratio);
        }
        m_base.fill(LookColors::deep);
        QPainter base(&m_base);
        paintBase(base, shown());
        m_baseValid = true;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_base);
    if (m_drag && !m_drag->band.isNull()) {
        p.setPen(QPen(kSelectedOutline, 1, Qt::DashLine));
        p.setBrush(QColor(240, 200, 80, 30));
        p.drawRect(m_drag->band);
    }
    paintPlayhead(p);
}

// Rows come first and the ruler last, so a row partly scrolled under the ruler is covered by it.
// Rows wholly above the ruler or below the widget are skipped, counting their lanes' extent at the
// upper end.
void TimelineWidget::paintBase(QPainter &p, const Project &project)
{
    // Shortened names are shared between the clips of one drawing and dropped at the next, so the
    // cache does not grow with each zoom level.
    m_elidedNames.clear();
    const QList<Row> all = rows(project, m_view);
    for (const Row &row : all) {
        if (row.extentBottom() < kRulerHeight || row.top > height())
            continue;
        paintRow(p, project, row);
    }
    paintRuler(p, project);
}

void TimelineWidget::paintRuler(QPainter &p, const Project &project)
{
    p.fillRect(QRect(0, 0, width(), kRulerHeight), LookColors::panel);
    p.setPen(LookColors::line);
    p.drawLine(0, kRulerHeight - 1, width(), kRulerHeight - 1);
    // The marked range.
    if (project.markIn >= 0 || project.markOut >= 0) {
        // A negative mark means unset. A missing in point counts as frame 0 and a missing out
        // point as the right edge. The left end is held at the header, so a range scrolled out to
        // the left gives b no greater than a and draws nothing.
        const int a = std::max(kHeaderWidth, frameX(m_view, std::max<int64_t>(0, project.markIn)));
        const int b = project.markOut >= 0 ? frameX(m_view, project.markOut) : width();
        if (b > a)
            p.fillRect(QRect(a, 0, b - a, kRulerHeight), QColor(120, 150, 200, 70));
    }
    const int fps = std::max(1, int(project.fps));
    const int64_t step = labelStep(m_view.scale, fps);
    // Rounded down to a multiple of the step, so ticks stay on the same frames while the view
    // scrolls. With step 50 and frame 130 at the header, it starts at 100, which falls left of the
    // header and is skipped below.
    const int64_t first = (frameAt(m_view, kHeaderWidth) / step) * step;
    p.setFont(fonts().ruler);
    for (int64_t f = first;; f += step) {
        const int x = frameX(m_view, f);
        if (x > width())
            break;
        if (x < kHeaderWidth)
            continue;
        p.setPen(LookColors::muted);
        p.drawLine(x, kRulerHeight - 8, x, kRulerHeight - 1);
        if (step * m_view.scale >= kMinLabelWidth)
            p.drawText(x + 3, 13, formatTimecode(f, fps));
    }
    for (const Marker &m : project.markers) {
        const int x = frameX(m_view, m.frame);
        // The margin keeps a triangle that is partly in view. What reaches over the header is
        // covered by the fill at the end.
        if (x < kHeaderWidth - kMarkerSide || x > width() + kMarkerSide)
            continue;
        const QPointF tip[3] = {QPointF(x - kMarkerSide, kRulerHeight - 9), QPointF(x + kMarkerSide, kRulerHeight - 9),
                                QPointF(x, kRulerHeight - 1)};
        p.setPen(Qt::NoPen);
        p.setBrush(kMarker);
        p.drawPolygon(tip, 3);
        if (!m.name.isEmpty()) {
            p.setPen(kMarker);
            p.drawText(x + kMarkerSide + 2, kRulerHeight - 3, m.name);
        }
    }
    // Team comments: open ones bright, resolved ones grey.
    for (const CommentMark &mark : m_comments) {
        const int x = frameX(m_view, mark.frame);
        if (x < kHeaderWidth - kCommentMarkRadius || x > width() + kCommentMarkRadius)
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(mark.resolved ? LookColors::muted : kComment);
        p.drawEllipse(QPoint(x, kCommentMarkY), kCommentMarkRadius, kCommentMarkRadius);
    }
    // Painted last to hide marks and names that stick out over the corner. The current timecode
    // goes into this space later, from paintPlayhead.
    p.fillRect(QRect(0, 0, kHeaderWidth, kRulerHeight), LookColors::panel);
}

// Paints from back to front: background, hatch, drop highlight, clips, lanes, then the header with
// its buttons. A row whose track is not found is still drawn, as unlocked, unpatched and without
// flags.
void TimelineWidget::paintRow(QPainter &p, const Project &project, const Row &row)
{
    const Track *track = project.track(row.track);
    const bool locked = track && track->locked;
    QColor back = row.kind == 0 ? QColor(34, 36, 44) : QColor(32, 40, 36);
    if (locked)
        back = back.darker(130);
    p.fillRect(QRect(kHeaderWidth, row.top, width() - kHeaderWidth, row.height), back);
    if (locked)
        shadeLocked(p, QRect(kHeaderWidth, row.top, width() - kHeaderWidth, row.height), false);
    // The whole row lights up when the drop has no particular clip under it. With a clip id in
    // m_dropClip, paintClips highlights that clip instead.
    if (row.track == m_dropTrack && m_dropClip == 0)
        p.fillRect(QRect(kHeaderWidth, row.top, width() - kHeaderWidth, row.height), kDropHighlight);
    paintClips(p, project, row);
    if (row.lanes > 0)
        paintLanes(p, project, row);

    // The header over the start of the row.
    p.fillRect(QRect(0, row.top, kHeaderWidth, row.height), LookColors::panel);
    p.setPen(row.track == targetVideoTrack() ? LookColors::brass : LookColors::text);
    p.setFont(fonts().label);
    p.drawText(QRect(6, row.top + kButtonTop, kKeysButtonX - 8, kButtonSide), Qt::AlignVCenter | Qt::AlignLeft,
               project.trackLabel(row.track));
    p.setFont(fonts().small);
    const QRect keys = keysButton(row);
    p.setPen(LookColors::line);
    p.setBrush(row.lanes > 0 ? LookColors::brass : LookColors::raised);
    // A one pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
    // height, so it is shrunk to stay inside the button. The other buttons do the same.
    p.drawRect(keys.adjusted(0, 0, -1, -1));
    drawDiamond(p, QRectF(keys).center(), 4, row.lanes > 0 ? LookColors::ink : LookColors::text);
    // The source patch: lit while insert and overwrite put the source's
    // picture or sound onto this track.
    const QRect patch = patchButton(row);
    const bool patched = track && track->patched;
    p.setPen(LookColors::line);
    p.setBrush(patched ? LookColors::brass : LookColors::raised);
    p.drawRect(patch.adjusted(0, 0, -1, -1));
    const QPointF arrow[3] = {QPointF(patch.left() + 4.5, patch.top() + 3.5),
                              QPointF(patch.right() - 3.5, patch.center().y() + 0.5),
                              QPointF(patch.left() + 4.5, patch.bottom() - 2.5)};
    p.setPen(Qt::NoPen);
    p.setBrush(patched ? LookColors::ink : LookColors::muted);
    p.drawPolygon(arrow, 3);
    const QRect cross = crossButton(row);
    p.setPen(LookColors::line);
    p.setBrush(LookColors::raised);
    p.drawRect(cross.adjusted(0, 0, -1, -1));
    p.setPen(QPen(LookColors::muted, 1.5));
    p.drawLine(cross.topLeft() + QPoint(4, 4), cross.bottomRight() - QPoint(4, 4));
    p.drawLine(cross.topRight() + QPoint(-4, 4), cross.bottomLeft() + QPoint(4, -4));
    if (track) {
        // Each flag brings its own trailing space, and the last one is trimmed off when drawn:
        // muted and solo together give "M S".
        QString flags;
        if (track->muted)
            flags += QStringLiteral("M ");
        if (track->solo)
            flags += QStringLiteral("S ");
        p.setPen(LookColors::muted);
        p.drawText(QRect(kPatchButtonX + kButtonSide + 3, row.top + kButtonTop,
                         kCrossX - kPatchButtonX - kButtonSide - 4, kButtonSide),
                   Qt::AlignVCenter | Qt::AlignLeft, flags.trimmed());
        if (locked)
            drawLock(p, QRectF(kCrossX - 14, row.top + kButtonTop + 1, 12, 12), LookColors::brass);
    }
    p.setPen(LookColors::line);
    p.drawLine(0, row.bottom() - 1, width(), row.bottom() - 1);
}

// Draws the clips of one track that touch the visible frames. It halves its way to the first one
// and stops at the first that starts past the right edge, so both ends rely on the index being
// ordered by start.
void TimelineWidget::paintClips(QPainter &p, const Project &project, const Row &row)
{
    const auto it = m_index.constFind(row.track);
    if (it == m_index.cend())
        return;
    const TrackPlaces &order = *it;
    const Track *track = project.track(row.track);
    const bool locked = track && track->locked;
    const int64_t firstFrame = frameAt(m_view, kHeaderWidth);
    const int64_t lastFrame = frameAt(m_view, width()) + 1;
    // Clips of a track do not overlap, so their ends rise with their starts.
    qsizetype from = 0;
    // Finds the first clip that ends at or after the first visible frame. With ends 40, 90, 150
    // and first frame 100, mid 1 is too early, so from becomes 2; mid 2 fits, and the search stops
    // at 2.
    for (qsizetype to = order.size(); from < to;) {
        const qsizetype mid = from + (to - from) / 2;
        if (edit::clipEnd(project.clips.at(order.at(mid))) < firstFrame)
            from = mid + 1;
        else
            to = mid;
    }
    const QFontMetrics &metrics = fonts().clipMetrics;
    p.setFont(fonts().clip);
    // A clip that begins left of the visible area keeps its full box, and this cuts off the part
    // over the header.
    p.setClipRect(QRect(kHeaderWidth, row.top, width() - kHeaderWidth, row.height));
    for (qsizetype k = from; k < order.size(); ++k) {
        const Clip &c = project.clips.at(order.at(k));
        if (c.start > lastFrame)
            break;
        const QRect box = clipRect(m_view, row, c);
        const bool selected = m_selection.contains(c.id);
        // A disabled clip stays grey whatever its label. An enabled one takes its label's colour
        // if that is valid, otherwise the colour of its row's kind.
        QColor fill = !c.enabled ? kDisabledClip : (row.kind == 0 ? kVideoClip : kAudioClip);
        if (c.enabled && labelColour(c.label).isValid())
            fill = labelColour(c.label);
        if (selected)
            fill = fill.lighter(135);
        p.fillRect(box, fill);
        if (c.transition.isSet()) {
            // The transition lies at the head of the clip, from its start over the transition's
            // length. The shade is at least one pixel wide, so a short one does not vanish when
            // zoomed out.
            const int right = frameX(m_view, edit::addFrames(c.start, c.transition.length));
            p.fillRect(QRect(box.left(), box.top(), std::max(1, right - box.left()), box.height()), kTransitionShade);
            p.setPen(QPen(LookColors::text, 1));
            p.drawLine(box.left(), box.bottom(), right, box.top());
        }
        if (c.id == m_dropClip)
            p.fillRect(box, kDropHighlight);
        if (selected) {
            p.setPen(QPen(kSelectedOutline, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(1, 1, -1, -1));
        } else {
            p.setPen(fill.darker(160));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
        if (locked)
            shadeLocked(p, box, true);
        if (box.width() > kMinLabelWidth) {
            const Media *m = project.mediaById(c.media);
            const QString name = m ? m->displayName() : QString();
            // The name starts at the visible part of the clip, so it stays readable when the
            // clip's start is scrolled behind the header. For a box from 400 to 480 clear of the
            // header, left is 404 and room is 74.
            const int left = std::max(box.left(), kHeaderWidth) + 4;
            const int room = box.right() - left - 2;
            if (room > 8 && !name.isEmpty()) {
                p.setPen(LookColors::text);
                // The key holds the room as well as the name, since the same name is cut
                // differently at another width. Clips with equal name and room share one result.
                auto elided = m_elidedNames.constFind({name, room});
                if (elided == m_elidedNames.cend())
                    elided = m_elidedNames.insert({name, room}, metrics.elidedText(name, Qt::ElideRight, room));
                p.drawText(left, box.top() + 13, *elided);
            }
        }
        for (const Marker &m : c.markers) {
            // Clip markers keep their own frame, which is turned into a sequence frame here. One
            // that lands outside the clip's box is left out.
            const int x = frameX(m_view, keySequenceFrame(c, m.frame));
            if (x >= box.left() && x <= box.right())
                p.fillRect(QRect(x - 1, box.bottom() - 5, 3, 5), kMarker);
        }
    }
    // The header is painted next, outside the clip rectangle, and would be cut away if clipping
    // stayed on.
    p.setClipping(false);
}

// Draws one lane for each parameter shown: the header part with the value, the arrows and the key
// diamond, then the keys of the track's clips. Value and diamond depend on the playhead but belong
// to the cached picture, so they change only when the base is redrawn.
void TimelineWidget::paintLanes(QPainter &p, const Project &project, const Row &row)
{
    const QList<int> &params = laneParams(row.kind);
    const Clip *atPlayhead = project.clipAt(row.track, m_playhead);
    const auto it = m_index.constFind(row.track);
    for (int lane = 0; lane < row.lanes && lane < params.size(); ++lane) {
        const int top = laneTop(row, lane);
        const int param = params.at(lane);
        const ParamInfo &info = paramInfo(param);
        p.fillRect(QRect(kHeaderWidth, top, width() - kHeaderWidth, kLaneHeight), QColor(26, 27, 33));
        p.fillRect(QRect(0, top, kHeaderWidth, kLaneHeight), LookColors::panel.darker(110));
        p.setFont(fonts().small);
        p.setPen(LookColors::muted);
        p.drawText(QRect(2, top, kLaneValueX - 4, kLaneHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromLatin1(info.key).left(4));
        if (atPlayhead) {
            // Keys are stored by source frame, so the playhead's sequence frame is converted
            // before the parameter is evaluated.
            const double value = atPlayhead->fx->param(param).valueAt(double(keySourceFrame(*atPlayhead, m_playhead)));
            p.setPen(LookColors::text);
            p.drawText(QRect(kLaneValueX, top, kBackArrow.left() - kLaneValueX - 2, kLaneHeight),
                       Qt::AlignVCenter | Qt::AlignLeft, QString::number(value, 'f', std::min(2, int(info.decimals))));
        }
        const QRectF back = kBackArrow.translated(0, top);
        const QRectF forward = kForwardArrow.translated(0, top);
        p.setPen(Qt::NoPen);
        p.setBrush(LookColors::muted);
        const QPointF left[3] = {QPointF(back.right(), back.top() + 3), QPointF(back.right(), back.bottom() - 3),
                                 QPointF(back.left() + 2, back.center().y())};
        const QPointF right[3] = {QPointF(forward.left(), forward.top() + 3),
                                  QPointF(forward.left(), forward.bottom() - 3),
                                  QPointF(forward.right() - 2, forward.center().y())};
        p.drawPolygon(left, 3);
        p.drawPolygon(right, 3);
        // Lit when the clip under the playhead has a key at that frame; with no clip there, or a
        // negative index, the diamond stays muted.
        const bool keyed =
            atPlayhead && atPlayhead->fx->param(param).keyIndex(keySourceFrame(*atPlayhead, m_playhead)) >= 0;
        drawDiamond(p, QRectF(kDiamond.translated(0, top)).center(), 6, keyed ? kChosenKey : LookColors::muted);
        // Leaving here is fine for the painter's state, because clipping is first set on the next
        // line.
        if (it == m_index.cend())
            continue;
        p.setClipRect(QRect(kHeaderWidth, top, width() - kHeaderWidth, kLaneHeight));
        // Walks all clips of the track and tests each in pixels, unlike the search in paintClips.
        for (qsizetype k = 0; k < it->size(); ++k) {
            const Clip &c = project.clips.at(it->at(k));
            const int a = frameX(m_view, c.start);
            const int b = frameX(m_view, edit::clipEnd(c));
            if (b < kHeaderWidth || a > width())
                continue;
            p.fillRect(QRect(a, top + 2, std::max(1, b - a), kLaneHeight - 4), QColor(40, 42, 52));
            // Here k names a keyframe and hides the clip index of the outer loop. Keys are not
            // held to the clip's box; only the lane's clip rectangle cuts them.
            for (const Keyframe &k : c.fx->param(param).keys) {
                const int x = frameX(m_view, keySequenceFrame(c, k.frame));
                // A key has no id, so the chosen one is recognised by clip, parameter and source
                // frame together.
                const bool chosen = m_chosen.clip == c.id && m_chosen.param == param && m_chosen.frame == k.frame;
                drawDiamond(p, QPointF(x, top + kLaneHeight / 2.0), 5, chosen ? kChosenKey : kKey);
            }
        }
        // The next lane paints its header first, which the clip rectangle would otherwise cut off.
        p.setClipping(false);
    }
}

// Runs on every repaint, on top of the copied picture. The timecode is written before the range
// test, so it still shows when the playhead itself is scrolled out of view.
void TimelineWidget::paintPlayhead(QPainter &p)
{
    p.setFont(fonts().time);
    p.setPen(LookColors::text);
    p.drawText(QRect(6, 0, kHeaderWidth - 12, kRulerHeight - 1), Qt::AlignVCenter | Qt::AlignLeft,
               formatTimecode(m_playhead, std::max(1, int(m_project->fps))));
    const int x = frameX(m_view, m_playhead);
    if (x < kHeaderWidth || x > width())
        return;
    p.setPen(QPen(kPlayhead, 1));
    p.drawLine(x, 0, x, height());
    const QPointF head[3] = {QPointF(x - 5, 0), QPointF(x + 5, 0), QPointF(x, 7)};
    p.setPen(Qt::NoPen);
    p.setBrush(kPlayhead);
    p.drawPolygon(head, 3);
}

} // namespace editor
