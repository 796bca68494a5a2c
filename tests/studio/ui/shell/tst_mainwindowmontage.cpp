// Recording for montage, its editor project and the films that come back.
#include "studio/app/database.h"
#include "studio/app/editorlink.h"
#include "studio/ui/links/editorlinkarea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/restartarea.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A file that can't be opened or parsed gives an empty object, so a missing project shows up as
// failed comparisons on empty values.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// One complete studio per test: data folder, database, main window and a script in place of the
// editor. Member order matters, because members are destroyed in reverse. The window goes first,
// while the database it points to, the list its message handler writes to and the folder all still
// exist.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    QString editorLog;
    QStringList told;
    std::unique_ptr<MainWindow> w;
    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // The colon in the scene name is deliberate: it can't stay in the file name, and a later
        // test expects "News_ Live".
        db.addSource(db.addScene(QStringLiteral("News: Live")), testsupport::solidLayer(Qt::red));
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        db.setSetting(QStringLiteral("output/height"), 240);
        db.setSetting(QStringLiteral("record/folder"), dir.subdir(QStringLiteral("rec")));
        db.setSetting(QStringLiteral("record/format"), QStringLiteral("mkv")); // montage files are mp4 whatever it says
        db.setSetting(QStringLiteral("record/kbps"), 800);
        w = std::make_unique<MainWindow>(&db);
        // The editor stand-in writes down what it was started with.
        editorLog = dir.filePath(QStringLiteral("editor.log"));
        const QString script = dir.filePath(QStringLiteral("editor.sh"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each argument goes on its own line and is appended, so a second start would leave extra
        // lines. The log exists only once the script has run, which lets tests take a missing file
        // as proof that no editor was started. Only %1 is filled in by arg(); the %s is left for
        // the shell's printf.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(editorLog).toUtf8());
        // Closing flushes the script to disk; a file still open for writing may also be refused
        // for execution.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        w->editorLink()->setEditorProgram(script);
        // Questions are answered with no, and messages are kept as "title|text" for the tests to
        // compare.
        w->restartArea()->setQuestionHandlers([](const QString &, const QString &) { return false; },
                                              [this](const QString &title, const QString &text) {
                                                  told << title + '|' + text;
                                              });
    }
    // Empty until the script has written its log, so it can be polled while the editor process is
    // starting.
    QString editorArguments() const
    {
        QFile f(editorLog);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

// Apart from the project document and the missing editor, the tests drive a real window: they
// record for a second or two, stop in different ways, and then look at the project file and the
// script's log.
class TestMainWindowMontage : public QObject
{
    Q_OBJECT
private slots:
    // A value inherited from the environment would suppress the start that one of the tests waits
    // for.
    void initTestCase() { qunsetenv("JORV_NO_EDITOR_LAUNCH"); }
    void projectDocument_data();
    void projectDocument();
    void stopWritesTheProjectAndStartsTheEditor();
    void sceneFromTheMenuAndNoLaunch();
    void closingWritesTheProjectWithoutTheEditor();
    void missingEditorIsNamed();
    void filmsArriveInOneScene();
};

// The fps column goes in and rate is what the project must carry: 0 is raised to 1, so 3 s gives 3
// frames. Length is in frames: 10 s at 30 gives 300, while 20 ms at 25 is half a frame and still
// counts as 1.
void TestMainWindowMontage::projectDocument_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("durationUs");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("length");
    QTest::newRow("10 s at 30") << 30 << qint64(10000000) << 30 << "300";
    QTest::newRow("shorter than a frame") << 25 << qint64(20000) << 25 << "1";
    QTest::newRow("rate 0") << 0 << qint64(3000000) << 1 << "3";
    QTest::newRow("rate 1") << 1 << qint64(3000000) << 1 << "3";
}

void TestMainWindowMontage::projectDocument()
{
    QFETCH(int, fps);
    QFETCH(qint64, durationUs);
    QFETCH(int, rate);
    QFETCH(QString, length);
    const QJsonObject project =
        montageProject(QStringLiteral("/srv/rec/2025-03-14_18-30-00 Air.mp4"), QStringLiteral("Air 2025-03-14 18-30"),
                       QSize(1280, 720), fps, durationUs);
    // Ids run through media, tracks, clips, link and sequence as 1 to 7, so nextId is 8. Both
    // clips share link 6, which ties picture and sound together. Durations and clip positions are
    // strings, while sizes, ids and rates are numbers. Key order doesn't matter, since parsed
    // objects are compared.
    const QString golden = QStringLiteral(R"({
        "app": "JORV Editor", "formatVersion": 1, "width": 1280, "height": 720, "fps": %1, "nextId": 8,
        "media": [{"id": 1, "path": "/srv/rec/2025-03-14_18-30-00 Air.mp4", "hasVideo": true, "hasAudio": true,
                   "still": false, "durationUs": "%2", "width": 1280, "height": 720, "fps": %1.0, "generator": "",
                   "title": "Air 2025-03-14 18-30"}],
        "tracks": [{"id": 2, "kind": "video"}, {"id": 3, "kind": "audio"}],
        "clips": [{"id": 4, "media": 1, "track": 2, "start": "0", "length": "%3", "in": "0", "link": 6},
                  {"id": 5, "media": 1, "track": 3, "start": "0", "length": "%3", "in": "0", "link": 6}],
        "markers": [], "sequenceId": 7, "sequenceName": "Air 2025-03-14 18-30"})")
                               .arg(rate)
                               .arg(durationUs)
                               .arg(length);
    QCOMPARE(project, QJsonDocument::fromJson(golden.toUtf8()).object());
    // isDouble() is true for any JSON number, whole ones included, and false for a string.
    QVERIFY(project.value("fps").isDouble());
}

