/*
 * Turns a badge's style words into a BadgeStyle, cuts its text into placed pieces and builds its
 * outline. A shape is passed around as an index into badgeShapes(), which the parser looks up and
 * shapeRadius switches on, so the list and the cases must keep the same order. morphShapePath
 * samples shapeRadius for two shapes at the same angles and blends the radii. The functions share
 * no mutable state; parseBadgeStyle writes to the style it is given.
 */
#include "editor/graphics/motion/badgetext.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// 96 divides by 6, 8 and 12, so the star's points, the hexagon's corners, the flower's petals and
// the burst's spikes all fall exactly on sample angles and are not cut off.
constexpr int kMorphPoints = 96;

double number(const QString &token)
{
    bool ok = false;
    const double v = token.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

const QStringList &badgeShapes()
{
    static const QStringList shapes = {QStringLiteral("pill"),   QStringLiteral("square"), QStringLiteral("circle"),
                                       QStringLiteral("flower"), QStringLiteral("star"),   QStringLiteral("hex"),
                                       QStringLiteral("blob"),   QStringLiteral("burst")};
    return shapes;
}

// Changes only the fields the words name, and later words win. Keywords with a value consume the
// next token, whatever it is: "size 120" and "size=120" both give 1.2, and a token that is no
// number counts as 0 before clamping. Unknown words are skipped.
void parseBadgeStyle(BadgeStyle &style, const QString &words)
{
    static const QRegularExpression kSplit(QStringLiteral("[\\s,;:=]+"));
    const QStringList tokens = words.toLower().split(kSplit, Qt::SkipEmptyParts);
    QList<QColor> colours;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString &w = tokens.at(i);
        const bool hasNext = i + 1 < tokens.size();
        const double value = hasNext ? number(tokens.at(i + 1)) : 0.0;
        const int shape = int(badgeShapes().indexOf(w));
        if (shape >= 0) {
            style.shape = shape;
        } else if (w == QLatin1String("letters") || w == QLatin1String("letter")) {
            style.letters = true;
        } else if (w == QLatin1String("words") || w == QLatin1String("word")) {
            style.letters = false;
        } else if (w == QLatin1String("random") && hasNext) {
            style.random = std::clamp(value, 0.0, 100.0) / 100;
            ++i;
        } else if (w == QLatin1String("spin") && hasNext) {
            style.spin = std::clamp(value, -720.0, 720.0);
            ++i;
        } else if (w == QLatin1String("speed") && hasNext) {
            style.speed = std::clamp(value, 25.0, 400.0) / 100;
            ++i;
        } else if (w == QLatin1String("size") && hasNext) {
            style.size = std::clamp(value, 50.0, 200.0) / 100;
            ++i;
        } else if (w == QLatin1String("gap") && hasNext) {
            style.gap = std::clamp(value, 0.0, 100.0) / 100;
            ++i;
        } else if (w == QLatin1String("left")) {
            style.order = 0;
        } else if (w == QLatin1String("right")) {
            style.order = 1;
        } else if (w == QLatin1String("centre") || w == QLatin1String("center")) {
            style.order = 2;
        } else if (w == QLatin1String("shuffle") || w == QLatin1String("random-order")) {
            style.order = 3;
        } else if (w == QLatin1String("outline")) {
            style.outline = true;
        } else if (w == QLatin1String("solid")) {
            style.outline = false;
        } else if (w == QLatin1String("flat")) {
            // The colour after "ink" is consumed here, so a #hex ink is not also collected as a
            // badge colour.
            style.shadows = false;
        } else if (w == QLatin1String("ink") && hasNext && QColor::isValidColorName(tokens.at(i + 1))) {
            style.ink = QColor::fromString(tokens.at(i + 1));
            ++i;
        } else if (w.startsWith(QLatin1Char('#')) && QColor::isValidColorName(w)) {
            colours.append(QColor::fromString(w));
        }
    }
    if (!colours.isEmpty())
        style.colourA = colours.at(0);
    if (colours.size() > 1)
        style.colourB = colours.at(1);
}

QList<TextPiece> textPieces(const QString &text, const QFont &font, const QPointF &centre, bool letters, double spacing)
{
    const QFontMetricsF m(font);
    // The advance counts the letter spacing after the last letter too, so it is taken off before
    // centring. With advance 110, spacing 10 and centre 200 the line runs from 150 to 250.
    const double x0 = centre.x() - (m.horizontalAdvance(text) - spacing) / 2;
    const double cap = m.capHeight();
    QList<QPair<qsizetype, qsizetype>> spans;
    if (letters) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
            if (at > start)
                spans.append({start, at});
            start = at;
        }
    } else {
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            // The end of the text closes the last word. Repeated spaces make empty spans, which
            // are dropped below.
            if (i == text.size() || text.at(i) == QLatin1Char(' ')) {
                spans.append({start, i});
                start = i + 1;
            }
        }
    }
    QList<TextPiece> out;
    for (const auto &[s, e] : spans) {
        const QString piece = text.mid(s, e - s);
        if (piece.trimmed().isEmpty())
            continue;
        // Edges are measured from the start of the whole line, so each piece keeps the place it
        // has in the unbroken text.
        const double left = x0 + m.horizontalAdvance(text.left(s));
        const double right = x0 + m.horizontalAdvance(text.left(e)) - spacing;
        const QRectF box(left, centre.y() - cap / 2, right - left, cap);
        out.append({piece, box, box.center(), 0});
    }
    return out;
}

double shapeRadius(int shape, double angle, double phase)
{
    const double a = angle;
    switch (shape) {
    case 1:
        // A superellipse of power 5, a square with soft corners: 0.86 at the sides, about 1.06 on
        // the diagonals.
        return 0.86 * std::pow(std::pow(std::abs(std::cos(a)), 5) + std::pow(std::abs(std::sin(a)), 5), -1.0 / 5);
    case 3:
        return 0.8 + 0.2 * std::cos(8 * a);
    case 4: {
        // Folds each 60 degree sector into 0..2: 0 is a tip of radius 1, 1 the notch of radius
        // 0.66. Adding a full turn keeps fmod from going negative for angles down to -2 pi.
        const double f = std::fmod(a + 2 * M_PI, M_PI / 3) / (M_PI / 6);
        return 1 - (1 - 0.66) * (f < 1 ? f : 2 - f);
    }
    case 5:
        // The straight sides of a regular hexagon: 0.92 at the corners (30 degrees, 90 and so on),
        // about 0.80 in the middle of a side.
        return 0.92 * std::cos(M_PI / 6) / std::cos(std::fmod(a + 2 * M_PI + M_PI / 6, M_PI / 3) - M_PI / 6);
    case 6:
        // The two waves travel in opposite directions as the phase grows, so the outline wobbles
        // rather than just turning.
        return 0.9 + 0.07 * std::sin(3 * a + phase) + 0.05 * std::sin(5 * a - 1.3 * phase);
    case 7:
        return 0.84 + 0.16 * std::cos(12 * a);
    default:
        return 1;
    }
}

QPainterPath morphShapePath(int from, int to, double mix, const QPointF &centre, double rx, double ry, double phase)
{
    QPainterPath path;
    for (int i = 0; i <= kMorphPoints; ++i) {
        const double a = i * 2 * M_PI / kMorphPoints;
        const double r0 = shapeRadius(from, a, phase);
        // A mix of 0 gives the first shape and 1 the second; the mix is not clamped here.
        const double r = r0 + (shapeRadius(to, a, phase) - r0) * mix;
        const QPointF p(centre.x() + std::cos(a) * rx * r, centre.y() + std::sin(a) * ry * r);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace editor
