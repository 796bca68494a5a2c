/*
 * Measures the text in the label's current font at each paint and leaves out QLabel's drawing when
 * it is too wide.
 */
#include "studio/ui/widgets/wholetextlabel.h"

#include <QFontMetrics>

bool WholeTextLabel::textFits() const
{
    return QFontMetrics(font()).horizontalAdvance(text()) <= contentsRect().width();
}

void WholeTextLabel::paintEvent(QPaintEvent *event)
{
    if (textFits())
        QLabel::paintEvent(event);
}
