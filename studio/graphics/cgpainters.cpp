/*
 * Draws single CG objects. paintCgObject sets opacity, motion, rotation and flips, then picks a
 * painter by kind, with the outline from shapePath, the words from displayText and the colours
 * from fillBrush. Movement is worked out from now and takenAt; takenAt 0 means the page is not
 * taken yet and leaves the elapsed time at 0. Shadows go down before the shape, from a cached
 * picture if paintCgShadowPicture gives one, else from layered strokes.
 */
#include "studio/graphics/cgpage.h"

#include "common/fontfallback.h"
#include "studio/engine/qrcode.h"
#include "studio/graphics/cgcharts.h"
#include "studio/graphics/cgpicturestore.h"
#include "studio/graphics/cgtextcache.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

void placeholderFrame(QPainter *p, const QRectF &rect)
{
    QPen pen(QColor(255, 255, 255, 90), 2, Qt::DashLine);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect);
}

// The last QR symbol of this thread.
struct QrMemo
{
    QString text;
    QrMatrix matrix;
    bool set = false;
};

void paintQrObject(QPainter *p, const CgObject &o)
{
    thread_local QrMemo memo;
    // An empty matrix is remembered as well, so text that gives no symbol is not encoded again on
    // each frame.
    if (!memo.set || memo.text != o.text) {
        memo.text = o.text;
        memo.matrix = encodeQr(o.text.trimmed().toUtf8());
        memo.set = true;
    }
    if (!memo.matrix.isEmpty())
        memo.matrix.paintQr(p, o.rect, o.fill, o.fill2);
}

void paintPicture(QPainter *p, const CgObject &o, double phase, qint64 takenAt)
{
    const QImage image = CgPictureStore::instance().picture(o.path);
    if (image.isNull()) {
        // The dashed frame is for pages not yet taken; on air a missing picture draws nothing.
        if (takenAt == 0)
            placeholderFrame(p, o.rect);
        return;
    }
    const QRectF r = o.rect;
    if (CgMotion(o.motion) == CgMotion::SlowZoom) {
        const double q = phase * 0.25;
        // The larger ratio makes the picture cover the rect undistorted. Zoom adds 0.006 * q of
        // the width on each side while the drift is 0.004 * q, so no edge comes into view: at q =
        // 20 there is 12 percent to spare against a drift of 8.
        const double scale = std::max(r.height() / image.height(), r.width() / image.width())
            * std::min(1.35, 1 + 0.012 * q);
        const double d = std::min(0.08, 0.004 * q);
        const QSizeF size(image.width() * scale, image.height() * scale);
        const QPointF centre = r.center() + QPointF(-r.width() * d, -r.height() * d * 0.5);
        p->save();
        p->setClipRect(r, Qt::IntersectClip);
        p->drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), image);
        p->restore();
        return;
    }
    p->drawImage(r, image);
}

} // namespace

QFont CgObject::qfont() const
{
    return designFont(font, std::max(4.0, double(std::lround(size))), bold ? 700 : 400, italic);
}

QBrush CgObject::fillBrush() const
{
    if (!grad)
        return QBrush(fill);
    // The half length h is the rect's extent along the angle, so the end colours land on its
    // outermost points. A 200 x 100 rect has h = 100 at 0 degrees, left to right, and h = 50 at 90
    // degrees, top to bottom.
    const double a = gradAngle * kPi / 180;
    const double h = (rect.width() * std::abs(std::cos(a)) + rect.height() * std::abs(std::sin(a))) / 2;
    const QPointF c = rect.center();
    const QPointF d(h * std::cos(a), h * std::sin(a));
    QLinearGradient g(c - d, c + d);
    g.setColorAt(0, fill);
    g.setColorAt(1, fill2);
    return QBrush(g);
}

