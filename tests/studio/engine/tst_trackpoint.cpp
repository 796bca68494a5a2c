// Motion following on synthetic grey clips: a textured square moving over a
// still textured ground, still pictures and flat areas.
#include "studio/engine/telestration.h"
#include "studio/engine/telestrationfollow.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Makes grey frames whose motion is known in advance, follows a point through them and compares
// the path with that motion. Points go in and come out as fractions of the frame, and the frame
// size here turns them into pixels for the tolerances. Further tests cover the sub-pixel offset,
// the grey frame made from JPEG bytes and the anchors each kind of mark offers. One comparison
// runs the same search in a Python process with OpenCV and is skipped when that gives no result.
constexpr int kW = 480;
constexpr int kH = 270;

// The upper bound is exclusive, so 0 and 256 give the full byte range 0 to 255. A fixed seed gives
// the same picture on every run, which keeps failures repeatable.
QImage noise(int w, int h, quint32 seed, int low, int high)
{
    QImage picture(w, h, QImage::Format_Grayscale8);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        // Rows are fetched one at a time because QImage pads them to four bytes: a picture 61 px
        // wide uses 64 bytes a row, so running on through the buffer would skew it.
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar(random.bounded(low, high));
    }
    return picture;
}

// n frames of a 61 px textured square starting with its centre at start and
// moving step pixels a frame.
QList<QImage> movingSquare(int n, QPoint start, QPoint step)
{
    // The ground keeps to values from 60 to 119 while the square spans the full range, so the
    // square stands out. Different seeds keep the two textures unrelated.
    const QImage ground = noise(kW, kH, 7, 60, 120);
    const QImage square = noise(61, 61, 11, 0, 256);
    QList<QImage> frames;
    for (int i = 0; i < n; ++i) {
        // Each frame begins from a clean ground, so the square leaves no trail behind it.
        QImage frame = ground.copy();
        QPainter p(&frame);
        // drawImage() wants the top left corner, 30 px up and left of the centre of a 61 px
        // square. With start (200, 135) and step (3, 0), frame 2 has its centre at x = 206 and its
        // left edge at 176.
        p.drawImage(start + step * i - QPoint(30, 30), square);
        p.end();
        frames.append(frame.convertToFormat(QImage::Format_Grayscale8));
    }
    return frames;
}

// One flat colour is enough, since the rows using these bytes check just the size and format of
// the result.
QByteArray jpeg(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 90);
    return bytes;
}

// Distance in pixels between a point given as fractions and one in pixels; (0.5, 0.5) stands for
// (240, 135).
double pixelError(QPointF normalised, QPointF pixels)
{
    return QLineF(QPointF(normalised.x() * kW, normalised.y() * kH), pixels).length();
}


// The same search by OpenCV: the anchor's 21 px patch matched with
// matchTemplate (squared differences) within 14 px of the last position,
// frame by frame away from the anchor frame. Empty when OpenCV is missing.
constexpr char kMatchTemplate[] = R"(
import json, sys
import cv2
folder, n, a, ax, ay, r, s = sys.argv[1], *map(int, sys.argv[2:8])
frames = [cv2.imread("%s/f%03d.png" % (folder, i), cv2.IMREAD_GRAYSCALE) for i in range(n)]
patch = frames[a][ay - r:ay + r + 1, ax - r:ax + r + 1]
found = {a: (ax, ay)}
for way in (1, -1):
    x, y, i = ax, ay, a + way
    while 0 <= i < n:
        x0, y0 = x - r - s, y - r - s
        window = frames[i][y0:y0 + 2 * (r + s) + 1, x0:x0 + 2 * (r + s) + 1]
        loc = cv2.minMaxLoc(cv2.matchTemplate(window, patch, cv2.TM_SQDIFF))[2]
        x, y = x0 + loc[0] + r, y0 + loc[1] + r
        found[i] = (x, y)
        i += way
print(json.dumps([found[i] for i in range(n)]))
)";

