/*
 * Picks the clip's text lines and fonts and draws captions, grids and small ornaments for one
 * frame. wordReveal and kickerLabel both get their font from typeFont, so an empty font name
 * switches them together to the heavy default families. Sizes and offsets are mostly fractions of
 * the frame height, which keeps proportions equal at any resolution. The methods are const: they
 * change the target through the shared painter, not the context. Those that set a pen or brush
 * themselves wrap that in save and restore, so the caller's painter state survives.
 */
#include "editor/graphics/motion/ctx.h"

#include "editor/graphics/motion/motionroutines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace editor {

namespace {

// Debian has none of the named families; these draw Latin, Armenian and Cyrillic.
const QStringList &heavyFamilies()
{
    static const QStringList families = {QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans"),
                                         QStringLiteral("DejaVu Sans")};
    return families;
}

} // namespace

QString Ctx::line(int i, const QString &fallback) const
{
    if (i < 0 || i >= lines.size())
        return fallback;
    const QString s = lines.at(i).trimmed();
    return s.isEmpty() ? fallback : s;
}

QFont Ctx::typeFont(double px, bool bold) const
{
    QFont f;
    if (font.isEmpty())
        f.setFamilies(heavyFamilies());
    else
        f.setFamilies({font, QStringLiteral("DejaVu Sans")});
    // NaN fails the comparison as well, so NaN, zero and negative sizes become 1; setPixelSize
    // rejects sizes of zero or less. Larger sizes round to the nearest pixel, 2.5 giving 3.
    f.setPixelSize(px > 1 ? std::max(1, int(std::lround(px))) : 1);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

QStringList Ctx::linesFrom(int first, const QStringList &fallback) const
{
    QStringList out;
    for (int i = std::max(0, first); i < lines.size(); ++i) {
        const QString s = lines.at(i).trimmed();
        if (!s.isEmpty())
            out.append(s);
    }
    return out.isEmpty() ? fallback : out;
}

// at.x() is the middle of the whole row, so all words are measured before the first is drawn.
void Ctx::wordReveal(const QString &text, QPointF at, double pixelSize, double progress) const
{
    const QStringList words = text.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Written as a negated comparison so that a NaN progress also draws nothing.
    if (words.isEmpty() || !(progress > 0))
        return;
    const QFont f = typeFont(pixelSize, true);
    const QFontMetricsF m(f);
    const double space = m.horizontalAdvance(QLatin1Char(' '));
    QList<double> widths;
    double total = space * double(words.size() - 1);
    for (const QString &w : words) {
        widths.append(m.horizontalAdvance(w));
        total += widths.last();
    }
    double x = at.x() - total / 2;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Words start 0.08 apart on a clock running 1.4 times as fast as progress: word 0 is
        // complete at progress 0.71, word 5 exactly at 1.
        const double r = clamp01(1.4 * progress - 0.08 * double(i));
        const double e = 1 - std::pow(1 - r, 3);
        // The last word takes the clip's colour; a caption of one word stays white.
        QColor k = words.size() >= 2 && i == words.size() - 1 ? colour : QColor(Qt::white);
        k.setAlphaF(float(k.alphaF() * e));
        // The cubic ease-out drives both alpha and height: a word starts 3% of the frame height
        // low and settles at at.y() as e reaches 1.
        fillText(*painter, words.at(i), f, QPointF(x + widths.at(i) / 2, at.y() + (1 - e) * 0.03 * height), k);
        x += widths.at(i) + space;
    }
}

void Ctx::guideGrid(double alpha) const
{
    const double g = 0.08 * height;
    // A zero step would keep the loops below from ever ending.
    if (!(g > 0))
        return;
    painter->save();
    QColor line(Qt::white);
    line.setAlphaF(float(clamp01(0.06 * alpha)));
    painter->setPen(QPen(line, std::max(scale, 1.0), Qt::SolidLine));
    // The remainder sets the phase that puts a line on the centre: at height 1080 the step is
    // 86.4, so for centre 960 the lines run 9.6, 96 and so on up to 960.
    for (double x = std::fmod(centre.x(), g); x < width; x += g)
        painter->drawLine(QPointF(x, 0), QPointF(x, height));
    for (double y = std::fmod(centre.y(), g); y < height; y += g)
        painter->drawLine(QPointF(0, y), QPointF(width, y));
    painter->restore();
}

void Ctx::showcaseBackground(const QColor &fill, double gridAlpha) const
{
    painter->fillRect(QRectF(0, 0, width, height), fill);
    if (!(gridAlpha > 0))
        return;
    painter->save();
    QColor ink = inkFor(fill);
    // Multiplies the ink's own alpha, so gridAlpha can weaken the lines but not strengthen them.
    ink.setAlphaF(float(ink.alphaF() * clamp01(gridAlpha)));
    painter->setPen(QPen(ink, std::max(scale, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double d = 0.074 * height;
    if (d > 0) {
        for (double x = std::fmod(centre.x(), d); x < width; x += d)
            painter->drawLine(QPointF(x, 0), QPointF(x, height));
        for (double y = std::fmod(centre.y(), d); y < height; y += d)
            painter->drawLine(QPointF(0, y), QPointF(width, y));
    }
    painter->restore();
}

void Ctx::progressPills(int count, int current, const QColor &pill) const
{
    if (count <= 0)
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    const double a = 0.005 * height;
    const double c = 0.012 * height;
    double x = centre.x() - (count - 1) * c / 2 - a;
    // The current pill is three times as long, and the pills after it shift by the extra 2 * a, so
    // the gap stays c - a. A current index outside the range leaves all pills short and dim.
    for (int i = 0; i < count; ++i) {
        const bool on = i == current;
        QColor k = pill;
        k.setAlphaF(float(k.alphaF() * (on ? 0.95 : 0.35)));
        painter->setBrush(k);
        painter->drawRoundedRect(QRectF(x, 0.955 * height, on ? 3 * a : a, a), a / 2, a / 2);
        x += c + (on ? 2 * a : 0);
    }
    painter->restore();
}

void Ctx::kickerLabel(const QString &text, QPointF at, const QColor &textColour, const QColor &dotColour,
                      bool centred) const
{
    if (text.isEmpty())
        return;
    QFont f = typeFont(0.016 * height, true);
    // Must precede the metrics, or the measured width would miss the spacing and centring would be
    // off.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.004 * height);
    const QString upper = text.toUpper();
    const QFontMetricsF m(f);
    const double w = m.horizontalAdvance(upper);
    const double x = centred ? at.x() - w / 2 : at.x();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(dotColour);
    const double r = 0.0045 * height;
    // The dot hangs left of the text and is not part of the measured width, so centring applies to
    // the text alone. at.y() is the baseline; the offset lifts the dot towards the middle of the
    // capitals.
    painter->drawEllipse(QPointF(x - 0.012 * height, at.y() - 0.35 * m.ascent()), r, r);
    // As a path: glyph-cache drawing differs between threads.
    QPainterPath path;
    path.addText(QPointF(x, at.y()), f, upper);
    painter->setBrush(textColour);
    painter->drawPath(path);
    painter->restore();
}

} // namespace editor
