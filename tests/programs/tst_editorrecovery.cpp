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
#include <list>
#include <optional>

#include <csignal>

namespace {

// X key symbols and modifier masks.
constexpr quint32 kKeyS = 's';
constexpr quint32 kKeyY = 'y';
constexpr quint32 kKeyF8 = 0xffc5;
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
    Editor(const testsupport::TempDataDir &home, const QByteArray &display, const QStringList &files)
        : m_display(display)
    {
        QProcessEnvironment e = testsupport::programEnvironment(home);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        e.insert(QStringLiteral("JORV_TEST_AUTOSAVE_MS"), QString::number(kAutosaveMs));
        m_process.setProcessEnvironment(e);
        m_process.start(QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
                        QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                                    QStringLiteral("--language"), QStringLiteral("en")}
                            + files);
        m_process.waitForStarted(10000);
    }
    ~Editor()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    QProcess &process() { return m_process; }

    std::optional<testsupport::ManagedWindow> window(const QRegularExpression &title, quint32 over = 0) const
    {
        for (const testsupport::ManagedWindow &w : testsupport::managedWindows(m_display))
            if (w.pid == m_process.processId() && w.viewable && title.match(w.name).hasMatch()
                && (!over || w.transientFor == over))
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
    bool kill()
    {
        return ::kill(pid_t(m_process.processId()), SIGKILL) == 0 && m_process.waitForFinished(10000)
            && m_process.exitStatus() == QProcess::CrashExit;
    }

private:
    QByteArray m_display;
    QProcess m_process;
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

class TestEditorRecovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void newestWorkSurvivesAKill_data();
    void newestWorkSurvivesAKill();
    void twoEditorsOnOneFolderKeepTheirOwnWork();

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
    // What the user does in the first run, in order; each edit adds a marker
    // and is followed by a save or an autosave, so the newest work is on disk
    // when the kill comes.
    QTest::addColumn<QString>("steps");
    QTest::newRow("saved after an autosave") << "save edit autosave edit save kill";
    QTest::newRow("autosaved after a save") << "save edit autosave kill";
    QTest::newRow("autosaved twice after saves") << "edit save edit autosave edit autosave kill";
    QTest::newRow("saved twice over autosaves") << "edit autosave save edit autosave edit save kill";
    QTest::newRow("a save, then an autosave over it") << "edit autosave edit save edit autosave kill";
    QTest::newRow("only saves") << "edit save edit save kill";
}

void TestEditorRecovery::newestWorkSurvivesAKill()
{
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

    int edits = 0;
    QString last;
    {
        Editor first(home, display, {film});
        QVERIFY2(first.main(), "the editor's window did not show");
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

    Editor next(home, display, {});
    const quint32 main = next.main();
    QVERIFY2(main, "the editor's window did not show after the crash");
    if (offered) {
        QVERIFY2(waitFor([&] { return next.question().has_value(); }), "no recovery was offered");
        QVERIFY(testsupport::sendKey(display, next.question()->id, kKeyY));
        QVERIFY(waitFor([&] { return !next.question(); }));
        QVERIFY(next.press(kKeyS, kControl));
        QVERIFY(waitFor([&] { return markersIn(film) == edits; }));
    } else {
        // Waiting for what should not come: a slow start can only hide a fault, never fail a sound run.
        QVERIFY2(!waitFor([&] { return next.question().has_value(); }, kQuestionMs),
                 "a recovery copy no newer than the saved project was offered");
    }
    QCOMPARE(markersIn(film), edits);
    // A project whose work is all saved closes without a question and leaves no copy.
    QVERIFY(testsupport::requestClose(display, main));
    QVERIFY(next.process().waitForFinished(kAppearMs));
    QCOMPARE(next.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(markersIn(film), edits);
    QVERIFY(!QFileInfo::exists(copy));
}

namespace {

// Markers in each recovery copy of the data folder.
QList<int> copiesIn(const QString &data)
{
    QList<int> out;
    for (const QString &name :
         QDir(data).entryList({QStringLiteral("autosave*.jorvedit")}, QDir::Files, QDir::Name))
        out.append(markersIn(data + QLatin1Char('/') + name));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Two editors open on one data folder, each on its own project, both killed:
// each one's work comes back, under its own project, to the editors started next.
void TestEditorRecovery::twoEditorsOnOneFolderKeepTheirOwnWork()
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

    // Each editor started next takes one copy back and saves it where it came
    // from: the first the first one's, as it took the first copy's place.
    std::list<Editor> next;
    for (int i = 0; i < 2; ++i) {
        Editor &e = next.emplace_back(home, display, QStringList());
        QVERIFY(e.main());
        QVERIFY2(waitFor([&] { return e.question().has_value(); }), "no recovery was offered");
        QVERIFY(testsupport::sendKey(display, e.question()->id, kKeyY));
        QVERIFY(waitFor([&] { return !e.question(); }));
        QVERIFY(e.press(kKeyS, kControl));
        QVERIFY(waitFor([&] { return markersIn(films.at(i)) == i + 1; }));
    }
    QCOMPARE(markersIn(films.at(0)), 1);
    QCOMPARE(markersIn(films.at(1)), 2);
    for (Editor &e : next) {
        QVERIFY(testsupport::requestClose(display, e.main()));
        QVERIFY(e.process().waitForFinished(kAppearMs));
    }
    QVERIFY(copiesIn(data).isEmpty());
}

QTEST_MAIN(TestEditorRecovery)
#include "tst_editorrecovery.moc"
