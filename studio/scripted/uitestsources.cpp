// The scripted commands of the scenes' sources: the sources window on a
// page, layers made visible or hidden, sound tracks, the video-file inputs,
// the web pages, the microphone, and the reports of the open inputs and of
// the computer's devices.
#include "studio/scripted/uitestcommands.h"

#include "studio/ui/control/controlwindow.h"
#include "studio/sources/browsercontrolwindow.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audioinputsarea.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/settingsarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QAudioDevice>
#include <QCameraDevice>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QTimer>

namespace {

using Group = UiTestCommands::Group;

// The sources window's pages the commands open.
constexpr int kGeneralPage = 0;
// These numbers go straight to showPage() and grabSourcesPage(), so they must keep in step with
// the numbering of the window's pages.
constexpr int kScenePicturePage = 3;
constexpr int kVideoPage = 5;
constexpr int kAudioPage = 6;
// A grab waits this many milliseconds on the event loop, which gives the window time to lay itself
// out after a page or a layer has changed.
constexpr int kSourcesPageMs = 800;
constexpr int kScenePictureMs = 400;

// The capture id of the first video file of any scene, walking the scenes and their layers in order.
QString firstVideoFile(MainWindow &w)
{
    // Whether a layer is visible plays no part, so a hidden video file counts too. With a camera
    // in the first scene and two video files in the second, the first of those two is taken.
    for (const Scene &scene : w.sceneState()->scenes())
        for (const Source &s : scene.sources)
            if (s.kind == int(SourceKind::VideoFile))
                return sourceCaptureId(s);
    // An empty id means that no scene holds a video file; videoState() tests for it before it asks
    // the hub.
    return {};
}

// Returns at once and leaves the grab to a timer, so a command that follows straight away may run
// before the picture is taken.
void savePageAfter(MainWindow &w, int page, int ms, const QString &path)
{
    // The page and the path are captured by value because the caller's string may be gone when the
    // timer fires. With the main window as the timer's context, the call is dropped if that window
    // is destroyed first.
    QTimer::singleShot(ms, &w, [window = QPointer<MainWindow>(&w), page, path] {
        if (window)
            saveUiPicture(window->sceneEdits()->grabSourcesPage(page).toImage(), path);
    });
}

// Brings up the audio page and saves its picture to the path in value after the wait. It does not
// open the sources window itself, as sourcesLayer() does.
void sourcesAudio(MainWindow &w, const QString &value)
{
    w.sourcesWindow()->showPage(kAudioPage);
    savePageAfter(w, kAudioPage, kSourcesPageMs, value);
}

// The fields are the scene's row, a word and the rest. The word "mic" makes the rest a microphone,
// "none" clears the sound, and with another word the rest is the path of a sound file.
void sceneAudio(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const QString word = f.text(1);
    const QString rest = f.rest(2);
    const bool mic = word == QLatin1String("mic");
    const int kind = int(mic ? SourceKind::SceneMicrophone : SourceKind::SoundFile);
    // The shown name drops the folder and the last suffix, so a path ending in intro.final.wav is
    // named "intro.final".
    const QString name = mic ? QCoreApplication::translate("UiTest", "Microphone") : QFileInfo(rest).completeBaseName();
    // The window's own signal is raised, so the choice is handled by whatever is connected to it.
    // For "none" the kind stays SoundFile and the empty path tells that there is no sound.
    emit w.sourcesWindow()->sceneAudioChosen(f.number(0), kind,
                                             word == QLatin1String("none") ? QString() : rest, name);
}

// The fields are the layer's row and the path of the picture. The general page is the one grabbed,
// after the window has been opened and the layer selected.
void sourcesLayer(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    SourcesWindow *sources = w.sourcesWindow();
    w.openToolWindow(sources);
    sources->selectLayer(f.number(0));
    savePageAfter(w, kGeneralPage, kSourcesPageMs, f.rest(1));
}

void layerVisible(MainWindow &w, const QString &value)
{
    const Scene *scene = w.sceneState()->selectedScene();
    const UiFields f(value);
    const int layer = f.number(0);
    // The row is checked before the list is indexed, because QList does not accept an index
    // outside its range. A row equal to the number of layers is already too large.
    if (!scene || layer < 0 || layer >= scene->sources.size())
        return;
    // The selected scene is read-only here, so a copy is changed and handed back through
    // replaceSelectedSource() with the same row.
    Source copy = scene->sources[layer];
    copy.visible = uiFlag(f.text(1));
    w.sceneEdits()->replaceSelectedSource(layer, copy);
}

// Acts on the first video file of all the scenes, whichever scene is selected. The prefixes
// "seek:" and "loop:" are both five characters long, hence mid(5): "seek:1500" hands on 1500. An
// unknown word does nothing.
void videoCommand(MainWindow &w, const QString &value)
{
    const QString id = firstVideoFile(w);
    CaptureHub *hub = w.hub();
    if (value == QLatin1String("play"))
        hub->playVideo(id);
    else if (value == QLatin1String("pause"))
        hub->pauseVideo(id);
    else if (value == QLatin1String("stop"))
        hub->stopVideo(id);
    else if (value.startsWith(QLatin1String("seek:")))
        hub->seekVideo(id, uiNumber(value.mid(5)));
    else if (value.startsWith(QLatin1String("loop:")))
        hub->setVideoLoop(id, uiFlag(value.mid(5)));
}

void videoState(MainWindow &w, const QString &value)
{
    const QString id = firstVideoFile(w);
    // The hub is not asked when there is no video file. The flags then come from a default state,
    // and position and duration are written as 0.
    const VideoPlayState state = id.isEmpty() ? VideoPlayState() : w.hub()->videoState(id);
    UiReport report(value, true);
    // The flags are turned into int so that they read as 0 or 1, as in "running=1 playing=0 loop=1
    // pos=1500 dur=60000".
    report << QStringLiteral("running=%1 playing=%2 loop=%3 pos=%4 dur=%5")
                  .arg(int(state.present))
                  .arg(int(state.playing))
                  .arg(int(state.loop))
                  .arg(id.isEmpty() ? 0 : state.position)
                  .arg(id.isEmpty() ? 0 : state.duration);
    report.end();
}

// Writes the seconds since the last report, then one line for each input with its fields parted by
// semicolons. The seconds let a reader relate the counts to the time they cover.
void inputsReport(MainWindow &w, const QString &value)
{
    // One clock for the process, from the first report on.
    static QElapsedTimer clock;
    // The clock is not valid until its first start, so the first report says 0. A report 2500 ms
    // after another one says 2.5.
    const double seconds = clock.isValid() ? clock.elapsed() / 1000.0 : 0.0;
    // Restarted before the report is opened, so a call whose report cannot be opened still begins
    // a new interval.
    clock.start();
    UiReport report(value);
    if (!report.isOpen())
        return;
    report << "seconds " << seconds;
    report.end();
    for (const InputStatus &s : w.hub()->inputStatus()) {
        report << s.id << ";" << s.size.width() << "x" << s.size.height() << ";" << s.missedSinceLast << ";"
               << s.measuredRate << ";" << s.frames << ";" << s.msSinceLastPicture;
        report.end();
    }
}

// The web-page layers of scene n, in order; none when n is out of range.
QList<Source> webPages(MainWindow &w, int n)
{
    // The layers are copied out, so a caller walks a list of its own while it opens windows or
    // sends commands.
    QList<Source> pages;
    const QList<Scene> &scenes = w.sceneState()->scenes();
    if (n >= 0 && n < scenes.size())
        for (const Source &s : scenes[n].sources)
            if (s.kind == int(SourceKind::WebPage))
                pages.append(s);
    return pages;
}

// The largest format (the last of equal areas) and the highest rate of any format.
void writeCamera(UiReport &report, const QCameraDevice &camera, bool isDefault)
{
    // The product of -1 and -1 is 1, so the first format with a real area replaces this start
    // value. A camera that lists no formats is reported as "max -1x-1 @0".
    QSize largest(-1, -1);
    double rate = 0;
    for (const QCameraFormat &f : camera.videoFormats()) {
        const QSize size = f.resolution();
        // The areas are compared as 64-bit numbers, so that large sizes cannot overflow an int.
        if (qint64(size.width()) * size.height() >= qint64(largest.width()) * largest.height())
            largest = size;
        // The rate is gathered apart from the size. With 1920x1080 at 30 and 640x480 at 120 the
        // line says "max 1920x1080 @120", a pair that no single format offers.
        rate = std::max(rate, double(f.maxFrameRate()));
    }
    // The id is written in the same text form that testSource() stores as a camera's path, so it
    // can be copied from the report into a command.
    report << "camera | " << camera.description() << " | " << QString::fromUtf8(camera.id()) << " | formats "
           << int(camera.videoFormats().size()) << " | max " << largest.width() << "x" << largest.height() << " @"
           << rate;
    if (isDefault)
        report << " | default";
    report.end();
}

// The default device is found by its id, since two devices may share one description. The text in
// what brings its own separator along.
void writeSound(UiReport &report, const char *what, const QList<QAudioDevice> &devices, const QAudioDevice &def)
{
    for (const QAudioDevice &d : devices) {
        report << what << d.description();
        if (d.id() == def.id())
            report << " | default";
        report.end();
    }
}

void devicesReport(MainWindow &, const QString &value)
{
    UiReport report(value);
    if (!report.isOpen())
        return;
    const QCameraDevice defaultCamera = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice &camera : QMediaDevices::videoInputs())
        writeCamera(report, camera, camera.id() == defaultCamera.id());
    writeSound(report, "audio in | ", QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
    writeSound(report, "audio out | ", QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput());
    for (const QScreen *screen : QGuiApplication::screens()) {
        // Qt gives the geometry in device-independent pixels, so a scaled screen can show a
        // smaller size here than its panel has.
        const QRect g = screen->geometry();
        report << "screen | " << screen->name() << " | " << g.width() << "x" << g.height() << " | "
               << screenId(screen);
        report.end();
    }
    // The count covers all the titles, but at most six are listed: with nine windows the line says
    // 9 and names the first six. mid() copes with a shorter list.
    const QStringList windows = capturableWindowTitles();
    report << "windows | " << int(windows.size()) << " | " << windows.mid(0, 6).join(QStringLiteral(" ; "));
    report.end();
}

// Switches the microphone at once, without the settings dialog. The flag is set in the live record
// before the input is applied and the mixer rebuilt, so both steps come after the change.
void microphone(MainWindow &w, const QString &value)
{
    // Stored with the settings at their next save.
    w.settingsArea()->record().micOn = uiFlag(value);
    w.audioInputs()->applyMicrophone();
    w.soundDesk()->rebuildMixer();
}

// The settings dialog saved with its "Use a microphone" box set so.
void microphoneSaved(MainWindow &w, const QString &value)
{
    // A copy of the current settings is edited and applied as a whole, so the other settings keep
    // their values.
    BroadcastSettings edited = w.settingsArea()->settings();
    edited.micOn = uiFlag(value);
    w.restartArea()->applySettings(edited);
}

// A layer of any kind on the selected scene; a device kind without a path
// takes the computer's default device of that kind.
void testSource(MainWindow &w, const QString &value)
{
    if (!w.sceneState()->selectedScene())
        return;
    // The bar parts the fields here because paths and window titles may hold commas. The order is
    // kind, path, text.
    const UiFields f(value, QLatin1Char('|'));
    Source s;
    // The kind is the number of a SourceKind and is taken as given. It also makes the name: kind 3
    // gives "test 3".
    s.kind = f.number(0);
    s.name = QStringLiteral("test %1").arg(f.text(0));
    s.path = f.text(1);
    s.text = f.text(2);
    // Camera, screen and program window get a default; another kind keeps its empty path. value(0)
    // gives an empty string when no window can be captured, where first() would need a list that
    // is not empty.
    if (s.path.isEmpty()) {
        if (s.kind == int(SourceKind::Camera))
            s.path = QString::fromUtf8(QMediaDevices::defaultVideoInput().id());
        else if (s.kind == int(SourceKind::Screen))
            s.path = screenId(QGuiApplication::primaryScreen());
        else if (s.kind == int(SourceKind::ProgramWindow))
            s.path = capturableWindowTitles().value(0);
    }
    w.sceneState()->addSourceToSelected(s);
    // The layer was added through the scene state, so the panels are refreshed in a step of their
    // own.
    w.sceneEdits()->refreshScenePanels(0);
}

// The fields are the layer's row, a number for the key view and a text handed on with it. The
// layer is selected first, because the key view is shown for the window's current layer.
void keyWindow(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    SourcesWindow *sources = w.sourcesWindow();
    w.openToolWindow(sources);
    sources->selectLayer(f.number(0));
    sources->showKeyView(f.number(1), f.rest(2));
}

void gradeWheel(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    // A value with more or fewer than four fields is ignored, so a wheel is never set from a
    // half-written command. The fields are the wheel, the two coordinates of its point and one
    // more number.
    if (f.count() != 4)
        return;
    if (auto *effects = w.findChild<EffectsDialog *>())
        effects->setWheel(f.number(0), QPointF(f.real(1), f.real(2)), f.real(3));
}

} // namespace

