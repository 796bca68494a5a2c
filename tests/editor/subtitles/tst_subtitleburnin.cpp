// Open captions in an exported film, read back by FFmpeg.
#include "editor/export/exporter.h"
#include "editor/render/rendermode.h"
#include "editor/subtitles/ebustl.h"
#include "tests/support/handstl.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/readwords.h"

#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

namespace {

// One grey plane is 640 x 360 = 230400 bytes, and the pixel reads below step through the raw film
// by that amount. The 50 frames at 25 fps make the 2000000 microseconds given to the media in
// initTestCase, so these numbers have to change together.
constexpr int kW = 640;
constexpr int kH = 360;
constexpr int kFrames = 50;

// The edges stay fractional, in picture rows from the top; the test that uses them allows one row
// of slack for rounding.
struct Band
{
    double top;
    double bottom;
};

// Where a one-line cue of the default size stands: its line height above the margin.
Band band(int position)
{
    // For 360 rows the font is 360 x 55 / 1000 = 19.8, rounded to 20 pixels, and the margin is
    // 28.8 rows. A bottom cue therefore ends at row 331.2, and a top cue starts at 28.8. Any
    // position other than 1 is taken as the bottom.
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(qRound(kH * 55 / 1000.0));
    font.setWeight(QFont::Bold);
    const double L = QFontMetricsF(font).height() * 1.12;
    const double M = kH * 80 / 1000.0;
    return position == 1 ? Band{M, M + L} : Band{kH - M - L, kH - M};
}

} // namespace

// The main film is exported once, in initTestCase, and most tests just read its pixels from
// m_luma. The cumulative tests share a second film that the first of them to run builds.
class TestSubtitleBurnIn : public QObject
{
    Q_OBJECT

private slots:
    // Everything the later tests expect is laid out here: an open track with a bottom and a top
    // cue, an open track that fades, and a closed one. If a check here fails, Qt Test runs none of
    // the test functions, so they can rely on a full m_luma.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        testsupport::VideoSpec spec;
        spec.width = kW;
        spec.height = kH;
        spec.frames = kFrames;
        // The picture is black throughout, so a bright pixel in the export can come from nothing
        // but a caption.
        spec.painter = [](int) {
            QImage black(kW, kH, QImage::Format_RGB32);
            black.fill(Qt::black);
            return black;
        };
        const QString clip = m_dir.filePath("black.mkv");
        QVERIFY(testsupport::makeVideo(clip, spec));
        Project p;
        p.size = QSize(kW, kH);
        p.fps = 25;
        Media m;
        m.path = clip;
        m.hasVideo = true;
        m.size = p.size;
        m.fps = 25;
        m.durationUs = 2000000;
        const int media = p.addMedia(m);
        Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = p.trackIds(0).constFirst();
        c.length = kFrames;
        p.clips.append(c);
        const int bottom = p.addSubtitleTrack(QStringLiteral("Open"), QStringLiteral("en"));
        p.subtitleTrack(bottom)->burnIn = true;
        // A cue holds its first frame, the frame after its last, its text and its position. The
        // first cue shows on frames 10 to 14, then a gap of three frames lets the tests see the
        // picture go dark. Position 1 puts the second cue at the top.
        p.subtitleTrack(bottom)->cues = {{10, 15, QStringLiteral("HELLO WORLD"), -1},
                                         {18, 22, QStringLiteral("UP HERE"), 1}};
        const int faded = p.addSubtitleTrack(QStringLiteral("Faded"), QStringLiteral("en"));
        p.subtitleTrack(faded)->burnIn = true;
        // Appearance 1 is the fade. This cue runs from frame 30 to 45, which leaves room for both
        // ramps that fadeHalfBright measures.
        p.subtitleTrack(faded)->style.appear = 1;
        p.subtitleTrack(faded)->cues = {{30, 45, QStringLiteral("HELLO WORLD"), -1}};
        const int closed = p.addSubtitleTrack(QStringLiteral("Closed"), QStringLiteral("hy"));
        // burnIn is not set on this track, and its cue covers the whole film. If closed captions
        // were drawn by mistake, the rows that expect a dark picture would fail.
        p.subtitleTrack(closed)->cues = {{0, 50, QStringLiteral("NOT IN THE PICTURE"), 2}};

