/*
 * Runs the studio program from its command line to its exit code. Control passes through narrowing
 * gates: a help or version answer, commands that need no data, the claim on the data folder, a
 * studio waiting to be swapped in, and the database, each of which can end the start early. What
 * survives is gathered in one StartupObjects and handed to the window factory, and the timed work,
 * updater and editor link begin after the window is shown. The shared objects are locals of
 * runStudio, so their order of declaration decides what outlives what, and the window is deleted
 * before any of them.
 */
#include "studio/app/studiostartup.h"
#include "studio/app/backgrounds.h"
#include "studio/app/database.h"
#include "studio/app/datafolder.h"
#include "studio/app/editorlink.h"
#include "studio/app/effectpacks.h"
#include "studio/app/eventlog.h"
#include "studio/app/fatalmessage.h"
#include "studio/app/pendingstudio.h"
#include "studio/app/singleinstance.h"
#include "studio/app/startupguard.h"
#include "studio/app/studiooptions.h"
#include "studio/app/unattendedrun.h"
#include "studio/app/updater.h"

#include "common/endwithwindow.h"
#include "common/helpversion.h"
#include "common/languageinstaller.h"
#include "common/look.h"
#include "common/translator.h"
#include "platform/signalquit.h"
#include "studio/model/studiocontext.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Counted from the end of the start-up and fired once, so a run that closes within 20 seconds
// makes no backup attempt.
constexpr int kDailyBackupMs = 20000;

// Until the main window exists the studio shows this plain window.
QWidget *makePlainWindow()
{
    // It has no parent, so the caller owns it; runStudio deletes it after the event loop as it
    // would a factory's window.
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("studioWindow"));
    window->setWindowTitle(QStringLiteral("JORV Tremola"));
    auto *layout = new QVBoxLayout(window);
    auto *label = new QLabel(studioVersionText(), window);
    label->setObjectName(QStringLiteral("studioVersion"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(uiFont(20, 600));
    layout->addWidget(label);
    window->resize(640, 360);
    return window;
}

void nameStudio()
{
    // Qt derives per-application storage paths from the organization and application names, so
    // changing either moves whatever is stored by them. This runs right after each application
    // object is made, before any parser prints the version.
    QCoreApplication::setOrganizationName(QStringLiteral("Quennic"));
    QCoreApplication::setApplicationName(QStringLiteral("JORV Tremola"));
    QCoreApplication::setApplicationVersion(studioVersion());
}

// Shared by the early help parser and the real one, so the help text lists exactly the options a
// normal start accepts.
void describeStudio(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("JORV Tremola, the live production studio."));
    parser.addHelpOption();
    parser.addVersionOption();
    addStudioOptions(parser);
}

// Tells that a kind is held back and offers to bring it back; an
// unattended run only logs it.
void noticeHeldBack(StartupGuard &guard, QWidget *window, bool unattended)
{
    // The kind is the key that goes back to the guard, the name is only for reading. Each kind
    // gets its own log line and its own box, so one can be brought back while another stays held.
    for (const QString &kind : guard.heldBack()) {
        const QString name = guard.kindName(kind);
        logEvent(LogLevel::Warning, QStringLiteral("studio"),
                 QStringLiteral("%1 are held back: starts in a row ended within their first seconds while they were "
                                "starting.")
                     .arg(name));
        // Moves on to the next kind instead of returning, so an unattended run still logs all of
        // them.
        if (unattended)
            continue;
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("JORV Tremola"),
                                    QCoreApplication::translate("StartupGuard",
                                                                "%1 are held back: the last starts of the studio "
                                                                "ended within their first seconds while they were "
                                                                "starting.")
                                        .arg(name),
                                    QMessageBox::NoButton, window);
        box->setInformativeText(QCoreApplication::translate(
            "StartupGuard",
            "Everything else starts as usual. Bring them back once the cause is mended; if the "
            "studio ends again while they start, they are held back again."));
        QPushButton *back =
            box->addButton(QCoreApplication::translate("StartupGuard", "Bring them back"), QMessageBox::AcceptRole);
        box->addButton(QCoreApplication::translate("StartupGuard", "Keep them held back"), QMessageBox::RejectRole);
        // The boxes are shown, not executed: this function returns while they are open and several
        // may stand side by side. Each therefore lives on the heap and deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        // The kind is captured by copy because the loop's reference is gone by the time of the
        // click. With the guard as context object the connection ends with the guard. Any answer
        // but the first button changes nothing.
        QObject::connect(box, &QMessageBox::buttonClicked, &guard, [&guard, kind, back](QAbstractButton *clicked) {
            if (clicked == back)
                guard.bringBack(kind);
        });
        box->show();
    }
}

