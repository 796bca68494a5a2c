#pragma once

#include "studio/graphics/studio3d/model.h"
#include "studio/graphics/studio3d/setup.h"

#include <QHash>
#include <QString>
#include <QVector3D>

// Who stands in a studio view, where and facing which way, and which parts of
// the set are drawn in which colours. Pure reads of the model and set-up.
namespace Studio3D {

int peopleCount(const Model &model, const Setup &setup);
// Where person i's feet are, in world metres.
QVector3D personPlace(const Model &model, const Setup &setup, int i);
// Degrees (0 faces +z, 90 faces +x), or NaN: face the render's camera.
double personTurn(const Model &model, const Setup &setup, int i);
// The set-up's looks with every court but the chosen one hidden.
QHash<QString, PartLook> partLooks(const Setup &setup, const Model &model);
bool deskDrawn(const Model &model, const Setup &setup);

} // namespace Studio3D
