// The scripted commands of the cameras and their links: sources added to the
// selected scene, the sources window's pages and receiver settings, the
// camera server, the control window, the virtual camera, and the reports of
// every source's latest picture and of the virtual camera's state.
#include "studio/scripted/uitestcommands.h"

#include "studio/ui/control/controlwindow.h"
#include "studio/engine/virtualcamera.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/serverwindow.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

namespace {

using Group = UiTestCommands::Group;

// Time between switching the sources window's page and taking its picture; the event loop runs in
// between, so the page can lay itself out and paint.
constexpr int kSourcesPictureMs = 300;
// The largest step of a virtual camera action.
constexpr int kFullAction = 127;

// Only kind, name and path are filled in; the other members keep what a new Source starts with.
void addSource(MainWindow &w, SourceKind kind, const QString &name, const QString &path)
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    s.path = path;
    w.sceneState()->addSourceToSelected(s);
}

// The camera's path holds the id of the default video input. The loop does not stop at a match, so
// the last default would win if several were marked; with none, the source is still added with an
// empty path.
void addCamera(MainWindow &w, const QString &)
{
    QString id;
    for (const ContentArea::VideoInputEntry &input : w.content()->videoInputs())
        if (input.isDefault)
            id = input.id;
    addSource(w, SourceKind::Camera, QCoreApplication::translate("UiTest", "Camera"), id);
}

// The whole value is the path, so commas in it are kept. The name drops the folder and the last
// suffix: "clips/day.one.mp4" is named "day.one".
void addVideo(MainWindow &w, const QString &value)
{
    addSource(w, SourceKind::VideoFile, QFileInfo(value).completeBaseName(), value);
}

// Moves the row in the list's model, which sends the same kind of row signals as a drag. The
// second number is Qt's destination, the row to land in front of, counted before the move: "0,2"
// turns A, B, C into B, A, C, while "0,1" would move nothing.
void layerDrag(MainWindow &w, const QString &value)
{
    auto *layers = w.sourcesWindow()->findChild<QListWidget *>(QStringLiteral("layers"));
    if (!layers)
        return;
    const UiFields f(value);
    layers->model()->moveRow(QModelIndex(), f.number(0), QModelIndex(), f.number(1));
}

// The page changes at once but the picture comes from a timer, so this returns before the file
// exists. A later entry that relies on the file needs a delay longer by more than
// kSourcesPictureMs.
void showSources(MainWindow &w, int page, const QString &path)
{
    SourcesWindow *sources = w.sourcesWindow();
    sources->showPage(page);
    sources->raise();
    sources->activateWindow();
    saveUiWindowPictureAfter(w, sources, kSourcesPictureMs, path);
}

// With "2,out/a,b.png" page 2 is shown and the picture goes to "out/a,b.png", because rest() puts
// the commas back.
void sourcesTab(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    showSources(w, f.number(0), f.rest(1));
}

void sourcesPicture(MainWindow &w, const QString &value)
{
    showSources(w, SourcesWindow::General, value);
}

// The first field is handed over as text, not as a number; everything after the first comma is the
// second argument.
void cameraModel(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    w.sourcesWindow()->cameraModelShot(f.text(0), f.rest(1));
}

// Walks the sources of all scenes, not just the selected one, and writes one line for each, so a
// source placed in two scenes is listed twice. The file is started afresh on each run.
void sourcesReport(MainWindow &w, const QString &value)
{
    UiReport report(value);
    for (const Scene &scene : w.sceneState()->scenes())
        for (const Source &s : scene.sources) {
            report << scene.name << "|" << s.name << "|" << s.path << "|" << w.hub()->msSinceLastFrame(sourceCaptureId(s));
            report.end();
        }
}

// A receiver choice made as by hand: the index, then the signal a hand's choice sends.
void chooseReceiver(MainWindow &w, const char *box, const QString &value)
{
    // setCurrentIndex() does not send activated(), which Qt keeps for a user's choice, so it is
    // sent here. The index is set first so that a slot reading the box sees the new choice. The
    // value should be an existing row; text that is no number means row 0.
    if (auto *combo = w.sourcesWindow()->findChild<QComboBox *>(QLatin1String(box))) {
        const int n = uiNumber(value);
        combo->setCurrentIndex(n);
        emit combo->activated(n);
    }
}

// setText() does not send editingFinished(), which normally comes with Return or the loss of
// focus, so code listening for it would miss the new text without the emit.
void typeReceiver(MainWindow &w, const char *field, const QString &value)
{
    if (auto *edit = w.sourcesWindow()->findChild<QLineEdit *>(QLatin1String(field))) {
        edit->setText(value);
        emit edit->editingFinished();
    }
}

// The dialog has to exist already as a child of the sources window; otherwise nothing is saved.
// The picture is taken before close(), while the dialog is surely still there.
void receiverInternet(MainWindow &w, const QString &value)
{
    if (auto *dialog = w.sourcesWindow()->findChild<QDialog *>(QStringLiteral("receiverInternetDialog"))) {
        saveUiWindowPicture(dialog, value);
        dialog->close();
    }
}

// Refreshed after opening and before the grab, so the picture shows the refreshed content. There
// is no timer here: the file is written before the command returns.
void serverWindow(MainWindow &w, const QString &value)
{
    ServerWindow *server = w.cameras()->serverWindow();
    if (!server)
        return;
    w.openToolWindow(server);
    server->refresh();
    saveUiWindowPicture(server, value);
}

