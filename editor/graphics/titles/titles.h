#pragma once

// Text clips: the clip's words in its text design, or in one of 150 title
// looks (15 palettes by 10 styles) drawn flat or as a solid body in the
// scene's camera. No state; safe from any thread.
#include "editor/model/picturestages.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QString>

class QPainter;

namespace editor {

struct Animation;

class Titles
{
public:
    static constexpr int kCount = 150;

    struct TitlePalette
    {
        const char *name;
        QColor top;
        QColor middle;
        QColor bottom;
        QColor nearColour;
        QColor farColour;
        QColor edge;
        QColor glow;
        bool chrome;
    };

    struct TitleStyle
    {
        const char *name;
        double multiplier3d;
        double flatFactor;
        double flatAngle;
    };

    // `frame` is the clip-local frame the parameters are read at; `time` null: zeros.
    static QImage render(const Animation &fx, double frame, const QSize &size, double scale, const TitleView *view,
                         const DesignTime *time);
    static int count() { return kCount; }
    static QString lookName(int look);
    static QImage preview(int look, const QSize &size, const QString &text);
    static QPainterPath textOutline(const QString &text, int shown, const QFont &font, QPointF centre);
    static void paintFlat(QPainter &painter, const QPainterPath &outline, int look, double size, double depth,
                          bool effects);
    static void paint3D(QPainter &painter, const QPainterPath &outline, int look, double size, double depth,
                        const TitleView &view, double scale);
    static void glow(QPainter &painter, const QPainterPath &outline, const QColor &colour, double radius,
                     double strength);
    // Characters shown of a text at a reveal per cent.
    static int shownCharacters(const QString &text, double reveal);

    static const TitlePalette &palette(int look);
    static const TitleStyle &style(int look);
};

} // namespace editor
