// The working set-up of the 3D studio window: the Preview scene's 3D studio
// source, the scenes made from it, cameras, people, courts and parts.
#include "studio/ui/graphics/studio3dwindow.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/people.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/graphics/studio3d/view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kSuccess = QStringLiteral("#14c85a");
const QString kWarning = QStringLiteral("#f5a623");
constexpr double kPictureHeight = 2.4;
// The share of a person's picture height that frameShot() counts as the body: a picture of 2.4 m
// gives a body of 1.92 m.
constexpr double kBodyShare = 0.8;
constexpr qint64 kShotDelayMs = Studio3DWindow::kApplyMs + 150;
constexpr int kShotMs = 1800;
constexpr int kPushPullMs = 3500;
constexpr int kSetCollapsedAbove = 12;
// People from index 31 on are not looked up in m_greenMask, so the shift in fillParts() stays
// below the width of a 32-bit value.
constexpr int kMaskPeople = 31;

// Empties a grid and deletes its widgets at once, not later. A handler of a widget in the grid
// must therefore not rebuild that grid while its signal is running; such handlers here go through
// a queued call or a zero timer. Layouts inside the grid are emptied one level deep, which is
// enough for the button rows showPart() adds.
void clearGrid(QGridLayout *grid)
{
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *l = item->layout()) {
            while (QLayoutItem *inner = l->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item;
    }
}

// The pointer leads into the scene's own list, so the caller has to keep the Scene alive as long
// as it uses the result. Null when the scene has no 3D studio. With several, the first in the list
// counts everywhere in this window.
const Source *firstStudioSource(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::Studio3D))
            return &s;
    return nullptr;
}

// Grows the list until the index exists and never shortens it: a list of 1 with index 3 becomes a
// list of 4, with three copies of the value added. The fill value has to be the one that stands
// for "not set", since the people in between get it too.
template <typename T>
void padTo(QList<T> &list, int index, T value)
{
    while (list.size() <= index)
        list.append(value);
}

// Drops the last " - " and what follows, so names do not grow with each camera: "News - Camera 1"
// gives "News", and "News - Late - Camera 1" gives "News - Late". A name without " - ", or one
// that begins with it, stays as it is.
QString cutBase(QString base)
{
    const int at = base.lastIndexOf(QLatin1String(" - "));
    if (base.indexOf(QLatin1String(" - ")) > 0 && at > 0)
        base.truncate(at);
    return base;
}

} // namespace

// The screens are written straight into the source when they are chosen, while the rest is edited
// in m_setup and written later. Copying all but the screens keeps an older m_setup from undoing a
// screen choice. They are set aside first because the assignment overwrites the whole set-up.
void copySetupExceptScreens(Studio3D::Setup &target, const Studio3D::Setup &source)
{
    const QHash<QString, qint64> screens = target.screens;
    target = source;
    target.screens = screens;
}

// -- the Preview scene --

std::optional<Source> Studio3DWindow::previewStudioSource() const
{
    if (!m_services.previewScene)
        return std::nullopt;
    const std::optional<Scene> scene = m_services.previewScene();
    if (!scene)
        return std::nullopt;
    if (const Source *s = firstStudioSource(*scene))
        return *s;
    return std::nullopt;
}

std::shared_ptr<const Studio3D::Model> Studio3DWindow::previewModel() const
{
    const std::optional<Source> source = previewStudioSource();
    if (!source)
        return {};
    return Studio3D::loadModel(source->path, nullptr);
}

std::shared_ptr<const Studio3D::Model> Studio3DWindow::studioModel() const
{
    return Studio3D::loadModel(m_studioPath, nullptr);
}

// The set-up as it stands now: the screens from the text stored in the Preview source, everything
// else from m_setup, including changes not written yet. Without a studio in Preview the screens
// are those of a default set-up.
Studio3D::Setup Studio3DWindow::previewSetup() const
{
    const std::optional<Source> source = previewStudioSource();
    Studio3D::Setup setup = source ? Studio3D::readSetup(source->text) : Studio3D::Setup();
    copySetupExceptScreens(setup, m_setup);
    return setup;
}

// Changes a copy of the first studio source in Preview and hands it to saveSource. While the
// controls are being filled, or with no scene or studio there, it returns without calling edit; a
// caller that must know this looks at something its edit sets. A caller that already holds the
// Preview scene can pass it and save a second request.
void Studio3DWindow::editPreviewSource(const std::function<void(Source &)> &edit, std::optional<Scene> scene)
{
    if (m_filling || !m_services.saveSource)
        return;
    if (!scene && m_services.previewScene)
        scene = m_services.previewScene();
    if (!scene)
        return;
    const Source *first = firstStudioSource(*scene);
    if (!first)
        return;
    Source copy = *first;
    edit(copy);
    m_services.saveSource(copy);
}

// Writes the working set-up into the Preview source, then into the scenes tied to cameras. The
// order matters: applyToTiedScenes() starts from previewSetup(), which reads the source again.
void Studio3DWindow::applyToPreview()
{
    const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
    // A free view in the scene of a virtual camera is that camera's view, so moving the view moves
    // the camera too. Without this the camera would keep its old place in m_setup.cams while its
    // scene shows another.
    if (preview && m_setup.free)
        for (Studio3D::SetupCamera &cam : m_setup.cams)
            if (cam.scene == preview->id) {
                cam.position = m_setup.position;
                cam.target = m_setup.target;
                cam.lens = m_setup.lens;
            }
    const Studio3D::Setup working = m_setup;
    QString written;
    editPreviewSource(
        [&working, &written](Source &s) {
            Studio3D::Setup setup = Studio3D::readSetup(s.text);
            copySetupExceptScreens(setup, working);
            s.text = Studio3D::writeSetup(setup);
            written = s.text;
        },
        preview);
    // Empty means that the edit did not run, and then the remembered text stays as it was.
    if (!written.isEmpty())
        m_sourceText = written;
    applyToTiedScenes();
}

// Gives each tied scene the whole set-up of the Preview scene, seen from its own camera. People,
// parts and light are thus the same in all of them, and only the view and the real cameras differ.
void Studio3DWindow::applyToTiedScenes()
{
    if (!m_services.tieSceneToCamera)
        return;
    const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
    const Source *source = preview ? firstStudioSource(*preview) : nullptr;
    if (!source)
        return;
    const QString path = source->path;
    const qint64 previewId = preview->id;
    const Studio3D::Setup base = previewSetup();
    for (const Studio3D::SetupCamera &cam : std::as_const(m_setup.cams)) {
        // 0 is a camera without a scene. The Preview scene has its text from applyToPreview()
        // already.
        if (cam.scene <= 0 || cam.scene == previewId)
            continue;
        Studio3D::Setup seen = base;
        seen.free = true;
        // A move under way in Preview must not run in the other scenes: their cameras stand still.
        seen.moveMs = 0;
        seen.position = cam.position;
        seen.target = cam.target;
        seen.lens = cam.lens;
        m_services.tieSceneToCamera(cam.scene, path, Studio3D::writeSetup(seen), cam.devices);
    }
}

// Fills the whole window again from the Preview scene. m_filling is up while controls change, so
// that their signals do not write half-filled values back. Rows are deleted and made anew, so no
// pointer to one of them may be kept across this call.
void Studio3DWindow::refresh()
{
    m_filling = true;
    m_studioLabel->setText(StudioLibrary::displayName(m_studioPath));
    fillLibrary();
    const auto studio = studioModel();
    buildPeopleRows(studio ? int(studio->talents.size()) : 0);
    m_make->setEnabled(bool(studio));
    clearGrid(m_screensGrid);
    clearGrid(m_measureGrid);
    m_camera->clear();

    const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
    const Source *source = preview ? firstStudioSource(*preview) : nullptr;
    if (source) {
        m_previewLabel->setText(preview->name);
        const auto model = Studio3D::loadModel(source->path, nullptr);
        const Studio3D::Setup stored = Studio3D::readSetup(source->text);
        // With the timer running, m_setup holds changes that are not in the source yet; reading
        // the stored text now would lose them.
        if (!m_applyTimer.isActive()) {
            m_setup = stored;
            // loadModelCameras() may have to store the cameras it makes, and editPreviewSource()
            // refuses to write while m_filling is up, so the flag is lowered for this one call.
            m_filling = false;
            loadModelCameras();
            m_filling = true;
            m_sourceText = source->text;
        }
        syncCameraControls();
        m_filling = true;
        m_camera->setEnabled(bool(model));
        if (model) {
            for (const Studio3D::Camera &c : model->cameras)
                m_camera->addItem(c.name);
            const QString current = !stored.camera.isEmpty()
                ? stored.camera
                : (model->cameras.isEmpty() ? QString() : model->cameras.first().name);
            // findText() gives -1 for a camera the model does not have, and the first one is shown
            // then.
            m_camera->setCurrentIndex(std::max(0, m_camera->findText(current)));
        }
        m_panelScene->clear();
        if (m_services.listScenes)
            for (const auto &scene : m_services.listScenes())
                if (scene.first != preview->id)
                    m_panelScene->addItem(scene.second, scene.first);
        // The set-up just read may have fewer panels than before, and the picked index would then
        // point past the end.
        if (m_picked == Picked::Panel && (m_pickedIndex < 0 || m_pickedIndex >= m_setup.panels.size())) {
            m_picked = Picked::None;
            m_pickedIndex = -1;
        }
        showChosen();
        buildMeasureRows(stored, model.get());
        const QStringList screens = model ? model->screenNames() : QStringList();
        const QList<Studio3DServices::SceneName> scenes =
            m_services.listScenes ? m_services.listScenes() : QList<Studio3DServices::SceneName>();
        const QList<QPair<QString, QString>> inputs = videoInputs();
        for (int r = 0; r < screens.size(); ++r) {
            auto *combo = new QComboBox;
            combo->setObjectName(QStringLiteral("studio3DScreen_%1").arg(r + 1));
            fillScreenMenu(combo, screens[r], preview->id, stored, scenes, inputs);
            const QString screen = screens[r];
            connect(combo, &QComboBox::activated, this, [this, screen, combo] {
                // The choice may rebuild the rows, this combo with them: not while it signals.
                QMetaObject::invokeMethod(
                    this,
                    [this, screen, guard = QPointer<QComboBox>(combo)] {
                        if (guard)
                            screenChosen(screen, guard);
                    },
                    Qt::QueuedConnection);
            });
            m_screensGrid->addWidget(new QLabel(
                                         QString(screens[r]).replace(QLatin1String("JORV_Screen_"), tr("Screen "))),
                                     r, 0);
            m_screensGrid->addWidget(combo, r, 1);
        }
        if (screens.isEmpty())
            m_screensGrid->addWidget(new QLabel(tr("This studio has no live screens (JORV_Screen_N).")), 0, 0, 1, 2);
        m_screensGrid->setColumnStretch(1, 1);
    } else {
        m_previewLabel->setText(preview ? tr("%1: no 3D studio in it").arg(preview->name) : tr("No scene in Preview"));
        m_camera->setEnabled(false);
        m_setup = Studio3D::Setup();
        syncCameraControls();
        m_cameraStatus->setText(tr("Press Make the studio scene and put it in Preview: then its camera is placed "
                                   "here."));
    }
    m_filling = false;
    // Comes last because it ends in showPart(), which builds its controls from the finished
    // m_setup.
    fillParts();
}

