/*
 * Paints one rundown item at a time, as a row or as a tile, from the model's name, picture and
 * on-air data. paint picks the layout by the tiles flag, and both layouts start from stateOf,
 * which turns the on-air mark and the view's selection, current index and hover into flags.
 * Program wins over Preview in the colours and in the tag, so a scene that is both shows red and
 * PGM. sizeHint reads the same flag, so item size and painting have to change together.
 */
#include "studio/ui/scenes/rundowndelegate.h"

#include "studio/ui/widgets/tallycolors.h"

#include <QCoreApplication>
#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>

namespace {

// Both callers ask for a tag just for a scene on Program or in Preview, so false can be read as
// PVW here. A free function has no tr(), hence the context is spelled out.
void drawTag(QPainter *p, const QRect &r, bool onProgram)
{
    p->fillRect(r, onProgram ? tally::kRed : tally::kGreen);
    p->setFont(uiFont(11, 700, 1));
    p->setPen(onProgram ? QColor(Qt::white) : tally::kInk);
    p->drawText(r, Qt::AlignCenter, onProgram ? QCoreApplication::translate("RundownDelegate", "PGM")
                                                 : QCoreApplication::translate("RundownDelegate", "PVW"));
}

} // namespace

RundownDelegate::RundownDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

RundownDelegate::~RundownDelegate() = default;

RundownDelegate::State RundownDelegate::stateOf(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    State s;
    s.onProgram = index.data(kOnAirRole).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // Of several selected rows just the current one counts as being in Preview. Without an item
    // view in option.widget no row does, and a selected row that is off air then turns brass.
    const bool current = view && view->currentIndex() == index;
    s.inPreview = selected && current;
    s.selectedOnly = selected && !current && !s.onProgram;
    s.hovered = option.state & QStyle::State_MouseOver;
    return s;
}

QSize RundownDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // A 160 by 116 tile becomes a 154 by 110 card in paintTile, with a 146 by 82 picture and a
    // caption 21 pixels high.
    return tiles ? QSize(160, 116) : QSize(100, 40);
}

void RundownDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view hands the same painter to item after item, so the font, pen, brush and render hint
    // set below must not leak into the next one.
    painter->save();
    if (tiles)
        paintTile(painter, option, index);
    else
        paintRow(painter, option, index);
    painter->restore();
}

void RundownDelegate::paintRow(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const State s = stateOf(option, index);
    const bool light = isLightLook();
    const QRect R = option.rect;
    if (s.selectedOnly)
        p->fillRect(R, light ? QColor(240, 226, 190) : QColor(64, 50, 18));
    else if (s.onProgram)
        p->fillRect(R, light ? QColor(248, 206, 210) : QColor(70, 14, 20));
    else if (s.inPreview)
        p->fillRect(R, light ? QColor(198, 236, 212) : QColor(10, 62, 34));
    else if (s.hovered)
        p->fillRect(R, tally::panel());
    // The separator takes the lowest pixel line, which is why the tally bar below stops at height
    // - 1.
    p->fillRect(QRect(R.left(), R.bottom(), R.width(), 1), tally::panel());
    if (s.onProgram || s.inPreview || s.selectedOnly)
        p->fillRect(QRect(R.left(), R.top(), 4, R.height() - 1),
                    s.selectedOnly ? tally::kBrass : s.onProgram ? tally::kRed : tally::kGreen);

    p->setFont(uiFont(13, 600));
    p->setPen(tally::kBrass);
    p->drawText(QRect(R.left() + 10, R.top(), 24, R.height()), Qt::AlignLeft | Qt::AlignVCenter,
                QString::number(index.row() + 1));

    // For a row 40 high this gives 33 high and 33 * 16 / 9 = 58 wide. The picture is stretched to
    // the box, whatever its own proportions.
    const QRect P(R.left() + 34, R.top() + 3, ((R.height() - 7) * 16) / 9, R.height() - 7);
    p->fillRect(P, tally::deep());
    const QPixmap picture = index.data(kPictureRole).value<QPixmap>();
    if (!picture.isNull())
        p->drawPixmap(P, picture);
    p->setPen(QPen(s.onProgram ? tally::kRed : s.inPreview ? tally::kGreen : tally::line(), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(P.adjusted(0, 0, -1, -1));

    // Room for the tag: the name then ends 49 pixels before R.right() and the tag starts 43 before
    // it. A brass row has no tag, so its name gets that space.
    const int t = (s.onProgram || s.inPreview) ? 40 : 0;
    const QFont nameFont = uiFont(13, s.onProgram ? 700 : 400);
    p->setFont(nameFont);
    p->setPen(tally::text());
    const QRect nameRect(P.right() + 10, R.top(), R.right() - t - P.right() - 18, R.height());
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  std::max(0, nameRect.width())));
    if (t == 40)
        drawTag(p, QRect(R.right() - 43, R.center().y() - 8, 40, 17), s.onProgram);
}

void RundownDelegate::paintTile(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const State s = stateOf(option, index);
    p->setRenderHint(QPainter::Antialiasing, false);
    const QRect T = option.rect.adjusted(3, 3, -3, -3);
    p->fillRect(T, s.hovered ? tally::raised() : tally::panel());
    // The height is (T.width() - 8) * 9 / 16 written out: a card 154 wide gives 1314 / 16 = 82.
    const QRect B(T.left() + 4, T.top() + 4, T.width() - 8, (T.width() * 9 - 72) / 16);
    p->fillRect(B, tally::deep());
    const QPixmap picture = index.data(kPictureRole).value<QPixmap>();
    if (!picture.isNull())
        p->drawPixmap(B, picture);

    QColor border = tally::line();
    int thick = 1;
    if (s.onProgram || s.inPreview || s.selectedOnly) {
        border = s.onProgram ? tally::kRed : s.inPreview ? tally::kGreen : tally::kBrass;
        thick = 3;
    }
    // The frame is filled strips inside T. At 3 pixels it still stays clear of the picture, which
    // starts 4 pixels in.
    p->fillRect(QRect(T.left(), T.top(), T.width(), thick), border);
    p->fillRect(QRect(T.left(), T.bottom() - thick + 1, T.width(), thick), border);
    p->fillRect(QRect(T.left(), T.top(), thick, T.height()), border);
    p->fillRect(QRect(T.right() - thick + 1, T.top(), thick, T.height()), border);

    const QRect C(T.left() + 6, B.bottom() + 2, T.width() - 12, T.bottom() - B.bottom() - 3);
    const QString number = QString::number(index.row() + 1);
    const QFont numberFont = uiFont(13, 600);
    const int n = QFontMetrics(numberFont).horizontalAdvance(number);
    p->setFont(numberFont);
    p->setPen(tally::kBrass);
    p->drawText(QRect(C.left(), C.top(), n + 6, C.height()), Qt::AlignLeft | Qt::AlignVCenter, number);
    const QFont nameFont = uiFont(12, s.onProgram ? 700 : 400);
    p->setFont(nameFont);
    p->setPen(tally::text());
    const QRect nameRect(C.left() + n + 6, C.top(), C.width() - n - 6, C.height());
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  std::max(0, nameRect.width())));
    if (s.onProgram || s.inPreview)
        drawTag(p, QRect(B.right() - 40, B.top() + 3, 37, 16), s.onProgram);
}
