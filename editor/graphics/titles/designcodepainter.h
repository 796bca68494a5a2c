#pragma once

// The pieces design-code painting is made of: the pose of one copy, the
// context of one layer, and the painters of the nine tools.
#include "editor/graphics/designs/designcode.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace editor {

struct LayerPose
{
    double opacity = 1;
    double dx = 0;
    double dy = 0;
    double scale = 1;
    double scaleY = 1;
    double rotation = 0;
    double wipe = 1;
    QString wipeFrom = QStringLiteral("left");
    double grow = 1;
    QString growFrom = QStringLiteral("left");
    double typed = 1;

    void applyMove(const DesignCode::Move &move, double progress, double unit);
    void applyLoop(const DesignCode::Loop &loop, double time, double copy, double unit);
};

struct DesignPainter
{
    QPainter *painter = nullptr;
    const DesignCode *design = nullptr;
    double time = 0;
    double length = 0;
    QSizeF size;
    double unit = 1;
    int frameRate = 25;
    int layerIndex = 0;

    FormulaVars variables(int copy, int count) const;
    void paintText(const DesignCode::Layer &layer, int copy, int count, const LayerPose &pose) const;
    void paintShape(const DesignCode::Layer &layer, int copy, int count, const LayerPose &pose) const;
    void paintGradient(const DesignCode::Layer &layer, const LayerPose &pose) const;
    void paintDots(const DesignCode::Layer &layer, const LayerPose &pose) const;
    void paintImage(const DesignCode::Layer &layer, int copy, int count, const LayerPose &pose) const;
};

void placeLayer(QPainter &painter, const DesignPainter &context, double x, double y, const LayerPose &pose);
void clipWipe(QPainter &painter, const LayerPose &pose, const QRectF &bounds);
QPainterPath shapePath(const DesignPainter &context, const QString &tool, const DesignCode::Layer &layer,
                       const FormulaVars &variables, const LayerPose &pose, QRectF &bounds);
void paintShine(QPainter &painter, const QPainterPath &path, const QRectF &bounds, double time,
                const DesignCode::Loop &loop);
// Null while another thread is still reading the same picture, or when it cannot be read.
QImage loadDesignImage(const QString &path);
QStringList splitLetters(const QString &text);

} // namespace editor
