// The card layouts of the weather board and the pieces they are drawn from.
#include "common/bands.h"
#include "studio/graphics/weatherboard.h"
#include "studio/graphics/weatherlayers.h"
#include "studio/graphics/weatherpainters.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Paints the weather board's card layouts, with the skies, symbols and moving effects they are
// made of. The board's paint picks the city for the time, cross-fades on a change and hands each
// card to paintForecast, which chooses the layout. Motion is worked out afresh from the time and
// an item's number, so frames carry no animation state from one to the next. Pieces that repeat
// are kept as sprites under a key that must name everything their drawing depends on; when the
// painter does more than translate, the same drawing code runs directly. Sprites may also queue in
// a waiting list, whose order is the order of painting.
constexpr qint64 kFadeMs = 700;
// Used for the shade itself and for the share of light that paintWhole gives the effects, so that
// both describe the same shade.
constexpr int kShadeAlpha = 90;
const QColor kWhite(255, 255, 255);
const QColor kSoftWhite(255, 255, 255, 200);
const QColor kDarkInk(16, 20, 28);
const QColor kOverPanel(8, 14, 24, 175);
const QColor kGlassOver(8, 14, 24, 190);
const QColor kGlass(255, 255, 255, 38);
const QColor kGlassLine(255, 255, 255, 50);

double hash(double x)
{
    const double y = std::sin(x) * 43758.5453;
    return y - std::floor(y);
}

QString degrees(int n)
{
    return QString::number(n) + QChar(0x00B0);
}

QString nowText(const WeatherBoard &board, int n)
{
    // Adds the letter without converting, so n must already be in the board's unit.
    return degrees(n) + (board.fahrenheit ? QLatin1Char('F') : QLatin1Char('C'));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Weather", text);
}

void fillRect(QPainter &p, const QRectF &r, const QBrush &brush)
{
    p.fillRect(r, brush);
}

void disc(QPainter &p, const QPointF &c, double r, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
}

QColor scaled(const QColor &c, double light)
{
    // light must lie in 0 to 1, as larger values could push a channel past 255. Alpha is left as
    // it is.
    return QColor(int(c.red() * light), int(c.green() * light), int(c.blue() * light), c.alpha());
}

void drawCloud(QPainter &p, const QRectF &rect, const QColor &top, const QColor &bottom)
{
    const double w = rect.width(), h = rect.height(), l = rect.left(), t = rect.top();
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(QRectF(l, t + h * 0.45, w, h * 0.55), h * 0.27, h * 0.27);
    shape.addEllipse(QRectF(l + w * 0.12, t + h * 0.25, w * 0.38, h * 0.62));
    shape.addEllipse(QRectF(l + w * 0.32, t, w * 0.46, h * 0.8));
    shape.addEllipse(QRectF(l + w * 0.6, t + h * 0.3, w * 0.3, h * 0.5));
    // Merges the overlapping shapes into one outline; without it the pen would also trace the
    // edges inside the cloud.
    shape = shape.simplified();
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.save();
    p.setPen(QPen(QColor(0, 0, 0, 40), std::max(h * 0.025, 1.0)));
    p.setBrush(g);
    p.drawPath(shape);
    p.restore();
}

