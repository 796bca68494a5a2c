// Full-screen graphic, animated logo and end credits.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Draws three graphics that fill the whole frame, each computed afresh from the times in its
// BroadcastCtx: c.t drives the entrances, and in the first two painters c.remaining drives the
// fade-out. Text comes from c.line(i), which counts from 1, or straight from c.lines for the
// credits. Sizes are multiplied by c.scale, so a layout keeps its proportions at other frame
// sizes. Elements are painted back to front, and the opacity is set anew before each group of
// elements, because QPainter::setOpacity replaces the former value.
constexpr int kMaxPoints = 8;

// Turns the window from start to start + duration into eased progress. With start 1.3 and duration
// 0.6, a time of 1.6 passes 0.5 to the easing. Outside the window the argument falls below 0 or
// above 1, so callers rely on broadcastOut3 to hold the end values.
double rise(const BroadcastCtx &c, double start, double duration)
{
    return broadcastOut3((c.t - start) / duration);
}

// Scales the alpha the colour already has instead of replacing it, so a translucent accent stays
// proportionally translucent. The colour is taken by value, so the caller's own is untouched. Keep
// the factor within 0 to 1, the range setAlphaF accepts.
QColor alphaTimes(QColor colour, double a)
{
    colour.setAlphaF(float(colour.alphaF() * a));
    return colour;
}

enum class CreditKind { Heading, RoleAndName, Name, Space };

// One measured line of the credit roll. The height is filled in for blank lines too, since it both
// adds to the total and moves the next line down; second is set only for RoleAndName.
struct Credit
{
    QString text;
    QString second;
    CreditKind kind = CreditKind::Space;
    double height = 0;
};

} // namespace

