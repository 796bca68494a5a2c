/*
 * Supplies the table of aspect ratios and computes guide and safe-area rectangles inside a given
 * picture rectangle.
 */
#include "editor/ui/monitors/aspectguides.h"

#include <QCoreApplication>

namespace editor {

namespace {

QRectF inset(const QRectF &r, double share)
{
    // Each side moves by the full share, so the size shrinks by twice that: at 0.05, 1920x1080
    // loses 96 and 54 per side and becomes 1728x972.
    const double dx = r.width() * share;
    const double dy = r.height() * share;
    return r.adjusted(dx, dy, -dx, -dy);
}

} // namespace

const QList<AspectGuide> &safeAreaGuides()
{
    // QT_TRANSLATE_NOOP only marks the names for translation and leaves them as plain literals.
    static const QList<AspectGuide> guides = {
        {QT_TRANSLATE_NOOP("editor::Monitoring", "4:3"), 4.0 / 3.0},
        {QT_TRANSLATE_NOOP("editor::Monitoring", "14:9 (shoot and protect)"), 14.0 / 9.0},
        {QT_TRANSLATE_NOOP("editor::Monitoring", "1.85:1 (cinema)"), 1.85},
        {QT_TRANSLATE_NOOP("editor::Monitoring", "2.39:1 (cinemascope)"), 2.39},
        {QT_TRANSLATE_NOOP("editor::Monitoring", "1:1 (square)"), 1.0},
        {QT_TRANSLATE_NOOP("editor::Monitoring", "4:5 (portrait feed)"), 0.8},
        {QT_TRANSLATE_NOOP("editor::Monitoring", "9:16 (vertical)"), 9.0 / 16.0},
    };
    return guides;
}

QRectF guideRect(const QRectF &r, double ratio)
{
    // Tries full height first and falls back to full width. In 1920x1080, ratio 1.0 gives
    // 1080x1080, while 2.39 would need a width of 2581 and so becomes 1920 by about 803.
    QSizeF size(r.height() * ratio, r.height());
    if (size.width() > r.width())
        size = QSizeF(r.width(), r.width() / ratio);
    return QRectF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2, size.width(), size.height());
}

QRectF actionSafeRect(const QRectF &r)
{
    return inset(r, 0.035);
}

QRectF titleSafeRect(const QRectF &r)
{
    return inset(r, 0.05);
}

} // namespace editor
