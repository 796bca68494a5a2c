/*
 * Shows the angles of one multi-camera clip as a grid of still pictures and reports which cell was
 * clicked. setClip notes what to show and marks the panel stale; a repeating timer then calls
 * refresh, which renders one picture per angle, and paintEvent draws the stored results. Renderers
 * are kept between refreshes and set up again when m_rebuild is set or the angle count differs.
 * cellRect gives the grid for both painting and clicks, so the two agree.
 */
#include "editor/ui/timeline/multicampanel.h"

#include "common/look.h"
#include "editor/render/renderer.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace editor {

namespace {

constexpr int kTimerMs = 120;
constexpr QSize kPictureBox(384, 216);
constexpr int kMargin = 8;
constexpr int kGap = 3;
const QColor kBackground(6, 7, 8);
const QColor kHint(141, 145, 155);
const QColor kCurrent(245, 166, 35);
const QColor kOtherFrame(42, 44, 50);
const QColor kOtherLabel(236, 237, 240);
const QColor kLabelBacking(0, 0, 0, 160);

} // namespace

MulticamPanel::MulticamPanel(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(240, 160);
    setCursor(Qt::PointingHandCursor);
    m_timer.setInterval(kTimerMs);
    // Rendering waits for a tick, so several setClip calls within 120 ms share one refresh. While
    // the panel is hidden the stale flag stays set and the timer renders nothing.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_stale && isVisible())
            refresh();
    });
    m_timer.start();
}

// Defined here because destroying m_renderers needs the full Renderer type, which the header only
// forward-declares.
MulticamPanel::~MulticamPanel() = default;

QSize MulticamPanel::pictureSize(QSize frameSize)
{
    // Fits the frame into 384x216, then rounds each side down to an even number, at least 2. A
    // 1080x1920 frame fits as 121x216 and becomes 120x216.
    const QSize fitted = frameSize.scaled(kPictureBox, Qt::KeepAspectRatio);
    int w = fitted.width() & ~1, h = fitted.height() & ~1;
    return QSize(w <= 2 ? 2 : w, h <= 2 ? 2 : h);
}

void MulticamPanel::clearRenderers()
{
    m_renderers.clear();
}

void MulticamPanel::setClip(const Project &project, int clipId, qint64 frame, bool force)
{
    const Clip *clip = clipId ? project.clip(clipId) : nullptr;
    const Media *media = clip ? project.mediaById(clip->media) : nullptr;
    const int n = media ? project.angleCount(media->id) : 0;
    if (n > 0) {
        // The project is copied only when forced or when the media or angle count differs, so
        // moving the playhead within a clip needs no new setup. An edit that changes neither
        // reaches the renderers only through force.
        if (force || media->id != m_media || size_t(n) != m_renderers.size()) {
            m_project = project;
            m_rebuild = true;
        }
        m_clipId = clipId;
        m_media = media->id;
        m_sequence = media->sequence;
        m_angle = clip->angle;
        m_frame = frame;
        m_stale = true;
        // With the same angle count the old pictures stay up until refresh replaces them, so the
        // cells do not flash empty. No repaint is asked for here; a changed m_angle shows with the
        // next one.
        if (m_pictures.size() == n)
            return;
        m_pictures = QList<QImage>(n);
        update();
        return;
    }
    // Already empty, so repeated calls without a multi-camera clip cause no repaint.
    if (m_media == 0 && m_pictures.isEmpty())
        return;
    m_clipId = 0;
    m_frame = 0;
    m_sequence = 0;
    m_media = 0;
    // The empty renderer list also makes the next setClip that finds angles take the project
    // afresh, since the counts then differ.
    clearRenderers();
    m_pictures.clear();
    m_names.clear();
    update();
}

void MulticamPanel::setUseProxies(bool on)
{
    m_useProxies = on;
    // Existing renderers switch at once; those made later get m_useProxies in refresh.
    for (const auto &r : m_renderers)
        if (r)
            r->setUseProxies(on);
    m_stale = true;
}

