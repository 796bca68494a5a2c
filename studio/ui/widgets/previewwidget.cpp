#include "studio/ui/widgets/previewwidget.h"

#include "common/look.h"
#include "studio/engine/layerbands.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

const QColor kAmber(245, 166, 35);
const QColor kRed(232, 32, 46);
const QColor kGreen(20, 200, 90);
constexpr int kSelectionSquare = 8;

// The look's colours, or the dark look's before a look is applied.
QColor lookColor(const QColor &look, const QColor &dark)
{
    return look.isValid() ? look : dark;
}
QColor background() { return lookColor(LookColors::base, QColor(4, 4, 5)); }
QColor border() { return lookColor(LookColors::line, QColor(70, 70, 76)); }
QColor textColor() { return lookColor(LookColors::text, QColor(238, 236, 231)); }
QColor secondary() { return lookColor(LookColors::muted, QColor(146, 146, 152)); }

// The monitor's picture scaled down on this thread: the painter runs its
// scaling as fills on Qt's thread pool, which cost more than the rows. Only
// where the painter's own pixels come out: a plain raster canvas of 32 bits
// moved by whole pixels, nothing clipping the rows' starts.
bool drawScaledDown(QPainter &p, const QRectF &target, const QImage &picture)
{
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p.hasClipping() || p.opacity() != 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver || p.testRenderHint(QPainter::Antialiasing)
        || !p.testRenderHint(QPainter::SmoothPixmapTransform))
        return false;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    const QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    const auto *canvas = static_cast<const QImage *>(device);
    if (canvas->format() != QImage::Format_RGB32 && canvas->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    QRect covered;
    const QImage scaled = layerbands::scaledDown(picture, target.translated(t.dx(), t.dy()), &covered);
    if (scaled.isNull() || !canvas->rect().contains(covered))
        return false;
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty() && !QRegion(covered).subtracted(clip).isEmpty())
        return false;
    p.drawImage(covered.topLeft() - QPoint(int(t.dx()), int(t.dy())), scaled);
    return true;
}

double snapped(double value, bool *hit)
{
    for (double target : {0.0, 0.5, 1.0}) {
        if (std::abs(value - target) <= PreviewWidget::kSnap) {
            *hit = true;
            return target;
        }
    }
    *hit = false;
    return value;
}

// Shifts a span [a, a + length] so that its start, end or middle (tried in
// that order) sits on 0, 0.5 or 1 when within the snap distance.
double snapSpan(double start, double length)
{
    bool hit = false;
    double to = snapped(start, &hit);
    if (hit)
        return to;
    to = snapped(start + length, &hit);
    if (hit)
        return to - length;
    to = snapped(start + length / 2, &hit);
    if (hit)
        return to - length / 2;
    return start;
}

} // namespace

PreviewWidget::PreviewWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(320, 180);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void PreviewWidget::setImage(const QImage &picture)
{
    m_image = picture;
    update();
}

void PreviewWidget::setBusyFlag(std::atomic<bool> *busy)
{
    m_busy = busy;
}

void PreviewWidget::takeFrame(const QImage &picture)
{
    // The engine draws faster than most sources change: the very picture
    // taken already while shown, unchanged since, is on screen or about to
    // be, and needs no paint.
    const PictureMark mark = PictureMark::of(picture);
    if (!picture.isNull() && mark == m_takenShown) {
        releaseBusy();
        return;
    }
    m_image = picture;
    // A monitor that will not paint soon (hidden, its window not exposed, or
    // nothing of it left inside its parents) lets go at once, so the engine
    // never holds pictures for it: every other taker of the engine's
    // pictures would wait with it.
    const QWindow *shown = window()->windowHandle();
    if (isVisible() && shown && shown->isExposed() && !visibleRegion().isEmpty()) {
        m_takenShown = mark;
        update(); // the paint clears the flag
    } else {
        m_takenShown = {};
        releaseBusy();
    }
}

void PreviewWidget::releaseBusy()
{
    if (m_busy)
        m_busy->store(false);
}

