/*
 * Draws one tile: a name under a small moving picture, which is either an ease curve with a dot or
 * a card that acts out a movement. The picture depends on the phase, from 0 to 1, which is set
 * from outside followed by an update. previewMove writes the movement into a private clip, and
 * paintEvent reads that clip's parameters at the frame the phase stands for and imitates them with
 * plain painter calls.
 */
#include "editor/ui/library/motionkittile.h"

#include "common/look.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QColor kBrass(245, 166, 35);
// Length of the preview clip and of one loop: phase 0.5 shows frame 30.
constexpr int kPreviewFrames = 60;

Clip freshPreview()
{
    Clip c;
    c.start = 0;
    c.length = kPreviewFrames;
    return c;
}

} // namespace

KitTile::KitTile(const QString &text, QWidget *parent)
    : QWidget(parent),
      m_text(text),
      m_preview(freshPreview())
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(text);
    setFixedSize(104, 92);
}

QSize KitTile::sizeHint() const
{
    return QSize(104, 92);
}

void KitTile::previewMove(const MoveSettings &s)
{
    m_showsCurve = false;
    // Starts from a new clip each time, so keyframes of the movement shown before do not mix with
    // the new ones.
    m_preview = freshPreview();
    m_preview.fx->text = QStringLiteral("Aa");
    MotionKit::writeMove(s, m_preview, MotionKit::previewProject());
    update();
}

void KitTile::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    const QPoint at(int(std::lround(p.x())), int(std::lround(p.y())));
    // The release must fall inside the tile, so dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(at))
        emit clicked();
}

void KitTile::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void KitTile::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void KitTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(m_hovered ? QPen(kBrass, 1.5) : QPen(LookColors::line, 1));
    p.setBrush(LookColors::deep);
    p.drawRoundedRect(outer, 6, 6);
    // The fixed 104 by 92 tile leaves 100 by 88 inside the margin and 88 by 60 for the picture;
    // the 22 at the bottom hold the name.
    const QRectF picture = outer.adjusted(6, 6, -6, -22);

    p.setPen(m_hovered ? LookColors::text : LookColors::muted);
    const QFont nameFont = uiFont(10, 600);
    p.setFont(nameFont);
    const QString shown = QFontMetrics(nameFont).elidedText(m_text, Qt::ElideRight, int(outer.width() - 8));
    p.drawText(QRectF(outer.left() + 4, outer.bottom() - 19, outer.width() - 8, 16), Qt::AlignCenter, shown);

    if (m_showsCurve) {
        const QRectF plot = picture.adjusted(8, 8, -8, -8);
        QPen dotted(LookColors::line, 1);
        dotted.setStyle(Qt::DotLine);
        p.setPen(dotted);
        p.drawLine(plot.bottomLeft(), plot.topRight());
        QPainterPath path;
        for (int i = 0; i <= 48; ++i) {
            const double t = i / 48.0;
            // Painter y grows downwards, so the curve's value is taken off the bottom edge.
            const QPointF pt(plot.left() + plot.width() * t, plot.bottom() - m_curve.at(t) * plot.height());
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setPen(QPen(QColor(72, 168, 255), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // The dot arrives at phase 0.8 and rests at the end for the last fifth of the loop.
        const double a = std::clamp(m_phase * 1.25, 0.0, 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(kBrass);
        p.drawEllipse(QPointF(plot.left() + plot.width() * a, plot.bottom() - m_curve.at(a) * plot.height()), 3.5, 3.5);
        return;
    }

    const double f = m_phase * kPreviewFrames;
    const Animation &fx = m_preview.fx;
    const auto at = [&fx, f](int id) { return fx.param(id).valueAt(f); };
    // Shrinks offsets in project pixels to the width of the picture.
    const double k = picture.width() / MotionKit::previewProject().size.width();
    const double o = std::clamp(at(Opacity) / 100, 0.0, 1.0);
    const double s = at(Scale) / 100;
    const double b = std::clamp(at(Blur) / 100, 0.0, 1.0);
    const double c = std::clamp(at(CropRight) / 100, 0.0, 1.0);
    const double turn = at(Rotation);
    // A turn about the vertical axis is shown by narrowing the card: 60 degrees halves its width,
    // 90 makes it vanish.
    const double g = std::cos(at(RotY) * 3.14159265 / 180);
    const double l = std::clamp(at(TextReveal) / 100, 0.0, 1.0);
    const double spacing = at(TextSpacing);
    const QPointF offset(at(PosX), at(PosY));

    p.save();
    p.setClipRect(picture);
    // The order matters: the card is scaled about its own centre, then turned, then moved, so the
    // offset is not affected by turn or size.
    p.translate(picture.center() + offset * k);
    p.rotate(turn);
    p.scale(s * g, s);
    const QRectF card(-22, -14, 44, 28);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, QColor(255, 186, 72));
    fill.setColorAt(1, QColor(232, 70, 140));
    // Full blur leaves the sharp card at 0.4 of its opacity, under the soft copies drawn below.
    const double opacity = (1 - 0.6 * b) * o;
    p.setOpacity(opacity);
    // Intersecting keeps the clip to the picture in force. A right crop of 25 percent leaves 33 of
    // the card's 44 units.
    p.setClipRect(QRectF(card.left(), card.top(), 44 * (1 - c), card.height()), Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Imitates blur with four larger, faint cards; at full blur they grow by 1.5, 3, 4.5 and 6 on
    // each side.
    if (b > 0.02) {
        for (int i = 1; i <= 4; ++i) {
            p.setOpacity(o * 0.25);
            const double grow = i * 6 * b * 0.25;
            p.drawRoundedRect(card.adjusted(-grow, -grow, grow, grow), grow + 5, grow + 5);
        }
        p.setOpacity(opacity);
    }
    p.drawRoundedRect(card, 5, 5);
    p.setPen(QColor(20, 16, 24));
    QFont word = uiFont(12, 900);
    word.setLetterSpacing(QFont::AbsoluteSpacing, spacing * k * 0.4);
    p.setFont(word);
    // A reveal of 0.5 shows two letters and 0.51 shows three. The small subtraction keeps a
    // rounding error just above a whole number from adding a letter early.
    const int letters = std::clamp(int(std::ceil(4 * l - 0.000001)), 0, 4);
    p.drawText(card, Qt::AlignCenter, QStringLiteral("JORV").left(letters));
    p.restore();
}

} // namespace editor
