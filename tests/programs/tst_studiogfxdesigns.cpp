// GFX designs of the studio program read back from what it writes: a slate
// recorded over a red scene, and a countdown screen's still half way through.
#include "studio/app/database.h"
#include "studio/engine/gfx/gfxpicture.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <cmath>

namespace {

constexpr int kFps = 30;
const QColor kEmber(255, 106, 61);

// One red scene at 1080 lines (or the given height), with the given sources over it.
void makeStudio(const QString &folder, const QList<Source> &over = {}, int height = 1080)
{
    Database db;
    QVERIFY(db.open(folder, nullptr));
    const qint64 scene = db.addScene(QStringLiteral("Red"));
    db.addSource(scene, testsupport::solidLayer(Qt::red));
    for (const Source &s : over)
        db.addSource(scene, s);
    db.setSetting(QStringLiteral("output/height"), height);
}

testsupport::ProgramRun runStudio(const testsupport::TempDataDir &home, const QStringList &args)
{
    return testsupport::runProgram(QStringLiteral("Tremola"), args, home, 90000);
}

using testsupport::pixelTrack;

// A run recording Program from one second on, long enough that the file
// holds more than the 3 s the tests look at: the run's timers count from the
// window showing, and on a busy machine the recording begins seconds late.
QStringList recordProgram(const QString &folder)
{
    return {QStringLiteral("--test-record"),  QStringLiteral("program"),
            QStringLiteral("--record-dir"),   folder,
            QStringLiteral("--record-after"), QStringLiteral("1"),
            QStringLiteral("--quit-after"),   QStringLiteral("9")};
}

// The still the program writes for a --gfx-pic request at this time.
QImage programStill(const testsupport::TempDataDir &home, const QString &design, const QString &name)
{
    const QString path = home.filePath(name);
    const auto r = runStudio(home,
                             {QStringLiteral("--gfx-pic"), design + QLatin1Char('=') + path,
                              QStringLiteral("--quit-after"), QStringLiteral("1")});
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    return QImage(path);
}

// Where a still with a transparent backdrop has anything drawn.
QRect drawnBounds(const QImage &still)
{
    QRect bounds;
    for (int y = 0; y < still.height(); ++y)
        for (int x = 0; x < still.width(); ++x)
            if (qAlpha(still.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Peak signal to noise ratio of the brightness of two pictures inside the
// rectangle. A recording keeps its colours at half resolution, which blurs a
// red edge's colour but not its brightness; the weights are those of the
// recording's colour space.
double lumaPsnrIn(const QImage &a, const QImage &b, const QRect &rect)
{
    const auto luma = [](QRgb p) { return 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p); };
    double sum = 0;
    qint64 count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const double d = luma(a.pixel(x, y)) - luma(b.pixel(x, y));
            sum += d * d;
            ++count;
        }
    if (count == 0)
        return 0;
    if (sum == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

} // namespace

class TestStudioGfxDesigns : public QObject
{
    Q_OBJECT
private slots:
    void slateInTheRecording();
    void countdownStillHalfRun();
    void countdownDigitsRead_data();
    void countdownDigitsRead();
    void recordingIsItsStill_data();
    void recordingIsItsStill();
};

void TestStudioGfxDesigns::slateInTheRecording()
{
    Source gfx;
    gfx.kind = int(SourceKind::Gfx);
    gfx.name = QStringLiteral("GFX");
    gfx.path = QStringLiteral("{\"style\":1400}");
    gfx.text = QStringLiteral("0.05;0.93");
    gfx.rect = QRectF(0, 0, 1, 1);
    gfx.visible = true;
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {gfx});
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto r = runStudio(home, recordProgram(folder));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    const QString file = QDir(folder).filePath(files.first());
    const int at = 3 * kFps;
    const QList<QColor> stripe = pixelTrack(file, QPoint(110, 83));
    const QList<QColor> middle = pixelTrack(file, QPoint(960, 540));
    QVERIFY2(stripe.size() > at && middle.size() > at, qPrintable(QString::number(stripe.size())));
    QVERIFY2(testsupport::colorsNear(stripe[at], kEmber, 16), qPrintable(stripe[at].name()));
    QVERIFY2(testsupport::colorsNear(middle[at], Qt::red, 16), qPrintable(middle[at].name()));
}

void TestStudioGfxDesigns::countdownStillHalfRun()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")));
    const QString request = QStringLiteral("1735:0:0@300000");
    const QImage half = programStill(home, request, QStringLiteral("b.png"));
    QCOMPARE(half.size(), QSize(1920, 1080));
    QCOMPARE(QColor(half.pixel(700, 749)), kEmber);

    // The bar past the fill is what the still renderer draws there, and not the accent.
    GfxPicRequest parsed;
    QVERIFY(GfxPicRequest::parse(request + QStringLiteral("=b.png"), &parsed, nullptr));
    const QImage expected = renderGfxPicture(parsed, QSize(1920, 1080));
    const QRgb unfilled = half.pixel(1100, 749);
    QCOMPARE(QColor::fromRgba(unfilled), QColor::fromRgba(expected.pixel(1100, 749)));
    QCOMPARE(qAlpha(unfilled), 255);
    QVERIFY(!testsupport::colorsNear(QColor(unfilled), kEmber, 60));

    const QImage start = programStill(home, QStringLiteral("1735:0:0@0"), QStringLiteral("a.png"));
    QCOMPARE(start.size(), QSize(1920, 1080));
    QVERIFY(!testsupport::colorsNear(QColor(start.pixel(700, 749)), kEmber, 60));
}

// The clock's digits of a still of the program, read by tesseract: the band
// cut out, light ink made black on white with a margin, scaled for the reader.
QString readDigits(const testsupport::TempDataDir &home, const QImage &still, const QRect &band, double scale)
{
    const QImage cut = still.copy(band).convertToFormat(QImage::Format_ARGB32);
    QImage ink(cut.width() + 160, cut.height() + 160, QImage::Format_Grayscale8);
    ink.fill(255);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            const QRgb p = cut.pixel(x, y);
            const bool light = qAlpha(p) > 128 && qGray(p) >= 128;
            ink.setPixel(x + 80, y + 80, light ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    const QString page = home.filePath(QStringLiteral("digits.png"));
    if (!ink.scaledToWidth(int(ink.width() * scale), Qt::SmoothTransformation).save(page))
        return {};
    QProcess ocr;
    ocr.start(QStringLiteral("tesseract"), {page, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("7")});
    if (!ocr.waitForFinished(30000))
        return {};
    return QString::fromUtf8(ocr.readAllStandardOutput()).trimmed();
}

void TestStudioGfxDesigns::countdownDigitsRead_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("timeMs");
    QTest::addColumn<QRect>("band");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("digits");
    // The countdown screen's big white digits, about 115 px high.
    const QRect screen(480, 370, 960, 340);
    QTest::newRow("half way") << "1735" << 300000 << screen << 0.5 << QStringLiteral("05:00");
    QTest::newRow("three quarters") << "1735" << 450000 << screen << 0.5 << QStringLiteral("02:30");
    QTest::newRow("part of a second left counts whole") << "1735" << 123456 << screen << 0.5 << QStringLiteral("07:57");
    QTest::newRow("last second") << "1735" << 599500 << screen << 0.5 << QStringLiteral("00:01");
    // The Digital corner clock counting down from its 05:00: the box under its label.
    const QRect corner(1625, 88, 200, 72);
    QTest::newRow("corner clock") << "1700" << 65000 << corner << 2.0 << QStringLiteral("03:55");
    QTest::newRow("corner clock at zero") << "1700" << 301000 << corner << 2.0 << QStringLiteral("00:00");
}

void TestStudioGfxDesigns::countdownDigitsRead()
{
    QFETCH(QString, type);
    QFETCH(int, timeMs);
    QFETCH(QRect, band);
    QFETCH(double, scale);
    QFETCH(QString, digits);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")));
    const QImage still =
        programStill(home, QStringLiteral("%1:0:0@%2").arg(type).arg(timeMs), QStringLiteral("t.png"));
    QCOMPARE(still.size(), QSize(1920, 1080));
    QCOMPARE(readDigits(home, still, band, scale), digits);
}

void TestStudioGfxDesigns::recordingIsItsStill_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("taken"); // taken to air from the GFX window instead of standing in the scene
    QTest::newRow("name strap 720") << 17 << 720 << false;
    QTest::newRow("name strap 1080") << 17 << 1080 << false;
    QTest::newRow("name strap taken 1080") << 17 << 1080 << true;
}