QPainterPath CgObject::shapePath() const
{
    QPainterPath path;
    switch (kind()) {
    case CgKind::Box: {
        // A radius over half the shorter side is cut: corner 60 on a 300 x 80 box becomes 40.
        const double r = std::min(corner, std::min(rect.width(), rect.height()) / 2);
        path.addRoundedRect(rect, r, r, Qt::AbsoluteSize);
        return path;
    }
    case CgKind::Circle:
        path.addEllipse(rect);
        return path;
    case CgKind::Star:
    case CgKind::Polygon: {
        int c = std::min(points, 24);
        if (c < 4)
            c = 3;
        const bool star = kind() == CgKind::Star;
        const int n = star ? 2 * c : c;
        QPolygonF poly;
        // Starts at the top and goes clockwise, as y points down. A star of 5 points has 10
        // vertices 36 degrees apart, the odd ones pulled in to 0.45 of the radius.
        for (int i = 0; i < n; ++i) {
            const double angle = i * 2 * kPi / n - kPi / 2;
            const double r = star && (i % 2) ? 0.45 : 1.0;
            poly << rect.center() + QPointF(rect.width() / 2 * std::cos(angle) * r, rect.height() / 2 * std::sin(angle) * r);
        }
        poly << poly.first();
        path.addPolygon(poly);
        path.closeSubpath();
        return path;
    }
    default:
        path.addRect(rect);
        return path;
    }
}

QPainterPath CgObject::textPath(const QString &words, double *widest) const
{
    const QFont f = qfont();
    const QFontMetricsF fm(f);
    const QStringList lines = words.split(QLatin1Char('\n'));
    const double spacing = fm.lineSpacing();
    // Centres the block of lines in the height. With a height of 100, two lines of spacing 30 and
    // an ascent of 22, the baselines lie 42 and 72 below the top.
    double baseline = rect.top() + (rect.height() - lines.size() * spacing) / 2 + fm.ascent();
    QPainterPath path;
    double most = 0;
    for (const QString &line : lines) {
        const double advance = fm.horizontalAdvance(line);
        most = std::max(most, advance);
        const double x = align == 1 ? rect.center().x() - advance / 2 : align == 2 ? rect.right() - advance : rect.left();
        path.addText(QPointF(x, baseline), f, line);
        baseline += spacing;
    }
    if (widest)
        *widest = most;
    return path;
}

QString durationText(qint64 s)
{
    // Negative time reads 00:00. Hours appear from 3600 on and are not padded: 65 gives 01:05,
    // 3725 gives 1:02:05.
    s = std::max<qint64>(s, 0);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(two(s / 60 % 60), two(s % 60));
    return QStringLiteral("%1:%2").arg(two(s / 60), two(s % 60));
}

QString CgObject::displayText(qint64 now, qint64 takenAt) const
{
    QString out;
    switch (kind()) {
    case CgKind::Clock:
        out = QDateTime::fromMSecsSinceEpoch(now).toLocalTime().toString(
            text.isEmpty() ? QStringLiteral("HH:mm:ss") : text);
        break;
    case CgKind::Timer: {
        // Counts whole seconds since the take. Counting down from 600, 75 seconds in, leaves 525
        // and shows 08:45; past the end durationText holds it at 00:00.
        qint64 s = takenAt <= 0 ? 0 : (now - takenAt) / 1000;
        if (down)
            s = seconds - s;
        out = durationText(s);
        break;
    }
    default:
        out = text;
        break;
    }
    return caps ? out.toUpper() : out;
}

