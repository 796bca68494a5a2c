// The real editor on a private screen under a window manager, edited with
// its keys and ended by SIGKILL between its autosaves and saves: at the next
// start, and after a save, the project file holds the newest work, and a
// recovery copy older than the file is never offered in its place.
#include "editor/model/document.h"
#include "tests/support/editorondisplay.h"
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

using namespace testsupport;

namespace {

// A question that the start-up would ask shows within this after the window.
constexpr int kQuestionMs = 4000;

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
