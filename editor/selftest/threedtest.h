#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace editor {

class EditorContext;
class SceneDesign;

// Whether two pictures differ: other sizes, or more than 40 of the pixels of
// every second row and column apart by more than 30 in |dR| + |dG| + |dB|.
bool picturesDiffer(const QImage &a, const QImage &b);
// The pixels of every third row and column more than 90 in |dR| + |dG| + |dB|
// away from the colour.
int offColourCount(const QImage &picture, const QColor &colour);

// The presets, a 3D layer and camera, every 3D title look, the scene designs
// and their files and scene clips, on the test clip named by JORV_TEST_CLIP,
// rendered through the context's painters; writes the picture sheets,
// "layer-camera.jorvedit" and "deeper.jvscene" into the folder (made with its
// parents, nothing removed). One line per check, the slowest scene frame and
// the summary; 0 when every check held. `adjustScene`, when given, changes
// each built-in scene design before it is checked.
int threedTest(std::shared_ptr<const EditorContext> context, const QString &folder,
               const std::function<void(SceneDesign &)> &adjustScene = {});

} // namespace editor
