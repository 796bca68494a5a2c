/*
 * Reads, writes and paints the news strap: a label tag, a headline bar, a running band, a clock
 * box and a logo box or globe. fromJson() turns a prefixed JSON string into a NewsStrap with
 * clamped values, and toJson() writes the same form. paintNewsStrap() works out each frame from
 * the strap, the rectangle and the times passed in, so frames can be drawn in any order. Colours
 * come from strapPalette(), and the helpers above the painter draw the glossy fills, the passing
 * sheen and the globe.
 */
#include "studio/graphics/titles/newsstrap.h"
#include "studio/engine/gfx/gfxframetime.h"

#include "common/fontfallback.h"
#include "studio/graphics/cgtextcache.h"
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The last part of the entrance, the text fade, ends at 760 + 440 = 1200 ms. The exit plays back
// from this point at most, and the repeating effects count their time from it.
constexpr double kResumeCapMs = 1200;
constexpr double kCrawlStartMs = 900;
const QColor kW(250, 250, 250);
const QColor kD(18, 22, 30);
const QString kSans = QStringLiteral("Segoe UI");
// Marks a string as strap data. fromJson() returns a default strap for text without it.
const QLatin1String kPrefix("ns|");

enum class LabelShape { Slanted, RoundedTop, Rectangle };

// strapPalette() fills this by position, so changing the order of the fields would silently swap
// colours.
struct StrapPalette
{
    QColor labelFill, labelText, barFill, headlineText, bandFill, bandText, logoFill, logoText, rules;
    LabelShape shape = LabelShape::Slanted;
    bool barStripes = false;
    bool globe = false;
    bool labelGradient = false;
};

// Indexed by design number. The macro only marks the names for translation; newsStrapDesignName()
// translates them under the same context.
constexpr const char *kDesignNames[NewsStrap::kDesignCount] = {
    QT_TRANSLATE_NOOP("TitlesWindow", "Breaking news"), QT_TRANSLATE_NOOP("TitlesWindow", "Night desk"),
    QT_TRANSLATE_NOOP("TitlesWindow", "Headlines"), QT_TRANSLATE_NOOP("TitlesWindow", "World"),
    QT_TRANSLATE_NOOP("TitlesWindow", "Sports desk"), QT_TRANSLATE_NOOP("TitlesWindow", "Business gold"),
    QT_TRANSLATE_NOOP("TitlesWindow", "Blue bulletin"), QT_TRANSLATE_NOOP("TitlesWindow", "Special report")};

// The accent colour a takes a different role in each design: the label in most, the bar in design
// 2. Designs 5 and 6 use fixed colours and ignore it. Design 0 and any unknown number take the
// default branch.
StrapPalette strapPalette(int design, const QColor &a)
{
    using S = LabelShape;
    StrapPalette p;
    switch (design) {
    case 1: p = {a, kW, QColor(14, 22, 42), kW, QColor(244, 244, 246), kD, QColor(8, 12, 22), kW, a, S::RoundedTop}; break;
    case 2:
        p = {QColor(16, 16, 20), kW, a, kW, QColor(14, 14, 18), kW, QColor(16, 16, 20), kW, kW, S::Rectangle};
        p.barStripes = true;
        break;
    case 3:
        p = {a, kW, QColor(24, 24, 30), kW, QColor(12, 12, 16), kW, QColor(24, 24, 30), kW, a, S::Slanted};
        p.globe = true;
        break;
    case 4: {
        const QColor navy(12, 32, 74);
        p = {a, kW, kW, QColor(12, 30, 64), navy, kW, a, kW, navy, S::RoundedTop};
        break;
    }
    case 5: {
        const QColor gold(214, 178, 98);
        const QColor dark(16, 16, 18);
        p = {gold, QColor(10, 10, 12), dark, kW, QColor(10, 10, 12), gold, dark, gold, gold, S::Rectangle};
        break;
    }
    case 6: {
        const QColor blue(0, 94, 184);
        p = {blue, kW, kW, QColor(10, 30, 60), blue, kW, blue, kW, blue, S::Slanted};
        break;
    }
    case 7: {
        const QColor plum(26, 16, 42);
        p = {a, kW, plum, kW, a, kW, plum, kW, QColor(190, 40, 160), S::RoundedTop};
        p.labelGradient = true;
        break;
    }
    default: p = {a, kW, kW, kD, a, kW, kW, kD, a, S::Slanted}; break;
    }
    return p;
}

