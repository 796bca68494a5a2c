#include "editor/startup/shellwindow.h"
#include "editor/library/effectpack.h"
#include "editor/library/mydesigns.h"
#include "editor/library/myeffects.h"

#include "common/endwithwindow.h"
#include "common/helpversion.h"
#include "common/windowplacement.h"
#include "common/look.h"
#include "common/translator.h"
#include "editor/app/batchmodes.h"
#include "editor/app/commandline.h"
#include "editor/app/datafolder.h"
#include "editor/app/effectengine.h"
#include "editor/app/languagechoice.h"
#include "editor/app/performancesettings.h"
#include "editor/app/queuetest.h"
#include "editor/app/updater.h"
#include "editor/catalog/namedicons.h"
#include "editor/effects/transitioninstall.h"
#include "editor/graphics/broadcast/broadcastinstall.h"
#include "editor/graphics/composer/composerinstall.h"
#include "editor/graphics/motion/motioninstall.h"
#include "editor/graphics/overlays/overlayinstall.h"
#include "editor/graphics/scenes/scenegenerator.h"
#include "editor/graphics/titles/titlesinstall.h"
#include "editor/model/editorcontext.h"
#include "editor/render/framecache.h"
#include "editor/render/player.h"
#include "editor/render/rendermode.h"
#include "editor/render/scripttools.h"
#include "editor/selftest/animtest.h"
#include "editor/selftest/assistanttest.h"
#include "editor/selftest/audiotest.h"
#include "editor/selftest/broadcasttest.h"
#include "editor/selftest/colourtest.h"
#include "editor/selftest/edittest.h"
#include "editor/selftest/grabselect.h"
#include "editor/selftest/modalguard.h"
#include "editor/selftest/montagetest.h"
#include "editor/selftest/mousetest.h"
#include "editor/selftest/multicamtest.h"
#include "editor/selftest/qctest.h"
#include "editor/selftest/speechtest.h"
#include "editor/selftest/subtitletest.h"
#include "editor/selftest/teamtest.h"
#include "editor/selftest/threedtest.h"
#include "editor/selftest/vfxtest.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/filesarea.h"
#include "platform/signalquit.h"

#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QSplashScreen>
#include <QTimer>

#include <cmath>
#include <memory>

#include <unistd.h>

namespace editor {

namespace {

// The services of this run, handed to everything start-up builds.
std::shared_ptr<EditorContext> makeContext(const QString &dataFolder)
{
    auto performance = std::make_shared<PerformanceStore>();
    performance->load(dataFolder);
    auto context = std::make_shared<EditorContext>();
    context->setProgramVersion(QString::fromLatin1(Updater::kCurrentVersion));
    context->setPerformance(performance);
    context->registerPerformanceWriter([performance](const PerformanceSettings &s) { performance->store(s); });
    context->setMyEffects(MyEffects::at(QDir(dataFolder).filePath(QStringLiteral("effects"))));
    TextDesign::setDataFolder(QDir(dataFolder).filePath(QStringLiteral("designs")));
    context->setMyDesigns(TextDesign::myDesignsStore());
    // User scripts are read from beside My effects.
    context->setScriptEffectsFolder(QDir(dataFolder).filePath(QStringLiteral("effects")));
    // A settings object of its own for each call, so render threads may ask
    // while the window writes the same file.
    context->registerPluginFolders([ini = QDir(dataFolder).filePath(QStringLiteral("editor.ini"))] {
        return QSettings(ini, QSettings::IniFormat).value(QStringLiteral("vst3/folders")).toStringList();
    });
    installEffectEngine(*context);
    installTransitions(*context, QDir(dataFolder).filePath(QStringLiteral("transitions.json")));
    installMotionGraphics(*context);
    installTitles(*context);
    installBroadcast(*context);
    installOverlays(*context);
    installScenes(*context);
    installComposer(*context, [](QSize size) { return samplePicture(size); });
    return context;
}

constexpr int kSplashCloseMs = 1800;
constexpr int kPrepareGrabMs = 1200;
constexpr int kGrabMs = 2500;
constexpr int kSplashWidth = 600;
constexpr int kSplashHeight = 340;
constexpr int kSplashMargin = 30; // the notices' left margin, kept on the right too

// The system ends the editor: every window's unsaved work goes to its
// recovery copy, open questions are put away unanswered, and the editor ends.
// Should something still hold it, it ends all the same a little later.
constexpr int kEndAnywayMs = 10000;
void endOnSignal()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<EditorWindow *>(w))
            window->filesArea()->keepForEnd();
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isModal())
            w->close();
    }
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QTimer::singleShot(kEndAnywayMs, qApp, [] { ::_exit(0); });
}

