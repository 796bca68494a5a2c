// Scene thumbnails and their strip, rendered offscreen and probed by pixel.
#include "common/look.h"
#include "studio/ui/scenes/thumbnailstrip.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "tests/support/catalogue.h"
#include "tests/support/readwords.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Expected colours for the probes. near() compares them with some slack, so they stand for what
// the tile should look like at a point, not for an exact blend.
const QColor kRed(232, 32, 46);
const QColor kGreen(20, 200, 90);
const QColor kInk(13, 13, 15);
const QColor kLine(70, 70, 76);
const QColor kCutFace(232, 230, 224);

// Compares red, green and blue one by one and ignores alpha. With the default slack kRed (232, 32,
// 46) accepts a red of 222 to 242. Probes that may land on a blended edge pass a wider tolerance
// of their own.
bool near(QColor a, QColor b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Renders the widget into memory without showing it. render() paints before it returns, so the
// widget's painted signal has already fired when the caller gets the image.
QImage shot(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined memory. Magenta gives a known start that lies far from the
    // colours the tests look for, so a spot left unpainted fails its probe.
    image.fill(Qt::magenta);
    w.render(&image);
    return image;
}

// Delivers the press straight to the widget, which therefore need not be shown. sendEvent()
// returns after the handler has run, so signals can be counted at once. No release follows: the
// tests expect the tile to act on the press alone.
void press(QWidget &w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), w.mapToGlobal(QPointF(at)), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row and reads its columns by name with QFETCH.
class TestSceneThumbnail : public QObject
{
    Q_OBJECT
private slots:
    void tally_data();
    void tally();
    void recordButtonMovesCut();
    void keysSpeakTheLanguage_data();
    void keysSpeakTheLanguage();
    void gridTileButtons();
    void namesStandApart_data();
    void namesStandApart();
    void narrowTileShowsItsKeysWhole_data();
    void narrowTileShowsItsKeysWhole();
    void clicks_data();
    void clicks();
    void emptySlot();
    void meterRisesAtOnceAndFalls();
    void pictureKeepsAspect();
    void strip_data();
    void strip();
};

// The four combinations of the two flags. Program wins over preview for the border, so "both" is
// red and not green, and CUT turns red only for a scene on program: a preview tile keeps the idle
// face.
void TestSceneThumbnail::tally_data()
{
    QTest::addColumn<bool>("program");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QColor>("cut");
    QTest::newRow("program") << true << false << kRed << kRed;
    QTest::newRow("preview") << false << true << kGreen << kCutFace;
    QTest::newRow("both") << true << true << kRed << kRed;
    QTest::newRow("neither") << false << false << kLine << kCutFace;
}

void TestSceneThumbnail::tally()
{
    QFETCH(bool, program);
    QFETCH(bool, preview);
    QFETCH(QColor, border);
    QFETCH(QColor, cut);
    SceneThumbnail t(3);
    t.resize(200, 120);
    t.setScene(QStringLiteral("Studio"), program, preview);
    // The spy has to exist before shot(), because the paint happens inside that call.
    QSignalSpy painted(&t, &SceneThumbnail::painted);
    const QImage image = shot(t);
    QCOMPARE(painted.count(), 1);
    // The left edge halfway down is the border; a 2 px pen covers column 1 too.
    QVERIFY2(near(image.pixelColor(0, 60), border), qPrintable(image.pixelColor(0, 60).name()));
    // The idle border is probed at column 0 only. The second column belongs to the border just
    // when program or preview widens the pen.
    if (program || preview)
        QVERIFY(near(image.pixelColor(1, 60), border));
    // The corners outside the rounded outline are ink.
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 119), QPoint(199, 119)})
        QVERIFY2(near(image.pixelColor(corner), kInk, 40), qPrintable(image.pixelColor(corner).name()));
    // The button is asked for its own place, so the probe follows the layout. Two pixels in from
    // its corner the face shows beside the word.
    const QRect c = t.cutButtonRect();
    QVERIFY2(near(image.pixelColor(c.left() + 2, c.top() + 2), cut),
             qPrintable(image.pixelColor(c.left() + 2, c.top() + 2).name()));
}

