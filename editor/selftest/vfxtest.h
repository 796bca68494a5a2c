#pragma once

#include "editor/model/project.h"

#include <QPointF>
#include <QString>

namespace editor {

// Where the texture point p (pixels from the texture's centre, y down) lies in
// frame i of the shaking film the VFX self-test makes, in pixels from the
// frame's centre: the shake plus the texture clip's 130 % turned by the
// shaking rotation.
QPointF shakenPoint(QPointF p, int i);

// Writes the texture ("texture.png") and the 50-frame shaking film made from
// it ("shaky.mp4") into an existing folder; false with the export's reason.
bool makeShakyFilm(const QString &folder, QString *why);

// The project of the folder's shaking film: the film alone on the first video
// track for its 50 frames. clipId gets the film clip (0 when it could not be
// placed); read tells whether the film's information could be read.
Project shakyFilmProject(const QString &folder, int32_t *clipId, bool *read);

// Point tracking, stabilisation, screen replacement, attaching, planar mask
// tracking, background removal, lens correction and their saving, on a
// shaking film made from a texture, writing "texture.png", "shaky.mp4" and
// "screen.jorvedit" into the folder; one line per check and the summary; 0
// when every check held.
int vfxTest(const QString &folder);

} // namespace editor
