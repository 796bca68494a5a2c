#include "platform/openfiles.h"
#include "studio/app/singleinstance.h"
#include "studio/app/startupguard.h"
#include "studio/app/studiostartup.h"
#include "studio/app/unattendedrun.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/scripted/uitestcommands.h"
#include "studio/graphics/intro.h"
#include "studio/graphics/studio3d/gpu.h"
#include "studio/graphics/studio3d/restore.h"
#include "studio/sources/webenginegate.h"
#include "studio/sources/webpageinput.h"
#include "studio/ui/links/editorlinkarea.h"
#include "studio/ui/automation/unattendedarea.h"
#include "studio/ui/automation/unattendedswitches.h"
#include "studio/ui/scenes/effectsheets.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/shutdownarea.h"
#include "studio/ui/workspace/updatesarea.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <cstring>

namespace {

constexpr char kWebKind[] = "web";

// Web pages, panels and widgets start their engine only after its check in
// a child process; the start-up guard hears of the first start, and a kind it
// holds back waits until the operator brings it back.
void guardWebEngine(StartupGuard &guard)
{
    const QString kind = QString::fromLatin1(kWebKind);
    guard.nameKind(kind, QCoreApplication::translate("StartupGuard", "Web pages, web panels and widgets"));
    WebEngineGate &web = WebEngineGate::instance();
    web.setCheckProgram(QCoreApplication::applicationFilePath(), {QString::fromLatin1(WebEngineGate::kCheckArgument)});
    web.setBeforeFirstStart([&guard, kind] { guard.starting(kind); });
    if (guard.isHeldBack(kind))
        web.hold(
            QCoreApplication::translate("StartupGuard", "held back after starts that ended while it was starting"));
    // Brought back from the notice, or from a web panel: either way for the next starts too.
    QObject::connect(&guard, &StartupGuard::broughtBack, &web, [&web, kind](const QString &back) {
        if (back == kind)
            web.release();
    });
    QObject::connect(&web, &WebEngineGate::released, &guard, [&guard, kind] { guard.bringBack(kind); });
}

} // namespace

int main(int argc, char **argv)
{
    // Before the engine can first start in this process or its check.
    WebEngineGate::prepareSwitches();
    if (argc == 2 && std::strcmp(argv[1], WebEngineGate::kCheckArgument) == 0)
        return runWebEngineCheck(argc, argv);
    // Listeners, streams and files all draw on the open-file limit; the desktop's soft one is small.
    platform::raiseOpenFileLimit();
    // Debian's GStreamer back end plays nothing without plugin packages the
    // studio does not need otherwise; the FFmpeg one decodes what FFmpeg does.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Each package that serves switches of an unattended run adds them here.
    UnattendedCommands commands;
    UnattendedArea::addCommands(commands);
    addScreenCommands(commands);
    addGraphicsCommands(commands);
    addStudio3DCommands(commands);
    addSettingsCommands(commands);
    addStudioFileCommands(commands);
    addContentCommands(commands);
    addSourcesCommands(commands);
    addAudienceCommands(commands);
    SoundDeskArea::addCommands(commands);
    addPictureSheetCommands(commands);
    // Web-page sources are drawn by Qt WebEngine.
    installWebPageInputs();
    return runStudio(
        argc, argv,
        [](StartupObjects &made) -> QMainWindow * {
            guardWebEngine(*made.startupGuard);
            // Before any window or renderer reads the scenes.
            restore3DStudiosAtStart(*made.database, made.dataFolder);
            // The 3D worker outlives every window that may ask it for a picture.
            Studio3D::startGpu();
            Studio3D::publishEngineHooks(*made.context);
            publishIntroHooks(*made.context);
            auto *window = new MainWindow(made.database, made.context);
            QObject::connect(window, &QObject::destroyed, [] { Studio3D::shutdownGpu(); });
            const int countdownS = made.run ? made.run->intValue(QStringLiteral("update-countdown"), 60) : 60;
            window->updates()->attachUpdater(made.updater, countdownS);
            window->restartArea()->setUnattended(made.run && made.run->unattended());
            window->editorLink()->attachEditorLink(made.editorLink);
            if (made.instance)
                window->restartArea()->setRestartPreparation([instance = made.instance] { instance->release(); });
            // Scripted window commands count from here, before the first show.
            const bool scripted = made.run && made.run->isSet(QStringLiteral("ui-test"));
            if (scripted)
                scheduleUiTestCommands(*window, made.run->value(QStringLiteral("ui-test")));
            // The control window's test commands, all in one moment once the studio has settled.
            if (made.run && made.run->isSet(QStringLiteral("control-test")))
                QTimer::singleShot(1500, window, [window, value = made.run->value(QStringLiteral("control-test"))] {
                    if (ControlWindow *control = window->controlWindow())
                        for (const QString &command : value.split(QLatin1Char(';')))
                            control->testCommand(command);
                });
            // The notes of what is new, once the window has appeared; a test run has no calm moment,
            // and a scripted one asks for them itself unless told to expect them.
            if (!window->restartArea()->unattended()
                && (!scripted || qEnvironmentVariableIsSet("JORV_TEST_WHATSNEW")))
                QTimer::singleShot(5000, window, [window] { window->updates()->showWhatsNew(true); });
            QObject::connect(qApp, &QGuiApplication::commitDataRequest, window,
                             [window](QSessionManager &manager) { window->shutdown()->onCommitDataRequest(manager); });
            return window;
        },
        &commands);
}
