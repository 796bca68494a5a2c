// The captions in the running studio: during a recording a caption and its
// second language go on the picture as open captions, and the transcripts
// and the language bus's sound are written beside the recording's file.
#include "studio/app/database.h"
#include "studio/captions/captionhub.h"
#include "studio/ui/captionsarea.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/recordingsarea.h"
#include "studio/ui/scenestatearea.h"
#include "studio/ui/settingsarea.h"
#include "tests/studio/captions/captionpeer.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QtEndian>

class TestMainWindowCaptions : public QObject
{
    Q_OBJECT
private slots:
    void recordingCarriesTheCaptions()
    {
        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.path(), nullptr));
        db.addSource(db.addScene(QStringLiteral("Grey")), testsupport::solidLayer(QColor(60, 60, 60)));
        db.setSetting(QStringLiteral("captions/settings"),
                      QJsonDocument(QJsonObject{{"tracks",
                                                 QJsonArray{QJsonObject{{"language", "English"}, {"code", "en"}},
                                                            QJsonObject{{"language", "Español"}, {"code", "es"}}}},
                                                {"air", 0},
                                                {"air2", 1},
                                                {"style", "sub|0|8|bottom|7|#ffffff"},
                                                {"busLanguages", QJsonArray{"es", ""}}})
                          .toJson(QJsonDocument::Compact));
        MainWindow w(&db);
        w.sceneState()->selectRow(0);
        BroadcastSettings s = w.settingsArea()->settings();
        s.recordProgram = true;
        s.recordPreview = false;
        s.recordFolder = dir.subdir(QStringLiteral("rec"));
        s.recordHeight = 360;
        s.recordFormat = QStringLiteral("mkv");
        s.recordKbps = 2000;
        w.settingsArea()->setSettings(s);
        CaptionHub *hub = w.captions()->hub();
        QVERIFY(hub);
        QVERIFY(w.recordings()->startRecording());
        const QString file = w.recordings()->recordingFiles().first();
        QTest::qWait(300);
        hub->addLine(QStringLiteral("Good evening"));
        hub->addTrackLine(1, QStringLiteral("Buenas noches"));
        QCOMPARE(hub->overlaySource().text, QStringLiteral("Good evening\nBuenas noches"));
        QTest::qWait(2000);
        w.recordings()->stopRecording();

        const QString base = CaptionHub::recordingBase(file);
        auto read = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QVERIFY(read(base + QStringLiteral(".en.srt")).contains(QStringLiteral("Good evening")));
        QVERIFY(read(base + QStringLiteral(".es.srt")).contains(QStringLiteral("Buenas noches")));
        QVERIFY(read(base + QStringLiteral(".transcript.txt")).contains(QStringLiteral("] Good evening")));
        QFile wav(base + QStringLiteral(".audio-es.wav"));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray header = wav.read(44);
        const qint64 data = qFromLittleEndian<quint32>(header.constData() + 40);
        QCOMPARE(data, wav.size() - 44);
        QCOMPARE(data % 4, 0);
        // About the recording's length: 2.3 s of 48 kHz stereo, give or take the start and stop.
        QVERIFY2(data > 48000 * 4 * 18 / 10 && data < 48000 * 4 * 4, qPrintable(QString::number(data)));

        // A frame of the recording from after the line shows its letters at the bottom.
        const QString frame = dir.path() + QStringLiteral("/frame.png");
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-y", "-ss", "1.5", "-i", file, "-frames:v", "1", frame});
        QVERIFY(ffmpeg.waitForFinished(60000));
        const QImage picture(frame);
        QVERIFY(!picture.isNull());
        int light = 0;
        for (int y = picture.height() / 2; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                light += qGray(picture.pixel(x, y)) > 200;
        QVERIFY2(light > 100, qPrintable(QString::number(light)));
    }

    // Speech played on Program by a sound file is heard by the recognition
    // peer, goes on air in English and comes back in Spanish as the second
    // open caption.
    void speechOnProgramBecomesCaptions()
    {
        CaptionPeer peer;
        if (!peer.running())
            QSKIP("the captions' peers did not start");
        testsupport::TempDataDir dir;
        const QString speech = dir.filePath(QStringLiteral("speech.wav"));
        if (QProcess::execute(QStringLiteral("espeak-ng"), {"-s", "140", "-w", speech, "good morning"}) != 0)
            QSKIP("espeak-ng is not installed");
        qputenv("JORV_TRANSLATION_URL", peer.url(QStringLiteral("/tr/apertium/v1/messages")).toUtf8());
        Database db;
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Talk"));
        db.addSource(scene, testsupport::solidLayer(QColor(60, 60, 60)));
        db.addSource(scene, testsupport::namedLayer(SourceKind::SoundFile, QStringLiteral("Voice"), speech));
        db.setSetting(QStringLiteral("captions/settings"),
                      QJsonDocument(
                          QJsonObject{{"tracks",
                                       QJsonArray{QJsonObject{{"language", "English"}, {"code", "en"}},
                                                  QJsonObject{{"language", "Español"}, {"code", "es"}}}},
                                      {"air", 0},
                                      {"air2", 1},
                                      {"claudeKey", "test-key"},
                                      {"asr", QJsonObject{{"address", peer.url("/asr/sphinx")}, {"chunk", 2}}}})
                          .toJson(QJsonDocument::Compact));
        MainWindow w(&db);
        w.sceneState()->selectRow(0);
        CaptionHub *hub = w.captions()->hub();
        hub->start();
        QVERIFY(hub->isRunning());
        QVERIFY(QTest::qWaitFor([&] { return !hub->lines().isEmpty(); }, 30000));
        QVERIFY(QTest::qWaitFor([&] { return !hub->tracks().at(1).text.isEmpty(); }, 30000));
        const CaptionLine line = hub->lines().constFirst();
        qInfo() << "heard:" << line.texts;
        QVERIFY(!line.texts.at(0).isEmpty());
        QCOMPARE(hub->overlaySource().text.count(QLatin1Char('\n')), 1);
        hub->stop();
    }
};

QTEST_MAIN(TestMainWindowCaptions)
#include "tst_mainwindowcaptions.moc"
