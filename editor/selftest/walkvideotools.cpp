// See-through files made into video tools: each keeps its see-through part
// over a picture, one goes onto a clip from the library, a film is exported
// with one, and an edit becomes a video tool through the "vtool-webm"
// preset. Everything it writes lives in one private temporary folder of the
// run, and every tool it adds is taken away again.
#include "editor/export/encodesettings.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/mediareader.h"
#include "editor/render/renderer.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/export/videotools.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace editor {

namespace {

// Checks video tools by colour: a tool that is red on the left and see-through on the right is
// laid over blue, and one pixel from each half shows whether both parts survived. The same
// two-pixel test serves a direct draw, a frame read back from an exported film, and a tool made by
// exporting an edit. Results are gathered in flags and messages while the tools exist. The added
// tools and scratch files are then removed before the final check reports.
struct Sides
{
    QColor left;
    QColor right;
    QString text() const
    {
        return QStringLiteral("%1,%2,%3 / %4,%5,%6")
            .arg(left.red())
            .arg(left.green())
            .arg(left.blue())
            .arg(right.red())
            .arg(right.green())
            .arg(right.blue());
    }
};

// Both points lie at mid-height of a 320 x 180 picture, well away from the border between the
// halves at x 160. A null or smaller picture gives default colours, whose red is 0, so toolShows
// rejects it. Alpha is dropped here, which is why the picture behind the tool has to be coloured.
Sides sidesOf(const QImage &p)
{
    if (p.isNull() || p.width() <= 260 || p.height() <= 90)
        return {};
    return {QColor(p.pixel(60, 90)), QColor(p.pixel(260, 90))};
}

// Mind the order of the limits: the left side's red and blue, then the right side's blue and red.
// The half picture over blue gives 255,40,60 / 20,40,200, which passes 180, 120, 150, 80.
bool toolShows(const Sides &s, int leftRed, int leftBlue, int rightBlue, int rightRed)
{
    return s.left.red() > leftRed && s.left.blue() < leftBlue && s.right.blue() > rightBlue &&
           s.right.red() < rightRed;
}

QImage blue()
{
    QImage p(320, 180, QImage::Format_ARGB32_Premultiplied);
    p.fill(QColor(20, 40, 200));
    return p;
}

// The path travels as the effect's first text, which is also where the walk looks for it after the
// library has put a tool on a clip.
FxEffect toolEffect(const QString &path)
{
    FxEffect fx = defaultFxEffect(videoEffectIndex(QStringLiteral("video:tool")));
    fx.texts = QStringList{path};
    return fx;
}

// One clip of 50 frames of the file at frame 0 in a fresh 320 x 180 project.
Project filmOf(const QString &file, int32_t *clipId)
{
    Project p;
    p.size = QSize(320, 180);
    p.fps = 25;
    Media media = mediaFromInfo(file, openMediaFile(file));
    // Sound is switched off before the media is added, so the project receives it as picture
    // alone.
    media.hasAudio = false;
    const int32_t id = p.addMedia(media);
    *clipId = p.placeMedia(id, 0, 50, 0, p.trackIds(0).value(0), 0, false).value(0);
    return p;
}

} // namespace