// Follows the two keys from idle to recording: REC grows to hold the running time, and CUT moves
// left by the same amount so that they stay apart.
void TestSceneThumbnail::recordButtonMovesCut()
{
    SceneThumbnail t(1);
    t.resize(240, 130);
    t.setScene(QStringLiteral("A"), false, false);
    const QRect idleRec = t.recordButtonRect();
    const QRect idleCut = t.cutButtonRect();
    // For this tile of 240 x 130 REC starts at x = 240 - 14 - 38 = 188 and y = 112, and CUT starts
    // 37 px further left, at 151.
    QCOMPARE(idleRec, QRect(240 - 14 - 38, 130 - 18, 38, 16));
    QCOMPARE(idleCut.left(), idleRec.left() - 37);
    QImage image = shot(t);
    QVERIFY(near(image.pixelColor(idleRec.left() + 3, idleRec.top() + 3), kInk));
    // The dot is red while not recording.
    QVERIFY(near(image.pixelColor(idleRec.left() + 8, idleRec.center().y() + 1), kRed, 40));

    QSignalSpy painted(&t, &SceneThumbnail::painted);
    t.setRecording(true, QStringLiteral("01:02:05"));
    // REC widens from 38 to 66 px, and the difference of 28 moves CUT's left edge from 151 to 123.
    QCOMPARE(t.recordButtonRect().width(), 66);
    QCOMPARE(t.cutButtonRect().left(), idleCut.left() - 28);
    image = shot(t);
    const QRect rec = t.recordButtonRect();
    // Recording swaps the colours: the face, ink before, is red now, and the dot, red before, is
    // white.
    QVERIFY(near(image.pixelColor(rec.left() + 2, rec.top() + 8), kRed));
    QVERIFY(near(image.pixelColor(rec.left() + 8, rec.center().y() + 1), Qt::white, 40));
    // The same state again repaints nothing.
    painted.clear();
    t.setRecording(true, QStringLiteral("01:02:05"));
    QCoreApplication::processEvents();
    QCOMPARE(painted.count(), 0);
}

void TestSceneThumbnail::keysSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

// A bank tile's CUT and REC keys say their words in the language shown, each
// whole inside its key, the keys apart and right of the scene's number.
void TestSceneThumbnail::keysSpeakTheLanguage()
{
    QFETCH(QString, language);
    const testsupport::Catalogue catalogue(language);
    // tr() gives back the source text when no translation is loaded. Without this check a missing
    // catalogue would show up below as an untranslated word, which hides the real cause.
    QVERIFY(catalogue.loaded());
    SceneThumbnail t(1);
    t.resize(240, 130);
    t.setScene(QStringLiteral("A"), false, false);
    const QRect cut = t.cutButtonRect();
    const QRect rec = t.recordButtonRect();
    QVERIFY(!cut.isNull() && !rec.isNull() && !cut.intersects(rec) && cut.left() >= 22);
    // The measurement means something only as long as this is the font the tile draws its keys in.
    // If that font changes, change it here too.
    const QFontMetrics fm(uiFont(10, 700, 0.4));
    const QString cutWord = SceneThumbnail::tr("CUT");
    const QString recWord = SceneThumbnail::tr("REC");
    if (language != QLatin1String("en"))
        QVERIFY2(cutWord != QLatin1String("CUT") && recWord != QLatin1String("REC"), qPrintable(cutWord + recWord));
    // REC's word stands after its dot.
    QVERIFY2(fm.horizontalAdvance(cutWord) <= cut.width() - 4, qPrintable(cutWord));
    // The 14 px leave room for the dot and the margins. A key of 38 px, the idle width checked in
    // recordButtonMovesCut, would leave 24 px for the word.
    QVERIFY2(fm.horizontalAdvance(recWord) <= rec.width() - 14, qPrintable(recWord));
}

// A tile set up for the grid has PGM and PVW and no REC. A hidden key reports an empty rectangle,
// which is also how the other tests tell that a key is not there.
void TestSceneThumbnail::gridTileButtons()
{
    SceneThumbnail t(2);
    t.setShowProgramButtons(true);
    t.setShowRecordButton(false);
    t.resize(260, 150);
    t.setScene(QStringLiteral("Tile"), false, false);
    QVERIFY(t.recordButtonRect().isEmpty());
    const QRect pgm = t.programButtonRect();
    // PGM takes the right end: x = 260 - 56 = 204 and y = 150 - 18 = 132. CUT is measured from
    // PVW, 38 px to its left.
    QCOMPARE(pgm, QRect(260 - 56, 150 - 18, 42, 16));
    const QRect pvw = t.previewButtonRect();
    QCOMPARE(t.cutButtonRect().left(), pvw.left() - 38);
    const QImage image = shot(t);
    QVERIFY(near(image.pixelColor(pgm.left() + 2, pgm.top() + 3), kRed));
    QVERIFY(near(image.pixelColor(pvw.left() + 2, pvw.top() + 3), kGreen));
}