// Numbers as the bytes of a sprite's key, to a thousandth.
QByteArray keyOf(std::initializer_list<double> numbers)
{
    // Each number takes eight bytes, so neighbours cannot run together as digits would: {1, 23}
    // and {12, 3} give different keys. 1.2341 and 1.2344 both become 1234 and share a sprite.
    QByteArray key;
    key.reserve(int(numbers.size() * sizeof(qint64)));
    for (double n : numbers) {
        const qint64 v = std::llround(n * 1000);
        key.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    return key;
}

// Sprites waiting to go on the frame together, over a kept sky.
using Waiting = std::vector<weatherlayers::Placed>;

// Puts the waiting pictures on, before anything is drawn over them.
void putWaiting(QPainter &p, Waiting *waiting)
{
    if (!waiting || waiting->empty())
        return;
    weatherlayers::blitAll(p, *waiting);
    // Emptied at once, or the same pictures would go on again at the next call.
    waiting->clear();
}

// Where a kept sprite of bounds (plus margin) goes: its top-left lands on 1/steps of a device pixel.
struct SpritePlace
{
    QPoint topLeft; // on the device
    // Moves the caller's coordinates into the sprite, so that draw need not know it paints into
    // one.
    QPointF shift;  // of the drawing inside the sprite
    QSize size;
    QByteArray key;
};

// Nothing when the painter does more than translate, so that the sprite cannot stand in for drawing.
std::optional<SpritePlace> spritePlace(const QPainter &p, const QRectF &bounds, double margin, int steps,
                                       const QByteArray &what)
{
    QPoint origin;
    // Bounds without width or height also end here, so a line that is exactly upright or level is
    // drawn directly.
    if (bounds.isEmpty() || !p.testRenderHint(QPainter::Antialiasing) || !weatherlayers::onPixels(p, QRectF(), &origin))
        return std::nullopt;
    const QPointF device = bounds.topLeft() + QPointF(origin);
    const QPoint whole(int(std::floor(device.x())), int(std::floor(device.y())));
    // With steps of 4 a fraction of 0.6 gives 2, that is 0.5; with steps of 1 it is always 0 and
    // the sprite lands on whole pixels.
    const int fx = int((device.x() - whole.x()) * steps), fy = int((device.y() - whole.y()) * steps);
    const int m = int(std::ceil(margin)) + 1;
    // The margin on both sides, and one pixel more for the shift by a fraction.
    const QSize size(int(std::ceil(bounds.width())) + 2 * m + 1, int(std::ceil(bounds.height())) + 2 * m + 1);
    // The position itself is not in the key, only its fraction, so equal shapes share a sprite
    // anywhere on the frame. What else the drawing depends on, such as colours, must be in what.
    const QByteArray key = what + keyOf({bounds.width(), bounds.height(), double(fx) / steps, double(fy) / steps});
    // For bounds starting at 10.6 with origin 0, steps 4 and margin 1: whole is 10, the fraction
    // 0.5 and m 2. The sprite goes to 8 and the shift is 2.5 - 10.6 = -8.1, so the shape starts at
    // 2.5 inside it and at 10.5 on the device.
    return SpritePlace{whole - QPoint(m, m), QPointF(m + double(fx) / steps, m + double(fy) / steps) - bounds.topLeft(),
                       size, key};
}

weatherlayers::Layer keptSprite(QPainter::RenderHints hints, const SpritePlace &place,
                                const std::function<void(QPainter &)> &draw, bool *drawn = nullptr)
{
    return weatherlayers::cached(
        place.key, place.size,
        [&](QPainter &q) {
            q.setRenderHints(hints);
            q.translate(place.shift);
            draw(q);
        },
        drawn);
}

// A sprite that is not needed yet, so that the frame that first shows it does not draw it.
struct LaterSprite
{
    SpritePlace place;
    std::function<void(QPainter &)> draw;
};

// Draws the later sprites not kept yet, on all cores.
void keepSprites(QPainter::RenderHints hints, const std::vector<LaterSprite> &sprites)
{
    // One piece of work per sprite. The draw functions run on several threads at once, so they
    // must hold copies of what they use and touch nothing shared, as cloudDrawing and
    // streakDrawing do.
    const int n = int(sprites.size());
    bands::run(n, n, [&](int first, int end) {
        for (int i = first; i < end; ++i)
            keptSprite(hints, sprites[size_t(i)].place, sprites[size_t(i)].draw);
    });
}

// Draws what draw paints inside bounds (plus margin) from a kept sprite whose
// top-left lands on 1/steps of a device pixel; directly when the painter does
// more than translate. With waiting, a sprite is queued there rather than drawn.
// later is called when this sprite had to be drawn, to draw the ones that will follow it.
void paintSprite(QPainter &p, const QRectF &bounds, double margin, int steps, const QByteArray &what,
                 const std::function<void(QPainter &)> &draw, bool sparse = false, Waiting *waiting = nullptr,
                 const std::function<void()> &later = {})
{
    const std::optional<SpritePlace> place = spritePlace(p, bounds, margin, steps, what);
    if (!place) {
        // What waits lies below this shape, so it has to reach the frame before the direct drawing
        // does.
        putWaiting(p, waiting);
        // draw is free to change the pen, brush, opacity or transform; the caller's painter gets
        // its own back.
        p.save();
        draw(p);
        p.restore();
        return;
    }
    bool drawn = false;
    const weatherlayers::Layer sprite = keptSprite(p.renderHints(), *place, draw, &drawn);
    // Runs on a miss only, so frames whose sprites are all kept pay nothing for the ones to come.
    if (drawn && later)
        later();
    // A queued sprite is not on the frame yet: whoever passes waiting must put it on before
    // painting anything above it.
    if (waiting)
        waiting->push_back({place->topLeft, sprite, sparse});
    else if (sparse)
        weatherlayers::blitRuns(p, place->topLeft, sprite);
    else
        weatherlayers::blit(p, place->topLeft, sprite);
}

QByteArray cloudKey(const QColor &top, const QColor &bottom, double fade)
{
    // Size and fraction are added by spritePlace; these are the remaining values that change how a
    // cloud looks.
    return "cloud " + keyOf({double(top.rgba()), double(bottom.rgba()), fade});
}

double cloudMargin(const QRectF &rect)
{
    // Equal to the width of the outline in drawCloud. Half of that line lies outside the
    // rectangle, so this leaves room for its soft edge as well.
    return std::max(rect.height() * 0.025, 1.0);
}

std::function<void(QPainter &)> cloudDrawing(const QRectF &rect, const QColor &top, const QColor &bottom, double fade)
{
    // Captures copies, because the function may run after the caller's variables are gone and on
    // another thread.
    return [=](QPainter &q) {
        // Multiplied rather than set, so that an opacity already on the painter still counts when
        // the cloud is drawn directly.
        q.setOpacity(q.opacity() * fade);
        drawCloud(q, rect, top, bottom);
    };
}

// fade is kept in the sprite, so that a faint cloud costs a plain copy.
void paintCloudAt(QPainter &p, const QRectF &rect, const QColor &top, const QColor &bottom, int steps, double fade = 1,
                  Waiting *waiting = nullptr, const std::function<void()> &later = {})
{
    paintSprite(p, rect, cloudMargin(rect), steps, cloudKey(top, bottom, fade), cloudDrawing(rect, top, bottom, fade),
                rect.width() > 128, waiting, later);
}

QByteArray streakKey(const QPointF &from, const QPointF &to, const QColor &color, double width)
{
    // Holds the difference of the ends and not their places, so all drops of one slant, length,
    // colour and width share their sprites.
    return "streak " + keyOf({to.x() - from.x(), to.y() - from.y(), double(color.rgba()), width});
}

std::function<void(QPainter &)> streakDrawing(const QPointF &from, const QPointF &to, const QColor &color, double width)
{
    return [=](QPainter &q) {
        QPen pen(color, width);
        pen.setCapStyle(Qt::RoundCap);
        q.setPen(pen);
        q.drawLine(from, to);
    };
}

// A short line with round caps, as falling rain is drawn. Streaks fall straight down, through the four
// quarter-pixel rows of their sprite within a few frames: the first one drawn draws the other three too.
void paintStreak(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color, double width,
                 Waiting *waiting = nullptr)
{
    // Drops lean to the left, which gives a negative width; normalized turns it round, or the
    // bounds would count as empty.
    const QRectF bounds = QRectF(from, to).normalized();
    const auto later = [&] {
        std::vector<LaterSprite> sprites;
        // A drop at a fraction of 0.1 has row 0; moved by 0.25, 0.5 and 0.75 it stands at 0.35,
        // 0.6 and 0.85, which are rows 1, 2 and 3.
        for (int k = 1; k < 4; ++k) {
            const QPointF down(0, k / 4.0), a = from + down, b = to + down;
            // The key must be built just as in the call below, or these sprites would be kept but
            // not found again.
            if (auto place = spritePlace(p, QRectF(a, b).normalized(), width, 4, streakKey(a, b, color, width)))
                sprites.push_back({*place, streakDrawing(a, b, color, width)});
        }
        keepSprites(p.renderHints(), sprites);
    };
    paintSprite(p, bounds, width, 4, streakKey(from, to, color, width), streakDrawing(from, to, color, width), false,
                waiting, later);
}

bool over(const WeatherBoard &b)
{
    return b.background == int(WeatherBackground::OverPicture);
}

std::pair<QColor, QColor> skyColors(const WeatherBoard &board, int condition)
{
    // The dark studio has one sky whatever the weather.
    return board.background == int(WeatherBackground::DarkStudio)
        ? std::pair<QColor, QColor>{QColor(12, 21, 34), QColor(27, 42, 61)}
        : weatherSkyColors(condition);
}

// ---------------------------------------------------------------- effects

// A falling drop; light is what the shade drawn over it later would leave of
// its colour (in 32 steps), so a sky that keeps its shade below the effects
// looks the same.
void paintDrop(QPainter &p, const QPointF &at, double u, double light, Waiting *waiting)
{
    // Rounding limits the number of colours, and with it the sprites to keep: 0.8 becomes 25 / 31
    // = 0.806, and so does 0.81.
    light = std::clamp(std::round(light * 31), 0.0, 31.0) / 31;
    paintStreak(p, at, at + QPointF(-u * 0.9, u * 3.2),
                QColor(int(200 * light), int(225 * light), int(255 * light), 70), std::max(u * 0.18, 1.0), waiting);
}

// The still glow of a sunny sky.
void paintGlow(QPainter &p, const QRectF &rect, int condition)
{
    using C = WeatherCondition;
    if (condition != int(C::Sunny) && condition != int(C::PartlyCloudy) && condition != int(C::Showers))
        return;
    const double W = rect.width(), H = rect.height();
    QRadialGradient glow(QPointF(rect.left() + W * 0.86, rect.top() + H * 0.1), H * 0.55);
    glow.setColorAt(0, QColor(255, 236, 170, condition == int(C::Sunny) ? 120 : 70));
    glow.setColorAt(1, QColor(255, 236, 170, 0));
    fillRect(p, rect, glow);
}

// shade (x) is the share of light left at x by a shade drawn over the effects
// afterwards, which also means that the glow is in the kept sky; empty when
// the effects are drawn in their plain order. Clouds and drops wait in waiting
// when it is given; it is emptied before anything else is drawn.
void paintEffects(QPainter &p, const QRectF &rect, int condition, qint64 time,
                  const std::function<double(double)> &shade = {}, Waiting *waiting = nullptr)
{
    const double W = rect.width(), H = rect.height(), left = rect.left(), top = rect.top();
    const double t = double(time);
    // One hundredth of the height, the unit for drops, flakes and stars, so that the effects look
    // alike at every picture size.
    const double u = H / 100;
    const auto is = [condition](std::initializer_list<WeatherCondition> list) {
        return std::any_of(list.begin(), list.end(), [condition](WeatherCondition c) { return int(c) == condition; });
    };
    using C = WeatherCondition;
    // Without a shade no kept sky holds the glow yet, so it is painted here, after what waits
    // beneath it.
    if (!shade) {
        putWaiting(p, waiting);
        paintGlow(p, rect, condition);
    }
    if (is({C::PartlyCloudy, C::Cloudy, C::Rain, C::Showers, C::Thunderstorm, C::Fog})) {
        const double fade = is({C::Cloudy, C::Fog}) ? 0.22 : 0.14;
        std::vector<LaterSprite> laterClouds;
        for (int i = 0; i < 5; ++i) {
            const double b = i * 12.9898;
            const double cw = (hash(b + 234.699) * 0.2 + 0.25) * W;
            // The way from just outside the left edge to just outside the right one. The jump back
            // at the end of a round thus happens while the cloud is out of sight.
            const double span = cw + W;
            // Each cloud has its own speed, 0.6 to 1.6 picture widths in 90 seconds, and its own
            // starting point. On a 1920 wide picture that is about 13 to 34 pixels a second.
            const double offset = std::fmod((hash(b + 156.466) + 0.6) * t * W / 90000 + hash(b + 78.233) * span, span);
            const QRectF cloud(left - cw + offset, top + (hash(b + 312.932) * 0.35 + 0.04) * H, cw, cw * 0.45);
            // Drifting clouds land on whole pixels, a step no eye follows at this faintness.
            const double light = shade ? std::round(shade(cloud.center().x()) * 8) / 8 : 1.0;
            // Shared by the cloud drawn now and its later steps, so that both arrive at the same
            // keys.
            const auto colors = [](double level) {
                return std::pair(scaled(kWhite, level), scaled(QColor(220, 228, 236), level));
            };
            // A cloud drifts through every step of the shade: the first drawn draws its other steps too.
            const auto later = [&] {
                // The two ends of the shade. The one paintWhole passes runs from 0.647 to 1, so
                // the steps go from 5 to 8 and a cloud needs four sprites.
                const int darkest = int(std::round(shade(left - W) * 8)),
                          lightest = int(std::round(shade(left + W) * 8));
                for (int step = darkest; step <= lightest; ++step) {
                    // The cloud being drawn already has this step. Eighths are exact in a double,
                    // so comparing with == holds.
                    if (step / 8.0 == light)
                        continue;
                    const auto [upper, lower] = colors(step / 8.0);
                    if (auto place = spritePlace(p, cloud, cloudMargin(cloud), 1, cloudKey(upper, lower, fade)))
                        laterClouds.push_back({*place, cloudDrawing(cloud, upper, lower, fade)});
                }
            };
            const auto [upper, lower] = colors(light);
            // later calls shade, and calling an empty std::function throws, so without a shade
            // nothing is passed. It refers to this round's variables, which is fine because
            // paintSprite calls it before returning.
            paintCloudAt(p, cloud, upper, lower, 1, fade, waiting, shade ? std::function<void()>(later) : nullptr);
        }
        // Collected over all the clouds first, so that the cores share one larger batch.
        keepSprites(p.renderHints(), laterClouds);
    }
    if (is({C::Rain, C::Showers, C::Thunderstorm})) {
        const int drops = condition == int(C::Showers) ? 70 : 140;
        for (int j = 0; j < drops; ++j) {
            const double b = j * 12.9898;
            // Starts are spread a tenth beyond the right edge, since drops slant to the left and
            // would otherwise be missing there.
            const double x = left + hash(b + 391.165) * W * 1.1;
            // A drop falls the picture's height in 650 to 950 ms. It runs from 5% above the
            // picture to 5% below, so it starts and ends its round out of sight.
            const double y =
                top - H * 0.05 + std::fmod(t * H / (hash(b + 547.631) * 300 + 650) + hash(b + 469.398) * H, H * 1.1);
            // The shade is read at the drop's own x, because the words and the shade are not
            // painted over it afterwards in the kept path.
            paintDrop(p, QPointF(x, y), u, shade ? shade(x) : 1.0, waiting);
        }
    }
    // Lit for the first 2.5% of every 6.5 seconds, about 160 ms, starting at time 0.
    const bool flash = condition == int(C::Thunderstorm) && std::fmod(t / 6500, 1) < 0.025;
    // What follows draws straight on the painter, so clouds and drops still waiting must go on
    // first. For other conditions the list is left for the caller to put on with its own pictures.
    if (flash || is({C::Snow, C::ClearNight, C::Fog, C::Windy}))
        putWaiting(p, waiting);
    if (flash)
        fillRect(p, rect, QColor(255, 255, 255, 70));
    if (condition == int(C::Snow)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 190));
        for (int i = 0; i < 110; ++i) {
            const double b = i * 12.9898;
            // The flake's number shifts the phase of the sway, so neighbours do not swing
            // together.
            const double x = left + hash(b + 860.563) * W + std::sin(i + t / 1400) * u * 1.5;
            // A fall takes 9 to 15 seconds. The extra 5% lets a flake leave the picture before it
            // starts again at the top.
            const double y =
                top + std::fmod(t * H / (hash(b + 782.33) * 6000 + 9000) + hash(b + 704.097) * H, H * 1.05);
            const double r = (hash(b + 625.864) * 0.45 + 0.25) * u;
            p.drawEllipse(QPointF(x, y), r, r);
        }
    }
    if (condition == int(C::ClearNight)) {
        for (int i = 0; i < 90; ++i) {
            const double b = i * 12.9898;
            // The sine is brought to 0 to 1 first, so alpha runs from 70 to 190 and no star goes
            // out entirely.
            const int alpha = int((std::sin(i * 1.3 + t / 700) * 0.5 + 0.5) * 120 + 70);
            disc(p, QPointF(left + hash(b + 938.796) * W, top + hash(b + 1017.029) * H * 0.75), u * 0.18,
                 QColor(255, 255, 255, alpha));
        }
    }
    if (condition == int(C::Fog)) {
        for (int i = 0; i < 4; ++i) {
            // Centres lie 17% of the height apart and bands are 16% high; each fades out at both
            // edges, so no border shows between them.
            const double c = top + (i * 0.17 + 0.3) * H;
            const QRectF band(left, c - H * 0.08, W, H * 0.16);
            QLinearGradient g(band.topLeft(), band.bottomLeft());
            g.setColorAt(0, QColor(235, 238, 240, 0));
            g.setColorAt(0.5, QColor(235, 238, 240, 60));
            g.setColorAt(1, QColor(235, 238, 240, 0));
            fillRect(p, band, g);
        }
    }
    if (condition == int(C::Windy)) {
        QPen pen(QColor(255, 255, 255, 60), std::max(u * 0.2, 1.0));
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        for (int i = 0; i < 26; ++i) {
            const double b = i * 12.9898;
            const double L = (hash(b + 1095.262) * 0.1 + 0.06) * W;
            // The same wrap as for the clouds: the line starts its length left of the picture and
            // ends just past the right edge.
            const double x =
                left - L + std::fmod(t * W / (hash(b + 1251.728) * 1200 + 1500) + hash(b + 1173.495) * W, L + W);
            const double y = top + hash(b + 1329.961) * H;
            p.drawLine(QPointF(x, y), QPointF(x + L, y));
        }
    }
}

