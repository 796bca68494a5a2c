#include "studio/diagnostics/stattile.h"

#include "common/look.h"
#include "studio/diagnostics/monitorcolors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
const QColor &kRed = monitorcolors::problem;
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

QRectF StatTile::graphArea() const
{
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    return QRectF(QPointF(r.left() + 12, r.top() + 0.52 * r.height()), QPointF(r.right() - 12, r.bottom() - 10));
}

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
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
    }
    p.setPen(QColor(40, 40, 46));
    p.drawLine(g.bottomLeft(), g.bottomRight());

    const QRectF top = r.adjusted(14, 8, -14, 0);
    p.setFont(uiFont(11, 600, 1.4));
    p.setPen(QColor(140, 140, 148));
    p.drawText(top, Qt::AlignLeft | Qt::AlignTop, m_title);

    QFont big(QStringLiteral("Consolas"));
    big.setWeight(QFont::Bold);
    const int px = std::clamp(int(r.height() * 0.24), 20, 58);
    big.setPixelSize(px);
    p.setFont(big);
    p.setPen(m_warning ? kRed : m_color);
    p.drawText(QRectF(r.left() + 14, r.top() + 24, r.width() - 28, 1.25 * px), Qt::AlignLeft | Qt::AlignVCenter, m_value);

    p.setFont(uiFont(12, 600));
    p.setPen(QColor(170, 170, 176));
    p.drawText(top, Qt::AlignRight | Qt::AlignTop, m_detail);
}
