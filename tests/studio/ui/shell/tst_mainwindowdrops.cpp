// Sources added by kind, files dropped on the main window, the logo over
// Program, and the simulated pointer input of the test switches: the file
// drop, the monitor drag and the divider drags.
#include "studio/app/database.h"
#include "studio/graphics/titles/titlelook.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/widgets/sourcelooks.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>

namespace {

// Notes every mouse event a widget receives.
class MouseLog : public QObject
{
public:
    // Holds copies of the values, not the event pointer, because an event is gone once its
    // delivery ends while the test reads the log much later.
    struct Entry
    {
        QEvent::Type type;
        QPointF at;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    // In order of arrival, so an index is a position in the drag. A test that logs a second drag
    // clears the list first.
    QList<Entry> entries;
    // Works once installed with installEventFilter on the widget to watch. It sees an event before
    // the widget does and returns false in every case, so the widget still handles the input as
    // usual.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove
            || e->type() == QEvent::MouseButtonRelease) {
            // The cast relies on the type check above it: press, move and release events arrive as
            // QMouseEvent, other event types need not.
            auto *m = static_cast<QMouseEvent *>(e);
            entries.append({e->type(), m->position(), m->buttons(), m->modifiers()});
        }
        return false;
    }
};

} // namespace

// Each test builds its own temporary folder, database and, after them, window. Locals are
// destroyed in reverse order, so the window goes while its database still exists, and the folder
// goes last. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row.
class TestMainWindowDrops : public QObject
{
    Q_OBJECT
private slots:
    void droppedFilesBecomeSources();
    void dropSuffixes_data();
    void dropSuffixes();
    void mixedDropAddsOnlyWhatIsKnown();
    void dropOnAStudioWithoutAScene_data();
    void dropOnAStudioWithoutAScene();
    void sourcesByKind_data();
    void sourcesByKind();
    void soundFilesSixAtOnce();
    void sceneSourcesNeedAnotherScene();
    void logoKeepsItsAspect_data();
    void logoKeepsItsAspect();
    void textIsRefused();
    void monitorDragIsPressEightMovesRelease();
    void dividersMove();
};

void TestMainWindowDrops::droppedFilesBecomeSources()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("Studio"));
    // The suffix is in capitals on purpose: the drop must still be taken as an image, and the
    // source name loses the suffix, giving "Logo".
    const QString picture = dir.filePath(QStringLiteral("Logo.PNG"));
    QImage(16, 16, QImage::Format_RGB32).save(picture, "PNG");
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, so zero bytes remain. That is what the reason "the file is empty" further down
    // depends on.
    QFile(pdf).open(QIODevice::WriteOnly);
    const QString film = dir.filePath(QStringLiteral("clip.mkv"));
    QFile(film).open(QIODevice::WriteOnly);
    MainWindow w(&db);
    // Dropped files go to the selected scene, so a row has to be selected before the drops.
    w.sceneState()->selectRow(0);
    simulateFileDrop(&w, picture);
    simulateFileDrop(&w, film);
    // This is a copy of the list taken after two drops. It does not follow later changes, which is
    // why the count after the third drop is read from the scene state again.
    QList<Source> sources = w.sceneState()->scenes().first().sources;
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources[0].kind, int(SourceKind::Image));
    QCOMPARE(sources[0].name, QStringLiteral("Logo"));
    QVERIFY(sources[0].path != picture); // copied into the media folder
    QVERIFY(QFileInfo::exists(sources[0].path));
    QCOMPARE(sources[1].kind, int(SourceKind::VideoFile));
    QCOMPARE(sources[1].rect, QRectF(0, 0, 1, 1));
    QVERIFY(sources[1].visible);

    // A picture and a PDF together: the picture is added, the PDF named.
    w.content()->addDroppedFiles(
        {QUrl::fromLocalFile(picture), QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(dir.path())});
    // Two sources from before plus one: the same picture dropped a second time becomes another
    // source instead of being merged with the first.
    QCOMPARE(w.sceneState()->scenes().first().sources.size(), 3);
    // The refused items appear in drop order, each with its reason in brackets. The folder is
    // named by the last part of its path, which differs from run to run and is therefore filled in
    // here.
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Only pictures and videos can be added: notes.pdf (the file is empty), %1 (a folder)")
                 .arg(QFileInfo(dir.path()).fileName()));
}

