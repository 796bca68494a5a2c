// What a file brought into the studio is: by its known ending, else by what
// ffmpeg's reader finds in it; a refusal always says why.
#include "studio/playout/mediafilecheck.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lets a QVariant carry the enum, which the kind column of the test table and its QFETCH depend
// on.
Q_DECLARE_METATYPE(MediaFileKind)

class TestMediaFileCheck : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this first and runs no test function if it fails, so a machine without ffmpeg
    // gets one plain reason instead of a failure for each row.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!testsupport::findProgram("ffmpeg").isEmpty(), "ffmpeg is needed");
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("form"); // as makeMediaForm makes it; "text", "empty", "folder", "x"
        QTest::addColumn<MediaFileKind>("kind");
        using K = MediaFileKind;
        QTest::newRow("MPEG-2 program stream") << "programme.mpg"
                                               << "mpg" << K::Video;
        QTest::newRow("AVCHD .mts") << "00001.MTS"
                                    << "mts" << K::Video;
        QTest::newRow("Blu-ray .m2ts") << "00002.m2ts"
                                       << "m2ts" << K::Video;
        QTest::newRow("DVD .vob, read by content") << "VTS_01_1.VOB"
                                                   << "vob" << K::Video;
        QTest::newRow("a film without an ending") << "take"
                                                  << "mts" << K::Video;
        QTest::newRow("a film under another ending") << "camera.bin"
                                                     << "mp4" << K::Video;
        QTest::newRow("sound under another ending") << "voice.snd"
                                                    << "wav" << K::Sound;
        QTest::newRow("a picture under another ending") << "photo.pic"
                                                        << "png" << K::Picture;
        // The same 4096 letters as in the garbage row, which is refused under .bin: here the
        // ending alone decides, and the content is not held against it.
        QTest::newRow("a known ending is taken as it stands") << "broken.mp4"
                                                              << "x" << K::Video;
        QTest::newRow("text") << "notes.txt"
                              << "text" << K::None;
        QTest::newRow("garbage") << "data.bin"
                                 << "x" << K::None;
        QTest::newRow("empty") << "empty.dat"
                               << "empty" << K::None;
        QTest::newRow("a folder with a film's ending") << "trip.mov"
                                                       << "folder" << K::None;
        // Nothing is written for this form, so the check gets a path that leads nowhere.
        QTest::newRow("missing") << "gone.xyz"
                                 << "missing" << K::None;
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, form);
        QFETCH(MediaFileKind, kind);
        // Each row gets a folder named after its tag, so rows cannot meet each other's files and
        // the file name stays exactly as the table gives it, ending included.
        const QString path =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')) + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (form == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (form != QLatin1String("missing")) {
            // Opened only for the two raw forms. The file is closed and flushed when f leaves this
            // block, so its bytes are on disk before the check reads them.
            QFile f(path);
            if (form == QLatin1String("x") || form == QLatin1String("empty")) {
                QVERIFY(f.open(QIODevice::WriteOnly));
                if (form == QLatin1String("x"))
                    f.write(QByteArray(4096, 'x'));
            } else {
                // The content follows form and not the name: camera.bin is written as an mp4,
                // which is how a film comes to sit under a foreign ending.
                QVERIFY(testsupport::makeMediaForm(path, form));
            }
        }
        const MediaFileCheck check = MediaFiles::check(path);
        QCOMPARE(check.kind, kind);
        // Holds both ways: a refusal must give a reason, and an accepted file must give none.
        QCOMPARE(check.why.isEmpty(), kind != MediaFileKind::None);
    }

    // Every film ending the studio knows is one the clip library lists.
    void oneListOfEndings()
    {
        // Upper case shows that the ending is matched whatever its case; /x/a.MTS need not exist,
        // as the ending is all that is asked about.
        for (const QString &e : MediaFiles::endings(MediaFileKind::Video))
            QCOMPARE(MediaFiles::kindOfEnding("/x/a." + e.toUpper()), MediaFileKind::Video);
        // Keeps the loop above honest, since it would pass on an empty list.
        QVERIFY(MediaFiles::endings(MediaFileKind::Video).contains("mts"));
        QVERIFY(MediaFiles::chooserFilter(MediaFileKind::Video).endsWith(";;All files (*)"));
        QVERIFY(MediaFiles::chooserFilter(MediaFileKind::Video).contains("*.m2ts"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestMediaFileCheck)
#include "tst_mediafilecheck.moc"