// ---------------------------------------------------------------- layouts

// Everything of the whole board above the sky that does not move.
// The still part in two: the glass panels and cards, and the words over them.
constexpr int kGlassLayer = 1;
// Bits to be joined with |, so that the two parts can go into separate pictures or be drawn in one
// pass.
constexpr int kWordLayer = 2;

void paintWholeStill(QPainter &p, const WeatherBoard &board, const QRectF &rect, const WeatherBoard::City &city,
                     int layers = kGlassLayer | kWordLayer)
{
    const bool glassLayer = layers & kGlassLayer, words = layers & kWordLayer;
    const double W = rect.width(), H = rect.height(), left = rect.left(), top = rect.top();
    const double x0 = left + W * 0.06;
    const double tw = board.showParts ? W * 0.46 : W * 0.6;
    // The large symbol from wholeIcons ends 0.25 H right of x0, so the words beside it start 0.04
    // H further on. w1 then ends them where the lines above end.
    const double x1 = x0 + H * 0.27 + H * 0.02;
    const double w1 = tw + x0 - x1;
    const auto L = Qt::AlignLeft | Qt::AlignVCenter;
    if (words) {
    paintWeatherHeadingBadge(p, board, QPointF(x0, top + H * 0.09), H * 0.06);
    drawFittedText(p, QRectF(x0, top + H * 0.16, tw, H * 0.11), city.name, H * 0.085, true, kWhite, L);
    drawFittedText(p, QRectF(x0, top + H * 0.265, tw, H * 0.05), board.dateText(), H * 0.038, false, kSoftWhite, L);
    drawFittedText(p, QRectF(x1, top + H * 0.31, w1, H * 0.2), nowText(board, city.temperature), H * 0.17, true, kWhite,
                   L);
    drawFittedText(p, QRectF(x1, top + H * 0.5, w1, H * 0.05), weatherConditionName(city.condition), H * 0.042, true,
                   kWhite, L);
    drawFittedText(p, QRectF(x1, top + H * 0.555, w1, H * 0.045),
                   QStringLiteral("\u2191 %1   \u2193 %2").arg(degrees(city.high), degrees(city.low)), H * 0.034, true,
                   kSoftWhite, L);
    drawFittedText(p, QRectF(x1, top + H * 0.6, w1, H * 0.04),
                   tr("Humidity %1%").arg(city.humidity) + QStringLiteral("     ") + tr("Wind %1 km/h").arg(city.wind),
                   H * 0.03, false, kSoftWhite, L);
    }

    const auto C = Qt::AlignCenter;
    if (board.showParts) {
        // The panel's place is worked out again in wholeIcons; change both, or the symbols leave
        // their columns.
        const QRectF glass(left + W * 0.55, top + H * 0.11, W * 0.39, H * 0.5);
        if (glassLayer)
            paintWeatherGlassPanel(p, board, glass, H * 0.02, H);
        const double cw = glass.width() / 3, ch = glass.height();
        for (int i = 0; i < 3; ++i) {
            const QRectF c(glass.left() + i * cw, glass.top(), cw, ch);
            // Lines stand between columns, so the first column has none.
            if (i > 0 && glassLayer)
                fillRect(p, QRectF(c.left(), c.top() + ch * 0.12, std::max(H * 0.002, 1.0), ch * 0.76),
                         QColor(255, 255, 255, 50));
            const WeatherBoard::Part &part = city.parts[i];
            if (!words)
                continue;
            drawFittedText(p, QRectF(c.left() + 6, c.top() + ch * 0.06, cw - 12, ch * 0.16), weatherPartName(i),
                           H * 0.036, true, kSoftWhite, C);
            drawFittedText(p, QRectF(c.left() + 6, c.top() + ch * 0.64, cw - 12, ch * 0.2), degrees(part.temperature),
                           H * 0.07, true, kWhite, C);
            drawFittedText(p, QRectF(c.left() + 6, c.top() + ch * 0.83, cw - 12, ch * 0.12),
                           weatherConditionName(part.condition), H * 0.026, false, kSoftWhite, C);
        }
    }
    const int n = board.days;
    // Returns before the division by n below. The forecast must have an entry for each of the n
    // days.
    if (n <= 0)
        return;
    const double ch = H * 0.24, g = W * 0.015;
    // Cards and gaps together fill 88% of the width. With five days at 1920 the gap is 28.8 and a
    // card (1689.6 - 115.2) / 5 = 314.9 wide.
    const double cw = (W * 0.88 - (n - 1) * g) / n;
    for (int j = 0; j < n; ++j) {
        const QRectF card(x0 + j * (cw + g), top + H * 0.69, cw, ch);
        if (glassLayer) {
            p.setPen(QPen(kGlassLine, std::max(H * 0.002, 1.0)));
            p.setBrush(over(board) ? kGlassOver : kGlass);
            p.drawRoundedRect(card, H * 0.018, H * 0.018);
            fillRect(p, QRectF(card.left() + cw * 0.08, card.top(), cw * 0.84, H * 0.006), board.accent);
        }
        if (!words)
            continue;
        const WeatherBoard::Day &day = city.forecast[j];
        // The two lines of text leave 0.27 to 0.72 of the card's height free; wholeIcons puts the
        // symbol into 0.3 to 0.7.
        drawFittedText(p, QRectF(card.left() + 6, card.top() + ch * 0.07, cw - 12, ch * 0.2),
                       WeatherBoard::dayLabel(city, j, n > 4), H * 0.034, true, kWhite, C);
        drawFittedText(p, QRectF(card.left() + 6, card.top() + ch * 0.72, cw - 12, ch * 0.22),
                       degrees(day.high) + QStringLiteral("  /  ") + degrees(day.low), H * 0.036, true, kWhite, C);
    }
}