void TestMainWindowDrops::dropSuffixes_data()
{
    // The values streamed into a row must follow the order and the types of these columns; QFETCH
    // then finds them by column name.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind"); // -1: refused
    QTest::newRow("CLIP.MP4") << "CLIP.MP4" << int(SourceKind::VideoFile);
    QTest::newRow("webm is a video") << "a.webm" << int(SourceKind::VideoFile);
    QTest::newRow("mov is a video") << "a.mov" << int(SourceKind::VideoFile);
    QTest::newRow("ts") << "a.ts" << int(SourceKind::VideoFile);
    // The file behind this row holds a single byte, as do the others, and is still expected to be
    // taken as a picture, so a damaged picture with this suffix is not turned away at the drop.
    QTest::newRow("jpeg") << "a.jpeg" << int(SourceKind::Image);
    QTest::newRow("bmp") << "a.bmp" << int(SourceKind::Image);
    QTest::newRow("wav") << "a.wav" << int(SourceKind::SoundFile);
    QTest::newRow("WMA") << "a.WMA" << int(SourceKind::SoundFile);
    QTest::newRow("flac") << "a.flac" << int(SourceKind::SoundFile);
    QTest::newRow("gif refused") << "a.gif" << -1;
    QTest::newRow("apng refused") << "a.apng" << -1;
    QTest::newRow("no suffix") << "README" << -1;
}

void TestMainWindowDrops::dropSuffixes()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("Studio"));
    const QString path = dir.filePath(file);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One byte keeps the file from being empty, so a refusal here has to come from something other
    // than the zero-length case.
    f.write("x");
    // Closing writes out the buffered byte, so the window finds it on disk when the file is
    // dropped.
    f.close();
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    w.content()->addDroppedFiles({QUrl::fromLocalFile(path)});
    const QList<Source> sources = w.sceneState()->scenes().first().sources;
    // Refused rows end inside this branch; the checks below index the first source, which does not
    // exist for them.
    if (kind < 0) {
        QCOMPARE(sources.size(), 0);
        // Named with why: one byte is no picture, film or sound.
        const QString said = w.statusBar()->currentMessage();
        // The text between the brackets is left open: the test fixes the file name and that some
        // reason follows, not its wording.
        QVERIFY2(said.startsWith(QStringLiteral("Only pictures and videos can be added: %1 (").arg(file))
                     && said.endsWith(QLatin1Char(')')),
                 qPrintable(said));
        return;
    }
    QCOMPARE(sources.size(), 1);
    QCOMPARE(sources[0].kind, kind);
    // The name is everything before the last dot, so CLIP.MP4 gives "CLIP" with its capitals kept.
    QCOMPARE(sources[0].name, QFileInfo(file).completeBaseName());
    // Only pictures are copied into the media folder.
    QCOMPARE(sources[0].path == path, kind != int(SourceKind::Image));
}

// A folder is refused even with a video's suffix; the refused are named in
// drop order and the known files still come in.
void TestMainWindowDrops::mixedDropAddsOnlyWhatIsKnown()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("Studio"));
    QList<QUrl> urls;
    // Accepted and refused names alternate, so a refusal in the middle must not stop the files
    // after it: a.mp4 and c.wav come in, b.gif and trip.mov do not.
    for (const char *name : {"a.mp4", "b.gif", "trip.mov", "c.wav"}) {
        const QString path = dir.filePath(QLatin1String(name));
        if (QLatin1String(name) == QLatin1String("trip.mov")) {
            // Makes a directory whose name looks like a video, the case where going by the suffix
            // alone would give the wrong answer.
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        urls.append(QUrl::fromLocalFile(path));
    }
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    w.content()->addDroppedFiles(urls);
    const QList<Source> sources = w.sceneState()->scenes().first().sources;
    QStringList names;
    for (const Source &source : sources)
        names << source.name;
    // The two names are looked up without regard to position, so this test does not fix the order
    // in which a mixed drop adds its sources.
    QCOMPARE(names.size(), 2);
    QVERIFY(names.contains(QStringLiteral("a")) && names.contains(QStringLiteral("c")));
    const QString said = w.statusBar()->currentMessage();
    QVERIFY2(said.startsWith(QStringLiteral("Only pictures and videos can be added: b.gif ("))
                 && said.endsWith(QStringLiteral("), trip.mov (a folder)")),
             qPrintable(said));
}