// Widths around the point where the keys stop fitting. With both bank keys at full size CUT starts
// at width - 14 - 38 - 37: at 111 px that is 22, the least the test allows, and at 110 px it would
// be 21. 161 and 162 are such a neighbouring pair for the grid.
void TestSceneThumbnail::narrowTileShowsItsKeysWhole_data()
{
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("width");
    // 81 px: a strip of its least height.
    for (int width : {81, 100, 110, 111, 152})
        QTest::addRow("bank %d", width) << false << width;
    for (int width : {124, 150, 161, 162, 260})
        QTest::addRow("grid %d", width) << true << width;
}

void TestSceneThumbnail::namesStandApart_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("overPicture");
    QTest::addColumn<QString>("shown"); // whole, or the start before the ellipsis
    // The bank's tiles at 1280 px hold CUT and REC beside the number: a name
    // that does not fit there goes over the picture, the tile's width for it.
    QTest::newRow("Camera A at 1280 px") << 152 << "Camera A" << true << "Camera A";
    QTest::newRow("Camera B at 1280 px") << 152 << "Camera B" << true << "Camera B";
    QTest::newRow("short name beside the keys") << 152 << "Tv" << false << "Tv";
    QTest::newRow("wide tile") << 320 << "Camera A" << false << "Camera A";
    // Where the name is cut depends on the font's measurements, so the row gives only a beginning
    // that must survive, not the exact text.
    QTest::newRow("long name as far as it fits") << 152 << "Interview with the mayor of the city" << true
                                                 << "Interview with";
}

void TestSceneThumbnail::namesStandApart()
{
    QFETCH(int, width);
    QFETCH(QString, name);
    QFETCH(bool, overPicture);
    QFETCH(QString, shown);
    SceneThumbnail t(1);
    t.setShowRecordButton(true);
    t.setScene(name, false, false);
    // The size is set after the name, so the choice between the two places for the name has to
    // follow a resize and not just setScene().
    t.resize(width, 86);
    QCOMPARE(t.nameOverPicture(), overPicture);
    if (shown == name)
        QCOMPARE(t.shownName(), shown);
    else
        QVERIFY2(t.shownName().startsWith(shown) && t.shownName().endsWith(QChar(0x2026)), qPrintable(t.shownName()));
    // The tooltip carries the complete name, also when the tile shows it shortened.
    QCOMPARE(t.toolTip(), name);
    if (overPicture && shown == name) {
        // What the viewer reads in the band over the picture.
        const QImage image = shot(t);
        // Reads the words back from the pixels in the top 20 rows. The last 10 columns are left
        // out because the meter stands there. A shortened name is not read, since it could not
        // equal the full one.
        QCOMPARE(testsupport::readLightWords(image, QRect(0, 0, width - 10, 20)), name);
    }
}

void TestSceneThumbnail::narrowTileShowsItsKeysWhole()
{
    QFETCH(bool, grid);
    QFETCH(int, width);
    SceneThumbnail t(8);
    t.setShowProgramButtons(grid);
    t.setShowRecordButton(!grid);
    t.setScene(QStringLiteral("News"), false, false);
    t.resize(width, 72);
    const QRect cut = t.cutButtonRect();
    // The bank's tile keeps CUT, its only way on air.
    QVERIFY(grid || !cut.isNull());
    // One list serves both kinds of tile. Keys that the tile does not have are null rectangles,
    // and the loop passes over them.
    const QList<QRect> keys{cut, t.recordButtonRect(), grid ? t.previewButtonRect() : QRect(),
                            grid ? t.programButtonRect() : QRect()};
    // Each key shown stands whole right of the scene's number and left of the meter, none over another.
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].isNull())
            continue;
        // The bounds are the 22 px kept for the number on the left and the 10 px of the meter on
        // the right. QRect::right() is the last column inside the key, hence the strict
        // comparison.
        QVERIFY2(keys[i].left() >= 22 && keys[i].right() < width - 10, qPrintable(QString::number(i)));
        for (int j = i + 1; j < keys.size(); ++j)
            QVERIFY(!keys[i].intersects(keys[j]));
    }
    if (!cut.isNull()) {
        const QImage image = shot(t);
        // Probes both ends of CUT, so a key drawn cut off or covered on one side is caught even
        // though its rectangle looks right.
        for (int x : {cut.left() + 2, cut.right() - 2})
            QVERIFY(near(image.pixelColor(x, cut.center().y()), kCutFace));
    }
}

