/*
 * Renders small pictures of 3D presets, layers, cameras, titles and scenes and judges them by
 * counting changed pixels, without any stored reference pictures. threedTest puts the clip named
 * by JORV_TEST_CLIP into a project and gives it to ThreedRun, which renders the untouched footage
 * once as the base. The groups that use the footage work on copies of that project, and most of
 * their checks compare renders at the same three sample frames. The groups share the failure count
 * and the output folder but need nothing from each other. The picture sheets are there to be
 * looked at; no check reads them.
 */
#include "editor/selftest/threedtest.h"

#include "editor/app/batchmodes.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/graphics/titles/titles.h"
#include "editor/model/animation.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/presets/preset.h"
#include "editor/render/mediareader.h"
#include "editor/render/renderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace editor {

namespace {

// The project's frame rate, also used to turn the clip's duration into frames.
constexpr int kFps = 25;
// A sixth of 1920 x 1080 each way, so the pictures keep the shape of the project.
constexpr QSize kCell(320, 180);
constexpr QSize kPreview(480, 270);
constexpr int kRowsPerSheet = 12;
// Row heights are written out as numbers where sheets are drawn: 200 is 180 + 20 and 290 is 270 +
// 20. A change to this or to a picture size has to be made there too.
constexpr int kCaptionHeight = 20;
const QColor kSheetBackground(30, 30, 34);

// What every 3D title of the run says.
const char *const kTitleText = "JORV 3D";

// One row of a picture sheet: a caption over three pictures.
struct SheetRow
{
    QString caption;
    std::array<QImage, 3> pictures;
};

using Renders = std::array<QImage, 3>;

// One check: what it is called and what must hold.
struct Check
{
    QString label;
    std::function<bool()> holds;
};

// The labels are finished when the list is built, while holds runs only here, in the order of the
// list. Conditions that capture local variables by reference therefore need those variables to
// live until this returns.
void runChecks(int &failures, const QList<Check> &checks)
{
    for (const Check &c : checks)
        checkLine(failures, c.holds(), c.label);
}

// The weights add up to 32, so a grey keeps its own value and white gives 255; pure red gives 2805
// / 32 = 87.
int brightness(QRgb c)
{
    return (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32;
}

// Runs from 0 to 765, the sum over three channels; alpha is left out.
int channelDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Sets the ease explicitly, so that a value between two keys changes evenly with the frame.
Keyframe linearKey(int64_t frame, double value)
{
    Keyframe key;
    key.frame = frame;
    key.value = value;
    key.ease = EaseLinear;
    return key;
}

// The test clip on the first video track of a 1920 x 1080 project at 25.
struct Footage
{
    Project project;
    // 0 stands for no clip.
    int32_t clipId = 0;
    int64_t length = 0;
    // Frames near the start, in the middle and near the end of the clip, in that order; the
    // pictures in a Renders follow it.
    std::array<int64_t, 3> samples{};
};

// Returns false for an empty path, something that is not a file, a file without video or a clip
// that was not placed. The footage may be partly filled by then and is not to be used.
bool footageOf(const QString &path, Footage &footage)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const MediaInfo info = openMediaFile(path);
    if (!info.ok || !info.hasVideo)
        return false;
    Project &project = footage.project;
    project.fps = kFps;
    Media media;
    media.path = path;
    media.hasVideo = info.hasVideo;
    media.hasAudio = info.hasAudio;
    media.still = info.still;
    media.durationUs = info.durationUs;
    media.size = info.size;
    media.fps = info.fps;
    const int32_t mediaId = project.addMedia(media);
    // Stays two frames short of the end. A clip of 3 seconds gives 75 - 2 = 73 frames; one of 10
    // seconds gives 248, cut to 100 to keep the run short.
    const int64_t frames = int64_t(std::floor(double(info.durationUs) * kFps / 1000000.0)) - 2;
    footage.length = std::clamp<int64_t>(frames, 30, 100);
    footage.clipId = project.placeMedia(mediaId, 0, footage.length, 0, project.trackIds(0).value(0), 0, false).value(0);
    // 100 frames give 3, 50 and 96. Even the shortest length of 30 gives 3, 15 and 26, so the
    // three stay in order and inside the clip.
    footage.samples = {3, footage.length / 2, footage.length - 4};
    return footage.clipId != 0;
}

// A still generator clip from frame 0 for the footage's length on a new
// video track above the others; its id.
int32_t addGeneratorClip(Project &project, const QString &generator, int64_t length)
{
    Media media;
    media.hasVideo = true;
    media.still = true;
    media.generator = generator;
    const int32_t mediaId = project.addMedia(media);
    const int32_t track = project.addTrack(0);
    return project.placeMedia(mediaId, 0, length, 0, track, 0, false).value(0);
}

// Draws a scene on its own, without a project or a Renderer. The time is in seconds from the start
// of the scene, not a share of its length.
QImage sceneFrame(const SceneDesign &design, double seconds)
{
    return SceneDesign::preview(design, kPreview, seconds, design.length).convertToFormat(QImage::Format_RGB32);
}

// Holds what the groups have in common. They get the footage as const and change copies of its
// project, which keeps m_base a valid picture of the unchanged state for the whole run.
class ThreedRun
{
public:
    ThreedRun(std::shared_ptr<const EditorContext> context, const QString &folder, Footage footage)
        : m_context(std::move(context)),
          m_dir(folder),
          m_footage(std::move(footage))
    {
        // Rendering needs the context and the sample frames, so it waits until both members are
        // set.
        m_base = renders(m_footage.project);
    }