// Makes one row for each person: the name in column 0, the picture height in 1 and 2, the height
// above the floor in 3 and 4. The loop runs with lift false first, then true.
void Studio3DWindow::buildMeasureRows(const Studio3D::Setup &setup, const Studio3D::Model *model)
{
    const int people = model ? Studio3D::peopleCount(*model, setup) : 0;
    if (people == 0) {
        auto *none =
            new QLabel(tr("This studio has no places for people (JORV_Talent_N): they are shown as they are."));
        none->setWordWrap(true);
        m_measureGrid->addWidget(none, 0, 0, 1, 5);
        return;
    }
    for (int i = 0; i < people; ++i) {
        m_measureGrid->addWidget(new QLabel(tr("Person %1").arg(i + 1)), i, 0);
        for (const bool lift : {false, true}) {
            auto *box = new QDoubleSpinBox;
            box->setObjectName(
                QStringLiteral("studio3D%1_%2").arg(lift ? QStringLiteral("Lift") : QStringLiteral("Size")).arg(i + 1));
            box->setRange(lift ? -3 : 0.5, lift ? 3 : 8);
            box->setSingleStep(0.05);
            box->setDecimals(2);
            box->setSuffix(QStringLiteral(" m"));
            const QList<double> &list = lift ? setup.lifts : setup.sizes;
            // The lists may be shorter than the number of people: a missing size counts as 2.4 m
            // and a missing lift as 0. The value is set before the connection is made, so showing
            // it writes nothing.
            box->setValue(i < list.size() ? list[i] : (lift ? 0.0 : kPictureHeight));
            connect(box, &QDoubleSpinBox::valueChanged, this,
                    [this, i, lift](double v) { setPersonMeasure(i, lift, v); });
            m_measureGrid->addWidget(new QLabel(lift ? tr("Above the floor") : tr("Picture height")), i, lift ? 3 : 1);
            m_measureGrid->addWidget(box, i, lift ? 4 : 2);
        }
    }
}

// Turns the cameras of the model into virtual cameras, once for each set-up. camsMade is stored
// with the set-up, so a camera the user removed does not come back at the next refresh, even when
// the list is empty.
void Studio3DWindow::loadModelCameras()
{
    if (m_setup.camsMade)
        return;
    const auto model = previewModel();
    if (!model)
        return;
    for (const Studio3D::Camera &c : model->cameras) {
        // A fresh set-up for each camera: placeFreeCamera() fills in the position, target and
        // lens, and nothing of m_setup is touched. The 0 and the empty list mean no scene and no
        // real cameras of its own.
        Studio3D::Setup placed;
        Studio3D::placeFreeCamera(*model, c.name, placed);
        m_setup.cams.append(Studio3D::SetupCamera{c.name, placed.position, placed.target, placed.lens, 0, {}});
    }
    m_setup.camsMade = true;
    startApply();
}

// -- scenes --

void Studio3DWindow::makeStudioScene()
{
    const auto model = studioModel();
    if (!model || !m_services.addStudioScene)
        return;
    if (m_services.findStudioScene && m_services.findStudioScene(m_studioPath) > 0) {
        refresh();
        applyPeople();
        setStatus(tr("This studio already has its scene: it is in Preview, with the people chosen above. A camera "
                     "gets a scene of its own only when you tie it to one."),
                  kSuccess);
        return;
    }
    QString camera = m_setup.camera;
    // No camera chosen means the first one of the model. A model without cameras gets no scene
    // from here.
    if (camera.isEmpty() && !model->cameras.isEmpty())
        camera = model->cameras.first().name;
    if (camera.isEmpty())
        return;
    // Read before the scene is made, because refresh() deletes and rebuilds the rows these choices
    // come from.
    const QStringList people = peopleChoices();
    const qint64 id = m_services.addStudioScene(m_studioPath, camera, people);
    if (id == 0)
        return;
    const Studio3D::Setup working = m_setup;
    editPreviewSource([&working](Source &s) {
        Studio3D::Setup setup = Studio3D::readSetup(s.text);
        // The new scene has been given its people by addStudioScene. The working set-up may still
        // hold the people of another scene, so the new scene's own list is put back after the
        // copy.
        const QList<qint64> kept = setup.peopleScenes;
        copySetupExceptScreens(setup, working);
        setup.screens = working.screens;
        setup.peopleScenes = kept;
        s.text = Studio3D::writeSetup(setup);
    });
    setStatus(tr("The scene of the studio is made, on the 3D page of the rundown. Its cameras are virtual cameras in "
                 "it."),
              kSuccess);
    // The check for an empty list is needed: all_of() is true for a list with nothing in it, and
    // the warning would then appear without any person rows.
    if (!people.isEmpty()
        && std::all_of(people.cbegin(), people.cend(), [](const QString &p) { return p == QLatin1String("none"); }))
        setStatus(tr("The studio scene has nobody in it: every place in 2 is set to \"Nobody\". Choose a camera or a "
                     "scene for each person, the scene in Preview takes them at once."),
                  kWarning);
    refresh();
}

void Studio3DWindow::putIntoPreview()
{
    // Stays 0 when nothing was put in, and then no message is shown.
    int hidden = 0;
    if (m_services.putStudioIntoPreview && !m_studioPath.isEmpty())
        hidden = m_services.putStudioIntoPreview(m_studioPath);
    refresh();
    if (hidden > 0)
        setStatus(tr("The studio is in the scene. %1 pictures of the scene covered all of it: they are hidden now, "
                     "turn them on in Sources if you need them.")
                      .arg(hidden),
                  kSuccess);
}

// With a studio in Preview the present view becomes a new scene. Without one, the studio chosen in
// the window gets its scene first, and the working set-up is then written into the studio source
// in Preview.
void Studio3DWindow::makeViewScene()
{
    if (previewStudioSource()) {
        m_applyTimer.stop();
        // previewSetup() includes changes the stopped timer had not written yet, so the new scene
        // shows what the user sees now.
        const QString text = Studio3D::writeSetup(previewSetup());
        if (!m_services.addViewScene || m_services.addViewScene(text) == 0)
            return;
    } else {
        const auto model = studioModel();
        if (!model || !m_services.addStudioScene)
            return;
        QString camera = m_setup.camera;
        if (camera.isEmpty() && !model->cameras.isEmpty())
            camera = model->cameras.first().name;
        if (m_services.addStudioScene(m_studioPath, camera, peopleChoices()) == 0)
            return;
        const Studio3D::Setup working = m_setup;
        editPreviewSource([&working](Source &s) {
            Studio3D::Setup setup = Studio3D::readSetup(s.text);
            copySetupExceptScreens(setup, working);
            s.text = Studio3D::writeSetup(setup);
        });
    }
    setStatus(tr("The view is a scene of the rundown now: put it on air."), kSuccess);
    refresh();
}