// The studio was changed after the studio waiting for this start was
// prepared: the user chooses which opens; an unattended run keeps the newer
// work and leaves the other waiting.
PendingStudio::Outcome putPendingStudio(const QString &dataFolder, const PendingStudio::Waiting &waiting,
                                        bool unattended, bool *unanswered)
{
    *unanswered = false;
    // Only an attended start with a change made since gets the question. The other combinations,
    // nothing waiting among them, go straight to apply() without its second argument, which is
    // passed as true only after the user has chosen the waiting studio.
    if (!waiting.changedSince || unattended)
        return PendingStudio::apply(dataFolder);
    QMessageBox box(QMessageBox::Question, QStringLiteral("JORV Tremola"), PendingStudio::newerQuestion(waiting));
    box.setObjectName(QStringLiteral("newerStudioQuestion"));
    QPushButton *open = box.addButton(PendingStudio::openPendingAnswer(waiting), QMessageBox::AcceptRole);
    QPushButton *keep = box.addButton(PendingStudio::keepCurrentAnswer(), QMessageBox::RejectRole);
    // Enter, Escape and closing the box all count as keeping the current studio, and that answer
    // discards the waiting one. Opening the waiting studio takes a deliberate click.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    // This runs a nested event loop before the main one exists. A termination signal reaches
    // run.finish(), whose exit request ends this loop too; then neither button was clicked and the
    // code below falls through to the unanswered case.
    box.exec();
    if (box.clickedButton() == open)
        return PendingStudio::apply(dataFolder, true);
    if (box.clickedButton() == keep)
        return PendingStudio::discard(dataFolder, waiting);
    // Unanswered, the studio was told to end: both stay as they are.
    *unanswered = true;
    // The caller tests unanswered first and returns, so this empty outcome is not acted on.
    return {};
}

// A later start that found the data folder held: the running copy's window
// came forward, or the operator learns which process holds the folder.
int tellHolder(const SingleInstance::Holder &holder, const QString &dataFolder)
{
    // A copy still starting shows its window, brought forward, once it is made.
    if (holder.shown || holder.starting)
        return 0;
    // Nobody holds the folder here, so naming a process would mislead; the text names the socket
    // path instead. Exit code 1 marks a start that failed, against 0 above for one that was handed
    // to the running copy.
    if (holder.unusable) {
        showFatalMessage(
            QStringLiteral("JORV Tremola"),
            QCoreApplication::translate("SingleInstance",
                                        "JORV Tremola cannot start on the data folder %1: no other copy holds it, "
                                        "but the studio cannot make its local socket %2.")
                    .arg(QDir::toNativeSeparators(dataFolder),
                         QDir::toNativeSeparators(SingleInstance::serverName(dataFolder)))
                + QLatin1Char('\n')
                + QCoreApplication::translate("SingleInstance",
                                              "Check that the folder of that socket can be written to, or start the "
                                              "studio with another data folder."));
        return 1;
    }
    // A process number of zero or less means it is not known, and the message then shows a
    // question mark.
    const QString process = holder.pid > 0 ? QString::number(holder.pid) : QStringLiteral("?");
    const QString text = holder.answered
        ? QCoreApplication::translate("SingleInstance",
                                      "JORV Tremola is already running on the data folder %1 (process %2), but "
                                      "it shows no window.")
        : QCoreApplication::translate("SingleInstance",
                                      "JORV Tremola is already running on the data folder %1 (process %2), but "
                                      "it does not answer.");
    // Both values go into a single arg() call, which fills the places in one pass. With two
    // chained calls, a folder whose name contains "%2" would have the process number written into
    // its path.
    showFatalMessage(QStringLiteral("JORV Tremola"),
                     text.arg(QDir::toNativeSeparators(dataFolder), process) + QLatin1Char('\n')
                         + QCoreApplication::translate("SingleInstance",
                                                       "End that process, or start the studio with another data "
                                                       "folder."));
    return 1;
}

} // namespace