// Needs a library that is not null. The order counts: import first, then the tests that use the
// imported tools, then removal.
void walkVideoTools(WalkRun &run, EffectsLibrary *library)
{
    const EditorContext &context = *run.context;
    const QString folder = run.context->myEffects() ? run.context->myEffects()->folder() : QString();
    const VideoTools tools(folder);
    // Without a script effect runner the picture stays plain blue, so the left side's red of 20
    // fails the test and does not pass by default.
    const auto colourTest = [&](const QString &name) {
        QImage p = blue();
        if (context.scriptEffectRunner())
            context.scriptEffectRunner()(p, toolEffect(tools.path(name)), 0, 0.5, 1.0 / 6, 1);
        return sidesOf(p);
    };

    // One private folder a run, in place of fixed names in the shared temporary folder.
    QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("jorv-walk-XXXXXX")));
    // scratch has to live as long as the files under dir are in use, because its destructor
    // deletes the folder.
    const QDir dir(scratch.path());
    QImage half(160, 90, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    // Columns 0 to 79 of 160 are painted, so once stretched to 320 wide the red reaches x 159 and
    // the sample at 260 falls on the see-through half.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 80; ++x)
            half.setPixelColor(x, y, QColor(255, 40, 60));
    const QString halfPath = dir.filePath(QStringLiteral("jorv-video-tool-half.png"));
    QStringList inputs;
    if (scratch.isValid() && half.save(halfPath, "PNG"))
        inputs.append(halfPath);
    // These files are optional extras. They must have the same layout, red left and see-through
    // right, since they are held to the same colour limits.
    for (const char *name : {"JORV_TEST_ALPHA_MOV", "JORV_TEST_ALPHA_WEBM"}) {
        const QString path = qEnvironmentVariable(name);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            inputs.append(path);
    }

    // Counted before the import, so tools the user already had do not upset the comparison.
    const int listedBefore = int(library->folderItems(QStringLiteral("vtools")).size());
    const QStringList made = importVideoTools(library, inputs);
    // An empty input list is not a success, even though the counts would agree.
    const bool imported = made.size() == inputs.size() && !inputs.isEmpty() &&
                          library->folderItems(QStringLiteral("vtools")).size() == listedBefore + inputs.size();

    QStringList problems;
    for (const QString &name : made) {
        const Sides s = colourTest(name);
        if (!toolShows(s, 180, 120, 150, 80))
            problems.append(QStringLiteral("%1 (%2)").arg(name, s.text()));
    }

    bool placed = false;
    const int c = run.secondPictureId;
    if (!made.isEmpty()) {
        // The selection is made and its events run first, since the library item goes onto the
        // selected clip.
        run.timeline->setSelection({c});
        pumpEvents();
        if (EffectControls *controls = effectControls(*run.window))
            controls->activateLibraryItem(QStringLiteral("vtool:") + made.first());
        const QString path = tools.path(made.first());
        // The tool may not be on the clip at once, so events are run up to 40 times until it
        // appears. The clip is looked up again each round, as the project can change in between.
        for (int round = 0; round < 40 && !placed; ++round) {
            QCoreApplication::processEvents();
            const Clip *clip = run.project().clip(c);
            placed = clip && !clip->fx->effects.isEmpty() && clip->fx->effects.last().id == QLatin1String("video:tool")
                && clip->fx->effects.last().texts.value(0) == path;
        }
        // Undone only when the tool did land; otherwise the undo would take back some earlier
        // edit.
        if (placed)
            run.window->runCommand(QStringLiteral("undo"));
    }

    ExportServices services;
    services.context = run.context;
    QString message;
    bool film = false;
    if (!made.isEmpty()) {
        const QDir out(dir.filePath(QStringLiteral("jorv-video-tool-export")));
        out.mkpath(QStringLiteral("."));
        // This is the same blue as the direct test's backdrop, so one kind of colour test fits
        // both.
        QImage plain(320, 180, QImage::Format_RGB32);
        plain.fill(QColor(20, 40, 200));
        const QString bluePath = out.filePath(QStringLiteral("blue.png"));
        plain.save(bluePath, "PNG");
        int32_t clipId = 0;
        Project p = filmOf(bluePath, &clipId);
        if (Clip *clip = p.clip(clipId))
            clip->fx->effects.append(toolEffect(tools.path(made.first())));
        EncodeSettings settings;
        settings.path = out.filePath(QStringLiteral("film.mp4"));
        settings.size = p.size;
        settings.fps = 25;
        settings.videoKbps = 4000;
        if (exportRun(p, settings, nullptr, {}, &message, services)) {
            // The reader lives inside this block, so it is gone before the export folder is
            // deleted.
            MediaReader reader(run.context);
            const QImage frame = reader.open(settings.path, false) ? reader.picture(500000, QSize(320, 180)) : QImage();
            const Sides s = sidesOf(frame);
            // The limits are a little wider than for the direct draw, because lossy encoding
            // shifts colours.
            film = !frame.isNull() && toolShows(s, 170, 130, 150, 90);
            message = QStringLiteral("%1 film %2").arg(made.first(), s.text());
        }
        // removeRecursively is not const, hence the temporary copy of the QDir.
        QDir(out).removeRecursively();
    }
    run.check(film, QStringLiteral("a video tool is in the exported film: ") + message);

    // This text is reported when the block below is skipped.
    message = QStringLiteral("no preset");
    bool madeTest = false;
    const QDir madeDir(dir.filePath(QStringLiteral("jorv-video-tool-made")));
    madeDir.mkpath(QStringLiteral("."));
    if (const ExportPreset *preset = findExportPreset(QStringLiteral("vtool-webm")); preset && !inputs.isEmpty()) {
        message.clear();
        int32_t clipId = 0;
        // Nothing lies under the half picture here, so the right side must stay see-through all
        // the way into the exported file.
        const Project p = filmOf(halfPath, &clipId);
        EncodeSettings settings = presetSettings(*preset, p);
        settings.path = madeDir.filePath(QStringLiteral("My title.webm"));
        if (exportRun(p, settings, nullptr, {}, &message, services)) {
            QString why;
            const QString name = tools.add(settings.path, &why);
            const Sides s = name.isEmpty() ? Sides() : colourTest(name);
            madeTest = !name.isEmpty() && toolShows(s, 170, 130, 150, 90);
            message = QStringLiteral("%1 %2").arg(name, s.text());
            // On failure, the alpha of the see-through half is reported for the drawn frame and
            // for the file read back. For example, drawn 0 with read 255 means that drawing kept
            // it and it was lost afterwards; -1 means there was no picture.
            if (!madeTest) {
                Renderer drawn(QSize(320, 180), run.context);
                drawn.setTransparent(true);
                drawn.setProject(p);
                const QImage frame = drawn.renderFrame(10);
                MediaReader reader(run.context);
                const QImage file =
                    reader.open(settings.path, true) ? reader.picture(400000, QSize(320, 180)) : QImage();
                const auto alpha = [](const QImage &i) { return i.isNull() ? -1 : qAlpha(i.pixel(260, 90)); };
                message += QStringLiteral(" drawn a=%1 fmt=%2, read a=%3 fmt=%4")
                               .arg(alpha(frame))
                               .arg(int(frame.format()))
                               .arg(alpha(file))
                               .arg(int(file.format()));
            }
            // This tool is not in made, so the loop at the end would not remove it.
            if (!name.isEmpty())
                tools.remove(name);
        }
    }
    QDir(madeDir).removeRecursively();
    run.check(madeTest, QStringLiteral("Export > Video tool makes a see-through video tool of the edit: ") + message);

    for (const QString &name : made)
        tools.remove(name);
    // The library is reloaded after the removals, so its list no longer holds the tools.
    library->reloadPacks();
    scratch.remove();
    // Reported after the clean-up, so a failed check leaves no tools behind.
    run.check(imported && placed && problems.isEmpty(),
              QStringLiteral("%1 videos become video tools that keep their see-through parts and go onto a clip (%2 %3) %4")
                  .arg(inputs.size())
                  .arg(imported ? 1 : 0)
                  .arg(placed ? 1 : 0)
                  .arg(problems.join(QStringLiteral("; "))));
}

} // namespace editor
