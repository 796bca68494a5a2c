/*
 * Paints a monitor's picture with its overlays and passes mouse and Escape input to the hosted
 * tools. The setters store what the owner pushes in and ask for a repaint; paintEvent() then
 * stacks the layers from back to front. pictureRect() is the shared geometry: painting and all
 * mouse handlers compute it afresh, so a tool works in the same rectangle it is drawn in. Input
 * goes to the drawing, flex and mask tools and then the transform handles, and the first one to
 * return true ends the chain.
 */
#include "editor/ui/monitors/videoview.h"

#include "common/look.h"
#include "editor/effects/gradeexport.h"
#include "editor/subtitles/subtitledrawing.h"
#include "editor/ui/monitors/monitortools.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Arm length of the centre cross as a fraction of the picture's shorter side.
constexpr double kCrossArm = 0.04;

QPen solidPen(const QColor &c, double width = 1)
{
    return QPen(QBrush(c), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QPen dashedPen(const QColor &c)
{
    return QPen(QBrush(c), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

VideoView::VideoView(QWidget *parent)
    : QWidget(parent)
{
}

// The frame size, not the picture's own size, sets the rectangle, so it stays put while pictures
// of other sizes come and go. A 1920x1080 frame in a 960x600 widget scales to 960x540 with its top
// at (600 - 540) / 2 = 30. An empty frame size gives the whole widget.
QRectF VideoView::pictureRect() const
{
    const QSize scaled =
        m_frameSize.isValid() && !m_frameSize.isEmpty() ? m_frameSize.scaled(size(), Qt::KeepAspectRatio) : size();
    return QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
}

// The false-colour copy is not dropped here; falseColourPicture() notices the new cache key when
// it is next needed.
void VideoView::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void VideoView::setFrameSize(QSize size)
{
    m_frameSize = size;
    update();
}

void VideoView::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    update();
}

// An unchanged text returns early, which keeps paintCount() from rising for nothing.
void VideoView::setBadge(const QString &text)
{
    if (text == m_badge)
        return;
    m_badge = text;
    update();
}

void VideoView::setHighlight(const QPolygonF &outline)
{
    if (outline == m_highlight)
        return;
    m_highlight = outline;
    update();
}

// A null reference forces mode 0, so paintEvent() can draw m_reference in modes 1 and 2 without
// testing it.
void VideoView::setReference(const QImage &reference, int mode)
{
    m_reference = reference;
    m_compareMode = reference.isNull() ? 0 : mode;
    update();
}

// Cues compare with all their fields, elapsed and remaining included, so a cue whose times advance
// repaints on every push even if its text stays the same.
void VideoView::setSubtitles(const QList<ViewCue> &cues)
{
    if (cues == m_subtitles)
        return;
    m_subtitles = cues;
    update();
}

// The handles give way to any other tool in use and need a picture to sit on. This gates painting,
// presses and hover, but not moves and releases.
bool VideoView::handlesEnabled() const
{
    return transformHandles && !(drawingEditor && drawingEditor->isActive())
        && !(maskEditor && maskEditor->tool() != MaskEditor::Tool::NoTool) && !(flexEditor && flexEditor->isActive())
        && !m_picture.isNull();
}

bool VideoView::event(QEvent *event)
{
    // Accepting the override makes Qt deliver Escape as an ordinary key press instead of firing a
    // shortcut bound to it, so keyPressEvent() gets to end the drawing tool.
    if (event->type() == QEvent::ShortcutOverride && drawingEditor && drawingEditor->isActive()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void VideoView::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const QRectF r = pictureRect();
    bool used = drawingEditor && drawingEditor->mousePress(pos, r, event->button());
    // An active drawing tool shuts out the flex editor even for a press it declined, such as one
    // with another button; the mask editor is still offered that press.
    if (!used && flexEditor && !(drawingEditor && drawingEditor->isActive()))
        used = flexEditor->mousePress(pos, r, event->button(), event->modifiers());
    if (!used && maskEditor)
        used = maskEditor->mousePress(pos, r, event->button(), event->modifiers());
    if (!used && handlesEnabled())
        used = transformHandles->mousePress(pos, r, event->button(), event->modifiers());
    // Focus is taken only when a tool used the press, so that a following Escape reaches this
    // widget.
    if (used)
        setFocus(Qt::OtherFocusReason);
    else
        QWidget::mousePressEvent(event);
}

void VideoView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const QRectF r = pictureRect();
    // The handles are asked without handlesEnabled(), so a drag that has begun keeps getting its
    // moves even if the handles are switched off meanwhile.
    if ((drawingEditor && drawingEditor->mouseMove(pos, r)) || (flexEditor && flexEditor->applyDrag(pos, r))
        || (maskEditor && maskEditor->mouseMove(pos, r)) || (transformHandles && transformHandles->mouseMove(pos, r)))
        return;
    if (handlesEnabled()) {
        const int shape = transformHandles->hover(pos, r);
        if (shape)
            setCursor(Qt::CursorShape(shape));
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void VideoView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const QRectF r = pictureRect();
    // Same order as for moves, and again ungated, so that a running drag gets its end.
    if ((drawingEditor && drawingEditor->mouseRelease(pos, r)) || (flexEditor && flexEditor->mouseRelease(pos, r))
        || (maskEditor && maskEditor->mouseRelease(pos, r))
        || (transformHandles && transformHandles->mouseRelease(pos, r)))
        return;
    QWidget::mouseReleaseEvent(event);
}

void VideoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // While drawing, a double click is swallowed. Otherwise, if no tool takes it, the base class
    // passes it on to mousePressEvent(), so the second click counts as a press.
    if (drawingEditor && drawingEditor->isActive())
        return;
    const QPointF pos = event->position();
    const QRectF r = pictureRect();
    if ((flexEditor && flexEditor->mouseDoubleClick(pos, r)) || (maskEditor && maskEditor->mouseDoubleClick(pos, r)))
        return;
    QWidget::mouseDoubleClickEvent(event);
}

void VideoView::keyPressEvent(QKeyEvent *event)
{
    // The chain stops at the first tool that had something to cancel, so one Escape undoes one
    // thing; with nothing to cancel the key goes on to the base class.
    if (event->key() == Qt::Key_Escape
        && ((drawingEditor && drawingEditor->keyPress()) || (flexEditor && flexEditor->keyPress())
            || (maskEditor && maskEditor->keyPress()) || (transformHandles && transformHandles->keyPress())))
        return;
    QWidget::keyPressEvent(event);
}

void VideoView::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    const QRectF r = pictureRect();
    const QRect ri = r.toRect();
    p.fillRect(rect(), LookColors::deep);
    p.fillRect(ri, Qt::black);
    if (!m_picture.isNull()) {
        // The picture may differ in shape from the frame, so it is fitted a second time inside the
        // frame area. A square picture in a 960x540 area becomes 540x540, set in by (960 - 540) /
        // 2 = 210 on the left.
        const QSize fit = m_picture.size().scaled(ri.size(), Qt::KeepAspectRatio);
        const QRect target(ri.left() + (ri.width() - fit.width()) / 2, ri.top() + (ri.height() - fit.height()) / 2,
                           fit.width(), fit.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // False colour stands in for the picture; the guides still go over it.
        p.drawImage(target, guides & 16 ? falseColourPicture() : m_picture);
        // Mode 1 is a split view: the reference is scaled to the full target but clipped to its
        // left half, so both halves line up. The save and restore pair lifts the clip again.
        if (m_compareMode == 1) {
            p.save();
            p.setClipRect(QRect(target.left(), target.top(), target.width() / 2, target.height()));
            p.drawImage(target, m_reference);
            p.restore();
            p.setPen(solidPen(QColor(255, 255, 255, 200)));
            p.drawLine(QPointF(target.center().x(), target.top()), QPointF(target.center().x(), target.bottom()));
        } else if (m_compareMode == 2) {
            // Mode 2 lays the reference over the picture at half strength. Opacity must return to
            // 1, or everything painted afterwards would be faint.
            p.setOpacity(0.5);
            p.drawImage(target, m_reference);
            p.setOpacity(1);
        }
        if (m_compareMode != 0) {
            const QRect box(target.left() + 6, target.top() + 6, 34, 16);
            p.fillRect(box, QColor(64, 160, 255, 200));
            p.setPen(Qt::white);
            p.setFont(uiFont(10, 700));
            p.drawText(box, Qt::AlignCenter, QStringLiteral("REF"));
        }
    }
    // Captions are drawn over the whole frame area, as an export burns them in.
    for (const ViewCue &cue : std::as_const(m_subtitles))
        drawSubtitle(p, r, cue.text, cue.style, cue.position, cue.elapsed, cue.remaining);
    if (!m_placeholder.isEmpty() && m_picture.isNull()) {
        p.setPen(LookColors::muted);
        p.setFont(uiFont(13, 600));
        p.drawText(ri.adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
    }
    // Later tools paint over earlier ones, so the drawing tool, first in line for input, is also
    // on top. It alone is painted without a picture.
    if (handlesEnabled())
        transformHandles->paintOver(p, r);
    if (maskEditor && !m_picture.isNull())
        maskEditor->paintOver(p, r);
    if (flexEditor && !m_picture.isNull())
        flexEditor->paintOver(p, r);
    if (drawingEditor)
        drawingEditor->paintOver(p, r);
    if (guides)
        paintGuides(p, r);
    if (!m_badge.isEmpty()) {
        p.setFont(uiFont(11, 700));
        const int advance = p.fontMetrics().horizontalAdvance(m_badge);
        // The box follows the text width: an advance of 40 gives a box 56 wide starting 62 left of
        // the picture's right edge, which leaves a gap of 6.
        const QRect box(int(r.right()) - advance - 22, int(r.top()) + 6, advance + 16, 20);
        p.fillRect(box, QColor(200, 30, 40, 220));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, m_badge);
    }
    if (!m_highlight.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing, true);
        QColor fill = LookColors::brass;
        fill.setAlpha(50);
        p.setBrush(fill);
        p.setPen(solidPen(LookColors::brass, 2));
        p.drawPolygon(m_highlight, Qt::OddEvenFill);
        p.setBrush(Qt::NoBrush);
    }
}

const QImage &VideoView::falseColourPicture()
{
    // The cache key changes whenever another or altered image is set, so repaints of the same
    // frame reuse the result. The division below needs a picture that is not null, which
    // paintEvent() checks before calling.
    if (m_falseColour.isNull() || m_falseColourOf != m_picture.cacheKey()) {
        // At most 960 pixels wide: enough for a monitor, cheap for every frame.
        const int width = std::min(960, m_picture.width());
        // Keeps the aspect ratio: 1920x1080 gives 960x540. The floor of 1 keeps a very wide, flat
        // picture from rounding to height 0.
        const int height = std::max(1, int(std::lround(double(width) * m_picture.height() / m_picture.width())));
        m_falseColour = falseColor(m_picture, QSize(width, height));
        m_falseColourOf = m_picture.cacheKey();
    }
    return m_falseColour;
}

void VideoView::paintGuides(QPainter &p, const QRectF &r) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    if (guides & 2) {
        const QRectF cut = guideRect(r, 4.0 / 3.0);
        p.fillRect(QRectF(r.left(), r.top(), cut.left() - r.left(), r.height()), QColor(0, 0, 0, 90));
        p.fillRect(QRectF(cut.right(), r.top(), r.right() - cut.right(), r.height()), QColor(0, 0, 0, 90));
        p.setPen(dashedPen(QColor(120, 200, 255, 200)));
        // An outline drawn with a one-pixel pen reaches one pixel past its rectangle on the right
        // and bottom, hence the trim.
        p.drawRect(cut.adjusted(0, 0, -1, -1));
    }
    if (guides & 1) {
        const QRectF action = actionSafeRect(r);
        const QRectF title = titleSafeRect(r);
        p.setPen(solidPen(QColor(255, 255, 255, 150)));
        p.drawRect(action);
        p.setPen(solidPen(QColor(245, 166, 35, 210)));
        p.drawRect(title);
        p.setFont(uiFont(10, 600));
        p.drawText(title.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, tr("Title safe 90%"));
        p.setPen(solidPen(QColor(255, 255, 255, 150)));
        p.drawText(action.adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignTop, tr("Action safe 93%"));
    }
    // The field counts from 1 and 0 means no guide: guides = 0x300 gives 3, which is list index 2.
    // Values beyond the list draw nothing.
    const int aspect = (guides >> 8) & 0xF;
    if (aspect >= 1 && aspect <= aspectGuides().size()) {
        const AspectGuide &entry = aspectGuides().at(aspect - 1);
        const QRectF guide = guideRect(r, entry.ratio);
        QPainterPath outside;
        // With the odd-even rule the area inside both rectangles counts as outside the path, so
        // only the surround is darkened.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(r);
        outside.addRect(guide);
        p.fillPath(outside, QColor(0, 0, 0, 110));
        p.setPen(dashedPen(QColor(120, 200, 255, 220)));
        p.drawRect(guide.adjusted(0, 0, -1, -1));
        p.setFont(uiFont(10, 600));
        p.drawText(guide.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignBottom,
                   QCoreApplication::translate("editor::Monitoring", entry.name));
    }
    if (guides & 4) {
        // For a 960x540 picture each arm is 0.04 * 540 = 21.6 long.
        const double arm = kCrossArm * std::min(r.width(), r.height());
        const QPointF c = r.center();
        p.setPen(solidPen(QColor(255, 255, 255, 190)));
        p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    }
    p.restore();
}

} // namespace editor
