// Closing the real studio and editor programs as a user does, under a real
// window manager on a private screen: the program ends whatever it has on
// air, and a later start finds the running copy's window or says which
// process holds the data folder.
#include "studio/app/database.h"
#include "studio/app/singleinstance.h"
#include "studio/app/studiooptions.h"
#include "studio/ui/toolwindows/builtintoolwindows.h"
#include "tests/support/audiencehome.h"
#include "tests/support/loadbound.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/windowmanager.h"
#include "tests/support/xvfbserver.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <optional>

#include <csignal>

namespace {

constexpr int kGoneMs = 10000; // closing the window ends the program within this

enum class OnAir { Nothing, Page, CommentsWidget };

// What's new has been read: no dialog of its own stands over the window.
bool whatsNewSeen(const testsupport::TempDataDir &home)
{
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return false;
    db.setSetting(QStringLiteral("whatsNew/seen"), studioVersion());
    return true;
}

// One scene on Program with what the row puts on air; the data folder is home/data.
bool makeStudio(const testsupport::TempDataDir &home, OnAir onAir)
{
    if (!whatsNewSeen(home))
        return false;
    if (onAir == OnAir::CommentsWidget) {
        // The widget's page is served by the studio's own audience page.
        const quint16 port = testsupport::redSceneWithAudiencePage(home);
        Database db;
        if (port == 0 || !db.open(home.subdir(QStringLiteral("data")), nullptr))
            return false;
        Source widget;
        widget.kind = int(SourceKind::WebPage);
        widget.name = QStringLiteral("Comments");
        widget.path = QStringLiteral("http://127.0.0.1:%1/widgets/comments.html").arg(port);
        widget.text = QStringLiteral("transparent");
        db.addSource(db.loadScenes().first().id, widget);
        return true;
    }
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return false;
    const qint64 scene = db.addScene(QStringLiteral("Live"));
    db.addSource(scene, testsupport::solidLayer(Qt::red));
    if (onAir == OnAir::Page) {
        const QString page = home.filePath(QStringLiteral("scores.html"));
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("<html><body style='margin:0;background:#00ff00'></body></html>");
        Source s;
        s.kind = int(SourceKind::WebPage);
        s.name = QStringLiteral("Scores");
        s.path = page;
        db.addSource(scene, s);
    }
    db.setSetting(QStringLiteral("output/height"), 360);
    return true;
}

int stopLines(const testsupport::TempDataDir &home)
{
    int n = 0;
    for (const QString &line : testsupport::studioEventLog(home).split(QLatin1Char('\n')))
        if (line.trimmed().endsWith(QLatin1String(" stops")))
            ++n;
    return n;
}

// The names of the processes whose parent is `pid`.
QStringList childrenOf(qint64 pid)
{
    QStringList out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray stat = f.readAll();
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == pid)
            out.append(QString::fromUtf8(stat.mid(open + 1, close - open - 1)));
    }
    return out;
}

QProcessEnvironment onScreen(const testsupport::TempDataDir &home, const QByteArray &display)
{
    QProcessEnvironment e = testsupport::programEnvironment(home);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    return e;
}

// A program started on the screen, ended at the latest when the test is.
class Started
{
public:
    Started(const QString &program, const testsupport::TempDataDir &home, const QByteArray &display,
            const QStringList &more = {})
    {
        m_process.setProcessEnvironment(onScreen(home, display));
        m_process.start(QStringLiteral(JORV_BIN_DIR "/") + program,
                        QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))} + more);
        m_process.waitForStarted(10000);
    }
    ~Started()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;

    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// The main windows' names, in any language: the splash screen and the
// windows over them have others.
const QRegularExpression kStudioTitle(QStringLiteral("^JORV Tremola \\d"));
const QRegularExpression kEditorTitle(QStringLiteral(" \u2014 JORV Editor$"));

// The program's window the manager shows under a name `title` matches.
std::optional<testsupport::ManagedWindow> windowOf(const QByteArray &display, qint64 pid,
                                                   const QRegularExpression &title)
{
    for (const testsupport::ManagedWindow &w : testsupport::managedWindows(display))
        if (w.pid == pid && title.match(w.name).hasMatch())
            return w;
    return std::nullopt;
}

bool shownWindow(const QByteArray &display, qint64 pid, const QRegularExpression &title)
{
    const auto w = windowOf(display, pid, title);
    return w && w->viewable && !w->minimised;
}

// The program's main window once it is on the screen; none within a minute.
std::optional<testsupport::ManagedWindow> windowOnScreen(const QByteArray &display, qint64 pid,
                                                         const QRegularExpression &title)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (shownWindow(display, pid, title))
            return windowOf(display, pid, title);
        QTest::qWait(100);
    }
    return std::nullopt;
}

bool pageEngineRuns(qint64 pid)
{
    for (const QString &child : childrenOf(pid))
        if (child.startsWith(QLatin1String("QtWebEngine")))
            return true;
    return false;
}

bool managed(const QByteArray &display, quint32 id)
{
    for (const testsupport::ManagedWindow &w : testsupport::managedWindows(display))
        if (w.id == id)
            return true;
    return false;
}