// "button" picks the point to press and "expected" the one signal that must follow. PVW gives the
// same signal as the picture, clicked.
void TestSceneThumbnail::clicks_data()
{
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("strip picture") << false << "picture" << "clicked";
    QTest::newRow("strip cut") << false << "cut" << "cut";
    QTest::newRow("strip rec") << false << "rec" << "record";
    QTest::newRow("grid pgm") << true << "pgm" << "program";
    QTest::newRow("grid pvw") << true << "pvw" << "clicked";
    QTest::newRow("grid cut") << true << "cut" << "cut";
}

void TestSceneThumbnail::clicks()
{
    QFETCH(bool, grid);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    SceneThumbnail t(1);
    t.setShowProgramButtons(grid);
    t.setShowRecordButton(!grid);
    t.resize(260, 150);
    t.setScene(QStringLiteral("S"), false, false);
    QSignalSpy cut(&t, &SceneThumbnail::cutClicked);
    QSignalSpy clicked(&t, &SceneThumbnail::clicked);
    QSignalSpy program(&t, &SceneThumbnail::programClicked);
    QSignalSpy record(&t, &SceneThumbnail::recordClicked);
    // Read after the tile has its size, scene and keys, since these decide the rectangles. Keys
    // absent from a tile yield meaningless points here, but no row presses a key its tile lacks.
    const QHash<QString, QPoint> at{{"picture", QPoint(40, 40)},
                                    {"cut", t.cutButtonRect().center()},
                                    {"rec", t.recordButtonRect().center()},
                                    {"pgm", t.programButtonRect().center()},
                                    {"pvw", t.previewButtonRect().center()}};
    press(t, at.value(button));
    const QHash<QString, int> counts{{"cut", int(cut.count())},
                                     {"clicked", int(clicked.count())},
                                     {"program", int(program.count())},
                                     {"record", int(record.count())}};
    // Checks the silent signals as well as the expected one, so a press on a key must not also
    // count as a click on the picture beneath it.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QCOMPARE(it.value(), it.key() == expected ? 1 : 0);
    // The total stays at the 1 left by the first press, so the right button triggers none of the
    // four.
    press(t, at.value(button), Qt::RightButton);
    QCOMPARE(cut.count() + clicked.count() + program.count() + record.count(), 1);
}

void TestSceneThumbnail::emptySlot()
{
    SceneThumbnail t(6);
    t.resize(160, 100);
    // The slot is on program first, so clear() has to drop that state along with the name.
    // Otherwise the red border would stay behind.
    t.setScene(QStringLiteral("gone"), true, false);
    t.clear();
    QSignalSpy painted(&t, &SceneThumbnail::painted);
    QSignalSpy clicked(&t, &SceneThumbnail::clicked);
    const QImage image = shot(t);
    QCOMPARE(painted.count(), 1);
    // Ink inside, no red border.
    QVERIFY(near(image.pixelColor(20, 20), kInk));
    // The wide tolerance makes this negated check stricter: even a colour loosely like the red
    // fails.
    QVERIFY(!near(image.pixelColor(0, 50), kRed, 60));
    press(t, QPoint(20, 20));
    QCOMPARE(clicked.count(), 0);
}