// The scene is an id, 0 for no scene, or -1 for a new one named after the Preview scene and the
// camera: with "News - Camera 1" in Preview, tying Camera 2 makes "News - Camera 2". It rebuilds
// the part panel through fillParts(), so a control of that panel must call it later, not from its
// own signal.
void Studio3DWindow::tieCamera(int camera, qint64 scene)
{
    if (camera < 0 || camera >= m_setup.cams.size())
        return;
    if (scene == -1) {
        const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
        const QString base = cutBase(preview ? preview->name : tr("3D studio"));
        scene = m_services.addMadeScene
            ? m_services.addMadeScene(QStringLiteral("%1 - %2").arg(base, m_setup.cams[camera].name))
            : 0;
        // No scene could be made: the camera keeps the tie it had.
        if (scene < 1)
            return;
    }
    m_setup.cams[camera].scene = scene;
    startApply();
    fillParts();
    renderPreview();
}

// Puts another studio into the Preview source in place of the present one. What concerns the
// people, the light and the motion goes over; cameras, places, turns, parts, desk and court belong
// to the old model and begin again from their defaults.
void Studio3DWindow::switchPreviewStudio(const QString &path)
{
    loadStudio(path);
    const std::optional<Source> source = previewStudioSource();
    // loadStudio() may not have taken the file, and then m_studioPath differs from the path. A
    // source that already shows this studio is left alone, or its cameras and parts would be lost
    // for nothing.
    if (m_studioPath != path || !source || source->path == path)
        return;
    const auto model = Studio3D::loadModel(path, nullptr);
    if (!model)
        return;
    // A write still waiting would put the old studio's set-up into the new one.
    m_applyTimer.stop();
    const QStringList screens = model->screenNames();
    editPreviewSource([&path, &screens](Source &s) {
        const Studio3D::Setup old = Studio3D::readSetup(s.text);
        Studio3D::Setup fresh;
        fresh.sizes = old.sizes;
        fresh.lifts = old.lifts;
        fresh.hiddenPeople = old.hiddenPeople;
        fresh.panels = old.panels;
        fresh.peopleScenes = old.peopleScenes;
        fresh.motion = old.motion;
        fresh.motionSize = old.motionSize;
        fresh.exposure = old.exposure;
        fresh.shine = old.shine;
        fresh.blur = old.blur;
        fresh.glow = old.glow;
        fresh.shadows = old.shadows;
        // A screen keeps its scene only if the new model has a screen of the same name. With
        // JORV_Screen_1 and JORV_Screen_2 in use and only JORV_Screen_1 in the new model, the
        // scene on the second is dropped from the set-up.
        for (auto it = old.screens.cbegin(); it != old.screens.cend(); ++it)
            if (screens.contains(it.key()))
                fresh.screens.insert(it.key(), it.value());
        // Path and text change in one save, so the source never holds the new model with the old
        // model's set-up.
        s.path = path;
        s.text = Studio3D::writeSetup(fresh);
    });
    // A picked index or part key of the old studio could match something else in the new one.
    m_picked = Picked::None;
    m_pickedIndex = -1;
    m_partKey.clear();
    refresh();
}

// -- cameras --

bool Studio3DWindow::ensureFreeCamera()
{
    const auto model = previewModel();
    if (!model)
        return false;
    // During a move the position is already the end of the move. The point reached by now is taken
    // instead and the move is dropped, or the next change would make the picture jump to the end.
    if (m_setup.free && m_setup.moveMs > 0) {
        QVector3D position, target;
        m_setup.cameraAt(wallNow(), position, target);
        m_setup.position = position;
        m_setup.target = target;
        m_setup.moveMs = 0;
    }
    if (!m_setup.free) {
        m_setup.moveMs = 0;
        // Starts from the studio camera in use, so going over to the free camera does not change
        // the picture.
        Studio3D::placeFreeCamera(*model, m_setup.camera, m_setup);
        m_setup.free = true;
        m_cameraStatus->setText(tr("Free camera: placed here"));
    }
    return true;
}

// Moves the camera along its line of sight while the target stays. Each step multiplies the
// distance by kZoomStep, so a step feels the same near and far: two steps multiply by its square.
// The result is held between kZoomNear and kZoomFar.
void Studio3DWindow::zoomView(double steps)
{
    if (!ensureFreeCamera())
        return;
    QVector3D direction = m_setup.position - m_setup.target;
    const double d = std::clamp(double(direction.length()) * std::pow(kZoomStep, steps), kZoomNear, kZoomFar);
    if (std::abs(direction.length() - 1.0f) > 1e-5f && direction.length() > 0)
        direction.normalize();
    m_setup.position = m_setup.target + direction * float(d);
    startApply();
    renderPreview();
}

// Works out where a camera has to stand for a shot and writes it to position and target; nothing
// in the set-up changes. A person's number frames that person, even a hidden one; any other value
// frames everyone not hidden. Shot 0 is wide, 1 medium, 2 close. The old position and target help
// only when the people give no direction or there is nobody.
bool Studio3DWindow::frameShot(int who, int shot, const QVector3D &fromPosition, const QVector3D &fromTarget,
                               double lens, QVector3D *position, QVector3D *target) const
{
    const auto model = previewModel();
    if (!model)
        return false;
    // Shares of the body height, one for each shot: how much height the picture takes in, and how
    // high above the feet it is aimed. For a body of 1.92 m the medium shot covers 1.44 m and is
    // aimed about 1.38 m up.
    static constexpr double kHeightShare[] = {1.5, 0.75, 0.42};
    static constexpr double kAimShare[] = {0.5, 0.72, 0.86};
    const int q = std::clamp(shot, 0, 2);
    const int people = Studio3D::peopleCount(*model, m_setup);
    QList<int> framed;
    if (who >= 0 && who < people)
        framed.append(who);
    else
        for (int i = 0; i < people; ++i)
            if (!m_setup.hiddenPeople.contains(i))
                framed.append(i);

    double cx = 0, cz = 0, y0 = 0, H = 0;
    QList<QVector3D> places;
    for (int i : std::as_const(framed)) {
        const QVector3D p = Studio3D::personPlace(*model, m_setup, i);
        places.append(p);
        const double lift = i < m_setup.lifts.size() ? m_setup.lifts[i] : 0.0;
        const double size = i < m_setup.sizes.size() ? m_setup.sizes[i] : kPictureHeight;
        cx += p.x();
        cz += p.z();
        y0 += p.y() + lift;
        // The largest body decides the height, while the centre and the floor level are means over
        // the people.
        H = std::max(H, kBodyShare * size);
    }
    // With nobody to frame, the old target becomes the centre, with a body of 1.8 m. This also
    // keeps the means from being divided by zero.
    if (framed.isEmpty()) {
        cx = fromTarget.x();
        cz = fromTarget.z();
        y0 = fromTarget.y();
        H = 1.8;
    } else {
        cx /= framed.size();
        cz /= framed.size();
        y0 /= framed.size();
    }

    QVector3D d;
    // One person is seen from between two directions: towards the model's first camera and the way
    // the person faces. Both have length 1, so the sum lies halfway: facing +z with the camera
    // towards +x gives 45 degrees between them. Heights are left out, so the camera stands level
    // with its target.
    if (framed.size() == 1) {
        const QVector3D p = places.first();
        if (!model->cameras.isEmpty()) {
            const QVector3D eye = model->cameras.first().world.column(3).toVector3D();
            QVector3D toward(eye.x() - p.x(), 0, eye.z() - p.z());
            if (toward.length() > 0.001f)
                d += toward.normalized();
        }
        const double turn = Studio3D::personTurn(*model, m_setup, framed.first());
        // A turn that is not a number means that none is known, and only the camera's direction
        // counts then. A turn of 0 faces +z, and 90 faces +x.
        if (std::isfinite(turn)) {
            const double a = qDegreesToRadians(turn);
            d += QVector3D(float(std::sin(a)), 0, float(std::cos(a)));
        }
    }
    // Reached with several people, with nobody, or when the two directions cancel out. The old
    // view's direction is kept then, and +z serves if that one was straight up or down, since a
    // zero vector has no direction.
    if (d.lengthSquared() < 1e-6f)
        d = QVector3D(fromPosition.x() - fromTarget.x(), 0, fromPosition.z() - fromTarget.z());
    if (d.lengthSquared() < 1e-6f)
        d = QVector3D(0, 0, 1);
    d.normalize();

    // Half angles: v is half the upright field of view, h half the sideways one in a 16:9 picture.
    const double v = qDegreesToRadians(Studio3D::lensToFieldOfView(lens)) / 2;
    const double h = std::atan(std::tan(v) * 16 / 9);
    // The distance at which the wanted height just fills the picture. A medium shot of a 1.92 m
    // body takes in 1.44 m; at a field of view of 40 degrees that is 0.72 / tan 20°, about 1.98 m.
    double L = H * kHeightShare[q] * 0.5 / std::tan(v);
    // Several people must also fit sideways. M is the farthest anyone stands from the centre
    // across the view, and 0.6 of a body is added for the shoulders. Two people 1 m apart with
    // 1.92 m bodies need 2.15 m, which at 40 degrees means 1.66 m of distance: more than the 1.11
    // m of a close shot, so the width decides there, but less than the 1.98 m of a medium one.
    if (framed.size() > 1) {
        const QVector3D side = QVector3D(d.z(), 0, -d.x()).normalized();
        double M = 0;
        for (const QVector3D &p : std::as_const(places))
            M = std::max(M, double(std::abs(QVector3D::dotProduct(p - QVector3D(float(cx), p.y(), float(cz)), side))));
        L = std::max(L, (2 * M + 0.6 * H) * 0.5 / std::tan(h));
    }
    *target = QVector3D(float(cx), float(y0 + H * kAimShare[q]), float(cz));
    *position = *target + d * float(L);
    return true;
}

