// Films from JORV Editor arriving in the real studio's inbox while it is on
// air, as the editor writes them (the film as ".part", renamed when done, then
// its sidecar), sent by the editor itself, or whole, cut short, or still being
// written under their own name. Program's recording is read back: it shows
// what was there before the film arrived (nothing, in a studio without
// scenes), whatever the film and wherever its scene is; the studio's saved
// scenes show where a whole film went; one cut short is never taken.
#include "common/montagesidecar.h"
#include "studio/app/database.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

constexpr int kWaitMs = 60000;
// Each two of these four colours lie at least 180 apart in some channel, so near() with its limit
// of 60 cannot take one for another, even after the encodings shift them a little.
const QColor kOnAirFilm(220, 30, 30);
const QColor kStudio(230, 210, 20);
const QColor kArriving(20, 40, 220);
const QColor kNothing(Qt::black);
const QPoint kCentre(160, 90);

// Each channel must differ by less than 60; one channel that is off is enough to tell two colours
// apart.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60
        && std::abs(a.blue() - b.blue()) < 60;
}

// One flat colour at 320 × 180 and 25 pictures a second, so a single pixel tells which film is
// showing. An existing file is overwritten.
bool makeFilm(const QString &path, const QColor &colour, int seconds)
{
    return testsupport::runFfmpeg({QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("color=c=%1:s=320x180:r=25:d=%2").arg(colour.name()).arg(seconds),
                                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                   QStringLiteral("yuv420p"), path});
}

// True only when the file opened and took every byte. It is closed on return, so the caller can
// rename it or append to it next.
bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    return f.open(mode) && f.write(bytes) == bytes.size();
}

// Describes a film made by makeFilm: the size is fixed to its 320 × 180, and the title is the file
// name without its last suffix, "montage" for "montage.mp4".
QByteArray sidecarOf(const QString &file, int seconds, const QDateTime &created)
{
    MontageSidecar s;
    s.title = QFileInfo(file).completeBaseName();
    s.file = file;
    s.duration = seconds;
    s.width = 320;
    s.height = 180;
    s.created = created;
    return s.toBytes();
}

// Checks the condition first, so one that already holds costs no wait, and once more after each
// sleep before giving up. The limit is passed through boundUnderLoad here; callers give the plain
// figure.
bool waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(testsupport::boundUnderLoad(ms));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The scenes (by name) that hold a layer playing this file, as the studio saved them.
QStringList scenesPlaying(const QString &dataFolder, const QString &file)
{
    Database db;
    // A database that cannot be opened gives a made-up name and not an empty list, so the check
    // that a cut film is in no scene fails instead of passing.
    if (!db.open(dataFolder, nullptr))
        return {QStringLiteral("(unreadable)")};
    QStringList names;
    for (const Scene &scene : db.loadScenes())
        for (const Source &s : scene.sources)
            if (QFileInfo(s.path).canonicalFilePath() == QFileInfo(file).canonicalFilePath())
                names.append(scene.name);
    return names;
}

QStringList studioArgs(const testsupport::TempDataDir &home, const QStringList &more)
{
    return QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))} + more;
}

} // namespace

class TestStudioEditorFilms : public QObject
{
    Q_OBJECT
private slots:
    void programStaysAsItWas_data();
    void programStaysAsItWas();
    void oldFilmsAreAnnouncedOncePerInbox();
};

void TestStudioEditorFilms::programStaysAsItWas_data()
{
    // Where the "JORV Editor" scene is: program, preview, absent; none: the studio has no scene at all.
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("film"); // whole, truncated, growing; sent: by the editor's --send
    QTest::addColumn<bool>("taken");
    const QStringList scenes{QStringLiteral("program"), QStringLiteral("preview"), QStringLiteral("absent")};
    // Nine rows: each place of the scene with each state of the film. A growing film counts as
    // taken because its missing part is written later in the test.
    for (const QString &scene : scenes)
        for (const QString &film : {QStringLiteral("whole"), QStringLiteral("truncated"), QStringLiteral("growing")})
            QTest::addRow("scene on %s, film %s", qPrintable(scene), qPrintable(film))
                << scene << film << (film != QLatin1String("truncated"));
    // The first scene of a new studio, a film's, waits in Preview: Program stays empty.
    QTest::addRow("no scene, film sent by the editor") << QStringLiteral("none") << QStringLiteral("sent") << true;
    QTest::addRow("no scene, film truncated") << QStringLiteral("none") << QStringLiteral("truncated") << false;
}