void TestSceneThumbnail::meterRisesAtOnceAndFalls()
{
    SceneThumbnail t(1);
    t.resize(200, 120);
    t.setScene(QStringLiteral("S"), false, false);
    t.setLevel(1.0f);
    QCOMPARE(t.level(), 1.0f);
    QImage image = shot(t);
    // Bottom segment lit green, top segment lit red.
    QVERIFY(near(image.pixelColor(195, 119 - 2), kGreen));
    QVERIFY(near(image.pixelColor(195, 119 - 2 - 4 * 29), kRed));
    for (int i = 0; i < 19; ++i)
        t.setLevel(0);
    // The fall goes by calls, not by time. From 1.0, 19 calls at 0.05 each leave 0.05, and the
    // twentieth reaches zero. Repeated float subtraction is not exact, hence a range.
    QVERIFY(t.level() > 0.04f && t.level() < 0.06f);
    t.setLevel(0);
    QVERIFY(t.level() < 0.001f);
    // kGreen at alpha 36 of 255 over kInk has a green of about 39, some 26 above the ink, so the
    // next probe needs its tolerance of 30.
    image = shot(t);
    // Unlit segments are faint (alpha 36 over ink).
    QVERIFY(near(image.pixelColor(195, 119 - 2), kInk, 30));
    // -20 dB is two thirds of the meter.
    t.setLevel(0.1f);
    // 0.1 is -20 dB, since 20 * log10(0.1) = -20. Two thirds of the height therefore means a scale
    // of 60 dB: (60 - 20) / 60.
    QVERIFY(qAbs(t.level() - 2.0f / 3.0f) < 0.001f);
}

void TestSceneThumbnail::pictureKeepsAspect()
{
    SceneThumbnail t(1);
    t.resize(200, 120); // picture area 190 x 100
    t.setScene(QStringLiteral("S"), false, false);
    QImage blue(400, 100, QImage::Format_RGB32); // 4:1 fits as 190 x 47, centred
    blue.fill(Qt::blue);
    t.setPicture(blue);
    const QImage image = shot(t);
    // The picture covers roughly rows 26 to 73 of the 100, so row 50 shows it, while row 10 falls
    // in the dark bar above.
    QVERIFY(near(image.pixelColor(95, 50), Qt::blue));
    QVERIFY(near(image.pixelColor(95, 10), QColor(4, 4, 5)));
}

// In the sums below, a is the tile width that fills the strip's width with 6 px gaps, and b the
// width its height allows. The smaller one wins: 169 against 187 in the first row. The height is
// 9/16 of the picture's width, which is the tile's less 10, plus 20. x0 centres the row of tiles.
void TestSceneThumbnail::strip_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("visible");
    QTest::addColumn<QRect>("first");
    // a = (870 - 24) / 5 = 169; b = 100 * 16 / 9 + 10 = 187; h = (169 * 9 - 90) / 16 + 20 = 109
    QTest::newRow("five of eight") << 5 << QSize(870, 120) << 5 << QRect(0, 0, 169, 109);
    // a = (870 - 42) / 8 = 103; h = (927 - 90) / 16 + 20 = 72; x0 = (876 - 109 * 8) / 2 = 2
    QTest::newRow("twelve acts as eight") << 12 << QSize(870, 120) << 8 << QRect(2, 0, 103, 72);
    // b = 1 * 16 / 9 + 10 = 11; h = (99 - 90) / 16 + 20 = 20; x0 = (876 - 17 * 8) / 2 = 370
    QTest::newRow("ten pixels high") << 8 << QSize(870, 10) << 8 << QRect(370, 0, 11, 20);
}

void TestSceneThumbnail::strip()
{
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(int, visible);
    QFETCH(QRect, first);
    ThumbnailStrip strip;
    QList<SceneThumbnail *> thumbs;
    for (int i = 0; i < 8; ++i) {
        thumbs.append(new SceneThumbnail(i + 1));
        strip.addThumbnail(thumbs.last());
    }
    strip.resize(size);
    strip.setVisibleCount(count);
    // A child counts as visible only while its parent is shown, so isVisible() below would be
    // false for every tile without this call.
    strip.show();
    QCOMPARE(strip.visibleCount(), visible);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(thumbs[i]->isVisible(), i < visible);
    QCOMPARE(thumbs[0]->geometry(), first);
    QCOMPARE(thumbs[1]->x(), first.x() + first.width() + 6);
    // The hint is the same for every row, whatever the strip's real size or number of tiles.
    QCOMPARE(strip.sizeHint(), QSize(870, 120));
}

// Widgets need a full application object, which this macro creates before the tests run.
QTEST_MAIN(TestSceneThumbnail)
#include "tst_scenethumbnail.moc"
