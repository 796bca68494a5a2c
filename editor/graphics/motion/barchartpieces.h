#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace editor {

struct BarItem
{
    QString name; // may be empty
    double value = 0;
};

// The chart's form; each look starts from its own defaults and the clip's
// option line changes what it names.
struct BarOptions
{
    enum Style { Flat = 0, Gradient = 1, ThreeD = 2, Outline = 3, Lollipop = 4 };

    bool horizontal = false;
    bool rounded = true;
    bool legend = false;
    bool grid = true;
    bool sort = false;
    bool tilt = false;
    bool highlight = false;
    int style = Flat;
    double max = 0; // above 0: the axis top
    double speed = 1;
    int decimals = -1; // -1: one when any value has a fraction, else none
    QString prefix;
    QString suffix;
    QList<QColor> colours;

    void parse(const QString &text);
    static BarOptions forLook(int look);
};

// Items "name value" separated by ';' or '|'; parts without a closing number are dropped.
QList<BarItem> parseBarItems(const QString &text);

// A tidy axis step for the largest value, and the axis top it gives.
struct BarAxis
{
    double step = 1;
    double top = 1;
};
BarAxis barAxis(double largest, double max);
int barDecimals(const QList<BarItem> &items, int decimals);
QString barNumberText(double value, int decimals, const QString &prefix, const QString &suffix);
// Items in the order they are drawn: sorted (stable, largest first) when asked,
// and no more than can each be at least a pixel thick across `extent` pixels.
QList<BarItem> barsToLay(QList<BarItem> items, const BarOptions &options, double extent);

} // namespace editor