void TestMainWindowMontage::stopWritesTheProjectAndStartsTheEditor()
{
    Studio s;
    s.w->sceneState()->selectRow(0);
    s.w->sceneState()->cutToRow(0);
    // Passing 0 gives a recording named "Air" and not after a scene.
    s.w->recordings()->startMontageRecording(0);
    QVERIFY(s.w->recordings()->montageRecording());
    QVERIFY(s.w->findChild<QPushButton *>(QStringLiteral("editorRecKey"))->text().startsWith(QStringLiteral("Stop ")));
    const QString path = s.w->recordings()->montagePath();
    QVERIFY(path.endsWith(QStringLiteral(" Air.mp4")));
    QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral("For montage"));
    QVERIFY(s.w->recordings()->montageTitle().startsWith(QStringLiteral("Air 20")));
    // Long enough for the duration check below, which wants more than 1.5 s.
    QTest::qWait(2000);
    QVERIFY(s.w->shortcuts()->runCommand(QStringLiteral("editorRec"))); // the key again: stop and edit
    QVERIFY(!s.w->recordings()->montageRecording());
    QCOMPARE(s.w->findChild<QPushButton *>(QStringLiteral("editorRecKey"))->text(),
             QStringLiteral("Record for montage"));

    const QString project = QFileInfo(path).absolutePath() + '/' + QFileInfo(path).completeBaseName() + ".jorvedit";
    QCOMPARE(s.w->recordings()->montageProjectPath(), project);
    // The editor is a separate process, so its log appears some time after the stop. An exact
    // match means one start with the project path as the only argument.
    QTRY_COMPARE_WITH_TIMEOUT(s.editorArguments(), project + '\n', 5000);
    const QJsonObject doc = readJson(project);
    const QJsonObject medium = doc.value("media").toArray().first().toObject();
    QCOMPARE(medium.value("path").toString(), path);
    // The width follows from the height of 240 set in the fixture: 240 * 16 / 9 is 426.67, stored
    // as 426.
    QCOMPARE(doc.value("width").toInt(), 426);
    QCOMPARE(doc.value("height").toInt(), 240);
    // The container's own duration.
    const QJsonObject probe = testsupport::probe(path);
    const double seconds = probe.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY(seconds > 1.5);
    // Both sides are cut to steps of 10 ms, so 2033333 us and 2.033333 s both become 203.
    QCOMPARE(medium.value("durationUs").toString().toLongLong() / 10000, qint64(seconds * 1e6) / 10000);
    // Frames at 30 per second with the remainder dropped: 2033333 us gives 60, not 61.
    QCOMPARE(doc.value("clips").toArray().first().toObject().value("length").toString().toLongLong(),
             medium.value("durationUs").toString().toLongLong() * 30 / 1000000);
}

void TestMainWindowMontage::sceneFromTheMenuAndNoLaunch()
{
    Studio s;
    QMenu *menu = s.w->editorLink()->montageMenu();
    QAction *scene = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("Scene: News: Live"))
            scene = a;
    QVERIFY(scene);
    scene->trigger();
    QVERIFY(s.w->recordings()->montageRecording());
    QVERIFY(s.w->recordings()->montagePath().endsWith(QStringLiteral(" News_ Live.mp4")));
    QVERIFY(s.w->recordings()->montageTitle().startsWith(QStringLiteral("News_ Live 20")));
    QTest::qWait(1200);
    // Set only around the stop and cleared before the next check, because a failing QVERIFY leaves
    // the function at once and would carry the variable into later tests.
    qputenv("JORV_NO_EDITOR_LAUNCH", "1");
    s.w->recordings()->stopMontageRecording(true);
    qunsetenv("JORV_NO_EDITOR_LAUNCH");
    QVERIFY(QFileInfo::exists(s.w->recordings()->montageProjectPath()));
    QVERIFY(s.w->recordings()->montageProjectPath().endsWith(QStringLiteral(" News_ Live.jorvedit")));
    // Gives a wrongly started script time to write its log before its absence is checked.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(s.editorLog));
}