        m_project = p;
        m_luma = exportedLuma(p, QStringLiteral("burned.mkv"));
        // The helpers index m_luma by frame with no bounds check, so its size is settled here
        // before any of them runs.
        QCOMPARE(m_luma.size(), qsizetype(kW) * kH * kFrames);
    }

    // Frames 9, 10, 14 and 15 sit on both sides of the first cue's two edges, which catches an
    // error of one frame at either end.
    void atTheCuesFramesOnly_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("position"); // -1: nothing shows
        QTest::newRow("before") << 9 << -1;
        QTest::newRow("first frame") << 10 << 0;
        QTest::newRow("last frame") << 14 << 0;
        QTest::newRow("end frame") << 15 << -1;
        QTest::newRow("top cue") << 20 << 1;
        QTest::newRow("after") << 25 << -1;
        // Frame 40 is already 0.2 s from the cue's end, so the text is at about half brightness,
        // still above the threshold of 100.
        QTest::newRow("faded in") << 40 << 0;
    }
    void atTheCuesFramesOnly()
    {
        QFETCH(int, frame);
        QFETCH(int, position);
        const QRect lit = litRect(frame, 100);
        // Here a negative position means a dark picture. In a cue, -1 is an ordinary value and the
        // cue is still drawn.
        if (position < 0) {
            QVERIFY2(lit.isNull(), qPrintable(QStringLiteral("lit at row %1").arg(lit.top())));
            return;
        }
        const Band b = band(position);
        QVERIFY(!lit.isNull());
        QVERIFY2(
            lit.top() >= b.top - 1 && lit.bottom() <= b.bottom + 1,
            qPrintable(
                QStringLiteral("rows %1-%2, band %3-%4").arg(lit.top()).arg(lit.bottom()).arg(b.top).arg(b.bottom)));
        // Captions are centred by default; four pixels allow for uneven letter edges and for
        // coding loss.
        QVERIFY(qAbs(lit.center().x() - kW / 2) <= 4);
    }

    // The rows take one frame inside the bottom cue, one inside the top cue and one before any
    // cue, and between them use both image formats.
    void stillShowsTheFilmsCaptions_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("bottom cue, PNG") << 12 << "png";
        QTest::newRow("top cue, JPEG") << 20 << "jpg";
        QTest::newRow("no cue") << 5 << "png";
    }

    // "--render still --at N" draws frame N as the film shows it: its open
    // captions where the export burns them, as ffmpeg decodes both.
    void stillShowsTheFilmsCaptions()
    {
        QFETCH(int, frame);
        QFETCH(QString, suffix);
        const QString projectPath = m_dir.filePath(QStringLiteral("still.jorvedit"));
        QFile file(projectPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(m_project.writeDocument()) > 0);
        // The file is closed before renderMode opens it by path, so that buffered bytes have
        // reached the disk.
        file.close();
        // Frame and suffix are part of the name, so a row can't pass by reading the picture an
        // earlier row left behind.
        const QString still = m_dir.filePath(QStringLiteral("still %1.%2").arg(frame).arg(suffix));
        QCOMPARE(renderMode({}, projectPath, still, QString::number(frame)), 0);
        QProcess ff;
        ff.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-nostdin", "-i", still, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
        QVERIFY(ff.waitForFinished(60000));
        const QByteArray plane = ff.readAllStandardOutput();
        // A failed decode gives too few bytes. The size is checked before the raw pointer is
        // scanned.
        QCOMPARE(plane.size(), qsizetype(kW) * kH);
        const QRect lit = litRectOf(reinterpret_cast<const uchar *>(plane.constData()), 100);
        const QRect exported = litRect(frame, 100);
        const QString both = QStringLiteral("still (%1,%2 %3x%4), film (%5,%6 %7x%8)")
                                 .arg(lit.x())
                                 .arg(lit.y())
                                 .arg(lit.width())
                                 .arg(lit.height())
                                 .arg(exported.x())
                                 .arg(exported.y())
                                 .arg(exported.width())
                                 .arg(exported.height());
        // Both must agree on whether there is a caption at all. With no cue both rectangles are
        // null and have equal edges, so the comparison below passes as well.
        QCOMPARE(lit.isNull(), exported.isNull());
        // The film has been through H.264 and one still through JPEG, so edges may differ by up to
        // two pixels.
        QVERIFY2(std::abs(lit.left() - exported.left()) <= 2 && std::abs(lit.right() - exported.right()) <= 2
                     && std::abs(lit.top() - exported.top()) <= 2 && std::abs(lit.bottom() - exported.bottom()) <= 2,
                 qPrintable(both));
    }

    // A cumulative EBU STL set written byte by byte: each row comes in at its
    // own time and stays to the set's end, so every row due is on the picture.
    void cumulativeSetShowsEveryRow_data()
    {
        // The rows come in at frames 5, 15 and 30. Each sampled frame lies a little after one of
        // them and before the set ends at frame 45.
        QTest::addColumn<int>("frame");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("first row") << 10 << QStringList{"MORNING"};
        QTest::newRow("two rows") << 20 << QStringList{"MORNING", "WEATHER"};
        QTest::newRow("three rows") << 32 << QStringList{"MORNING", "WEATHER", "REPORT"};
    }
    void cumulativeSetShowsEveryRow()
    {
        QFETCH(int, frame);
        QFETCH(QStringList, words);
        QVERIFY(!cumulative().isEmpty());
        // QImage wraps these bytes without copying them, so m_cumulative must stay unchanged while
        // picture is in use. The line length of kW is passed because the planes have no padding.
        QImage picture(reinterpret_cast<const uchar *>(m_cumulative.constData()) + qsizetype(frame) * kW * kH, kW, kH,
                       kW, QImage::Format_Grayscale8);
        QRect lit;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (qGray(picture.pixel(x, y)) > 100)
                    lit |= QRect(x, y, 1, 1);
        QVERIFY(!lit.isNull());
        // The lit area is widened by 8 pixels to give the reader some dark border, then cut back
        // to the picture.
        const QString read = testsupport::readLightWords(picture, lit.adjusted(-8, -8, 8, 8) & picture.rect(), 3, 6);
        QCOMPARE(read, words.join(QLatin1Char(' ')));
    }

    // Each row stays at the height its file gives it while the later rows
    // come in below it.
    void cumulativeRowsKeepTheirPlaces()
    {
        QVERIFY(!cumulative().isEmpty());
        QList<QRect> whole;
        for (int frame : {10, 20, 32}) {
            const uchar *plane = reinterpret_cast<const uchar *>(m_cumulative.constData()) + qsizetype(frame) * kW * kH;
            QRect lit;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (plane[y * kW + x] > 100)
                        lit |= QRect(x, y, 1, 1);
            QVERIFY(!lit.isNull());
            whole.append(lit);
        }
        // The first row's top and the second's never move; each set grows downward only.
        const auto say = [&] {
            return qPrintable(QStringLiteral("lit rows %1-%2, %3-%4, %5-%6")
                                  .arg(whole[0].top())
                                  .arg(whole[0].bottom())
                                  .arg(whole[1].top())
                                  .arg(whole[1].bottom())
                                  .arg(whole[2].top())
                                  .arg(whole[2].bottom()));
        };
        // Text centred as a block would move up as rows are added. The top edge may shift by one
        // pixel at most.
        QVERIFY2(qAbs(whole[1].top() - whole[0].top()) <= 1 && qAbs(whole[2].top() - whole[0].top()) <= 1, say());
        // Growth of more than 10 rows shows that a further line of text has come in, not just a
        // blurred edge.
        QVERIFY2(whole[1].bottom() > whole[0].bottom() + 10 && whole[2].bottom() > whole[1].bottom() + 10, say());
        // Rows 18 to 22 of 23 are in the lower part of the picture, inside it.
        QVERIFY2(whole[0].top() > kH / 2 && whole[2].bottom() < kH - 4, say());
    }

    void fadeHalfBright()
    {
        // 0.2 s into a 0.4 s fade, and 0.2 s before the end: half the brightness of a cue drawn whole.
        const double whole = brightest(12) - 16;
        const double half = brightest(35) - 16;
        const double leaving = brightest(40) - 16;
        QVERIFY2(qAbs(leaving / whole - 0.5) < 0.08, qPrintable(QString::number(leaving / whole)));
        // Without real brightness in the reference, the two ratios would compare little more than
        // noise.
        QVERIFY2(whole > 150, qPrintable(QString::number(whole)));
        QVERIFY2(qAbs(half / whole - 0.5) < 0.08, qPrintable(QString::number(half / whole)));
    }

