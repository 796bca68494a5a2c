#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;

// Interface icons are line drawings painted in code from their name on a
// 24-unit grid, so one drawing serves every size and state colour.

// Six sizes (16..48 px), each in the normal, hovered, checked, hovered and
// checked, and disabled colours. An unknown name gives a transparent icon.
QIcon namedIcon(const QString &name);
// One colour for every size, for icons that sit on a coloured button.
QIcon tintedIcon(const QString &name, const QColor &color);
QPixmap namedIconPixmap(const QString &name, const QColor &color, int size);
// The painter must already be scaled to the 24-unit grid; its transform is
// left as it was found.
void paintNamedIcon(QPainter &painter, const QString &name, const QColor &color);
// The brand mark from the resources, or drawn when the resource is missing.
QPixmap brandPixmap(int size);

// The 77 names paintNamedIcon knows, in drawing-table order.
QStringList namedIconNames();
