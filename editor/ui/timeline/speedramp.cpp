/*
 * Edits a clip's speed as a curve over its length. RampGraph holds the points, x from 0 to 1 along
 * the clip and y as the speed, and emits changed(false) during a drag and changed(true) when an
 * edit is finished. SpeedRampDialog answers the first by updating its report and the second by
 * committing the curve to the project, so a drag ends in one commit. The project is fetched anew
 * through m_getProject for each step rather than kept, so edits build on its current state.
 */
#include "editor/ui/timeline/speedramp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kMinSpeed = 0.1;
constexpr double kMaxSpeed = 10;
// Both reaches are in widget pixels; the neighbour gap below is a share of the clip's length.
constexpr double kPointReach = 9;
constexpr double kSnapReach = 5;
constexpr double kNeighbourGap = 0.01;
const QColor kAmber(232, 160, 48);
const QColor kBack(14, 16, 20);

void sortByX(QList<QPointF> &points)
{
    // Stable, so points that share an x keep their order and the curve does not change shape
    // there.
    std::stable_sort(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
}

double averageSpeed(const QList<QPointF> &points)
{
    if (points.isEmpty())
        return 1;
    // A temporary clip lends its rampIntegral, so the average follows the model's own ramp
    // arithmetic. The integral over the whole width of 1 is the mean speed.
    Clip c;
    c.ramp = points;
    return std::clamp(c.rampIntegral(1.0), kMinSpeed, kMaxSpeed);
}

} // namespace

QString formatDuration(qint64 frames, int fps, bool forceSign)
{
    // Whole seconds, with the rest dropped: 90 frames at 25 fps give 0:03, and 100000 frames give
    // 4000 s, shown as 1:06:40. A frame rate below 2 counts as 1, which also avoids dividing by
    // zero.
    const qint64 s = (frames < 0 ? -frames : frames) / (fps < 2 ? 1 : fps);
    const QString body = s < 3600 ? QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'))
                                  : QStringLiteral("%1:%2:%3")
                                        .arg(s / 3600)
                                        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(s % 60, 2, 10, QLatin1Char('0'));
    if (frames < 0)
        return QLatin1Char('-') + body;
    return forceSign ? QLatin1Char('+') + body : body;
}

RampGraph::RampGraph(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rampGraph"));
    setMinimumSize(420, 180);
    setMouseTracking(true);
    setToolTip(tr("Drag a point up (faster) or down (slower). Double click adds a point, right click removes one."));
}

QSize RampGraph::sizeHint() const
{
    return QSize(560, 220);
}

void RampGraph::setPoints(const QList<QPointF> &points)
{
    m_points = points;
    sortByX(m_points);
    update();
}

QRectF RampGraph::plotRect() const
{
    // Leaves 44 pixels on the left for the speed labels, 12 on the right, 10 above and 20 below.
    return QRectF(44, 10, width() - 56, height() - 30);
}

QPointF RampGraph::toWidget(QPointF point) const
{
    const QRectF r = plotRect();
    // The height is logarithmic: 0.1× lies at 0, 1× at 0.5 and 10× at 1, so 2× (0.65) and 0.5×
    // (0.35) are equally far from normal speed. The clamp also keeps zero and negative speeds out
    // of log10.
    const double level = (std::log10(std::clamp(point.y(), kMinSpeed, kMaxSpeed)) + 1) / 2;
    return QPointF(r.left() + r.width() * point.x(), r.bottom() - r.height() * level);
}

QPointF RampGraph::fromWidget(QPointF position) const
{
    const QRectF r = plotRect();
    // The inverse of toWidget. Positions outside the plot are pulled to its edge, so a drag beyond
    // it still gives x within 0..1 and a speed within 0.1..10; half height gives 10^0 = 1×.
    const double x = std::clamp((position.x() - r.left()) / r.width(), 0.0, 1.0);
    const double d = std::clamp((r.bottom() - position.y()) / r.height(), 0.0, 1.0);
    return QPointF(x, std::pow(10.0, 2 * d - 1));
}

int RampGraph::pointAt(QPointF position) const
{
    // Where dots overlap, the one with the lower index wins.
    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF w = toWidget(m_points[i]);
        if (std::hypot(w.x() - position.x(), w.y() - position.y()) < kPointReach)
            return i;
    }
    return -1;
}

