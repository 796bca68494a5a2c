// The studio program's graphics over Program, run unattended on a red scene:
// a CG page taken and taken off by the command line, a name title read back
// from the recording, and GFX stills written by the command line.
#include "studio/app/database.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxpicture.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/graphics/titles/newsstrap.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Runs the Tremola program in a process of its own on a prepared data folder, then checks what it
// leaves behind: a recording, a PNG still, or an exit code and error text. A test fills a fresh
// temporary folder through makeStudio, starts the program through runStudio or recordProgram, and
// samples the result with pixelTrack, regionFrames, ffmpeg or zbarimg. The tests share no state,
// as each makes its own TempDataDir. This rate turns frame counts into seconds; no test passes it
// to the program, so the recordings must come out at 30 frames a second.
constexpr int kFps = 30;

// One red scene, with the given sources over it, on a canvas of this height.
void makeStudio(const QString &folder, int height, const QList<Source> &over = {})
{
    Database db;
    QVERIFY(db.open(folder, nullptr));
    const qint64 scene = db.addScene(QStringLiteral("Red"));
    // Red goes in before the sources of the list, which follow in their order. The tests read red
    // as "nothing on air here".
    db.addSource(scene, testsupport::solidLayer(Qt::red));
    for (const Source &s : over)
        db.addSource(scene, s);
    // Only the height is set; the tests count on a 16:9 canvas, so 360 stands for 640x360 and 1080
    // for 1920x1080.
    db.setSetting(QStringLiteral("output/height"), height);
}

testsupport::ProgramRun runStudio(const testsupport::TempDataDir &home, const QStringList &args)
{
    return testsupport::runProgram(QStringLiteral("Tremola"), args, home, 90000);
}

// Records Program from the first second on; the file of the recording.
QString recordProgram(const testsupport::TempDataDir &home, const QStringList &args, int seconds)
{
    const QString folder = home.subdir(QStringLiteral("rec"));
    // The seconds go to --quit-after, so they bound the whole run of the program. The caller's
    // switches come after the fixed ones.
    const auto r = runStudio(home,
                             QStringList{QStringLiteral("--test-record"), QStringLiteral("program"),
                                         QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                         QStringLiteral("0"), QStringLiteral("--quit-after"), QString::number(seconds)}
                                 + args);
    // A failed run is only warned about here; the caller notices it by the empty path or by what
    // the recording shows.
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    // The first file by name is taken, so a home should serve one recording only.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

using testsupport::pixelTrack;

// Every frame of a region of the recording as rgb24 bytes, in order.
QList<QByteArray> regionFrames(const QString &file, const QRect &region)
{
    QProcess p;
    // The conversion to rgb24 stands before the crop because crop rounds offsets to the chroma
    // grid of a subsampled format: on yuv420p a region starting at y 265 would start at 264.
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-vf"),
             QStringLiteral("format=rgb24,crop=%1:%2:%3:%4")
                 .arg(region.width())
                 .arg(region.height())
                 .arg(region.x())
                 .arg(region.y()),
             QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
             QStringLiteral("-")});
    // False also when ffmpeg could not be started. The empty list then fails the caller's check of
    // the frame count.
    if (!p.waitForFinished(60000))
        return {};
    const QByteArray all = p.readAllStandardOutput();
    // Three bytes a pixel without row padding: 600x78 gives 140400 bytes a frame. The region must
    // not be empty, or the step of the loop below would be 0.
    const qsizetype size = qsizetype(region.width()) * region.height() * 3;
    QList<QByteArray> out;
    // An incomplete frame at the end of the output is left out.
    for (qsizetype at = 0; at + size <= all.size(); at += size)
        out.append(all.mid(at, size));
    return out;
}