    // Open to the group functions, which pass it to checkLine by reference.
    int failures = 0;

    QImage render(const Project &project, int64_t frame) const
    {
        // A new Renderer for each picture, so nothing kept from an earlier project or frame can
        // slip into this one.
        Renderer renderer(kCell, m_context);
        renderer.setProject(project);
        return renderer.renderFrame(frame).convertToFormat(QImage::Format_RGB32);
    }

    Renders renders(const Project &project) const
    {
        return {render(project, m_footage.samples[0]), render(project, m_footage.samples[1]),
                render(project, m_footage.samples[2])};
    }

    // One differing frame is enough, so an effect that shows only at the start or the end of the
    // clip still counts.
    bool differsFromBase(const Renders &r) const
    {
        for (int i = 0; i < 3; ++i)
            if (picturesDiffer(r[i], m_base[i]))
                return true;
        return false;
    }

    // Copies of the footage project keep the clip's id, so this finds the clip in whichever copy
    // is passed. The pointer belongs to that copy; callers test it for null.
    Clip *footageClip(Project &project) const { return project.clip(m_footage.clipId); }

    Project titleProject(int look, int32_t *titleId) const
    {
        Project project = m_footage.project;
        const int64_t length = m_footage.length;
        *titleId = addGeneratorClip(project, QStringLiteral("text"), length);
        if (Clip *title = project.clip(*titleId)) {
            title->fx->text = QString::fromLatin1(kTitleText);
            title->fx->style = look;
            title->fx->is3d = true;
            // With 100 frames the keys lie at 0 and 99, so the samples 3, 50 and 96 see about
            // -37.6, 0.4 and 37.6: the title faces left, front and right in turn.
            title->fx->params[RotY].keys = {linearKey(0, -40), linearKey(length - 1, 40)};
            title->fx->params[RotX].value = 12;
        }
        return project;
    }

    // The title's bright pixels at the middle frame with the footage off.
    int brightTitlePixels(Project project) const
    {
        // The project came by value, so switching the footage off stays in here. Left on, its own
        // bright pixels would be counted with those of the title.
        if (Clip *clip = footageClip(project))
            clip->enabled = false;
        const QImage picture = render(project, m_footage.length / 2);
        int bright = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            // The comparison adds 0 or 1. A brightness of 12 still counts as black background and
            // 13 as part of the title, so dark shaded sides are included.
            for (int x = 0; x < picture.width(); ++x)
                bright += brightness(line[x]) >= 13;
        }
        return bright;
    }

