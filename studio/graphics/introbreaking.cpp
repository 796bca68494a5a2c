// The news opener: a flight down a tunnel of frames behind a springing title banner.
#include "studio/graphics/introstyles.h"

#include "common/poolthread.h"
#include "studio/engine/gfx/easing.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace {

int alphaOf(double a)
{
    return std::clamp(int(std::lround(a)), 0, 255);
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlpha(alphaOf(alpha));
    return c;
}

// The frame of a depth: the target's size shrunk by distance, centred.
QRectF frameAt(const QRectF &r, double z)
{
    const double k = 1.55 / (z + 1);
    const QSizeF s(r.width() * k, r.height() * k);
    return QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
}

// Shrinks the font in 6 % steps while it is wider than the limit.
double fittedAdvance(QFont &font, const QString &text, double start, double floor, double width)
{
    double s = start;
    double advance = QFontMetricsF(font).horizontalAdvance(text);
    while (s > floor && advance > width) {
        s *= 0.94;
        font.setPixelSize(std::max(1, int(std::lround(s))));
        advance = QFontMetricsF(font).horizontalAdvance(text);
    }
    return advance;
}

// Whether drawing within bounds (logical, pens and antialiasing included) may touch a pixel p's clip lets
// through: a band of rows leaves out the pieces that cannot, each of which its rasteriser would otherwise walk
// over every row above the band only to clip it away.
bool mayTouchClip(const QPainter &p, const QRectF &bounds)
{
    if (!p.hasClipping())
        return true;
    const QRectF device = p.worldTransform().mapRect(bounds).adjusted(-2, -2, 2, 2);
    return device.intersects(p.worldTransform().mapRect(p.clipBoundingRect()));
}

// The title banner's place and type, laid out with this thread's fonts.
struct Banner
{
    QString text;
    QFont font;
    double bw = 0;
    double bh = 0;
    double s = 0;
    double gx = 0;
    double gy = 0;
    double x0 = 0;
    double top = 0;
    double bottom = 0;
    QPolygonF shape;
};

Banner bannerAt(const QPainter &p, const QRectF &r, const IntroPlay &play, double pop, double retreat)
{
    const double w = r.width();
    const double h = r.height();
    Banner b;
    const QString trimmed = play.title.trimmed();
    b.text = trimmed.isEmpty() ? QStringLiteral("BREAKING NEWS") : trimmed.toUpper();
    b.font = p.font();
    b.font.setWeight(QFont::Bold);
    b.font.setLetterSpacing(QFont::PercentageSpacing, 104);
    b.font.setPixelSize(std::max(1, int(std::lround(0.105 * h))));
    const double advance = fittedAdvance(b.font, b.text, 0.105 * h, 8, 0.62 * w);

    b.bw = std::max(advance + 0.16 * h, 0.46 * w) * std::clamp(pop, 0.0, 1.2);
    b.bh = 0.17 * h;
    b.s = 0.32 * b.bh;
    b.gx = r.center().x() + retreat * w;
    b.gy = r.center().y() - 0.02 * h;
    b.x0 = b.gx - b.bw / 2;
    b.top = b.gy - b.bh / 2;
    b.bottom = b.gy + b.bh / 2;
    b.shape = QPolygonF({QPointF(b.x0 + b.s, b.top), QPointF(b.x0 + b.bw + b.s, b.top),
                         QPointF(b.x0 + b.bw - b.s, b.bottom), QPointF(b.x0 - b.s, b.bottom)});
    return b;
}

