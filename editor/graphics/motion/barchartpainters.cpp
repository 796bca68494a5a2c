/*
 * Reads a bar chart's options and data from the clip's text lines and paints one frame of its
 * animation. drawBarCharts leads: it takes the look's defaults, lets the option words change them,
 * fetches the parsed rows, cuts them to what fits, derives the axis and then paints title, grid,
 * bars, labels and legend. Everything that moves is computed from the clip time, so a frame does
 * not depend on the one before it. The state kept between calls is a small list of parsed data
 * lines behind a mutex, because frames are painted on several threads.
 */
#include "editor/graphics/motion/barchartpieces.h"
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/graphics/motion/motiontext.h"
#include "common/onepassfill.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

const QColor kLabel(236, 238, 244);
const QColor kAxisText(150, 156, 170);
const QColor kGrey(110, 116, 132);
// Handed to vividHue when the options name no colours. With the clip's own colour first this makes
// a palette of six, and the seventh bar starts it over.
constexpr int kPaletteSteps[] = {35, 140, 190, 260, 310};

double finiteNumber(QStringView token)
{
    bool ok = false;
    const double v = token.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// The trailing number of a part as "(-?\\d+(?:[.,]\\d+)?)\\s*%?\\s*$" finds it (the
// leftmost start that runs to the end), read in one pass for parts of ASCII
// only; a pasted list of many thousand rows is not matched part by part.
// False for other parts; start -1 when there is no number.
bool asciiTrailingNumber(QStringView part, qsizetype *start, qsizetype *end)
{
    for (const QChar c : part) {
        if (c.unicode() >= 0x80)
            return false;
    }
    // Space and the codes 9 to 13 are the ASCII characters that \s matches; the two ways of
    // reading a part must agree on them.
    const auto space = [&part](qsizetype i) {
        const char16_t c = part.at(i).unicode();
        return c == u' ' || (c >= 9 && c <= 13);
    };
    // isDigit knows the digits of other scripts too, but the loop above has already turned away
    // everything beyond ASCII.
    const auto digit = [&part](qsizetype i) { return part.at(i).isDigit(); };
    // Walks back from the end over spaces, one percent sign and spaces again: for "Retail 64 % "
    // the end e stops right after the 4.
    qsizetype e = part.size();
    while (e > 0 && space(e - 1))
        --e;
    if (e > 0 && part.at(e - 1) == QLatin1Char('%'))
        --e;
    while (e > 0 && space(e - 1))
        --e;
    qsizetype a = e;
    while (a > 0 && digit(a - 1))
        --a;
    *start = -1;
    if (a == e)
        return true;
    // A fraction's digits and its separator, with whole digits before them.
    qsizetype b = a;
    // A separator counts only with a digit before it. "3.25" is taken whole, ".5" gives just "5",
    // and "1.2.3" gives "2.3", because a number has at most one separator.
    if (a >= 2 && (part.at(a - 1) == QLatin1Char('.') || part.at(a - 1) == QLatin1Char(',')) && digit(a - 2)) {
        b = a - 1;
        while (b > 0 && digit(b - 1))
            --b;
    }
    // A minus sign belongs to the number even when it touches the name: "2020-21" splits into
    // "2020" and -21.
    if (b > 0 && part.at(b - 1) == QLatin1Char('-'))
        --b;
    *start = b;
    *end = e;
    return true;
}

// The value of a number as asciiTrailingNumber finds it ("-?\\d+(?:[.,]\\d+)?"),
// read without the locale's conversion: up to 15 digits make an integer below
// 2^53 and a power of ten up to 1e15, both exact doubles, so the one rounded
// division is the correctly rounded decimal that toDouble gives. NaN for a
// longer number, which is left to toDouble.
double shortAsciiNumber(QStringView number)
{
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = number.startsWith(QLatin1Char('-'));
    double whole = 0;
    int digits = 0;
    qsizetype point = -1;
    for (qsizetype i = negative ? 1 : 0; i < number.size(); ++i) {
        const char16_t c = number.at(i).unicode();
        if (c == u'.' || c == u',') {
            point = i;
            continue;
        }
        // Stops at the sixteenth digit, before the integer can grow past what a double holds
        // exactly.
        if (++digits > 15)
            return std::numeric_limits<double>::quiet_NaN();
        whole = whole * 10 + (c - u'0');
    }
    // The index is the count of digits after the separator: "12.5" has whole 125 and one such
    // digit, so 125 / 10 gives 12.5. At least one digit stands before the separator, so the index
    // stays below the table's end.
    const double v = point < 0 ? whole : whole / kTens[number.size() - 1 - point];
    return negative ? -v : v;
}

// A label drawn over one already shown cannot be read: when bars crowd
// closer than their labels, only labels with room of their own are drawn.
// Labels that do not touch (every ordinary chart) are all kept. Labels run
// along the chart, so only the latest ones shown can meet a new one.
bool takeRoom(QList<QRectF> &shown, const QRectF &box)
{
    // Bounds the work per label, so a chart with thousands of bars does not compare every label
    // with all the others.
    constexpr qsizetype kReach = 256;
    for (qsizetype i = shown.size() - 1; i >= std::max<qsizetype>(0, shown.size() - kReach); --i) {
        // Boxes that merely share an edge do not intersect, so labels may stand side by side.
        if (shown.at(i).intersects(box))
            return false;
    }
    // Only a label that is drawn leaves its box here; a refused one does not block those after it.
    shown.append(box);
    return true;
}

// The rows of the clip's data line, read again only when the line changes
// (a pasted list of many thousand rows is not parsed for every frame). The
// rows are kept for all threads: playback paints frames on whichever thread
// of a pool is free, and each new one would read the whole list again.
QList<BarItem> barItemsOf(const QString &line)
{
    // A few lines, the last used first: charts on several tracks each keep theirs.
    constexpr qsizetype kKept = 4;
    struct Parsed
    {
        QString line;
        QList<BarItem> items;
    };
    static QMutex mutex;
    static QList<Parsed> kept;
    // Held during the parse as well, so threads that ask for the same new line wait for the first
    // one's result instead of each parsing it.
    const QMutexLocker lock(&mutex);
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (kept[i].line == line) {
            // Moving the hit to the front keeps the list in order of last use, so the entry
            // dropped from the end is the one unused for longest. The rows are returned by value,
            // so a caller keeps them after their entry is gone.
            kept.move(i, 0);
            return kept.first().items;
        }
    kept.prepend({line, parseBarItems(line)});
    if (kept.size() > kKept)
        kept.removeLast();
    return kept.first().items;
}

// Only the bar's free end is rounded: a rounded box that runs r past the base,
// cut back to the bar, traced directly.
QPainterPath barShape(const QRectF &b, bool horizontal, double r)
{
    QPainterPath path;
    // Written this way round so that a NaN radius also gives the plain rectangle.
    if (!(r > 0)) {
        path.addRect(b);
        return path;
    }
    // The corner arcs are quarter circles in boxes of this size, so the bar must be at least 2r
    // long and 2r thick. drawBarCharts ensures it by taking the smaller of half the length and
    // half the thickness.
    const double d = 2 * r;
    if (horizontal) {
        path.moveTo(b.left(), b.top());
        path.lineTo(b.right() - r, b.top());
        // Qt measures arc angles counter-clockwise from three o'clock, so starting at 90 with a
        // sweep of -90 runs clockwise from the top to the right side.
        path.arcTo(QRectF(b.right() - d, b.top(), d, d), 90, -90);
        path.lineTo(b.right(), b.bottom() - r);
        path.arcTo(QRectF(b.right() - d, b.bottom() - d, d, d), 0, -90);
        path.lineTo(b.left(), b.bottom());
    } else {
        path.moveTo(b.left(), b.bottom());
        path.lineTo(b.left(), b.top() + r);
        path.arcTo(QRectF(b.left(), b.top(), d, d), 180, -90);
        path.lineTo(b.right() - r, b.top());
        path.arcTo(QRectF(b.right() - d, b.top(), d, d), 90, -90);
        path.lineTo(b.right(), b.bottom());
    }
    path.closeSubpath();
    return path;
}

// A gradient across x as a one-row texture: Qt's linear gradients that run
// along the scan lines do not round to the same bytes on every thread.
QBrush rowGradient(double left, double width, const QColor &from, const QColor &to)
{
    // At least one pixel, since a bar that has just begun to grow has no width and an image of
    // width 0 would be null. The upper limit bounds the memory.
    const int n = std::clamp(int(std::ceil(width)), 1, 16384);
    QImage row(n, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < n; ++x)
        row.setPixelColor(x, 0, blendColours(from, to, (x + 0.5) / n));
    QBrush brush(row);
    // A texture brush starts at the origin, so it is moved to the bar's left edge, rounded down to
    // a whole pixel so that the columns of the row stay on the pixel grid.
    brush.setTransform(QTransform::fromTranslate(std::floor(left), 0));
    return brush;
}

// fillText's pixels through the layered fill, which keeps them for a still
// chart that draws the same labels every frame. That is the same drawing
// where every glyph's outline is more than a rectangle: fillText fills the
// glyphs whose pixels cannot meet apart, which gives each pixel the coverage
// of the whole text, but hands a glyph the engine takes as a rectangle to
// the painter.
void fillLabel(QPainter &p, const QString &text, const QFont &font, QPointF at, const QColor &colour)
{
    if (text.isEmpty())
        return;
    const QPainterPath path = textPath(text, font, at);
    const int count = path.elementCount();
    bool whole = count > 0 && path.elementAt(0).isMoveTo();
    // Each move starts a new contour, and the round with i == count closes the last one. A
    // rectangle is a move and four lines, five elements, so a contour must have more than five to
    // pass. One short contour, as a plain dash or a square dot can be, sends the whole label to
    // fillText.
    for (int i = 1, start = 0; whole && i <= count; ++i) {
        if (i == count || path.elementAt(i).isMoveTo()) {
            whole = i - start > 5;
            start = i;
        }
    }
    const QRectF box = path.controlPointRect();
    // The comparisons are negated as a group so that a NaN coordinate takes this way out too,
    // along with very distant labels and empty paths.
    if (!whole
        || !(std::abs(box.left()) < 1e5 && std::abs(box.right()) < 1e5 && std::abs(box.top()) < 1e5
             && std::abs(box.bottom()) < 1e5)) {
        fillText(p, text, font, at, colour);
        return;
    }
    drawPathLayersOnePass(p, path, {PathLayer{Qt::NoPen, colour, p.opacity()}});
}

// Paints one bar in the chosen style. b is its box at this moment of the growth and shape the same
// box with its free end rounded; e is the eased progress, which may run past 1, and s the clip's
// scale. Pen and brush are changed on the way, hence the save and restore around the switch.
void drawBar(QPainter &p, const QRectF &b, const QPainterPath &shape, const QColor &colour, const BarOptions &o,
             double thickness, double slot, double e, double s)
{
    p.save();
    switch (o.style) {
    case BarOptions::Gradient: {
        if (o.horizontal) {
            p.fillPath(shape, rowGradient(b.left(), b.width(), shadeColour(colour, 0.45), colour.lighter(115)));
        } else {
            QLinearGradient g(b.bottomLeft(), b.topLeft());
            g.setColorAt(0, shadeColour(colour, 0.45));
            g.setColorAt(1, colour.lighter(115));
            p.fillPath(shape, g);
        }
        break;
    }
    case BarOptions::ThreeD: {
        // The depth of the side and top faces, up and to the right: a bar 50 thick gets 14.
        // drawBarCharts lifts the value labels by the same 0.28 of the thickness, so the two must
        // change together.
        const double d = 0.28 * thickness;
        const QPointF up(d, -d);
        p.setPen(Qt::NoPen);
        p.setBrush(shadeColour(colour, 0.6));
        p.drawPolygon(QPolygonF({b.topRight(), b.topRight() + up, b.bottomRight() + up, b.bottomRight()}));
        p.setBrush(colour.lighter(130));
        p.drawPolygon(QPolygonF({b.topLeft(), b.topLeft() + up, b.topRight() + up, b.topRight()}));
        p.fillRect(b, rowGradient(b.left(), b.width(), colour, shadeColour(colour, 0.8)));
        break;
    }
    case BarOptions::Outline: {
        const double base = p.opacity();
        QList<PathLayer> glow;
        // From wide to narrow: the three broad strokes have a fifth of the painter's opacity and
        // form the glow, the last one has all of it and is the line itself.
        for (double width : {8.8, 6.6, 4.4, 2.2})
            glow.append({QPen(colour, width * s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), Qt::NoBrush,
                         width > 3 ? base * 0.2 : base});
        glow.append({Qt::NoPen, fadeColour(colour, 0.12), base});
        drawPathLayersOnePass(p, shape, glow);
        break;
    }
    case BarOptions::Lollipop: {
        p.fillPath(shape, fadeColour(colour, 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The head reaches its full size at e = 0.5, and the clamp keeps it from swelling when e
        // runs past 1. The 0.17 returns in drawBarCharts as the distance that value labels keep.
        const double r = 0.17 * slot * std::clamp(2 * e, 0.0, 1.0);
        p.drawEllipse(o.horizontal ? QPointF(b.right(), b.center().y()) : QPointF(b.center().x(), b.top()), r, r);
        break;
    }
    default:
        p.fillPath(shape, colour);
        break;
    }
    p.restore();
}

} // namespace

// Changes only what the words name, so it is to run after forLook has set the defaults. Words that
// take a value consume the next token unread, so "prefix flat" sets the prefix and leaves the
// style alone. Colours are added in the order they are written.
void BarOptions::parse(const QString &text)
{
    static const QRegularExpression kSplit(QStringLiteral("[\\s,;=]+"));
    const QStringList tokens = text.split(kSplit, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Only the keyword is compared in lower case; prefix and suffix are taken from the token
        // itself and keep their capitals.
        const QString word = tokens.at(i).toLower();
        const bool hasNext = i + 1 < tokens.size();
        if (word == QLatin1String("vertical")) {
            horizontal = false;
        } else if (word == QLatin1String("horizontal")) {
            horizontal = true;
        } else if (word == QLatin1String("rounded")) {
            rounded = true;
        } else if (word == QLatin1String("square")) {
            rounded = false;
        } else if (word == QLatin1String("flat")) {
            style = Flat;
        } else if (word == QLatin1String("gradient")) {
            style = Gradient;
        } else if (word == QLatin1String("3d")) {
            style = ThreeD;
        } else if (word == QLatin1String("outline")) {
            style = Outline;
        } else if (word == QLatin1String("lollipop")) {
            style = Lollipop;
        } else if (word == QLatin1String("legend")) {
            legend = true;
        } else if (word == QLatin1String("grid")) {
            grid = true;
        } else if (word == QLatin1String("nogrid")) {
            grid = false;
        } else if (word == QLatin1String("sort")) {
            sort = true;
        } else if (word == QLatin1String("tilt")) {
            tilt = true;
        } else if (word == QLatin1String("highlight")) {
            highlight = true;
        } else if (word == QLatin1String("max") && hasNext) {
            // 0 stands for no top given, so a negative number or text that is no number leaves the
            // axis to the data.
            max = std::max(finiteNumber(tokens.at(++i)), 0.0);
        } else if (word == QLatin1String("prefix") && hasNext) {
            prefix = tokens.at(++i);
        } else if (word == QLatin1String("suffix") && hasNext) {
            suffix = tokens.at(++i);
        } else if (word == QLatin1String("decimals") && hasNext) {
            // Text that is no number reads as 0 here, which means whole numbers and not the
            // automatic choice that a negative value stands for in barDecimals.
            decimals = std::clamp(tokens.at(++i).toInt(), 0, 3);
        } else if (word == QLatin1String("speed") && hasNext) {
            // Given in percent: "speed 200" becomes 2, and the result stays within 0.25 to 4.
            speed = std::clamp(finiteNumber(tokens.at(++i)), 25.0, 400.0) / 100;
        } else if (word.startsWith(QLatin1Char('#')) && QColor::isValidColorName(word)) {
            colours.append(QColor::fromString(word));
        }
    }
}

// Each case sets just what differs from the defaults of BarOptions. A number outside 0 to 6 gets
// the last look.
BarOptions BarOptions::forLook(int look)
{
    BarOptions o;
    switch (look) {
    case 0: // "Classic columns"
        o.rounded = false;
        break;
    case 1: // "Rounded gradient"
        o.style = Gradient;
        break;
    case 2: // "Horizontal bars"
        o.horizontal = true;
        o.style = Gradient;
        break;
    case 3: // "3D columns"
        o.rounded = false;
        o.legend = true;
        o.style = ThreeD;
        break;
    case 4: // "Lollipops"
        o.style = Lollipop;
        break;
    case 5: // "Legend columns"
        o.legend = true;
        o.tilt = true;
        o.style = Gradient;
        break;
    case 6: // "Ranking"
        o.horizontal = true;
        o.sort = true;
        o.highlight = true;
        o.style = Gradient;
        break;
    default: // "Neon outline"
        o.grid = false;
        o.style = Outline;
        break;
    }
    return o;
}

// Each part is a name followed by a number: "Online 80" gives "Online" and 80, a lone "64" an
// empty name. Parts without a number at the end are dropped, so the list may be empty.
QList<BarItem> parseBarItems(const QString &text)
{
    // The same pattern that asciiTrailingNumber follows by hand; a change to one has to be made in
    // the other, or ASCII parts and the rest would be read differently.
    static const QRegularExpression kValue(QStringLiteral("(-?\\d+(?:[.,]\\d+)?)\\s*%?\\s*$"));
    QList<BarItem> out;
    const auto take = [&out](QStringView part) {
        qsizetype start = -1, end = -1;
        double value = std::numeric_limits<double>::quiet_NaN();
        if (!asciiTrailingNumber(part, &start, &end)) {
            const QRegularExpressionMatch m = kValue.match(part);
            if (!m.hasMatch())
                return;
            start = m.capturedStart(1);
            end = m.capturedEnd(1);
        } else if (start < 0) {
            return;
        } else {
            value = shortAsciiNumber(part.mid(start, end - start));
        }
        const QStringView number = part.mid(start, end - start);
        if (std::isnan(value))
            value = number.contains(QLatin1Char(','))
                ? finiteNumber(number.toString().replace(QLatin1Char(','), QLatin1Char('.')))
                : finiteNumber(number);
        out.append({part.left(start).trimmed().toString(), value});
    };
    // Parts split at ';' and '|', empty ones skipped.
    qsizetype from = 0;
    // Runs one step past the last character so that the final part, which has no separator after
    // it, is taken as well.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char(';') && text.at(i) != QLatin1Char('|'))
            continue;
        if (i > from)
            take(QStringView(text).mid(from, i - from).trimmed());
        from = i + 1;
    }
    return out;
}

// Aims at about five steps of a round size. For a largest value of 99 the target is 19.8 and the
// magnitude 10; 10 is too small, 20 is enough, so the step is 20 and the top 100. A given max
// becomes the top as it is, even below the largest value: with max 90 and nothing larger the step
// is 20 and the last line stands at 80.
BarAxis barAxis(double largest, double max)
{
    // Nothing above 0 and no top given: the axis runs 0..1 rather than 0..0.
    const double top = std::max(largest, max);
    const double m = top > 0 ? top : 1.0;
    // The lower limit keeps log10 away from zero for tiny values.
    const double target = std::max(m / 5, 1e-9);
    const double magnitude = std::pow(10.0, std::floor(std::log10(target)));
    double step = magnitude * 10;
    for (double k : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (magnitude * k >= target) {
            step = magnitude * k;
            break;
        }
    }
    BarAxis axis;
    axis.step = step;
    // Without the small deduction a quotient that rounding leaves just above a whole number, such
    // as 5.0000000001, would add an empty step at the top.
    axis.top = max > 0 ? max : std::ceil(m / step - 1e-9) * step;
    return axis;
}

// A negative setting means automatic: one decimal as soon as a single value has a fraction,
// otherwise none. The result applies to all numbers of the chart, so beside 2.5 a 64 is written
// 64.0.
int barDecimals(const QList<BarItem> &items, int decimals)
{
    if (decimals >= 0)
        return decimals;
    for (const BarItem &item : items) {
        if (std::abs(item.value - std::round(item.value)) > 1e-9)
            return 1;
    }
    return 0;
}

// The prefix stands before the sign, so -5 with the prefix "$" reads "$-5". QString::number
// ignores the locale and writes a decimal point.
QString barNumberText(double value, int decimals, const QString &prefix, const QString &suffix)
{
    QString number = QString::number(value, 'f', decimals);
    // A value that rounds to zero shows 0, never -0.
    if (number.startsWith(QLatin1Char('-')) && number.mid(1) == QString::number(0.0, 'f', decimals))
        number.remove(0, 1);
    return prefix + number + suffix;
}

QList<BarItem> barsToLay(QList<BarItem> items, const BarOptions &options, double extent)
{
    if (options.sort)
        std::stable_sort(items.begin(), items.end(),
                         [](const BarItem &a, const BarItem &b) { return a.value > b.value; });
    // The same shares of the slot that drawBarCharts uses for a bar's thickness; they must stay
    // equal for the limit to hold.
    const double share = options.style == BarOptions::Lollipop ? 0.12 : 0.62;
    const qsizetype fit = std::max<qsizetype>(1, qsizetype(std::floor(std::max(extent, 0.0) * share)));
    if (items.size() > fit)
        items.resize(fit);
    return items;
}

void drawBarCharts(Ctx &c, int look)
{
    BarOptions o = BarOptions::forLook(look);
    // The clip's own words come second and so override the look.
    o.parse(c.line(2, QString()));
    const QList<BarItem> parsed =
        barItemsOf(c.line(1, QStringLiteral("Online 80; Retail 64; Partners 99; Direct 87; Events 72")));
    // Without rows not even the title is drawn, and the divisions by the row count further down
    // rely on this return.
    if (parsed.isEmpty())
        return;
    QPainter &p = *c.painter;
    const double t = c.t, w = c.width, h = c.height, s = c.scale;

    // The legend gets its room from the plot's width; horizontal bars give up more on the left for
    // the names and on the right for the values.
    QRectF plot(0.12 * w, 0.2 * h, 0.76 * w - (o.legend ? 300 * s : 0), 0.6 * h);
    if (o.horizontal)
        plot.adjust(110 * s, 0, -40 * s, 0);
    const QList<BarItem> items = barsToLay(parsed, o, o.horizontal ? plot.height() : plot.width());
    const qsizetype n = items.size();

    QList<QColor> palette = o.colours;
    if (palette.isEmpty()) {
        palette.append(c.colour);
        for (int step : kPaletteSteps)
            palette.append(vividHue(c.colour, step));
    }
    // Starts from the given top and runs over the rows that will be drawn, so rows cut off do not
    // stretch the axis. Of equal largest values the first becomes top1.
    double largest = o.max;
    qsizetype top1 = 0;
    for (qsizetype j = 0; j < n; ++j) {
        largest = std::max(largest, items.at(j).value);
        if (items.at(j).value > items.at(top1).value)
            top1 = j;
    }
    const int d = barDecimals(items, o.decimals);
    const BarAxis axis = barAxis(largest, o.max);
    // The whole animation runs on this scaled time: at speed 2 a step set for 0.8 is over after
    // 0.4 seconds.
    const double u = o.speed * t;
    auto numberText = [&](double v) { return barNumberText(v, d, o.prefix, o.suffix); };

    const QFont titleFont = c.typeFont(50 * s, true);
    const QFont labelFont = c.typeFont(26 * s, false);
    const QFont valueFont = c.typeFont(26 * s, true);

    const double ct = easeOutCubic(2 * u);
    // The title fades in while it slides down the last 20 scaled units to its place.
    fillText(p, c.line(0, QStringLiteral("Revenue by channel")), titleFont,
             QPointF(0.5 * w, 0.1 * h - (1 - ct) * 20 * s), fadeColour(kLabel, ct));

    p.save();
    p.setOpacity(p.opacity() * easeOutCubic((u - 0.15) * 2));
    const QPen gridPen(QColor(255, 255, 255, 22), std::max(s, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QFontMetricsF labelMetrics(labelFont);
    // The step is at least a fifth of the largest value, so the break ends the loop after a
    // handful of rounds; 1000 is a mere backstop.
    for (int i = 0; i < 1000; ++i) {
        const double v = i * axis.step;
        // The tolerance keeps the top line when rounding puts i * step slightly above the top.
        if (v > axis.top + 0.01 * axis.step)
            break;
        const QString text = numberText(v);
        if (o.horizontal) {
            const double x = plot.left() + v / axis.top * plot.width();
            // No grid line at zero, where the stronger base line is drawn after the loop.
            if (o.grid && v > 0) {
                p.setPen(gridPen);
                p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            }
            fillText(p, text, labelFont, QPointF(x, plot.top() - 22 * s), kAxisText);
        } else {
            const double y = plot.bottom() - v / axis.top * plot.height();
            if (o.grid && v > 0) {
                p.setPen(gridPen);
                p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            }
            // fillText takes the middle of the text, so half the width is subtracted to line the
            // labels up at their right edge.
            fillText(p, text, labelFont, QPointF(plot.left() - 18 * s - labelMetrics.horizontalAdvance(text) / 2, y),
                     kAxisText);
        }
    }
    p.setPen(QPen(fadeColour(kLabel, 0.8), std::max(2 * s, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (o.horizontal)
        p.drawLine(plot.topLeft(), plot.bottomLeft());
    else
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.restore();

    const double slot = (o.horizontal ? plot.height() : plot.width()) / double(n);
    const double thickness = (o.style == BarOptions::Lollipop ? 0.12 : 0.62) * slot;
    // The delay from one bar to the next. Five bars start 0.18 apart, twenty bars 0.07, so even in
    // a long chart the last bar starts less than 1.4 after the first.
    const double g = std::min(1.4 / double(n), 0.18);
    const QFontMetricsF valueMetrics(valueFont);
    const double labelBand = labelMetrics.ascent() + labelMetrics.descent();
    const double valueBand = valueMetrics.ascent() + valueMetrics.descent();
    // The reverse of the -35 degree turn that tilted names are drawn with.
    const QTransform untilt = QTransform().rotate(35);
    QList<QRectF> lastName, lastValue;
    for (qsizetype j = 0; j < n; ++j) {
        const BarItem &item = items.at(j);
        // Runs past 1 before it settles, so a bar shoots a little beyond its length; the number
        // shown is clamped and counts up to the value without exceeding it.
        const double e = easeOutBack((u - 0.45 - g * j) / 0.8);
        const double shown = std::clamp(e, 0.0, 1.0) * item.value;
        // A negative value gets a bar of no length, though its label still shows the number. A
        // value above a given max stops just over the plot: 80 with max 50 would be 1.6 and is
        // held at 1.05.
        const double f = std::max(e, 0.0) * std::clamp(item.value / axis.top, 0.0, 1.05);
        const QColor colour = o.highlight && j != top1 ? kGrey : palette.at(j % palette.size());
        QRectF b;
        if (o.horizontal)
            b = QRectF(plot.left(), plot.top() + (j + 0.5) * slot - thickness / 2, std::max(plot.width() * f, 0.0),
                       thickness);
        else
            b = QRectF(plot.left() + (j + 0.5) * slot - thickness / 2, plot.bottom() - std::max(plot.height() * f, 0.0),
                       thickness, std::max(plot.height() * f, 0.0));
        // Half the length limits the radius while the bar is still short: 40 thick and 10 long
        // gives 5, and from a length of 40 on it stays at 20, a full half circle.
        const double r = o.rounded ? std::min(0.5 * (o.horizontal ? b.width() : b.height()), thickness / 2) : 0.0;
        drawBar(p, b, barShape(b, o.horizontal, r), colour, o, thickness, slot, e, s);

        // The value begins to fade in 0.1 after its bar starts to grow, the name below 0.1 before
        // it.
        const double q = std::clamp((u - 0.55 - g * j) / 0.3, 0.0, 1.0);
        if (q > 0) {
            const QString text = numberText(shown);
            const QColor k = fadeColour(o.highlight && j == top1 ? colour.lighter(130) : kLabel, q);
            // Clears the round head, which reaches this far beyond the bar's end.
            const double lift = o.style == BarOptions::Lollipop ? 0.17 * slot : 0.0;
            const double a = textWidth(text, valueFont);
            const QPointF at = o.horizontal
                ? QPointF(b.right() + lift + 14 * s + a / 2, b.center().y())
                : QPointF(b.center().x(),
                          b.top() - lift - 20 * s - (o.style == BarOptions::ThreeD ? 0.28 * thickness : 0.0));
            // Bars are visited in order, so where labels crowd the earlier one keeps its place.
            // The box follows the text as it counts up and is tested anew in each frame.
            if (takeRoom(lastValue, QRectF(at.x() - a / 2, at.y() - valueBand / 2, a, valueBand)))
                fillLabel(p, text, valueFont, at, k);
        }
        const double z = std::clamp((u - 0.35 - g * j) / 0.3, 0.0, 1.0);
        if (!item.name.isEmpty() && z > 0) {
            const QColor k = fadeColour(kLabel, std::clamp(0.85 * z, 0.0, 1.0));
            const double a = textWidth(item.name, labelFont);
            if (o.horizontal) {
                const QPointF at(plot.left() - 16 * s - a / 2, b.center().y());
                if (takeRoom(lastName, QRectF(at.x() - a / 2, at.y() - labelBand / 2, a, labelBand)))
                    fillLabel(p, item.name, labelFont, at, k);
            } else if (o.tilt) {
                // Every tilted name shares the turn, so their room is compared
                // along the text's own axes.
                const QPointF anchor = untilt.map(QPointF(b.center().x(), plot.bottom() + 18 * s));
                // The name ends at the anchor under its bar and runs back from there, so its box
                // lies to the left of the anchor.
                if (takeRoom(lastName, QRectF(anchor.x() - a, anchor.y() - labelBand / 2, a, labelBand))) {
                    p.save();
                    // The origin goes to the anchor before the turn, so the name turns about its
                    // own end and that end stays under the bar.
                    p.translate(b.center().x(), plot.bottom() + 18 * s);
                    p.rotate(-35);
                    fillText(p, item.name, labelFont, QPointF(-a / 2, 0), k);
                    p.restore();
                }
            } else {
                const QPointF at(b.center().x(), plot.bottom() + 28 * s);
                if (takeRoom(lastName, QRectF(at.x() - a / 2, at.y() - labelBand / 2, a, labelBand)))
                    fillLabel(p, item.name, labelFont, at, k);
            }
        }
    }

    if (o.legend) {
        // Lies in the strip kept free beside the plot; horizontal charts add the 40 that their
        // plot gave up on the right.
        const double x0 = plot.right() + 60 * s + (o.horizontal ? 40 * s : 0);
        p.save();
        p.setOpacity(p.opacity() * easeOutCubic((u - 0.4) / 0.6));
        for (qsizetype j = 0; j < n; ++j) {
            const double y = plot.top() + 10 * s + 40 * s * j;
            if (y - 10 * s > h)
                break; // rows below the picture cannot show
            p.setPen(Qt::NoPen);
            p.setBrush(palette.at(j % palette.size()));
            p.drawRoundedRect(QRectF(x0, y - 10 * s, 20 * s, 20 * s), 5 * s, 5 * s);
            const QString &name = items.at(j).name;
            // Half the name's width is added because fillText centres; all names then start at the
            // same distance from their colour squares.
            fillText(p, name, labelFont, QPointF(x0 + 36 * s + textWidth(name, labelFont) / 2, y),
                     fadeColour(kLabel, 0.9));
        }
        p.restore();
    }
}

} // namespace editor