// Sets up a move from the present view to the new one. position and target already hold the end,
// moveFrom and moveFromTarget the start, and cameraAt() gives the points between for a given time.
void Studio3DWindow::takeShot(Shot shot)
{
    if (!ensureFreeCamera())
        return;
    const qint64 now = wallNow();
    QVector3D p0, t0;
    m_setup.cameraAt(now, p0, t0);
    QVector3D position, target;
    const bool push = shot == Shot::PushIn || shot == Shot::PullOut;
    if (push) {
        target = t0;
        // Pushing in and pulling out keep the target and only change the distance: from 4 m the
        // camera goes to 2.2 m or 7.2 m.
        position = t0 + (p0 - t0) * (shot == Shot::PushIn ? 0.55f : 1.8f);
    } else {
        // Without a choice in the box the shot takes in everyone.
        const int who = m_shotWho->currentIndex() >= 0 ? m_shotWho->currentData().toInt() : -1;
        if (!frameShot(who, int(shot), p0, t0, m_setup.lens, &position, &target))
            return;
    }
    m_setup.moveFrom = p0;
    m_setup.moveFromTarget = t0;
    m_setup.position = position;
    m_setup.target = target;
    // The move begins a little later than the press, by kApplyMs and 150 ms more. The times are
    // wall clock times because they travel in the text of the set-up.
    m_setup.moveStart = now + kShotDelayMs;
    m_setup.moveMs = push ? kPushPullMs : kShotMs;
    syncCameraControls();
    startApply();
    renderPreview();
}

void Studio3DWindow::addVirtualCamera()
{
    if (!ensureFreeCamera())
        return;
    // Counting starts after the number of cameras and goes on to the first free name. With "Camera
    // 1" and "Camera 3" left, it tries 3, finds it taken and uses 4.
    int k = int(m_setup.cams.size()) + 1;
    const auto taken = [this](const QString &name) {
        return std::any_of(m_setup.cams.cbegin(), m_setup.cams.cend(),
                           [&name](const Studio3D::SetupCamera &c) { return c.name == name; });
    };
    while (taken(tr("Camera %1").arg(k)))
        ++k;
    m_setup.cams.append(
        Studio3D::SetupCamera{tr("Camera %1").arg(k), m_setup.position, m_setup.target, m_setup.lens, 0, {}});
    // Set before fillParts(), which makes the row with this key the current one, so the new
    // camera's controls open at once.
    m_partKey = QStringLiteral("cam:%1").arg(m_setup.cams.size() - 1);
    startApply();
    fillParts();
    renderPreview();
}

// Places a virtual camera at once, without a move. The camera's own view and lens go into
// frameShot(), not those of the picture on show.
void Studio3DWindow::shotForCamera(int camera, int who, int shot)
{
    if (camera < 0 || camera >= m_setup.cams.size())
        return;
    Studio3D::SetupCamera &cam = m_setup.cams[camera];
    QVector3D position, target;
    if (!frameShot(who, shot, cam.position, cam.target, cam.lens, &position, &target))
        return;
    cam.position = position;
    cam.target = target;
    const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
    // The view in Preview is this camera's view. It has to follow here, or applyToPreview() would
    // copy the old free view back over the camera and undo the shot.
    if (preview && preview->id == cam.scene) {
        m_setup.free = true;
        m_setup.moveMs = 0;
        m_setup.position = cam.position;
        m_setup.target = cam.target;
        m_setup.lens = cam.lens;
        syncCameraControls();
    }
    startApply();
    renderPreview();
}

void Studio3DWindow::chooseStudioCamera(const QString &name)
{
    m_setup.camera = name;
    m_setup.free = false;
    syncCameraControls();
    startApply();
}

// m_setup.camera was kept all the while the camera was free, so clearing the flag is enough to
// return to it. The free position stays in the set-up but is placed afresh when the camera is
// freed again.
void Studio3DWindow::backToStudioCamera()
{
    m_setup.free = false;
    syncCameraControls();
    startApply();
}

// Shows m_setup in the controls without changing it. It is called from within refresh() as well as
// alone, so m_filling is put back to what it was rather than simply lowered.
void Studio3DWindow::syncCameraControls()
{
    const bool filling = m_filling;
    m_filling = true;
    const auto model = previewModel();
    double lens = m_setup.lens;
    // With a studio camera in use, m_setup.lens is not the lens on show. The camera is placed in a
    // copy to read its lens, and m_setup stays as it is.
    if (!m_setup.free && model) {
        Studio3D::Setup placed = m_setup;
        Studio3D::placeFreeCamera(*model, m_setup.camera, placed);
        lens = placed.lens;
    }
    if (model) {
        const QString chosen =
            !m_setup.camera.isEmpty() || model->cameras.isEmpty() ? m_setup.camera : model->cameras.first().name;
        m_cameraStatus->setText(m_setup.free ? tr("Free camera: placed here") : tr("Studio camera: %1").arg(chosen));
    }
    m_lens->setValue(lens);
    m_motion->setCurrentIndex(std::clamp(m_setup.motion, 0, m_motion->count() - 1));

    m_motionSize->setValue(qRound(m_setup.motionSize * 100));
    m_exposure->setValue(qRound(m_setup.exposure * 100));
    // A shine below 0 means that none was set; the control shows all such values as -10. The other
    // values are shares shown as percent, such as 0.35 as 35.
    m_shine->setValue(m_setup.shine < 0 ? -10 : qRound(m_setup.shine * 100));
    m_blur->setValue(qRound(m_setup.blur * 100));
    m_glow->setValue(qRound(m_setup.glow * 100));
    m_shadows->setChecked(m_setup.shadows);
    // The desk has three states: 1 with it, 0 without it, and below 0 as the model has it. With -1
    // and a model that shows its desk, the button for "on" is pressed.
    const bool withDesk = model ? (m_setup.desk == 1 || (m_setup.desk < 0 && model->deskShown)) : true;
    m_deskOn->setChecked(withDesk);
    m_deskOff->setChecked(!withDesk);
    m_deskRow->setVisible(model && model->hasDesk);
    fillCourts(model.get());
    for (QWidget *w : std::initializer_list<QWidget *>{m_lens, m_motion, m_motionSize, m_exposure, m_shine, m_blur,
                                                       m_glow, m_shadows})
        w->setEnabled(bool(model));
    m_filling = filling;
}

// -- courts --

void Studio3DWindow::fillCourts(const Studio3D::Model *model)
{
    const bool filling = m_filling;
    m_filling = true;
    m_court->clear();
    if (model)
        for (const QString &court : model->courts)
            m_court->addItem(courtDisplayName(court), court);
    m_court->setCurrentIndex(std::max(0, m_court->findData(m_setup.court)));
    const bool choice = m_court->count() > 1;
    m_court->setVisible(choice);
    m_courtLabel->setVisible(choice);
    m_filling = filling;
}

// -- people --

void Studio3DWindow::buildPeopleRows(int places)
{
    clearGrid(m_peopleGrid);
    m_peopleRows.clear();
    const QList<QPair<QString, QString>> inputs = videoInputs();
    const QList<Studio3DServices::SceneName> scenes =
        m_services.listScenes ? m_services.listScenes() : QList<Studio3DServices::SceneName>();

    const int rows = std::max(places, kMinPeopleRows);
    QStringList initial;
    const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
    const Source *source = preview ? firstStudioSource(*preview) : nullptr;
    if (source) {
        const Studio3D::Setup setup = Studio3D::readSetup(source->text);
        const auto model = Studio3D::loadModel(source->path, nullptr);
        const int people = model ? Studio3D::peopleCount(*model, setup) : 0;
        QStringList cameras;
        // A person with the value 0 comes from a camera of the scene itself. The visible cameras
        // are handed out in order, each once: the values 0, 12, 0 with cameras A and B give A,
        // scene 12, B. When they run out the row says "Nobody".
        for (const Source &s : preview->sources)
            if (s.kind == int(SourceKind::Camera) && s.visible)
                cameras.append(s.path);
        for (int i = 0; i < rows; ++i) {
            const qint64 value = i < setup.peopleScenes.size() ? setup.peopleScenes[i] : 0;
            if (i >= people || value < 0)
                initial.append(QStringLiteral("none"));
            else if (value > 0)
                initial.append(QStringLiteral("scene:%1").arg(value));
            else
                initial.append(cameras.isEmpty() ? QStringLiteral("none") : cameras.takeFirst());
        }
    } else {
        for (int i = 0; i < rows; ++i)
            initial.append(m_database ? m_database->setting(QStringLiteral("studio3d/person%1").arg(i + 1)).toString()
                                      : QString());
    }

    for (int i = 0; i < rows; ++i) {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("studio3DWho_%1").arg(i + 1));
        combo->addItem(tr("Nobody"), QStringLiteral("none"));
        for (const auto &input : inputs)
            combo->addItem(tr("Camera: %1").arg(input.second), input.first);
        if (inputs.isEmpty())
            combo->addItem(tr("No camera on this computer: choose it later in Sources"), QString());
        if (!scenes.isEmpty()) {
            combo->insertSeparator(combo->count());
            for (const auto &scene : scenes)
                combo->addItem(tr("Scene: %1").arg(scene.second), QStringLiteral("scene:%1").arg(scene.first));
        }
        // A null text means that no choice is known, which is not the same as the empty text of
        // the "No camera" entry.
        int index = initial[i].isNull() ? -1 : combo->findData(initial[i]);
        // A row with a place in the studio takes the camera of its own number, or the last one if
        // there are fewer: with two cameras, rows 1, 2 and 3 get entries 1, 2 and 2. With no
        // camera it is entry 1, the note about it. Rows beyond the places get "Nobody".
        if (index < 0)
            index = i < places ? 1 + std::min(i, std::max(int(inputs.size()), 1) - 1) : 0;
        combo->setCurrentIndex(index);
        connect(combo, &QComboBox::activated, this, [this, i, combo] {
            // Saved only for a choice made by hand, since activated() does not come from
            // setCurrentIndex().
            if (m_database)
                m_database->setSetting(QStringLiteral("studio3d/person%1").arg(i + 1), combo->currentData().toString());
            applyPeople();
        });
        m_peopleGrid->addWidget(new QLabel(tr("Person %1").arg(i + 1)), i, 0);
        m_peopleGrid->addWidget(combo, i, 1);
        m_peopleRows.append(combo);
    }
    m_peopleGrid->setColumnStretch(1, 1);
}