    // Row i starts at 200 * i, with its pictures in the first 180 pixels and the caption in the 20
    // below. Without rows no file is written.
    void writeSheet(const QString &name, const QList<SheetRow> &rows) const
    {
        if (rows.isEmpty())
            return;
        const int width = 3 * kCell.width();
        QImage sheet(width, 200 * int(rows.size()), QImage::Format_RGB32);
        sheet.fill(kSheetBackground);
        QPainter painter(&sheet);
        painter.setPen(Qt::white);
        for (int i = 0; i < rows.size(); ++i) {
            for (int j = 0; j < 3; ++j)
                painter.drawImage(QPoint(kCell.width() * j, 200 * i), rows[i].pictures[j]);
            painter.drawText(QRect(4, 200 * i + 180, width, kCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             rows[i].caption);
        }
        // Ends the painting before the picture is saved, so that everything drawn is in it.
        painter.end();
        sheet.save(m_dir.filePath(name));
    }

    // Cuts the rows into lots of twelve and numbers the sheets from 0: 30 rows give sheets 0, 1
    // and 2 with 12, 12 and 6 rows.
    void writeSheets(const QString &pattern, const QList<SheetRow> &rows) const
    {
        for (int first = 0, n = 0; first < rows.size(); first += kRowsPerSheet, ++n)
            writeSheet(pattern.arg(n), rows.mid(first, kRowsPerSheet));
    }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    const Footage &footage() const { return m_footage; }
    const Renders &base() const { return m_base; }
    const QDir &dir() const { return m_dir; }

private:
    std::shared_ptr<const EditorContext> m_context;
    QDir m_dir;
    Footage m_footage;
    Renders m_base;
};

// A check that holds prints its bare label; one that fails also lists the culprits, as in "label:
// first, second".
QString namesAfter(const QString &label, const QStringList &names)
{
    return names.isEmpty() ? label : label + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}

// Gives each preset a fresh copy of the footage project, so that presets do not add up. Those that
// leave all three frames like the base are gathered by name into one check per category.
void presetGroups(ThreedRun &run)
{
    const QList<std::pair<int, QString>> groups{{2, QStringLiteral("3d")}, {9, QStringLiteral("camera")}};
    for (const auto &[category, sheetName] : groups) {
        QList<SheetRow> rows;
        QStringList unchanged;
        int count = 0;
        for (const Preset &preset : presets()) {
            if (preset.category != category)
                continue;
            ++count;
            Project project = run.footage().project;
            if (Clip *clip = run.footageClip(project))
                preset.apply(*clip, project);
            const Renders r = run.renders(project);
            if (!run.differsFromBase(r))
                unchanged.append(preset.name);
            rows.append({preset.name, r});
        }
        // The label carries the count because a category without presets passes as well and would
        // read "all 0".
        checkLine(
            run.failures, unchanged.isEmpty(),
            namesAfter(QStringLiteral("%1: all %2 change the picture").arg(presetCategoryName(category)).arg(count),
                       unchanged));
        // The %1 is left in the name on purpose; writeSheets puts the sheet's number there.
        run.writeSheets(sheetName + QStringLiteral("-%1.png"), rows);
    }
}

// Works in two steps on one project: first the footage is turned, then a camera is added. The
// camera is thus measured against the turned layer and not against the base, from which the layer
// already differs.
void layerAndCamera(ThreedRun &run)
{
    const Footage &footage = run.footage();
    Project project = footage.project;
    if (Clip *clip = run.footageClip(project)) {
        clip->fx->is3d = true;
        clip->fx->params[RotY].value = 35;
        clip->fx->params[RotX].value = 10;
    }
    const Renders layer = run.renders(project);
    checkLine(run.failures, run.differsFromBase(layer), QStringLiteral("a 3D layer turned by hand is drawn turned"));
    const int32_t cameraId = addGeneratorClip(project, QStringLiteral("camera"), footage.length);
    if (Clip *camera = project.clip(cameraId)) {
        camera->fx->params[PosZ].keys = {linearKey(0, 0), linearKey(footage.length - 1, -600)};
        camera->fx->params[RotY].value = 12;
    }
    const Renders seen = run.renders(project);
    checkLine(run.failures, picturesDiffer(seen[1], layer[1]) && picturesDiffer(seen[0], seen[2]),
              QStringLiteral("a 3D camera above changes how the 3D layer is seen, and its move shows"));
    run.writeSheet(QStringLiteral("layer-camera.png"),
                   {{QStringLiteral("3D layer: Y 35, X 10"), layer},
                    {QStringLiteral("3D camera above: dolly in, turned 12"), seen}});
    run.writeFile(QStringLiteral("layer-camera.jorvedit"), project.writeDocument());
}

// Gathers the names of looks that fail, so there is one line per property and not one per look.
// Afterwards look 0 is taken through depth and camera on a single project.
void titleLooks(ThreedRun &run)
{
    QList<SheetRow> rows;
    QStringList notDrawn;
    QStringList notTurning;
    const int looks = Titles::count();
    for (int look = 0; look < looks; ++look) {
        int32_t titleId = 0;
        const Renders r = run.renders(run.titleProject(look, &titleId));
        const QString name = Titles::lookName(look);
        if (!run.differsFromBase(r))
            notDrawn.append(name);
        if (!picturesDiffer(r[0], r[2]))
            notTurning.append(name);
        rows.append({name, r});
    }
    checkLine(run.failures, notDrawn.isEmpty(),
              namesAfter(QStringLiteral("all %1 3D title looks are drawn as solid letters").arg(looks), notDrawn));
    checkLine(run.failures, notTurning.isEmpty(),
              namesAfter(QStringLiteral("every 3D title look turns in depth"), notTurning));

    // A turned title shows its sides, and a camera to the side sees it from there.
    int32_t titleId = 0;
    // This project is changed step by step and measured in between, so each render depends on what
    // the earlier steps left: turned with depth, turned without, then straight with depth, then
    // with a camera.
    Project project = run.titleProject(0, &titleId);
    Clip *title = project.clip(titleId);
    if (title) {
        // The moving keys go first, so that the title stands at one fixed angle.
        title->fx->params[RotY].keys.clear();
        title->fx->params[RotY].value = 45;
    }
    const int withDepth = run.brightTitlePixels(project);
    if (title)
        title->fx->params[TextDepth].value = 0;
    const int flat = run.brightTitlePixels(project);
    // The sides have to add more than 15 percent: against 1000 flat pixels 1100 are too few and
    // 1200 are enough. The angle is the same in both counts, so the difference comes from the
    // depth.
    checkLine(run.failures, flat * 1.15 < withDepth,
              QStringLiteral("a turned 3D title shows its sides (%1 against %2 pixels without depth)")
                  .arg(withDepth)
                  .arg(flat));
    // Brings the depth back and turns the title to the front, so that between the next two renders
    // only the camera changes.
    if (title) {
        title->fx->params[TextDepth].value = 40;
        title->fx->params[RotY].value = 0;
    }
    const int64_t middle = run.footage().length / 2;
    const QImage straight = run.render(project, middle);
    const int32_t cameraId = addGeneratorClip(project, QStringLiteral("camera"), run.footage().length);
    if (Clip *camera = project.clip(cameraId)) {
        camera->fx->params[PosX].value = 500;
        camera->fx->params[RotY].value = -25;
    }
    const QImage aside = run.render(project, middle);
    checkLine(run.failures, picturesDiffer(straight, aside),
              QStringLiteral("a 3D camera moved to the side sees the 3D title from there"));
    // Only the middle frame was rendered, so it fills all three places a row has.
    run.writeSheet(QStringLiteral("title-camera.png"),
                   {{QStringLiteral("Gold, no camera"), {straight, straight, straight}},
                    {QStringLiteral("Gold, camera to the side"), {aside, aside, aside}}});
    run.writeSheets(QStringLiteral("titles-%1.png"), rows);
}

// Checks the built-in scenes one by one, without the footage. adjustScene, when given, changes a
// copy of each design before it is read and drawn; the list of designs stays as it was.
void sceneCatalogue(ThreedRun &run, const std::function<void(SceneDesign &)> &adjustScene)
{
    const QList<SceneDesign> designs = SceneDesign::presets();
    const int n = int(designs.size());
    const int kinetic =
        int(std::count_if(designs.begin(), designs.end(), [](const SceneDesign &d) { return d.isKinetic(); }));
    // The designs that are not kinetic count as logo reveals. The last two conditions together ask
    // for at least 17 designs.
    checkLine(run.failures, n >= 15 && kinetic >= 12 && n - kinetic >= 5,
              QStringLiteral("3D scenes: %1 logo reveals and %2 kinetic text").arg(n - kinetic).arg(kinetic));

    const int width = 3 * kPreview.width();
    // A picture of height 0 cannot be painted on, so an empty catalogue still gets one row; the
    // sheet is then not saved.
    QImage sheet(width, 290 * std::max(n, 1), QImage::Format_RGB32);
    sheet.fill(kSheetBackground);
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    // Below any measured time, so the first picture drawn always replaces it. If none is drawn,
    // the printed line shows 0.0.
    double slowest = -1;
    QString slowestName;
    for (int i = 0; i < n; ++i) {
        SceneDesign design = designs[i];
        if (adjustScene)
            adjustScene(design);
        const QStringList problems = design.readElements();
        checkLine(run.failures, problems.isEmpty(),
                  design.name + QStringLiteral(": nothing in it is wrong ") + problems.join(QStringLiteral("; ")));
        std::array<QImage, 3> previews;
        // Shares of the scene's length: a scene of 5 seconds is drawn at 1, 2.25 and 4 seconds.
        const std::array<double, 3> at{0.2, 0.45, 0.8};
        for (int j = 0; j < 3; ++j) {
            QElapsedTimer timer;
            timer.start();
            previews[j] = sceneFrame(design, at[j] * design.length);
            // Read before the picture is painted onto the sheet, so the time covers only drawing
            // the scene and converting its format.
            const double ms = timer.nsecsElapsed() / 1e6;
            if (ms > slowest) {
                slowest = ms;
                slowestName = design.name;
            }
            painter.drawImage(QPoint(kPreview.width() * j, 290 * i), previews[j]);
        }
        painter.drawText(QRect(4, 290 * i + 270, width, kCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         design.id + QStringLiteral("  ") + design.name);
        const QColor bg = design.colour(QStringLiteral("bg"));
        // The first picture is not counted, so a scene may still be empty at a fifth of its
        // length. At 480 x 270 the count looks at 160 x 90 = 14400 points, of which more than 60
        // must stand out from the background.
        const int drawnMiddle = offColourCount(previews[1], bg);
        const int drawnLate = offColourCount(previews[2], bg);
        checkLine(run.failures, drawnMiddle > 60 && drawnLate > 60,
                  design.name + QStringLiteral(": something is drawn (%1, %2)").arg(drawnMiddle).arg(drawnLate));
        // Both pairs have to differ; a scene that moves at first and then stands still between the
        // last two times fails.
        checkLine(run.failures, picturesDiffer(previews[0], previews[1]) && picturesDiffer(previews[1], previews[2]),
                  design.name + QStringLiteral(": it moves"));
    }
    painter.end();
    if (n > 0)
        sheet.save(run.dir().filePath(QStringLiteral("scenes.png")));
    printLine(QStringLiteral("     slowest scene frame %1 ms at 480x270 (%2)")
                  .arg(QString::number(std::max(slowest, 0.0), 'f', 1), slowestName));
}

// Covers scenes with the user's words, their files, faulty scenes and scene clips in a project.
// The built-in scenes are looked up by id, and one that is not found becomes a failed check.
void sceneFiles(ThreedRun &run)
{
    if (const std::optional<SceneDesign> cubes = SceneDesign::find(QStringLiteral("kinetic-cubes"))) {
        SceneDesign own = *cubes;
        // Only this text differs between the two designs and both are drawn at 3 seconds, so a
        // difference in the pictures comes from the words.
        own.words[QStringLiteral("title")] = QStringLiteral("Մեծ գաղափարներ շարժվում են");
        const QImage theirs = sceneFrame(*cubes, 3);
        const QImage mine = sceneFrame(own, 3);
        // An empty picture would differ from theirs too, so the second condition asks that
        // something is drawn.
        checkLine(run.failures,
                  picturesDiffer(theirs, mine) && offColourCount(mine, own.colour(QStringLiteral("bg"))) > 60,
                  QStringLiteral("Armenian words of the user's own are on the boxes"));
        mine.save(run.dir().filePath(QStringLiteral("scene-armenian.png")));
    } else {
        checkLine(run.failures, false, QStringLiteral("the kinetic boxes are there"));
    }

    const std::optional<SceneDesign> tunnel = SceneDesign::find(QStringLiteral("kinetic-tunnel"));
    // Without the tunnel an empty design stands in, so the steps below can still run; the first
    // check then fails because it asks for tunnel as well.
    const SceneDesign saved = tunnel.value_or(SceneDesign());
    const QString path = run.dir().filePath(QStringLiteral("deeper.jvscene"));
    QString error;
    SceneDesign back;
    // Loading is tried only after saving worked, and either one can leave its reason in error,
    // which ends up in the label.
    const bool kept = SceneDesign::save(path, saved, &error) && SceneDesign::load(path, &back, &error);
    // The lambda is called on the spot. It holds only when the text is refused and a reason is
    // given; a refusal without words fails.
    const bool parseRefused = [] {
        SceneDesign other;
        QString why;
        return !SceneDesign::parse(QByteArrayLiteral("{\"format\": \"something else\"}"), &other, &why)
            && !why.isEmpty();
    }();
    // Two faults are put into a copy: a part of an unknown kind at the end, and an unclosed
    // formula in the second part.
    SceneDesign broken = saved;
    broken.elements.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("teleport")}});
    if (broken.elements.size() > 1) {
        // toObject gives a copy of the part, so the changed one has to be put back with replace.
        QJsonObject second = broken.elements.at(1).toObject();
        second.insert(QStringLiteral("spin"), QStringLiteral("sin("));
        broken.elements.replace(1, second);
    }
    const QStringList problems = broken.readElements();
    runChecks(run.failures,
              {
                  {QStringLiteral("a scene is saved as .jvscene and read back the same ") + error,
                   [&] { return tunnel && kept && back.toJson() == saved.toJson(); }},
                  {QStringLiteral("a file that is not a scene says so"), [&] { return parseRefused; }},
                  {QStringLiteral("an unknown part and a broken formula are named: ")
                       + problems.join(QStringLiteral("; ")),
                   [&] { return problems.size() == 2; }},
              });

    Project project = run.footage().project;
    const int32_t sceneId = addGeneratorClip(project, QStringLiteral("jvscene"), run.footage().length);
    const std::optional<SceneDesign> drum = SceneDesign::find(QStringLiteral("kinetic-drum"));
    Clip *scene = project.clip(sceneId);
    // The clip carries the scene itself as JSON and not the id of a built-in one.
    if (scene && drum)
        scene->fx->scene = drum->toJson();
    // Half the length is the second sample frame, which is why the result is compared with
    // base()[1].
    const QImage drawn = run.render(project, run.footage().length / 2);
    runChecks(run.failures,
              {
                  {QStringLiteral("a scene clip is drawn over the footage"),
                   [&] { return drum && picturesDiffer(drawn, run.base()[1]); }},
                  {QStringLiteral("a scene clip's scene is kept with the project"),
                   [&] {
                       // Two empty scenes would be equal as well, so the scene must not be empty
                       // before writing and reading it back proves anything.
                       return scene && !scene->fx->scene.isEmpty()
                           && readAnimation(writeAnimation(scene->fx)).scene == scene->fx->scene;
                   }},
              });
}

} // namespace