void paintFullScreenGraphic(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    // Stays at 1 until the last half second and then falls linearly: with 0.25 s left it is 0.5.
    // It caps the entrance opacities through std::min, so a card still arriving fades out as well.
    const double out = broadcastClamp01(2 * c.remaining);
    c.fullFrameBackdrop();
    c.boardTitle(std::min(out, rise(c, 0, 0.6)));
    QStringList points;
    for (int i = 3; i <= c.lines.size() && points.size() < kMaxPoints; ++i)
        if (!c.line(i).isEmpty())
            points.append(c.line(i));
    const int n = int(points.size());
    if (n == 0)
        return;
    // Up to four points share one column and five or more use two. The row count rounds up, so 5
    // points give 3 rows and 7 give 4.
    const int columns = n < 5 ? 1 : 2;
    const int rows = (n + columns - 1) / columns;
    const QRectF area(c.safe.left(), c.safe.top() + 210 * s, c.safe.width(), c.safe.height() - 220 * s);
    // The 30-unit gap is taken off only when there are two columns, so this test has to agree with
    // the one that chooses columns.
    const double cw = (n > 4 ? area.width() - 30 * s : area.width()) / columns;
    const double h = std::min(area.height() / std::max(1, rows), 140 * s);
    // Fills column by column: with 5 points in 3 rows, index 3 is the top card of the second
    // column. At pr 0 a card stands 70 units right of its place and reaches it at pr 1. The 0.84
    // leaves the rest of the row as the space between cards.
    const auto cardOf = [&](int i, double pr) {
        return QRectF(area.left() + (i / rows) * (cw + 30 * s) + (1 - pr) * 70 * s, area.top() + (i % rows) * h, cw,
                      0.84 * h);
    };
    // The glass first: a card slides in from the right, and by the time the card beside it comes the
    // slide is within the gap between the columns.
    QList<std::pair<QRectF, double>> cards;
    for (int i = 0; i < n; ++i) {
        // Cards start a quarter second apart and take half a second each: index 2 runs from 1.1 s
        // to 1.6 s.
        const double pr = broadcastOut3(2 * (c.t - (0.6 + 0.25 * i)));
        cards.append({cardOf(i, pr), std::min(out, pr)});
    }
    c.glassCards(cards, 0.9);
    for (int i = 0; i < n; ++i) {
        // Must be the same timing as in the loop above, or the number and text would drift off the
        // glass already drawn for this card.
        const double pr = broadcastOut3(2 * (c.t - (0.6 + 0.25 * i)));
        const QRectF card = cardOf(i, pr);
        p.setOpacity(std::min(out, pr));
        const double d = 0.62 * card.height();
        const QRectF disc(card.left() + 22 * s, card.center().y() - d / 2, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(disc);
        // The number counts the points kept, so a blank line in the input leaves no hole in the
        // numbering.
        c.textInRect(disc, Qt::AlignCenter, QString::number(i + 1), 38, 900, QColor(15, 15, 20), false);
        const auto [label, figure] = splitLabelValue(points.at(i));
        // The disc has a margin of 22 units on both sides, which makes 44 plus its diameter.
        const double x0 = card.left() + 44 * s + d;
        const double room = card.right() - x0;
        // Without a figure the label may use the whole remaining width; otherwise the two share it
        // 55 to 45 and the figure is set flush right.
        if (figure.isEmpty()) {
            c.textInRect(QRectF(x0, card.top(), room - 24 * s, card.height()), Qt::AlignLeft | Qt::AlignVCenter, label,
                         42, 700, broadcastPaper, true);
        } else {
            c.textInRect(QRectF(x0, card.top(), 0.55 * room, card.height()), Qt::AlignLeft | Qt::AlignVCenter, label,
                         38, 600, QColor(215, 220, 230), true);
            c.textInRect(QRectF(x0 + 0.55 * room, card.top(), 0.45 * room - 24 * s, card.height()),
                         Qt::AlignRight | Qt::AlignVCenter, figure, 56, 900, c.accent.lighter(130), true);
        }
    }
    p.setOpacity(1);
}

void paintAnimatedLogo(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double W = c.width;
    const double H = c.height;
    const QPointF k(W / 2, 0.42 * H);
    const double o = broadcastClamp01(2 * c.remaining);
    // The ground from this thread, where Qt shares a frame-wide gradient's
    // spans out over its pool; then the flying rays and the ring, shapes
    // only, from a pool thread, where small spans are filled on the spot.
    const double lit = broadcastOut3(c.t - 0.4);
    const auto ground = [&](QPainter &q) {
        q.fillRect(QRectF(0, 0, W, H), QColor(6, 7, 10));
        QRadialGradient glow(k, W / 2);
        glow.setColorAt(0, alphaTimes(c.accent, broadcastClamp01(0.28 * lit)));
        glow.setColorAt(1, alphaTimes(c.accent, 0));
        q.fillRect(QRectF(0, 0, W, H), glow);
    };
    // Once the glow has risen the opaque ground is the same on every frame.
    if (lit < 1
        || !BroadcastCtx::keptBackdrop(p, QStringLiteral("logo ground %1").arg(quint64(c.accent.rgba64()), 0, 16),
                                       ground))
        ground(p);
    // Draws through q and never through p, because the painter handed in may belong to another
    // thread. If onPoolThread declines, the same lambda runs on p.
    const auto shapes = [&](QPainter &q) {
        q.save();
        q.setOpacity(o * broadcastClamp01(1 - c.t / 1.1));
        const double fly = 1 - broadcastClamp01(c.t);
        for (int i = 0; i < 24; ++i) {
            // Even steps of 15 degrees plus a further 0.37 radians per ray, so neighbours in the
            // loop land far apart. There is no random source, hence a ray keeps its angle from
            // frame to frame.
            const double a = 2 * M_PI * i / 24 + 0.37 * i;
            // The cube makes rays rush in and then settle: the distance is 0.6 W + 60 s at the
            // start, 0.075 W + 60 s at half a second, and 60 s from one second on.
            const double rho = 0.6 * W * fly * fly * fly + 60 * s;
            const QPointF dir(std::cos(a), std::sin(a));
            q.setPen(QPen(alphaTimes(i % 3 == 0 ? c.accent : broadcastPaper, 0.7), 3 * s, Qt::SolidLine, Qt::RoundCap));
            q.drawLine(k + rho * dir, k + (rho + 120 * s) * dir);
        }
        // Drops the ray opacity before the ring, whose own fade is carried in the alpha of its
        // pen.
        q.restore();
        const double u = broadcastClamp01((c.t - 0.9) / 0.9);
        if (u > 0 && u < 1) {
            q.setBrush(Qt::NoBrush);
            q.setPen(QPen(alphaTimes(c.accent.lighter(130), broadcastClamp01((1 - u) * o)), 6 * s));
            const double radius = u * 0.35 * W + 160 * s;
            q.drawEllipse(k, radius, radius);
        }
    };
    if (!c.onPoolThread(shapes))
        shapes(p);
    const double v = broadcastClamp01((c.t - 0.7) / 0.7);
    // Grows past full size and settles back. The bracket is 0 at v = 0, peaks near 1.053 at v =
    // 0.64 and is 1 at v = 1, so the side swells to about 316 units before resting at 300.
    const double z = v > 0 ? 300 * s * (1 + 2.2 * std::pow(v - 1, 3) + 1.2 * std::pow(v - 1, 2)) : 0;
    const QRectF square(k.x() - z / 2, k.y() - z / 2, z, z);
    if (z > 1) {
        p.setOpacity(o * broadcastClamp01(3 * v));
        const QImage logo = logoPicture(c.line(1));
        if (logo.isNull()) {
            c.monogram(square, c.line(2));
        } else {
            // Fits the picture into a box twice as wide as high without distorting it: a 400 by
            // 100 logo at z = 300 becomes 600 by 150.
            const QSizeF fitted = QSizeF(logo.size()).scaled(QSizeF(2 * z, z), Qt::KeepAspectRatio);
            p.drawImage(QRectF(k.x() - fitted.width() / 2, k.y() - fitted.height() / 2, fitted.width(),
                               fitted.height()),
                        logo);
        }
        if (c.t > 1.6 && c.t < 2.4) {
            // The centre of the sheen travels from 120 units left of the square to 120 units right
            // of it in 0.8 s, passing the middle at 2.0 s. Its half width is 60, so it enters and
            // leaves unseen. The save and restore keep the rounded clip from cutting the name
            // below.
            const double x = square.left() + (c.t - 1.6) / 0.8 * (square.width() + 240 * s) - 120 * s;
            p.save();
            QPainterPath round;
            round.addRoundedRect(square, 0.2 * square.width(), 0.2 * square.width());
            p.setClipPath(round, Qt::IntersectClip);
            QLinearGradient sheen(x - 60 * s, 0, x + 60 * s, 0);
            sheen.setColorAt(0, alphaTimes(broadcastPaper, 0));
            sheen.setColorAt(0.5, alphaTimes(broadcastPaper, 0.5));
            sheen.setColorAt(1, alphaTimes(broadcastPaper, 0));
            p.fillRect(square, sheen);
            p.restore();
        }
    }
    double pr = rise(c, 1.3, 0.6);
    p.setOpacity(pr * o);
    const QRectF name(c.safe.left(), k.y() + 190 * s + (1 - pr) * 30 * s, c.safe.width(), 110 * s);
    c.textInRect(name, Qt::AlignCenter, c.line(2), 96, 900, broadcastPaper, true);
    pr = rise(c, 1.8, 0.6);
    p.setOpacity(pr * o);
    // Grows outwards from the centre line: half its width is subtracted from W / 2, and both scale
    // with pr.
    p.fillRect(QRectF(W / 2 - 70 * s * pr, name.bottom() + 8 * s, 140 * s * pr, 5 * s), c.accent);
    c.textInRect(QRectF(c.safe.left(), name.bottom() + 24 * s, c.safe.width(), 60 * s), Qt::AlignCenter, c.line(3), 40,
                 600, c.accent.lighter(140), true);
    p.setOpacity(1);
}

// Works in two passes, because the scroll speed depends on the total height: the first classifies
// and measures the lines, the second places and draws them.
void paintEndCredits(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    const double W = c.width;
    const double H = c.height;
    p.fillRect(QRectF(0, 0, W, H), QColor(4, 5, 8));
    QList<Credit> credits;
    double total = 0;
    for (const QString &raw : c.lines) {
        const QString line = raw.trimmed();
        Credit e;
        if (line.isEmpty()) {
            e.kind = CreditKind::Space;
            e.height = 60 * s;
        } else if (line.startsWith(QLatin1Char('#'))) {
            e.kind = CreditKind::Heading;
            e.text = line.mid(1).trimmed();
            e.height = 110 * s;
        } else {
            const auto [role, who] = splitLabelValue(line);
            e.height = 64 * s;
            // A pair needs both a colon and a second part; failing either, the whole line is kept
            // and shown centred as one name.
            if (line.contains(QLatin1Char(':')) && !who.isEmpty()) {
                e.kind = CreditKind::RoleAndName;
                e.text = role;
                e.second = who;
            } else {
                e.kind = CreditKind::Name;
                e.text = line;
            }
        }
        total += e.height;
        credits.append(e);
    }
    // The roll finishes one second before the end: a length of 11 s scrolls for 10 s. The floor of
    // 1.0 prevents division by zero or a negative time on very short clips.
    const double progress = broadcastClamp01(c.t / std::max(c.length - 1, 1.0));
    // Runs from H, just below the frame, to -total, where the last line has left at the top. With
    // H 1080 and total 2000, half way gives -460.
    double y = H - (H + total) * progress;
    for (const Credit &e : credits) {
        const double h = e.height;
        if (y + h > -10 && y < H + 10 && e.kind != CreditKind::Space) {
            // Lines fade in over the bottom 12% of the frame and out over the top 12%. At H = 1080
            // that zone is 129.6 pixels, so a line whose top is 64.8 above the lower edge has
            // opacity 0.5.
            p.setOpacity(std::min(broadcastClamp01((H - y) / (0.12 * H)), broadcastClamp01((y + h) / (0.12 * H))));
            switch (e.kind) {
            case CreditKind::Heading:
                c.textInRect(QRectF(c.safe.left(), y + 30 * s, c.safe.width(), 60 * s), Qt::AlignCenter,
                             e.text.toUpper(), 40, 900, c.accent, true);
                break;
            case CreditKind::RoleAndName:
                // Role and name are aligned towards the middle of the frame, 24 units either side
                // of it, so the pairs line up whatever their lengths.
                c.textInRect(QRectF(c.safe.left(), y, W / 2 - c.safe.left() - 24 * s, h),
                             Qt::AlignRight | Qt::AlignVCenter, e.text, 34, 400, QColor(175, 180, 192), true);
                c.textInRect(QRectF(W / 2 + 24 * s, y, c.safe.right() - W / 2 - 24 * s, h),
                             Qt::AlignLeft | Qt::AlignVCenter, e.second, 40, 700, broadcastPaper, true);
                break;
            case CreditKind::Name:
                c.textInRect(QRectF(c.safe.left(), y, c.safe.width(), h), Qt::AlignCenter, e.text, 40, 700,
                             broadcastPaper, true);
                break;
            case CreditKind::Space:
                break;
            }
        }
        // Has to run for blank and off-screen lines too, otherwise the lines after them would move
        // up.
        y += h;
    }
    p.setOpacity(1);
}

} // namespace editor