void TestMainWindowDrops::dropOnAStudioWithoutAScene_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("form"); // as the media maker makes it; empty: an empty file
    QTest::addColumn<int>("kind");     // -1: refused
    QTest::newRow("a picture") << "Logo.png"
                               << "png" << int(SourceKind::Image);
    QTest::newRow("a film") << "Opening.mts"
                            << "mts" << int(SourceKind::VideoFile);
    QTest::newRow("a sound") << "Jingle.wav"
                             << "wav" << int(SourceKind::SoundFile);
    // The null string in the form column counts as empty, which makes the test create a zero-byte
    // file instead of asking for real media.
    QTest::newRow("nothing it can show") << "notes.pdf" << QString() << -1;
}

// The first file a studio without scenes takes makes its scene; what it
// refuses is named, and no empty scene is left behind.
void TestMainWindowDrops::dropOnAStudioWithoutAScene()
{
    QFETCH(QString, file);
    QFETCH(QString, form);
    QFETCH(int, kind);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString path = dir.filePath(file);
    if (form.isEmpty())
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    else
        QVERIFY(testsupport::makeMediaForm(path, form));
    MainWindow w(&db);
    // No scene was added to the database above, and this confirms that the window does not make
    // one by itself at start. Without it, the single scene found later would prove nothing about
    // the drop.
    QVERIFY(w.sceneState()->scenes().isEmpty());
    w.content()->addDroppedFiles({QUrl::fromLocalFile(path)});
    // Read straight after the drop and kept, because the take further down may put another message
    // in the status bar before the text is compared.
    const QString said = w.statusBar()->currentMessage();
    // Loaded from the database, so this shows the scene was stored; the window's own list is
    // compared separately below.
    const QList<Scene> scenes = db.loadScenes();
    if (kind < 0) {
        QVERIFY(scenes.isEmpty());
        QVERIFY2(said.startsWith(QStringLiteral("Only pictures and videos can be added: %1 (").arg(file)),
                 qPrintable(said));
        return;
    }
    // The new scene and its one source share this name: Opening.mts gives a scene "Opening"
    // holding a source "Opening".
    const QString name = QFileInfo(file).completeBaseName();
    QCOMPARE(scenes.size(), 1);
    QCOMPARE(scenes.first().name, name);
    QCOMPARE(scenes.first().sources.size(), 1);
    QCOMPARE(scenes.first().sources.first().kind, kind);
    QCOMPARE(w.sceneState()->scenes().size(), 1);
    // The scene made for the drop waits in Preview: nothing goes on air by itself.
    QCOMPARE(w.sceneState()->selectedScene()->name, name);
    // Zero stands for no scene on Program. After the take the same call must return the id of the
    // new scene.
    QCOMPARE(w.sceneState()->programSceneId(), 0);
    // It goes on air by the operator's take, from black.
    QVERIFY(w.sceneState()->canTake(name));
    w.sceneState()->endTake(true);
    QCOMPARE(w.sceneState()->programSceneId(), scenes.first().id);
    QCOMPARE(said, QStringLiteral("The studio had no scene: the scene %1 was made for what was dropped.").arg(name));
}