private:
    // The film of a cumulative set of three rows at vertical positions 18,
    // 20 and 22 coming in at frames 5, 15 and 30, one grey plane a frame.
    const QByteArray &cumulative()
    {
        // Built on first use and kept for the next test. On failure the array stays empty, which
        // callers check before they touch the pixels.
        if (m_cumulative.isEmpty()) {
            using testsupport::handTti;
            // Times are hours, minutes, seconds and frames. At 25 fps the third row's 1 s and 5
            // frames is frame 30, and the shared end of 1 s and 20 frames is frame 45.
            const QByteArray file = testsupport::handGsi()
                + handTti(0, 0xFF, 1, {0, 0, 0, 5}, {0, 0, 1, 20}, "MORNING", 18)
                + handTti(1, 0xFF, 2, {0, 0, 0, 15}, {0, 0, 1, 20}, "WEATHER", 20)
                + handTti(2, 0xFF, 3, {0, 0, 1, 5}, {0, 0, 1, 20}, "REPORT", 22);
            QList<SubtitleCue> cues;
            QString why;
            if (!readEbuStl(file, 25, &cues, &why))
                return m_cumulative;
            // Works on a copy, so the burnIn flags in m_project stay as the still test needs them.
            // The other tracks are turned off because their text would be read along with the set.
            Project p = m_project;
            for (SubtitleTrack &t : p.subtitles)
                t.burnIn = false;
            const int track = p.addSubtitleTrack(QStringLiteral("Cumulative"), QStringLiteral("en"));
            p.subtitleTrack(track)->burnIn = true;
            p.subtitleTrack(track)->cues = cues;
            m_cumulative = exportedLuma(p, QStringLiteral("cumulative.mkv"));
            // A short film is dropped, so that a result that isn't empty is known to hold all 50
            // frames.
            if (m_cumulative.size() != qsizetype(kW) * kH * kFrames)
                m_cumulative.clear();
        }
        return m_cumulative;
    }

    // The project exported as H.264 and read back by FFmpeg, one grey plane a frame; empty on failure.
    QByteArray exportedLuma(const Project &p, const QString &name)
    {
        EncodeSettings s;
        s.path = m_dir.filePath(name);
        s.size = p.size;
        s.codec = QStringLiteral("h264");
        s.quality = 100;
        s.audioCodec = QStringLiteral("none");
        QString message;
        if (!exportRun(p, s, nullptr, {}, &message)) {
            qWarning().noquote() << message;
            return {};
        }
        QProcess ff;
        // Raw grey output has no headers or padding, so frame n starts at byte n x kW x kH.
        ff.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-nostdin", "-i", s.path, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
        return ff.waitForFinished(60000) ? ff.readAllStandardOutput() : QByteArray();
    }

    // The frame must be from 0 to kFrames - 1, and m_luma must be filled; neither is checked.
    int brightest(int frame) const
    {
        const uchar *plane = reinterpret_cast<const uchar *>(m_luma.constData()) + qsizetype(frame) * kW * kH;
        return *std::max_element(plane, plane + kW * kH);
    }
    QRect litRect(int frame, int threshold) const
    {
        return litRectOf(reinterpret_cast<const uchar *>(m_luma.constData()) + qsizetype(frame) * kW * kH, threshold);
    }
    static QRect litRectOf(const uchar *plane, int threshold)
    {
        // Starts null and grows to enclose each pixel above the threshold. It stays null when
        // there is none, which callers take as no caption.
        QRect r;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (plane[y * kW + x] > threshold)
                    r |= QRect(x, y, 1, 1);
            }
        }
        return r;
    }

    QTemporaryDir m_dir;
    // The main film's planes, written once in initTestCase and then only read.
    QByteArray m_luma;
    // The project behind m_luma, kept to write out for the still and to copy for the cumulative
    // film.
    Project m_project;
    QByteArray m_cumulative;
};

// Text drawing and font metrics need a running GUI application, which this macro creates before
// the tests.
QTEST_MAIN(TestSubtitleBurnIn)
#include "tst_subtitleburnin.moc"