QFont strapFont(double px, int weight, bool italic = false)
{
    return designFont(kSans, px, weight, italic);
}

QFont shrunkTo(const QFont &font, const QString &text, double room)
{
    return fitFontToWidth(font, text, room);
}

// A line of the clock box, at the size its longest digits fit the line's box.
void clockLine(QPainter &painter, const QRectF &box, const QFont &font, const QString &text)
{
    // Fitting the widest digits instead of the current ones keeps the size steady as the time
    // changes. 12 % of the width stays free.
    painter.setFont(fitFontToBox(font, withWidestDigits(text, font), box.size() - QSizeF(0.12 * box.width(), 0)));
    painter.drawText(box, Qt::AlignCenter, text);
}

double out(double q) { return easeOutCubic(q); }

// Fills a path with a vertical gradient that changes quickly around the middle, then adds a bright
// strip on top and a dark one below.
void glossy(QPainter &painter, const QPainterPath &path, const QColor &c)
{
    const QRectF b = path.boundingRect();
    // Parts that grow in start with no width, and there is nothing to paint yet.
    if (b.isEmpty())
        return;
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    // A nearly white colour has little room to get lighter, so it runs from white down to slightly
    // darker shades.
    const bool light = c.lightness() > 200;
    if (!light) {
        g.setColorAt(0, c.lighter(150));
        g.setColorAt(0.47, c.lighter(112));
        g.setColorAt(0.53, c);
        g.setColorAt(1, c.darker(145));
    } else {
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.47, c);
        g.setColorAt(0.53, c.darker(104));
        g.setColorAt(1, c.darker(118));
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawPath(path);
    // The strips are plain rectangles. Clipping them to the path makes them follow slanted and
    // rounded outlines, and restore() drops the clip again.
    painter.setClipPath(path, Qt::IntersectClip);
    // At least one pixel high, so the edge stays visible on small straps.
    painter.fillRect(QRectF(b.left(), b.top(), b.width(), std::max(1.0, 0.05 * b.height())),
                     QColor(255, 255, 255, light ? 255 : 110));
    const double shade = std::max(1.0, 0.04 * b.height());
    painter.fillRect(QRectF(b.left(), b.bottom() - shade, b.width(), shade), QColor(0, 0, 0, 70));
    painter.restore();
}

QPainterPath rectPath(const QRectF &r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
}

// Draws a slanted band of light at progress a across the path.
void sheen(QPainter &painter, const QPainterPath &path, double a, double strength)
{
    // Progress outside 0 to 1 draws nothing. Callers depend on this and pass negative values
    // during the pause between two passes.
    if (!(a > 0 && a < 1))
        return;
    const QRectF b = path.boundingRect();
    const double h = b.height();
    // The travel starts and ends outside the path. For a path 400 wide and 100 high the centre
    // runs from 140 before the left edge to 140 past the right one, while the band reaches 120
    // from its centre, so it neither pops in nor out.
    const double centre = b.left() - 1.4 * h + (b.width() + 2.8 * h) * a;
    const double half = 0.7 * h;
    QPolygonF band({QPointF(centre - half + 0.5 * h, b.top()), QPointF(centre + half + 0.5 * h, b.top()),
                    QPointF(centre + half - 0.5 * h, b.bottom()), QPointF(centre - half - 0.5 * h, b.bottom())});
    QLinearGradient g(QPointF(centre - half, 0), QPointF(centre + half, 0));
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(0.5, QColor(255, 255, 255, int(std::lround(120 * strength))));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawPolygon(band);
    painter.restore();
}