void TestMainWindowDrops::sourcesByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer"); // the file or folder chosen; empty cancels
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    // The pattern is anchored at both ends, so an empty one accepts nothing but an empty path, and
    // characters such as | or a dot need escaping to be taken literally.
    QTest::addColumn<QString>("path"); // a regular expression over the whole path
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QColor>("color");

    const QRectF whole(0, 0, 1, 1);
    const QColor white(Qt::white);
    // Built like the look a new name title is expected to have. Its key() is the expected path,
    // escaped below because the key is plain text and not a pattern.
    TitleLook title;
    title.name = QStringLiteral("Name Surname");
    title.title = QStringLiteral("Title or position");
    QTest::newRow("test pattern") << 0 << "" << 1 << "New source"
                                  << ""
                                  << "" << whole << white;
    QTest::newRow("text") << 2 << "" << 1 << "New source"
                          << ""
                          << "Text" << QRectF(0.1, 0.4, 0.8, 0.2) << white;
    // The stored copy keeps the base name and gains a dash and ten hex digits, for example
    // Logo-0123456789.png.
    QTest::newRow("image") << 3 << "Logo.png" << 1 << "Logo"
                           << ".*/media/Logo-[0-9a-f]{10}\\.png"
                           << "" << whole << white;
    // With a count of 0 the test returns before it reads the name, path, text, rectangle or
    // colour, so those columns are just fillers here.
    QTest::newRow("image cancelled") << 3 << "" << 0 << ""
                                     << ""
                                     << "" << whole << white;
    // The expected device is the second one the test's lister returns, the entry with the extra
    // true, so the choice follows that mark and not the list order.
    QTest::newRow("camera") << 4 << "" << 1 << "New source"
                            << "cam-default"
                            << "" << whole << white;
    QTest::newRow("video file") << 6 << "clip.mkv" << 1 << "clip"
                                << ".*/clip\\.mkv"
                                << "" << whole << white;
    QTest::newRow("IP camera") << 7 << "" << 1 << "IP camera"
                               << ""
                               << "" << whole << white;
    QTest::newRow("browser") << 8 << "" << 1 << "Browser"
                             << ""
                             << "" << whole << white;
    QTest::newRow("clock") << 10 << "" << 1 << "Clock"
                           << ""
                           << "HH:mm" << QRectF(0.86, 0.04, 0.11, 0.07) << QColor(0, 0, 0, 170);
    QTest::newRow("slideshow") << 13 << "pictures" << 1 << "pictures"
                               << ".*/pictures"
                               << "5" << whole << white;
    QTest::newRow("name title") << 14 << "" << 1 << "Name title" << QRegularExpression::escape(title.key())
                                << "Name Surname\nTitle or position" << QRectF(0.05, 0.77, 0.9, 0.13)
                                << QColor(214, 31, 44);
    QTest::newRow("subtitles") << 16 << "" << 1 << "Subtitles"
                               << "sub\\|0\\|5\\|bottom\\|7\\|#ffffff"
                               << "" << whole << white;
    QTest::newRow("weather") << 18 << "" << 1 << "Weather"
                             << "\\{.*\\}"
                             << "" << whole << white;
    // The height is 0.1 * 16 / 9, which makes the code square on a 16:9 picture: at 1920x1080 the
    // width is 192 pixels and 0.1778 * 1080 is 192 as well.
    QTest::newRow("QR code") << 24 << "" << 1 << "QR code"
                             << ""
                             << "https://example.org" << QRectF(0.87, 0.72, 0.1, 0.17777777777777778)
                             << QColor(Qt::black);
    QTest::newRow("scene microphone") << 26 << "" << 1
                                      << "New source"
                                      << ""
                                      << "" << whole << white;
}

