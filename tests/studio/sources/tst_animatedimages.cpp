/*
 * Checks how AnimatedImages tells moving pictures from still ones and picks the frame for a given
 * time. The tests write numbered frames with ffmpeg, ask for a moment and read the frame number
 * back from the pixels, as a grey level or through testsupport. Decoding goes on while the caller
 * waits, so waitForFrame asks again until a picture comes. The memory limit is shared by the whole
 * class, so the test that lowers it must put it back.
 */
#include "studio/sources/animatedimages.h"

#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QProcess>
#include <QTest>

namespace {

// Ten frames at 10 per second whose grey level is 20 × the frame number.
bool makeAnimation(const QString &path, const QString &format)
{
    // N is the frame's number in ffmpeg's geq filter, so frame 3 gets the grey level 60. The
    // format is passed explicitly because the name moving.png alone would not ask for the animated
    // PNG muxer.
    QProcess p;
    p.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
            {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("color=c=black:s=64x48:r=10,format=gray,geq=lum='N*20'"), QStringLiteral("-frames:v"),
             QStringLiteral("10"), QStringLiteral("-f"), format, path});
    // Waiting also fails when ffmpeg could not be started, so the exit code counts only for a
    // process that ran to its end.
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// Each frame is one flat grey, so the centre pixel stands for the whole picture.
int greyOf(const QImage &p)
{
    return qGray(p.pixel(p.width() / 2, p.height() / 2));
}

} // namespace

class TestAnimatedImages : public QObject
{
    Q_OBJECT
private:
    testsupport::TempDataDir m_dir;

    // One second of ten numbered frames.
    static bool makeWebm(const QString &path)
    {
        testsupport::VideoSpec spec;
        spec.codec = QStringLiteral("libvpx-vp9");
        spec.frames = 10;
        spec.fps = 10;
        return testsupport::makeVideo(path, spec);
    }

    // Asks up to 400 times with 20 ms between, about 8 seconds in all. A true result with a null
    // picture means that the frame is not ready yet; false ends the wait at once with a null
    // picture.
    QImage waitForFrame(const QString &path, qint64 ms)
    {
        QImage out;
        for (int i = 0; i < 400 && out.isNull(); ++i) {
            if (!AnimatedImages::frameAt(path, ms, out))
                return {};
            if (out.isNull())
                QTest::qWait(20);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
    }

    void animated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("apng") << "moving.png" << "apng";
        QTest::newRow("gif") << "moving.gif" << "gif";
    }
    void animated()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        const QString path = m_dir.filePath(name);
        QVERIFY(makeAnimation(path, format));
        QVERIFY(AnimatedImages::looksAnimated(path));
        QImage out(8, 8, QImage::Format_RGB32);
        QVERIFY(AnimatedImages::frameAt(path, 0, out)); // starts the decoding
        // At 100 ms a frame, 350 ms falls in the middle of frame 3, away from the edges where
        // rounding could pick a neighbour.
        const QImage third = waitForFrame(path, 350);
        QVERIFY(!third.isNull());
        QCOMPARE(third.size(), QSize(64, 48));
        QVERIFY(qAbs(greyOf(third) - 60) <= 6);
        // modulo the animation's one second
        QImage later;
        // 1350 ms is 350 ms into the second round, so frame 3 again.
        QVERIFY(AnimatedImages::frameAt(path, 1350, later));
        QCOMPARE(greyOf(later), greyOf(third));
        QVERIFY(AnimatedImages::frameAt(path, 950, later));
        // 950 ms falls in frame 9, whose grey is 9 × 20 = 180. The tolerance of 6 absorbs colour
        // conversion yet is far below the step of 20 between neighbouring frames.
        QVERIFY(qAbs(greyOf(later) - 180) <= 6);
        QVERIFY(qAbs(greyOf(AnimatedImages::firstFrame(path)) - 0) <= 6);
    }

    void webm()
    {
        const QString path = m_dir.filePath(QStringLiteral("clip.webm"));
        QVERIFY(makeWebm(path));
        // 520 ms at 10 frames a second falls in frame 5.
        const QImage at = waitForFrame(path, 520);
        QVERIFY(!at.isNull());
        QCOMPARE(testsupport::frameNumberOf(at), 5);
        QCOMPARE(testsupport::frameNumberOf(AnimatedImages::firstFrame(path)), 0);
    }

    // A clip too long to keep whole ends with the last frame that fits.
    void longClipIsCut()
    {
        const QString path = m_dir.filePath(QStringLiteral("long.webm"));
        QVERIFY(makeWebm(path));
        const QImage first = AnimatedImages::firstFrame(path);
        QVERIFY(!first.isNull());
        // The limit must be lowered before waitForFrame asks for this clip's frames; it leaves
        // room for four pictures of this size.
        AnimatedImages::setMemoryLimit(first.sizeInBytes() * 4);
        const QImage last = waitForFrame(path, 950);
        // Put back before the checks, because a failing check leaves the function and would carry
        // the low limit into the later tests.
        AnimatedImages::setMemoryLimit(AnimatedImages::kDefaultMemoryLimit);
        QVERIFY(!last.isNull());
        // 950 ms less two loops of 400 ms leaves 150 ms, which is in frame 1.
        QCOMPARE(testsupport::frameNumberOf(last), 1); // frames 0..3 kept, a loop of 400 ms
        QImage wrapped;
        QVERIFY(AnimatedImages::frameAt(path, 350, wrapped));
        QCOMPARE(testsupport::frameNumberOf(wrapped), 3);
        // 450 ms is 50 ms into the second loop, so frame 0.
        QVERIFY(AnimatedImages::frameAt(path, 450, wrapped));
        QCOMPARE(testsupport::frameNumberOf(wrapped), 0);
    }

    void stillPictures()
    {
        const QString path = m_dir.filePath(QStringLiteral("still.png"));
        QImage still(32, 16, QImage::Format_RGB32);
        still.fill(Qt::yellow);
        QVERIFY(still.save(path));
        QVERIFY(!AnimatedImages::looksAnimated(path));
        QImage out;
        QVERIFY(!AnimatedImages::frameAt(path, 0, out));
        // The second question takes another time, since the answer "not animated" belongs to the
        // file and not to the moment asked for.
        QVERIFY(!AnimatedImages::frameAt(path, 500, out)); // remembered
        QCOMPARE(AnimatedImages::firstFrame(path).size(), QSize(32, 16));
    }

    void unreadable()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // acTL is the name of the chunk that marks an animated PNG. Here it stands in plain text
        // without a PNG signature, so a search for the name alone could take the file for an
        // animation.
        f.write("not a picture acTL at all");
        f.close();
        QVERIFY(AnimatedImages::firstFrame(path).isNull());
        QVERIFY(AnimatedImages::firstFrame(m_dir.filePath(QStringLiteral("missing.gif"))).isNull());
        QImage out;
        // The result is left unchecked: only the picture matters. The pause gives a decoding begun
        // by this call time to fail before the second one asks again.
        AnimatedImages::frameAt(path, 0, out); // never crashes; nothing to show
        QTest::qWait(200);
        AnimatedImages::frameAt(path, 0, out);
        QVERIFY(out.isNull());
    }
};

QTEST_GUILESS_MAIN(TestAnimatedImages)
#include "tst_animatedimages.moc"
