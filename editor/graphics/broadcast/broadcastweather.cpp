// The weather board: cities on glass cards with animated sky symbols.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastpainters.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace editor {

namespace {

// Eight cities fill the largest grid laid out below, four columns by two rows.
constexpr int kMaxCities = 8;

// Plain substring search that respects case, so the caller lower-cases the text and the words must
// be in lower case.
bool containsAny(const QString &text, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words)
        if (text.contains(QString::fromUtf16(w)))
            return true;
    return false;
}

} // namespace

// The first group that matches wins, so the order of the tests carries meaning: "thunderstorm with
// rain" is 5, not 3, and "rain and snow" is 4. Text with no known word, empty text included, gives
// 0, which skyIcon draws as a plain sun.
int weatherSkyKind(const QString &text)
{
    const QString t = text.toLower();
    // Must come before the cloud test: the Armenian word for thunder begins with the Armenian word
    // for cloud, so a storm would otherwise turn into kind 2.
    if (containsAny(t, {u"storm", u"thunder", u"ամպրոպ", u"гроз"}))
        return 5;
    if (containsAny(t, {u"snow", u"ձյուն", u"снег"}))
        return 4;
    if (containsAny(t, {u"rain", u"shower", u"անձրև", u"дожд", u"ливень"}))
        return 3;
    if (containsAny(t, {u"fog", u"mist", u"մառախուղ", u"туман"}))
        return 6;
    // Must come before the cloud test too, since "partly cloudy" also contains "cloud".
    if (containsAny(t, {u"partly", u"մասամբ", u"перемен", u"переменн"}))
        return 1;
    if (containsAny(t, {u"cloud", u"overcast", u"ամպ", u"облач", u"пасмур"}))
        return 2;
    return 0;
}