void TestMainWindowDrops::sourcesByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("Studio"));
    // Stays a null string for an empty answer, which is how the replaced dialogs below report a
    // cancel.
    const QString chosen = answer.isEmpty() ? QString() : dir.filePath(answer);
    // The slideshow row needs a real folder. The other answers get PNG data whatever their suffix,
    // so clip.mkv holds a picture too: the kind comes from the request, not from the contents.
    if (answer == QLatin1String("pictures"))
        QVERIFY(QDir().mkpath(chosen));
    else if (!answer.isEmpty())
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(chosen, "PNG"));
    MainWindow w(&db);
    QStringList asked;
    // Stand in for the real dialogs, which would wait for a user. They capture the local variables
    // by reference and must be set before addSource, which asks through them.
    ContentArea::ContentDialogs d;
    d.openFile = [&](const QString &title, const QString &filter) {
        asked << title + " " + filter;
        return chosen;
    };
    d.folder = [&](const QString &title) {
        asked << title;
        return chosen;
    };
    w.content()->setContentDialogs(d);
    w.content()->setVideoInputLister([] {
        return QList<ContentArea::VideoInputEntry>{{QStringLiteral("cam-other"), QStringLiteral("USB")},
                                                  {QStringLiteral("cam-default"), QStringLiteral("Webcam"), true}};
    });
    w.sceneState()->selectRow(0);
    w.content()->addSource(kind);
    const QList<Source> sources = w.sceneState()->scenes().first().sources;
    // QTEST compares with the named column of the current row. The cast matches the column's int,
    // since both sides need the same type.
    QTEST(int(sources.size()), "count");
    // The sources window must open when something was added and stay closed after a cancel.
    QCOMPARE(w.sourcesWindow()->isVisible(), !sources.isEmpty());
    // Comparing the whole list also shows that the dialog was opened exactly once.
    if (kind == int(SourceKind::Image))
        QCOMPARE(asked,
                 QStringList{"Choose file Images and animations (*.png *.jpg *.jpeg *.bmp *.gif *.apng *.mov "
                             "*.webm)"});
    if (sources.isEmpty())
        return;
    const Source &s = sources.first();
    QCOMPARE(s.kind, kind);
    QTEST(s.name, "name");
    QFETCH(QString, path);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(path)).match(s.path).hasMatch(),
             qPrintable(s.path));
    QTEST(s.text, "text");
    QTEST(s.rect, "rect");
    QTEST(s.color, "color");
    QVERIFY(s.visible);
    if (kind == int(SourceKind::Subtitles))
        QCOMPARE(s.fontPct, 5.0);
    // The pattern in the table only looks for braces. Reading the board and writing it again must
    // give the identical string, which shows that the path holds complete JSON in the form the
    // class itself writes.
    if (kind == int(SourceKind::Weather))
        QCOMPARE(WeatherBoard::fromJson(s.path).toJson(), s.path);
}

void TestMainWindowDrops::soundFilesSixAtOnce()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("Studio"));
    MainWindow w(&db);
    QStringList files;
    // The names run from 7 down to 1, so any sorting of the selection would show up in the
    // comparison below. The files are not created: the dialog route takes the paths without them.
    for (int i = 7; i >= 1; --i)
        files << dir.filePath(QStringLiteral("track %1.wav").arg(i));
    ContentArea::ContentDialogs d;
    // The title is part of the check: under any other title the list comes back empty and the
    // count of 6 fails.
    d.openFiles = [&](const QString &title, const QString &) {
        return title == QLatin1String("Choose up to 6 sound files") ? files : QStringList();
    };
    w.content()->setContentDialogs(d);
    w.sceneState()->selectRow(0);
    w.content()->addSource(int(SourceKind::SoundFile));
    const QList<Source> sources = w.sceneState()->scenes().first().sources;
    QCOMPARE(sources.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(sources[i].kind, int(SourceKind::SoundFile));
        QCOMPARE(sources[i].path, files[i]); // the dialog's order
        // Index 0 is "track 7" and index 5 is "track 2"; "track 1", the seventh, is the one left
        // out.
        QCOMPARE(sources[i].name, QStringLiteral("track %1").arg(7 - i));
    }
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Only the first 6 sound files were added."));
}

