#include "common/namelist.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace {

// Qt draws a box's chosen text clipped at its edge, where a cut word reads
// as another one: a name wider than its room is drawn shortened with "…".
class ShortenedName : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QComboBox *>(watched);
        if (event->type() != QEvent::Paint || !box || box->isEditable())
            return false;
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = false;
        opt.frame = box->hasFrame();
        opt.subControls = QStyle::SC_All;
        if (box->view() && box->view()->isVisible())
            opt.state |= QStyle::State_On;
        opt.currentText = box->currentText();
        opt.currentIcon = box->itemIcon(box->currentIndex());
        opt.iconSize = box->iconSize();
        // The label is drawn a pixel in from each side of the field.
        int room = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width() - 2;
        if (!opt.currentIcon.isNull())
            room -= opt.iconSize.width() + 4;
        const QFontMetrics metrics(box->font());
        if (metrics.horizontalAdvance(opt.currentText) <= room)
            return false; // whole: Qt draws it as ever
        opt.currentText = metrics.elidedText(opt.currentText, Qt::ElideRight, room);
        QStylePainter painter(box);
        painter.setPen(box->palette().color(QPalette::Text));
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
        return true;
    }
};

} // namespace

void keepNamesShort(QComboBox *list, int characters)
{
    if (!list)
        return;
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(characters);
    // The list's own hint, if it had one, follows the name.
    const QString hint = list->toolTip();
    const auto tell = [list, hint](const QString &name) {
        list->setToolTip(hint.isEmpty() ? name : name.isEmpty() ? hint : name + QStringLiteral("\n") + hint);
    };
    QObject::connect(list, &QComboBox::currentTextChanged, list, tell);
    if (!list->property("jorvShortenedName").toBool()) {
        list->setProperty("jorvShortenedName", true);
        list->installEventFilter(new ShortenedName(list));
    }
    tell(list->currentText());
}

int wholeEntryWidth(const QComboBox *list, const QStringList &texts)
{
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    QStyleOptionComboBox opt;
    opt.initFrom(list);
    // The name is drawn a pixel in from each side of its field.
    const QSize whole(widest + 2, metrics.height());
    return list->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, whole, list).width();
}