// A weather symbol in its rectangle at its time.
struct IconAt
{
    QRectF rect;
    int condition;
    qint64 t;
};

// The moving symbols of the whole board; they overlap nothing of the still part.
std::vector<IconAt> wholeIcons(const WeatherBoard &board, const QRectF &rect, qint64 t, const WeatherBoard::City &city)
{
    const double W = rect.width(), H = rect.height(), left = rect.left(), top = rect.top();
    const double x0 = left + W * 0.06;
    std::vector<IconAt> icons{{QRectF(x0 - H * 0.02, top + H * 0.33, H * 0.27, H * 0.27), city.condition, t}};
    if (board.showParts) {
        const QRectF glass(left + W * 0.55, top + H * 0.11, W * 0.39, H * 0.5);
        const double cw = glass.width() / 3, ch = glass.height();
        for (int i = 0; i < 3; ++i) {
            const QRectF c(glass.left() + i * cw, glass.top(), cw, ch);
            // Each symbol runs a little ahead of the one before, so equal ones side by side do not
            // move in step.
            icons.push_back({QRectF(c.center().x() - ch * 0.2, c.top() + ch * 0.24, ch * 0.4, ch * 0.38),
                             city.parts[i].condition, t + i * 211});
        }
    }
    const int n = board.days;
    const double ch = H * 0.24, g = W * 0.015;
    // Without days the loop does not run, and max keeps the division from meeting zero.
    const double cw = (W * 0.88 - (n - 1) * g) / std::max(n, 1);
    for (int j = 0; j < n; ++j) {
        const QRectF card(x0 + j * (cw + g), top + H * 0.69, cw, ch);
        icons.push_back({QRectF(card.center().x() - ch * 0.22, card.top() + ch * 0.3, ch * 0.44, ch * 0.4),
                         city.forecast[j].condition, t + j * 377});
    }
    return icons;
}

void paintIcons(QPainter &p, const std::vector<IconAt> &icons)
{
    for (const IconAt &icon : icons)
        paintWeatherIcon(p, icon.rect, icon.condition, icon.t);
}

// What the still part of a city shows, as the key of its kept picture.
QByteArray stillKey(const WeatherBoard &board, const QRectF &rect, const WeatherBoard::City &city, const QFont &font)
{
    // Every number and word the still part shows, in the interface language.
    QList<double> numbers{rect.width(),       rect.height(),       double(board.background), double(board.accent.rgba()),
                          double(board.days), double(board.showParts), double(board.fahrenheit), double(city.temperature),
                          double(city.high),  double(city.low),    double(city.humidity),   double(city.wind)};
    // The translated words are part of the key, so a change of the interface language gives a new
    // picture. The numbers that fill the patterns are in the list above.
    QString words = city.name + QLatin1Char('\n') + board.dateText() + QLatin1Char('\n') + board.headingText()
        + QLatin1Char('\n') + weatherConditionName(city.condition) + QLatin1Char('\n') + tr("Humidity %1%")
        + tr("Wind %1 km/h") + QLatin1Char('\n') + font.key();
    for (int i = 0; i < 3; ++i) {
        numbers << city.parts[i].temperature;
        words += QLatin1Char('\n') + weatherPartName(i) + QLatin1Char('\n')
            + weatherConditionName(city.parts[i].condition);
    }
    for (int j = 0; j < std::min(board.days, 5); ++j) {
        numbers << city.forecast[j].high << city.forecast[j].low;
        words += QLatin1Char('\n') + WeatherBoard::dayLabel(city, j, board.days > 4);
    }
    QByteArray key = "whole ";
    for (double n : numbers)
        key += keyOf({n});
    // Numbers come first at eight bytes each and the text last. Their count follows from the
    // number of days, which is itself among the first, so the two parts cannot be confused.
    return key + words.toUtf8();
}

