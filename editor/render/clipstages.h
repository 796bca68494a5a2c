#pragma once

// The look, mask and placement stages a clip picture goes through. They
// live in their own files of this library; until those files are in the
// tree, stand-ins keep the renderer working (see clipstages.cpp).

#include "editor/model/project.h"

#include <QImage>
#include <QMatrix4x4>
#include <QPainter>
#include <QSizeF>
#include <QTransform>

#if __has_include("editor/render/looks.h")
#include "editor/render/looks.h"
#define JORV_HAVE_LOOK_STAGE 1
#endif
#if __has_include("editor/render/masks.h")
#include "editor/render/masks.h"
#define JORV_HAVE_MASK_STAGE 1
#endif
#if __has_include("editor/render/placement.h")
#include "editor/render/placement.h"
#define JORV_HAVE_PLACEMENT_STAGE 1
#endif

namespace editor {

void applyLooks(QImage &picture, const Animation &fx, double t, double scale);
void applyMasks(QImage &picture, const Animation &fx, double t, double pictureScale);
void applyTrackMatte(QImage &picture, const QImage &matte, int type);
bool clipTransform(const Project &project, const Clip &clip, double frame, QSizeF pictureSize, double outputScale,
                   QTransform &transform);
bool clipMatrix3D(const Project &project, const Clip &clip, double frame, QMatrix4x4 &matrix, double &focal);
QSizeF clipSourceSize(const Project &project, const Clip &clip);
QPainter::CompositionMode blendCompositionMode(int blend);

} // namespace editor