QStringList Studio3DWindow::peopleChoices() const
{
    QStringList out;
    for (const QComboBox *combo : m_peopleRows)
        out.append(combo->currentData().toString());
    return out;
}

// Chooses for a row from code. setCurrentIndex() does not send activated(), so applyPeople() has
// to be called here, and the choice is not saved in the settings. A source the row does not offer
// leaves the row as it is.
void Studio3DWindow::choosePersonSource(int row, const QString &data)
{
    if (row < 0 || row >= m_peopleRows.size())
        return;
    const int index = m_peopleRows[row]->findData(data);
    if (index >= 0)
        m_peopleRows[row]->setCurrentIndex(index);
    applyPeople();
}

// Writes the people of the rows into the Preview scene straight away, without the timer. Each row
// becomes a number: -1 for nobody, a scene's id, or 0 for a camera, whose device then goes into a
// list of its own. "none", "scene:12" and camera A give -1, 12, 0 and the one device A.
void Studio3DWindow::applyPeople()
{
    if (m_filling || !m_services.tieSceneToCamera)
        return;
    const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
    const Source *source = preview ? firstStudioSource(*preview) : nullptr;
    if (!source)
        return;
    const auto model = Studio3D::loadModel(source->path, nullptr);
    const int places = model ? int(model->talents.size()) : 0;
    QList<qint64> values;
    QStringList devices;
    for (const QString &choice : peopleChoices()) {
        if (choice == QLatin1String("none")) {
            values.append(-1);
        } else if (choice.startsWith(QLatin1String("scene:"))) {
            values.append(choice.mid(6).toLongLong());
        } else {
            values.append(0);
            devices.append(choice);
        }
    }
    // Rows beyond the places of the studio are dropped from the end as long as they bring no
    // scene. With 2 places, 0, 0, -1, -1 becomes 0, 0, while 0, 0, -1, 12 stays whole because the
    // last row shows a scene.
    while (!values.isEmpty() && values.last() <= 0 && values.size() > places)
        values.removeLast();
    // The text written below holds all of m_setup, so the waiting write has nothing left to do.
    m_applyTimer.stop();
    m_setup.peopleScenes = values;
    const QString text = Studio3D::writeSetup(m_setup);
    m_services.tieSceneToCamera(preview->id, source->path, text, devices);
    m_sourceText = text;
    setStatus(tr("The people are in the studio scene in Preview."), kSuccess);
    fillParts();
    renderPreview();
}

// Stores one measure at once. The same change goes into m_setup and into the stored text, and only
// this value differs in the text, so other changes still waiting for the timer are neither written
// nor lost.
void Studio3DWindow::setPersonMeasure(int person, bool lift, double metres)
{
    if (m_filling || person < 0)
        return;
    const auto change = [person, lift, metres](Studio3D::Setup &setup) {
        QList<double> &list = lift ? setup.lifts : setup.sizes;
        padTo(list, person, lift ? 0.0 : kPictureHeight);
        list[person] = metres;
    };
    change(m_setup);
    editPreviewSource([&change](Source &s) {
        Studio3D::Setup setup = Studio3D::readSetup(s.text);
        change(setup);
        s.text = Studio3D::writeSetup(setup);
    });
}

void Studio3DWindow::placesBack()
{
    // Only the moved places are forgotten; sizes, lifts and turns stay.
    m_setup.places.clear();
    startApply();
}

// -- parts --

void Studio3DWindow::fillParts()
{
    const bool filling = m_filling;
    m_filling = true;
    // Copied before the tree is emptied, because showPart() sets m_partKey from the current row
    // and would lose it with the rows gone.
    const QString remembered = m_partKey;
    m_parts->clear();
    const auto model = previewModel();
    const QList<Studio3DServices::SceneName> scenes =
        m_services.listScenes ? m_services.listScenes() : QList<Studio3DServices::SceneName>();
    const auto sceneName = [&scenes](qint64 id) -> std::optional<QString> {
        for (const auto &s : scenes)
            if (s.first == id)
                return s.second;
        return std::nullopt;
    };
    QTreeWidgetItem *current = nullptr;
    const auto group = [this](const QString &text) {
        auto *item = new QTreeWidgetItem(m_parts, {text});
        QFont bold = item->font(0);
        bold.setWeight(QFont::Bold);
        item->setFont(0, bold);
        // A heading can be neither selected nor ticked; it has no key either.
        item->setFlags(Qt::ItemIsEnabled);
        return item;
    };
    // A row without a tick value gets no box at all, as with the cameras. The row whose key was
    // current before is remembered, to be chosen again at the end.
    const auto leaf = [&](QTreeWidgetItem *parent, const QString &text, const QString &key,
                          std::optional<bool> ticked) {
        auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(m_parts, {text});
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (ticked)
            flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        if (ticked)
            item->setCheckState(0, *ticked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, key);
        if (key == remembered)
            current = item;
        return item;
    };
    const auto lookOf = [this](const QString &name) { return m_setup.parts.value(name); };

    // The shot choice follows the people.
    const int shotIndex = m_shotWho->currentIndex();
    m_shotWho->clear();
    m_shotWho->addItem(tr("Everyone"), -1);
    const int people = model ? Studio3D::peopleCount(*model, m_setup) : 0;
    for (int i = 0; i < people; ++i)
        m_shotWho->addItem(tr("Person %1").arg(i + 1), i);
    // The choice is kept by position: 0 is everyone and 2 is person 2. If that person is gone, it
    // goes back to everyone.
    m_shotWho->setCurrentIndex(shotIndex >= 0 && shotIndex < m_shotWho->count() ? shotIndex : 0);

    if (model) {
        const QStringList screens = model->screenNames();
        if (!screens.isEmpty()) {
            QTreeWidgetItem *g = group(tr("Screens"));
            for (const QString &name : screens)
                leaf(g, QString(name).replace(QLatin1String("JORV_Screen_"), tr("Screen ")),
                     QStringLiteral("screen:") + name, lookOf(name).shown);
        }
        if (people > 0) {
            QTreeWidgetItem *g = group(tr("People"));
            for (int i = 0; i < people; ++i) {
                const qint64 from = i < m_setup.peopleScenes.size() ? m_setup.peopleScenes[i] : 0;
                QString where = tr("camera");
                if (from < 0)
                    where = tr("nobody");
                else if (from > 0)
                    if (const auto name = sceneName(from))
                        where = tr("Scene: %1").arg(*name);
                QString text = tr("Person %1").arg(i + 1) + QStringLiteral(" - ") + where;
                if (i < kMaskPeople && (m_greenMask >> i) & 1u)
                    text += QStringLiteral(" (") + tr("no green screen") + QLatin1Char(')');
                leaf(g, text, QStringLiteral("person:%1").arg(i), !m_setup.hiddenPeople.contains(i));
            }
        }
        if (!m_setup.panels.isEmpty()) {
            QTreeWidgetItem *g = group(tr("Scenes in the studio"));
            for (int i = 0; i < m_setup.panels.size(); ++i)
                leaf(g, sceneName(m_setup.panels[i].scene).value_or(tr("Scene %1").arg(i + 1)),
                     QStringLiteral("panel:%1").arg(i), m_setup.panels[i].shown);
        }
        if (!m_setup.cams.isEmpty()) {
            QTreeWidgetItem *g = group(tr("Virtual cameras"));
            for (int i = 0; i < m_setup.cams.size(); ++i) {
                const Studio3D::SetupCamera &cam = m_setup.cams[i];
                const auto tied = cam.scene > 0 ? sceneName(cam.scene) : std::nullopt;
                leaf(g, tied ? QStringLiteral("%1  →  %2").arg(cam.name, *tied) : cam.name,
                     QStringLiteral("cam:%1").arg(i), std::nullopt);
            }
        }
        // Several parts can have the same label, and only those get a number: two parts labelled
        // "Lamp" become "Lamp 1" and "Lamp 2", while a single "Table" stays plain.
        QHash<QString, int> counts;
        for (const QString &name : model->partNames)
            ++counts[partLabel(name)];
        QHash<QString, int> running;
        const auto label = [&](const QString &name) {
            const QString l = partLabel(name);
            return counts.value(l) > 1 ? QStringLiteral("%1 %2").arg(l).arg(++running[l]) : l;
        };
        // All labels are made in one pass in the order of the model, before the parts are divided
        // between the desk and the set, so the numbers run on across both.
        QHash<QString, QString> labels;
        for (const QString &name : model->partNames)
            labels.insert(name, label(name));
        if (model->hasDesk) {
            // The same rule as in syncCameraControls(), so that the tick and the buttons agree.
            const bool shown = m_setup.desk == 1 || (m_setup.desk < 0 && model->deskShown);
            QTreeWidgetItem *desk = leaf(nullptr, tr("Desk"), QStringLiteral("desk"), shown);
            QFont bold = desk->font(0);
            bold.setWeight(QFont::Bold);
            desk->setFont(0, bold);
            for (const QString &name : model->partNames)
                if (model->deskParts.contains(name))
                    leaf(desk, labels.value(name), QStringLiteral("part:") + name, lookOf(name).shown);
        }
        QTreeWidgetItem *set = group(tr("The set"));
        bool currentInSet = false;
        for (const QString &name : model->partNames)
            if (!model->deskParts.contains(name)) {
                QTreeWidgetItem *item =
                    leaf(set, labels.value(name), QStringLiteral("part:") + name, lookOf(name).shown);
                currentInSet = currentInSet || item == current;
            }
        if (set->childCount() == 0)
            delete set;
        m_parts->expandAll();
        if (set && set->childCount() > kSetCollapsedAbove && !currentInSet)
            set->setExpanded(false);
    }
    if (current)
        m_parts->setCurrentItem(current);
    m_filling = filling;
    // Called even if the current row is the same as before, since its values may have changed.
    showPart();
}