void TestMainWindowMontage::closingWritesTheProjectWithoutTheEditor()
{
    Studio s;
    s.w->recordings()->startMontageRecording(0);
    const QString path = s.w->recordings()->montagePath();
    QTest::qWait(1200);
    // Destroys the window while it is still recording. The path was fetched beforehand, and the
    // project name is worked out from it, because the window can't be asked any more.
    s.w.reset();
    const QString project = QFileInfo(path).absolutePath() + '/' + QFileInfo(path).completeBaseName() + ".jorvedit";
    QVERIFY(QFileInfo::exists(project));
    QCOMPARE(readJson(project).value("sequenceName").toString().left(4), QStringLiteral("Air "));
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(s.editorLog));
}

void TestMainWindowMontage::missingEditorIsNamed()
{
    Studio s;
    s.w->editorLink()->setEditorProgram(s.dir.filePath(QStringLiteral("nowhere/JorvEditor")));
    QVERIFY(!s.w->editorLink()->openEditorProgram());
    // The message names the folder searched, not the program file. Comparing the whole list also
    // proves that it was shown just once.
    QCOMPARE(s.told,
             QStringList{QStringLiteral("JORV Editor|JORV Editor was not found in %1. Reinstall JORV Tremola "
                                        "to add it.")
                             .arg(s.dir.filePath(QStringLiteral("nowhere")))});
}

// The database settings editor/scene and editor/source remember where films go. The first film
// creates both, the second reuses them, and the third finds its stored scene missing.
void TestMainWindowMontage::filmsArriveInOneScene()
{
    Studio s;
    const int before = s.w->sceneState()->scenes().size();
    s.w->editorLink()->acceptMontage(QStringLiteral("First cut"), QStringLiteral("/inbox/first.mp4"));
    QCOMPARE(s.w->sceneState()->scenes().size(), before + 1);
    const Scene editor = s.w->sceneState()->scenes().last();
    QCOMPARE(editor.name, QStringLiteral("JORV Editor"));
    QCOMPARE(s.db.setting(QStringLiteral("editor/scene")).toLongLong(), editor.id);
    QCOMPARE(editor.sources.size(), 1);
    QCOMPARE(editor.sources[0].kind, int(SourceKind::VideoFile));
    QCOMPARE(editor.sources[0].rect, QRectF(0, 0, 1, 1));
    QCOMPARE(s.db.setting(QStringLiteral("editor/source")).toLongLong(), editor.sources[0].id);
    QCOMPARE(s.w->sceneState()->selectedScene()->id, editor.id);

    // The next one comes as the editor link announces it.
    EditorLink link(&s.db);
    s.w->editorLink()->attachEditorLink(&link);
    // The checks follow without running the event loop, so the film must be taken in during the
    // emit itself.
    emit link.montageArrived(QStringLiteral("Second cut"), QStringLiteral("/inbox/second.mp4"),
                             QDateTime::currentDateTime());
    QCOMPARE(s.w->sceneState()->scenes().size(), before + 1);
    const Scene again = s.w->sceneState()->scenes().last();
    // Still one source: the second film replaces the name and path of the first instead of adding
    // to the scene.
    QCOMPARE(again.sources.size(), 1);
    QCOMPARE(again.sources[0].name, QStringLiteral("Second cut"));
    QCOMPARE(again.sources[0].path, QStringLiteral("/inbox/second.mp4"));

    // A stored scene that is gone: a new scene and source.
    s.db.setSetting(QStringLiteral("editor/scene"), 999999);
    s.w->editorLink()->acceptMontage(QStringLiteral("Third"), QStringLiteral("/inbox/third.mp4"));
    // The earlier scene stays in the list, hence two more than at the start, and the setting now
    // points to the new one.
    QCOMPARE(s.w->sceneState()->scenes().size(), before + 2);
    QCOMPARE(s.db.setting(QStringLiteral("editor/scene")).toLongLong(), s.w->sceneState()->scenes().last().id);
}

QTEST_MAIN(TestMainWindowMontage)
#include "tst_mainwindowmontage.moc"
