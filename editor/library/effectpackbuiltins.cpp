/*
 * Turns four constant tables into the list of built-in packs. makeJorvPresets walks them in a
 * fixed order, particles, overlays, VFX, cameras, and each row starts from toolPack, which fills
 * in what the packs have in common; the row then adds its own settings to the pack's anim. Nothing
 * is read from disk, and the list is built anew on each call, with its names in the language
 * installed at that moment.
 */
#include "editor/library/effectpack.h"

#include "editor/effects/particles/particles.h"

#include <QCoreApplication>

namespace editor {

namespace {

// Looks up a name that the tables mark with QT_TRANSLATE_NOOP. The context here must be the same
// text as in those marks, or the lookup misses and the English name is shown.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectPack", text);
}

EffectPack toolPack(const char *id, const char *name, const char *kind)
{
    EffectPack p;
    p.id = QLatin1String(id);
    p.name = tr(name);
    p.author = QStringLiteral("Quennic");
    p.kind = QLatin1String(kind);
    // With EffectPack's default of 25 fps this is five seconds, frames 0 to 124.
    p.length = 125;
    p.video = true;
    return p;
}

struct StyledRow
{
    const char *id;
    const char *name;
    const char *color;
};

struct ToolRow
{
    const char *id;
    const char *name;
    const char *tool;
    // Copied whole into FxTool::v, so the order of the numbers is the tool's own order.
    std::array<double, 6> values;
};

struct CameraRow
{
    const char *id;
    const char *name;
    // Start and end of each move, in the column order of kCameras. The rows are matched to the
    // fields by position, so swapping two fields here would silently change the moves.
    double fromZ, toZ, fromPan, toPan, fromZoom, toZoom;
};

struct ParticleRow
{
    const char *id;
    const char *name;
    const char *color;
    const char *kind; // the name of its row in the particle kind table
};

// A pack names its particle kind, so it carries that kind's look and motion.
const ParticleRow kParticles[] = {
    {"jorv:particles-snow", QT_TRANSLATE_NOOP("editor::EffectPack", "Snowfall"), "#ffffff", "Snow"},
    {"jorv:particles-rain", QT_TRANSLATE_NOOP("editor::EffectPack", "Rain"), "#9ec4ff", "Rain"},
    {"jorv:particles-sparks", QT_TRANSLATE_NOOP("editor::EffectPack", "Sparks"), "#ffb347", "Sparks"},
    {"jorv:particles-confetti", QT_TRANSLATE_NOOP("editor::EffectPack", "Confetti"), "#ff5e9c", "Confetti"},
    {"jorv:particles-dust", QT_TRANSLATE_NOOP("editor::EffectPack", "Floating dust"), "#e8d9b5", "Dust"},
    {"jorv:particles-bubbles", QT_TRANSLATE_NOOP("editor::EffectPack", "Bubbles"), "#bfefff", "Bubbles"},
    {"jorv:particles-embers", QT_TRANSLATE_NOOP("editor::EffectPack", "Embers"), "#ff6a2b", "Embers"},
    {"jorv:particles-stars", QT_TRANSLATE_NOOP("editor::EffectPack", "Twinkling stars"), "#fff6c8", "Stars"},
    {"jorv:particles-leaves", QT_TRANSLATE_NOOP("editor::EffectPack", "Falling leaves"), "#d98b2b", "Leaves"},
    {"jorv:particles-hearts", QT_TRANSLATE_NOOP("editor::EffectPack", "Hearts"), "#ff3b5c", "Hearts"},
};

// Finds a particle kind's index by its name, so the packs keep their kind when that table is
// reordered. A name that matches no row gives 0, the first kind.
int particleKindNamed(const char *name)
{
    const QList<ParticleKind> &kinds = particlePresets();
    for (int k = 0; k < kinds.size(); ++k) {
        if (qstrcmp(kinds.at(k).name, name) == 0)
            return k;
    }
    return 0;
}

// Overlay styles are numbered by their generator; a row's position is its style.
const StyledRow kOverlays[] = {
    {"jorv:overlay-light-leak", QT_TRANSLATE_NOOP("editor::EffectPack", "Light leak"), "#ff9a3c"},
    {"jorv:overlay-film-frame", QT_TRANSLATE_NOOP("editor::EffectPack", "Film frame"), "#202020"},
    {"jorv:overlay-scanlines", QT_TRANSLATE_NOOP("editor::EffectPack", "Scan lines"), "#40ff80"},
    {"jorv:overlay-vhs", QT_TRANSLATE_NOOP("editor::EffectPack", "VHS noise"), "#c0c0ff"},
    {"jorv:overlay-bokeh", QT_TRANSLATE_NOOP("editor::EffectPack", "Bokeh lights"), "#ffe08a"},
    {"jorv:overlay-lens-flare", QT_TRANSLATE_NOOP("editor::EffectPack", "Lens flare"), "#fff2d0"},
    {"jorv:overlay-vignette-pulse", QT_TRANSLATE_NOOP("editor::EffectPack", "Pulsing vignette"), "#000000"},
    {"jorv:overlay-grid", QT_TRANSLATE_NOOP("editor::EffectPack", "Camera grid"), "#ffffff"},
    {"jorv:overlay-rec", QT_TRANSLATE_NOOP("editor::EffectPack", "Recording frame"), "#ff2020"},
    {"jorv:overlay-glitch-bars", QT_TRANSLATE_NOOP("editor::EffectPack", "Glitch bars"), "#00e5ff"},
};

// The VFX tools that make a picture of their own.
const ToolRow kVfx[] = {
    {"jorv:vfx-cgi", QT_TRANSLATE_NOOP("editor::EffectPack", "Turning 3D object"), "cgi", {50, 50, 30, 0, 0, 0}},
    {"jorv:vfx-matte", QT_TRANSLATE_NOOP("editor::EffectPack", "Painted mountains"), "mattePainting", {0, 40, 60, 0, 0, 0}},
    {"jorv:vfx-particles", QT_TRANSLATE_NOOP("editor::EffectPack", "Particle storm"), "particleSim", {60, 50, 40, 0, 0, 0}},
    {"jorv:vfx-fluid", QT_TRANSLATE_NOOP("editor::EffectPack", "Flowing water"), "fluidSim", {50, 50, 50, 0, 0, 0}},
    {"jorv:vfx-smoke", QT_TRANSLATE_NOOP("editor::EffectPack", "Rising smoke"), "smokeSim", {50, 60, 40, 0, 0, 0}},
    {"jorv:vfx-fire", QT_TRANSLATE_NOOP("editor::EffectPack", "Camp fire"), "fireSim", {60, 50, 50, 0, 0, 0}},
    {"jorv:vfx-explosion", QT_TRANSLATE_NOOP("editor::EffectPack", "Explosion"), "explosionSim", {70, 50, 50, 0, 0, 0}},
    {"jorv:vfx-hair", QT_TRANSLATE_NOOP("editor::EffectPack", "Blowing hair"), "hairSim", {50, 50, 50, 0, 0, 0}},
    {"jorv:vfx-crowd", QT_TRANSLATE_NOOP("editor::EffectPack", "Crowd"), "crowdSim", {50, 40, 50, 0, 0, 0}},
    {"jorv:vfx-weather", QT_TRANSLATE_NOOP("editor::EffectPack", "Thunderstorm"), "weatherSim", {60, 50, 50, 0, 0, 0}},
};

const CameraRow kCameras[] = {
    {"jorv:camera-push", QT_TRANSLATE_NOOP("editor::EffectPack", "Camera push in"), 0, -400, 0, 0, 100, 100},
    {"jorv:camera-pull", QT_TRANSLATE_NOOP("editor::EffectPack", "Camera pull back"), -400, 0, 0, 0, 100, 100},
    {"jorv:camera-pan", QT_TRANSLATE_NOOP("editor::EffectPack", "Camera pan across"), 0, 0, -20, 20, 100, 100},
    {"jorv:camera-zoom", QT_TRANSLATE_NOOP("editor::EffectPack", "Camera slow zoom"), 0, 0, 0, 0, 100, 140},
    {"jorv:camera-orbit", QT_TRANSLATE_NOOP("editor::EffectPack", "Camera orbit"), -200, -200, -35, 35, 100, 100},
};

// Keys the parameter to go from one value at frame 0 to another at frame last. The plain value is
// set to the start too, so it agrees with the first key. last must be above 0, or both keys would
// fall on one frame.
void sweep(Param &p, int64_t last, double from, double to)
{
    p.value = from;
    p.keys = {{0, from, EaseInOut}, {last, to, EaseLinear}};
}

} // namespace