// The banner's shadow, body and top edge: shapes only, drawn by any thread.
void paintBannerShapes(QPainter &p, const QRectF &r, const IntroPlay &play, const Banner &b)
{
    const double h = r.height();
    const QPolygonF shadow = b.shape.translated(0.008 * h, 0.014 * h);
    const double pen = std::max(1.5, 0.004 * h);
    if (!mayTouchClip(p, b.shape.boundingRect().united(shadow.boundingRect()).adjusted(-pen, -pen, pen, pen)))
        return;
    p.save();
    p.setOpacity(1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawPolygon(shadow);
    QLinearGradient body(QPointF(b.gx, b.top), QPointF(b.gx, b.bottom));
    body.setColorAt(0, play.accent.lighter(125));
    body.setColorAt(0.5, play.accent);
    body.setColorAt(1, play.accent.darker(140));
    p.setBrush(body);
    p.drawPolygon(b.shape);
    p.setPen(QPen(QColor(255, 255, 255, 200), pen));
    p.drawLine(b.shape[0], b.shape[1]);
    p.restore();
}

// The shine and the words over the banner's shapes.
void paintBannerText(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double retreat,
                     double textOpacity, const Banner &b)
{
    const double w = r.width();
    const double h = r.height();
    p.save();
    p.setOpacity(1);
    p.setPen(Qt::NoPen);

    p.save();
    QPainterPath clip;
    clip.addPolygon(b.shape);
    clip.closeSubpath();
    p.setClipPath(clip, Qt::IntersectClip);
    const double m = std::fmod(std::max(timeMs - 900, 0.0) / 2400, 1.0) * (0.3 * w + b.bw) + b.x0 - 0.15 * w;
    QLinearGradient shine(QPointF(m - 0.06 * w, 0), QPointF(m + 0.06 * w, 0));
    shine.setColorAt(0, QColor(255, 255, 255, 0));
    shine.setColorAt(0.5, QColor(255, 255, 255, 70));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(m - 0.06 * w, b.gy - b.bh, 0.12 * w, 2 * b.bh), shine);
    const double q = (1 - std::pow(1 - clamp01((timeMs - 760) / 480), 3)) * textOpacity;
    const double rise = (1 - q) * b.bh;
    const QRectF box(b.x0, b.top, b.bw, b.bh);
    // Words in a clear pen leave every pixel as it was: they are not laid out before they rise.
    if (alphaOf(255 * clamp01(1.3 * q)) > 0) {
        p.setFont(b.font);
        p.setPen(QColor(0, 0, 0, alphaOf(90 * q)));
        drawTextLine(p, box.translated(0.004 * h, 0.005 * h + rise), Qt::AlignCenter, b.text);
        p.setPen(withAlpha(play.text, 255 * clamp01(1.3 * q)));
        drawTextLine(p, box.translated(0, rise), Qt::AlignCenter, b.text);
    }
    p.restore();

    if (!play.subtitle.trimmed().isEmpty()) {
        const double v = (1 - std::pow(1 - clamp01((timeMs - 1000) / 450), 3)) * textOpacity * (1 - retreat);
        if (v > 0.001) {
            QFont subFont = p.font();
            subFont.setWeight(QFont::Bold);
            subFont.setPixelSize(std::max(1, int(std::lround(0.04 * h))));
            const double subAdvance = fittedAdvance(subFont, play.subtitle, 0.04 * h, 6, 0.6 * w);
            const double sw = (subAdvance + 0.08 * h) * v;
            const double sh = 0.065 * h;
            const double k = 0.32 * sh;
            const double sx = b.gx - sw / 2 - 0.6 * b.s;
            const double sy = b.bottom + 0.012 * h;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(8, 12, 20, 235));
            p.drawPolygon(QPolygonF(
                {QPointF(sx + k, sy), QPointF(sx + sw + k, sy), QPointF(sx + sw, sy + sh), QPointF(sx, sy + sh)}));
            p.setFont(subFont);
            p.setPen(withAlpha(play.text, 255 * v));
            p.drawText(QRectF(sx, sy, k + sw, sh), Qt::AlignCenter, play.subtitle);
        }
    }
    p.restore();
}

double flashStrength(double timeMs)
{
    return std::exp(-std::pow((timeMs - 220) / 260, 2));
}