// Each row prepares a data folder, starts the studio recording Program, brings the film into the
// inbox in the row's way, and waits for the event log to tell what the studio made of it. The
// recording and the saved scenes are judged only after the studio has quit by itself.
void TestStudioEditorFilms::programStaysAsItWas()
{
    QFETCH(QString, scene);
    QFETCH(QString, film);
    QFETCH(bool, taken);
    testsupport::TempDataDir home;
    const QString inbox = home.subdir(QStringLiteral("inbox"));
    const QString onAirFilm = home.filePath(QStringLiteral("earlier.mp4"));
    const QString arriving = home.filePath(QStringLiteral("arriving.mp4"));
    // At 600 s this film far outlasts the run of about 30 s, so it does not reach its end while
    // Program is being recorded.
    QVERIFY(makeFilm(onAirFilm, kOnAirFilm, 600));
    QVERIFY(makeFilm(arriving, kArriving, 4));
    QFile source(arriving);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // The bytes are kept so the film can be written to the inbox whole or in two pieces.
    const QByteArray bytes = source.readAll();
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        // Adds the scene with a full-size layer playing the earlier film, and saves the ids of
        // both as settings. When it is called decides the scene's place: before "Studio" it is
        // first and on Program, after it second. The "absent" rows never call it, so they have
        // neither scene nor settings.
        const auto addEditorScene = [&] {
            const qint64 id = db.addScene(QStringLiteral("JORV Editor"));
            Source layer = testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("earlier"), onAirFilm);
            layer.rect = QRectF(0, 0, 1, 1);
            db.setSetting(QStringLiteral("editor/scene"), id);
            db.setSetting(QStringLiteral("editor/source"), db.addSource(id, layer));
        };
        // The first scene is on Program at the start.
        if (scene == QLatin1String("program"))
            addEditorScene();
        if (scene != QLatin1String("none"))
            db.addSource(db.addScene(QStringLiteral("Studio")), testsupport::solidLayer(kStudio));
        if (scene == QLatin1String("preview"))
            addEditorScene();
        db.setSetting(QStringLiteral("output/height"), 180);
    }
    // What Program must show at the end. The "preview" and "absent" rows share the yellow scene,
    // as "Studio" is the first scene in both.
    const QColor program = scene == QLatin1String("program") ? kOnAirFilm
        : scene == QLatin1String("none")                     ? kNothing
                                                             : kStudio;

    const QString folder = home.subdir(QStringLiteral("rec"));
    QStringList args{QStringLiteral("--test-record"), QStringLiteral("program"),   QStringLiteral("--record-dir"),
                     folder,                          QStringLiteral("--record-height"), QStringLiteral("180"),
                     QStringLiteral("--record-after"), QStringLiteral("0"),          QStringLiteral("--quit-after"),
                     QString::number(testsupport::boundUnderLoad(30000) / 1000)};
    // Being second only keeps the scene off Program; selecting it is what brings it into Preview.
    if (scene == QLatin1String("preview"))
        args << QStringLiteral("--select-scene") << QStringLiteral("JORV Editor");
    // The same environment is given to the editor further down, so both programs use this one
    // inbox.
    QProcessEnvironment env = testsupport::programEnvironment(home);
    env.insert(QStringLiteral("JORV_STUDIO_INBOX"), inbox);
    QProcess studio;
    studio.setProcessEnvironment(env);
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"), studioArgs(home, args));
    QVERIFY(studio.waitForStarted());
    const auto running = [&studio] { return studio.state() == QProcess::Running; };
    const auto log = [&home] { return testsupport::studioEventLog(home); };
    // On air, and the recording holds some of it before the film comes (black is small).
    const qint64 before = scene == QLatin1String("none") ? 20000 : 200000;
    QVERIFY(waitFor(
        [&] {
            // The folder is listed anew on each try because QFileInfo keeps the size it has once
            // read; a stored entry would never seem to grow.
            const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
            return !running() || (!files.isEmpty() && files.first().size() > before);
        },
        kWaitMs));
    QVERIFY(running());

    const QString name = QStringLiteral("montage.mp4");
    const QString inboxFilm = QDir(inbox).filePath(name);
    const QByteArray sidecar = sidecarOf(name, 4, QDateTime::currentDateTime());
    if (film == QLatin1String("sent")) {
        const QString project = home.filePath(QStringLiteral("montage.jorvedit"));
        QVERIFY(writeFile(project, testsupport::filmProject(arriving, QSize(320, 180), 100, false).writeDocument()));
        QProcess editor;
        editor.setProcessEnvironment(env);
        // The film is sent under the name "montage", so it is looked for in the scenes at the same
        // inbox path as the films the test writes itself.
        const testsupport::ProgramRun sent = testsupport::runToEnd(
            editor, QStringLiteral(JORV_BIN_DIR "/JorvEditor"),
            {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("editor")), project, QStringLiteral("--send"),
             QFileInfo(name).completeBaseName()},
            testsupport::boundUnderLoad(120000));
        QVERIFY2(sent.code == 0, qPrintable(sent.out + sent.err));
    } else if (film == QLatin1String("whole")) {
        // As the editor writes it.
        QVERIFY(writeFile(inboxFilm + QStringLiteral(".part"), bytes));
        // The rename comes after the last byte, so the final name never stands for a half-written
        // film, and the sidecar follows only once that name exists.
        QVERIFY(QFile::rename(inboxFilm + QStringLiteral(".part"), inboxFilm));
        QVERIFY(writeFile(QDir(inbox).filePath(QStringLiteral("montage.json")), sidecar));
    } else {
        // The first two fifths: of 10000 bytes, 4000 now and 6000 later. ffmpeg writes an MP4's
        // index at the end unless told otherwise, so this piece lacks it, while the sidecar
        // already promises the full 4 s.
        QVERIFY(writeFile(inboxFilm, bytes.left(bytes.size() * 2 / 5)));
        QVERIFY(writeFile(QDir(inbox).filePath(QStringLiteral("montage.json")), sidecar));
        // The rest may be appended only after the studio has reported the film as not whole.
        // Written sooner, it could make the "growing" row just another whole film.
        QVERIFY2(waitFor([&] { return !running() || log().contains(QLatin1String("is not whole")); }, kWaitMs),
                 qPrintable(log()));
        // Starts at the same two-fifths mark where the first piece stopped, so the two join into
        // the exact original.
        if (film == QLatin1String("growing"))
            QVERIFY(writeFile(inboxFilm, bytes.mid(bytes.size() * 2 / 5), QIODevice::Append));
    }
    // A truncated film has no arrival to wait for; its report of not being whole was awaited
    // above.
    if (taken)
        QVERIFY2(waitFor([&] { return !running() || log().contains(QLatin1String("arrived from JORV Editor")); },
                         kWaitMs),
                 qPrintable(log()));
    QVERIFY(running());
    // The studio quits through its own --quit-after, which lets it finish the recording before
    // that is read.
    QVERIFY(studio.waitForFinished(testsupport::boundUnderLoad(120000)));
    QCOMPARE(studio.exitStatus(), QProcess::NormalExit);

    // Program never showed the arriving film, and ends as it was.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QList<QColor> track = testsupport::pixelTrack(files.first().absoluteFilePath(), kCentre);
    // Without a fair number of pictures, a count of zero arriving frames would prove nothing, and
    // last() needs at least one.
    QVERIFY(track.size() > 50);
    // Every recorded picture is checked, so even a single frame of the blue film on Program fails
    // the row.
    const qsizetype arrivingFrames =
        std::count_if(track.cbegin(), track.cend(), [](const QColor &c) { return near(c, kArriving); });
    QCOMPARE(arrivingFrames, qsizetype(0));
    QVERIFY2(near(track.last(), program), qPrintable(track.last().name()));

    // Where the film went.
    const QStringList holders = scenesPlaying(home.subdir(QStringLiteral("data")), inboxFilm);
    if (!taken) {
        QVERIFY2(holders.isEmpty(), qPrintable(holders.join(QLatin1Char(','))));
        return;
    }
    QCOMPARE(holders.size(), 1);
    // A scene that is on air must not change, so there the film gets another scene. In the other
    // rows it goes to "JORV Editor", which the "absent" and "none" rows did not have at the start.
    if (scene == QLatin1String("program"))
        QVERIFY2(holders.first() != QLatin1String("JORV Editor"), qPrintable(holders.first()));
    else
        QCOMPARE(holders.first(), QStringLiteral("JORV Editor"));
    const QString said = log();
    // The log must name the same place as the saved scenes, and both wordings say that the film is
    // in Preview.
    QVERIFY2(said.contains(scene == QLatin1String("program") ? QLatin1String("waits in Preview in a scene of its own")
                                                            : QLatin1String("in the JORV Editor scene, in Preview")),
             qPrintable(said));
}