void PreviewWidget::hideEvent(QHideEvent *event)
{
    releaseBusy(); // a picture that arrived before the hide is never painted
    m_takenShown = {};
    QWidget::hideEvent(event);
}

void PreviewWidget::setItems(const QList<QRectF> &items, int firstSubItem)
{
    m_items = items;
    m_firstSubItem = (firstSubItem >= 0 && firstSubItem < items.size()) ? firstSubItem : -1;
    setMouseTracking(!items.isEmpty());
    if (m_selected >= items.size())
        m_selected = -1;
    if (items.isEmpty())
        unsetCursor();
    update();
}

void PreviewWidget::setSelected(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    update();
}

void PreviewWidget::setCaption(const QString &text, const QColor &color)
{
    m_caption = text;
    m_captionColor = color;
    update();
}

void PreviewWidget::setSubCaption(const QString &text)
{
    if (text == m_subCaption)
        return;
    m_subCaption = text;
    update();
}

QRectF PreviewWidget::pictureRect() const
{
    QRectF available = rect();
    if (!m_caption.isEmpty())
        available.setBottom(available.bottom() - kCaptionHeight);
    if (m_image.isNull())
        return available;
    QSizeF size = QSizeF(m_image.size()).scaled(available.size(), Qt::KeepAspectRatio);
    QRectF r(QPointF(0, 0), size);
    r.moveCenter(available.center());
    return r;
}

QRect PreviewWidget::itemPixels(const QRectF &item) const
{
    const QRectF p = pictureRect();
    return QRect(int(std::lround(p.left() + item.x() * p.width())), int(std::lround(p.top() + item.y() * p.height())),
                 int(std::lround(item.width() * p.width())), int(std::lround(item.height() * p.height())));
}

QPointF PreviewWidget::toFraction(const QPointF &pixels) const
{
    const QRectF p = pictureRect();
    const double w = p.width() < 2 ? 1 : p.width();
    const double h = p.height() < 2 ? 1 : p.height();
    return {(pixels.x() - p.left()) / w, (pixels.y() - p.top()) / h};
}

int PreviewWidget::handleAt(const QPointF &pos) const
{
    if (m_selected < 0 || m_selected >= m_items.size() || m_items[m_selected].isEmpty())
        return 0;
    const QRect r = itemPixels(m_items[m_selected]);
    const double xs[3] = {double(r.x()), r.x() + r.width() / 2.0 + 0.5, double(r.x() + r.width())};
    const double ys[3] = {double(r.y()), r.y() + r.height() / 2.0 + 0.5, double(r.y() + r.height())};
    const int xBits[3] = {1, 0, 2};
    const int yBits[3] = {4, 0, 8};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1)
                continue;
            if (std::abs(pos.x() - xs[i]) <= kHandleReach && std::abs(pos.y() - ys[j]) <= kHandleReach)
                return xBits[i] | yBits[j];
        }
    }
    return 0;
}

int PreviewWidget::hitTest(const QPointF &pos, bool leaveOutSubItems) const
{
    const int limit = (leaveOutSubItems && m_firstSubItem >= 0) ? m_firstSubItem : int(m_items.size());
    auto hits = [&](int i) { return !m_items[i].isEmpty() && QRectF(itemPixels(m_items[i])).contains(pos); };
    if (!leaveOutSubItems && m_firstSubItem >= 0) {
        for (int i = int(m_items.size()) - 1; i >= m_firstSubItem; --i)
            if (hits(i))
                return i;
    }
    if (m_selected >= 0 && m_selected < limit && hits(m_selected))
        return m_selected;
    for (int i = limit - 1; i >= 0; --i)
        if (hits(i))
            return i;
    return -1;
}

QRectF PreviewWidget::movedRect(const QPointF &pos) const
{
    const QPointF from = toFraction(m_pressPos);
    const QPointF to = toFraction(pos);
    QRectF r = m_pressRect.translated(to - from);
    r.moveLeft(snapSpan(r.left(), r.width()));
    r.moveTop(snapSpan(r.top(), r.height()));
    return r;
}

