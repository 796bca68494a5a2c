/*
 * Paints two upright bars from the public left and right values; whoever changes these must call
 * update to see it.
 */
#include "studio/workspace/levelbars.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kWidth = 16;

} // namespace

LevelBars::LevelBars(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
}

void LevelBars::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(8, 10, 14));
    // At a width of 16 each bar is 6 wide, at x 1 and x 8, with one pixel between.
    const int w = (width() - 3) / 2;
    // Spans the whole widget, not the bar, so a colour stands for a level.
    QLinearGradient gradient(0, height(), 0, 0);
    gradient.setColorAt(0, QColor(60, 200, 110));
    gradient.setColorAt(0.75, QColor(230, 200, 60));
    gradient.setColorAt(1, QColor(235, 70, 60));
    const int leftHeight = int(height() * left);
    const int rightHeight = int(height() * right);
    p.fillRect(QRect(1, height() - leftHeight, w, leftHeight), gradient);
    p.fillRect(QRect(w + 2, height() - rightHeight, w, rightHeight), gradient);
}
