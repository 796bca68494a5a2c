#include "editor/ui/graphickinds.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace editor {

namespace {

constexpr int kOverlayKinds = 27;

} // namespace


namespace Overlays {

int count()
{
    return kOverlayKinds;
}

QString name(int kind)
{
    return QCoreApplication::translate("editor::EffectControls", "Overlay %1")
        .arg(std::clamp(kind, 0, kOverlayKinds - 1) + 1);
}

} // namespace Overlays

} // namespace editor
