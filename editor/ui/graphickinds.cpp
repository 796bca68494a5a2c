#include "editor/ui/graphickinds.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace editor {

namespace {

constexpr int kMotionKinds = 368;
constexpr int kOverlayKinds = 27;

} // namespace

namespace MotionGraphics {

int count()
{
    return kMotionKinds;
}

QString name(int kind)
{
    return QCoreApplication::translate("editor::EffectControls", "Motion graphic %1")
        .arg(std::clamp(kind, 0, kMotionKinds - 1) + 1);
}

QString sampleText(int)
{
    return {};
}

} // namespace MotionGraphics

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

namespace {

const char *const kParticleKinds[] = {
    QT_TRANSLATE_NOOP("editor::Particles", "Snow"),      QT_TRANSLATE_NOOP("editor::Particles", "Rain"),
    QT_TRANSLATE_NOOP("editor::Particles", "Sparks"),    QT_TRANSLATE_NOOP("editor::Particles", "Confetti"),
    QT_TRANSLATE_NOOP("editor::Particles", "Fire"),      QT_TRANSLATE_NOOP("editor::Particles", "Smoke"),
    QT_TRANSLATE_NOOP("editor::Particles", "Bubbles"),   QT_TRANSLATE_NOOP("editor::Particles", "Stars"),
    QT_TRANSLATE_NOOP("editor::Particles", "Dust"),      QT_TRANSLATE_NOOP("editor::Particles", "Magic"),
    QT_TRANSLATE_NOOP("editor::Particles", "Fireflies"), QT_TRANSLATE_NOOP("editor::Particles", "Embers"),
    QT_TRANSLATE_NOOP("editor::Particles", "Petals"),    QT_TRANSLATE_NOOP("editor::Particles", "Hearts"),
    QT_TRANSLATE_NOOP("editor::Particles", "Leaves"),    QT_TRANSLATE_NOOP("editor::Particles", "Bokeh"),
    QT_TRANSLATE_NOOP("editor::Particles", "Explosion"), QT_TRANSLATE_NOOP("editor::Particles", "Fountain"),
};

} // namespace

int particleKindCount()
{
    return int(std::size(kParticleKinds));
}

QString particleKindName(int kind)
{
    return QCoreApplication::translate("editor::Particles",
                                       kParticleKinds[std::clamp(kind, 0, particleKindCount() - 1)]);
}

} // namespace editor
