/*
 * Keeps the table of picture generators, looked up by name, and works out the times they paint
 * from. The built-in table is filled once from the generator functions, and callers reach an entry
 * through find and run its paint function on a GeneratorFrame. A generator made by canvasGenerator
 * gets a fresh canvas for each frame and hands it to its painter, if it has one.
 */
#include "editor/model/generators.h"

#include "editor/model/project.h"

#include <algorithm>

namespace editor {

namespace {

const QString kSequenceName = QStringLiteral("sequence");

GeneratorTable makeBuiltIn()
{
    GeneratorTable t;
    t.add(mediaFileGenerator());
    t.add(titleGenerator());
    t.add(sequenceGenerator());
    t.add(cameraGenerator());
    t.add(particlesGenerator());
    t.add(overlayGenerator());
    t.add(broadcastGenerator());
    t.add(motionGenerator());
    t.add(visualEffectGenerator());
    t.add(drawingGenerator());
    t.add(designCodeGenerator());
    t.add(sceneGenerator());
    return t;
}

} // namespace

GeneratorTime generatorTime(const Clip &clip, double frame, int fps)
{
    // A frame rate below 2 counts as 1, so a rate of 0 never divides.
    const double rate = fps < 2 ? 1.0 : double(fps);
    GeneratorTime time;
    time.frame = std::max(clip.sourceFrameAt(frame), 0.0);
    time.t = time.frame / rate;
    time.length = std::max(double(clip.in) + double(clip.sourceLength()), 1.0) / rate;
    return time;
}

GeneratorTime timelineTime(const Clip &clip, double frame, int fps)
{
    const double rate = fps < 2 ? 1.0 : double(fps);
    GeneratorTime time;
    time.frame = std::max(frame - double(clip.start), 0.0);
    time.t = time.frame / rate;
    // At 25 fps, frame 225 of a clip at 200 with length 50 gives t 1 and length 2.
    time.length = std::max(double(clip.length), 1.0) / rate;
    return time;
}

GeneratorKind canvasGenerator(const QString &name, const char *title, CanvasPainter painter)
{
    GeneratorKind k;
    k.name = name;
    k.title = title;
    k.paint = [painter = std::move(painter)](GeneratorFrame &f) {
        QImage canvas = f.canvas();
        if (painter)
            painter(canvas, f.clip(), f.frame(), f.fps(), f.scale());
        return canvas;
    };
    return k;
}

void GeneratorTable::add(GeneratorKind kind)
{
    for (GeneratorKind &k : m_kinds) {
        if (k.name == kind.name) {
            // Replacing in place keeps the kind's position in the list.
            k = std::move(kind);
            return;
        }
    }
    m_kinds.append(std::move(kind));
}

// The pointer leads into the table's own list, so a later add may invalidate it.
const GeneratorKind *GeneratorTable::find(QStringView name) const
{
    for (const GeneratorKind &k : m_kinds) {
        if (k.name == name)
            return &k;
    }
    return nullptr;
}

const GeneratorTable &GeneratorTable::builtIn()
{
    static const GeneratorTable table = makeBuiltIn();
    return table;
}

bool isSequenceGenerator(QStringView generator)
{
    return generator == kSequenceName;
}

bool isSequenceMedia(const Media &media)
{
    return isSequenceGenerator(media.generator);
}

} // namespace editor