void paintCgShadow(QPainter *p, const QPainterPath &outline, const CgObject &o, bool line, bool cached)
{
    if (!o.shadow)
        return;
    if (cached && paintCgShadowPicture(p, outline, o, line))
        return;
    p->save();
    p->translate(o.shadowD * 0.7071, o.shadowD * 0.7071);
    // A soft shadow is four strokes laid over each other, so the alpha is shared out: 0.5 becomes
    // 0.5 / 4 * 1.6 = 0.2 per pass. Where all four overlap they add up to about 0.59, fading
    // outwards.
    const int passes = o.shadowS > 0.5 ? 4 : 1;
    QColor c = o.shadowColor;
    c.setAlphaF(float(c.alphaF() / passes * (passes == 4 ? 1.6 : 1.0)));
    const double m = line ? std::max(o.strokeW, 4.0) : 0;
    for (int n = passes; n >= 1; --n) {
        // Half of the pen lies outside the outline, hence the width 2 * g. A shadowS of 22 reaches
        // out 22, 16.5, 11 and 5.5.
        const double g = n * o.shadowS / passes;
        if (g > 0 || line)
            p->setPen(QPen(c, std::max(m, 2 * g), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p->setPen(Qt::NoPen);
        p->setBrush(line ? QBrush(Qt::NoBrush) : QBrush(c));
        p->drawPath(outline);
    }
    p->restore();
}

void paintCgObject(QPainter *p, const CgObject &o, qint64 now, qint64 takenAt)
{
    if (!o.visible)
        return;
    p->save();
    // Multiplies, so that a fade already set by the entrance is kept.
    p->setOpacity(p->opacity() * o.op / 100.0);
    const qint64 elapsed = takenAt >= 1 ? now - takenAt : 0;
    const double phase = elapsed / 1000.0 * o.speed;
    const CgMotion motion = CgMotion(o.motion);
    // Speed 3 gives phases of 400 ms: shown up to 399, hidden from 400 to 799. No phase is shorter
    // than 80 ms.
    if (motion == CgMotion::Blink && elapsed > 0 && (elapsed / std::max(1200 / o.speed, 80)) % 2 == 1)
        p->setOpacity(0);
    const QPointF c = o.rect.center();
    const double k = motion == CgMotion::Pulse ? 1 + 0.06 * std::sin(1.2 * phase) : 1.0;
    const double turn = o.rot + (motion == CgMotion::Spin ? 18 * phase : 0);
    if (turn != 0 || k != 1 || o.flipH || o.flipV) {
        // Moving the centre to the origin first makes the object turn, pulse and flip in place.
        p->translate(c);
        p->rotate(turn);
        p->scale(o.flipH ? -k : k, o.flipV ? -k : k);
        p->translate(-c);
    }
    switch (o.kind()) {
    case CgKind::Text:
    case CgKind::Clock:
    case CgKind::Timer:
        paintCgText(p, o, o.displayText(now, takenAt), phase);
        break;
    case CgKind::Box:
    case CgKind::Circle:
    case CgKind::Star:
    case CgKind::Polygon: {
        const QPainterPath outline = o.shapePath();
        // On true the case ends with no fill or stroke drawn here, whereas paintCgShadow uses the
        // picture as a shadow only and the shape still follows.
        if (o.shadow && paintCgShadowPicture(p, outline, o, false, true))
            break;
        paintCgShadow(p, outline, o, false);
        if (o.strokeW > 0)
            p->setPen(QPen(o.stroke, o.strokeW, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p->setPen(Qt::NoPen);
        p->setBrush(o.fillBrush());
        p->drawPath(outline);
        break;
    }
    case CgKind::Line: {
        QPainterPath outline(o.rect.topLeft());
        outline.lineTo(o.rect.topLeft() + QPointF(o.rect.width(), o.rect.height()));
        paintCgShadow(p, outline, o, true);
        p->setPen(QPen(o.fillBrush(), std::max(o.strokeW, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPath(outline);
        break;
    }
    case CgKind::Picture:
        paintPicture(p, o, phase, takenAt);
        break;
    case CgKind::QrCode:
        paintQrObject(p, o);
        break;
    case CgKind::Chart:
        paintCgChart(p, o, elapsed, takenAt);
        break;
    case CgKind::Map:
        paintCgMap(p, o, elapsed, takenAt);
        break;
    }
    p->restore();
}