// "shot.png" -> "shot<suffix>.png"; a name without ".png" gets the suffix and ".png".
QString besidePicture(const QString &fileName, const QString &suffix)
{
    const QString base = fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? fileName.chopped(4) : fileName;
    return base + suffix + QStringLiteral(".png");
}

} // namespace

void openMainWindow(EditorWindow &window)
{
    fitWindowToScreens(&window, window.screen()->availableGeometry());
    window.show();
    window.standardLayout();
}

namespace {

// Window mode: the application lives as long as this scope.
int runWindow(QApplication &app, const EditorCommandLine &cl, const QString &dataFolder,
              const std::shared_ptr<const EditorContext> &context)
{
    auto settings = std::make_unique<QSettings>(dataFolder + QStringLiteral("/editor.ini"), QSettings::IniFormat);
    const QString code = chooseLanguage(cl.value("language"), settings->value(QStringLiteral("language")).toString());
    auto translator = std::make_unique<Translator>();
    installLanguage(&app, code, translator.get());

    const bool grab = cl.isSet("grab");
    QSplashScreen *splash = nullptr;
    if (!grab) {
        splash = new QSplashScreen(splashPixmap(app.devicePixelRatio()), Qt::WindowStaysOnTopHint);
        splash->setAttribute(Qt::WA_DeleteOnClose);
        splash->show();
        app.processEvents();
    }
    auto window = std::make_unique<EditorWindow>(dataFolder, context);
    endWithWindow(window.get());
    if (grab) {
        window->show();
        window->standardLayout();
    } else {
        openMainWindow(*window);
    }
    if (grab && qEnvironmentVariableIsSet("JORV_GRAB_SIZE")) {
        const QStringList parts = qEnvironmentVariable("JORV_GRAB_SIZE").split(QLatin1Char('x'));
        if (parts.size() == 2) {
            window->showNormal();
            window->resize(parts.at(0).toInt(), parts.at(1).toInt());
        }
    }
    if (splash)
        QTimer::singleShot(kSplashCloseMs, splash, &QWidget::close);
    EditorWindow *w = window.get();
    if (!grab) {
        w->helpArea()->checkForUpdates();
        w->exportArea()->restoreRenderQueue();
    }
    // A project named here is opened as File > Open opens it, and so offers
    // first what a crash left of it; a start without one offers every copy.
    const QStringList files = cl.files();
    if (!files.isEmpty())
        QTimer::singleShot(0, w, [w, files] { w->mediaArea()->openFileArguments(files); });
    else if (!grab)
        QTimer::singleShot(0, w, [w] { w->filesArea()->recoverAutosave(); });
    if (cl.isSet("marketplace"))
        QTimer::singleShot(0, w, [w] { w->tools()->openMarketplace(); });
    if (grab) {
        if (cl.isSet("select") || cl.isSet("at")) {
            GrabSelect request;
            request.select = cl.value("select");
            request.at = cl.value("at");
            request.dialogPicturePath = besidePicture(cl.value("grab"), QStringLiteral("-dialog"));
            request.splash = [] { return splashPixmap(2); };
            QTimer::singleShot(kPrepareGrabMs, w, [w, request] { selectBeforeGrab(*w, request); });
        }
        const QString file = cl.value("grab");
        QTimer::singleShot(kGrabMs, w, [w, file] { grabWindow(w, file); });
    }
    const int code_ = app.exec();
    window.reset();
    translator.reset();
    settings.reset();
    return code_;
}

} // namespace

