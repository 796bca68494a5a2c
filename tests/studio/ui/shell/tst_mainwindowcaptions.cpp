// The captions in the running studio: during a recording a caption, typed or
// heard in the programme sound, and its
// second language go on the picture as open captions, and the transcripts
// and the language bus's sound are written beside the recording's file.
#include "studio/app/database.h"
#include "studio/captions/captionhub.h"
#include "studio/captions/subtitlepainter.h"
#include "studio/ui/graphics/captionsarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/settingsarea.h"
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
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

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
        recordProgram(w, dir.subdir(QStringLiteral("rec")));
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

    // During a recording, speech played on Program by a sound file is heard by
    // the recognition peer, goes on air in English with its Spanish
    // translation as the second open caption, and the recorded pictures show
    // those two lines as the compositor draws them.
    void recordedSpeechCarriesBothCaptions()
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
        db.addSource(scene, testsupport::solidLayer(kGrey));
        db.addSource(scene, testsupport::namedLayer(SourceKind::SoundFile, QStringLiteral("Voice"), speech));
        const QString style = QStringLiteral("sub|0|8|bottom|7|#ffffff");
        db.setSetting(QStringLiteral("captions/settings"),
                      QJsonDocument(
                          QJsonObject{{"tracks",
                                       QJsonArray{QJsonObject{{"language", "English"}, {"code", "en"}},
                                                  QJsonObject{{"language", "Español"}, {"code", "es"}}}},
                                      {"air", 0},
                                      {"air2", 1},
                                      {"hold", 0}, // the captions stay until the recording ends
                                      {"style", style},
                                      {"claudeKey", "test-key"},
                                      {"asr", QJsonObject{{"address", peer.url("/asr/sphinx")}, {"chunk", 2}}}})
                          .toJson(QJsonDocument::Compact));
        MainWindow w(&db);
        w.sceneState()->selectRow(0);
        recordProgram(w, dir.subdir(QStringLiteral("rec")));
        CaptionHub *hub = w.captions()->hub();
        QVERIFY(w.recordings()->startRecording());
        const QString file = w.recordings()->recordingFiles().first();
        hub->start();
        QVERIFY(hub->isRunning());
        // The sound file loops: lines keep coming until recognition stops; then
        // the newest line's translation settles what stays on air.
        QVERIFY(QTest::qWaitFor([&] { return !hub->lines().isEmpty(); }, 90000));
        hub->stop();
        QVERIFY(QTest::qWaitFor([&] { return !hub->lines().constLast().texts.at(1).isEmpty(); }, 60000));
        const CaptionLine line = hub->lines().constLast();
        qInfo() << "heard:" << line.texts;
        const QString shown = hub->overlaySource().text;
        QCOMPARE(shown, line.texts.at(0) + QLatin1Char('\n') + line.texts.at(1));
        QVERIFY(!line.texts.at(1).startsWith(QLatin1Char('[')));
        QTest::qWait(2500);
        QCOMPARE(hub->overlaySource().text, shown);
        w.recordings()->stopRecording();

        const QString base = CaptionHub::recordingBase(file);
        QVERIFY(read(base + QStringLiteral(".en.srt")).contains(line.texts.at(0)));
        QVERIFY(read(base + QStringLiteral(".es.srt")).contains(line.texts.at(1)));

        // The recording's last picture against the captions drawn alone: the
        // two lines on air match it far better than the English line alone or
        // a wrong second line.
        const QImage picture = lastFrame(file, dir.filePath(QStringLiteral("last.png")));
        QVERIFY(!picture.isNull());
        const SubtitleLook look = SubtitleLook::parse(style);
        const QString english = line.texts.at(0);
        const QList<QImage> drawn{drawnCaptions(english + QLatin1Char('\n') + line.texts.at(1), look, picture.size()),
                                  drawnCaptions(english, look, picture.size()),
                                  drawnCaptions(english + QStringLiteral("\n[es] ") + english, look, picture.size())};
        const QList<double> off = distances(picture, drawn);
        qInfo() << "distances:" << off;
        QVERIFY2(off.at(0) * 2 < off.at(1) && off.at(0) * 2 < off.at(2), qPrintable(QString::number(off.at(0))));
    }

private:
    static constexpr QColor kGrey{60, 60, 60};

    static QString read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static void recordProgram(MainWindow &w, const QString &folder)
    {
        BroadcastSettings s = w.settingsArea()->settings();
        s.recordProgram = true;
        s.recordPreview = false;
        s.recordFolder = folder;
        s.recordHeight = 360;
        s.recordFormat = QStringLiteral("mkv");
        s.recordKbps = 2000;
        w.settingsArea()->setSettings(s);
    }

    static QImage lastFrame(const QString &file, const QString &png)
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-sseof", "-1", "-i", file, "-update", "1", png});
        ffmpeg.waitForFinished(60000);
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }

    // The captions as the compositor draws them over the grey programme
    // picture, brought down to the recording's size.
    static QImage drawnCaptions(const QString &text, const SubtitleLook &look, const QSize &size)
    {
        QImage canvas(1920, 1080, QImage::Format_RGB32);
        canvas.fill(kGrey);
        QPainter painter(&canvas);
        paintSubtitleDirectly(painter, QRectF(canvas.rect()), text, look);
        painter.end();
        return canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // Mean grey difference between the picture and each drawing, over the
    // pixels where any drawing shows a caption.
    static QList<double> distances(const QImage &picture, const QList<QImage> &drawn)
    {
        QList<double> sums(drawn.size(), 0.0);
        qint64 counted = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const bool caption = std::any_of(drawn.begin(), drawn.end(), [&](const QImage &d) {
                    return std::abs(qGray(d.pixel(x, y)) - qGray(kGrey.rgb())) > 24;
                });
                if (!caption)
                    continue;
                ++counted;
                for (int i = 0; i < drawn.size(); ++i)
                    sums[i] += std::abs(qGray(picture.pixel(x, y)) - qGray(drawn.at(i).pixel(x, y)));
            }
        for (double &s : sums)
            s /= std::max<qint64>(counted, 1);
        return sums;
    }
};

QTEST_MAIN(TestMainWindowCaptions)
#include "tst_mainwindowcaptions.moc"
