/*
 * Measures the room the style takes on a trial rectangle, adds the widest text, and makes the sum
 * a minimum width that can grow but never shrink.
 */
#include "studio/ui/widgets/wholetextkey.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

int wholeTextWidth(QPushButton *key, const QStringList &texts, const QFont *font)
{
    // The style sheet's padding and the look's font count only once the key is polished.
    key->ensurePolished();
    QStyleOptionButton opt;
    opt.initFrom(key);
    // The style is asked for the contents of a key 1000 pixels wide, and what is missing from 1000
    // is frame and padding: contents of 980 give 20.
    constexpr int kProbe = 1000;
    opt.rect = QRect(0, 0, kProbe, std::max(key->height(), key->minimumHeight()));
    if (key->menu())
        opt.features |= QStyleOptionButton::HasMenu;
    int around = kProbe - key->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, key).width();
    if (!key->icon().isNull())
        around += key->iconSize().width() + 4;
    if (key->menu())
        around += key->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, key);
    const QFontMetrics fm(font ? *font : key->font());
    int widest = 0;
    // An ampersand marks the shortcut letter and takes no room on the key, so it is left out of
    // the measure.
    for (const QString &text : texts)
        widest = std::max(widest, fm.horizontalAdvance(QString(text).remove(u'&')));
    return widest + around;
}

void keepTextsWhole(QPushButton *key, const QStringList &texts, const QFont *font)
{
    key->setMinimumWidth(std::max(key->minimumWidth(), wholeTextWidth(key, texts, font)));
}