// The mean absolute difference of two frames per byte, from 0 for equal ones to 255. Both must
// have the same length, as the index runs over the first alone.
double meanDifference(const QByteArray &a, const QByteArray &b)
{
    qint64 sum = 0;
    // Through uchar, since char may be signed: 200 against 100 would be read as -56 against 100
    // and give 156 instead of 100.
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += std::abs(int(uchar(a[i])) - int(uchar(b[i])));
    return double(sum) / std::max<qsizetype>(1, a.size());
}

bool near(const QColor &a, const QColor &b, int tolerance = 16)
{
    return testsupport::colorsNear(a, b, tolerance);
}

// All three channels must be high, so red fails by its green and blue, while a white dulled to 250
// by the encoding still passes.
bool white(const QColor &c)
{
    return c.red() >= 235 && c.green() >= 235 && c.blue() >= 235;
}

} // namespace

// Qt Test runs the slots in this order; one ending in _data only supplies the rows of the test it
// is named after.
class TestStudioGraphics : public QObject
{
    Q_OBJECT
private slots:
    void cgTakeAndOff();
    void nameTitleInTheRecording();
    void strapHeadlinesChangeEachCycle();
    void qrTitleReadsBackFromTheRecording();
    void gfxStillOfTheCanvas_data();
    void gfxStillOfTheCanvas();
    void gfxStillMatchesTheRecording();
    void badSwitchesAreTold_data();
    void badSwitchesAreTold();
};

// Follows one pixel through every recorded frame: it has to be red, then white in one unbroken run
// of about 3 s, then red again.
void TestStudioGraphics::cgTakeAndOff()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), 360);
    const QString file = recordProgram(home,
                                       {QStringLiteral("--cg-take"), QStringLiteral("3@1"),
                                        QStringLiteral("--cg-off-after"), QStringLiteral("3")},
                                       7);
    QVERIFY(!file.isEmpty());
    // (1500, 900) of 1920x1080 on the 640x360 canvas.
    const QList<QColor> track = pixelTrack(file, QPoint(500, 300));
    // More than 150 of the about 210 frames of a 7 s run; this also keeps first() and last() below
    // from an empty list.
    QVERIFY2(track.size() > 5 * kFps, qPrintable(QString::number(track.size())));
    QVERIFY(near(track.first(), Qt::red));
    QVERIFY(near(track.last(), Qt::red));
    int runs = 0;
    int whiteFrames = 0;
    for (qsizetype i = 0; i < track.size(); ++i) {
        if (white(track[i]))
            ++whiteFrames;
        // A run is counted where white begins, so red, white, white, red, white makes two. The
        // test of i == 0 comes first to keep the index from going to -1.
        if (white(track[i]) && (i == 0 || !white(track[i - 1])))
            ++runs;
    }
    QCOMPARE(runs, 1);
    const double seconds = double(whiteFrames) / kFps;
    qInfo("white for %.2f s", seconds);
    // 0.3 s is nine frames, so about 81 to 99 white frames pass.
    QVERIFY2(std::abs(seconds - 3.0) <= 0.3, qPrintable(QString::number(seconds)));
}

void TestStudioGraphics::nameTitleInTheRecording()
{
    Source title;
    title.kind = int(SourceKind::NameTitle);
    title.name = QStringLiteral("Title");
    title.path = QStringLiteral("lt|0|#ff0e1421|#ffffffff|");
    title.text = QStringLiteral("Anna Petrosyan\nCorrespondent");
    title.color = QColor(0xd6, 0x1f, 0x2c);
    // In fractions of the canvas: on 1920x1080 it spans x from 96 to 1824 and y from about 853 to
    // 994. The bar's point at x 100 is just inside the left edge, the outside one at x 60 is 36
    // pixels short of it.
    title.rect = QRectF(0.05, 0.79, 0.9, 0.13);
    title.visible = true;
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), 1080, {title});
    const QString file = recordProgram(home, {}, 3);
    QVERIFY(!file.isEmpty());
    // Frame 60, two seconds in, which leaves the title time to enter before it is sampled.
    const int at = 2 * kFps;
    const QList<QColor> bar = pixelTrack(file, QPoint(100, 900));
    // This point is expected to hit the lettering, so another text, rect or canvas height may move
    // it off a letter.
    const QList<QColor> text = pixelTrack(file, QPoint(120, 870));
    const QList<QColor> outside = pixelTrack(file, QPoint(60, 900));
    QVERIFY2(bar.size() > at && text.size() > at && outside.size() > at, qPrintable(QString::number(bar.size())));
    QVERIFY2(near(bar[at], QColor(214, 31, 44)), qPrintable(bar[at].name()));
    QVERIFY2(near(text[at], QColor(250, 250, 250)), qPrintable(text[at].name()));
    QVERIFY2(near(outside[at], Qt::red), qPrintable(outside[at].name()));
}