// The globe with its meridians turned by u (a sixth of a turn repeats).
void drawGlobe(QPainter &painter, const QPointF &c, double r, double u, const QColor &rule)
{
    // The bright centre lies up and to the left, as does the highlight painted last, so both
    // suggest one light source.
    QRadialGradient g(c + QPointF(-0.35 * r, -0.4 * r), 1.4 * r);
    g.setColorAt(0, QColor(90, 170, 255));
    g.setColorAt(0.6, QColor(18, 70, 160));
    g.setColorAt(1, QColor(6, 20, 60));
    painter.save();
    painter.setBrush(g);
    painter.setPen(QPen(rule, 0.08 * r));
    painter.drawEllipse(c, r, r);
    QPainterPath inner;
    inner.addEllipse(c, 0.97 * r, 0.97 * r);
    painter.setClipPath(inner, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(200, 230, 255, 150), std::max(1.0, 0.035 * r)));
    for (int i = 0; i < 6; ++i)
        painter.drawEllipse(c, std::abs(std::cos((i / 6.0 + u) * M_PI)) * r, r);
    for (double f : {0.0, 0.38, -0.38, 0.76, -0.76}) {
        const double y = c.y() + f * r;
        // Half the chord at this height, so the line ends on the rim. With r = 100 and f = 0.76 it
        // is about 65.
        const double half = std::sqrt(std::max(0.0, r * r - f * r * f * r));
        painter.drawLine(QPointF(c.x() - half, y), QPointF(c.x() + half, y));
    }
    QRadialGradient hi(c + QPointF(-0.4 * r, -0.45 * r), 0.9 * r);
    hi.setColorAt(0, QColor(255, 255, 255, 110));
    hi.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hi);
    painter.drawEllipse(c, r, r);
    painter.restore();
}

// The turning globe from kept pictures, one per step of its repeating sixth
// of a turn (a step lasts 17 ms, under a frame).
void globe(QPainter &painter, const QPointF &c, double r, double elapsed, const QColor &rule)
{
    constexpr int kSteps = 40;
    // One turn takes 4000 ms and has 240 steps, of which 40 differ. At 1000 ms the step is 60 % 40
    // = 20, so u is 1/12.
    const int step = int(std::floor(std::fmod(elapsed / 4000, 1.0) * 6 * kSteps)) % kSteps;
    const double u = step / double(kSteps) / 6;
    // Leaves room for the outer half of the rim's pen, 0.04 of r, plus two pixels.
    const double pad = 0.05 * r + 2;
    const QRectF box(c.x() - r - pad, c.y() - r - pad, 2 * (r + pad), 2 * (r + pad));
    // The key must name everything that changes the picture: size, rim colour and step. The
    // position is left out because the box carries it.
    const QString key = QStringLiteral("globe|%1|%2|%3").arg(r).arg(rule.rgba()).arg(step);
    // If no kept picture could be painted, the globe is drawn directly.
    if (!paintKeptPicture(&painter, box, key, 1, [&](QPainter &p) { drawGlobe(p, c, r, u, rule); }))
        drawGlobe(painter, c, r, u, rule);
}

// Turns line breaks, tabs and runs of spaces into single spaces, since the running band is one
// line.
QString singleSpaced(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return QString(text).replace(spaces, QStringLiteral(" ")).trimmed();
}

} // namespace