// The flash's two parts, added in this order: a thin streak across the centre, then a round glow about it.
enum FlashPart {
    kFlashStreak = 1,
    kFlashGlow = 2,
};

// The streak's half height, and the rows it reaches, antialiasing aside.
double flashStreakRadius(const QRectF &r)
{
    return 0.012 * r.height();
}

QRectF flashStreakRows(const QRectF &r)
{
    const double k = flashStreakRadius(r);
    return QRectF(r.left(), r.center().y() - k, r.width(), 2 * k);
}

void paintFlash(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs,
                int parts = kFlashStreak | kFlashGlow)
{
    const double e = flashStrength(timeMs);
    if (e <= 0.01)
        return;
    const double w = r.width();
    const double h = r.height();
    const QPointF c = r.center();
    p.save();
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    if (parts & kFlashStreak) {
        const double f = (0.25 + 0.9 * clamp01(timeMs / 420)) * w;
        QLinearGradient streak(QPointF(c.x() - f, 0), QPointF(c.x() + f, 0));
        streak.setColorAt(0, withAlpha(play.accent, 0));
        streak.setColorAt(0.5, QColor(255, 255, 255, alphaOf(255 * e)));
        streak.setColorAt(1, withAlpha(play.accent, 0));
        p.setBrush(streak);
        p.drawEllipse(c, f, flashStreakRadius(r));
    }
    if (parts & kFlashGlow) {
        QRadialGradient glow(c, 0.32 * h);
        glow.setColorAt(0, QColor(255, 255, 255, alphaOf(240 * e)));
        glow.setColorAt(0.4, withAlpha(play.accent, 140 * e));
        glow.setColorAt(1, withAlpha(play.accent, 0));
        p.setBrush(glow);
        p.drawEllipse(c, 0.32 * h, 0.32 * h);
    }
    p.restore();
}

// The tunnel's hatch: 45-degree white lines every 0.018 H, one of them through the box's bottom-left corner
// moved left by the box's height. The tile is a whole number of periods in whole pixels, so the brush is
// only ever shifted, never scaled: a scaled texture is sampled pixel by pixel, a shifted one is copied.
struct HatchTile
{
    double h = -1;
    double spacing = 1;
    QImage picture;
};

// One tile for every thread: the tunnel is filled from whichever pool thread is free, and a tile kept per
// thread was made again on each.
struct KeptHatch
{
    std::mutex mutex;
    HatchTile tile;
};

KeptHatch &keptHatch()
{
    static KeptHatch kept;
    return kept;
}

bool hatchTileKept(double h)
{
    KeptHatch &kept = keptHatch();
    const std::lock_guard lock(kept.mutex);
    return kept.tile.h == h;
}

// The tile for the height h, made and kept where none is kept for it: without the lock, by two threads at worst.
HatchTile hatchTile(double h)
{
    KeptHatch &kept = keptHatch();
    HatchTile tile;
    {
        const std::lock_guard lock(kept.mutex);
        tile = kept.tile;
    }
    if (tile.h != h) {
        const double step = 0.018 * h;
        int periods = 1;
        double error = 1;
        for (int n = 1; n <= 32 && n * step <= 640; ++n)
            if (const double e = std::abs(n * step - std::round(n * step)) / n; e < error - 1e-9) {
                error = e;
                periods = n;
            }
        const int size = std::max(2, int(std::lround(periods * step)));
        tile.h = h;
        tile.spacing = double(size) / periods;
        tile.picture = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        tile.picture.fill(Qt::transparent);
        {
            QPainter t(&tile.picture);
            t.setRenderHint(QPainter::Antialiasing);
            t.setPen(QPen(QColor(255, 255, 255, 14), std::max(1.0, 0.0015 * h)));
            // Lines x + y = k, drawn past the tile's edges so that its borders meet seamlessly.
            for (int j = -periods - 1; j <= 3 * periods + 1; ++j) {
                const double k = j * tile.spacing;
                t.drawLine(QLineF(k + size, -size, k - size, size));
            }
        }
        const std::lock_guard lock(kept.mutex);
        kept.tile = tile;
    }
    return tile;
}