// Finds the frames where the strap starts to move after a rest and checks that they lie one cycle
// apart.
void TestStudioGraphics::strapHeadlinesChangeEachCycle()
{
    constexpr int kCycleS = 2;
    NewsStrap look;
    look.lines = {QStringLiteral("The first headline of the hour"), QStringLiteral("A second headline"),
                  QStringLiteral("And a third one")};
    look.cycle = kCycleS;
    look.ticker.clear(); // no crawl: only the headlines move
    Source strap;
    strap.kind = int(SourceKind::TitleVariant);
    strap.name = QStringLiteral("Strap");
    strap.path = look.toJson();
    strap.color = QColor(214, 31, 44);
    strap.rect = QRectF(0.03, 0.735, 0.94, 0.22);
    strap.visible = true;
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), 360, {strap});
    const QString file = recordProgram(home, {}, 8);
    QVERIFY(!file.isEmpty());
    // Just inside the strap, whose rect covers x 19.2 to 620.8 and y 264.6 to 343.8 on 640x360, so
    // no red border is compared.
    const QList<QByteArray> frames = regionFrames(file, QRect(20, 265, 600, 78));
    QVERIFY2(frames.size() > 7 * kFps, qPrintable(QString::number(frames.size())));
    // The moments the strap starts moving again after standing still; the
    // entrance is over after 1.5 s.
    QList<int> onsets;
    int still = 0;
    // Starts at frame 45, so there is a frame before the first one compared.
    for (qsizetype i = qsizetype(1.5 * kFps); i < frames.size(); ++i) {
        const bool moving = meanDifference(frames[i - 1], frames[i]) > 1.0;
        // Five still frames must come before an onset, so a shorter pause within one change does
        // not count as a new one. A movement already under way at frame 45 is not counted either,
        // as still begins at 0.
        if (moving && still >= 5)
            onsets.append(int(i));
        still = moving ? 0 : still + 1;
    }
    // With fewer than two onsets the loop below would have no distance to check and would pass.
    QVERIFY2(onsets.size() >= 2, qPrintable(QString::number(onsets.size())));
    // Onsets at frames 75, 135 and 195, for example, are 2 s apart each; three frames of deviation
    // are allowed.
    for (qsizetype i = 1; i < onsets.size(); ++i) {
        const double apart = double(onsets[i] - onsets[i - 1]) / kFps;
        QVERIFY2(std::abs(apart - kCycleS) <= 0.1, qPrintable(QString::number(apart)));
    }
}