NewsStrap NewsStrap::fromJson(const QString &text, const QColor &accent)
{
    NewsStrap s;
    // An invalid colour leaves the strap's default accent in place.
    if (accent.isValid())
        s.accent = accent;
    if (!text.startsWith(kPrefix))
        return s;
    // Broken JSON gives an empty object, so the code below runs on its fallback values instead of
    // failing.
    const QJsonObject o = QJsonDocument::fromJson(text.mid(kPrefix.size()).toUtf8()).object();
    s.design = std::clamp(o.value(QLatin1String("s")).toInt(0), 0, kDesignCount - 1);
    // A missing label keeps the default, while an empty one that is present replaces it, so a user
    // can blank the label. The channel and the live text work the same way.
    if (o.contains(QLatin1String("label")))
        s.label = o.value(QLatin1String("label")).toString().left(kMaxText);
    for (const QJsonValue &v : o.value(QLatin1String("lines")).toArray()) {
        const QString line = v.toString().trimmed().left(kMaxText);
        // Blank lines are dropped, so the headline rotation never stops on an empty bar.
        if (!line.isEmpty())
            s.lines << line;
    }
    s.ticker = o.value(QLatin1String("ticker")).toString().left(kMaxRunningText);
    if (o.contains(QLatin1String("channel")))
        s.channel = o.value(QLatin1String("channel")).toString().left(kMaxText);
    s.logo = o.value(QLatin1String("logo")).toString();
    if (o.contains(QLatin1String("live")))
        s.live = o.value(QLatin1String("live")).toString().left(kMaxText);
    s.clock = o.value(QLatin1String("clock")).toBool(true);
    s.date = o.value(QLatin1String("date")).toBool(false);
    // Seconds per headline. The lower limit also keeps the period that paintNewsStrap() divides by
    // above zero: a stored 0 becomes 2.
    s.cycle = std::clamp(o.value(QLatin1String("cycle")).toInt(8), 2, 600);
    s.speed = std::clamp(o.value(QLatin1String("speed")).toInt(100), 20, 400);
    return s;
}

// The accent is not written, because fromJson() receives it separately as a colour.
QString NewsStrap::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("s"), design);
    o.insert(QLatin1String("label"), label);
    o.insert(QLatin1String("lines"), QJsonArray::fromStringList(lines));
    o.insert(QLatin1String("ticker"), ticker);
    o.insert(QLatin1String("channel"), channel);
    o.insert(QLatin1String("logo"), logo);
    o.insert(QLatin1String("live"), live);
    o.insert(QLatin1String("clock"), clock);
    o.insert(QLatin1String("date"), date);
    o.insert(QLatin1String("cycle"), cycle);
    o.insert(QLatin1String("speed"), speed);
    return kPrefix + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString newsStrapDesignName(int design)
{
    return QCoreApplication::translate("TitlesWindow", kDesignNames[std::clamp(design, 0, NewsStrap::kDesignCount - 1)]);
}

