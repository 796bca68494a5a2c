/*
 * Draws one figure as a card: title, large value, small detail, a line graph of recent samples,
 * and a red frame when warned. setValue stores the texts and one sample and asks for a repaint.
 * The geometry is worked out afresh from the widget's size: lines() fits and stacks the texts,
 * graphArea() takes the room under them, sparkline() maps the samples into it, and paintEvent
 * draws the result.
 */
#include "studio/diagnostics/stattile.h"

#include "common/look.h"
#include "studio/diagnostics/monitorcolors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
const QColor &kRed = monitorcolors::problem;
constexpr int kSide = 14;
constexpr int kTop = 8;
constexpr int kLineGap = 2;
constexpr int kSmallestText = 9;

} // namespace

StatTile::StatTile(const QString &title, const QColor &color, double scale, QWidget *parent)
    : QWidget(parent), m_title(title), m_color(color), m_scale(scale), m_value(QStringLiteral("—"))
{
    setMinimumSize(240, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

StatTile::~StatTile() = default;

void StatTile::setValue(const QString &value, const QString &detail, double sample, bool warning)
{
    m_value = value;
    m_detail = detail;
    m_warning = warning;
    m_history.append(sample);
    while (m_history.size() > kHistory)
        m_history.removeFirst();
    update();
}

// Fits each text to the inner width and stacks the three from the top. paintEvent and textPlaces
// both use the result, so the places reported match what is drawn.
StatTile::Lines StatTile::lines() const
{
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double width = std::max(1.0, r.width() - 2 * kSide);
    Lines l;
    QFont big(QStringLiteral("Consolas"));
    big.setWeight(QFont::Bold);
    l.title.font = fittedFont(uiFont(11, 600, 1.4), m_title, width, 11, kSmallestText);
    // The largest size follows the height: a tile 150 high has 148 inside, and 0.24 of that allows
    // 35 pixels, kept between 20 and 58.
    l.value.font = fittedFont(big, m_value, width, std::clamp(int(r.height() * 0.24), 20, 58), 12);
    l.detail.font = fittedFont(uiFont(12, 600), m_detail, width, 12, kSmallestText);
    double y = r.top() + kTop;
    for (Line *line : {&l.title, &l.value, &l.detail}) {
        const QFontMetricsF metrics(line->font);
        // pixelSize() is -1 for a font sized in points, so the fitted font must be sized in
        // pixels.
        const double height = line == &l.value ? 1.25 * line->font.pixelSize() : metrics.height();
        line->room = QRectF(r.left() + kSide, y, width, height);
        line->text = line == &l.value
            ? m_value
            : metrics.elidedText(line == &l.title ? m_title : m_detail, Qt::ElideRight, width);
        y += height + kLineGap;
    }
    return l;
}

StatTile::TextPlaces StatTile::textPlaces() const
{
    const Lines l = lines();
    const auto drawn = [](const Line &line, Qt::Alignment align) {
        return QFontMetricsF(line.font).boundingRect(line.room, int(align), line.text);
    };
    return {drawn(l.title, Qt::AlignLeft | Qt::AlignTop), drawn(l.value, Qt::AlignLeft | Qt::AlignVCenter),
            drawn(l.detail, Qt::AlignLeft | Qt::AlignTop)};
}

QRectF StatTile::graphArea() const
{
    // Under the texts, never higher than half way down.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double top = std::max(r.top() + 0.52 * r.height(), lines().detail.room.bottom() + 4);
    // The top stays at least 12 above the card's bottom edge and the graph ends 10 above it, so
    // tall texts cannot squeeze it below a height of 2.
    return QRectF(QPointF(r.left() + 12, std::min(top, r.bottom() - 12)), QPointF(r.right() - 12, r.bottom() - 10));
}

// The newest sample sits at the right edge and each older one a 599th of the width further left,
// so a short history fills only the right part. Heights are relative to the scale or the largest
// sample, whichever is greater: 25 on a scale of 100 is a quarter up, and a sample above the scale
// flattens the rest. Negative samples are skipped, and the line joins their neighbours.
QList<QPointF> StatTile::sparkline() const
{
    QList<QPointF> points;
    const double top = std::max(m_scale, m_history.isEmpty() ? 0.0 : *std::max_element(m_history.cbegin(), m_history.cend()));
    if (m_history.size() <= 1 || top <= 0)
        return points;
    const QRectF g = graphArea();
    const qsizetype n = m_history.size();
    for (qsizetype i = 0; i < n; ++i) {
        const double v = m_history[i];
        if (v < 0)
            continue;
        points.append({g.right() - g.width() * double(n - 1 - i) / double(kHistory - 1),
                       g.bottom() - g.height() * std::min(1.0, v / top)});
    }
    return points;
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_warning ? QPen(kRed, 2) : QPen(QColor(48, 48, 54), 1));
    p.setBrush(QColor(8, 8, 10));
    p.drawRoundedRect(r, 6, 6);

    const QRectF g = graphArea();
    const QList<QPointF> points = sparkline();
    if (!points.isEmpty()) {
        QPainterPath line;
        QPainterPath area;
        area.moveTo(points.first().x(), g.bottom());
        for (qsizetype i = 0; i < points.size(); ++i) {
            if (i == 0)
                line.moveTo(points[i]);
            else
                line.lineTo(points[i]);
            area.lineTo(points[i]);
        }
        area.lineTo(points.last().x(), g.bottom());
        area.closeSubpath();
        QColor fill = m_color;
        fill.setAlpha(40);
        p.fillPath(area, fill);
        p.setPen(QPen(m_color, 1.6));
        // The dark card brush is still set here; without this, drawPath would fill the line's
        // shape with it.
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
    }
    p.setPen(QColor(40, 40, 46));
    p.drawLine(g.bottomLeft(), g.bottomRight());

    const Lines l = lines();
    p.setFont(l.title.font);
    p.setPen(QColor(140, 140, 148));
    p.drawText(l.title.room, Qt::AlignLeft | Qt::AlignTop, l.title.text);
    p.setFont(l.value.font);
    p.setPen(m_warning ? kRed : m_color);
    p.drawText(l.value.room, Qt::AlignLeft | Qt::AlignVCenter, l.value.text);
    p.setFont(l.detail.font);
    p.setPen(QColor(170, 170, 176));
    p.drawText(l.detail.room, Qt::AlignLeft | Qt::AlignTop, l.detail.text);
}