// Takes the tick of a row into m_setup. The change then goes out as any other does.
void Studio3DWindow::setShown(const QString &key, bool on)
{
    if (key == QLatin1String("desk")) {
        // Ticking always sets 1 or 0, so from here on the set-up no longer follows the model's own
        // choice.
        m_setup.desk = on ? 1 : 0;
        syncCameraControls();
    } else if (key.startsWith(QLatin1String("screen:")) || key.startsWith(QLatin1String("part:"))) {
        // Everything after the first colon is the name, so a part called "a:b" keeps its whole
        // name.
        const QString name = key.section(QLatin1Char(':'), 1);
        Studio3D::PartLook look = m_setup.parts.value(name);
        look.shown = on;
        // Only parts that differ from the default are kept in the list; a part ticked again with
        // its colours untouched leaves it.
        if (look.isDefault())
            m_setup.parts.remove(name);
        else
            m_setup.parts.insert(name, look);
    } else if (key.startsWith(QLatin1String("person:"))) {
        const int n = key.section(QLatin1Char(':'), 1).toInt();
        // Removed first in either case, so a person is in the list at most once however often this
        // is called.
        m_setup.hiddenPeople.removeAll(n);
        if (!on)
            m_setup.hiddenPeople.append(n);
    } else if (key.startsWith(QLatin1String("panel:"))) {
        const int n = key.section(QLatin1Char(':'), 1).toInt();
        // The key may be older than the list, so the index is checked.
        if (n >= 0 && n < m_setup.panels.size())
            m_setup.panels[n].shown = on;
    }
    startApply();
    renderPreview();
}

// Here the key is the bare name of the part, without "part:". The look is taken out, changed and
// put back, or removed when nothing in it differs from the default any more.
void Studio3DWindow::editPartLook(const QString &key, const std::function<void(Studio3D::PartLook &)> &edit)
{
    Studio3D::PartLook look = m_setup.parts.value(key);
    edit(look);
    if (look.isDefault())
        m_setup.parts.remove(key);
    else
        m_setup.parts.insert(key, look);
}

