// The recordings of the running studio as other programs list them: each
// file carries the date it was made and the scene it holds as its title,
// read back by ffprobe.
#include "studio/app/database.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTest>

// Records the programme and one scene at the same time, stops, and reads the tags of the finished
// files with ffprobe. The whole path is run once for each container, since mp4 and mkv store their
// tags differently. The creation time must lie between two clock readings taken around the
// recording, and the titles must be the names of the recorded scenes.
class TestMainWindowRecordingTags : public QObject
{
    Q_OBJECT
private slots:
    void filesCarryDateAndScene_data();
    void filesCarryDateAndScene();
};

void TestMainWindowRecordingTags::filesCarryDateAndScene_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("mp4") << "mp4";
    QTest::newRow("mkv") << "mkv";
}

void TestMainWindowRecordingTags::filesCarryDateAndScene()
{
    QFETCH(QString, format);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const qint64 news = db.addScene(QStringLiteral("Evening News"));
    db.addSource(news, testsupport::solidLayer(Qt::darkBlue));
    const qint64 guest = db.addScene(QStringLiteral("Interview"));
    db.addSource(guest, testsupport::solidLayer(Qt::darkGreen));

    MainWindow w(&db);
    w.sceneState()->cutToRow(0);
    // Makes sure that the programme shows Evening News, because the title of the programme file is
    // expected to be that name.
    QCOMPARE(w.sceneState()->programSceneId(), news);
    w.recordings()->configureTestRecording({QStringLiteral("program"), QStringLiteral("scene:1")}, // the row
                                           dir.subdir(QStringLiteral("rec")), format, 180, 500);
    // Two seconds of room on both sides. An mp4 keeps whole seconds, so a file made at 10:00:05.8
    // may say 10:00:05, which is earlier than the true start.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    QVERIFY(w.recordings()->startRecording());
    // The names are taken while the recording runs; the files are probed only after the stop has
    // finished them.
    const QStringList files = w.recordings()->recordingFiles();
    QCOMPARE(files.size(), 2);
    QTest::qWait(1500);
    w.recordings()->stopRecording();
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(2);

    QStringList titles;
    for (const QString &file : files) {
        const QJsonObject tags = testsupport::probe(file).value("format").toObject().value("tags").toObject();
        titles << tags.value("title").toString();
        // A missing tag gives an empty string and so an invalid date, which fails the check below
        // instead of passing unnoticed.
        const QDateTime made = QDateTime::fromString(tags.value("creation_time").toString(), Qt::ISODateWithMs);
        QVERIFY2(made.isValid() && made >= before && made <= after,
                 qPrintable(file + ": " + tags.value("creation_time").toString()));
    }
    // Sorted, so the test does not depend on which file comes first.
    titles.sort();
    QCOMPARE(titles, QStringList({"Evening News", "Interview"}));
}

QTEST_MAIN(TestMainWindowRecordingTags)
#include "tst_mainwindowrecordingtags.moc"
