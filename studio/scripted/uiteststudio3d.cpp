// The scripted commands of the 3D studio and the effect packs: the 3D
// window's studio, parts, people, cameras and preview moves, the rundown
// scenes made from a studio, the setup kept in a scene's studio layer, one
// 3D scene drawn off screen with its time, and the effect packs window.
#include "studio/scripted/uitestcommands.h"

#include "common/logevent.h"
#include "studio/graphics/studio3d/model.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/effectpackswindow.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/graphics/studio3dwindow.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

using Group = UiTestCommands::Group;

// A drag is played as this many small moves, so the window gets a run of positions as from a hand
// on the mouse.
constexpr int kDragSteps = 10;
const QSize kPictureSize(1920, 1080);

// Opens the window before handing it out. Commands that call studio3DWindow() directly, such as
// s3dwho= and s3dcam=, leave out the opening step.
Studio3DWindow *openStudio3D(MainWindow &w)
{
    w.studio3D()->openStudio3DWindow();
    return w.studio3D()->studio3DWindow();
}

// Buttons are found by object name, so these names must match those set in the window. A missing
// or disabled button makes the command do nothing.
void clickNamed(QWidget *window, const char *name)
{
    if (auto *button = window->findChild<QPushButton *>(QLatin1String(name)))
        button->click();
}

// The scene id of a rundown row, a negative row counting from the end; 0 when there is none.
qint64 rowScene(MainWindow &w, int row)
{
    // With five scenes, row -1 becomes 4, the last one. Row -6 becomes -1, fails the range check
    // below and gives 0.
    const QList<Scene> &scenes = w.sceneState()->scenes();
    if (row < 0)
        row += int(scenes.size());
    return row >= 0 && row < scenes.size() ? scenes[row].id : 0;
}

// Edits the setup in the first studio layer of the selected scene, then stores it.
void editSetupText(MainWindow &w, const std::function<QString(const QString &)> &edit)
{
    // The edit gets the layer's stored text and returns the new one. Without a selected scene or a
    // studio layer it is not called and nothing is stored.
    const Scene *scene = w.sceneState()->selectedScene();
    if (!scene)
        return;
    for (const Source &s : scene->sources)
        if (s.kind == int(SourceKind::Studio3D)) {
            // The scene is read-only here, so a copy of the layer is changed and stored. The
            // return after storing also ends the walk over a list that the store may have altered.
            Source changed = s;
            changed.text = edit(s.text);
            w.sceneState()->storeSource(changed);
            return;
        }
}

// Wraps editSetupText() for edits on the read setup instead of its text: read, change, write back.
// The edit may be captured by reference, as it is called before this function returns.
void editSetup(MainWindow &w, const std::function<void(Studio3D::Setup &)> &edit)
{
    editSetupText(w, [&edit](const QString &text) {
        Studio3D::Setup setup = Studio3D::readSetup(text);
        edit(setup);
        return Studio3D::writeSetup(setup);
    });
}

// Every item of the parts tree whose column-0 data is key.
void forEachPart(MainWindow &w, const QString &key, const std::function<void(QTreeWidget *, QTreeWidgetItem *)> &fn)
{
    auto *tree = w.studio3D()->studio3DWindow()->findChild<QTreeWidget *>(QStringLiteral("studio3DParts"));
    if (!tree)
        return;
    // The iterator also visits nested items, and a key found on several items calls fn for each of
    // them. After s3dpart= the last match is therefore the current item.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            fn(tree, *it);
}

// Makes one rundown scene for each camera of the studio that the window has open. A model that
// cannot be loaded adds nothing.
void eachCamera(MainWindow &w, const QString &)
{
    const QString path = w.studio3D()->studio3DWindow()->studioPath();
    const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(path, nullptr);
    if (!model)
        return;
    // The list has one empty string per person's place, so nobody is chosen yet. A model with
    // three cameras and two places gives three scenes, each with two empty entries.
    for (const auto &camera : model->cameras)
        w.studio3D()->addStudio3DScene(path, camera.name, QStringList(qsizetype(model->talents.size()), QString()));
}

