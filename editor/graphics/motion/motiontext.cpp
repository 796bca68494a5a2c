#include "editor/graphics/motion/motiontext.h"

#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace editor {

namespace {

constexpr int kMostPoints = 3500;
constexpr int kCacheEntries = 24;

QHash<QString, QPolygonF> &pointCache()
{
    thread_local QHash<QString, QPolygonF> cache;
    return cache;
}

} // namespace

namespace MotionGraphics {

QFont captionFont(double pixelSize, int weight, bool serif)
{
    QFont f;
    f.setFamilies(serif ? QStringList{QStringLiteral("Georgia"), QStringLiteral("DejaVu Serif")}
                        : QStringList{QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixelSize > 1 ? std::max(1, int(std::lround(pixelSize))) : 1);
    f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setItalic(false);
    return f;
}

} // namespace MotionGraphics

double textWidth(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

QPainterPath textPath(const QString &text, const QFont &font, QPointF centre)
{
    QPainterPath path;
    if (text.isEmpty())
        return path;
    const QFontMetricsF m(font);
    path.addText(centre.x() - m.horizontalAdvance(text) / 2, centre.y() + (m.ascent() - m.descent()) / 2, font, text);
    return path;
}

void outlinedText(QPainter &painter, const QString &text, const QFont &font, QPointF centre, const QColor &colour,
                  double penWidth)
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawPathInPieces(painter, textPath(text, font, centre));
    painter.restore();
}

QStringList wrapWords(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF m(font);
    QStringList out;
    QString current;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (current.isEmpty()) {
            current = word;
            continue;
        }
        const QString candidate = current + QLatin1Char(' ') + word;
        if (m.horizontalAdvance(candidate) > width) {
            out.append(current);
            current = word;
        } else {
            current = candidate;
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

QString typewriterText(const QString &text, double start, double time, double charactersPerSecond)
{
    const double n = (time - start) * charactersPerSecond;
    if (!(n > 0))
        return {};
    return text.left(n >= double(text.size()) ? text.size() : qsizetype(n));
}

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (std::abs(value - std::round(value)) < 1e-6 || std::abs(value) >= 100)
        return QString::number(qint64(std::llround(value)));
    return QString::number(value, 'f', 1);
}

QList<CounterRow> splitCounter(const QStringList &lines)
{
    static const QRegularExpression kTrailing(QStringLiteral("^(.*?)([-+]?\\d[\\d.,;\\s]*)$"));
    static const QRegularExpression kSeparators(QStringLiteral("[,;\\s]+"));
    const QLocale c = QLocale::c();
    QList<CounterRow> out;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        CounterRow row;
        QString values;
        const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            row.label = line.left(colon).trimmed();
            values = line.mid(colon + 1);
        } else if (const QRegularExpressionMatch m = kTrailing.match(line); m.hasMatch()) {
            row.label = m.captured(1).trimmed();
            values = m.captured(2);
        } else {
            row.label = line;
        }
        for (const QString &part : values.split(kSeparators, Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = c.toDouble(part, &ok);
            // "nan" and "inf" read as numbers; a chart of them must stay finite.
            if (ok)
                row.values.append(std::isfinite(v) ? v : 0.0);
        }
        if (row.values.isEmpty())
            row.values.append(0);
        out.append(row);
    }
    return out;
}

QPolygonF textImage(const QString &text, const QFont &font, QSize size, double step)
{
    // Weight and style are in the key: a bold cloud must not stand in for a regular one.
    const QString key = QStringLiteral("%1|%2|%3|%4x%5|%6|%7|%8")
                            .arg(text, font.family())
                            .arg(font.pixelSize())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(step, 0, 'g')
                            .arg(font.weight())
                            .arg(font.italic() ? 1 : 0);
    QHash<QString, QPolygonF> &cache = pointCache();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();

    QPolygonF points;
    if (size.width() > 0 && size.height() > 0 && !text.isEmpty()) {
        QImage grey(size, QImage::Format_Grayscale8);
        grey.fill(0);
        {
            QPainter p(&grey);
            p.setRenderHint(QPainter::Antialiasing);
            const QStringList lines = text.split(QLatin1Char('\n'));
            const double h = QFontMetricsF(font).height();
            const double n = double(lines.size());
            for (qsizetype j = 0; j < lines.size(); ++j) {
                fillText(p, lines.at(j), font,
                         QPointF(size.width() / 2.0, size.height() / 2.0 + h * (double(j) - (n - 1) / 2)), Qt::white);
            }
        }
        const double rounded = std::isfinite(step) ? std::round(step) : 0;
        const int g = rounded > 2 ? int(std::min(rounded, 1e6)) : 2;
        for (int y = 0; y < size.height(); y += g) {
            const uchar *line = grey.constScanLine(y);
            for (int x = 0; x < size.width(); x += g) {
                if (line[x] > 128)
                    points.append(QPointF(x, y));
            }
        }
        while (points.size() > kMostPoints) {
            QPolygonF half;
            half.reserve((points.size() + 1) / 2);
            for (qsizetype i = 0; i < points.size(); i += 2)
                half.append(points.at(i));
            points = half;
        }
    }
    if (cache.size() > kCacheEntries)
        cache.clear();
    cache.insert(key, points);
    return points;
}

int textImageCacheSize()
{
    return int(pointCache().size());
}

} // namespace editor