// Times are in milliseconds: elapsed counts from the start of the entrance and leave from the
// start of the exit, negative while there is none. A null logo makes the channel name appear
// instead.
void paintNewsStrap(const NewsStrap &strap, QPainter &painter, const QRectF &rect, double elapsed, double leave,
                    const QImage &logo)
{
    if (rect.width() < 20 || rect.height() < 10)
        return;
    double d = elapsed;
    if (leave >= 0) {
        if (leave >= NewsStrap::kLeaveMs)
            return;
        // The exit is the entrance run backwards. Halfway through the leave time, a strap shown
        // for 5000 ms has d = 0.5 * 1200 = 600 and looks as it did 600 ms after its start. Capping
        // elapsed makes the parts move at once, however long the strap was up.
        d = (1 - leave / NewsStrap::kLeaveMs) * std::min(elapsed, kResumeCapMs);
    }
    // Time since the entrance ended. It comes from elapsed and not d, so headline changes and
    // repeated sheens do not run backwards during the exit.
    const double J = std::max(0.0, elapsed - kResumeCapMs);
    const StrapPalette pal = strapPalette(strap.design, strap.accent);
    const double L = rect.left();
    const double T = rect.top();
    const double R = rect.right();
    const double H = rect.height();
    // All sizes scale with the height. With H = 100 the tag covers 0 to 24, the bar 24 to 70 and
    // the band 70 to 96. The logo column w is 90 wide, or 72 for the globe, and the clock box
    // takes 87.4 from the right end of the bar.
    const double t = 0.24 * H;
    const double b = 0.46 * H;
    const double k = 0.26 * H;
    const double w = (pal.globe ? 0.72 : 0.9) * H;
    const bool clockBox = strap.clock || strap.date;
    const double c = clockBox ? 1.9 * b : 0;

    // Progress of each part, staggered by its start time in d: logo, tag, bar, LIVE tag, band,
    // clock and last the text fade f. All depend on d alone, so the exit reverses their order too.
    // The logo's easing overshoots its full size briefly before settling.
    const double logoScale = easeOutBack(clamp01(d / 450));
    const double tagIn = out(clamp01((d - 260) / 450));
    const double v = easeInOutCubic(clamp01((d - 320) / 560));
    const double bandIn = out(clamp01((d - 560) / 450));
    const double clockIn = out(clamp01((d - 720) / 420));
    const double f = clamp01((d - 760) / 440);
    const double liveIn = out(clamp01((d - 520) / 380));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A tenth of the height is allowed around the rectangle, for the logo's overshoot and a LIVE
    // tag that hangs below the globe.
    painter.setClipRect(rect.adjusted(-0.1 * H, -0.1 * H, 0.1 * H, 0.1 * H), Qt::IntersectClip);
    const double rule = std::max(1.0, 0.012 * H);

    if (v > 0) {
        const double y0 = T + t - 0.05 * H;
        const QRectF shadow(L, y0, (R - L) * v, 0.85 * H);
        QLinearGradient g(QPointF(0, y0), QPointF(0, rect.bottom() + 0.08 * H));
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(0.5, QColor(0, 0, 0, int(std::lround(80 * v))));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(shadow, g);
    }

    // Running band.
    if (bandIn > 0) {
        painter.save();
        // The band starts one band height too low. Clipping to its final place makes it rise from
        // its own lower edge instead of showing below the strap.
        painter.setClipRect(QRectF(L + w, T + 0.7 * H, R - L - w, k + 1), Qt::IntersectClip);
        const QRectF band(L + w, T + 0.7 * H + (1 - bandIn) * k, R - L - w, k);
        glossy(painter, rectPath(band), pal.bandFill);
        painter.fillRect(QRectF(band.left(), band.top(), band.width(), rule), pal.rules);
        const QString text = singleSpaced(strap.ticker);
        if (!text.isEmpty()) {
            // The separator is part of the repeated text, so copies laid end to end keep their
            // spacing and g is the full repeat distance.
            const QString run = text + QStringLiteral("     \u25cf     ");
            const QFont font = strapFont(0.56 * k, 600);
            const double g = QFontMetricsF(font).horizontalAdvance(run);
            // Speed 100 moves 2.4 band heights a second, which is 120 pixels for a band of 50.
            // Until the crawl starts the text waits just past the right edge. Using elapsed keeps
            // it moving forward during the exit.
            double x = band.right() - std::max(0.0, elapsed - kCrawlStartMs) * strap.speed / 100.0 * 2.4 * k / 1000;
            if (g > 1 && x < band.left() - g)
                x += std::floor((band.left() - x) / g) * g;
            painter.setFont(font);
            QColor ink = pal.bandText;
            painter.setPen(ink);
            painter.setOpacity(painter.opacity() * f);
            constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
            for (; x < band.right(); x += g) {
                const QRectF copy(x, band.top(), g + 2, band.height());
                if (!paintTextLinePicture(&painter, copy, flags, run, font, ink))
                    painter.drawText(copy, flags, run);
                // A run with almost no width would hardly advance x, and the loop might not end.
                if (g <= 1)
                    break;
            }
        }
        painter.restore();
    }

    // Headline bar.
    if (v > 0) {
        // Grows from the logo column to the right and stops where the clock box begins.
        const QRectF bar(L + w, T + t, (R - c - L - w) * v, b);
        const QPainterPath barPath = rectPath(bar);
        glossy(painter, barPath, pal.barFill);
        if (pal.barStripes) {
            painter.save();
            painter.setClipRect(bar, Qt::IntersectClip);
            painter.setPen(Qt::NoPen);
            const double s = 1.3 * b;
            int n = 0;
            // Starts one tile before the bar and ends one after it, because the lower corners are
            // shifted sideways and would otherwise leave gaps at the ends.
            for (double x = bar.left() - s; x < bar.right() + s; x += s, ++n) {
                // The lower edge shifts by -0.5, 0 or 0.5 of the bar height in turn. Together with
                // the alternating dark and light fill, the pattern repeats every six tiles.
                const double m = ((n % 3) - 1) * 0.5 * b;
                painter.setBrush(n % 2 == 0 ? QColor(0, 0, 0, 40) : QColor(255, 255, 255, 34));
                painter.drawPolygon(QPolygonF({QPointF(x, bar.top()), QPointF(x + 0.9 * s, bar.top()),
                                               QPointF(x + 0.4 * s + m, bar.bottom()),
                                               QPointF(x - 0.3 * s + m, bar.bottom())}));
            }
            painter.restore();
        }
        sheen(painter, barPath, clamp01((d - 700) / 700), 0.8);
        if (J > 0)
            sheen(painter, barPath, (std::fmod(J, 9000) - 8000) / 1000, 0.6);
        painter.fillRect(QRectF(bar.left(), bar.bottom() - rule, bar.width(), rule), pal.rules);
        if (!strap.lines.isEmpty()) {
            painter.save();
            painter.setClipRect(bar, Qt::IntersectClip);
            const QRectF textRect = bar.adjusted(0.35 * b, 0, -0.3 * b, 0);
            const qsizetype count = strap.lines.size();
            qsizetype index = 0;
            double m = 1;
            if (count >= 2) {
                const double P = strap.cycle * 1000.0;
                const qint64 period = qint64(std::floor(J / P));
                index = period % count;
                // In the first period m stays 1, because the first headline comes in with the
                // entrance and has no earlier line to replace.
                if (period >= 1)
                    m = clamp01(std::fmod(J, P) / 450);
            }
            const QFont base = strapFont(0.56 * b, 800);
            // Matches the width of textRect. It follows the growing bar, so a long headline is
            // fitted again until the bar has its full width.
            const double room = bar.width() - 0.65 * b;
            auto headline = [&](qsizetype i, double dy, double alpha) {
                if (alpha <= 0)
                    return;
                painter.save();
                painter.setOpacity(painter.opacity() * std::min(1.0, alpha));
                const QFont font = shrunkTo(base, strap.lines.at(i), std::max(1.0, room));
                const QRectF at = textRect.translated(0, dy);
                constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
                if (!paintTextLinePicture(&painter, at, flags, strap.lines.at(i), font, pal.headlineText)) {
                    painter.setFont(font);
                    painter.setPen(pal.headlineText);
                    painter.drawText(at, flags, strap.lines.at(i));
                }
                painter.restore();
            };
            if (m < 1)
                headline((index + count - 1) % count, -easeInOutCubic(m) * b, 1 - m);
            // Combines the line change with the entrance fade, so both use the same motion: the
            // line rises from one bar height below and is fully opaque once n reaches two thirds.
            const double n = std::min(m, 1.0) * f;
            const double q = 1 - clamp01(n);
            headline(index, q * q * q * b, clamp01(1.5 * n));
            painter.restore();
        }
    }

    // Clock box.
    if (clockBox && clockIn > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * clockIn);
        const QRectF box(R - c, T + t + (1 - clockIn) * 0.4 * b, c, b);
        // The box is dark unless the label and the bar share a fill, which happens only when the
        // accent equals the other fill of the design.
        glossy(painter, rectPath(box), pal.labelFill == pal.barFill ? pal.bandFill : QColor(16, 18, 24));
        painter.fillRect(QRectF(box.left(), box.top(), rule, box.height()), pal.rules);
        // This is the time held for the frame being drawn; the hook in graphicshooks.cpp sets it
        // from its clock around this call.
        const QDateTime now = gfxFrameNow();
        painter.setPen(Qt::white);
        // Time and date together take two lines. Either one alone gets the whole box in a larger
        // size, and the date then goes without its year.
        if (strap.clock && strap.date) {
            clockLine(painter, QRectF(box.left(), box.top() + 0.06 * b, c, 0.54 * b), strapFont(0.4 * b, 700),
                      now.toString(QStringLiteral("HH:mm")));
            painter.setPen(QColor(255, 255, 255, 200));
            clockLine(painter, QRectF(box.left(), box.top() + 0.56 * b, c, 0.36 * b), strapFont(0.25 * b, 600),
                      now.toString(QStringLiteral("dd.MM.yyyy")));
        } else {
            clockLine(painter, box, strapFont(0.5 * b, 700),
                      now.toString(strap.clock ? QStringLiteral("HH:mm") : QStringLiteral("dd.MM")));
        }
        painter.restore();
    }

    // Label tag.
    const QString label = strap.label.trimmed().toUpper();
    // A label of nothing but spaces hides the tag.
    if (tagIn > 0 && !label.isEmpty()) {
        const bool italic = pal.shape == LabelShape::Slanted;
        const QFont font = strapFont(0.66 * t, 900, italic);
        // The text plus 0.55 t of space before it and 0.65 t after it.
        const double full = 1.2 * t + QFontMetricsF(font).horizontalAdvance(label);
        const double x = L + w + (pal.globe ? 0.04 * H : 0);
        const QRectF tag(x, T, full * tagIn, t);
        QPainterPath outline;
        switch (pal.shape) {
        case LabelShape::Slanted:
            outline.addPolygon(QPolygonF({tag.bottomLeft(), tag.topLeft(), tag.topRight(),
                                          QPointF(tag.right() + 0.55 * t, tag.bottom())}));
            outline.closeSubpath();
            break;
        case LabelShape::RoundedTop: {
            const double r = 0.28 * t;
            outline.moveTo(tag.bottomLeft());
            outline.lineTo(tag.left(), tag.top() + r);
            outline.quadTo(tag.topLeft(), QPointF(tag.left() + r, tag.top()));
            outline.lineTo(tag.right() - r, tag.top());
            outline.quadTo(tag.topRight(), QPointF(tag.right(), tag.top() + r));
            outline.lineTo(tag.bottomRight());
            outline.closeSubpath();
            break;
        }
        case LabelShape::Rectangle: outline.addRect(tag); break;
        }
        // glossy() starts from a single colour, so the two-colour label is painted here, with top
        // and bottom strips in the same style. The extra t in their width reaches past the end of
        // the tag, and the clip cuts it off.
        if (pal.labelGradient) {
            QLinearGradient g(tag.topLeft(), tag.topRight());
            g.setColorAt(0, QColor(150, 20, 120));
            g.setColorAt(1, strap.accent);
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(g);
            painter.drawPath(outline);
            painter.setClipPath(outline, Qt::IntersectClip);
            const double hh = std::max(1.0, 0.05 * t);
            painter.fillRect(QRectF(tag.left(), tag.top(), tag.width() + t, hh), QColor(255, 255, 255, 110));
            painter.fillRect(QRectF(tag.left(), tag.bottom() - std::max(1.0, 0.04 * t), tag.width() + t,
                                    std::max(1.0, 0.04 * t)),
                             QColor(0, 0, 0, 70));
            painter.restore();
        } else {
            glossy(painter, outline, pal.labelFill);
        }
        sheen(painter, outline, clamp01((d - 500) / 600), 1);
        if (J > 0)
            sheen(painter, outline, (std::fmod(J + 2500, 6000) - 5200) / 800, 1);
        painter.save();
        // The text is laid out at its final place and size, and the growing outline uncovers it
        // from the left.
        painter.setClipPath(outline, Qt::IntersectClip);
        painter.setFont(font);
        painter.setPen(pal.labelText);
        painter.drawText(QRectF(x + 0.55 * t, T, full, t), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         label);
        painter.restore();
    }

    // Logo box and LIVE tag.
    if (logoScale > 0) {
        const QRectF box(L, T + t, w - 0.02 * H, 0.72 * H);
        const QString live = strap.live.trimmed().toUpper();
        painter.save();
        // Scales about the centre of the box, so it grows in place and not out of the painter's
        // origin.
        painter.translate(box.center());
        painter.scale(logoScale, logoScale);
        painter.translate(-box.center());
        if (pal.globe) {
            globe(painter, box.center(), 0.475 * box.height(), elapsed, pal.rules);
        } else {
            glossy(painter, rectPath(box), pal.logoFill);
            const double edge = std::max(1.0, 0.015 * H);
            painter.fillRect(QRectF(box.right() - edge, box.top(), edge, box.height()), pal.rules);
            // The content starts 8 % below the top of the box. It takes 84 % of the height, or 58
            // % when a LIVE tag needs the space underneath.
            const QRectF content(box.left() + 0.1 * box.width(), box.top() + 0.08 * box.height(), 0.8 * box.width(),
                                 box.height() * (1 - 0.08 - (live.isEmpty() ? 0.08 : 0.34)));
            if (!logo.isNull()) {
                // Fits the logo inside the content area in its own proportions, enlarging a small
                // one as well.
                const QSizeF fitted = QSizeF(logo.size()).scaled(content.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(content.center().x() - fitted.width() / 2,
                                         content.center().y() - fitted.height() / 2, fitted.width(), fitted.height()),
                                  logo);
            } else {
                QString channel = strap.channel.trimmed();
                // This also makes sure that words has at least one entry, which first() needs.
                if (channel.isEmpty())
                    channel = QStringLiteral("TV");
                const QStringList words = channel.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                painter.setPen(pal.logoText);
                const double ch = content.height();
                if (words.size() == 1) {
                    painter.setFont(shrunkTo(strapFont(0.4 * ch, 900), words.first(), content.width()));
                    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, words.first());
                } else {
                    // The first word goes on top in large type, and the remaining words share one
                    // smaller line below it.
                    painter.setFont(shrunkTo(strapFont(0.5 * ch, 900), words.first(), content.width()));
                    painter.drawText(QRectF(content.left(), content.top(), content.width(), 0.62 * ch),
                                     Qt::AlignCenter | Qt::TextSingleLine, words.first());
                    const QString rest = words.mid(1).join(QLatin1Char(' '));
                    painter.setFont(shrunkTo(strapFont(0.3 * ch, 700), rest, content.width()));
                    painter.drawText(QRectF(content.left(), content.top() + 0.58 * ch, content.width(), 0.4 * ch),
                                     Qt::AlignCenter | Qt::TextSingleLine, rest);
                }
            }
        }
        painter.restore();
        // Comes after the restore, so the tag does not take part in the logo's scaling.
        if (!live.isEmpty() && liveIn > 0) {
            const double m = 0.82 * t;
            const QFont font = strapFont(0.62 * m, 900);
            const double full = 1.5 * m + QFontMetricsF(font).horizontalAdvance(live);
            // The tag sits just inside the lower edge of the logo box, but hangs 0.4 of its height
            // below the globe's.
            const QRectF tag(box.center().x() - full / 2, box.bottom() - m * (pal.globe ? 0.6 : 1.12), full, m);
            painter.save();
            // The clip widens from left to right, which uncovers the tag without squeezing its
            // text.
            painter.setClipRect(QRectF(tag.left(), tag.top(), full * liveIn, m), Qt::IntersectClip);
            glossy(painter, rectPath(tag), pal.globe ? strap.accent : QColor(206, 18, 30));
            // The dot pulses once a second between about a tenth of full opacity and full. The
            // clamp keeps a rounded value within the range QColor accepts.
            const int alpha = int(std::lround((0.55 + 0.45 * std::sin(2 * M_PI * elapsed / 1000)) * 255));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, std::clamp(alpha, 0, 255)));
            painter.drawEllipse(QPointF(tag.left() + 0.48 * m, tag.center().y()), 0.17 * m, 0.17 * m);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(tag.left() + 0.8 * m, tag.top(), full, m),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, live);
            painter.restore();
        }
    }
    painter.restore();
}