// Builds the controls for the current row. It deletes the old ones first, so the controls' own
// handlers call it only through a zero timer. For people and panels it also sets the pick shown in
// the picture.
void Studio3DWindow::showPart()
{
    clearGrid(m_partGrid);
    QTreeWidgetItem *item = m_parts->currentItem();
    const QString key = item ? item->data(0, Qt::UserRole).toString() : QString();
    m_partKey = key;
    const auto model = previewModel();
    if (key.isEmpty() || !model) {
        m_partTitle->setText(model ? tr("Choose a part in the list, or click a person or a scene in the picture.")
                                   : QString());
        return;
    }
    m_partTitle->setText(item->text(0));
    const bool filling = m_filling;
    m_filling = true;
    int row = 0;
    // Adds one labelled number box. Range and decimals come before the value: a new box ends at
    // 99.99, and a brightness of 100 % would be cut. A stored value outside the range is shown at
    // its limit and stays unchanged until the user edits it. act changes only m_setup; storing and
    // drawing follow here.
    const auto number = [this, &row](const QString &label, double min, double max, double step, int decimals,
                                     const QString &suffix, double value, const std::function<void(double)> &act) {
        auto *box = new QDoubleSpinBox;
        box->setRange(min, max);
        box->setSingleStep(step);
        box->setDecimals(decimals);
        box->setSuffix(suffix);
        box->setValue(value);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, act](double v) {
            if (m_filling)
                return;
            act(v);
            startApply();
            renderPreview();
        });
        m_partGrid->addWidget(new QLabel(label), row, 0);
        m_partGrid->addWidget(box, row++, 1);
    };
    const QString name = key.section(QLatin1Char(':'), 1);
    // 0 when the name is not a number, as with screens and parts; only the rows with an index use
    // it.
    const int n = name.toInt();
    if (key == QLatin1String("desk")) {
        auto *note = new QLabel(tr("Ticked: the studio with its desk. Not ticked: without it, when the people sit at "
                                   "a real desk in front of the green screen."));
        note->setWordWrap(true);
        m_partGrid->addWidget(note, row++, 0, 1, 2);
    } else if (key.startsWith(QLatin1String("screen:"))) {
        auto *shows = new QComboBox;
        shows->setObjectName(QStringLiteral("studio3DPartScreen"));
        const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
        fillScreenMenu(shows, name, preview ? preview->id : 0, previewSetup(),
                       m_services.listScenes ? m_services.listScenes() : QList<Studio3DServices::SceneName>(),
                       videoInputs());
        connect(shows, &QComboBox::activated, this, [this, name, shows] {
            // screenChosen() may rebuild this panel and delete the box, so it runs after the
            // signal, and the guard tells whether the box still exists.
            QMetaObject::invokeMethod(
                this,
                [this, name, guard = QPointer<QComboBox>(shows)] {
                    if (guard)
                        screenChosen(name, guard);
                },
                Qt::QueuedConnection);
        });
        m_partGrid->addWidget(new QLabel(tr("Shows")), row, 0);
        m_partGrid->addWidget(shows, row++, 1);
    } else if (key.startsWith(QLatin1String("part:"))) {
        const Studio3D::PartLook look = m_setup.parts.value(name);
        number(tr("Brightness"), 0, 300, 5, 0, QStringLiteral(" %"), look.bright * 100,
               [this, name](double v) { editPartLook(name, [v](Studio3D::PartLook &l) { l.bright = v / 100; }); });
        number(tr("Hue"), -180, 180, 5, 0, QStringLiteral(" °"), look.hue,
               [this, name](double v) { editPartLook(name, [v](Studio3D::PartLook &l) { l.hue = v; }); });
        number(tr("Saturation"), 0, 300, 5, 0, QStringLiteral(" %"), look.sat * 100,
               [this, name](double v) { editPartLook(name, [v](Studio3D::PartLook &l) { l.sat = v / 100; }); });
        auto *reset = new QPushButton(tr("Colour as it was"));
        connect(reset, &QPushButton::clicked, this, [this, name] {
            // Whether the part is shown is not a colour, so that stays as it is.
            editPartLook(name, [](Studio3D::PartLook &l) {
                l.bright = 1;
                l.hue = 0;
                l.sat = 1;
            });
            startApply();
            // Needed to show the new values in the boxes above, and put off because it deletes
            // this very button.
            QTimer::singleShot(0, this, &Studio3DWindow::showPart);
            renderPreview();
        });
        m_partGrid->addWidget(reset, row++, 0, 1, 2);
    } else if (key.startsWith(QLatin1String("person:"))) {
        m_picked = Picked::Person;
        m_pickedIndex = n;
        auto *from = new QComboBox;
        from->setObjectName(QStringLiteral("studio3DPersonFrom"));
        from->setToolTip(tr("A scene with its camera and green screen already set: the person comes from it, keyed "
                            "as there."));
        from->addItem(tr("Green screen camera of this scene"), qint64(0));
        from->addItem(tr("Nobody"), qint64(-1));
        const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
        if (m_services.listScenes)
            for (const auto &scene : m_services.listScenes())
                if (!preview || scene.first != preview->id)
                    from->addItem(tr("Scene: %1").arg(scene.second), scene.first);
        from->setCurrentIndex(
            std::max(0, from->findData(n < m_setup.peopleScenes.size() ? m_setup.peopleScenes[n] : qint64(0))));
        connect(from, &QComboBox::activated, this, [this, n, from] {
            if (m_filling)
                return;
            // People before this one who had no entry get 0, the camera of the scene, which is
            // also what a missing entry means.
            padTo(m_setup.peopleScenes, n, qint64(0));
            m_setup.peopleScenes[n] = from->currentData().toLongLong();
            startApply();
            renderPreview();
        });
        m_partGrid->addWidget(new QLabel(tr("Picture from")), row, 0);
        m_partGrid->addWidget(from, row++, 1);
        const QVector3D place = Studio3D::personPlace(*model, m_setup, n);
        // The place is read again at each change and only one direction is replaced. Using the
        // place from when the box was made would undo a move in the other direction. The model is
        // held by the handler and so lives as long as the box.
        number(tr("Left and right"), -50, 50, 0.05, 2, QStringLiteral(" m"), place.x(), [this, n, model](double v) {
            QVector3D p = Studio3D::personPlace(*model, m_setup, n);
            p.setX(float(v));
            setPersonPlace(n, p);
        });
        number(tr("Near and far"), -50, 50, 0.05, 2, QStringLiteral(" m"), place.z(), [this, n, model](double v) {
            QVector3D p = Studio3D::personPlace(*model, m_setup, n);
            p.setZ(float(v));
            setPersonPlace(n, p);
        });
        number(tr("Above the floor"), -3, 5, 0.05, 2, QStringLiteral(" m"),
               n < m_setup.lifts.size() ? m_setup.lifts[n] : 0.0, [this, n](double v) {
                   padTo(m_setup.lifts, n, 0.0);
                   m_setup.lifts[n] = v;
               });
        number(tr("Picture height"), 0.5, 8, 0.05, 2, QStringLiteral(" m"),
               n < m_setup.sizes.size() ? m_setup.sizes[n] : kPictureHeight, [this, n](double v) {
                   padTo(m_setup.sizes, n, kPictureHeight);
                   m_setup.sizes[n] = v;
               });
        const double turn = Studio3D::personTurn(*model, m_setup, n);
        number(tr("Turn"), -180, 180, 5, 0, QStringLiteral(" °"), std::isfinite(turn) ? turn : 0.0,
               [this, n](double v) {
                   // The people in between get "not a number", which means no turn of their own; a
                   // 0 would turn them all to face +z.
                   padTo(m_setup.turns, n, std::nan(""));
                   m_setup.turns[n] = v;
               });
    } else if (key.startsWith(QLatin1String("cam:")) && n >= 0 && n < m_setup.cams.size()) {
        auto *scene = new QComboBox;
        scene->setObjectName(QStringLiteral("studio3DCameraScene"));
        scene->addItem(tr("Not tied to a scene"), qint64(0));
        scene->addItem(tr("A new scene"), qint64(-1));
        const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
        if (m_services.listScenes)
            for (const auto &s : m_services.listScenes())
                if (!preview || s.first != preview->id || s.first == m_setup.cams[n].scene)
                    scene->addItem(s.second, s.first);
        scene->setCurrentIndex(std::max(0, scene->findData(m_setup.cams[n].scene)));
        connect(scene, &QComboBox::activated, this, [this, n, scene] {
            // The id is read now because the box is gone after tieCamera() has rebuilt the panel.
            const qint64 id = scene->currentData().toLongLong();
            QTimer::singleShot(0, this, [this, n, id] { tieCamera(n, id); });
        });
        m_partGrid->addWidget(new QLabel(tr("Scene")), row, 0);
        m_partGrid->addWidget(scene, row++, 1);
        auto *who = new QComboBox;
        who->setObjectName(QStringLiteral("studio3DCameraWho"));
        who->addItem(tr("Everyone"), -1);
        const int people = Studio3D::peopleCount(*model, m_setup);
        for (int j = 0; j < people; ++j)
            who->addItem(tr("Person %1").arg(j + 1), j);
        m_partGrid->addWidget(new QLabel(tr("Shot of")), row, 0);
        m_partGrid->addWidget(who, row++, 1);
        auto *shotRow = new QHBoxLayout;
        const QStringList shots{tr("Wide"), tr("Medium"), tr("Close-up")};
        const QStringList tips{tr("The whole person from head to feet, with the studio around."),
                               tr("From the waist up."), tr("The face and the shoulders.")};
        for (int q = 0; q < shots.size(); ++q) {
            auto *b = new QPushButton(shots[q]);
            b->setToolTip(tips[q]);
            connect(b, &QPushButton::clicked, this,
                    [this, n, q, who] { shotForCamera(n, who->currentData().toInt(), q); });
            shotRow->addWidget(b);
        }
        m_partGrid->addLayout(shotRow, row++, 0, 1, 2);
        const QList<QPair<QString, QString>> inputs = videoInputs();
        for (int j = 0; j < people; ++j) {
            auto *real = new QComboBox;
            real->setObjectName(QStringLiteral("studio3DCameraReal_%1").arg(j + 1));
            real->addItem(tr("As in the studio scene"), QString());
            for (const auto &input : inputs)
                real->addItem(input.second, input.first);
            const QStringList &devices = m_setup.cams[n].devices;
            real->setCurrentIndex(std::max(0, real->findData(j < devices.size() ? devices[j] : QString())));
            connect(real, &QComboBox::activated, this, [this, n, j, real] {
                if (m_filling || n >= m_setup.cams.size())
                    return;
                // One device for each person, empty for the one of the studio scene. Choosing only
                // for person 3 gives two empty entries and the device. Empty entries at the end
                // are cut off, so a camera without choices has an empty list again.
                QStringList &devices = m_setup.cams[n].devices;
                padTo(devices, j, QString());
                devices[j] = real->currentData().toString();
                while (!devices.isEmpty() && devices.last().isEmpty())
                    devices.removeLast();
                startApply();
            });
            m_partGrid->addWidget(new QLabel(tr("Real camera, person %1").arg(j + 1)), row, 0);
            m_partGrid->addWidget(real, row++, 1);
        }
        number(tr("Lens"), 12, 200, 1, 0, QStringLiteral(" mm"), m_setup.cams[n].lens,
               [this, n](double v) { m_setup.cams[n].lens = v; });
        auto *lookRow = new QHBoxLayout;
        auto *look = new QPushButton(tr("Look through it"));
        look->setToolTip(tr("The picture is seen from this camera: move it there, then press Take this view."));
        connect(look, &QPushButton::clicked, this, [this, n] {
            const Studio3D::SetupCamera cam = m_setup.cams.value(n);
            // The view becomes a copy of the camera. Moving it afterwards changes the camera only
            // through "Take this view", unless the camera is tied to the Preview scene, where
            // applyToPreview() keeps the two together.
            m_setup.free = true;
            m_setup.moveMs = 0;
            m_setup.position = cam.position;
            m_setup.target = cam.target;
            m_setup.lens = cam.lens;
            syncCameraControls();
            startApply();
            renderPreview();
        });
        auto *take = new QPushButton(tr("Take this view"));
        take->setToolTip(tr("The camera stands where the picture is seen from now."));
        connect(take, &QPushButton::clicked, this, [this, n] {
            // ensureFreeCamera() also stops a move under way, so what is stored is the view at
            // this moment and not the end of the move.
            if (!ensureFreeCamera() || n >= m_setup.cams.size())
                return;
            m_setup.cams[n].position = m_setup.position;
            m_setup.cams[n].target = m_setup.target;
            m_setup.cams[n].lens = m_setup.lens;
            startApply();
            QTimer::singleShot(0, this, &Studio3DWindow::showPart);
        });
        lookRow->addWidget(look);
        lookRow->addWidget(take);
        m_partGrid->addLayout(lookRow, row++, 0, 1, 2);
        auto *remove = new QPushButton(tr("Remove the camera"));
        connect(remove, &QPushButton::clicked, this, [this, n] {
            // Put off because fillParts() deletes this button; the index is checked when it runs,
            // as the list may have changed by then.
            QTimer::singleShot(0, this, [this, n] {
                if (n >= m_setup.cams.size())
                    return;
                m_setup.cams.removeAt(n);
                // The next camera takes over this index, and the old key would select it. The
                // scene the camera was tied to is not touched here.
                m_partKey.clear();
                startApply();
                fillParts();
                renderPreview();
            });
        });
        m_partGrid->addWidget(remove, row++, 0, 1, 2);
        auto *note = new QLabel(tr("The scene it is tied to sees the studio from this camera, with the same people, "
                                   "desk and colours: changed here, it changes too."));
        note->setObjectName(QStringLiteral("hint"));
        note->setWordWrap(true);
        m_partGrid->addWidget(note, row++, 0, 1, 2);
    } else if (key.startsWith(QLatin1String("panel:")) && n >= 0 && n < m_setup.panels.size()) {
        m_picked = Picked::Panel;
        m_pickedIndex = n;
        const Studio3D::Panel &p = m_setup.panels[n];
        auto *scene = new QComboBox;
        const std::optional<Scene> preview = m_services.previewScene ? m_services.previewScene() : std::nullopt;
        if (m_services.listScenes)
            for (const auto &s : m_services.listScenes())
                if (!preview || s.first != preview->id)
                    scene->addItem(s.second, s.first);
        // If the panel's scene is not in the list the box stays empty, so no other scene appears
        // as chosen.
        scene->setCurrentIndex(scene->findData(p.scene));
        connect(scene, &QComboBox::activated, this, [this, n, scene] {
            if (m_filling || n >= m_setup.panels.size())
                return;
            m_setup.panels[n].scene = scene->currentData().toLongLong();
            startApply();
            // The name of the row in the tree is that of the scene, so the tree is filled again,
            // after the signal because the box is deleted with it.
            QTimer::singleShot(0, this, &Studio3DWindow::fillParts);
            renderPreview();
        });
        m_partGrid->addWidget(new QLabel(tr("Scene")), row, 0);
        m_partGrid->addWidget(scene, row++, 1);
        number(tr("Left and right"), -50, 50, 0.05, 2, QStringLiteral(" m"), p.at.x(),
               [this, n](double v) { m_setup.panels[n].at.setX(float(v)); });
        number(tr("Height"), -5, 20, 0.05, 2, QStringLiteral(" m"), p.at.y(),
               [this, n](double v) { m_setup.panels[n].at.setY(float(v)); });
        number(tr("Near and far"), -50, 50, 0.05, 2, QStringLiteral(" m"), p.at.z(),
               [this, n](double v) { m_setup.panels[n].at.setZ(float(v)); });
        number(tr("Width"), 0.2, 30, 0.05, 2, QStringLiteral(" m"), p.width,
               [this, n](double v) { m_setup.panels[n].width = v; });
        number(tr("Turn"), -360, 360, 5, 0, QStringLiteral(" °"), p.turn,
               [this, n](double v) { m_setup.panels[n].turn = v; });
    }
    m_filling = filling;
    renderPreview();
}