QList<EffectPack> makeJorvPresets()
{
    QList<EffectPack> packs;
    for (const ParticleRow &r : kParticles) {
        EffectPack p = toolPack(r.id, r.name, "particles");
        Particles::applyPreset(p.anim, particleKindNamed(r.kind));
        // Set after applyPreset, so the row's colour holds whatever colour the preset gave.
        p.anim.overlayColor = QColor(QLatin1String(r.color));
        packs.append(p);
    }
    // Counts along kOverlays: "jorv:overlay-vhs" is the fourth row and gets style 3. A row put in
    // the middle would shift the style of those after it.
    int style = 0;
    for (const StyledRow &r : kOverlays) {
        EffectPack p = toolPack(r.id, r.name, "overlay");
        p.anim.overlay = style++;
        p.anim.overlayColor = QColor(QLatin1String(r.color));
        packs.append(p);
    }
    for (const ToolRow &r : kVfx) {
        EffectPack p = toolPack(r.id, r.name, "vfx");
        FxTool tool;
        tool.id = QLatin1String(r.tool);
        tool.v = r.values;
        // The pack holds this one tool and nothing else in its tool list.
        p.anim.tools = {tool};
        packs.append(p);
    }
    for (const CameraRow &r : kCameras) {
        EffectPack p = toolPack(r.id, r.name, "camera");
        // Frames count from 0, so a 125-frame pack ends on frame 124. "jorv:camera-push" gets keys
        // for PosZ alone, 0 at frame 0 and -400 at frame 124, since its pan and zoom pairs do not
        // change.
        const int64_t last = p.length - 1;
        if (r.fromZ != r.toZ)
            sweep(p.anim.params[PosZ], last, r.fromZ, r.toZ);
        if (r.fromPan != r.toPan)
            sweep(p.anim.params[RotY], last, r.fromPan, r.toPan);
        if (r.fromZoom != r.toZoom)
            sweep(p.anim.params[CamZoom], last, r.fromZoom, r.toZoom);
        packs.append(p);
    }
    return packs;
}

} // namespace editor