// Two runs with separate data folders share one inbox that already holds a finished film. As the
// second studio starts with an empty folder of its own, what keeps it from taking the film again
// has to lie outside the data folders.
void TestStudioEditorFilms::oldFilmsAreAnnouncedOncePerInbox()
{
    testsupport::TempDataDir home;
    const QString inbox = home.subdir(QStringLiteral("inbox"));
    const QString film = QDir(inbox).filePath(QStringLiteral("old.mp4"));
    QVERIFY(makeFilm(film, kArriving, 4));
    // The sidecar is dated an hour back, so the film is older than either studio's start.
    QVERIFY(writeFile(QDir(inbox).filePath(QStringLiteral("old.json")),
                      sidecarOf(QStringLiteral("old.mp4"), 4, QDateTime::currentDateTime().addSecs(-3600))));
    QProcessEnvironment env = testsupport::programEnvironment(home);
    env.insert(QStringLiteral("JORV_STUDIO_INBOX"), inbox);
    // Only the data folder changes between runs; inbox and environment stay the same. Each run
    // quits by itself after 4 s and is waited for, so the two never overlap.
    const auto run = [&](const QString &data) {
        QProcess studio;
        studio.setProcessEnvironment(env);
        return testsupport::runToEnd(studio, QStringLiteral(JORV_BIN_DIR "/Tremola"),
                                     {QStringLiteral("--data-dir"), home.subdir(data), QStringLiteral("--quit-after"),
                                      QStringLiteral("4")},
                                     testsupport::boundUnderLoad(120000));
    };
    // The order matters: the folder named "first" must meet the inbox before any other studio has.
    for (const QString &data : {QStringLiteral("first"), QStringLiteral("second")}) {
        const testsupport::ProgramRun r = run(data);
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }
    // The first studio on the inbox takes it; the second, on the same inbox, does not again.
    QCOMPARE(scenesPlaying(home.subdir(QStringLiteral("first")), film), QStringList{QStringLiteral("JORV Editor")});
    // The film still lies in the inbox, so the empty list means that no scene took it, not that
    // its path could no longer be matched.
    QCOMPARE(scenesPlaying(home.subdir(QStringLiteral("second")), film), QStringList());
}

// No GUI application is needed here: the studio and the editor run as processes of their own, and
// the test reads only files and colours.
QTEST_GUILESS_MAIN(TestStudioEditorFilms)
#include "tst_studioeditorfilms.moc"
