// The real editor on a private screen under a window manager, edited with
// its keys and ended by SIGKILL between its autosaves and saves: at the next
// start, and after a save, the project file holds the newest work, and a
// recovery copy older than the file is never offered in its place.
#include "editor/model/document.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/windowmanager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <optional>

#include <csignal>

namespace {

// X key symbols and modifier masks.
constexpr quint32 kKeyS = 's';
constexpr quint32 kKeyY = 'y';
constexpr quint32 kKeyF8 = 0xffc5;
constexpr quint32 kKeyO = 'o';
constexpr quint32 kReturn = 0xff0d;
constexpr quint16 kShift = 1;
constexpr quint16 kControl = 4;

// The autosave runs this often, so that a test need not wait a minute.
constexpr int kAutosaveMs = 400;
// How long a file or a window may take to appear on a busy machine.
constexpr int kAppearMs = 60000;
// A question that the start-up would ask shows within this after the window.
constexpr int kQuestionMs = 4000;

const QRegularExpression kEditorTitle(QStringLiteral(" \u2014 JORV Editor$"));

// Markers in a project file: the edits of these runs; -1 when it does not read.
int markersIn(const QString &path)
{
    editor::Project p;
    QString why;
    return QFileInfo::exists(path) && editor::readProjectFile(path, p, why) ? int(p.markers.size()) : -1;
}

// The editor on the screen with its data folder under home, ended by the test at the latest.
class Editor
{
public:
    Editor(const testsupport::TempDataDir &home, const QByteArray &display, const QStringList &arguments)
        : m_display(display)
    {
        QProcessEnvironment e = testsupport::programEnvironment(home);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        e.insert(QStringLiteral("JORV_TEST_AUTOSAVE_MS"), QString::number(kAutosaveMs));
        // The marketplace a start may open stays in the editor's process.
        e.insert(QStringLiteral("JORV_MARKETPLACE_INPROCESS"), QStringLiteral("1"));
        m_process.setProcessEnvironment(e);
        m_process.start(QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
                        QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                    QStringLiteral("--language"), QStringLiteral("en")}
                            + arguments);
        m_process.waitForStarted(10000);
        m_pid = m_process.processId();
    }
    // An editor another one started, known by its process.
    Editor(const QByteArray &display, qint64 pid)
        : m_display(display),
          m_pid(pid),
          m_adopted(true)
    {
    }
    ~Editor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        } else if (m_adopted && window(QRegularExpression(QStringLiteral(".")))) {
            ::kill(pid_t(m_pid), SIGKILL);
        }
    }
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    QProcess &process() { return m_process; }

    std::optional<testsupport::ManagedWindow> window(const QRegularExpression &title, quint32 over = 0) const
    {
        for (const testsupport::ManagedWindow &w : testsupport::managedWindows(m_display))
            if (w.pid == m_pid && w.viewable && title.match(w.name).hasMatch() && (!over || w.transientFor == over))
                return w;
        return std::nullopt;
    }
    // The main window, once shown.
    quint32 main()
    {
        const QDeadlineTimer deadline(kAppearMs);
        while (!m_main && !deadline.hasExpired()) {
            if (const auto w = window(kEditorTitle))
                m_main = w->id;
            else
                QTest::qWait(100);
        }
        return m_main;
    }
    // A box of the program's own over the main window ("JORV Editor" alone,
    // as the splash screen is called too).
    std::optional<testsupport::ManagedWindow> question()
    {
        const quint32 over = main();
        return over ? window(QRegularExpression(QStringLiteral("^JORV Editor$")), over) : std::nullopt;
    }
    // A key as the user presses it with the main window in front.
    bool press(quint32 keysym, quint16 modifiers = 0)
    {
        const quint32 w = main();
        if (!w || !testsupport::requestActivate(m_display, w))
            return false;
        const QDeadlineTimer deadline(kAppearMs);
        while (testsupport::activeWindow(m_display) != w && !deadline.hasExpired())
            QTest::qWait(50);
        return testsupport::activeWindow(m_display) == w && testsupport::sendKey(m_display, w, keysym, modifiers);
    }
    // Answers a box of the program's own with a key, as the user does with it in front.
    bool activate(quint32 window)
    {
        if (!testsupport::requestActivate(m_display, window))
            return false;
        const QDeadlineTimer deadline(kAppearMs);
        while (testsupport::activeWindow(m_display) != window && !deadline.hasExpired())
            QTest::qWait(50);
        return testsupport::activeWindow(m_display) == window;
    }
    bool answer(const testsupport::ManagedWindow &box, quint32 keysym)
    {
        return activate(box.id) && testsupport::sendKey(m_display, box.id, keysym);
    }
    // Text typed into a window in front, Shift held for capitals and "_".
    bool type(quint32 window, const QString &text)
    {
        for (const QChar ch : text) {
            const bool shifted = ch.isUpper() || ch == QLatin1Char('_');
            const quint32 keysym = ch == QLatin1Char('_') ? quint32('-') : quint32(ch.toLower().unicode());
            if (!testsupport::sendKey(m_display, window, keysym, shifted ? kShift : 0))
                return false;
        }
        return true;
    }
    bool kill()
    {
        return ::kill(pid_t(m_process.processId()), SIGKILL) == 0 && m_process.waitForFinished(10000)
            && m_process.exitStatus() == QProcess::CrashExit;
    }