void serverAdd(MainWindow &w, const QString &value)
{
    ServerWindow *server = w.cameras()->serverWindow();
    if (!server)
        return;
    // Split at "|" so that a field may hold commas. The third field is read as a number, 0 when it
    // is none, and missing fields arrive as empty texts: "a|b|80" leaves the last four empty.
    const UiFields f(value, QLatin1Char('|'));
    server->addIpCamera(f.text(0), f.text(1), f.number(2), f.text(3), f.text(4), f.text(5), f.text(6));
}

// Commas stand for the spaces of the command: "a,b,1" is tested as "a b 1". The copy is needed
// because replace() changes the string it is called on.
void controlTest(MainWindow &w, const QString &value)
{
    w.controlWindow()->testCommand(QString(value).replace(QLatin1Char(','), QLatin1Char(' ')));
}

// The page is drawn by the control window itself and not grabbed from the screen; saveUiPicture()
// drops an empty picture.
void controlPicture(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    saveUiPicture(w.controlWindow()->pagePicture(f.number(0)).toImage(), f.rest(1));
}

void cameraAction(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    // A missing second field means the full step, but a present one is taken as it reads: "x" runs
    // with 127, "x,40" with 40, and "x," with 0.
    if (VirtualCameraWindow *window = w.cameras()->virtualCameraWindow())
        window->runAction(f.text(0), f.has(1) ? f.number(1) : kFullAction);
}

void cameraOpen(MainWindow &w, const QString &)
{
    if (VirtualCameraWindow *window = w.cameras()->virtualCameraWindow())
        w.openToolWindow(window);
}

// The window needs no check here, since cameraOpen() skips a null one and saveUiWindowPicture()
// returns false for it.
void cameraWindow(MainWindow &w, const QString &value)
{
    cameraOpen(w, value);
    saveUiWindowPicture(w.cameras()->virtualCameraWindow(), value);
}

void cameraReport(MainWindow &w, const QString &value)
{
    VirtualCameraWindow *window = w.cameras()->virtualCameraWindow();
    const std::shared_ptr<VirtualCamera> camera = w.cameras()->virtualCamera();
    // Checked before the report is opened, because opening empties the file: without a window or a
    // camera, an earlier report stays as it was.
    if (!window || !camera)
        return;
    const qint64 target = window->targetScene();
    const Scene *program = w.sceneState()->programScene();
    UiReport report(value);
    // Both views are asked for the window's target scene, which need not be the program scene; the
    // two ids let a reader compare them. An id of 0 in the second place means there is no program
    // scene.
    report << QString::number(target) << "|" << QString::number(program ? program->id : 0) << "|"
           << camera->currentView(target).toText() << "|" << camera->targetView(target).toText();
}

void cameraAdd(MainWindow &w, const QString &value)
{
    if (VirtualCameraWindow *window = w.cameras()->virtualCameraWindow())
        window->addCameraToSet(window->targetScene(), QString(), value);
}

void cameraOnlySet(MainWindow &w, const QString &value)
{
    VirtualCameraWindow *window = w.cameras()->virtualCameraWindow();
    // Any value other than "1" switches the setting off, for the window's target scene.
    if (const std::shared_ptr<VirtualCamera> camera = w.cameras()->virtualCamera(); window && camera)
        camera->setOnlySetMoves(window->targetScene(), uiFlag(value));
}

} // namespace

// Chained rows are tried in the order they are added here. Names keep their "=" so that "vcam="
// does not also catch "vcamwin=" or "vcamreport=".
void addUiTestCameraCommands(UiTestCommands &table)
{
    // Being in Chained2, this row is tried before the sound desk's console commands, while the
    // rows below come after them.
    table.add(Group::Chained2, QStringLiteral("camerascan"), [](MainWindow &w, const QString &) { w.hub()->rescanCameras(); });
    const auto add = [&table](const char *name, UiTestCommands::Run run) {
        table.add(Group::Chained3, QString::fromLatin1(name), std::move(run));
    };
    add("addcam", addCamera);
    add("addvideo=", addVideo);
    add("preset=", [](MainWindow &w, const QString &value) { w.content()->addSourcePreset(value); });
    add("layerdrag=", layerDrag);
    add("srctab=", sourcesTab);
    add("srcpic=", sourcesPicture);
    add("cammodel=", cameraModel);
    add("srcreport=", sourcesReport);
    // The receiver commands find their widgets by object name, so renaming "receiverProtocol" or
    // the others in the sources window would make the command do nothing, without any message.
    add("recvproto=", [](MainWindow &w, const QString &value) { chooseReceiver(w, "receiverProtocol", value); });
    add("recvwhere=", [](MainWindow &w, const QString &value) { chooseReceiver(w, "receiverWhere", value); });
    add("recvkey=", [](MainWindow &w, const QString &value) { typeReceiver(w, "receiverKey", value); });
    add("recvhost=", [](MainWindow &w, const QString &value) { typeReceiver(w, "publicHost", value); });
    add("recvnet=", receiverInternet);
    add("serverwin=", serverWindow);
    add("serveradd=", serverAdd);
    add("ctl=", controlTest);
    add("ctlpic=", controlPicture);
    add("vcam=", cameraAction);
    add("vcamwin=", cameraWindow);
    add("vcamreport=", cameraReport);
    add("vcamadd=", cameraAdd);
    add("vcamset=", cameraOnlySet);
    add("vcamopen", cameraOpen);
}