void windowPicture(QWidget *window, const QString &path)
{
    // Pending show, layout and paint events are handled first; otherwise the grab could catch a
    // window that has just been opened and not yet drawn.
    QCoreApplication::processEvents();
    saveUiWindowPicture(window, path);
}

// The fields are the person's place and either "none" or a rundown row. The row is turned into the
// scene's id, which stays right when rows are moved.
void choosePerson(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    Studio3DWindow *window = w.studio3D()->studio3DWindow();
    if (f.text(1) == QLatin1String("none")) {
        window->choosePersonSource(f.number(0), QStringLiteral("none"));
        return;
    }
    // rowScene() would count a negative row from the end, so the row's sign is tested as well:
    // "0,-1" chooses nothing.
    if (const qint64 id = rowScene(w, f.number(1)); id > 0 && f.number(1) >= 0)
        window->choosePersonSource(f.number(0), QStringLiteral("scene:%1").arg(id));
}

// The first field is the verb. A value without a known verb reaches the last branch, where "1,4"
// ties camera 1 to the scene in row 4 and "1,new" changes nothing.
void cameraCommand(MainWindow &w, const QString &value)
{
    Studio3DWindow *window = w.studio3D()->studio3DWindow();
    const UiFields f(value);
    const QString verb = f.text(0);
    if (value == QLatin1String("more")) {
        clickNamed(window, "studio3DMore");
    } else if (value == QLatin1String("add")) {
        window->addVirtualCamera();
    } else if (verb == QLatin1String("screen")) {
        // What a screen shows is chosen in its own menu; nothing is chosen here.
    } else if (verb == QLatin1String("view")) {
        // The number is held between 0 and PullOut before the cast, so "view,99" takes the PullOut
        // shot.
        window->takeShot(Studio3DWindow::Shot(std::clamp(f.number(1), 0, int(Studio3DWindow::Shot::PullOut))));
    } else if (verb == QLatin1String("switch")) {
        window->switchPreviewStudio(f.rest(1));
    } else if (verb == QLatin1String("people")) {
        const int place = f.number(1);
        const bool nobody = f.text(2) == QLatin1String("none");
        // Three results are possible: -1 for nobody, 0 when the row does not exist, or the scene's
        // id. Negative rows count from the end here.
        const qint64 id = nobody ? -1 : rowScene(w, f.number(2));
        if (place < 0)
            return;
        editSetup(w, [place, id](Studio3D::Setup &setup) {
            // The list is filled with 0 up to the wanted place before it is indexed. For place 2
            // an empty list becomes 0, 0, 0, and then the last entry gets the id.
            while (setup.peopleScenes.size() <= place)
                setup.peopleScenes.append(0);
            setup.peopleScenes[place] = id;
        });
    } else if (verb == QLatin1String("shot")) {
        window->shotForCamera(f.number(1), f.number(2), std::clamp(f.number(3), 0, 2));
    } else if (verb == QLatin1String("show")) {
        const int n = f.number(1);
        // A negative number counts from the end: with four scenes, "show,-1" selects row 3. The
        // range is checked before the row is selected.
        const int row = n < 0 ? n + int(w.sceneState()->scenes().size()) : n;
        if (row >= 0 && row < w.sceneState()->scenes().size())
            w.sceneState()->selectRow(row);
    } else if (f.text(1) != QLatin1String("new")) {
        // A negative row is raised to 0 and so means the first scene, unlike in "people" and
        // "show". A row past the end hands on the id 0.
        window->tieCamera(f.number(0), rowScene(w, std::max(f.number(1), 0)));
    }
}

