#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

#include <functional>

namespace editor {

struct Clip;
struct Media;

// One clip's picture being made: what a generator paints from, and the
// renderer stages the built-in generators are made of.
class GeneratorFrame
{
public:
    virtual ~GeneratorFrame() = default;

    virtual const Clip &clip() const = 0;
    // Sequence frame and the clip's source frame at it.
    virtual double frame() const = 0;
    virtual double sourceFrame() const = 0;
    virtual int fps() const = 0;
    // Output size over the project's size.
    virtual double scale() const = 0;
    virtual QSize size() const = 0;

    // A transparent picture of the output size.
    virtual QImage canvas() const = 0;
    virtual QImage mediaPicture() = 0;
    virtual QImage titlePicture() = 0;
    virtual QImage nestedPicture() = 0;
};

// A generated clip's own time at a sequence frame: seconds of its source from
// the source's start, and the source's seconds through the clip's end. Counted
// from the source, so the pieces of a cut (or a clip trimmed at its head) show
// what the whole clip showed at each frame.
struct GeneratorTime
{
    double frame = 0;  // source frames, never below 0
    double t = 0;      // the same in seconds
    double length = 0; // at least one frame
};
GeneratorTime generatorTime(const Clip &clip, double frame, int fps);
// A clip's time on the timeline instead: from the clip's start, through its
// length, whatever its in-point and speed (a graphic whose entrance and exit
// belong to the clip, not to a source).
GeneratorTime timelineTime(const Clip &clip, double frame, int fps);

// How a generator paints one frame; a null picture means the clip shows nothing.
using GeneratorPaint = std::function<QImage(GeneratorFrame &)>;
// Paints onto a transparent canvas of the output size:
// (canvas, clip, sequence frame, frame rate, scale factor).
using CanvasPainter = std::function<void(QImage &, const Clip &, double, int, double)>;

// One kind of picture a media entry stands for, by the name stored in
// Media::generator ("" is a media file).
struct GeneratorKind
{
    QString name;
    const char *title = nullptr; // shown name, in the translation context "Media"; null: the file's name
    bool hasMedia = false;       // reads a media file
    GeneratorPaint paint;        // unset: no picture (a camera)
};

// A generator that paints onto a transparent canvas; without a painter the
// canvas stays transparent.
GeneratorKind canvasGenerator(const QString &name, const char *title, CanvasPainter painter = {});

// Generators by name. A kind added under a name already present replaces it.
class GeneratorTable
{
public:
    void add(GeneratorKind kind);
    const GeneratorKind *find(QStringView name) const;
    const QList<GeneratorKind> &kinds() const { return m_kinds; }

    // The generators every program has.
    static const GeneratorTable &builtIn();

private:
    QList<GeneratorKind> m_kinds;
};

// Whether the media shows another sequence of the project.
bool isSequenceMedia(const Media &media);
bool isSequenceGenerator(QStringView generator);

// The built-in generators, one file each.
GeneratorKind mediaFileGenerator();
GeneratorKind titleGenerator();
GeneratorKind sequenceGenerator();
GeneratorKind cameraGenerator();
GeneratorKind particlesGenerator();
GeneratorKind overlayGenerator();
GeneratorKind broadcastGenerator();
GeneratorKind motionGenerator();
GeneratorKind visualEffectGenerator();
GeneratorKind drawingGenerator();
GeneratorKind designCodeGenerator();
GeneratorKind sceneGenerator();

} // namespace editor