void BroadcastCtx::sun(const QPointF &centre, double radius) const
{
    QPainter &p = *painter;
    p.save();
    p.translate(centre);
    // The rays turn 20 degrees per unit of t; the disc, drawn after the restore, does not turn.
    p.rotate(20 * t);
    p.setPen(QPen(QColor(255, 196, 40), 0.16 * radius, Qt::SolidLine, Qt::RoundCap));
    // Eight steps of 45 degrees make the full circle. With its round cap a ray starts at about
    // 1.17 radii, which leaves a gap around the disc.
    for (int i = 0; i < 8; ++i) {
        p.drawLine(QPointF(0, -1.25 * radius), QPointF(0, -1.6 * radius));
        p.rotate(45);
    }
    p.restore();
    p.save();
    p.setPen(Qt::NoPen);
    // The translation has been undone by now, so the gradient and the ellipse both take the centre
    // in the caller's coordinates.
    QRadialGradient g(centre, radius);
    g.setColorAt(0, QColor(255, 230, 120));
    g.setColorAt(1, QColor(255, 170, 20));
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

namespace {

// The cloud's outline at a place and size, simplified once: cards stand still after their entrance.
QPainterPath cloudPath(double x, double y, double c)
{
    struct Kept
    {
        // A size of -1 marks an unused slot, so a real cloud does not match it.
        double x = 0, y = 0, c = -1;
        QPainterPath path;
    };
    // Each thread has its own slots, because icons are painted from pool threads as well as from
    // the frame's thread; no lock is needed.
    thread_local std::array<Kept, 8> kept;
    thread_local size_t next = 0;
    // The comparison is exact on purpose: a card still rising has a new y in each frame and gets a
    // new outline, while a resting card finds its old one.
    for (const Kept &k : kept)
        if (k.x == x && k.y == y && k.c == c)
            return k.path;
    QPainterPath path;
    path.addEllipse(QPointF(x - 0.55 * c, y + 0.1 * c), 0.55 * c, 0.45 * c);
    path.addEllipse(QPointF(x, y - 0.2 * c), 0.62 * c, 0.6 * c);
    path.addEllipse(QPointF(x + 0.6 * c, y + 0.12 * c), 0.5 * c, 0.42 * c);
    path.addRoundedRect(QRectF(x - 1.05 * c, y + 0.05 * c, 2.1 * c, 0.5 * c), 0.25 * c, 0.25 * c);
    // Set before simplified(), so that the overlapping ellipses and the bar merge into one shape;
    // the default odd-even rule would cut holes where two of them overlap.
    path.setFillRule(Qt::WindingFill);
    // Slots are reused in turn, the oldest first.
    Kept &k = kept[next++ % kept.size()];
    k = {x, y, c, path.simplified()};
    return k.path;
}

} // namespace

// Sets only the brush and leaves it changed. The caller must have switched the pen off, or the
// cloud gets an outline, and must restore the painter; skyIcon does both.
void BroadcastCtx::cloud(const QPointF &centre, double c, const QColor &colour) const
{
    painter->setBrush(colour);
    painter->drawPath(cloudPath(centre.x(), centre.y(), c));
}

void BroadcastCtx::skyIcon(const QPointF &P, double size, int sky) const
{
    QPainter &p = *painter;
    p.save();
    p.setPen(Qt::NoPen);
    // All measures below are fractions of the half size q, so an icon scales as a whole around P.
    const double q = size / 2;
    switch (sky) {
    case 1:
        sun(QPointF(P.x() + 0.3 * q, P.y() - 0.3 * q), 0.42 * q);
        cloud(QPointF(P.x() - 0.1 * q, P.y() + 0.15 * q), 0.62 * q, QColor(240, 244, 250));
        break;
    case 2:
        cloud(P, 0.75 * q, QColor(225, 230, 240));
        break;
    case 3:
    case 4:
    case 5: {
        cloud(QPointF(P.x(), P.y() - 0.2 * q), 0.7 * q, sky == 5 ? QColor(150, 158, 175) : QColor(205, 212, 225));
        // Snow falls at 0.6 cycles per unit of t, rain and storm at 1.6.
        const double v = sky == 4 ? 0.6 : 1.6;
        for (int j = 0; j < 4; ++j) {
            // Each drop loops from 0 to 1, set off by 0.27 from its neighbour so that they do not
            // fall in line. In rain at t = 0.5, drop 1 has 0.8 + 0.27 = 1.07, which wraps to 0.07:
            // it has just started again at the top.
            const double f = std::fmod(v * t + 0.27 * j, 1.0);
            const double x = P.x() - 0.5 * q + 0.33 * q * j;
            const double y = P.y() + 0.35 * q + 0.6 * q * f;
            if (sky == 4) {
                p.setBrush(Qt::white);
                p.drawEllipse(QPointF(x, y), 0.07 * q, 0.07 * q);
            } else {
                p.setPen(QPen(QColor(110, 180, 255), 0.07 * q, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(x, y), QPointF(x - 0.08 * q, y + 0.2 * q));
                p.setPen(Qt::NoPen);
            }
        }
        // The bolt shows for the first 0.25 of every 2.4 units of t. The phase depends on t alone,
        // so all storm cards flash together.
        if (sky == 5 && std::fmod(t, 2.4) < 0.25) {
            QPainterPath bolt;
            bolt.moveTo(P.x() + 0.05 * q, P.y() + 0.15 * q);
            bolt.lineTo(P.x() - 0.2 * q, P.y() + 0.55 * q);
            bolt.lineTo(P.x(), P.y() + 0.55 * q);
            bolt.lineTo(P.x() - 0.15 * q, P.y() + 0.95 * q);
            bolt.lineTo(P.x() + 0.25 * q, P.y() + 0.42 * q);
            bolt.lineTo(P.x() + 0.05 * q, P.y() + 0.42 * q);
            bolt.closeSubpath();
            p.fillPath(bolt, QColor(255, 220, 60));
        }
        break;
    }
    case 6:
        for (int j = 0; j < 4; ++j) {
            p.setPen(QPen(QColor(220, 225, 235, 200), 0.12 * q, Qt::SolidLine, Qt::RoundCap));
            const double y = P.y() - 0.45 * q + 0.3 * q * j;
            // The bars sway sideways by at most 0.12 q, each one radian of phase after the bar
            // above it.
            const double d = std::sin(1.2 * t + j) * 0.12 * q;
            p.drawLine(QPointF(P.x() - 0.7 * q + d, y), QPointF(P.x() + 0.7 * q + d, y));
        }
        break;
    default:
        sun(P, 0.55 * q);
        break;
    }
    p.restore();
}

void paintWeatherMap(const BroadcastCtx &c)
{
    QPainter &p = *c.painter;
    const double s = c.scale;
    // Stays at 1 until half a unit remains, then falls to 0: with 0.25 remaining it is 0.5. Taking
    // the smaller of this and an entrance value lets the exit win if the two overlap.
    const double out = broadcastClamp01(2 * c.remaining);
    c.fullFrameBackdrop();
    c.boardTitle(std::min(out, broadcastOut3(c.t / 0.6)));
    QStringList cities;
    for (int i = 3; i <= c.lines.size() && cities.size() < kMaxCities; ++i)
        if (!c.line(i).isEmpty())
            cities.append(c.line(i));
    const int n = int(cities.size());
    // The backdrop and title stay even without cities. Going on would divide by zero, as the
    // column count would be 0.
    if (n == 0)
        return;
    // Up to three cities share one row, four make two by two, and five or more use four columns.
    // The row count rounds up: five cities give (5 + 3) / 4 = 2 rows.
    const int m = n <= 3 ? n : n == 4 ? 2 : 4;
    const int l = (n + m - 1) / m;
    const QRectF area(c.safe.left(), c.safe.top() + 200 * s, c.safe.width(), c.safe.height() - 220 * s);
    const double g = 24 * s;
    const double cw = (area.width() - (m - 1) * g) / m;
    // A card is at most slightly taller than wide, and shorter when the rows must share the
    // height.
    const double ch = std::min(1.05 * cw, (area.height() - (l - 1) * g) / l);
    static const QRegularExpression degrees(QStringLiteral("[-+\u2212]?\\d+"));
    // Entrance progress of card i: it begins at t = 0.45 + 0.12 i and takes 0.55, so card 7 runs
    // from 1.29 to 1.84. Every pass below skips cards at 0 or less, and all must use this same
    // test.
    const auto rise = [&](int i) { return broadcastOut3((c.t - (0.45 + 0.12 * i)) / 0.55); };
    // Cards fill row by row: with four columns, card 5 is in column 1 of row 1. At progress 0 a
    // card sits 50 scaled units below its place.
    const auto cardAt = [&](int i, double pr) {
        return QRectF(area.left() + (cw + g) * (i % m), area.top() + (ch + g) * (i / m) + (1 - pr) * 50 * s, cw, ch);
    };
    // The glass of every card first: a card only ever moves down, away from the cards before it and never
    // nearer the ones after, so no card's words meet another card's glass.
    QList<std::pair<QRectF, double>> cards;
    for (int i = 0; i < n; ++i)
        if (const double pr = rise(i); pr > 0)
            cards.append({cardAt(i, pr), std::min(out, pr)});
    const auto skyAt = [&](const QRectF &card) {
        return QPointF(card.left() + 0.3 * card.width(), card.center().y() + 10 * s);
    };
    const auto skySize = [&](const QRectF &card) { return std::min(0.5 * ch, 0.42 * card.width()); };
    // Only the part after the label is searched, so a city's name cannot choose the sky.
    const auto skyOf = [&](int i) { return weatherSkyKind(splitLabelValue(cities.at(i)).second); };
    // Then, where no card's glass and sky reach another's, each card's glass and sky side by side on
    // threads of Qt's pool, each card's pixels getting the same blends in the same order.
    SideBySideShapes shapes(c);
    QList<QRectF> reach;
    for (const auto &[card, opacity] : cards) {
        // A sky keeps within 1.2 times its half size of its centre (the rain the farthest).
        const double sky = 0.75 * skySize(card) + 2;
        const QPointF at = skyAt(card);
        reach.append(c.glassCardReach(card) | QRectF(at.x() - sky, at.y() - sky, 2 * sky, 2 * sky));
    }
    if (shapes.ok() && broadcastApart(reach)) {
        // i counts cities and k only the cards that have begun to rise, so k moves on only past
        // the skip.
        for (int i = 0, k = 0; i < n; ++i) {
            if (rise(i) <= 0)
                continue;
            const auto [card, opacity] = cards.at(k++);
            // The card's values are copied into the job because they change with each turn of the
            // loop. The context is held by reference, so the jobs must end before this function
            // returns.
            shapes.start([&c, card = card, opacity = opacity, at = skyAt(card), size = skySize(card),
                          sky = skyOf(i)](QPainter &onto) {
                // A copy of the context with its own painter keeps the job off the frame's
                // painter.
                BroadcastCtx on = c;
                on.painter = &onto;
                onto.setOpacity(opacity);
                onto.save();
                on.glassCard(card, 1);
                onto.restore();
                on.skyIcon(at, size, sky);
            });
        }
        // The words below are painted over these pixels, so every card must be finished first.
        for (int k = 0; k < int(cards.size()); ++k)
            shapes.wait(k);
    } else {
        c.glassCards(cards, 1);
        // The skies, shapes only, from a pool thread and before all the words: a sky stays inside its
        // card below the card's name, and came before the card's degrees already, so no pixel changes.
        const auto skies = [&](QPainter &onto) {
            BroadcastCtx on = c;
            on.painter = &onto;
            for (int i = 0; i < n; ++i) {
                const double pr = rise(i);
                if (pr <= 0)
                    continue;
                const QRectF card = cardAt(i, pr);
                onto.setOpacity(std::min(out, pr));
                on.skyIcon(skyAt(card), skySize(card), skyOf(i));
            }
        };
        // When no pool thread takes the job, the same skies are drawn here.
        if (!c.onPoolThread(skies))
            skies(p);
    }
    for (int i = 0; i < n; ++i) {
        const auto [name, rest] = splitLabelValue(cities.at(i));
        const double pr = rise(i);
        if (pr <= 0)
            continue;
        const QRectF card = cardAt(i, pr);
        // The same opacity as the card's glass, so words and glass fade together.
        p.setOpacity(std::min(out, pr));
        c.textInRect(QRectF(card.left() + 22 * s, card.top() + 14 * s, card.width() - 44 * s, 52 * s),
                     Qt::AlignLeft | Qt::AlignVCenter, name, 38, 700, broadcastPaper, true);
        auto it = degrees.globalMatch(rest);
        QStringList temps;
        while (it.hasNext() && temps.size() < 2)
            temps.append(it.next().captured(0).replace(QChar(0x2212), QLatin1Char('-')));
        const double half = card.width() / 2 - 22 * s;
        if (!temps.isEmpty())
            c.textInRect(QRectF(card.center().x(), card.center().y() - 60 * s, half, 100 * s),
                         Qt::AlignRight | Qt::AlignVCenter, temps.at(0) + QStringLiteral("\u00b0"), 84, 900,
                         broadcastPaper, true);
        if (temps.size() > 1)
            c.textInRect(QRectF(card.center().x(), card.center().y() + 40 * s, half, 50 * s),
                         Qt::AlignRight | Qt::AlignVCenter, temps.at(1) + QStringLiteral("\u00b0"), 40, 600,
                         QColor(170, 200, 240), true);
    }
    // The loop leaves the last card's opacity on the painter.
    p.setOpacity(1);
}

} // namespace editor
