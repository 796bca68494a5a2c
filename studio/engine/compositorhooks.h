#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTransform>

#include "studio/engine/virtualcamera.h"
#include "studio/model/subtitlelook.h"
#include "studio/engine/gfx/gfxitem.h"

#include <functional>
#include <memory>

class Compositor;
class QPainter;
struct Source;

// One slideshow's manual position on the slides clock.
struct SlidePosition
{
    int index = 0;
    int previous = -1;
    qint64 changedAt = -1;
};

// Parsed looks of the character generator, opaque to the compositor.
using CgLookPtr = std::shared_ptr<const void>;

// Painters and records of the studio modules that the compositor's own
// drawings call. Each module fills its entries when it starts; until then an
// entry is empty and its part draws nothing (the camera view stays at the
// whole canvas). Modules whose layers need nothing of the compositor (weather,
// virtual sets, CG pages) register their kind's drawing instead.
struct CompositorHooks
{
    // Virtual camera and virtual sets.
    std::function<CameraView(qint64 sceneId)> currentView;
    std::function<bool(qint64 sceneId)> onlySetMoves;

    // 3D studio (kind 21): the view at the size, appending the ids of the
    // scene's sources it already shows; and the slides of a slideshow.
    std::function<QImage(Compositor &, const Source &, const QSize &, qint64 time, QList<qint64> *consumed)> studio3D;
    std::function<QStringList(const QString &folder)> slidesList;
    std::function<SlidePosition(qint64 sourceId)> slidesPosition;
    std::function<qint64()> slidesElapsed;
    std::function<QImage(const QString &path)> slidesImage;
    std::function<void(const QString &path)> slidesPrefetch;

    // Character generator: name titles and news straps.
    std::function<CgLookPtr(const QString &path, const QString &text, const QColor &)> makeNameTitle;
    std::function<void(const void *look, QPainter &, const QRectF &, qint64 age, qint64 exit)> paintNameTitle;
    std::function<CgLookPtr(const QString &path, const QColor &)> makeNewsStrap;
    std::function<QString(const void *strap)> newsStrapLogo;
    std::function<void(const void *strap, QPainter &, const QRectF &, qint64 age, qint64 exit, const QImage &logo)> paintNewsStrap;

    // GFX templates (kind 17); pos holds the top and bottom fractions of the band.
    std::function<void(const GfxItem &, QPainter &, const QRectF &, qint64 age, qint64 exit, const QPointF &pos)> renderGfx;
    std::function<int(int type)> gfxSectionOf;
    std::function<QRectF(const GfxItem &, int W, int H, qint64 age, qint64 exit)> gfxSqueezeRect;

    // Subtitles and captions (kind 16): the one subtitle painter, called on the frame thread.
    std::function<void(QPainter &, const QRectF &, const QString &text, const SubtitleLook &)> paintSubtitle;
};

// Section of a GFX template type when the GFX module has not said otherwise.
int defaultGfxSection(int type);
// Next video designs, which squeeze the programme into a window.
bool isSqueezeGfx(int type);
// The squeeze-back area when the GFX module has not said otherwise.
QRectF defaultGfxSqueezeRect(const GfxItem &item, int W, int H, qint64 age, qint64 exit);
