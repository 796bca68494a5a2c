#pragma once

#include "editor/graphics/motion/motiontext.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace editor {

struct Ctx;

// The rows an infographic look charts, made anew for every frame from the
// clip's lines (A, B and C when no line holds a row), with the shared scale,
// fonts and colour cycle of the category.
struct InfographicData
{
    explicit InfographicData(const Ctx &c);

    const Ctx &ctx;
    QList<CounterRow> rows;
    int n = 1;
    double peak = 1;  // the largest of 1 and every first value
    double total = 0; // negative values count as 0
    QFont labelFont;
    QFont valueFont;

    double value(int i) const { return rows.at(i).values.first(); }
    const QString &label(int i) const { return rows.at(i).label; }
    // Position of row i along an axis, 0.5 for a single row.
    double fraction(int i) const { return n > 1 ? double(i) / (n - 1) : 0.5; }
    QColor colour(int i) const;
    double share(int i) const;
};

QColor infographicColour(const Ctx &c, int i);

// Text as a filled outline, like every other motion text: QPainter::drawText
// would cache hinted advances per thread, so two threads could centre the
// same words a fraction of a pixel apart.
void baselineText(QPainter &painter, const QString &text, const QFont &font, QPointF origin, const QColor &colour);
void boxText(QPainter &painter, const QRectF &box, int flags, const QString &text, const QFont &font,
             const QColor &colour);

} // namespace editor