void TestStudioGraphics::qrTitleReadsBackFromTheRecording()
{
    const QString link = QStringLiteral("https://example.org/vote?show=evening&id=42");
    // The titles window's QR title: the link in its text, a caption in its
    // path, in the top right corner at 22 per cent of the height.
    Source qr;
    qr.kind = int(SourceKind::QrCode);
    qr.name = QStringLiteral("QR code");
    qr.text = link;
    qr.path = QStringLiteral("Vote now");
    qr.color = Qt::black;
    // The width is 0.22 of the height times 9/16, so about 238 pixels on 1920x1080, as much as
    // 0.22 of 1080; the rect is a fifth taller than that square. Its right edge is at x 1866.
    qr.rect = QRectF(0.971875 - 0.22 * 9 * 0.0625, 0.05, 0.22 * 9 * 0.0625, 0.22 * 1.2);
    qr.visible = true;
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), 1080, {qr});
    const QString file = recordProgram(home, {}, 3);
    QVERIFY(!file.isEmpty());
    const QString frame = home.filePath(QStringLiteral("frame.png"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QStringLiteral("1.5"),
              QStringLiteral("-i"), file, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"),
              frame});
    QVERIFY(ff.waitForFinished(30000));
    QProcess zbar;
    // With --raw the output is the bare content without the symbology's name before it; trimmed()
    // takes off the line end. If ffmpeg wrote no frame, nothing is read and the comparison fails.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), frame});
    QVERIFY(zbar.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link);
}

void TestStudioGraphics::gfxStillOfTheCanvas_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("with its motions") << QStringLiteral("100:1:2@1500");
    QTest::newRow("not begun to leave") << QStringLiteral("17:0:0:-1@2000");
}

// Compares the file the program wrote, pixel for pixel, with the picture this process renders from
// the same request string.
void TestStudioGraphics::gfxStillOfTheCanvas()
{
    QFETCH(QString, item);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), 360);
    // The space and the comma check that the path is taken whole from the request.
    const QString path = home.filePath(QStringLiteral("still, one.png"));
    const QString request = item + QLatin1Char('=') + path;
    const auto r =
        runStudio(home, {QStringLiteral("--gfx-pic"), request, QStringLiteral("--quit-after"), QStringLiteral("1")});
    QCOMPARE(r.code, 0);
    const QImage written(path);
    QCOMPARE(written.size(), QSize(640, 360));
    QVERIFY(written.hasAlphaChannel());
    GfxPicRequest parsed;
    QVERIFY(GfxPicRequest::parse(request, &parsed, nullptr));
    const QImage expected = renderGfxPicture(parsed, QSize(640, 360));
    // QImage counts pictures of different formats as unequal, so both are brought to one format
    // first.
    QCOMPARE(written.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

void TestStudioGraphics::gfxStillMatchesTheRecording()
{
    const QSize canvas(1920, 1080);
    // A basic design that draws something and stands still from 2 s to 3.5 s
    // on air, so the recorded frame's moment does not matter.
    int type = -1;
    QRect bounds;
    // The loop ends at the first design that qualifies, so bounds still belongs to the chosen type
    // afterwards.
    for (int t = 0; t < 27 && type < 0; ++t) {
        GfxPicRequest r;
        r.type = t;
        r.timeMs = 2000;
        const QImage first = renderGfxPicture(r, canvas);
        bounds = opaqueBounds(first);
        bool still = !bounds.isEmpty();
        for (double ms : {2500.0, 3000.0, 3500.0}) {
            r.timeMs = ms;
            // Once a picture differs, or the first was empty, the && spares the remaining renders.
            still = still && renderGfxPicture(r, canvas) == first;
        }
        if (still)
            type = t;
    }
    if (type < 0)
        QSKIP("no basic GFX design draws a still picture in this build");

    GfxItem item = GfxItem::defaults(type);
    // No entrance and no exit, as in the request "type:0:0" below, so that the recording and the
    // still show the same design.
    item.entrance = 0;
    item.exit = 0;
    Source gfx;
    gfx.kind = int(SourceKind::Gfx);
    gfx.name = QStringLiteral("GFX");
    gfx.path = item.toJson();
    gfx.text = QStringLiteral("0.05;0.93");
    gfx.rect = QRectF(0, 0, 1, 1);
    gfx.visible = true;
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), canvas.height(), {gfx});
    const QString still = home.filePath(QStringLiteral("still.png"));
    const QString file =
        recordProgram(home,
                      {QStringLiteral("--gfx-pic"), QStringLiteral("%1:0:0@3000=%2").arg(type).arg(still),
                       QStringLiteral("--record-kbps"),
                       QStringLiteral("50000")}, // the encoder's loss stays small beside a mismatch
                      4);
    QVERIFY(!file.isEmpty());
    QVERIFY(QFile::exists(still));

    // FFmpeg lays the still over red and compares it with the recording at
    // 2.5 s, inside its bounds (even, for the recording's half-size colour),
    // both with the recording's colour sampling.
    bounds = QRect(bounds.x() & ~1, bounds.y() & ~1, (bounds.width() + 3) & ~1, (bounds.height() + 3) & ~1)
                 .intersected(QRect(QPoint(0, 0), canvas));
    // The even box still covers the odd one: x 101 with width 50 becomes x 100 with width 52, so
    // columns 101 to 150 lie within 100 to 151.
    const QString crop =
        QStringLiteral("crop=%1:%2:%3:%4").arg(bounds.width()).arg(bounds.height()).arg(bounds.x()).arg(bounds.y());
    QProcess ff;
    // Input 0 is the recording, 1 the plain red and 2 the still. The log level is info because
    // psnr prints its summary there, on standard error.
    ff.start(QStringLiteral("ffmpeg"),
             {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-ss"), QStringLiteral("2.5"),
              QStringLiteral("-i"), file, QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("color=red:s=%1x%2").arg(canvas.width()).arg(canvas.height()), QStringLiteral("-i"), still,
              QStringLiteral("-filter_complex"),
              QStringLiteral("[1][2]overlay,format=rgb24,%1,format=yuv420p[ref];"
                             "[0]format=rgb24,%1,format=yuv420p[rec];[rec][ref]psnr")
                  .arg(crop),
              QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("null"),
              QStringLiteral("-")});
    QVERIFY(ff.waitForFinished(60000));
    const QString log = QString::fromUtf8(ff.readAllStandardError());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("average:([0-9.]+|inf)")).match(log);
    QVERIFY2(m.hasMatch(), qPrintable(log.right(600)));
    // Identical pictures give "inf", which counts as 100 dB.
    const double psnr = m.captured(1) == QLatin1String("inf") ? 100 : m.captured(1).toDouble();
    qInfo("type %d: %.1f dB", type, psnr);
    // 35 dB is a root mean square error of about 4.5 levels of 255.
    QVERIFY2(psnr >= 35, qPrintable(QStringLiteral("type %1: %2 dB").arg(type).arg(psnr)));
}

