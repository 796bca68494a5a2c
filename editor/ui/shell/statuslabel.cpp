#include "editor/ui/shell/statuslabel.h"

#include <QPainter>
#include <QStyle>

namespace editor {

void StatusLabel::showText(const QString &text)
{
    setText(text);
    setToolTip(text);
}

QString StatusLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QString shown = shownText();
    // Elided, it takes the whole width, so it reads from its start.
    const Qt::Alignment align = shown == text() ? alignment() : (Qt::AlignLeft | Qt::AlignVCenter);
    style()->drawItemText(&p, contentsRect(), int(align), palette(), isEnabled(), shown, foregroundRole());
}

} // namespace editor