void paintWhole(QPainter &p, const WeatherBoard &board, const QRectF &rect, qint64 t, const WeatherBoard::City &city)
{
    const double W = rect.width(), H = rect.height(), left = rect.left();
    // Darkens the left, where the words stand, and fades to nothing at 60% of the width.
    const auto shade = [&](QPainter &q, const QRectF &r) {
        QLinearGradient g(r.topLeft(), QPointF(r.left() + r.width() * 0.6, r.top()));
        g.setColorAt(0, QColor(0, 0, 0, kShadeAlpha));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        fillRect(q, r, g);
    };
    const auto overPanel = [&](QPainter &q, const QRectF &r) {
        paintWeatherPanel(q, board, city.condition, QRectF(r.left() + W * 0.04, r.top() + H * 0.06, W * 0.5, H * 0.58),
                          H * 0.02);
    };
    QPoint origin;
    // A city fading in is drawn shape by shape, each at the fade's opacity.
    if (p.opacity() < 1 || !weatherlayers::onPixels(p, rect, &origin)) {
        // Over a picture there is no sky of the board's own, and so no effects either: just a
        // panel behind the words.
        if (over(board)) {
            overPanel(p, rect);
        } else {
            paintWeatherPanel(p, board, city.condition, rect, 0);
            // Called without a shade, so the effects keep their full colours and add the glow
            // themselves; the shade drawn next darkens them.
            paintEffects(p, rect, city.condition, t);
            shade(p, rect);
        }
        paintWholeStill(p, board, rect, city);
        paintIcons(p, wholeIcons(board, rect, t, city));
        return;
    }
    // Kept pictures: the sky with its shade, then the still part. The effects go
    // between them with the light the shade leaves where they fall.
    const QRectF local(QPointF(0, 0), rect.size());
    // The painter of a kept picture does not have this font by itself; it is set there and is part
    // of the still key.
    const QFont font = p.font();
    const QByteArray still = stillKey(board, rect, city, font);
    Waiting waiting;
    if (!over(board)) {
        const auto sky = skyColors(board, city.condition);
        // The translucent glass goes with the sky, under the effects: a drop
        // over a pane or under it differs by the pane's faint white alone.
        const QByteArray key = "sky " + still + ' '
            + QByteArray::number(sky.first.rgba()) + ' ' + QByteArray::number(sky.second.rgba());
        // The sky, its clouds and drops and the words over them go on the frame together.
        waiting.push_back({origin, weatherlayers::cached(key, rect.size().toSize(), [&](QPainter &q) {
                               q.setRenderHints(p.renderHints());
                               // Sky, glow, shade and glass, in the order of direct drawing but
                               // without the clouds and drops, which change in each frame.
                               paintWeatherPanel(q, board, city.condition, local, 0);
                               paintGlow(q, local, city.condition);
                               shade(q, local);
                               paintWholeStill(q, board, local, city, kGlassLayer);
                           })});
        // Black at alpha 90 leaves 1 - 90 / 255 = 0.647 of a colour at the left edge, 0.824 at 30%
        // of the width and all of it from 60% on. Dimming clouds and drops by this share replaces
        // drawing the shade over them.
        paintEffects(
            p, rect, city.condition, t,
            [&](double x) { return 1 - kShadeAlpha / 255.0 * std::clamp(1 - (x - left) / (W * 0.6), 0.0, 1.0); },
            &waiting);
    }
    // Queued last, so that the words lie over the effects. Over a picture there is no sky picture
    // to hold the glass, so it is drawn here too.
    waiting.push_back({origin,
                       weatherlayers::cached(still, rect.size().toSize(),
                                             [&](QPainter &q) {
                                                 q.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                                                 q.setFont(font);
                                                 if (over(board))
                                                     overPanel(q, local);
                                                 paintWholeStill(q, board, local, city,
                                                                 over(board) ? kGlassLayer | kWordLayer : kWordLayer);
                                             }),
                       true});
    // The symbols are drawn while the pictures go on around them.
    const std::vector<IconAt> icons = wholeIcons(board, rect, t, city);
    // Bounds are in board coordinates and the pictures in device pixels, hence the move by origin.
    // toAlignedRect rounds outwards, so no pixel a symbol touches is missed.
    QList<QRect> holes;
    for (const IconAt &icon : icons)
        holes.append(weatherIconBounds(icon.rect).translated(QPointF(origin) - rect.topLeft()).toAlignedRect());
    weatherlayers::blitAllAround(p, waiting, holes, [&] { paintIcons(p, icons); });
}

void paintStrip(QPainter &p, const WeatherBoard &board, const QRectF &rect, qint64 t, const WeatherBoard::City &city)
{
    const double W = rect.width(), H = rect.height(), left = rect.left(), top = rect.top();
    const double F = H * 0.15;
    // The bottom edge comes out at 0.91 H and the top at 0.76 H. The board's paint places its city
    // dots by the same figures.
    const QRectF strip(left + W * 0.05, top + H * 0.93 - F - H * 0.02, W * 0.9, F);
    const double G = F * 0.12, X = W * 0.19;
    paintWeatherPanel(p, board, city.condition, strip, G);
    p.save();
    QPainterPath outline;
    outline.addRoundedRect(strip, G, G);
    // Lets the square accent block follow the panel's round corners.
    p.setClipPath(outline, Qt::IntersectClip);
    fillRect(p, QRectF(strip.left(), strip.top(), X, F), board.accent);
    const QColor ink = weatherTitleInk(board.accent);
    const auto L = Qt::AlignLeft | Qt::AlignVCenter;
    const auto C = Qt::AlignCenter;
    drawFittedText(p, QRectF(strip.left() + F * 0.2, strip.top() + F * 0.1, X - F * 0.3, F * 0.32),
                   board.headingText().toUpper(), F * 0.2, true, ink, L);
    drawFittedText(p, QRectF(strip.left() + F * 0.2, strip.top() + F * 0.42, X - F * 0.3, F * 0.45), city.name,
                   F * 0.32, true, ink, L);
    paintWeatherIcon(p, QRectF(strip.left() + X + G, strip.top() + F * 0.1, F * 0.8, F * 0.8), city.condition, t);
    const double x2 = strip.left() + X + G + F * 0.9;
    drawFittedText(p, QRectF(x2, strip.top(), W * 0.1, F), nowText(board, city.temperature), F * 0.46, true, kWhite, L);
    const double x3 = x2 + W * 0.1;
    drawFittedText(p, QRectF(x3, strip.top() + F * 0.14, W * 0.13, F * 0.38), weatherConditionName(city.condition),
                   F * 0.22, true, kWhite, L);
    drawFittedText(p, QRectF(x3, strip.top() + F * 0.52, W * 0.13, F * 0.32),
                   QStringLiteral("\u2191 %1  \u2193 %2").arg(degrees(city.high), degrees(city.low)), F * 0.2, false,
                   kSoftWhite, L);
    const double x4 = x3 + W * 0.135;
    // The room right of the texts. At 1920 x 1080 x4 is 1077 and a is 1824 - 1077 - 16 = 731.
    const double a = strip.right() - x4 - F * 0.1;
    const int partColumns = board.showParts ? 3 : 0;
    // A column needs at least 9% of the width. Here 731 / 172.8 gives 4 columns, so one day fits
    // beside the three parts, or four days without them.
    const int fit = int(std::trunc(a / (W * 0.09))) - partColumns;
    // fit is negative when the parts alone are too many; the clamp then shows no days, and the
    // parts share the room.
    const int dayColumns = std::clamp(std::min(fit, board.days), 0, 5);
    const int total = partColumns + dayColumns;
    if (total > 0) {
        const double cw = a / total;
        const QColor partInk = board.accent.lighter(130);
        for (int i = 0; i < total; ++i) {
            const double x = x4 + i * cw;
            const bool part = i < partColumns;
            // The line before the first day is stronger and parts the days from the parts of
            // today's row.
            fillRect(p, QRectF(x, strip.top() + F * 0.15, std::max(H * 0.0015, 1.0), F * 0.7),
                     QColor(255, 255, 255, i == partColumns ? 140 : 60));
            QString label, value;
            int condition = 0;
            if (part) {
                label = weatherPartName(i);
                value = degrees(city.parts[i].temperature);
                condition = city.parts[i].condition;
            } else {
                // Days follow the parts in the same row, so their index starts again at zero.
                const WeatherBoard::Day &day = city.forecast[i - partColumns];
                label = WeatherBoard::dayLabel(city, i - partColumns, true);
                value = degrees(day.high) + QStringLiteral(" / ") + degrees(day.low);
                condition = day.condition;
            }
            drawFittedText(p, QRectF(x + F * 0.06, strip.top() + F * 0.06, cw - F * 0.08, F * 0.28), label, F * 0.18,
                           true, part ? partInk : kSoftWhite, C);
            paintWeatherIcon(p, QRectF(x + cw * 0.5 - F * 0.2, strip.top() + F * 0.33, F * 0.36, F * 0.34), condition,
                             t + i * 377);
            drawFittedText(p, QRectF(x + F * 0.06, strip.top() + F * 0.68, cw - F * 0.08, F * 0.28), value, F * 0.18,
                           true, kWhite, C);
        }
    }
    p.restore();
}