void TestStudioGraphics::badSwitchesAreTold_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // A piece of the message that must appear in the program's error output.
    QTest::addColumn<QString>("told");
    // A still that cannot be made fails the run; a bad take is told and the run goes on.
    QTest::newRow("gfx-pic without a path") << QStringList{QStringLiteral("--gfx-pic"), QStringLiteral("17:0:0@10")}
                                            << 1 << QStringLiteral("type:in:out[:outms]@ms=path");
    QTest::newRow("cg-take of no template") << QStringList{QStringLiteral("--cg-take"), QStringLiteral("21@1")} << 0
                                            << QStringLiteral("template number of 0 to 20");
    QTest::newRow("cg-off-after below 0") << QStringList{QStringLiteral("--cg-take"), QStringLiteral("3"),
                                                         QStringLiteral("--cg-off-after"), QStringLiteral("-2")}
                                          << 0 << QStringLiteral("leaves after a number of seconds: -2");
}

void TestStudioGraphics::badSwitchesAreTold()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, told);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), 360);
    // The program is told to quit by itself, since after a bad take it keeps running.
    const auto r = runStudio(home, args + QStringList{QStringLiteral("--quit-after"), QStringLiteral("1")});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(told), qPrintable(r.err));
}

// Not the guiless main, as renderGfxPicture draws in this process too.
QTEST_MAIN(TestStudioGraphics)
#include "tst_studiographics.moc"