QPoint RampGraph::pointPosition(int index) const
{
    if (index < 0 || index >= m_points.size())
        return {};
    return toWidget(m_points[index]).toPoint();
}

void RampGraph::mousePressEvent(QMouseEvent *event)
{
    const int hit = pointAt(event->position());
    if (event->button() == Qt::RightButton) {
        // The last point cannot be removed, so the graph never becomes empty through clicks.
        if (hit >= 0 && m_points.size() > 1) {
            m_points.removeAt(hit);
            update();
            emit changed(true);
        }
        return;
    }
    // A press on empty ground stores -1, which the move and release handlers read as no drag.
    m_dragged = hit;
    update();
}

void RampGraph::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragged < 0) {
        setCursor(pointAt(event->position()) >= 0 ? Qt::SizeAllCursor : Qt::CrossCursor);
        return;
    }
    QPointF p = fromWidget(event->position());
    // The points are not sorted again during a drag, because m_dragged is an index into them; the
    // limits hold the point between its neighbours instead. With neighbours at 0.3 and 0.5 it can
    // move from 0.31 to 0.49.
    const double low = m_dragged > 0 ? m_points[m_dragged - 1].x() + kNeighbourGap : 0.0;
    // Where the neighbours leave no such room, high is raised to low, since std::clamp needs
    // bounds in order.
    const double high =
        std::max(low, m_dragged + 1 < m_points.size() ? m_points[m_dragged + 1].x() - kNeighbourGap : 1.0);
    p.setX(std::clamp(p.x(), low, high));
    // Snaps to exactly 1× within 5 pixels of its line. The distance is measured on screen, so the
    // speeds it covers depend on the height: with a plot 150 pixels high, about 0.86× to 1.17×.
    if (std::abs(toWidget(QPointF(0, p.y())).y() - toWidget(QPointF(0, 1)).y()) < kSnapReach)
        p.setY(1);
    m_points[m_dragged] = p;
    update();
    emit changed(false);
}

void RampGraph::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragged < 0)
        return;
    m_dragged = -1;
    update();
    emit changed(true);
}

void RampGraph::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (pointAt(event->position()) >= 0)
        return;
    // The new point goes to the end and is then sorted into place, as drawing and dragging rely on
    // the order by x.
    m_points.append(fromWidget(event->position()));
    sortByX(m_points);
    update();
    emit changed(true);
}

void RampGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kBack);
    const QRectF r = plotRect();
    p.setPen(QColor(48, 54, 62));
    p.drawRect(r);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    p.setFont(small);
    for (double s : {0.1, 0.25, 0.5, 1.0, 2.0, 4.0, 10.0}) {
        const double y = toWidget(QPointF(0, s)).y();
        p.setPen(s == 1.0 ? QColor(90, 100, 112) : QColor(36, 40, 47));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        p.setPen(QColor(140, 148, 158));
        p.drawText(QRectF(0, y - 8, r.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1×").arg(s));
    }
    if (!m_points.isEmpty()) {
        // The curve runs level from the left edge to the first point and from the last point to
        // the right edge, so it spans the whole clip even when the end points lie further in.
        QPainterPath curve(toWidget(QPointF(0, m_points.first().y())));
        for (const QPointF &q : m_points)
            curve.lineTo(toWidget(q));
        curve.lineTo(toWidget(QPointF(1, m_points.last().y())));
        QPainterPath area = curve;
        area.lineTo(r.right(), r.bottom());
        area.lineTo(r.left(), r.bottom());
        area.closeSubpath();
        QColor fill = kAmber;
        fill.setAlpha(40);
        p.fillPath(area, fill);
        p.setPen(QPen(kAmber, 2));
        // No brush has been set yet, so this strokes the curve without filling it; the dots below
        // set one.
        p.drawPath(curve);
    }
    for (int i = 0; i < m_points.size(); ++i) {
        p.setPen(QPen(kBack, 1.5));
        p.setBrush(i == m_dragged ? QColor(255, 220, 150) : kAmber);
        p.drawEllipse(toWidget(m_points[i]), 5.5, 5.5);
    }
    if (m_dragged >= 0) {
        p.setPen(Qt::white);
        p.drawText(toWidget(m_points[m_dragged]) + QPointF(8, -8),
                   QStringLiteral("%1×").arg(m_points[m_dragged].y(), 0, 'f', 2));
    }
}

const QList<SpeedRampDialog::ReadyRamp> &SpeedRampDialog::readyRamps()
{
    // Built once, so the names are only marked for translation here and go through tr() when the
    // buttons are made. The context written out has to match the class's own for that lookup to
    // work. "constant" has no points; applyReadyRamp supplies its level line.
    static const QList<ReadyRamp> ramps = {
        {"constant", QT_TRANSLATE_NOOP("editor::SpeedRampDialog", "One speed"), {}},
        {"up", QT_TRANSLATE_NOOP("editor::SpeedRampDialog", "Speed up"), {{0, 0.5}, {0.35, 0.5}, {0.65, 2}, {1, 2}}},
        {"down", QT_TRANSLATE_NOOP("editor::SpeedRampDialog", "Slow down"), {{0, 2}, {0.35, 2}, {0.65, 0.5}, {1, 0.5}}},
        {"hero",
         QT_TRANSLATE_NOOP("editor::SpeedRampDialog", "Slow in the middle"),
         {{0, 1}, {0.3, 1}, {0.4, 0.25}, {0.6, 0.25}, {0.7, 1}, {1, 1}}},
        {"rush",
         QT_TRANSLATE_NOOP("editor::SpeedRampDialog", "Fast in the middle"),
         {{0, 1}, {0.3, 1}, {0.4, 3}, {0.6, 3}, {0.7, 1}, {1, 1}}},
    };
    return ramps;
}

SpeedRampDialog::SpeedRampDialog(std::function<Project()> getProject,
                                 std::function<void(const Project &, const QString &)> commit, int clipId,
                                 QWidget *parent)
    : QDialog(parent),
      m_getProject(std::move(getProject)),
      m_commit(std::move(commit)),
      m_clip(clipId)
{
    setObjectName(QStringLiteral("speedRamp"));
    setWindowTitle(tr("Speed ramp"));
    auto *layout = new QVBoxLayout(this);
    m_graph = new RampGraph;
    layout->addWidget(m_graph, 1);
    auto *ready = new QHBoxLayout;
    for (const ReadyRamp &r : readyRamps()) {
        auto *b = new QPushButton(tr(r.name));
        const QString key = QLatin1String(r.key);
        b->setObjectName(QStringLiteral("ramp_") + key);
        connect(b, &QPushButton::clicked, this, [this, key] { applyReadyRamp(key); });
        ready->addWidget(b);
    }
    layout->addLayout(ready);
    auto *between = new QHBoxLayout;
    between->addWidget(new QLabel(tr("Frames in between:")));
    m_between = new QComboBox;
    m_between->setObjectName(QStringLiteral("rampBetween"));
    m_between->addItems(
        {tr("Repeat the file's frames"), tr("Blend the two nearest"), tr("Optical flow (motion-made frames)")});
    m_between->setToolTip(tr("How slow motion fills the frames the file does not have. Optical flow measures the "
                             "motion and draws the frame in between; it takes longer to render."));
    between->addWidget(m_between, 1);
    m_ripple = new QCheckBox(tr("Later clips follow the new length"));
    m_ripple->setChecked(true);
    between->addWidget(m_ripple);
    layout->addLayout(between);
    m_report = new QLabel;
    m_report->setWordWrap(true);
    layout->addWidget(m_report);

    const Project p = m_getProject();
    if (const Clip *c = p.clip(m_clip)) {
        // A clip without a ramp starts as a level line at its speed, which gives two points to
        // drag.
        m_graph->setPoints(c->ramp.isEmpty() ? QList<QPointF>{{0, c->speed}, {1, c->speed}} : c->ramp);
        // The list position is the interp value itself, so the order of the items above must not
        // change.
        m_between->setCurrentIndex(std::clamp(c->interp, 0, 2));
    }
    // Connected after the controls have their starting values, so opening the dialog commits
    // nothing.
    connect(m_graph, &RampGraph::changed, this, [this](bool finished) {
        if (finished)
            applyRamp();
        else
            refreshReport();
    });
    connect(m_between, &QComboBox::currentIndexChanged, this, &SpeedRampDialog::setFrameInterpolation);
    refreshReport();
}

void SpeedRampDialog::applyReadyRamp(const QString &key)
{
    const Project p = m_getProject();
    const Clip *c = p.clip(m_clip);
    // The level line keeps the speed of a clip without a ramp: at 2×, "constant" leaves 2×. A clip
    // that has a ramp goes back to 1×. The line also serves for a key that is not in the list.
    const double b = c && c->ramp.isEmpty() ? c->speed : 1.0;
    QList<QPointF> points = {{0, b}, {1, b}};
    for (const ReadyRamp &r : readyRamps())
        if (key == QLatin1String(r.key) && !r.points.isEmpty())
            points = r.points;
    m_graph->setPoints(points);
    // setPoints emits no signal, so the new curve has to be applied explicitly.
    applyRamp();
}

void SpeedRampDialog::applyRamp()
{
    Project p = m_getProject();
    const QList<QPointF> points = m_graph->points();
    // all_of is true for an empty list, so that case goes into the branch below and clears the
    // ramp; first() is not reached then.
    const bool oneSpeed = std::all_of(points.begin(), points.end(),
                                      [&](QPointF q) { return std::abs(q.y() - points.first().y()) <= 1e-6; });
    // A level curve is stored as a plain clip speed, with the clip's direction kept, and only a
    // curve that varies becomes a ramp.
    if (oneSpeed) {
        if (const Clip *c = p.clip(m_clip); c && !points.isEmpty())
            p.setClipSpeed({m_clip}, points.first().y(), c->reverse, m_ripple->isChecked());
        else if (points.isEmpty())
            p.setClipRamp(m_clip, {}, m_ripple->isChecked());
    } else {
        p.setClipRamp(m_clip, points, m_ripple->isChecked());
    }
    m_commit(p, tr("Speed ramp"));
    // Comes after the commit because the report reads the clip from the project again.
    refreshReport();
}

void SpeedRampDialog::setFrameInterpolation(int mode)
{
    // For a mode other than the one shown, setCurrentIndex emits the signal that calls this method
    // again, now with a matching index. Returning here keeps the change from being applied twice.
    if (mode != m_between->currentIndex()) {
        m_between->setCurrentIndex(mode);
        return;
    }
    Project p = m_getProject();
    const Clip *c = p.clip(m_clip);
    if (c) {
        const int link = c->link;
        bool any = false;
        for (Clip &other : p.clips) {
            // Clips linked to this one take the same mode. A link of 0 means unlinked and needs
            // its own test, or every unlinked clip would match.
            if (other.id != m_clip && (link == 0 || other.link != link))
                continue;
            if (other.interp != mode) {
                other.interp = mode;
                any = true;
            }
        }
        // Choosing a mode that all these clips already have makes no commit.
        if (any)
            m_commit(p, mode == 2 ? tr("Optical flow") : mode == 1 ? tr("Frame blending") : tr("Frames repeated"));
    }
    refreshReport();
}

QString SpeedRampDialog::report() const
{
    return m_report->text();
}

void SpeedRampDialog::refreshReport()
{
    const Project p = m_getProject();
    const Clip *c = p.clip(m_clip);
    if (!c) {
        m_report->setText(tr("The clip is no longer on the timeline."));
        return;
    }
    // Uses the graph's points rather than the clip's stored ramp, so the text follows a drag that
    // is not yet committed.
    const QList<QPointF> &points = m_graph->points();
    const double a = averageSpeed(points);
    const qint64 file = std::max<qint64>(c->sourceLength(), 1);
    // With 200 source frames and an average of 2×, the length is 100 frames; at 25 fps the text
    // says 0:08 of the file plays in 0:04.
    const qint64 length = std::max<qint64>(std::llround(double(file) / a), 1);
    QString text = tr("The clip plays %1 of the file in %2 (average %3×).")
                       .arg(formatDuration(file, p.fps), formatDuration(length, p.fps))
                       .arg(a, 0, 'f', 2);
    double lowest = 10;
    for (const QPointF &q : points)
        lowest = std::min(lowest, q.y());
    // The hint appears only when some point lies below 1× and the clip repeats frames; the other
    // two modes already fill the gaps.
    if (lowest < 1 && c->interp == 0)
        text += QLatin1Char(' ')
            + tr("Below 1× the file's frames repeat; choose Blend or Optical flow for smoother slow motion.");
    m_report->setText(text);
}

} // namespace editor
