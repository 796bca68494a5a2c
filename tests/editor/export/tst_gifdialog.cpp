// The GIF dialog: which part, which frames, and a real file from a sequence.
#include "editor/export/gifdialog.h"

#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

// Two clips of 50 frames: 0-50 and 100-150.
Project twoClips()
{
    Project p;
    const int32_t m = testsupport::addFile(p, 200);
    testsupport::put(p, m, testsupport::V1, 0, 50);
    // The empty stretch from 50 to 100 makes the sequence end at 150 although the clips add up to
    // 100 frames, so a part measured by clip lengths would show.
    testsupport::put(p, m, testsupport::V1, 100, 50);
    return p;
}

} // namespace

class TestGifDialog : public QObject
{
    Q_OBJECT
private slots:
    void part_data();
    void part();
    void suggestedPath_data();
    void suggestedPath();
    void framesFollowRateAndSpeed_data();
    void framesFollowRateAndSpeed();
    void sizeIsEven();
    void makesAFileOfTheSequence();
    void refusals();
};

void TestGifDialog::part_data()
{
    QTest::addColumn<qint64>("markIn");
    QTest::addColumn<qint64>("markOut");
    QTest::addColumn<bool>("selectSecond");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("end");
    // The marks lie inside the first clip while the second is selected, so this row fails if the
    // selection is taken before the marks. The end is exclusive, as in the clips' own ranges.
    QTest::newRow("marks first") << qint64(10) << qint64(40) << true << qint64(10) << qint64(40);
    QTest::newRow("selected clip") << qint64(-1) << qint64(-1) << true << qint64(100) << qint64(150);
    // -1 stands for a mark that is not set. A lone mark bounds nothing, so the part falls back to
    // 0 to 150 rather than running from 10 to the end.
    QTest::newRow("one mark only") << qint64(10) << qint64(-1) << false << qint64(0) << qint64(150);
    QTest::newRow("whole sequence") << qint64(-1) << qint64(-1) << false << qint64(0) << qint64(150);
}

void TestGifDialog::part()
{
    QFETCH(qint64, markIn);
    QFETCH(qint64, markOut);
    QFETCH(bool, selectSecond);
    Project p = twoClips();
    p.markIn = markIn;
    p.markOut = markOut;
    QSet<int> selected;
    if (selectSecond)
        selected.insert(p.clips.at(1).id);
    GifDialog d(p, selected, QString());
    const auto [first, end] = d.part();
    QTEST(first, "first");
    QTEST(end, "end");
    // The whole sequence is always offered last.
    QCOMPARE(d.partBox()->itemText(d.partBox()->count() - 1), QStringLiteral("The whole sequence"));
}

void TestGifDialog::suggestedPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("kept") << "/tmp/a.gif"
                          << "/tmp/a.gif";
    QTest::newRow("upper case kept") << " /tmp/a.GIF "
                                     << "/tmp/a.GIF";
    QTest::newRow("ending added") << "/tmp/a"
                                  << "/tmp/a.gif";
    // Blank text has to stay an empty path; adding the ending to it would name a file called just
    // ".gif".
    QTest::newRow("empty") << "   "
                           << "";
}

void TestGifDialog::suggestedPath()
{
    QFETCH(QString, text);
    GifDialog d(twoClips(), {}, text);
    QTEST(d.suggestedPath(), "path");
}

void TestGifDialog::framesFollowRateAndSpeed_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("speedIndex");
    QTest::addColumn<QList<qint64>>("frames");
    // Marks 10..20 at 25 frames a second.
    QTest::newRow("25 at 1x: every frame") << 25 << 1 << QList<qint64>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // Each GIF frame steps 25 / 10 = 2.5 source frames: 10, 12.5, 15 and 17.5, rounded down. The
    // next would be 20, which the exclusive end mark leaves out. At double speed the step is 5,
    // leaving 10 and 15.
    QTest::newRow("10 at 1x") << 10 << 1 << QList<qint64>{10, 12, 15, 17};
    QTest::newRow("10 at 2x") << 10 << 3 << QList<qint64>{10, 15};
    QTest::newRow("25 at 0.5x holds each twice")
        << 25 << 0 << QList<qint64>{10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19};
}

void TestGifDialog::framesFollowRateAndSpeed()
{
    QFETCH(int, rate);
    QFETCH(int, speedIndex);
    Project p = twoClips();
    p.markIn = 10;
    p.markOut = 20;
    GifDialog d(p, {}, QString());
    d.rateBox()->setValue(rate);
    // The speed is picked by position, so the rows depend on the order of the box's entries: 0 is
    // half speed, 1 is normal and 3 is double.
    d.speedBox()->setCurrentIndex(speedIndex);
    QTEST(d.sourceFrames(), "frames");
}

void TestGifDialog::sizeIsEven()
{
    Project p = twoClips();
    p.size = QSize(1920, 1080);
    GifDialog d(p, {}, QString());
    d.widthBox()->setValue(301);
    // The width goes down to 300 first and the height follows from that: 300 * 1080 / 1920 =
    // 168.75, nearest even number 168. Taken from 301 it would be 169.3, nearer to 170.
    QCOMPARE(d.frameSize(), QSize(300, 168));
    p.size = QSize(1080, 1920);
    GifDialog upright(p, {}, QString());
    upright.widthBox()->setValue(270);
    QCOMPARE(upright.frameSize(), QSize(270, 480));
}

void TestGifDialog::makesAFileOfTheSequence()
{
    QTemporaryDir dir;
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 25;
    QVERIFY(testsupport::makeVideo(dir.filePath("clip.mkv"), spec));
    const Project p = testsupport::filmProject(dir.filePath("clip.mkv"), QSize(160, 90), 25, false);
    // The path has no ending, so finding sequence.gif below also shows that make() writes to the
    // completed path, not to the text as typed.
    GifDialog d(p, {}, dir.filePath("sequence"));
    d.widthBox()->setValue(80);
    d.rateBox()->setValue(10);
    QString why;
    QVERIFY2(d.make(&why), qPrintable(why));
    QImageReader reader(dir.filePath("sequence.gif"));
    // 25 source frames in steps of 2.5 give 10 pictures, and at 100 ms each they last one second,
    // as the clip does. The height of 45 for a width of 80 becomes 46.
    QCOMPARE(reader.imageCount(), 10);
    QCOMPARE(reader.size(), QSize(80, 46));
    reader.read();
    QCOMPARE(reader.nextImageDelay(), 100);
    QCOMPARE(reader.loopCount(), -1);
}

void TestGifDialog::refusals()
{
    QTemporaryDir dir;
    GifDialog noFile(twoClips(), {}, QString());
    QString why;
    QVERIFY(!noFile.make(&why));
    QCOMPARE(why, QStringLiteral("Choose where the GIF goes"));
    // An hour of sequence at 50 frames a second would be held whole in memory.
    Project p;
    const int32_t m = testsupport::addFile(p, 25 * 3600);
    testsupport::put(p, m, testsupport::V1, 0, 25 * 3600);
    // The path is usable, so only the length can cause the refusal: 3600 seconds at 50 frames a
    // second are 180000 frames, far over the limit of 3000.
    GifDialog tooLong(p, {}, dir.filePath("long.gif"));
    tooLong.rateBox()->setValue(50);
    QVERIFY(!tooLong.make(&why));
    QVERIFY(why.startsWith("A GIF can hold at most 3000 frames"));
    QVERIFY(!QFile::exists(dir.filePath("long.gif")));
}

QTEST_MAIN(TestGifDialog)
#include "tst_gifdialog.moc"