QPixmap splashPixmap(qreal ratio)
{
    const QColor gold(245, 166, 35);
    QPixmap pm(int(std::lround(kSplashWidth * ratio)), int(std::lround(kSplashHeight * ratio)));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    QLinearGradient fill(0, 0, 0, kSplashHeight);
    fill.setColorAt(0, QColor(30, 30, 35));
    fill.setColorAt(1, QColor(10, 10, 12));
    QLinearGradient outline(0, 0, kSplashWidth, kSplashHeight);
    outline.setColorAt(0, QColor(255, 210, 120));
    outline.setColorAt(1, QColor(150, 90, 10));
    p.setPen(QPen(QBrush(outline), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 1, kSplashWidth - 2, kSplashHeight - 2), 14, 14, Qt::AbsoluteSize);

    QColor divider = gold;
    divider.setAlpha(28);
    p.setPen(Qt::NoPen);
    p.setBrush(divider);
    p.drawRect(QRectF(2, kSplashHeight - 70, kSplashWidth - 4, 1));

    p.drawPixmap(QRect(44, 64, 112, 112), brandPixmap(int(112 * ratio)));

    // The word mark's figures suit a narrow face; where the font chain falls
    // back to a wide one, the mark is narrowed to end inside the card.
    const QFont mark = uiFont(50, 700, 6);
    const QFontMetrics markMetrics(mark);
    const int markWidth = markMetrics.horizontalAdvance(QStringLiteral("JORV "));
    const int wholeWidth = markWidth + markMetrics.horizontalAdvance(QStringLiteral("EDITOR"));
    const qreal room = kSplashWidth - 184 - kSplashMargin;
    p.save();
    p.translate(184, 118);
    if (wholeWidth > room)
        p.scale(room / wholeWidth, 1);
    p.setFont(mark);
    p.setPen(gold);
    p.drawText(QPointF(0, 0), QStringLiteral("JORV"));
    p.setPen(LookColors::text);
    p.drawText(QPointF(markWidth, 0), QStringLiteral("EDITOR"));
    p.restore();

    const QString maker = QStringLiteral("Quennic");
    p.setFont(uiFont(15, 600, 0.5));
    p.setPen(LookColors::muted);
    p.drawText(QPointF(188, 146),
               QCoreApplication::translate("ShellWindow", "Version %1").arg(QStringLiteral("0.2.0")));
    p.setFont(uiFont(18, 600, 0.5));
    p.setPen(LookColors::text);
    p.drawText(QPointF(188, 180), QCoreApplication::translate("ShellWindow", "Created by %1").arg(maker));
    p.setFont(uiFont(13, 400));
    p.setPen(LookColors::muted);
    p.drawText(QRectF(188, 192, kSplashWidth - 210, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QCoreApplication::translate("ShellWindow", "Video editing for studios."));

    p.setFont(uiFont(13, 600, 0.3));
    p.setPen(gold);
    p.drawText(QRectF(30, kSplashHeight - 62, kSplashWidth - 60, 22), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QStringLiteral("\u00a9 2026 %1. ").arg(maker)
                   + QCoreApplication::translate("ShellWindow", "All rights reserved."));
    p.setFont(uiFont(11, 400));
    p.setPen(LookColors::muted);
    p.drawText(QRectF(30, kSplashHeight - 40, kSplashWidth - 60, 30), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QCoreApplication::translate("ShellWindow",
                                           "This program is protected by copyright law and may not be copied or "
                                           "distributed without the permission of %1.")
                   .arg(maker));
    return pm;
}

void grabWindow(QWidget *window, const QString &fileName)
{
    bool ok = window->grab().save(fileName);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible())
            continue;
        // A plug-in window's title is "<plug-in> · <strip>", dialog or not.
        if (w->windowTitle().contains(QStringLiteral(" \u00b7 ")))
            ok = w->grab().save(besidePicture(fileName, QStringLiteral("-plugin"))) && ok;
        else if (qobject_cast<QDialog *>(w))
            ok = w->grab().save(besidePicture(fileName, QStringLiteral("-dialog"))) && ok;
    }
    if (!ok)
        std::fprintf(stderr, "JorvEditor: the picture could not be saved to %s\n", qPrintable(fileName));
    QCoreApplication::exit(ok ? 0 : 1);
}