void paintBox(QPainter &p, const WeatherBoard &board, const QRectF &rect, qint64 t, const WeatherBoard::City &city)
{
    const double W = rect.width(), H = rect.height(), left = rect.left(), top = rect.top();
    const double F = H * 0.22, B = W * 0.24;
    // Hangs at the top right, from 0.06 H to 0.28 H. The city dots in the board's paint sit just
    // below, so its figures have to follow a change here.
    const QRectF box(left + W * 0.95 - B, top + H * 0.06, B, F);
    const auto L = Qt::AlignLeft | Qt::AlignVCenter;
    paintWeatherPanel(p, board, city.condition, box, F * 0.08);
    fillRect(p, QRectF(box.left(), box.top() + F * 0.1, F * 0.03, F * 0.8), board.accent);
    drawFittedText(p, QRectF(box.left() + F * 0.12, box.top() + F * 0.06, B - F * 0.2, F * 0.2),
                   board.headingText().toUpper(), F * 0.12, true, board.accent.lighter(120), L);
    drawFittedText(p, QRectF(box.left() + F * 0.12, box.top() + F * 0.24, B - F * 0.2, F * 0.24), city.name, F * 0.17,
                   true, kWhite, L);
    paintWeatherIcon(p, QRectF(box.left() + F * 0.08, box.top() + F * 0.48, F * 0.48, F * 0.48), city.condition, t);
    drawFittedText(p, QRectF(box.left() + F * 0.62, box.top() + F * 0.46, B - F * 0.7, F * 0.32),
                   nowText(board, city.temperature), F * 0.28, true, kWhite, L);
    drawFittedText(p, QRectF(box.left() + F * 0.62, box.top() + F * 0.76, B - F * 0.7, F * 0.18),
                   weatherConditionName(city.condition), F * 0.11, false, kSoftWhite, L);
}

} // namespace

// ---------------------------------------------------------------- pieces

std::pair<QColor, QColor> weatherSkyColors(int condition)
{
    static const std::pair<QColor, QColor> kSkies[] = {
        {QColor(27, 99, 201), QColor(111, 184, 255)},  {QColor(47, 105, 174), QColor(149, 191, 230)},
        {QColor(75, 90, 107), QColor(147, 160, 173)},  {QColor(36, 49, 66), QColor(86, 104, 124)},
        {QColor(48, 77, 108), QColor(118, 147, 176)},  {QColor(22, 24, 42), QColor(69, 61, 92)},
        {QColor(93, 125, 166), QColor(213, 226, 240)}, {QColor(108, 117, 126), QColor(185, 191, 196)},
        {QColor(44, 116, 163), QColor(157, 205, 228)}, {QColor(8, 16, 40), QColor(34, 51, 92)},
    };
    // Any value outside 0 to 8, negative ones included, takes the last pair. paintWeatherIcon
    // sends the same values to the night symbol, so sky and symbol agree.
    return kSkies[condition >= 0 && condition <= 8 ? condition : 9];
}