// Looks at every second pixel of every second row and needs more than 40 that are over 30 apart.
// At 320 x 180 that is 41 of 14400 points, about 0.3 percent, so slight noise does not count as a
// change. Pictures of different sizes differ at once, which also keeps the loops inside both.
bool picturesDiffer(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return true;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); row += 2) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); col += 2)
            differing += channelDistance(p[col], q[col]) > 30;
    }
    return differing > 40;
}

// Counts on a grid of every third pixel and row, so the result is about a ninth of the real area.
// Against a background of 10, 10, 10 a pixel of 40, 40, 40 is exactly 90 away and not counted; 41,
// 40, 40 is.
int offColourCount(const QImage &picture, const QColor &colour)
{
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb c = colour.rgb();
    int off = 0;
    for (int row = 0; row < p.height(); row += 3) {
        const QRgb *line = reinterpret_cast<const QRgb *>(p.constScanLine(row));
        for (int col = 0; col < p.width(); col += 3)
            off += channelDistance(line[col], c) > 90;
    }
    return off;
}

// Without a usable clip no group runs and the result is 1, the same as for failed checks.
int threedTest(std::shared_ptr<const EditorContext> context, const QString &folder,
               const std::function<void(SceneDesign &)> &adjustScene)
{
    QDir().mkpath(folder);
    Footage footage;
    if (!footageOf(qEnvironmentVariable("JORV_TEST_CLIP"), footage)) {
        printLine(QStringLiteral("FAIL no test clip (JORV_TEST_CLIP)"));
        return 1;
    }
    // The footage is moved into the run, so from here on it is reached through run.footage() and
    // not through the local variable.
    ThreedRun run(std::move(context), folder, std::move(footage));
    presetGroups(run);
    layerAndCamera(run);
    titleLooks(run);
    sceneCatalogue(run, adjustScene);
    sceneFiles(run);
    printLine(run.failures == 0 ? QStringLiteral("3d: all ok") : QStringLiteral("3d: %1 failed").arg(run.failures));
    return run.failures == 0 ? 0 : 1;
}

} // namespace editor
