#include "common/namelist.h"

#include <QComboBox>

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
    tell(list->currentText());
}