// Closes the window through the manager, as its close key does, once; the
// milliseconds from the request to the program's end, or -1 when the window
// is still there kGoneMs after the request or the program still runs kGoneMs
// after its window left the screen.
qint64 closeAndTime(Started &program, const QByteArray &display, const testsupport::ManagedWindow &window)
{
    QElapsedTimer clock;
    clock.start();
    if (!testsupport::requestClose(display, window.id))
        return -1;
    while (managed(display, window.id) && clock.elapsed() < kGoneMs)
        if (program.process().waitForFinished(100))
            return clock.elapsed();
    if (managed(display, window.id) || !program.process().waitForFinished(kGoneMs))
        return -1;
    return clock.elapsed();
}

} // namespace

class TestProgramClose : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closingEndsStudio_data();
    void closingEndsStudio();
    void closingEndsEditor();
    void closingWithEveryToolWindowOpenEndsStudio();
    void secondStartBringsWindowForward();
    void secondStartTellsWhoHoldsTheFolder();
    void folderWhoseSocketCannotBeMadeTold();

private:
    std::optional<testsupport::ManagedScreen> m_screen;
};

void TestProgramClose::init()
{
    if (!testsupport::ManagedScreen::installed())
        QSKIP("Xvfb and openbox are needed");
    m_screen.emplace(QSize(1280, 800));
    QString why;
    QVERIFY2(m_screen->start(&why), qPrintable(why));
}

void TestProgramClose::cleanup()
{
    m_screen.reset();
}

void TestProgramClose::closingEndsStudio_data()
{
    QTest::addColumn<OnAir>("onAir");
    QTest::newRow("nothing but a colour") << OnAir::Nothing;
    QTest::newRow("a web page") << OnAir::Page;
    QTest::newRow("the comments widget") << OnAir::CommentsWidget;
}

void TestProgramClose::closingEndsStudio()
{
    QFETCH(OnAir, onAir);
    const QByteArray display = m_screen->display();
    testsupport::TempDataDir home;
    QVERIFY(makeStudio(home, onAir));
    const QRegularExpression &title = kStudioTitle;
    for (int start = 1; start <= 2; ++start) {
        Started studio(QStringLiteral("Tremola"), home, display);
        QVERIFY(studio.running());
        const auto window = windowOnScreen(display, studio.pid(), title);
        QVERIFY(window);
        // The page's engine runs in processes of its own once the page is on.
        if (onAir != OnAir::Nothing)
            QTRY_VERIFY_WITH_TIMEOUT(pageEngineRuns(studio.pid()), 60000);
        const qint64 ms = closeAndTime(studio, display, *window);
        QVERIFY2(ms >= 0,
                 qPrintable(QStringLiteral("start %1 still runs %2 ms after its window was closed; "
                                           "managed windows now: %3")
                                .arg(start)
                                .arg(kGoneMs)
                                .arg(testsupport::managedWindows(display).size())));
        qInfo("start %d ended %lld ms after its window was closed", start, ms);
        QCOMPARE(studio.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(studio.process().exitCode(), 0);
        // It ended the way a studio ends, not cut off: the log says so once per start.
        QCOMPARE(stopLines(home), start);
    }
}

void TestProgramClose::closingEndsEditor()
{
    const QByteArray display = m_screen->display();
    testsupport::TempDataDir home;
    const QRegularExpression &title = kEditorTitle;
    for (int start = 1; start <= 2; ++start) {
        Started editor(QStringLiteral("JorvEditor"), home, display);
        QVERIFY(editor.running());
        const auto window = windowOnScreen(display, editor.pid(), title);
        QVERIFY(window);
        const qint64 ms = closeAndTime(editor, display, *window);
        QVERIFY2(ms >= 0, qPrintable(QStringLiteral("start %1 still runs after its window was closed").arg(start)));
        qInfo("start %d ended %lld ms after its window was closed", start, ms);
        QCOMPARE(editor.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.process().exitCode(), 0);
    }
}

// Every tool window open at once, the main window is closed: the studio ends
// as a studio ends, with nothing reaching what was already gone.
void TestProgramClose::closingWithEveryToolWindowOpenEndsStudio()
{
    const QByteArray display = m_screen->display();
    testsupport::TempDataDir home;
    QVERIFY(makeStudio(home, OnAir::Nothing));
    QStringList commands;
    registerBuiltinToolWindows();
    for (const ToolWindowInfo *info : ToolWindows::all())
        commands << QStringLiteral("toolwin=%1@%2").arg(info->name).arg(1000 + 150 * commands.size());
    QVERIFY(commands.size() > 20);
    Started studio(QStringLiteral("Tremola"), home, display, {QStringLiteral("--ui-test"), commands.join(u';')});
    const auto window = windowOnScreen(display, studio.pid(), kStudioTitle);
    QVERIFY(window);
    const auto shown = [&] {
        int n = 0;
        for (const testsupport::ManagedWindow &w : testsupport::managedWindows(display))
            n += w.pid == studio.pid() && w.viewable;
        return n;
    };
    // Most tool windows are windows of their own; some stand in the main window's sections.
    QTRY_VERIFY_WITH_TIMEOUT(shown() >= int(commands.size()) / 2, 60000);
    int before = -1;
    while (shown() != before) { // the last ones settle
        before = shown();
        QTest::qWait(1000);
    }
    qInfo("%d windows on the screen", before);
    const qint64 ms = closeAndTime(studio, display, *window);
    QVERIFY2(ms >= 0, "the studio still runs after its window was closed");
    QCOMPARE(studio.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(studio.process().exitCode(), 0);
    QCOMPARE(stopLines(home), 1);
    const QString err = QString::fromLocal8Bit(studio.process().readAllStandardError());
    for (const char *report : {"AddressSanitizer", "runtime error:", "Received signal"})
        QVERIFY2(!err.contains(QLatin1String(report)), qPrintable(err.right(4000)));
}

void TestProgramClose::secondStartBringsWindowForward()
{
    const QByteArray display = m_screen->display();
    testsupport::TempDataDir home;
    QVERIFY(makeStudio(home, OnAir::Page));
    const QRegularExpression &title = kStudioTitle;
    Started first(QStringLiteral("Tremola"), home, display);
    const auto window = windowOnScreen(display, first.pid(), title);
    QVERIFY(window);
    // Asked again until it holds: a window still settling may come back up.
    // Once seen counts, here and below: a wait that asks again after its
    // condition first held would fail on that moment.
    const auto minimised = [&] {
        testsupport::requestMinimise(display, window->id);
        const auto w = windowOf(display, first.pid(), title);
        return w && w->minimised;
    };
    QVERIFY(QTest::qWaitFor(minimised, testsupport::boundUnderLoad(20000)));

    // The second start leaves at once, and the first one's window is back.
    QProcess second;
    second.setProcessEnvironment(onScreen(home, display));
    const testsupport::ProgramRun again =
        testsupport::runToEnd(second, QStringLiteral(JORV_BIN_DIR "/Tremola"),
                              {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))}, 60000);
    QCOMPARE(again.code, 0);
    QVERIFY(QTest::qWaitFor([&] { return shownWindow(display, first.pid(), title); },
                            testsupport::boundUnderLoad(10000)));
    // Only one studio ran on the folder.
    QCOMPARE(testsupport::studioEventLog(home).count(QStringLiteral(" started.")), 1);

    QVERIFY(closeAndTime(first, display, *window) >= 0);
    QCOMPARE(stopLines(home), 1);
}