int runStudio(int argc, char **argv, const MainWindowFactory &makeWindow, const UnattendedCommands *commands)
{
    // Answered with a core application, which needs no display, so help and version also work in a
    // bare terminal session.
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        nameStudio();
        QCommandLineParser parser;
        describeStudio(parser);
        parser.process(core); // prints the answer (or the parser's error) and ends the program
    }
    // Web pages drawn offscreen share the windows' graphics contexts; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    nameStudio();

    // The variant is set before the look is applied. Theme and touch are still unknown because
    // they are stored in the database, so everything shown before it opens, the fatal messages
    // included, uses this plain dark look.
    setLookVariant(LookVariant::Studio);
    applyLook(&app, false, false);

    QCommandLineParser parser;
    describeStudio(parser);
    parser.process(app);

    // The caller's table is const, so the start-up's own commands are added to a copy. Table,
    // context and parser are declared before the run and therefore outlive it.
    UnattendedCommands table = commands ? *commands : UnattendedCommands();
    addStartupCommands(table);
    StudioContext context;
    UnattendedRun run(table, parser, context.clock());
    // Signals end the run as an unattended one ends, so files close properly.
    platform::onTerminationSignals([&run] { run.finish(); });
    QObject::connect(&run, &UnattendedRun::finished, &app, [](int code) { QCoreApplication::exit(code); });
    // These commands finish before the data folder is resolved or claimed, so they also work while
    // another copy is running on it.
    if (int code = 0; run.runBeforeData(&code))
        return code;

    const QString dataFolder =
        DataFolderResolver(studioDataFolderPolicy()).resolve(parser.value(QStringLiteral("data-dir")));

    // The claim comes before the log folder, the start guard, the swap and the database, so a
    // second copy leaves before it touches any of them. Being declared earlier, the instance is
    // also destroyed after the database.
    SingleInstance instance(dataFolder);
    if (!instance.claim())
        return tellHolder(instance.holder(), dataFolder);

    // The main window writes the start line once it is built.
    EventLog::instance()->setFolder(QDir(dataFolder).filePath(QStringLiteral("logs")));

    // Before anything that may end the process in its first seconds.
    StartupGuard guard(dataFolder);
    // From here on every way out calls passed(): the unanswered question, the database that would
    // not open and the normal end. A new early return needs the same call, or the guard would
    // count a deliberate end as a start that broke off.
    guard.begin();

    // A language on the command line counts at once, so that even a failure
    // to open the database is told in it; the saved one needs the database.
    auto *translator = new Translator(&app);
    // The language can be installed at three points: from the command line, from the waiting
    // studio for its question, and from the saved setting. The option, when given, rules out the
    // other two, and all three reuse the same translator.
    const LanguageInstaller language(studioLanguagePolicy());
    if (parser.isSet(QStringLiteral("language")))
        language.install(&app, parser.value(QStringLiteral("language")), translator);

    const PendingStudio::Waiting waiting = PendingStudio::waiting(dataFolder);
    // A question before the database opens is asked in the studio's own language.
    if (waiting.changedSince && !run.unattended() && !parser.isSet(QStringLiteral("language")))
        language.install(&app, language.choose(QString(), waiting.language), translator);
    bool unanswered = false;
    // Settled while the database is still closed, so that whichever studio was chosen is the one
    // opened below.
    const PendingStudio::Outcome swap = putPendingStudio(dataFolder, waiting, run.unattended(), &unanswered);
    if (unanswered) {
        guard.passed();
        return 0;
    }
    // Something can have happened without the studio being applied; that is logged as a warning.
    // The same message is shown in the window's status bar later.
    if (swap.happened)
        logEvent(swap.applied ? LogLevel::Info : LogLevel::Warning, QStringLiteral("studio"), swap.message);

    Database db;
    QString why;
    if (!db.open(dataFolder, &why)) {
        logEvent(LogLevel::Error, QStringLiteral("studio"),
                 QStringLiteral("Could not open the database: %1").arg(why));
        showFatalMessage(QStringLiteral("JORV Tremola"),
                         QCoreApplication::translate("Database", "Could not open the database:\n%1").arg(why));
        guard.passed(); // told and ended, not a start that broke off
        return 1;
    }

    // A theme that was never saved reads as empty text and so counts as dark. Dark without touch
    // is what was applied at the top, so the look is applied again only when one of the two
    // differs.
    const bool light = db.setting(QStringLiteral("ui/theme")).toString() == QLatin1String("light");
    const bool touch = db.setting(QStringLiteral("ui/touch"), false).toBool();
    if (light || touch)
        applyLook(&app, light, touch);
    if (!parser.isSet(QStringLiteral("language")))
        language.install(&app, language.choose(QString(), db.setting(QStringLiteral("ui/language")).toString()),
                         translator);
    // A feed given on the command line replaces the default feeds, it is not added to them.
    const QString feeds = parser.isSet(QStringLiteral("update-feed")) ? parser.value(QStringLiteral("update-feed"))
                                                                      : Updater::defaultFeeds();
    Updater updater(feeds, QDir(dataFolder).filePath(QStringLiteral("updates")));

    // The run took its clock from this context earlier, but the folders are known only now. They
    // must be set before the factory runs, since the window receives the context.
    context.setDataFolder(dataFolder);
    context.setBackgroundsFolder(QDir(dataFolder).filePath(QStringLiteral("backgrounds")));
    context.setEffectPacksFolder(QDir(dataFolder).filePath(QStringLiteral("effects")));

    EditorLink editorLink(&db);
    // These pointers lead to locals of this function. They hold until it returns, which is why the
    // window is deleted explicitly at the end instead of being left to outlive them.
    StartupObjects made;
    made.context = &context;
    made.options = &parser;
    made.dataFolder = dataFolder;
    made.database = &db;
    made.updater = &updater;
    made.editorLink = &editorLink;
    made.instance = &instance;
    made.swap = swap;
    made.run = &run;
    made.startupGuard = &guard;

    // An empty factory and a factory that returns null both lead to the plain window, which cannot
    // write the start line, so it is logged here.
    QWidget *window = makeWindow ? makeWindow(made) : nullptr;
    if (!window) {
        logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("%1 started.").arg(studioVersionText()));
        window = makePlainWindow();
    }
    endWithWindow(window);
    // The QPointer turns null when the window is deleted, so a request that arrives during the
    // shutdown is answered with false and does not reach a dead window.
    instance.setBringForward([window = QPointer<QWidget>(window)] {
        // A window that has closed is not shown again: its copy is ending.
        if (!window || !window->isVisible())
            return false;
        // Only the minimized bit is cleared: a window that was maximized before it was minimized
        // comes back maximized, not at its normal size.
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->raise();
        window->activateWindow();
        return true;
    });
    // This slot runs after the one that calls exit(), in the order of connection, but exit() only
    // asks the loop to stop, so the window still stores its state within the same signal. The
    // plain window fails the cast and has nothing to store.
    QObject::connect(&run, &UnattendedRun::finished, window, [window] {
        if (auto *studio = dynamic_cast<StudioWindow *>(window))
            studio->closeWithoutQuestions();
    });
    // The run needs the window first, because commands such as window-size act on it, and the size
    // has to be set before the window appears. shown() then counts its delays from the moment of
    // showing.
    run.attach(window);
    run.beforeShow();
    window->show();
    run.shown();
    // A process that dies before this fires leaves the start unconfirmed, which is what the guard
    // counts.
    QTimer::singleShot(StartupGuard::kFirstSecondsMs, &guard, [&guard] { guard.passed(); });
    noticeHeldBack(guard, window, run.unattended());
    if (auto *studio = dynamic_cast<StudioWindow *>(window)) {
        studio->restoreWorkspaceWindows();
        // The window is the timer's context, so the report is dropped if the window goes first and
        // the studio pointer is not used after its death.
        if (swap.happened)
            QTimer::singleShot(kSwapReportMs, window, [studio, message = swap.message] {
                studio->showStatus(message, 10000);
            });
    }
    updater.start();
    // The window is the context and is deleted before the database, so the reference stays valid.
    // A false result with an empty reason is not a failure and leaves no log line.
    QTimer::singleShot(kDailyBackupMs, window, [&db] {
        QString why;
        if (db.dailyBackup(&why))
            logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("The daily backup is made."));
        else if (!why.isEmpty())
            logEvent(LogLevel::Warning, QStringLiteral("studio"),
                     QStringLiteral("The daily backup failed: %1").arg(why));
    });

    QObject::connect(&editorLink, &EditorLink::montageArrived, window,
                     [](const QString &title, const QString &video, const QDateTime &) {
                         logEvent(LogLevel::Info, QStringLiteral("studio"),
                                  QStringLiteral("A film from JORV Editor arrived: %1 (%2)")
                                      .arg(title, QDir::toNativeSeparators(video)));
                     });
    // Attached only after the connection above, so a film announced during attach() already finds
    // its listener.
    editorLink.attach(EditorLink::defaultInbox());

    // The larger code wins: if the loop ends with 0 while an end step has set the run's code to 1,
    // the program returns 1.
    const int code = std::max(app.exec(), run.exitCode());
    guard.passed(); // a clean end, however early
    delete window; // no closing questions: the run has already ended the jobs
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("%1 stops").arg(studioVersionText()));
    return code;
}
