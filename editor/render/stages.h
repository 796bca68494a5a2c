#pragma once

#include "editor/model/picturestages.h"

namespace editor {

// The renderer's calls of the picture stages, each falling back to "no change" while unset.
void applyTools(const PictureStages &stages, const ToolsPass &pass);
void applyVideoEffects(const PictureStages &stages, const EffectsPass &pass);
QImage transitionPicture(const PictureStages &stages, const TransitionPass &pass);
void legalize(const PictureStages &stages, QImage &picture);
void applyFlex(const PictureStages &stages, const FlexPass &pass);
// Unset: a weighted mix of the two pictures (weight round(fraction * 256)).
QImage blendFrames(const PictureStages &stages, const FrameBlend &blend);
QImage renderTitle(const PictureStages &stages, const TitleRequest &request);
bool designIsAnimated(const PictureStages &stages, const QJsonObject &design);

} // namespace editor