QFont weatherFont(const QPainter &painter, double pixelSize, bool bold)
{
    QFont f = painter.font();
    // Qt accepts only pixel sizes above zero, and a tiny board could round to 0.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

void drawFittedText(QPainter &p, const QRectF &rect, const QString &text, double pixelSize, bool bold,
                    const QColor &color, Qt::Alignment alignment)
{
    QFont f = weatherFont(p, pixelSize, bold);
    // Each round takes a tenth off and cuts to whole pixels: 40, 36, 32, 28. It ends when the text
    // fits, when the size is below 6 or after twelve rounds, so a very long text may still be too
    // wide.
    for (int i = 0; i < 12; ++i) {
        if (QFontMetricsF(f).horizontalAdvance(text) <= rect.width() || f.pixelSize() < 6)
            break;
        f.setPixelSize(std::max(int(f.pixelSize() * 0.9), 1));
    }
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(rect, int(alignment) | Qt::TextSingleLine, text);
    p.restore();
}

QColor weatherTitleInk(const QColor &accent)
{
    // Lightness runs from 0 to 255: white ink up to 150, dark ink on brighter accents.
    return accent.lightness() <= 150 ? kWhite : kDarkInk;
}

void paintWeatherPanel(QPainter &p, const WeatherBoard &board, int condition, const QRectF &rect, double radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    if (over(board)) {
        p.setBrush(kOverPanel);
    } else {
        QLinearGradient g(rect.topLeft(), rect.bottomRight());
        const auto sky = skyColors(board, condition);
        g.setColorAt(0, sky.first);
        g.setColorAt(1, sky.second);
        p.setBrush(g);
    }
    if (radius > 0)
        p.drawRoundedRect(rect, radius, radius);
    else
        p.drawRect(rect);
    p.restore();
}

void paintWeatherGlassPanel(QPainter &p, const WeatherBoard &board, const QRectF &rect, double radius, double H)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(over(board) ? kGlassOver : kGlass);
    p.drawRoundedRect(rect, radius, radius);
    // H is the height of the board and not of the panel, so the line is as thick here as on the
    // day cards.
    p.setPen(QPen(kGlassLine, std::max(H * 0.002, 1.0)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect, radius, radius);
    p.restore();
}

QRectF paintWeatherHeadingBadge(QPainter &p, const WeatherBoard &board, const QPointF &topLeft, double h)
{
    const QString text = board.headingText().toUpper();
    const QFont f = weatherFont(p, h * 0.56, true);
    // The badge grows with its text instead of shrinking it, with 0.45 h on either side. Callers
    // place what follows by the returned rectangle.
    const QRectF badge(topLeft, QSizeF(QFontMetricsF(f).horizontalAdvance(text) + h * 0.9, h));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(board.accent);
    p.drawRoundedRect(badge, h * 0.18, h * 0.18);
    p.setFont(f);
    p.setPen(weatherTitleInk(board.accent));
    p.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();
    return badge;
}

void paintSun(QPainter &p, const QPointF &centre, double r, qint64 t)
{
    // The eight rays as one outline, made once per radius and thread (a board shows suns of a few sizes)
    // and only turned per frame.
    struct Rays
    {
        double radius;
        QPainterPath outline;
    };
    // One list per thread, so that no lock is needed when symbols are painted on several threads.
    thread_local std::vector<Rays> made;
    auto kept = std::find_if(made.begin(), made.end(), [&](const Rays &k) { return k.radius == r; });
    if (kept == made.end()) {
        QPainterPath lines;
        // The rays are laid around (0, 0) and moved and turned by the painter, which is why the
        // radius alone identifies them.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            lines.moveTo(std::cos(a) * r * 1.3, std::sin(a) * r * 1.3);
            lines.lineTo(std::cos(a) * r * 1.62, std::sin(a) * r * 1.62);
        }
        QPainterPathStroker stroker;
        stroker.setWidth(r * 0.16);
        stroker.setCapStyle(Qt::RoundCap);
        // Beyond sixteen radii the oldest goes, so that boards of changing size do not fill the
        // memory.
        if (made.size() >= 16)
            made.erase(made.begin());
        made.push_back({r, stroker.createStroke(lines)});
        // Looked up again after the insertion, because push_back may move the elements and make
        // the earlier iterator invalid.
        kept = made.end() - 1;
    }
    const QPainterPath &rays = kept->outline;
    p.save();
    p.translate(centre);
    // One turn in 24 seconds: t = 6000 gives 90 degrees. fmod before the multiplication keeps the
    // angle below 360.
    p.rotate(std::fmod(double(t) / 24000, 1) * 360);
    p.fillPath(rays, QColor(255, 196, 40));
    p.restore();
    // The plain key is enough: the colours are fixed, and the radius enters through the size of
    // the bounds.
    paintSprite(p, QRectF(centre - QPointF(r, r), QSizeF(2 * r, 2 * r)), 1, 4, "sun", [&](QPainter &q) {
        QRadialGradient g(centre - QPointF(r * 0.3, r * 0.3), r * 1.3);
        g.setColorAt(0, QColor(255, 236, 120));
        g.setColorAt(1, QColor(255, 160, 20));
        q.setPen(Qt::NoPen);
        q.setBrush(g);
        q.drawEllipse(centre, r, r);
    });
}

void paintCloud(QPainter &p, const QRectF &rect, const QColor &top, const QColor &bottom)
{
    // Quarter-pixel steps, finer than the drifting clouds of the sky, as a symbol's cloud stands
    // still beside sharp shapes.
    paintCloudAt(p, rect, top, bottom, 4);
}

QRectF weatherIconBounds(const QRectF &rect)
{
    // The symbols keep within their square but for the margins of their kept sprites.
    const double m = std::min(rect.width(), rect.height());
    // For a square of 100 the margin is 18 on each side. Callers keep these pixels free for the
    // symbol, so a symbol that reaches further out needs a larger margin here.
    const double margin = m * 0.1 + 8;
    return QRectF(rect.center().x() - m / 2, rect.center().y() - m / 2, m, m)
        .adjusted(-margin, -margin, margin, margin);
}

void paintWeatherIcon(QPainter &p, const QRectF &rect, int condition, qint64 time)
{
    const double m = std::min(rect.width(), rect.height());
    // The largest square in the middle of the rectangle; a wide or tall one does not stretch the
    // symbol. weatherIconBounds uses the same square.
    const QRectF S(rect.center().x() - m / 2, rect.center().y() - m / 2, m, m);
    const double t = double(time);
    const QColor c1(250, 252, 255), c2(205, 214, 224), c3(120, 132, 148), c4(84, 92, 110);
    const QRectF C(S.left() + m * 0.08, S.top() + m * 0.22, m * 0.84, m * 0.5);
    const auto pen = [](const QColor &color, double width) {
        QPen pen(color, width);
        pen.setCapStyle(Qt::RoundCap);
        return pen;
    };
    // The opacity on entry may be that of a fading card, so every fade below multiplies it instead
    // of replacing it.
    const double base = p.opacity();
    const auto drops = [&] {
        for (int i = 0; i < 4; ++i) {
            // Each drop runs from 0 to 1 in 900 ms, a good quarter behind its neighbour. At t =
            // 450 the second is at 680 / 900 = 0.76 and its opacity at 1 - 0.8 * 0.76 = 0.4.
            const double q = std::fmod((t + 230 * i) / 900, 1);
            p.setOpacity(base * (1 - 0.8 * q));
            const QPointF a(S.left() + (0.25 + 0.16 * i) * m, S.top() + (0.7 + 0.16 * q) * m);
            paintStreak(p, a, a + QPointF(-m * 0.04, m * 0.09), QColor(110, 190, 255), m * 0.035);
        }
        // Back to the entry value, or a bolt drawn next would take the last drop's faintness.
        p.setOpacity(base);
    };
    p.save();
    using W = WeatherCondition;
    switch (condition >= 0 && condition <= 8 ? W(condition) : W::ClearNight) {
    case W::Sunny:
        paintSun(p, S.center(), m * 0.24, time);
        break;
    case W::PartlyCloudy:
        // Sun first, so that the cloud covers part of it.
        paintSun(p, S.center() + QPointF(m * 0.12, -m * 0.12), m * 0.19, time);
        paintCloud(p, C.translated(-m * 0.04, m * 0.1), c1, c2);
        break;
    case W::Cloudy:
        paintCloud(p, C.adjusted(m * 0.15, -m * 0.1, m * 0.05, -m * 0.15), c2, c3);
        paintCloud(p, C.translated(-m * 0.04, m * 0.1), c1, c2);
        break;
    case W::Rain:
    case W::Thunderstorm:
        paintCloud(p, C.translated(0, -m * 0.04), c2, c4);
        drops();
        if (condition == int(W::Thunderstorm)) {
            const double x0 = S.left() + 0.48 * m, y0 = S.top() + 0.58 * m;
            QPolygonF bolt;
            bolt << QPointF(x0, y0) << QPointF(x0 - 0.1 * m, y0 + 0.2 * m) << QPointF(x0 - 0.01 * m, y0 + 0.2 * m)
                 << QPointF(x0 - 0.07 * m, y0 + 0.36 * m) << QPointF(x0 + 0.1 * m, y0 + 0.13 * m)
                 << QPointF(x0 + 0.01 * m, y0 + 0.13 * m) << QPointF(x0 + 0.06 * m, y0);
            p.setPen(Qt::NoPen);
            // Dims for the first 8% of every 2.4 seconds, about 190 ms.
            p.setBrush(QColor(255, 214, 50, std::fmod(t / 2400, 1) < 0.08 ? 120 : 255));
            p.drawPolygon(bolt, Qt::OddEvenFill);
        }
        break;
    case W::Showers:
        paintSun(p, S.center() + QPointF(m * 0.16, -m * 0.2), m * 0.15, time);
        paintCloud(p, C.translated(0, -m * 0.04), c1, c2);
        drops();
        break;
    case W::Snow:
        paintCloud(p, C.translated(0, -m * 0.04), c1, c2);
        p.setPen(pen(c1, m * 0.025));
        for (int i = 0; i < 4; ++i) {
            const double q = std::fmod((t + 450 * i) / 1800, 1);
            p.setOpacity(base * (1 - 0.7 * q));
            const QPointF c(S.left() + (0.24 + 0.17 * i) * m, S.top() + (0.72 + 0.18 * q) * m);
            // Three lines through one centre, 60 degrees apart, make the six arms of a flake.
            for (double a : {0.0, 60.0, 120.0}) {
                const QPointF d(std::cos(a * M_PI / 180) * m * 0.04, std::sin(a * M_PI / 180) * m * 0.04);
                p.drawLine(c - d, c + d);
            }
        }
        p.setOpacity(base);
        break;
    case W::Fog:
        paintCloud(p, C.translated(0, -m * 0.08), c1, c2);
        p.setPen(pen(QColor(225, 230, 236), m * 0.05));
        for (int i = 0; i < 3; ++i) {
            // The line's number shifts the phase, so the three sway one after another. s is added
            // to both ends, which moves a line without changing its length.
            const double s = std::sin(i + t / 900) * m * 0.04;
            const double y = S.top() + (0.7 + 0.1 * i) * m;
            p.drawLine(QPointF(S.left() + (0.14 + 0.05 * i) * m + s, y),
                       QPointF(S.right() - (0.14 + 0.05 * (2 - i)) * m + s, y));
        }
        break;
    case W::Windy: {
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(c1, m * 0.045));
        for (int i = 0; i < 3; ++i) {
            const double s = std::sin(1.7 * i + t / 700) * m * 0.03;
            const double y = S.top() + (0.32 + 0.17 * i) * m;
            const double o = m * 0.14, v = i == 1 ? 0.62 : 0.48;
            QPainterPath gust(QPointF(S.left() + o + s, y));
            gust.lineTo(S.left() + o + v * m + s, y);
            // The circle's lowest point is the end of the straight line, and -90 degrees is where
            // the arc begins, so the two join. From there it curls 270 degrees counter-clockwise,
            // up and back over the line.
            gust.arcTo(QRectF(S.left() + o + v * m + s - m * 0.07, y - o, o, o), -90, 270);
            p.drawPath(gust);
        }
        break;
    }
    case W::ClearNight: {
        const double R = m * 0.26;
        // A crescent is cut once per place and thread (a board shows a few); cutting it took half of
        // the icon's time.
        struct Crescent
        {
            double x, y, r;
            QPainterPath path;
        };
        thread_local std::vector<Crescent> cut;
        const QPointF c = S.center();
        // The path holds absolute coordinates, so the place has to match as well as the radius.
        auto kept = std::find_if(cut.begin(), cut.end(),
                                 [&](const Crescent &k) { return k.x == c.x() && k.y == c.y() && k.r == R; });
        if (kept == cut.end()) {
            QPainterPath moon;
            moon.addEllipse(c, R, R);
            QPainterPath bite;
            // The circle taken away lies up and to the right, which leaves the crescent at the
            // lower left.
            bite.addEllipse(c + QPointF(R * 0.55, -R * 0.35), R * 0.9, R * 0.9);
            if (cut.size() >= 16)
                cut.erase(cut.begin());
            cut.push_back({c.x(), c.y(), R, moon.subtracted(bite)});
            kept = cut.end() - 1;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 236, 180));
        p.drawPath(kept->path);
        // Left and right stars stand high and the middle one low. Alpha swings between 30 and 250,
        // inside the range a colour allows.
        for (int f = 0; f < 3; ++f)
            disc(p, QPointF(S.left() + (0.18 + 0.3 * f) * m, S.top() + (0.2 + 0.62 * (f % 2)) * m), m * 0.022,
                 QColor(255, 255, 255, int(std::sin(2 * f + t / 500) * 110 + 140)));
        break;
    }
    }
    p.restore();
}

