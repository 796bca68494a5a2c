#pragma once

#include "studio/model/sourcekind.h"

#include <QImage>

// The studio's own kinds of scene layers, one description each. Kinds of
// later modules draw nothing until their module registers its description.
SourceKindInfo testPatternKind();
SourceKindInfo solidColorKind();
SourceKindInfo textKind();
SourceKindInfo imageKind();
SourceKindInfo cameraKind();
SourceKindInfo screenKind();
SourceKindInfo videoFileKind();
SourceKindInfo networkKind();
SourceKindInfo webPageKind();
SourceKindInfo tickerKind();
SourceKindInfo clockKind();
SourceKindInfo programWindowKind();
SourceKindInfo soundFileKind();
SourceKindInfo slideshowKind();
SourceKindInfo nameTitleKind();
SourceKindInfo newsStrapKind();
SourceKindInfo subtitlesKind();
SourceKindInfo gfxKind();
SourceKindInfo weatherKind();
SourceKindInfo virtualStudioKind();
SourceKindInfo cgPageKind();
SourceKindInfo studio3DKind();
SourceKindInfo old3DKind();
SourceKindInfo sceneInSceneKind();
SourceKindInfo qrCodeKind();
SourceKindInfo donationsKind();
SourceKindInfo sceneMicrophoneKind();

// Draws a live picture of the hub fitted into the layer, colour keyed when
// the layer's text holds a key.
void drawLiveLayer(Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect,
    const QSize &canvas, qint64 time);

// The picture an image layer shows at the moment (an animated file's frame of
// the moment, else the file's cached picture) and its drawing, that picture
// fitted into the layer.
QImage imageLayerPicture(Compositor &compositor, const Source &source, qint64 time);
void drawImageLayer(Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect,
    const QSize &canvas, qint64 time);

// Registers the built-in kinds that are not registered yet; safe to call
// from any thread, any number of times.
void registerBuiltinSourceKinds();
