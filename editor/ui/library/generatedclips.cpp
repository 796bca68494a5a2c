/*
 * Builds new generated clips from a table of kinds. Each kind pairs an id with one function that
 * gives an optional length in seconds and another that writes the look into the clip and returns
 * the undo text. generatedKind picks the entry, generatedLength turns its seconds into frames and
 * generatedTrack finds a place for that span. The fill functions read the variant and the waiting
 * input from GeneratedInput and change only the clip handed to them.
 */
#include "editor/ui/library/generatedclips.h"

#include "editor/library/effectpack.h"

#include "editor/effects/drawingreplay.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/ui/library/graphickinds.h"

#include <QCoreApplication>

#include <cmath>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EditorWindow", text);
}

QString named(const char *prefix, const QString &name)
{
    return tr(prefix) + QStringLiteral(": ") + name;
}

// Makes the parameter constant: old keyframes and looping go, so the plain value holds at each
// frame.
void setParam(Animation &fx, int id, double value)
{
    Param &p = fx.params[id];
    p.value = value;
    p.keys.clear();
    p.loop = LoopNone;
}

std::optional<double> fiveSeconds(const GeneratedInput &)
{
    return std::nullopt;
}

QString fillText(Clip &clip, const GeneratedInput &in)
{
    // The build stops if either rotation id is renumbered.
    static_assert(RotX == 37 && RotY == 38);
    Animation &fx = *clip.fx;
    fx.text = tr("JORV EDITOR");
    fx.style = in.variant;
    fx.is3d = true;
    setParam(fx, RotY, -16.0);
    setParam(fx, RotX, 7.0);
    // Without a design the tilted 3D look set above stands, with the sample words and the variant
    // as style.
    if (in.design.isEmpty())
        return tr("New 3D title");
    // The parsed copy is only read for its font, depth and name; the clip stores the JSON as it
    // came.
    const TextDesign design = TextDesign::fromJson(in.design);
    fx.design = in.design;
    fx.text = TextDesign::defaultText();
    if (!design.font.isEmpty())
        fx.font = design.font;
    // Only a design with depth of its own is drawn in 3D.
    if (!design.extrudeLayer()) {
        // Takes back the 3D flag and the tilt set above, which would otherwise stay on a flat
        // design.
        fx.is3d = false;
        setParam(fx, RotY, 0.0);
        setParam(fx, RotX, 0.0);
    }
    return named("New title", design.name);
}

QString fillDrawing(Clip &clip, const GeneratedInput &in)
{
    if (!in.stroke)
        return tr("New drawing");
    // A copy, since the input is const. Its time is the clip start's source frame in seconds, so
    // the start must be set before filling: source frame 50 at 25 fps gives 2.0.
    DrawStroke stroke = *in.stroke;
    // The same key the strokes added to an existing drawing get, which the project file keeps.
    stroke.insert(QStringLiteral("at"), std::max(0.0, clip.sourceFrameAt(double(clip.start)) / double(std::max(1, in.fps))));
    clip.fx->drawing.strokes.append(stroke);
    return named("Draw", drawing::toolName(int(drawing::strokeOf(stroke).tool)));
}

// The designer's length when it placed the graphic, else the kind's own.
std::optional<double> broadcastLength(const GeneratedInput &in)
{
    if (in.broadcast)
        return in.broadcast->seconds;
    return editor::broadcastSeconds(in.variant);
}

QString fillBroadcast(Clip &clip, const GeneratedInput &in)
{
    clip.fx->overlay = std::clamp(in.variant, 0, broadcastKindCount() - 1);
    // Without a template the clip keeps the colour, font and text it came with.
    if (!in.broadcast)
        return tr("New broadcast graphic");
    clip.fx->overlayColor = in.broadcast->colour;
    clip.fx->font = in.broadcast->font;
    clip.fx->text = in.broadcast->text;
    return in.broadcast->name.isEmpty() ? tr("New broadcast graphic")
                                        : named("New broadcast graphic", in.broadcast->name);
}

QString fillCamera(Clip &, const GeneratedInput &)
{
    return tr("New 3D camera");
}

} // namespace

const QList<GeneratedKind> &generatedKinds()
{
    // Built on the first call and kept for the whole run, so references into it stay valid. The
    // camera has to stay last, because generatedKind falls back to the last entry.
    static const QList<GeneratedKind> kinds = {
        {QStringLiteral("text"), fiveSeconds, fillText},
        {QStringLiteral("particles"), fiveSeconds,
         [](Clip &c, const GeneratedInput &in) {
             Particles::applyPreset(*c.fx, in.variant);
             return tr("New particles");
         }},
        {QStringLiteral("drawing"), fiveSeconds, fillDrawing},
        {QStringLiteral("broadcast"), broadcastLength, fillBroadcast},
        {QStringLiteral("motion"),
         [](const GeneratedInput &in) { return std::optional<double>(MotionGraphics::seconds(in.variant)); },
         [](Clip &c, const GeneratedInput &in) {
             c.fx->overlay = std::clamp(in.variant, 0, MotionGraphics::count() - 1);
             // Reads the clamped index, so an out-of-range variant still gets words that match its
             // graphic.
             c.fx->text = MotionGraphics::sampleText(c.fx->overlay);
             return named("New motion graphic", MotionGraphics::name(c.fx->overlay));
         }},
        {QStringLiteral("overlay"), fiveSeconds,
         [](Clip &c, const GeneratedInput &in) {
             c.fx->overlay = std::clamp(in.variant, 0, Overlays::count() - 1);
             // Invalid, so the kind's own colour applies.
             c.fx->overlayColor = QColor();
             return named("New overlay", Overlays::name(c.fx->overlay));
         }},
        visualEffectKind(),
        designCodeKind(),
        sceneKind(),
        {QStringLiteral("camera"), fiveSeconds, fillCamera},
    };
    return kinds;
}

const GeneratedKind &generatedKind(const QString &id)
{
    const QList<GeneratedKind> &kinds = generatedKinds();
    for (const GeneratedKind &k : kinds) {
        if (k.id == id)
            return k;
    }
    return kinds.last();
}

int64_t generatedLength(std::optional<double> seconds, int fps)
{
    // At 25 fps no length gives 125 frames, 1.5 seconds gives 37.5 and so 38, and 0.01 seconds
    // rounds to 0 and is raised to 1.
    if (!seconds)
        return int64_t(5) * fps;
    return std::max<int64_t>(1, std::llround(*seconds * fps));
}

int32_t generatedTrack(Project &project, int64_t start, int64_t length)
{
    const QList<int32_t> video = project.trackIds(0);
    if (video.size() >= 2) {
        for (qsizetype i = 1; i < video.size(); ++i) {
            const Track *t = project.track(video.at(i));
            if (!t || t->locked)
                continue;
            // Spans are half-open: a clip on frames 0 to 49 leaves room for one starting at 50.
            bool free = true;
            for (const Clip *c : project.clipsOnTrack(t->id))
                free = free && !(c->start + c->length > start && c->start < start + length);
            if (free)
                return t->id;
        }
    }
    // This changes the project passed in, so the caller must go on with that same project.
    return project.addTrack(0);
}

int packMotionKind(const EffectPack &pack)
{
    if (pack.motionCategory < 0)
        return -1;
    int first = 0;
    const int count = MotionGraphics::kindsIn(pack.motionCategory, &first);
    // With a category starting at 12 and holding 5 kinds, place 3 gives 15, place 5 gives -1 and a
    // negative place counts as 0.
    const int place = std::max(0, pack.motionVariant);
    return place < count ? first + place : -1;
}

} // namespace editor