QRectF PreviewWidget::resizedRect(const QPointF &pos, Qt::KeyboardModifiers modifiers) const
{
    QPointF f = toFraction(pos);
    bool hit = false;
    f.setX(snapped(f.x(), &hit));
    f.setY(snapped(f.y(), &hit));
    const QRectF old = m_pressRect;
    double left = old.left(), right = old.right(), top = old.top(), bottom = old.bottom();
    if (m_handle & 1)
        left = std::min(f.x(), right - kMinimumSide);
    if (m_handle & 2)
        right = std::max(left + kMinimumSide, f.x());
    if (m_handle & 4)
        top = std::min(f.y(), bottom - kMinimumSide);
    if (m_handle & 8)
        bottom = std::max(top + kMinimumSide, f.y());
    const bool corner = (m_handle & 3) && (m_handle & 12);
    if (corner && !(modifiers & Qt::ShiftModifier) && old.width() > 0 && old.height() > 0) {
        const double sx = (right - left) / old.width();
        const double sy = (bottom - top) / old.height();
        const double scale = std::abs(sy - 1) >= std::abs(sx - 1) ? sy : sx;
        const double w = old.width() * scale;
        const double h = old.height() * scale;
        if (m_handle & 1)
            left = old.right() - w;
        else
            left = old.left();
        right = left + w;
        if (m_handle & 4)
            top = old.bottom() - h;
        else
            top = old.top();
        bottom = top + h;
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void PreviewWidget::updateCursor(const QPointF &pos)
{
    if (m_items.isEmpty()) {
        unsetCursor();
        return;
    }
    switch (handleAt(pos)) {
    case 1:
    case 2:
        setCursor(Qt::SizeHorCursor);
        return;
    case 4:
    case 8:
        setCursor(Qt::SizeVerCursor);
        return;
    case 5:
    case 10:
        setCursor(Qt::SizeFDiagCursor);
        return;
    case 6:
    case 9:
        setCursor(Qt::SizeBDiagCursor);
        return;
    default:
        break;
    }
    if (hitTest(pos, false) >= 0)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void PreviewWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_items.isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF pos = event->position();
    m_handle = handleAt(pos);
    if (!m_handle) {
        const int hit = hitTest(pos, event->modifiers() & Qt::AltModifier);
        if (hit != m_selected) {
            m_selected = hit;
            emit itemSelected(hit);
            update();
        }
    }
    m_dragging = m_selected >= 0;
    m_moved = false;
    m_pressPos = pos;
    if (m_selected >= 0)
        m_pressRect = m_items[m_selected];
}

void PreviewWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        updateCursor(pos);
        return;
    }
    if (!m_moved && (std::abs(pos.x() - m_pressPos.x()) + std::abs(pos.y() - m_pressPos.y())) < kDragThreshold)
        return;
    m_moved = true;
    const QRectF r = m_handle ? resizedRect(pos, event->modifiers()) : movedRect(pos);
    m_items[m_selected] = r;
    emit itemMoved(m_selected, r, false);
    update();
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && m_moved && m_selected >= 0)
        emit itemMoved(m_selected, m_items[m_selected], true);
    m_dragging = false;
    m_moved = false;
    updateCursor(event->position());
}