void TestProgramClose::secondStartTellsWhoHoldsTheFolder()
{
    const QByteArray display = m_screen->display();
    testsupport::TempDataDir home;
    QVERIFY(makeStudio(home, OnAir::Nothing));
    const QRegularExpression &title = kStudioTitle;
    Started first(QStringLiteral("Tremola"), home, display);
    const auto window = windowOnScreen(display, first.pid(), title);
    QVERIFY(window);
    // A copy that hangs: it holds the folder and answers nobody.
    QCOMPARE(::kill(pid_t(first.pid()), SIGSTOP), 0);
    const testsupport::ProgramRun again = testsupport::runProgram(QStringLiteral("Tremola"), {}, home, 60000);
    QCOMPARE(::kill(pid_t(first.pid()), SIGCONT), 0);
    QCOMPARE(again.code, 1);
    const QString told = QStringLiteral("JORV Tremola is already running on the data folder %1 (process %2), but it "
                                        "does not answer.\nEnd that process, or start the studio with another data "
                                        "folder.")
                             .arg(home.subdir(QStringLiteral("data")))
                             .arg(first.pid());
    QVERIFY2(again.err.contains(told), qPrintable(again.err));

    // Going on, the first copy still ends by its window.
    QVERIFY(closeAndTime(first, display, *window) >= 0);
    QCOMPARE(stopLines(home), 1);
}

// Nothing runs on the folder, but the socket that keeps later copies off it
// cannot be made: the studio says that, not that a copy does not answer.
void TestProgramClose::folderWhoseSocketCannotBeMadeTold()
{
    testsupport::TempDataDir home;
    QVERIFY(makeStudio(home, OnAir::Nothing));
    const QString runtime = home.subdir(QStringLiteral("run"));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString data = QFileInfo(home.subdir(QStringLiteral("data"))).canonicalFilePath();
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString socket = SingleInstance::serverName(data);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    QVERIFY(socket.startsWith(runtime));
    QVERIFY(QDir().mkdir(socket)); // a folder where the socket must go
    QProcess studio;
    QProcessEnvironment environment = testsupport::programEnvironment(home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    studio.setProcessEnvironment(environment);
    const testsupport::ProgramRun run = testsupport::runToEnd(
        studio, QStringLiteral(JORV_BIN_DIR "/Tremola"), {QStringLiteral("--data-dir"), data}, 60000);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("JORV Tremola cannot start on the data folder %1: no other copy holds it, "
                                             "but the studio cannot make its local socket %2.")
                                  .arg(data, socket)),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("does not answer")), qPrintable(run.err));
}

QTEST_MAIN(TestProgramClose)
#include "tst_programclose.moc"