void MulticamPanel::refresh()
{
    // Cleared before the early return, so a project without angles is not tried again on every
    // tick.
    m_stale = false;
    const int n = m_project.angleCount(m_media);
    if (n <= 0)
        return;
    const QSize size = pictureSize(m_project.size);
    if (m_rebuild || size_t(n) != m_renderers.size()) {
        m_renderers.resize(size_t(n));
        m_names.clear();
        // Angle -1 gives the nested project that the names are read from; entry i of its track
        // list stands for camera i.
        const Project nested = projectForSequence(m_project, m_sequence, -1);
        const QList<int32_t> tracks = nested.trackIds(0);
        for (int i = 0; i < n; ++i) {
            auto &renderer = m_renderers[size_t(i)];
            if (!renderer)
                renderer = std::make_unique<Renderer>(size);
            renderer->setUseProxies(m_useProxies);
            renderer->setProject(projectForSequence(m_project, m_sequence, i));
            renderer->size = size;
            QString name = tr("Camera %1").arg(i + 1);
            const Clip *first = nullptr;
            // The first clip in list order names the camera, whatever its place in time.
            if (i < tracks.size())
                for (const Clip &c : std::as_const(nested.clips))
                    if (c.track == tracks[i]) {
                        first = &c;
                        break;
                    }
            if (const Media *m = first ? nested.mediaById(first->media) : nullptr) {
                // On the first angle, camera A, reel 002 and timecode 01:00:00:00 read "1  A · 002
                // · TC 01:00:00:00". The display name is used only when camera and reel are both
                // empty.
                QStringList parts;
                if (!m->camera.isEmpty())
                    parts << m->camera;
                if (!m->reel.isEmpty())
                    parts << m->reel;
                if (m->camera.isEmpty() && m->reel.isEmpty())
                    parts << m->displayName();
                if (!m->timecode.isEmpty())
                    parts << QStringLiteral("TC ") + m->timecode;
                name = QStringLiteral("%1  %2").arg(i + 1).arg(parts.join(QStringLiteral(" \u00B7 ")));
            }
            m_names << name;
        }
        m_rebuild = false;
    }
    m_pictures.resize(n);
    for (int i = 0; i < n; ++i)
        m_pictures[i] = m_renderers[size_t(i)]->renderFrame(m_frame);
    update();
}

QRect MulticamPanel::cellRect(int angle, int count) const
{
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // The grid is as near to square as the count allows: 5 angles give ceil(2.24) = 3 columns and
    // ceil(5 / 3) = 2 rows, and angle 4 lands in column 1 of row 1, both counted from 0.
    const int columns = int(std::ceil(std::sqrt(double(std::max(count, 1)))));
    const int rows = count < 2 ? 1 : int(std::ceil(double(count) / columns));
    const int w = area.width() / columns, h = area.height() / rows;
    const QRect cell(area.left() + (angle % columns) * w, area.top() + (angle / columns) * h, w, h);
    return cell.adjusted(kGap, kGap, -kGap, -kGap);
}

void MulticamPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    if (m_pictures.isEmpty()) {
        p.setPen(kHint);
        p.setFont(uiFont(12, QFont::Normal));
        p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                   tr("Put the playhead on a multi-camera clip.\nSelect clips of several cameras and choose "
                      "Montage > Make a multi-camera clip."));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int n = int(m_pictures.size());
    const QFont font = uiFont(11, 600, 0.8);
    const QFontMetrics metrics(font);
    p.setFont(font);
    for (int i = 0; i < n; ++i) {
        const QRect cell = cellRect(i, n);
        const bool current = i == m_angle;
        p.fillRect(cell, Qt::black);
        const QImage &picture = m_pictures[i];
        if (!picture.isNull()) {
            const QSize drawn = picture.size().scaled(cell.size(), Qt::KeepAspectRatio);
            const QPoint topLeft = cell.center() - QPoint(drawn.width() / 2, drawn.height() / 2);
            p.drawImage(QRect(topLeft, drawn), picture);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(current ? kCurrent : kOtherFrame, current ? 3 : 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawRect(cell.adjusted(1, 1, -1, -1));
        // setClip can put up empty pictures before refresh has built the names, so a plain number
        // fills in.
        const QString text = i < m_names.size() ? m_names[i] : tr("Camera %1").arg(i + 1);
        const QRect label(cell.left() + 6, cell.bottom() - 22, cell.width() - 12, 18);
        const int backing = std::min(metrics.horizontalAdvance(text) + 12, label.width() + 4);
        p.fillRect(QRect(label.left() - 2, label.top(), backing, 18), kLabelBacking);
        p.setPen(current ? kCurrent : kOtherLabel);
        p.drawText(label.translated(3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(text, Qt::ElideRight, label.width() - 6));
    }
}

void MulticamPanel::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int n = int(m_pictures.size());
    // Gaps and margins belong to no cell, so a click there emits nothing. m_angle is left alone;
    // the highlight moves once setClip brings the clip with its new angle.
    for (int i = 0; i < n; ++i) {
        if (cellRect(i, n).contains(at)) {
            emit angleChosen(i);
            return;
        }
    }
}

void MulticamPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_stale = true;
}

} // namespace editor