void TestMainWindowDrops::sceneSourcesNeedAnotherScene()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("Only"));
    MainWindow w(&db);
    QStringList told;
    ContentArea::ContentDialogs d;
    // Collects title and text in place of a message box that would block the test.
    d.message = [&](bool, const QString &title, const QString &text) { told << title + ": " + text; };
    w.content()->setContentDialogs(d);
    w.sceneState()->selectRow(0);
    w.content()->addSource(int(SourceKind::SceneInScene));
    w.content()->addSourcePreset(QStringLiteral("multiscene"));
    QCOMPARE(w.sceneState()->scenes().first().sources.size(), 0);
    // Two equal entries, one for the plain source and one for the preset: both routes refuse with
    // the same words.
    QCOMPARE(told, QStringList(2, QStringLiteral("Scene: Make another scene first: this one cannot show itself.")));

    // Six scenes: a plain scene source shows the first other one, the multi-scene the first four.
    QList<qint64> ids{w.sceneState()->scenes().first().id};
    for (int i = 1; i < 6; ++i)
        ids << db.addScene(QStringLiteral("Scene %1").arg(i));
    // The new scenes went straight into the database, so the window has to reload before row 2 can
    // be selected.
    w.sceneState()->reloadScenes();
    w.sceneState()->selectRow(2);
    w.content()->addSource(int(SourceKind::SceneInScene));
    w.content()->addSourcePreset(QStringLiteral("multiscene"));
    const QList<Source> sources = w.sceneState()->scenes().at(2).sources;
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources[0].name, QStringLiteral("Only"));
    QCOMPARE(sources[0].path, QString::number(ids[0]));
    QCOMPARE(sources[1].name, QStringLiteral("Multi-Scene"));
    // The selected scene is ids[2], so it is skipped, and the first four of the rest are 0, 1, 3
    // and 4. ids[5] is left over because the preset stops at four.
    QCOMPARE(sources[1].path, QStringLiteral("%1,%2,%3,%4").arg(ids[0]).arg(ids[1]).arg(ids[3]).arg(ids[4]));
    // The request lasts only for the preset.
    w.content()->addSource(int(SourceKind::SceneInScene));
    QCOMPARE(w.sceneState()->scenes().at(2).sources.last().name, QStringLiteral("Only"));
}

void TestMainWindowDrops::logoKeepsItsAspect_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("height");
    // The height is a share of the picture's height, hence the factor 16 / 9. At 1920x1080 the
    // width 0.14 is 268.8 pixels; a 2:1 logo needs 134.4, and 134.4 / 1080 is 0.1244.
    QTest::newRow("1000x500") << QSize(1000, 500) << 0.14 * 16 / 9 * 0.5;
    QTest::newRow("square") << QSize(64, 64) << 0.14 * 16 / 9;
    // A default QSize is invalid, which tells the test to write an empty file in place of a
    // picture.
    QTest::newRow("unreadable") << QSize() << 0.0;
}

void TestMainWindowDrops::logoKeepsItsAspect()
{
    QFETCH(QSize, size);
    QFETCH(double, height);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("Studio"));
    const QString path = dir.filePath(QStringLiteral("Station.png"));
    if (size.isValid())
        QVERIFY(QImage(size, QImage::Format_RGB32).save(path, "PNG"));
    else
        QFile(path).open(QIODevice::WriteOnly);
    MainWindow w(&db);
    w.overlays()->addLogo(path);
    if (!size.isValid()) {
        QVERIFY(w.overlays()->overlaySources().isEmpty());
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("This picture could not be opened: %1").arg(path));
        return;
    }
    QCOMPARE(w.overlays()->overlaySources().size(), 1);
    const Source logo = w.overlays()->overlaySources().first();
    QCOMPARE(logo.kind, int(SourceKind::Image));
    QCOMPARE(logo.name, QStringLiteral("Station"));
    QVERIFY(logo.path.startsWith(db.mediaFolder()));
    // 0.84 + 0.14 leaves 0.02 free on the right. The top offset is 0.02 * 16 / 9, so at 1920x1080
    // both margins are 38.4 pixels.
    QCOMPARE(logo.rect.x(), 0.84);
    QVERIFY(qAbs(logo.rect.y() - 0.035555555555555556) < 1e-12);
    QCOMPARE(logo.rect.width(), 0.14);
    QVERIFY(qAbs(logo.rect.height() - height) < 1e-12);
    // The overlay list shows the new logo selected, and the list was stored.
    QCOMPARE(w.overlays()->overlayList()->currentRow(), 0);
    // Looks in the stored setting and not in the window, so a logo that was only shown but not
    // saved would fail here.
    QVERIFY(db.setting(QStringLiteral("overlay/sources")).toString().contains(QStringLiteral("Station")));
}

