// The window's commands that drive shot detection and speech to text.
#include "tests/editor/ui/windowfixture.h"

#include "editor/render/mediareader.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;
using namespace testsupport;

namespace {

// Three plain shots with changes at frames 30 and 70. The white square moves three pixels a frame
// and jumps back at 40 and 80, so there is movement inside the shots that must not count as a
// change. An empty path means the film could not be made.
QString shotFilm(const QString &path)
{
    VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 90;
    spec.painter = [](int i) {
        QImage image(160, 90, QImage::Format_RGB32);
        image.fill(i < 30 ? QColor(200, 40, 40) : i < 70 ? QColor(30, 160, 60) : QColor(40, 60, 210));
        // The painter is a temporary and ends with this statement, so the image is no longer being
        // painted on when it is returned.
        QPainter(&image).fillRect(QRect(i % 40 * 3, 30, 10, 10), Qt::white);
        return image;
    };
    return makeVideo(path, spec) ? path : QString();
}

// A stand-in recognizer writing `srt` as its result.
QString recognizer(const QString &folder, const QString &srt)
{
    // The script has a fixed name, so a second call in the same folder replaces the first script.
    const QString path = QDir(folder).filePath(QStringLiteral("whisper-standin.sh"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The script looks through its arguments for the one after -of and writes its result there
    // with .srt added. The text goes through the shell's printf inside single quotes, so line
    // breaks must arrive as a backslash and an n, and the text may hold no single quote or percent
    // sign.
    f.write(QStringLiteral("#!/bin/sh\nout=''\nwhile [ $# -gt 0 ]; do [ \"$1\" = -of ] && out=\"$2\"; shift; done\n"
                           "echo 'progress = 50%'\nprintf '%1' > \"$out.srt\"\n")
                .arg(srt)
                .toUtf8());
    f.close();
    // Without the execute permission the script could not be started as a program.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestQualityCommands : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void detectScenes_data();
    void detectScenes();
    void transcribe();
    void transcribeWithoutRecognizer();

private:
    QTemporaryDir m_dir;
};

// Runs after every test function and data row. The environment belongs to the whole process, so
// without this the values set by one test would reach the next, and transcribeWithoutRecognizer
// needs both to be unset at its start.
void TestQualityCommands::cleanup()
{
    qunsetenv("JORV_WHISPER");
    qunsetenv("JORV_WHISPER_MODEL");
}

// The clip starts at 10 and shows the source from frame 5, so source frame s lies at s + 5. The
// changes at 30 and 70 therefore cut the timeline at 35 and 75, while the markers keep the source
// frames 30 and 70.
void TestQualityCommands::detectScenes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("markers");
    QTest::addColumn<QString>("status");
    QTest::newRow("cut") << "detectScenes"
                         << "V1:10-35@5 V1:35-75@30 V1:75-90@70"
                         << ""
                         << "Scene detection";
    QTest::newRow("mark") << "detectScenesMark"
                          << "V1:10-90@5"
                          << "30 Shot 1, 70 Shot 2"
                          << "Scene markers";
}

void TestQualityCommands::detectScenes()
{
    QFETCH(QString, command);
    QFETCH(QString, cut);
    QFETCH(QString, markers);
    QFETCH(QString, status);
    const QString film = shotFilm(m_dir.filePath(QStringLiteral("shots.mp4")));
    QVERIFY(!film.isEmpty());
    WindowFixture f;
    Project p;
    const int32_t media = p.addMedia(mediaFromInfo(film, openMediaFile(film)));
    // Eighty frames from source frame 5 reach up to frame 84, which is inside the 90 frames of the
    // film and takes in both changes.
    const int32_t id = put(p, media, V1, 10, 80, 5);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().runCommand(command); // nothing selected: nothing
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
    f.w().panels()->timeline()->setSelection({id});
    f.w().runCommand(command);
    // Two cuts or two markers are still a single undo step.
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    const Project &after = f.w().undoArea()->project();
    QCOMPARE(testsupport::cut(after), cut);
    QStringList marks;
    // The id must still name a clip after the cutting, as the markers are read through it in both
    // rows.
    for (const Marker &m : after.clip(id)->markers)
        marks << QStringLiteral("%1 %2").arg(m.frame).arg(m.name);
    QCOMPARE(marks.join(QStringLiteral(", ")), markers);
    QCOMPARE(f.w().bars()->statusText(), status);
}

void TestQualityCommands::transcribe()
{
    const QString model = m_dir.filePath(QStringLiteral("ggml-test.bin"));
    // An empty file is enough for a model, because the script never reads it. The temporary closes
    // it at the end of the statement.
    QFile(model).open(QIODevice::WriteOnly);
    qputenv("JORV_WHISPER_MODEL", model.toUtf8());
    WindowFixture f;
    Project p;
    put(p, addFile(p, 100), V1, 0, 100);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    const int steps = f.w().undoArea()->history().undoCount();

    // An empty result is reported in the status line only and leaves the undo history as it was.
    qputenv("JORV_WHISPER", recognizer(m_dir.path(), QString()).toUtf8());
    f.w().runCommand(QStringLiteral("transcribe"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("No speech was heard"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);

    // The doubled backslashes keep the line breaks as escapes until the script's printf turns them
    // into real ones.
    qputenv("JORV_WHISPER",
            recognizer(m_dir.path(),
                       QStringLiteral("1\\n00:00:01,000 --> 00:00:02,000\\nGood "
                                      "evening\\n\\n2\\n00:00:02,200 --> "
                                      "00:00:03,000\\nand welcome\\n"))
                .toUtf8());
    f.w().runCommand(QStringLiteral("transcribe"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("2 subtitle(s) heard; check them in the Subtitles window"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    const Project &after = f.w().undoArea()->project();
    QCOMPARE(after.subtitles.size(), 1);
    const SubtitleTrack &track = after.subtitles.constFirst();
    QCOMPARE(track.name, QStringLiteral("Speech (auto)"));
    QCOMPARE(track.cues.size(), 2);
    // Times become frames at 25 per second: 00:00:01,000 is frame 25 and 00:00:02,000 is frame 50.
    QCOMPARE(track.cues[0].start, 25);
    QCOMPARE(track.cues[0].end, 50);
    QCOMPARE(track.cues[1].text, QStringLiteral("and welcome"));
    // With both the program and the model in place nothing may be asked.
    QVERIFY(f.asked.isEmpty());
}

void TestQualityCommands::transcribeWithoutRecognizer()
{
    WindowFixture f;
    Project p;
    put(p, addFile(p, 100), V1, 0, 100);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().runCommand(QStringLiteral("transcribe"));
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked[0].title, QStringLiteral("Speech to text"));
    // The message has to name the folder where the user can put the program.
    QVERIFY(f.asked[0].text.contains(f.dir.path() + QStringLiteral("/whisper")));

    // A program without a model: a download is offered first.
    qputenv("JORV_WHISPER", recognizer(m_dir.path(), QString()).toUtf8());
    // The list of questions keeps growing, so it is emptied before the second run is counted.
    f.asked.clear();
    f.answers = {int(QMessageBox::No)};
    f.w().runCommand(QStringLiteral("transcribe"));
    // Refusing the download does not end in silence: a second message tells how to install the
    // recognizer.
    QCOMPARE(f.asked.size(), 2);
    QCOMPARE(f.asked[0].text, QStringLiteral("The speech recognizer needs a model file. Download it now?"));
    QVERIFY(f.asked[1].text.startsWith(QStringLiteral("Install the whisper.cpp program")));
}

QTEST_MAIN(TestQualityCommands)
#include "tst_qualitycommands.moc"