// Writes the frames out, runs the script and reads one x, y pair per frame from its JSON. On
// failure the list is empty and why holds the last line of the error output, which for a Python
// exception names it. In the script a window starts r + s before the last position, so with 10 and
// 14 a best match at offset 14 means no movement: x - 24 + 14 + 10 = x.
QList<QPointF> openCvTrack(const QList<QImage> &frames, int a, QPoint anchor, QString *why)
{
    // The folder is deleted when the function returns, so it outlives the Python run that reads
    // from it.
    QTemporaryDir dir;
    // The names are padded to three digits to match the script's pattern, as in f007.png. PNG
    // keeps the grey values exactly, so both searches see the same pixels.
    for (int i = 0; i < frames.size(); ++i)
        frames[i].save(dir.filePath(QStringLiteral("f%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    // The system's Python has the distribution's OpenCV; one earlier on PATH may not.
    QProcess p;
    for (const QString &python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        // The order must match the script's argument list: folder, frame count, anchor frame,
        // anchor x and y, patch radius, search radius. The radii come from the tracker's own
        // constants, so both searches stay alike when those change.
        p.start(python, {QStringLiteral("-c"), QString::fromLatin1(kMatchTemplate), dir.path(),
                         QString::number(frames.size()), QString::number(a), QString::number(anchor.x()),
                         QString::number(anchor.y()), QString::number(kPatchRadius), QString::number(kSearchRadius)});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            break;
        *why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split(QLatin1Char('\n')).value(-1);
    }
    // After the loop the process object still holds the last attempt, which is the successful one
    // if the loop was left early.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QList<QPointF> path;
    for (const QJsonValue &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        path.append(QPointF(v.toArray().at(0).toDouble(), v.toArray().at(1).toDouble()));
    return path;
}

} // namespace

// Most tests pair a table with a test function by name. Where frames are built from a start and a
// step, the true position in frame i is start + step * i.
class TestTrackPoint : public QObject
{
    Q_OBJECT
private slots:
    void movingPatch_data()
    {
        // The anchor frames 0, 12 and 24 are the first, middle and last of the 25 frames, so the
        // search runs forward, both ways and backward.
        QTest::addColumn<int>("anchorFrame");
        QTest::addColumn<QPoint>("step");
        QTest::newRow("from the first frame, 3 px right") << 0 << QPoint(3, 0);
        QTest::newRow("from the middle, both ways") << 12 << QPoint(3, 1);
        QTest::newRow("from the last frame, backward only") << 24 << QPoint(-3, 2);
    }
    void movingPatch()
    {
        QFETCH(int, anchorFrame);
        QFETCH(QPoint, step);
        const int n = 25;
        // Puts the square at the middle of the picture in frame 12 and so keeps it well inside
        // throughout. With step (3, 1) it goes from (204, 123) to (276, 147).
        const QPoint start(240 - step.x() * 12, 135 - step.y() * 12);
        const QList<QImage> frames = movingSquare(n, start, step);
        const QPointF anchor = QPointF(start + step * anchorFrame);
        const QList<QPointF> path = trackPoint(frames, anchorFrame, QPointF(anchor.x() / kW, anchor.y() / kH));
        QCOMPARE(path.size(), n);
        // The path passes through the given point at the anchor frame, even though the positions
        // are smoothed.
        QCOMPARE(path[anchorFrame], QPointF(anchor.x() / kW, anchor.y() / kH));
        // Five-frame smoothing of a straight move is exact away from the
        // clip's ends; an anchor at an end shifts the whole path by the
        // smoothing's bias there, so the move itself is checked.
        const auto px = [](QPointF q) { return QPointF(q.x() * kW, q.y() * kH); };
        // Frames 2 to 22 have two neighbours on both sides, as the smoothing needs. Distances are
        // taken from frame 2, which cancels a constant shift: with 3 px a frame, frame 5 must lie
        // 9 px further on.
        for (int i = 3; i < n - 2; ++i)
            QVERIFY2(QLineF(px(path[i]) - px(path[2]), QPointF(step * (i - 2))).length() <= 0.5,
                     qPrintable(QString("frame %1").arg(i)));
        // An anchor in the middle brings no shift, so here the positions themselves can be
        // compared with the true ones.
        if (anchorFrame == 12)
            for (int i = 2; i < n - 2; ++i)
                QVERIFY(pixelError(path[i], QPointF(start + step * i)) <= 0.5);
    }

    // Still texture and flat areas hold the point where it is.
    void holdsStill_data()
    {
        // In a flat area every candidate position matches equally well, so this checks that a tie
        // does not let the point drift. At (0, 0) a patch centred on the point would also reach
        // outside the picture.
        QTest::addColumn<bool>("flat");
        QTest::addColumn<QPointF>("anchor");
        QTest::newRow("still texture") << false << QPointF(0.5, 0.5);
        QTest::newRow("flat area") << true << QPointF(0.3, 0.6);
        QTest::newRow("flat, at the corner") << true << QPointF(0, 0);
    }
    void holdsStill()
    {
        QFETCH(bool, flat);
        QFETCH(QPointF, anchor);
        QImage picture = flat ? QImage(kW, kH, QImage::Format_Grayscale8) : noise(kW, kH, 3, 0, 256);
        // A new QImage has uninitialised pixels, so without the fill the area would not be flat.
        if (flat)
            picture.fill(90);
        // The list holds twenty references to one shared picture, so the frames are identical and
        // the path must be the anchor itself, not merely near it.
        const QList<QImage> frames(20, picture);
        const QList<QPointF> path = trackPoint(frames, 5, anchor);
        QCOMPARE(path, QList<QPointF>(20, anchor));
    }

    void standsStill_data()
    {
        // Inputs that cannot be followed still give one entry per frame, each equal to the anchor.
        // With no frames the path is empty, even though the anchor index is 0.
        QTest::addColumn<QList<QImage>>("frames");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("size");
        QTest::newRow("one frame") << QList<QImage>{noise(kW, kH, 1, 0, 256)} << 0 << 1;
        QTest::newRow("no frames") << QList<QImage>{} << 0 << 0;
        QTest::newRow("anchor frame null") << QList<QImage>{QImage(), noise(kW, kH, 1, 0, 256)} << 0 << 2;
        QTest::newRow("too small") << QList<QImage>{noise(39, 100, 1, 0, 256), noise(39, 100, 2, 0, 256)} << 1 << 2;
        QTest::newRow("index outside") << QList<QImage>{noise(kW, kH, 1, 0, 256)} << 3 << 1;
    }
    void standsStill()
    {
        QFETCH(QList<QImage>, frames);
        QFETCH(int, a);
        QFETCH(int, size);
        const QPointF anchor(0.25, 0.75);
        QCOMPARE(trackPoint(frames, a, anchor), QList<QPointF>(size, anchor));
    }

    // An undecodable frame in the middle keeps the point's last position.
    void nullFrameKeepsPosition()
    {
        QList<QImage> frames = movingSquare(15, QPoint(200, 135), QPoint(3, 0));
        // The gap leaves the last position at frame 3, x = 209. In frame 5 the square is at 215, a
        // jump of 6 px that is still within the search radius.
        frames[4] = QImage();
        const QList<QPointF> path = trackPoint(frames, 0, QPointF(200.0 / kW, 135.0 / kH));
        // Two frames at 3 px each make 6 px. Frames 8 and 10 are far enough from frame 4 that
        // five-frame smoothing around them does not reach the gap.
        QVERIFY(std::abs((path[10].x() - path[8].x()) * kW - 6) <= 0.5); // found again after the gap
    }

    void parabola_data()
    {
        QTest::addColumn<int>("l");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("r");
        QTest::addColumn<double>("offset");
        QTest::newRow("symmetric") << 10 << 0 << 10 << 0.0;
        // The lowest point of the parabola through the three values is at (l - r) / (2 * (l - 2c +
        // r)): 10 / 60 = 1/6. The clamped row would give 190 / 20 = 9.5 and is held to 0.5. Equal
        // values make the divisor 0, and the result must then be 0.
        QTest::newRow("towards the right") << 30 << 10 << 20 << 1.0 / 6;
        QTest::newRow("flat") << 5 << 5 << 5 << 0.0;
        QTest::newRow("clamped") << 100 << 0 << -90 << 0.5;
        QTest::newRow("a ridge") << 0 << 10 << 0 << 0.0;
    }
    void parabola()
    {
        QFETCH(int, l);
        QFETCH(int, c);
        QFETCH(int, r);
        QFETCH(double, offset);
        // The comparison of doubles is relative, so where 0 is expected the function has to return
        // exactly 0.
        QCOMPARE(parabolaOffset(l, c, r), offset);
    }

    void analysisFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        // The width becomes 480 and the height follows: 1080 * 480 / 1920 = 270, and for the
        // portrait 1920 * 480 / 1080 = 853.3, cut to 853.
        QTest::newRow("1080p") << jpeg(QSize(1920, 1080)) << QSize(480, 270);
        QTest::newRow("narrower is scaled up") << jpeg(QSize(320, 180)) << QSize(480, 270);
        QTest::newRow("portrait") << jpeg(QSize(1080, 1920)) << QSize(480, 853);
        QTest::newRow("not a picture") << QByteArray("no jpeg here") << QSize();
    }
    void analysisFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QImage frame = replayFrameImage(bytes);
        // A default QSize is -1 by -1 and so invalid; the table uses it to say that a null image
        // is expected.
        QCOMPARE(frame.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(frame.size(), size);
        if (size.isValid())
            QCOMPARE(frame.format(), QImage::Format_Grayscale8);
    }

    // The grey frame shows the picture itself (plane, stride and scale right),
    // as Qt's own decode of the same bytes, scaled and made grey, shows it.
    void analysisFrameMatchesTheDecodedPicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1080p, a quarter in the decoder") << QSize(1920, 1080);
        QTest::newRow("720p, a half and then scaled") << QSize(1280, 720);
        QTest::newRow("portrait") << QSize(1080, 1920);
    }
    void analysisFrameMatchesTheDecodedPicture()
    {
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_RGB32);
        QPainter p(&picture);
        // The gradient runs at a slant, so brightness changes along both axes and a wrong stride
        // or swapped sides would show.
        QLinearGradient g(0, 0, size.width(), size.height() / 3.0);
        g.setColorAt(0, Qt::black);
        g.setColorAt(1, QColor(250, 240, 230));
        p.fillRect(picture.rect(), g);
        // An off-centre block adds sharp edges, so a shift or wrong scale shows as well. On
        // 1920x1080 it starts at (384, 540), which is (96, 135) in the 480 px frame.
        p.fillRect(QRect(size.width() / 5, size.height() / 2, size.width() / 4, size.height() / 6), QColor(20, 200, 60));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG", 90);
        const QImage frame = replayFrameImage(bytes);
        // The luma (BT.601, as JPEG codes it) of the picture scaled to the frame.
        const QImage reference = picture.scaledToWidth(480, Qt::SmoothTransformation);
        // The reference is scaled from the picture as painted, before JPEG coding, so the limits
        // below also have to absorb coding loss. Equal sizes are required first because the loop
        // reads both images at the same coordinates.
        QCOMPARE(frame.size(), reference.size());
        double total = 0;
        int worst = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb c = reference.pixel(x, y);
                const double luma = 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
                // Differences are rounded to whole grey levels before they are added, so less than
                // half a level counts as none. The block's colour has a luma of 130.2, and a frame
                // value of 130 there adds 0.
                const int d = int(std::lround(std::abs(frame.constScanLine(y)[x] - luma)));
                total += d;
                worst = std::max(worst, d);
            }
        const double mean = total / (frame.width() * frame.height());
        // The mean catches an overall error in brightness or position, while the looser worst
        // value leaves room for single pixels along the block's edges.
        QVERIFY2(mean < 1.5 && worst < 32, qPrintable(QStringLiteral("mean %1 worst %2").arg(mean).arg(worst)));
    }

    void anchorsByKind()
    {
        TeleMark mark;
        mark.points = {{0.1, 0.2}, {0.3, 0.2}, {0.5, 0.8}};
        // Arrows and lines are anchored at their first and last points, rings and spots at the
        // first. A pen drawing uses the mean of its points: x = (0.1 + 0.3 + 0.5) / 3 = 0.3 and y
        // = (0.2 + 0.2 + 0.8) / 3 = 0.4.
        const QList<QPair<TeleKind, QList<QPointF>>> expected{{TeleKind::Arrow, {{0.1, 0.2}, {0.5, 0.8}}},
                                                              {TeleKind::Line, {{0.1, 0.2}, {0.5, 0.8}}},
                                                              {TeleKind::Ring, {{0.1, 0.2}}},
                                                              {TeleKind::Spot, {{0.1, 0.2}}},
                                                              {TeleKind::Pen, {{0.3, 0.4}}}};
        for (const auto &[kind, anchors] : expected) {
            mark.kind = int(kind);
            const QList<QPointF> got = mark.anchors();
            // A size mismatch ends the test here, before the loop below can index past the shorter
            // list.
            QCOMPARE(got.size(), anchors.size());
            for (int i = 0; i < got.size(); ++i)
                QVERIFY(QLineF(got[i], anchors[i]).length() < 1e-9);
        }
        mark.points.clear();
        QVERIFY(mark.anchors().isEmpty());
        const QList<QImage> frames = movingSquare(3, QPoint(200, 135), QPoint(3, 0));
        // Two anchors must give two paths, one for each.
        QCOMPARE(followAnchors(frames, 1, {{0.4, 0.5}, {0.6, 0.5}}).size(), 2);
    }

    // 600 frames at 480 px grey, one anchor: well within the time a
    // following task has.
    void sixHundredFrames()
    {
        // The frames take 480 * 270 bytes each, about 78 MB together. They are built before the
        // timer starts, so the limit covers the tracking alone.
        const QList<QImage> frames = movingSquare(600, QPoint(60, 135), QPoint(0, 0));
        QElapsedTimer timer;
        timer.start();
        const QList<QPointF> path = trackPoint(frames, 300, QPointF(60.0 / kW, 0.5));
        qInfo("trackPoint over 600 frames: %lld ms", timer.elapsed());
        QCOMPARE(path.size(), 600);
        QVERIFY(timer.elapsed() < 3000);
    }

    // Beside OpenCV's matchTemplate on the same noisy frames: every
    // followed position lies within 1 px of OpenCV's best match.
    void agreesWithMatchTemplate_data()
    {
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<int>("anchorFrame");
        QTest::newRow("3 px right, from the middle") << QPoint(3, 0) << 12;
        QTest::newRow("diagonal, from the first") << QPoint(2, 3) << 0;
        QTest::newRow("up and left, from the last") << QPoint(-4, -1) << 24;
    }
    void agreesWithMatchTemplate()
    {
        QFETCH(QPoint, step);
        QFETCH(int, anchorFrame);
        const int n = 25;
        const QPoint start(240 - step.x() * 12, 135 - step.y() * 12);
        QList<QImage> frames = movingSquare(n, start, step);
        // Camera noise, different in every frame.
        for (int i = 0; i < n; ++i) {
            // A seed per frame makes the noise differ between frames yet repeat between runs. The
            // same seed throughout would give a fixed pattern instead of camera noise.
            QRandomGenerator random(100 + i);
            for (int y = 0; y < kH; ++y) {
                uchar *row = frames[i].scanLine(y);
                // The noise runs from -6 to 6. Without the clamp a bright pixel would wrap round
                // in the byte: 253 + 6 = 259 would be stored as 3.
                for (int x = 0; x < kW; ++x)
                    row[x] = uchar(std::clamp(int(row[x]) + int(random.bounded(13)) - 6, 0, 255));
            }
        }
        const QPoint anchor = start + step * anchorFrame;
        QString why;
        const QList<QPointF> reference = openCvTrack(frames, anchorFrame, anchor, &why);
        // A machine without a usable Python and OpenCV skips the row and shows the reason, rather
        // than failing.
        if (reference.isEmpty())
            QSKIP(qPrintable(QStringLiteral("python3 with OpenCV is not usable: ") + why));
        QCOMPARE(reference.size(), n);
        // The anchor has whole-number coordinates, so without the casts the division would give 0
        // for both.
        const QList<QPointF> path = trackPoint(frames, anchorFrame, QPointF(double(anchor.x()) / kW, double(anchor.y()) / kH));
        QCOMPARE(path.size(), n);
        // Away from the clip's ends, where the five-frame smoothing is exact;
        // an anchor at an end shifts the whole path by the smoothing's bias
        // there, so then the move from frame 2 on is compared.
        const auto px = [](QPointF q) { return QPointF(q.x() * kW, q.y() * kH); };
        // True for the anchor at 12, false for 0 and 24; it chooses between comparing positions
        // and comparing the move since frame 2.
        const bool middle = anchorFrame > 1 && anchorFrame < n - 2;
        for (int i = 2; i < n - 2; ++i) {
            // The reference is checked against the known motion first, so that a wrong OpenCV
            // match is reported as such and not as an error of trackPoint().
            QVERIFY2(QLineF(reference[i], QPointF(start + step * i)).length() <= 1, "OpenCV lost the square");
            const QPointF ours = middle ? px(path[i]) : px(path[i]) - px(path[2]);
            const QPointF theirs = middle ? reference[i] : reference[i] - reference[2];
            // OpenCV's positions are whole pixels while trackPoint() may return fractions, so the
            // two can differ a little even when both are right.
            QVERIFY2(QLineF(ours, theirs).length() <= 1.0,
                     qPrintable(QStringLiteral("frame %1: %2 px from OpenCV").arg(i).arg(QLineF(ours, theirs).length())));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestTrackPoint)
#include "tst_trackpoint.moc"