private:
    QByteArray m_display;
    QProcess m_process;
    qint64 m_pid = 0;
    bool m_adopted = false;
    quint32 m_main = 0;
};

bool waitFor(const std::function<bool()> &done, int ms = kAppearMs)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

namespace {

// Markers in each recovery copy of the data folder.
QList<int> copiesIn(const QString &data)
{
    QList<int> out;
    for (const QString &name : QDir(data).entryList({QStringLiteral("autosave*.jorvedit")}, QDir::Files, QDir::Name))
        out.append(markersIn(data + QLatin1Char('/') + name));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class TestEditorRecovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void newestWorkSurvivesAKill_data();
    void newestWorkSurvivesAKill();
    void twoCrashedEditorsAreBothOffered();

private:
    std::optional<testsupport::ManagedScreen> m_screen;
};

void TestEditorRecovery::initTestCase()
{
    if (!testsupport::ManagedScreen::installed())
        QSKIP("Xvfb and openbox are needed");
    m_screen.emplace(QSize(1280, 800));
    QString why;
    QVERIFY2(m_screen->start(&why), qPrintable(why));
}

void TestEditorRecovery::cleanupTestCase()
{
    m_screen.reset();
}

void TestEditorRecovery::newestWorkSurvivesAKill_data()
{
    // How the project opens after the kill: a start without a file, the
    // file named (as a double-click and the studio's hand-over start it), a
    // start on the marketplace, and File > Open in an editor already running.
    QTest::addColumn<QString>("way");
    // What the user does in the first run, in order; each edit adds a marker
    // and is followed by a save or an autosave, so the newest work is on disk
    // when the kill comes.
    QTest::addColumn<QString>("steps");
    const char *const orders[][2] = {
        {"saved after an autosave", "save edit autosave edit save kill"},
        {"autosaved after a save", "save edit autosave kill"},
        {"autosaved twice after saves", "edit save edit autosave edit autosave kill"},
        {"saved twice over autosaves", "edit autosave save edit autosave edit save kill"},
        {"a save, then an autosave over it", "edit autosave edit save edit autosave kill"},
        {"only saves", "edit save edit save kill"},
    };
    for (const char *way : {"start", "file argument", "marketplace", "open dialog"})
        for (const auto &order : orders)
            QTest::addRow("%s, %s", way, order[0]) << QString::fromLatin1(way) << QString::fromLatin1(order[1]);
}

void TestEditorRecovery::newestWorkSurvivesAKill()
{
    QFETCH(QString, way);
    QFETCH(QString, steps);
    const QByteArray display = m_screen->display();
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const QString film = home.filePath(QStringLiteral("film.jorvedit"));
    const QString copy = data + QStringLiteral("/autosave.jorvedit");
    {
        QString why;
        QVERIFY2(editor::writeProjectFile(film, editor::Project(), why), qPrintable(why));
        QSettings ini(data + QStringLiteral("/editor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("keyboard/marker"), QStringLiteral("F8"));
    }
    QStringList arguments;
    if (way == QLatin1String("file argument"))
        arguments = {film};
    else if (way == QLatin1String("marketplace"))
        arguments = {QStringLiteral("--marketplace")};
    // File > Open comes in an editor that started before the crash.
    std::optional<Editor> running;

    int edits = 0;
    QString last;
    {
        Editor first(home, display, {film});
        QVERIFY2(first.main(), "the editor's window did not show");
        if (way == QLatin1String("open dialog")) {
            running.emplace(home, display, QStringList());
            QVERIFY2(running->main(), "the second editor's window did not show");
        }
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("edit")) {
                QVERIFY(first.press(kKeyF8));
                ++edits;
            } else if (step == QLatin1String("save")) {
                QVERIFY(first.press(kKeyS, kControl));
                QVERIFY2(waitFor([&] { return markersIn(film) == edits; }),
                         qPrintable(QStringLiteral("the file holds %1 markers of %2").arg(markersIn(film)).arg(edits)));
                last = step;
            } else if (step == QLatin1String("autosave")) {
                QVERIFY2(waitFor([&] { return markersIn(copy) == edits; }),
                         qPrintable(QStringLiteral("the copy holds %1 markers of %2").arg(markersIn(copy)).arg(edits)));
                last = step;
            } else {
                QCOMPARE(step, QStringLiteral("kill"));
                QVERIFY(first.kill());
            }
        }
    }
    // Only work newer than the file asks to be recovered.
    const bool offered = last == QLatin1String("autosave");

    std::optional<Editor> started;
    Editor &next = running ? *running : started.emplace(home, display, arguments);
    const quint32 main = next.main();
    QVERIFY2(main, "the editor's window did not show after the crash");
    if (running) {
        QVERIFY(next.press(kKeyO, kControl));
        std::optional<testsupport::ManagedWindow> dialog;
        QVERIFY2(waitFor([&] {
                     return (dialog = next.window(QRegularExpression(QStringLiteral("^Open project$")))).has_value();
                 }),
                 "File > Open showed no dialog");
        QVERIFY(next.activate(dialog->id));
        QVERIFY(next.type(dialog->id, film));
        QVERIFY(testsupport::sendKey(display, dialog->id, kReturn));
        QVERIFY(waitFor([&] { return !next.window(QRegularExpression(QStringLiteral("^Open project$"))); }));
    }

    if (offered) {
        QVERIFY2(waitFor([&] { return next.question().has_value(); }), "no recovery was offered");
        QVERIFY(next.answer(*next.question(), kKeyY));
        QVERIFY(waitFor([&] { return !next.question(); }));
        QVERIFY(next.press(kKeyS, kControl));
        QVERIFY(waitFor([&] { return markersIn(film) == edits; }));
    } else {
        // Waiting for what should not come: a slow start can only hide a fault, never fail a sound run.
        QVERIFY2(!waitFor([&] { return next.question().has_value(); }, kQuestionMs),
                 "a recovery copy no newer than the saved project was offered");
    }
    // The project is open, recovered or as its file holds it.
    if (offered || way == QLatin1String("file argument") || running) {
        const QRegularExpression opened(QStringLiteral("^film \u2014 JORV Editor$"));
        QVERIFY2(waitFor([&] { return next.window(opened).has_value(); }), "the project did not open");
    }
    QCOMPARE(markersIn(film), edits);
    // A project whose work is all saved closes without a question and leaves no copy.
    QVERIFY(testsupport::requestClose(display, main));
    QVERIFY(next.process().waitForFinished(kAppearMs));
    QCOMPARE(next.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(markersIn(film), edits);
    QVERIFY(copiesIn(data).isEmpty());
}

// Two editors open on one data folder, each on its own project, both killed:
// the editor started next brings each one's work back under its own project.
void TestEditorRecovery::twoCrashedEditorsAreBothOffered()
{
    const QByteArray display = m_screen->display();
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const QStringList films{home.filePath(QStringLiteral("one.jorvedit")), home.filePath(QStringLiteral("two.jorvedit"))};
    {
        QString why;
        for (const QString &film : films)
            QVERIFY2(editor::writeProjectFile(film, editor::Project(), why), qPrintable(why));
        QSettings ini(data + QStringLiteral("/editor.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("keyboard/marker"), QStringLiteral("F8"));
    }
    {
        Editor first(home, display, {films.at(0)});
        QVERIFY(first.main());
        Editor second(home, display, {films.at(1)});
        QVERIFY(second.main());
        // One marker in the first project, two in the second, autosaved and never saved.
        QVERIFY(first.press(kKeyF8));
        QVERIFY(second.press(kKeyF8));
        QVERIFY(second.press(kKeyF8));
        QVERIFY2(waitFor([&] { return copiesIn(data) == QList<int>({1, 2}); }), "each editor keeps a copy of its own");
        QVERIFY(first.kill());
        QVERIFY(second.kill());
    }
    QCOMPARE(markersIn(films.at(0)), 0);
    QCOMPARE(markersIn(films.at(1)), 0);

    // The editor started next offers the first copy, and hands the second to
    // an editor of its own, which offers it: each is saved where it came from.
    Editor next(home, display, QStringList());
    QVERIFY(next.main());
    QVERIFY2(waitFor([&] { return next.question().has_value(); }), "no recovery was offered");
    QVERIFY(next.answer(*next.question(), kKeyY));
    QVERIFY(waitFor([&] { return !next.question(); }));
    std::optional<testsupport::ManagedWindow> other;
    QVERIFY2(waitFor([&] {
                 for (const testsupport::ManagedWindow &w : testsupport::managedWindows(display))
                     if (w.pid && w.pid != next.process().processId() && kEditorTitle.match(w.name).hasMatch())
                         other = w;
                 return other.has_value();
             }),
             "the second copy was not offered");
    Editor handed(display, other->pid);
    QVERIFY(handed.main());
    QVERIFY2(waitFor([&] { return handed.question().has_value(); }), "the second editor offered no recovery");
    QVERIFY(handed.answer(*handed.question(), kKeyY));
    QVERIFY(waitFor([&] { return !handed.question(); }));
    for (Editor *e : {&next, &handed})
        QVERIFY(e->press(kKeyS, kControl));
    QVERIFY(waitFor([&] { return markersIn(films.at(0)) == 1 && markersIn(films.at(1)) == 2; }));
    for (Editor *e : {&next, &handed})
        QVERIFY(testsupport::requestClose(display, e->main()));
    QVERIFY(next.process().waitForFinished(kAppearMs));
    QVERIFY(waitFor([&] { return !handed.window(QRegularExpression(QStringLiteral("."))); }));
    QCOMPARE(markersIn(films.at(0)), 1);
    QCOMPARE(markersIn(films.at(1)), 2);
    QVERIFY(copiesIn(data).isEmpty());
}

QTEST_MAIN(TestEditorRecovery)
#include "tst_editorrecovery.moc"
