#include "editor/ui/widgets/uprightheader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace editor {

namespace {

constexpr int kPad = 6;

} // namespace

UprightHeader::UprightHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignCenter);
    setSectionResizeMode(QHeaderView::ResizeToContents);
}

QSize UprightHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const QFontMetrics fm(font());
    // Turned, the text's length is the section's height and its line the width.
    return QSize(fm.height() + 2 * kPad, fm.horizontalAdvance(text) + 2 * kPad);
}

void UprightHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // The frame and background as the style draws them, the title turned over them.
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    const QString text = model()->headerData(logicalIndex, orientation()).toString();
    painter->save();
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    const QRect turned(kPad, 0, rect.height() - 2 * kPad, rect.width());
    painter->drawText(turned, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

} // namespace editor