// ---------------------------------------------------------------- the board

void WeatherBoard::paintForecast(QPainter &p, const QRectF &rect, qint64 t, const City &city) const
{
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A card over the whole picture has nothing to clip, and unclipped its kept pictures go on on all cores.
    if (!weatherlayers::coversDevice(p, rect))
        p.setClipRect(rect, Qt::IntersectClip);
    // Any layout other than strip and box is painted as the whole board. The map does not come
    // this way, as paint handles it first.
    if (layout == int(WeatherLayout::Strip))
        paintStrip(p, *this, rect, t, city);
    else if (layout == int(WeatherLayout::Box))
        paintBox(p, *this, rect, t, city);
    else
        paintWhole(p, *this, rect, t, city);
    p.restore();
}

void WeatherBoard::paint(QPainter &p, const QRectF &rect, qint64 t, int cityIndex) const
{
    if (rect.isEmpty())
        return;
    if (layout == int(WeatherLayout::Map)) {
        paintMap(p, rect, t);
        return;
    }
    const QList<City> list = cities.isEmpty() ? QList<City>{newCity(tr("Yerevan"))} : cities;
    const int n = int(list.size());
    // A city index of zero or more holds the board on that city, the last one if the index is too
    // large. Held or single cities get no fade, dots or progress bar; a negative index lets the
    // cities take turns.
    if (cityIndex >= 0 || n == 1) {
        paintForecast(p, rect, t, list.at(std::min(std::max(cityIndex, 0), n - 1)));
        return;
    }
    // At least one second, so that the divisions below do not meet zero.
    const qint64 P = qint64(std::max(seconds, 1)) * 1000;
    // With three cities of 8 seconds each, t = 17000 gives city 17000 / 8000 = 2 and a phase of
    // 1000. t must not be negative, or the index would be too.
    const int k = int((t / P) % n);
    const qint64 phase = t % P;
    if (phase >= kFadeMs) {
        paintForecast(p, rect, t, list.at(k));
    } else {
        // The previous city stays at full strength beneath while the new one rises over it. Adding
        // n keeps the index valid for the first city, which follows the last one, at t = 0 as
        // well.
        paintForecast(p, rect, t, list.at((k - 1 + n) % n));
        p.save();
        // Half way at 350 ms. An opacity below 1 makes paintWhole draw the new card directly
        // instead of from kept pictures.
        p.setOpacity(p.opacity() * double(phase) / kFadeMs);
        paintForecast(p, rect, t, list.at(k));
        p.restore();
    }
    const double W = rect.width(), H = rect.height();
    const double r = H * 0.006, s = H * 0.02;
    // Counted back from the right edge, so the last dot keeps its place however many cities there
    // are.
    double x0 = rect.right() - W * 0.06 - (n - 1) * s, y0 = rect.top() + H * 0.06;
    if (layout == int(WeatherLayout::Strip)) {
        x0 = rect.right() - W * 0.05 - (n - 1) * s - r;
        // 0.74 H, that is 0.02 H above the strip's top edge at 0.76 H.
        y0 = rect.top() + H * 0.93 - H * 0.15 - 2 * H * 0.02;
    } else if (layout == int(WeatherLayout::Box)) {
        x0 = rect.right() - W * 0.05 - (n - 1) * s - r;
        // 0.022 H below the box, which ends at 0.28 H.
        y0 = rect.top() + H * 0.06 + H * 0.22 + H * 0.022;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < n; ++i)
        disc(p, QPointF(x0 + i * s, y0), i == k ? 1.3 * r : r, i == k ? accent : QColor(255, 255, 255, 110));
    if (layout == int(WeatherLayout::WholeBoard)) {
        const QRectF track(rect.left() + W * 0.06, rect.top() + H * 0.955, W * 0.88, std::max(H * 0.004, 2.0));
        p.fillRect(track, QColor(255, 255, 255, 40));
        // Fills in step with the city's time: a phase of 1000 out of 8000 covers an eighth of the
        // track. It starts again at zero with each city.
        p.fillRect(QRectF(track.topLeft(), QSizeF(W * 0.88 * double(phase) / double(P), track.height())), accent);
    }
    p.restore();
}