// -- screens and panels --

void fillScreenMenu(QComboBox *combo, const QString &screen, qint64 leaveOut, const Studio3D::Setup &setup,
                    const QList<QPair<qint64, QString>> &scenes, const QList<QPair<QString, QString>> &inputs)
{
    combo->clear();
    // The numbers are made qint64 on purpose: a plain int would be stored as another type and fail
    // the type check below.
    combo->addItem(Studio3DWindow::tr("Its own picture"), qint64(0));
    combo->insertSeparator(combo->count());
    combo->addItem(Studio3DWindow::tr("A video file..."), qint64(-1));
    combo->addItem(Studio3DWindow::tr("A picture file..."), qint64(-2));
    for (const auto &input : inputs)
        combo->addItem(Studio3DWindow::tr("Live: %1").arg(input.second), QString(QStringLiteral("cam:") + input.first));
    combo->addItem(Studio3DWindow::tr("A live stream (address)..."), qint64(-3));
    combo->insertSeparator(combo->count());
    for (const auto &scene : scenes)
        if (scene.first != leaveOut)
            combo->addItem(Studio3DWindow::tr("Scene: %1").arg(scene.second), scene.first);
    const qint64 shown = setup.screens.value(screen, 0);
    // Stays at the first entry, the screen's own picture, when the scene set for the screen is not
    // in the list.
    int index = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data.typeId() == QMetaType::LongLong && data.toLongLong() == shown) {
            index = i;
            break;
        }
    }
    combo->setCurrentIndex(index);
}

// Carries out a choice made in a box filled by fillScreenMenu(). Everything needed is read from
// the box at the start, because refresh() may delete it.
void Studio3DWindow::screenChosen(const QString &screen, QComboBox *combo)
{
    const QVariant data = combo->currentData();
    if (data.typeId() == QMetaType::QString) {
        // Cuts off "cam:". The name is looked up among the inputs, since the text in the box has
        // "Live:" in front; that text is used only if the input has gone.
        const QString id = data.toString().mid(4);
        QString name = combo->currentText();
        for (const auto &input : videoInputs())
            if (input.first == id)
                name = input.second;
        if (m_services.addScreenScene)
            if (const qint64 scene = m_services.addScreenScene(int(SourceKind::Camera), id, name); scene > 0)
                editPreviewSource([&screen, scene](Source &s) {
                    Studio3D::Setup setup = Studio3D::readSetup(s.text);
                    setup.screens.insert(screen, scene);
                    s.text = Studio3D::writeSetup(setup);
                });
        refresh();
        return;
    }
    const qint64 value = data.toLongLong();
    if (value < 0) {
        SourceKind kind = SourceKind::Network;
        QString path;
        if (value == -1) {
            kind = SourceKind::VideoFile;
            path = QFileDialog::getOpenFileName(this, tr("A video for the screen"), QString(),
                                                tr("Videos (*.mp4 *.mov *.mkv *.avi *.webm *.m4v *.mxf *.ts)"));
        } else if (value == -2) {
            kind = SourceKind::Image;
            path = QFileDialog::getOpenFileName(this, tr("A picture for the screen"), QString(),
                                                tr("Pictures (*.png *.jpg *.jpeg *.bmp *.webp *.gif *.tif *.tiff)"));
        } else {
            path = QInputDialog::getText(this, tr("A live stream for the screen"),
                                         tr("Address (rtmp://, srt://, rtsp://, http://...):"))
                       .trimmed();
        }
        if (path.isEmpty()) {
            // Nothing was chosen, but the box already shows the entry for a file or a stream.
            // Filling it again brings back what the screen really shows.
            refresh();
            return;
        }
        // A stream is named by its address, a file by its name without the folder:
        // "/films/intro.mp4" becomes "intro.mp4".
        screenSource(screen, int(kind), path, kind == SourceKind::Network ? path : QFileInfo(path).fileName());
        return;
    }
    editPreviewSource([&screen, value](Source &s) {
        Studio3D::Setup setup = Studio3D::readSetup(s.text);
        // The screen's own picture is stored as no entry at all, which is what fillScreenMenu()
        // reads as 0.
        if (value == 0)
            setup.screens.remove(screen);
        else
            setup.screens.insert(screen, value);
        s.text = Studio3D::writeSetup(setup);
    });
    // Read back from the source because applyPeople() writes m_setup whole, screens included, and
    // an old list there would undo this choice.
    if (const std::optional<Source> source = previewStudioSource())
        m_setup.screens = Studio3D::readSetup(source->text).screens;
}

// Makes a scene for the file or stream and sets it on the screen. An id of 0 or less means that no
// scene was made, and the screen keeps what it had. The window is filled again either way, to show
// the new scene or to put the box back.
void Studio3DWindow::screenSource(const QString &screen, int kind, const QString &path, const QString &name)
{
    const qint64 scene = m_services.addScreenScene ? m_services.addScreenScene(kind, path, name) : 0;
    if (scene > 0)
        editPreviewSource([&screen, scene](Source &s) {
            Studio3D::Setup setup = Studio3D::readSetup(s.text);
            setup.screens.insert(screen, scene);
            s.text = Studio3D::writeSetup(setup);
        });
    refresh();
}

// Puts a scene into the studio as a panel beside what the camera looks at, turned towards the
// camera. Its place is worked out from the view in Preview and only then stored, so it can be
// moved freely afterwards.
void Studio3DWindow::addPanel(qint64 scene)
{
    const auto model = previewModel();
    if (!model || scene == 0)
        return;
    Studio3D::Setup view = previewSetup();
    // With a studio camera in use, its place is read into the copy; the view itself does not
    // become free.
    if (!view.free)
        Studio3D::placeFreeCamera(*model, view.camera, view);
    const QVector3D eye = view.position;
    const QVector3D target = view.target;
    QVector3D n(eye.x() - target.x(), 0, eye.z() - target.z());
    // n points level from the target to the camera, or along +z when the camera is straight above
    // or below. s is at a right angle to it, to the right in the picture.
    n = n.lengthSquared() < 1e-6f ? QVector3D(0, 0, 1) : n.normalized();
    const QVector3D s = QVector3D(n.z(), 0, -n.x()).normalized();
    const float floor = model->hasFloor ? model->floorY : 0.0f;
    const double d = (eye - target).length();
    // The panel comes towards the camera by at most 0.8 m and to the side by at most 0.3 of the
    // distance. Each panel already there adds half a metre to the side: seen from 6 m the first
    // stands 1.4 m to the right, the second 1.8 m, where the limit holds it.
    const float a = float(std::min(0.25 * d, 0.8));
    const float b = float(std::min(0.3 * d, 0.5 * m_setup.panels.size() + 1.4));
    Studio3D::Panel panel;
    panel.scene = scene;
    panel.at = QVector3D(target.x() + a * n.x() + b * s.x(), floor + 0.9f, target.z() + a * n.z() + b * s.z());
    panel.width = 1.6;
    // 0 degrees faces +z as with people, so a camera towards +x gives 90 degrees and the panel
    // looks straight at it.
    panel.turn = qRadiansToDegrees(std::atan2(n.x(), n.z()));
    m_setup.panels.append(panel);
    m_picked = Picked::Panel;
    m_pickedIndex = int(m_setup.panels.size()) - 1;
    // Chosen as a click would choose it: the hint, its part and its key.
    m_partKey.clear();
    showChosen();
    startApply();
    renderPreview();
}