QBrush hatchBrush(double h, const QRectF &box)
{
    const HatchTile tile = hatchTile(h);
    QBrush brush(tile.picture);
    const double phase = std::fmod(box.left() - box.height() + box.bottom(), tile.spacing);
    brush.setTransform(QTransform::fromTranslate(std::round(phase < 0 ? phase + tile.spacing : phase), 0));
    return brush;
}

// A convex polygon cut to a rectangle, one side at a time.
QPolygonF clippedTo(const QPolygonF &polygon, const QRectF &rect)
{
    QPolygonF out = polygon;
    const auto cut = [&out](auto inside, auto cross) {
        QPolygonF kept;
        for (int i = 0; i < out.size(); ++i) {
            const QPointF a = out[i];
            const QPointF b = out[(i + 1) % out.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                kept.append(a);
            if (ia != ib)
                kept.append(cross(a, b));
        }
        out = kept;
    };
    const auto atX = [](double x) {
        return [x](const QPointF &a, const QPointF &b) {
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    const auto atY = [](double y) {
        return [y](const QPointF &a, const QPointF &b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    cut([&](const QPointF &q) { return q.x() >= rect.left(); }, atX(rect.left()));
    cut([&](const QPointF &q) { return q.x() <= rect.right(); }, atX(rect.right()));
    cut([&](const QPointF &q) { return q.y() >= rect.top(); }, atY(rect.top()));
    cut([&](const QPointF &q) { return q.y() <= rect.bottom(); }, atY(rect.bottom()));
    return out.size() < 3 ? QPolygonF() : out;
}

} // namespace

void paintTunnelFace(QPainter &p, QPolygonF face, const QPointF &normal, int type, double spread, int index,
                     double shade, const QSizeF &size, const IntroPlay &play)
{
    face.translate(0.6 * spread * size.width() * normal.x(), 0.6 * spread * size.height() * normal.y());
    const QRectF box = face.boundingRect();
    const double h = size.height();
    const double pen = std::max(1.5, 0.006 * h * shade);
    if (!mayTouchClip(p, box.adjusted(-pen, -pen, pen, pen)))
        return;
    // Near pieces reach far past the picture; only their visible part is filled.
    const QPolygonF seen = clippedTo(face, QRectF(QPointF(0, 0), size));
    const int k = type == 0 ? 30 : (type == 1 ? -10 : 8);
    // The depth shading (black at this alpha over the piece) is folded into the piece's own colours.
    const double keep = 1 - alphaOf(150 * (1 - shade)) / 255.0;
    const auto shaded = [keep](const QColor &c, int alpha) {
        return QColor::fromRgbF(float(c.redF() * keep), float(c.greenF() * keep), float(c.blueF() * keep),
                                float(alpha / 255.0));
    };
    p.save();
    p.setOpacity(1);
    p.setPen(Qt::NoPen);
    if (!seen.isEmpty()) {
        QLinearGradient wall(box.topLeft(), box.bottomRight());
        wall.setColorAt(0, shaded(play.bg.lighter(k + 130), 255));
        wall.setColorAt(1, shaded(play.bg2.lighter(k + 100), 255));
        p.setBrush(wall);
        p.drawPolygon(seen);
        if (type == 2 && index % 3 == 0) {
            QLinearGradient stripe(box.topLeft(), box.bottomLeft());
            stripe.setColorAt(0, shaded(play.accent.darker(150), 210));
            stripe.setColorAt(1, shaded(play.accent.darker(260), 210));
            p.setBrush(stripe);
            p.drawPolygon(seen);
        }
    }
    if (index % 2 == 0) {
        // The hatch of lines from (x, bottom) to (x + height, top), every 0.018 H from left - height, as one
        // fill with a tile of its period: hundreds of clipped lines a frame otherwise.
        if (!seen.isEmpty()) {
            p.setBrush(hatchBrush(h, box));
            p.drawPolygon(seen);
        }
    } else {
        p.setPen(QPen(withAlpha(play.accent, 170 * shade), pen));
        p.drawLine(face[2], face[3]);
    }
    p.restore();
}

void paintBreakingNews(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, bool leaving,
                       double textOpacity)
{
    const double leave = leaving ? 1 - cover : 0;
    const auto background = [&](QPainter &q) {
        q.save();
        q.setOpacity(q.opacity() * clamp01(1.4 * cover));
        paintIntroBackground(q, r, play, timeMs);
        q.restore();
    };
    // Kept layers, the tunnel and the banner's shapes go on in one pass of bands, each band's rows by one thread;
    // the banner's words follow on this thread.
    const bool blits = introBackgroundBlits(p, r, play);
    {
        // The hatch's tile, made once for a height, is made on a pool thread while a first frame makes or draws the
        // background, instead of by the first band to reach a hatched piece, many frames later.
        std::optional<poolthread::Job> tile;
        if (!hatchTileKept(r.height()))
            tile.emplace([h = r.height()] { hatchTile(h); });
        if (blits)
            keepIntroBackground(p, r, play);
        else
            background(p);
    }

    const double pop = easeOutBack((timeMs - 520) / 520);
    const double retreat = easeInOutCubic(clamp01(1.6 * leave));
    const bool bannered = pop > 0.001 && retreat < 0.999;
    const Banner banner = bannered ? bannerAt(p, r, play, pop, retreat) : Banner();

    const double logoOpacity =
        !play.logoPicture.isNull() && cover > 0.01 ? textOpacity * clamp01((timeMs - 900) / 400) : 0;
    QRectF logoBox;
    if (logoOpacity > 0)
        logoBox =
            QRectF(QPointF(r.left() + 0.04 * r.width(), r.top() + 0.05 * r.height()),
                   QSizeF(play.logoPicture.size()).scaled(0.14 * r.width(), 0.1 * r.height(), Qt::KeepAspectRatio));

    std::array<std::pair<double, int>, 7> segments;
    for (int i = 0; i < 7; ++i) {
        double z = std::fmod(0.5 * i - 0.22 * timeMs / 1000, 3.5);
        if (z < 0)
            z += 3.5;
        segments[size_t(i)] = {z - 0.42, i};
    }
    std::sort(segments.begin(), segments.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // The pieces are placed in the target's own coordinates; the hatch test counts from its corner. Their pens
    // are at least 1.5 pixels wide on an unscaled device, so each band's picture may end at its last row.
    const bool unscaled = p.worldTransform().type() <= QTransform::TxTranslate;
    const auto tunnel = [&](QPainter &q) {
        if (blits)
            background(q);
        q.save();
        q.translate(r.topLeft());
        const QRectF local(QPointF(0, 0), r.size());
        for (const auto &[z, i] : segments) {
            const double entry = std::pow(1 - clamp01((timeMs - 120 - 45 * (7 - i)) / 650), 3);
            const double exit = easeInOutCubic(clamp01(1.3 * leave - 0.04 * i));
            const double spread = 1.2 * entry + 1.4 * exit;
            if (spread >= 1.35)
                continue;
            const double shade = clamp01(1 - z / 3.5);
            const QRectF f = frameAt(local, z);
            const QRectF b = frameAt(local, z + 0.46);
            paintTunnelFace(q, QPolygonF({f.topLeft(), f.topRight(), b.topRight(), b.topLeft()}), QPointF(0, -1), 0,
                            spread, i, shade, r.size(), play);
            paintTunnelFace(q, QPolygonF({f.bottomRight(), f.bottomLeft(), b.bottomLeft(), b.bottomRight()}),
                            QPointF(0, 1), 1, spread, i, shade, r.size(), play);
            paintTunnelFace(q, QPolygonF({f.bottomLeft(), f.topLeft(), b.topLeft(), b.bottomLeft()}), QPointF(-1, 0), 2,
                            spread, i, shade, r.size(), play);
            paintTunnelFace(q, QPolygonF({f.topRight(), f.bottomRight(), b.bottomRight(), b.topRight()}), QPointF(1, 0),
                            2, spread, i, shade, r.size(), play);
        }
        q.restore();
        if (bannered)
            paintBannerShapes(q, r, play, banner);
        // The logo's rows, above the banner's and the flash's, take nothing drawn after the bands: each band puts
        // on its rows of it. One not yet fading in would leave every pixel as it was, and is left out.
        if (logoOpacity > 0) {
            q.save();
            q.setRenderHint(QPainter::SmoothPixmapTransform);
            q.setOpacity(logoOpacity);
            q.drawImage(logoBox, play.logoPicture);
            q.restore();
        }
    };
    const auto paintTunnel = unscaled ? paintInBandsDownTo : paintInBands;
    // The flash stays on this thread, after the bands: from outside Qt's pool the engine hands a fill's spans
    // to the pool in segments and steps the streak's gradient afresh from each segment's first pixel, so the
    // same fill from a band's pool thread lays other bytes along the streak.
    const auto afterBands = [&] {
        if (bannered)
            paintBannerText(p, r, play, timeMs, retreat, textOpacity, banner);
        if (!leaving)
            paintFlash(p, r, play, timeMs);
    };
    if (leaving || flashStrength(timeMs) <= 0.01 || !unscaled || !drawsInBands(p)) {
        paintTunnel(p, tunnel);
        afterBands();
        return;
    }
    // While the flash shows, the bands first draw the device rows the flash and the banner's words reach, then the
    // rows above and below them while this thread draws the words and the flash: neither touches those. Before the
    // banner, the first rows are the streak's alone, and the rest go on while this thread adds the streak (whose
    // many short spans cost it more than the glow), the glow once all rows are drawn. With the banner's words to
    // draw too, the pool is left free for the flash's spans instead. (Only unscaled: scaled, the tunnel's pixels
    // depend on where the bands are cut.)
    const double h = r.height();
    const bool streakFirst = !bannered;
    QRectF reach = streakFirst ? flashStreakRows(r) : QRectF(r.left(), r.center().y() - 0.32 * h, r.width(), 0.64 * h);
    if (bannered)
        reach |= QRectF(r.left(), banner.gy - banner.bh, r.width(), 2 * banner.bh + 0.1 * h);
    const QRectF onDevice = p.worldTransform().mapRect(reach);
    const int height = p.device()->height();
    const int first = std::clamp(int(std::floor(onDevice.top())) - 2, 0, height);
    const int end = std::clamp(int(std::ceil(onDevice.bottom())) + 2, first, height);
    const auto rowsOf = [&](int from, int to) {
        return [&, from, to](QPainter &q) {
            const QTransform world = q.worldTransform();
            q.save();
            q.resetTransform();
            q.setClipRect(QRect(0, from, q.device()->width(), to - from), Qt::IntersectClip);
            const bool reached = !q.clipBoundingRect().isEmpty();
            q.setWorldTransform(world);
            if (reached)
                tunnel(q);
            q.restore();
        };
    };
    paintTunnel(p, rowsOf(first, end));
    const auto above = rowsOf(0, first);
    const auto below = rowsOf(end, height);
    paintInBandsOf(
        p, {},
        [&](QPainter &q) {
            above(q);
            below(q);
        },
        [&] {
            if (bannered)
                paintBannerText(p, r, play, timeMs, retreat, textOpacity, banner);
            paintFlash(p, r, play, timeMs, streakFirst ? kFlashStreak : kFlashStreak | kFlashGlow);
        });
    if (streakFirst)
        paintFlash(p, r, play, timeMs, kFlashGlow);
}