namespace {

// Runs the mode the command line chose, or the window.
int runModes(QApplication &app, const EditorCommandLine &cl);

void nameEditor()
{
    QCoreApplication::setApplicationName(QStringLiteral("JORV Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quennic"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.2.0"));
}

} // namespace

int runEditor(int argc, char **argv)
{
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        nameEditor();
        if (const int parsed = EditorCommandLine().process(core.arguments()); parsed >= 0)
            return parsed;
    }
    QApplication app(argc, argv);
    nameEditor();
    setLookVariant(LookVariant::Editor);
    applyLook(&app, false, false);
    editorStyleSheet(&app);
    // The brand picture, or its drawn mark where the resource is missing.
    QApplication::setWindowIcon(QIcon(brandPixmap(256)));
    platform::onTerminationSignals(endOnSignal);

    EditorCommandLine cl;
    const int parsed = cl.process(app.arguments());
    if (parsed >= 0)
        return parsed;
    // Nobody answers a dialog of a batch run or of the picture-taking start.
    if (cl.earlyMode().isEmpty() && cl.laterMode().isEmpty() && !cl.isSet("grab"))
        return runModes(app, cl);
    const ModalGuard guard;
    return guard.exitCode(runModes(app, cl));
}

namespace {

int runModes(QApplication &app, const EditorCommandLine &cl)
{
    const QString early = cl.earlyMode();
    if (early == QLatin1String("montagetest"))
        return montageTest();
    if (early == QLatin1String("teamtest"))
        return teamTest(cl.value("teamtest"));
    if (early == QLatin1String("broadcasttest"))
        return broadcastTest(cl.value("broadcasttest"));
    if (early == QLatin1String("update-check"))
        return runUpdateCheck(cl.value("data-dir"));
    if (early == QLatin1String("list-presets"))
        return listPresetsMode();
    // Before any data folder: the films render without the program's services.
    if (early == QLatin1String("queuetest"))
        return queueTestMode(nullptr, cl.value("queuetest"), cl.files().constFirst());
    if (early == QLatin1String("audiotest"))
        return audioTest(cl.value("audiotest"));

    const QString dataFolder = resolveDataDir(cl.value("data-dir"));
    const std::shared_ptr<EditorContext> context = makeContext(dataFolder);
    installFrameCaches(*context);

    const QString later = cl.laterMode();
    if (later == QLatin1String("qctest"))
        return qcTest(cl.value("qctest"));
    if (later == QLatin1String("animtest"))
        return animTest(cl.value("animtest"));
    if (later == QLatin1String("assistanttest"))
        return assistantTest(dataFolder, cl.value("assistanttest"), [](const QString &folder) {
            std::shared_ptr<EditorContext> own = makeContext(folder);
            installFrameCaches(*own);
            return own;
        });
    if (later == QLatin1String("edittest"))
        return editTest();
    if (later == QLatin1String("speechtest"))
        return speechTest(dataFolder, cl.value("speechtest"));
    if (later == QLatin1String("multicamtest"))
        return multicamTest(cl.value("multicamtest"));
    if (later == QLatin1String("subtitletest"))
        return subtitleTest(cl.value("subtitletest"));
    if (later == QLatin1String("mousetest"))
        return mouseTest(dataFolder, context, cl.value("mousetest"));
    if (later == QLatin1String("colourtest"))
        return colourTest(cl.value("colourtest"));
    if (later == QLatin1String("vfxtest"))
        return vfxTest(cl.value("vfxtest"));
    if (later == QLatin1String("threedtest"))
        return threedTest(context, cl.value("threedtest"));
    if (later == QLatin1String("keytest"))
        return keyTestMode(dataFolder, [&dataFolder, &context] {
            // Made on the data folder, never shown.
            EditorWindow window(dataFolder, context);
            return window.bars()->runKeyTest();
        });
    if (later == QLatin1String("render"))
        return renderMode(context, cl.files().constFirst(), cl.value("render"), cl.value("at"));
    if (later == QLatin1String("toolsheets"))
        return toolSheetsMode(*context, cl.value("toolsheets"));
    if (later == QLatin1String("designsheets"))
        return designSheetsMode(*context, cl.value("designsheets"));
    if (later == QLatin1String("motionsheets"))
        return motionSheetsMode(*context, cl.value("motionsheets"));
    if (later == QLatin1String("selftest"))
        return selfTestMode(context, cl.value("selftest"), cl.files());
    if (later == QLatin1String("export") || later == QLatin1String("send"))
        return exportMode(context, exportRequest(cl));
    if (later == QLatin1String("makepresets"))
        return makePresetsMode(cl.value("makepresets"));
    if (later == QLatin1String("playtest"))
        return playTestMode(context, cl.files().constFirst());
    return runWindow(app, cl, dataFolder, context);
}

} // namespace

} // namespace editor
