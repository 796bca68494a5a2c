#pragma once

#include "editor/graphics/motion/motionkitmoves.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

// The Motion Kit's tables and the placements that need no window: frame
// shapes, staggering clips in time and the curve of the two ease sliders.
namespace editor {
class Project;
}

namespace editor::MotionKit {

struct Palette
{
    const char *name; // untranslated, context "editor::MotionKit"
    QList<QColor> colours;
};

const QList<Palette> &palettes();
const QList<std::pair<QColor, QColor>> &gradients();
QList<QColor> colourList(const QStringList &names);

// The frame for the ratio a:b keeping the short side, both sides even.
QSize frameShapeSize(QSize size, int a, int b);
// Each clip a step after the one before, the top video track first.
void staggerClips(Project &project, const QList<int> &ids, int step);
KitCurve ownCurve(double easeOut, double easeIn);

} // namespace editor::MotionKit