void TestMainWindowDrops::textIsRefused()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Studio"));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
    // Cleared beforehand, so the flag can be set afterwards only if something handling the event
    // accepted it.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&w, &enter);
    QVERIFY(!enter.isAccepted());
    // Nothing selected: a drop adds nothing and says nothing.
    w.sceneState()->selectRow(-1);
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    QImage(8, 8, QImage::Format_RGB32).save(picture, "PNG");
    w.content()->addDroppedFiles({QUrl::fromLocalFile(picture)});
    QCOMPARE(w.sceneState()->scenes().first().sources.size(), 0);
}

void TestMainWindowDrops::monitorDragIsPressEightMovesRelease()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    w.resize(1600, 900);
    w.show();
    // The drag positions are worked out from the monitor's picture rectangle, which needs the
    // window shown and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PreviewWidget *program = w.monitorNamed(QStringLiteral("program"));
    // A name that fits no monitor falls back to the Preview monitor instead of giving null.
    QCOMPARE(w.monitorNamed(QStringLiteral("anything")), w.previewMonitor());
    MouseLog log;
    // The filter is on the Program monitor itself, so logged positions are in that widget's
    // coordinates. The log is destroyed before the window, and Qt then drops it from the widget's
    // filters.
    program->installEventFilter(&log);
    // Start and end are the same point, so all ten events must land on the centre; the last
    // argument asks for Shift to be held.
    simulateMonitorDrag(program, QPointF(0.5, 0.5), QPointF(0.5, 0.5), true);
    // One press, eight moves and one release.
    QCOMPARE(log.entries.size(), 10);
    // The fractions count within the picture and not the whole widget, so any bars around the
    // picture have to be left out of the expected point.
    const QRectF picture = program->pictureRect();
    const QPointF centre(picture.left() + picture.width() * 0.5, picture.top() + picture.height() * 0.5);
    QCOMPARE(log.entries.first().type, QEvent::MouseButtonPress);
    QCOMPARE(log.entries.last().type, QEvent::MouseButtonRelease);
    // buttons() gives the state after the event, so the release already reports none held.
    QCOMPARE(log.entries.last().buttons, Qt::NoButton);
    for (const auto &e : log.entries) {
        QCOMPARE(e.at, centre);
        QCOMPARE(e.modifiers, Qt::ShiftModifier);
    }
    log.entries.clear();
    simulateMonitorDrag(program, QPointF(0, 0), QPointF(1, 0.5), false);
    // Index 0 is the press, so index 4 is the fourth of eight moves, halfway along: from (0, 0) to
    // (1, 0.5) that is (0.5, 0.25).
    QCOMPARE(log.entries[4].at,
             QPointF(picture.left() + picture.width() * 0.5, picture.top() + picture.height() * 0.25));
    QCOMPARE(log.entries[4].buttons, Qt::LeftButton);
    QCOMPARE(log.entries[4].modifiers, Qt::NoModifier);
}

void TestMainWindowDrops::dividersMove()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    w.resize(1800, 1000);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSplitter *monitors = w.splitter(QStringLiteral("monitors5"));
    QVERIFY(monitors);
    // Taken after the window is exposed, because the splitter has its real sizes only once it is
    // laid out. The list is a copy, so the drag does not change it.
    const QList<int> before = monitors->sizes();
    w.workspace()->dragDividers();
    const QList<int> after = monitors->sizes();
    // Checks the direction of the move, not its distance, since the pixels gained depend on the
    // layout; a failure prints both sizes.
    QVERIFY2(after[0] > before[0], qPrintable(QStringLiteral("%1 -> %2").arg(before[0]).arg(after[0])));
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindowDrops)
#include "tst_mainwindowdrops.moc"