void PreviewWidget::keyPressEvent(QKeyEvent *event)
{
    if (m_selected < 0 || m_selected >= m_items.size()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const double step = (event->modifiers() & Qt::ShiftModifier) ? kShiftKeyStep : kKeyStep;
    QPointF by;
    switch (event->key()) {
    case Qt::Key_Left:
        by = {-step, 0};
        break;
    case Qt::Key_Right:
        by = {step, 0};
        break;
    case Qt::Key_Up:
        by = {0, -step};
        break;
    case Qt::Key_Down:
        by = {0, step};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_items[m_selected].translate(by);
    emit itemMoved(m_selected, m_items[m_selected], true);
    update();
}

void PreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), background());
    QRectF available = rect();
    if (!m_caption.isEmpty())
        available.setBottom(available.bottom() - kCaptionHeight);
    const QRectF picture = pictureRect();
    if (!m_image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!drawScaledDown(p, picture, m_image))
            p.drawImage(picture, m_image);
        paintSideAreas(p, available, picture);
    }
    if (m_selected >= 0 && m_selected < m_items.size() && !m_items[m_selected].isEmpty()) {
        p.save();
        p.setClipRect(picture.adjusted(-8, -8, 8, 8));
        const QRect r = itemPixels(m_items[m_selected]);
        p.setPen(QPen(kAmber, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        const double xs[3] = {double(r.left()), r.x() + r.width() / 2.0, double(r.x() + r.width())};
        const double ys[3] = {double(r.top()), r.y() + r.height() / 2.0, double(r.y() + r.height())};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != 1 || j != 1)
                    p.fillRect(QRectF(xs[i] - kSelectionSquare / 2.0, ys[j] - kSelectionSquare / 2.0, kSelectionSquare,
                                      kSelectionSquare),
                               kAmber);
        p.restore();
    }
    if (!m_caption.isEmpty()) {
        p.fillRect(QRect(0, 0, 3, height()), m_captionColor);
        p.fillRect(QRect(width() - 3, 0, 3, height()), m_captionColor);
        const QRect strip(0, height() - kCaptionHeight, width(), kCaptionHeight);
        p.fillRect(strip, Qt::black);
        p.fillRect(QRect(strip.left(), strip.top(), 8, strip.height()), m_captionColor);
        p.fillRect(QRect(strip.right() - 7, strip.top(), 8, strip.height()), m_captionColor);
        const QFont captionFont = uiFont(14, 700, 2);
        p.setFont(captionFont);
        p.setPen(m_captionColor);
        p.drawText(strip.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
        if (!m_subCaption.isEmpty()) {
            // The scene's line starts a gap after the caption, however long the caption reads in the language.
            constexpr int kGap = 12;
            const int captionEnd = 18 + QFontMetrics(captionFont).horizontalAdvance(m_caption);
            const QRect room = strip.adjusted(std::max(130, captionEnd + kGap), 0, -18, 0);
            const QFont font = uiFont(13, 600, 0.8);
            p.setFont(font);
            p.setPen(kAmber);
            const QString text = QFontMetrics(font).elidedText(m_subCaption, Qt::ElideMiddle, room.width());
            p.drawText(room, Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }
    releaseBusy();
    emit painted();
}

void PreviewWidget::paintSideAreas(QPainter &p, const QRectF &available, const QRectF &picture)
{
    QList<QPair<QRect, bool>> areas; // area, whether it is a side area (and which: first is left)
    if (picture.width() < available.width() - 0.5) {
        areas.append({QRectF(QPointF(available.left(), available.top()), QPointF(picture.left(), available.bottom()))
                          .toAlignedRect(),
                      true});
        areas.append(
            {QRectF(QPointF(picture.right() + 1, available.top()), available.bottomRight()).toAlignedRect(), true});
    } else if (picture.height() < available.height() - 0.5) {
        areas.append({QRectF(available.topLeft(), QPointF(available.right(), picture.top())).toAlignedRect(), false});
        areas.append(
            {QRectF(QPointF(available.left(), picture.bottom()), available.bottomRight()).toAlignedRect(), false});
    }
    for (int i = 0; i < areas.size(); ++i) {
        const QRect a = areas[i].first.adjusted(8, 6, -8, -6);
        if (a.width() < 16 || a.height() < 16)
            continue;
        const bool side = areas[i].second && a.width() > 43 && a.height() > 89;
        if (side && i == 1) {
            paintMeter(p, a);
            continue;
        }
        if (side && i == 0 && !m_sideNames[0].isEmpty()) {
            paintNames(p, a);
            continue;
        }
        QPen pen(border(), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The outline alone: its size in pixels is nothing an operator reads.
        p.drawRect(a);
    }
}

void PreviewWidget::paintNames(QPainter &p, const QRect &r)
{
    const int rows = m_sideNames[1].isEmpty() ? 1 : 2;
    const int rowHeight = std::min(r.height() / rows, 70);
    int top = r.center().y() - rows * rowHeight / 2;
    for (int row = 0; row < rows; ++row, top += rowHeight) {
        int n = 26;
        QFont font = uiFont(n, 700, 0.5);
        while (n > 10 && QFontMetrics(font).horizontalAdvance(m_sideNames[row]) > r.width() - 4)
            font = uiFont(--n, 700, 0.5);
        const int nameHeight = QFontMetrics(font).height();
        const int band = top + (rowHeight - nameHeight - 16) / 2;
        const QFont small = uiFont(9, 600, 1.5);
        p.setFont(small);
        p.setPen(secondary());
        p.drawText(QRect(r.left(), band, r.width(), 16), Qt::AlignCenter,
                   QFontMetrics(small).elidedText(m_sideCaptions[row], Qt::ElideRight, r.width()));
        p.setFont(font);
        p.setPen(row == 0 ? textColor() : kAmber);
        p.drawText(QRect(r.left(), band + 16, r.width(), nameHeight), Qt::AlignCenter, m_sideNames[row]);
    }
}

void PreviewWidget::setLevels(float left, float right)
{
    // The bars stand on the -60..0 dB scale the meter is marked with.
    constexpr float kPeakFall = 0.015f; // of the scale, each tick
    bool changed = false;
    const float peaks[2] = {left, right};
    for (int side = 0; side < 2; ++side) {
        const float db = peaks[side] > 0 ? 20.0f * std::log10(peaks[side]) : -200.0f;
        const float level = std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f);
        const float peak = std::max(level, m_peaks[side] - kPeakFall);
        changed = changed || level != m_levels[side] || peak != m_peaks[side];
        m_levels[side] = level;
        m_peaks[side] = std::max(peak, 0.0f);
    }
    if (changed)
        update();
}

void PreviewWidget::paintMeter(QPainter &p, const QRect &r)
{
    const int bar = std::clamp(r.width() / 5, 8, 18);
    const int barTop = r.top() + 22;
    const int barHeight = r.height() - 36;
    const int bottom = barTop + barHeight;
    const int xs[2] = {r.center().x() - bar - 13, r.center().x() + 13};
    const QFont small = uiFont(9, 600, 0.5);
    p.setFont(small);
    for (int side = 0; side < 2; ++side) {
        p.fillRect(QRect(xs[side], barTop, bar, barHeight), QColor(20, 20, 23));
        const int n = int(std::lround(barHeight * m_levels[side]));
        for (int y = 0; y < n; y += 3) {
            const double fraction = double(y) / std::max(1, barHeight);
            const QColor c = fraction >= 0.95 ? kRed : fraction >= 0.8 ? kAmber : kGreen;
            p.fillRect(QRect(xs[side], bottom - y - 2, bar, 2), c);
        }
        if (m_peaks[side] > 0.02f) {
            const int y = bottom - int(std::lround(barHeight * m_peaks[side]));
            p.fillRect(QRect(xs[side], y, bar, 2), m_peaks[side] >= 0.95f ? kRed : textColor());
        }
        p.setPen(secondary());
        p.drawText(QRect(xs[side] - 4, bottom, bar + 8, 12), Qt::AlignCenter,
                   side == 0 ? QStringLiteral("L") : QStringLiteral("R"));
    }
    for (int value : {0, -6, -12, -20, -30, -40, -60}) {
        const int y = bottom - int(std::lround(barHeight * (value + 60) / 60.0)) - 6;
        p.drawText(QRect(xs[0] + bar, y, 26, 12), Qt::AlignCenter, QString::number(value));
    }
    p.drawText(QRect(r.left(), r.top(), r.width(), 12), Qt::AlignCenter, QCoreApplication::translate("PreviewWidget", "dB"));
}