// A GFX graphic recorded on Program over a red scene is its own still put
// over red, within the rounding of the recording.
void TestStudioGfxDesigns::recordingIsItsStill()
{
    QFETCH(int, type);
    QFETCH(int, height);
    QFETCH(bool, taken);
    Source gfx;
    gfx.kind = int(SourceKind::Gfx);
    gfx.name = QStringLiteral("GFX");
    gfx.path = QStringLiteral("{\"style\":%1}").arg(type);
    gfx.text = QStringLiteral("0.05;0.93");
    gfx.rect = QRectF(0, 0, 1, 1);
    gfx.visible = true;
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), taken ? QList<Source>() : QList<Source>{gfx}, height);
    const QString folder = home.subdir(QStringLiteral("rec"));
    QStringList args = recordProgram(folder);
    if (taken)
        args << QStringLiteral("--ui-test") << QStringLiteral("gfxtake=%1@300").arg(type);
    const auto r = runStudio(home, args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    const QImage recorded =
        testsupport::frameAt(QDir(folder).filePath(files.first()), 3).convertToFormat(QImage::Format_RGB32);
    const QSize size(height * 16 / 9, height);
    QCOMPARE(recorded.size(), size);

    // Taken after its entrance has run, so any later moment of the recording is the same picture.
    const QImage still = programStill(home, QStringLiteral("%1:0:0@3000").arg(type), QStringLiteral("s.png"));
    QCOMPARE(still.size(), size);
    const QRect rect = drawnBounds(still);
    QVERIFY(rect.width() > 50 && rect.height() > 20);
    QImage overRed(size, QImage::Format_RGB32);
    overRed.fill(Qt::red);
    {
        QPainter painter(&overRed);
        painter.drawImage(0, 0, still);
    }
    const double psnr = lumaPsnrIn(recorded, overRed, rect);
    qInfo("%.1f dB in the graphic's rectangle", psnr);
    QVERIFY2(psnr > 35,
             qPrintable(QStringLiteral("%1 dB in %2,%3 %4x%5")
                            .arg(psnr, 0, 'f', 1)
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(rect.width())
                            .arg(rect.height())));
}

QTEST_MAIN(TestStudioGfxDesigns)
#include "tst_studiogfxdesigns.moc"