// Fills the table and runs nothing. Each handler gets the main window when its command runs, so no
// window is held here.
void addUiTestSourceCommands(UiTestCommands &table)
{
    table.add(Group::First, QStringLiteral("srcaudio="), sourcesAudio);
    table.add(Group::First, QStringLiteral("sceneaudio="), sceneAudio);
    // The number is a SourceKind, handed to the content area's own way of adding a source.
    table.add(Group::First, QStringLiteral("addkind="),
              [](MainWindow &w, const QString &value) { w.content()->addSource(uiNumber(value)); });
    table.add(Group::Second, QStringLiteral("srcwin="), sourcesLayer);
    table.add(Group::Second, QStringLiteral("vis="), layerVisible);
    table.add(Group::Second, QStringLiteral("video="), videoCommand);
    table.add(Group::Second, QStringLiteral("videostate="), videoState);
    // The picture is taken at once here, without the wait that srcaudio= and srcwin= have.
    table.add(Group::Second, QStringLiteral("videopage="), [](MainWindow &w, const QString &value) {
        w.sourcesWindow()->showPage(kVideoPage);
        saveUiWindowPicture(w.sourcesWindow(), value);
    });
    // The value is a scene's row. One control window is asked for per web page of that scene; a
    // row out of range gives an empty list and nothing opens.
    table.add(Group::Second, QStringLiteral("control="), [](MainWindow &w, const QString &value) {
        for (const Source &page : webPages(w, uiNumber(value)))
            w.workspace()->browserControlWindow(sourceCaptureId(page), page.name);
    });
    // Each page is sent the path stored in its own layer as the command.
    table.add(Group::Second, QStringLiteral("pagereset="), [](MainWindow &w, const QString &value) {
        for (const Source &page : webPages(w, uiNumber(value)))
            w.hub()->pageCommand(sourceCaptureId(page), page.path);
    });
    table.add(Group::Second, QStringLiteral("b:"), [](MainWindow &w, const QString &value) {
        if (BrowserControlWindow *pages = w.workspace()->pageControlWindow())
            pages->runPageCommand(value);
    });
    table.add(Group::Second, QStringLiteral("inputsreport="), inputsReport);
    table.add(Group::Second, QStringLiteral("devices="), devicesReport);
    table.add(Group::Second, QStringLiteral("mic="), microphone);
    table.add(Group::Second, QStringLiteral("micsave="), microphoneSaved);
    table.add(Group::Second, QStringLiteral("testsrc="), testSource);
    table.add(Group::Second, QStringLiteral("keywin="), keyWindow);
    table.add(Group::Second, QStringLiteral("videowindow="), [](MainWindow &w, const QString &value) {
        if (QWidget *video = w.toolWindows()->window(QStringLiteral("video"))) {
            w.openToolWindow(video);
            saveUiWindowPicture(video, value);
        }
    });
    table.add(Group::Second, QStringLiteral("grade="), gradeWheel);
    // The list is tested before first(), which must not be called on an empty list. The value is
    // ignored, and the device goes over as its id in text form.
    table.add(Group::Second, QStringLiteral("micadd="), [](MainWindow &w, const QString &) {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        if (ControlWindow *control = w.controlWindow(); control && !inputs.isEmpty())
            control->addAudioInput(QString::fromUtf8(inputs.first().id()), false);
    });
    table.add(Group::Second, QStringLiteral("micremove="), [](MainWindow &w, const QString &value) {
        if (ControlWindow *control = w.controlWindow())
            control->removeAudioInput(uiNumber(value));
    });
    table.add(Group::Second, QStringLiteral("mixer="),
              [](MainWindow &w, const QString &value) { saveUiWindowPicture(w.soundDesk()->mixerPanel(), value); });
    // The button is looked up by its object name, so renaming it turns this command into one that
    // does nothing. click() also has no effect on a disabled button.
    table.add(Group::Second, QStringLiteral("gradeauto"), [](MainWindow &w, const QString &) {
        if (auto *effects = w.findChild<EffectsDialog *>())
            if (auto *button = effects->findChild<QPushButton *>(QStringLiteral("autoCorrect")))
                button->click();
    });
    // The window is opened and the page shown before the timer starts, so the wait covers the
    // layout of both.
    table.add(Group::Second, QStringLiteral("gradewin="), [](MainWindow &w, const QString &value) {
        w.openToolWindow(w.sourcesWindow());
        w.sourcesWindow()->showPage(kScenePicturePage);
        saveUiWindowPictureAfter(w, w.sourcesWindow(), kScenePictureMs, value);
    });
}