// Opens the window first, so a move can be the first 3D command of a script.
void moveCommand(MainWindow &w, const QString &value)
{
    Studio3DWindow *window = openStudio3D(w);
    const UiFields f(value);
    const QString verb = f.text(0);
    // These two fields are read for all the verbs: a point for place, drag and wheel, amounts for
    // orbit and pan. For dolly the first one alone counts.
    const QPointF at(f.real(1), f.real(2));
    if (verb == QLatin1String("orbit")) {
        window->turnView(at.x(), at.y());
    } else if (verb == QLatin1String("pan")) {
        window->panView(at.x(), at.y());
    } else if (verb == QLatin1String("dolly")) {
        window->zoomView(at.x());
    } else if (verb == QLatin1String("place")) {
        // A press and a release with no move between them stand for a plain click at the point.
        window->pressAt(at, false);
        window->releaseDrag();
    } else if (verb == QLatin1String("drag")) {
        window->pressAt(at, f.text(5) == QLatin1String("lift"));
        const QPointF to(f.real(3), f.real(4));
        // The steps run from 1, so the press point is not repeated and the last step lands on the
        // target. From (0,0) to (1,0.5) the first move goes to (0.1,0.05) and the fifth to
        // (0.5,0.25).
        for (int i = 1; i <= kDragSteps; ++i)
            window->dragTo(at + (to - at) * i / kDragSteps);
        // Ends the drag that pressAt() began, so that the next command does not start with a drag
        // still held.
        window->releaseDrag();
    } else if (verb == QLatin1String("wheel")) {
        window->scaleAt(at, f.real(3), f.text(4) == QLatin1String("turn"));
    } else if (verb == QLatin1String("scene")) {
        clickNamed(window, "studio3DViewScene");
    }
}

// The fields are the screen's name and a rundown row. Negative rows and rows past the end leave
// the setup as it is.
void showOnScreen(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const qint64 id = rowScene(w, f.number(1));
    if (f.number(1) < 0 || id == 0)
        return;
    const QString screen = f.text(0);
    // Indexing by name adds the screen when it has no entry yet and replaces its scene when it has
    // one.
    editSetup(w, [&screen, id](Studio3D::Setup &setup) { setup.screens[screen] = id; });
}

// Turns each camera layer of the selected scene into a video file layer with the given path, so a
// person can be shown without a camera. The layer's other fields are kept.
void personVideo(MainWindow &w, const QString &value)
{
    const Scene *scene = w.sceneState()->selectedScene();
    if (!scene)
        return;
    // The loop runs over a copy of the list, because storing a layer may change the scene's own
    // list during the walk.
    const QList<Source> sources = scene->sources;
    for (Source s : sources)
        if (s.kind == int(SourceKind::Camera)) {
            s.kind = int(SourceKind::VideoFile);
            s.path = value;
            w.sceneState()->storeSource(s);
        }
}

void mergeSetup(MainWindow &w, const QString &value)
{
    // JSON is written with single quotes in the command, so {'a':1} is read as {"a":1}. Text that
    // does not parse gives an empty object, and no member is changed.
    const QJsonObject members =
        QJsonDocument::fromJson(QString(value).replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8()).object();
    editSetupText(w, [&members](const QString &text) {
        QJsonObject setup = QJsonDocument::fromJson(text.toUtf8()).object();
        // Members are replaced whole at the top level and not merged further down:
        // {"a":{"x":1,"y":2}} with {'a':{'x':5}} leaves {"a":{"x":5}}. Members not named in the
        // command stay.
        for (auto it = members.begin(); it != members.end(); ++it)
            setup.insert(it.key(), it.value());
        return QString::fromUtf8(QJsonDocument(setup).toJson(QJsonDocument::Compact));
    });
}

