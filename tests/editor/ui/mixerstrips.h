#pragma once

// The mixer's row of strips scrolls sideways: a strip its view does not hold
// whole is whole once scrolled to, so what its edge cuts off it is no fault.
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>

// The strips of the mixers within `root` that their row's view holds only in part at its sides, or not at all.
inline QList<QWidget *> stripsScrolledAside(const QWidget *root)
{
    QList<QWidget *> out;
    for (QWidget *strip : root->findChildren<QWidget *>(QStringLiteral("mixerStrip"))) {
        // strip, the row that holds the strips, the row's view.
        const QWidget *view = strip->parentWidget() ? strip->parentWidget()->parentWidget() : nullptr;
        if (!strip->isVisible() || !view || view->objectName() != QLatin1String("qt_scrollarea_viewport"))
            continue;
        // Only at the sides: what the row cuts off at its foot cannot be scrolled to.
        const int left = strip->mapTo(view, QPoint(0, 0)).x();
        if (left < 0 || left + strip->width() > view->width())
            out << strip;
    }
    return out;
}

// The lines `faults` finds in the window, but those it finds within a strip scrolled aside.
inline QStringList faultsBesideScrolledStrips(QWidget *root, const std::function<QStringList(QWidget *)> &faults)
{
    QStringList out = faults(root);
    for (QWidget *strip : stripsScrolledAside(root))
        for (const QString &line : faults(strip))
            out.removeAll(line);
    return out;
}
