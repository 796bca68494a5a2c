/*
 * Paints a square cloud of stereo points and a bar for the correlation. Both come from values
 * stored by the setters, which do not ask for a repaint, so the caller must call update() after
 * setting them.
 */
#include "studio/diagnostics/phasescope.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "studio/diagnostics/monitorcolors.h"

#include <QPainter>

#include <algorithm>

PhaseScope::PhaseScope(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(200, 220);
}

PhaseScope::~PhaseScope() = default;

void PhaseScope::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), LookColors::deep);
    // The square takes the smaller of the two free sides, leaving room below for the bar and its
    // figures. At the minimum size of 200 by 220 its side is min(176, 184) = 176.
    const double s = std::min(height() - 44, width() - 16);
    const QRectF sq((width() - s) / 2, 8, s, s);
    p.setPen(QColor(255, 255, 255, 30));
    p.drawLine(QPointF(sq.center().x(), sq.top()), QPointF(sq.center().x(), sq.bottom()));
    p.drawLine(QPointF(sq.left(), sq.center().y()), QPointF(sq.right(), sq.center().y()));
    p.drawLine(sq.topLeft(), sq.bottomRight());
    p.drawLine(sq.topRight(), sq.bottomLeft());
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(LookColors::muted);
    const QRectF labels = sq.adjusted(4, 2, -4, 0);
    p.drawText(labels, Qt::AlignTop | Qt::AlignHCenter, QStringLiteral("M"));
    p.drawText(labels, Qt::AlignTop | Qt::AlignLeft, QStringLiteral("L"));
    p.drawText(labels, Qt::AlignTop | Qt::AlignRight, QStringLiteral("R"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 200, 90, 110));
    // Points outside -1..1 are held at the edge of the square. The minus turns y upwards, as
    // widget coordinates grow downwards. With a side of 176, the point (0.5, 0.5) lies 44 pixels
    // right of and above the centre.
    for (const auto &[x, y] : m_points)
        p.drawEllipse(QPointF(sq.center().x() + s * std::clamp(x, -1.0, 1.0) / 2,
                              sq.center().y() - s * std::clamp(y, -1.0, 1.0) / 2),
                      1.1, 1.1);
    const QRectF bar(8, sq.bottom() + 12, width() - 16, 10);
    p.fillRect(bar, QColor(255, 255, 255, 14));
    // Maps -1 to the left end, 0 to the middle and +1 to the right end; 0.5 lands at three
    // quarters of the width.
    const double to = bar.left() + (m_correlation + 1) / 2 * bar.width();
    // A correlation of exactly -0.3 is still a warning, and exactly 0.1 is good.
    const QColor c = m_correlation < -0.3 ? monitorcolors::problem
        : m_correlation < 0.1             ? monitorcolors::warning
                                          : monitorcolors::good;
    // The fill runs from the middle to the value, so the smaller x must come first when the
    // correlation is negative.
    p.fillRect(QRectF(QPointF(std::min(bar.center().x(), to), bar.top()), QPointF(std::max(bar.center().x(), to), bar.bottom())),
               c);
    const QRectF row(bar.left(), bar.bottom() + 1, bar.width(), 14);
    p.setPen(LookColors::muted);
    p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("−1"));
    p.drawText(row, Qt::AlignHCenter | Qt::AlignVCenter, figureText(m_correlation, 2));
    p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("+1"));
}