// The fields are the picture's path and the time handed to sceneStill(); a missing time reads as
// 0.
void drawScene(MainWindow &w, const QString &value)
{
    const Scene *scene = w.sceneState()->selectedScene();
    if (!scene)
        return;
    const UiFields f(value);
    QElapsedTimer clock;
    clock.start();
    const QImage picture = w.sceneState()->sceneStill(*scene, kPictureSize, f.text(1).toLongLong());
    // The time is read before the picture is saved, so it covers the drawing and not the writing
    // of the file.
    logEvent(LogLevel::Info, QStringLiteral("test"),
             QCoreApplication::translate("UiTest", "3D picture drawn in %1 ms").arg(clock.elapsed()));
    saveUiPicture(picture, f.text(0));
}

EffectPacksWindow *openPacks(MainWindow &w)
{
    EffectPacksWindow *packs = w.content()->effectPacksWindow();
    w.openToolWindow(packs);
    return packs;
}

// The outcome goes to the log as "yes" or "refused", which lets a script's run be judged from the
// log alone.
void addPack(MainWindow &w, const QString &value)
{
    const bool added = openPacks(w)->addPackFile(value);
    logEvent(LogLevel::Info, QStringLiteral("test"),
             QStringLiteral("Effect pack added: %1").arg(added ? QStringLiteral("yes") : QStringLiteral("refused")));
}

void applyPack(MainWindow &w, const QString &value)
{
    EffectPacksWindow *packs = openPacks(w);
    const int n = uiNumber(value);
    // The number is a row of the window's list and is checked against it, so a row that does not
    // exist applies nothing.
    if (n >= 0 && n < packs->packs().size())
        packs->applyRow(n);
}

} // namespace

void addUiTestStudio3DCommands(UiTestCommands &table)
{
    // Puts all the commands of this table into the same group, so the group is named in one place.
    const auto add = [&table](const char *name, UiTestCommands::Run run) {
        table.add(Group::Chained3, QString::fromLatin1(name), std::move(run));
    };
    add("s3dopen=", [](MainWindow &w, const QString &value) { openStudio3D(w)->openStudioFile(value); });
    add("s3dnew=", [](MainWindow &w, const QString &value) { w.studio3D()->addStudio3DSceneFromFile(value); });
    add("s3deach", eachCamera);
    add("s3dwin=", [](MainWindow &w, const QString &value) { windowPicture(openStudio3D(w), value); });
    add("s3dhide", [](MainWindow &w, const QString &) { w.studio3D()->studio3DWindow()->hide(); });
    add("s3dpart=", [](MainWindow &w, const QString &value) {
        forEachPart(w, value, [](QTreeWidget *tree, QTreeWidgetItem *item) { tree->setCurrentItem(item); });
    });
    add("s3dtick=", [](MainWindow &w, const QString &value) {
        // A value ending in ",1" ticks the part; another ending, or none, unticks it. The key is
        // the first field alone, so it must not hold a comma.
        const Qt::CheckState state = value.endsWith(QLatin1String(",1")) ? Qt::Checked : Qt::Unchecked;
        forEachPart(w, UiFields(value).text(0),
                    [state](QTreeWidget *, QTreeWidgetItem *item) { item->setCheckState(0, state); });
    });
    // This command and the next press the window's real buttons and so run what is connected to
    // them.
    add("s3dinto", [](MainWindow &w, const QString &) { clickNamed(w.studio3D()->studio3DWindow(), "studio3DIntoPreview"); });
    add("s3dmake", [](MainWindow &w, const QString &) { clickNamed(w.studio3D()->studio3DWindow(), "studio3DMake"); });
    add("s3dwho=", choosePerson);
    add("s3dcam=", cameraCommand);
    add("s3dmove=", moveCommand);
    add("s3dscreen=", showOnScreen);
    add("s3dperson=", personVideo);
    add("s3dset=", mergeSetup);
    add("s3dpic=", drawScene);
    add("packadd=", addPack);
    add("packapply=", applyPack);
    add("packwin=", [](MainWindow &w, const QString &value) { windowPicture(openPacks(w), value); });
}
