// On-air texts and corner graphics read back from the real studio's Program
// recording: each text at its longest value stands whole inside its box,
// graphics that share a corner or the bottom band each stay readable where
// they stand, and a scene's still shows its graphics as they stand on air.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/wordreader.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// Each scene made here lies over this solid colour, so a translucent box blends to one known
// value. Black at alpha 170 leaves a third of it: 40/3, 120/3 and 200/3 give the 13, 40, 67 of
// kClockBox. A change here needs kClockBox worked out again.
const QColor kBackdrop(40, 120, 200);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
// Equal to the "#ffff00" accent that the rows of longestTextsStandWhole give their graphics; a box
// is found by its colour, so the two must change together.
const QColor kYellow(255, 255, 0);
// The clock's box: black at alpha 170 over the backdrop.
const QColor kClockBox(13, 40, 67);
// Later than the highest time after an @ in the window commands (700) and well inside a run ended
// by --quit-after 10. Patterns for running clocks leave the time digits open, as the exact moment
// on the face is not known.
constexpr double kFrameSeconds = 4.9;
const QString kClockOn = QStringLiteral("clock=1,1@200");


// Turns fractions of the picture into whole pixels: (0.6, 0, 0.4, 0.2) of 1920x1080 is 768x216
// from x 1152. toAlignedRect() rounds outwards, which may reach one pixel past the edge, so the
// result is cut to the picture before pixels are read from it.
QRect boxIn(const QSize &size, const QRectF &fraction)
{
    return QRectF(fraction.x() * size.width(), fraction.y() * size.height(), fraction.width() * size.width(),
                  fraction.height() * size.height())
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), size));
}

// Where pixels of the colour stand inside the area.
QRect boundsOf(const QImage &picture, const QRect &area, const QColor &colour, int tolerance)
{
    // Starts null, and uniting with a null rectangle gives the other one, so the first match sets
    // the bounds. With no match it stays null with width 0, which the callers' minimum sizes turn
    // into a failure.
    QRect bounds;
    // bottom() and right() are the last row and column inside a QRect, hence <=. An empty area has
    // them before top() and left(), so the loops do not run.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (testsupport::nearInk(picture.pixel(x, y), colour, tolerance))
                bounds |= QRect(x, y, 1, 1);
    // The smallest rectangle round all matches, not a connected shape: text inside a box leaves
    // the box's bounds whole, but one stray pixel of the same colour elsewhere in the area widens
    // them.
    return bounds;
}

// Builds a full-picture graphics layer, ready for makeStudio to store in the scene.
Source gfxLayer(const QJsonObject &item)
{
    Source gfx;
    gfx.kind = int(SourceKind::Gfx);
    gfx.name = QStringLiteral("GFX");
    // The graphic's style, texts and colours travel as compact JSON in the path field.
    gfx.path = QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
    gfx.text = QStringLiteral("0.05;0.93");
    gfx.rect = QRectF(0, 0, 1, 1);
    gfx.visible = true;
    return gfx;
}

// A studio of one scene "Fit" over the backdrop at 1080 lines, with the layers and settings given.
bool makeStudio(const testsupport::TempDataDir &home, const QList<Source> &layers, const QVariantMap &settings)
{
    // Local to this function, so the database object is gone before the caller starts the studio
    // on the same data folder.
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return false;
    // The stills ask for the scene by this name in --scene-pic, so both places must agree.
    const qint64 scene = db.addScene(QStringLiteral("Fit"));
    db.addSource(scene, testsupport::solidLayer(kBackdrop));
    for (const Source &s : layers)
        db.addSource(scene, s);
    // The tests compare their pictures with 1920x1080, and the pixel limits in
    // longestTextsStandWhole are set for that size.
    db.setSetting(QStringLiteral("output/height"), 1080);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        db.setSetting(it.key(), it.value());
    return true;
}

// That studio recorded on Program; the frame at kFrameSeconds.
QImage recordedFrame(const testsupport::TempDataDir &home, const QString &language, const QList<Source> &layers,
                     const QVariantMap &settings, const QString &uiTest = {})
{
    // Each failure in this function comes back as a null image, whose 0x0 size then fails the
    // caller's size comparison.
    if (!makeStudio(home, layers, settings))
        return {};
    const QString folder = home.subdir(QStringLiteral("rec"));
    QStringList args{QStringLiteral("--language"),    language,        QStringLiteral("--test-record"),
                     QStringLiteral("program"),       QStringLiteral("--record-dir"), folder,
                     QStringLiteral("--record-after"), QStringLiteral("0"), QStringLiteral("--quit-after"),
                     QStringLiteral("10")};
    // Without window commands the option is left out altogether, not passed with an empty value.
    if (!uiTest.isEmpty())
        args << QStringLiteral("--ui-test") << uiTest;
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"), args, home, 90000);
    // A failing exit code is only logged with the program's error output; the caller judges the
    // picture.
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    // RGB32 makes every pixel opaque, so the colour comparisons need not deal with alpha.
    // Converting a null image gives a null image again.
    return files.isEmpty() ? QImage()
                           : testsupport::frameAt(QDir(folder).filePath(files.first()), kFrameSeconds)
                                 .convertToFormat(QImage::Format_RGB32);
}

// The clock's face; a start leaves it off air, so the runs take it with kClockOn.
QVariantMap clockSettings(int corner, bool seconds, int size)
{
    // Corners as the rows use them: 0 is top left, 1 top right and 3 bottom right. The date is
    // always on, which is why the clock patterns begin with day and month.
    return {{QStringLiteral("clock/corner"), corner},
            {QStringLiteral("clock/seconds"), seconds},
            {QStringLiteral("clock/date"), true},
            {QStringLiteral("clock/size"), size}};
}

} // namespace

// Lets a QTest column carry this list type. It has to stand at global scope and ahead of the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(QList<Source>)

class TestStudioOnAirFit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once for each row, here with a data folder and a studio run of its own.
    void longestTextsStandWhole_data();
    void longestTextsStandWhole();
    void sharedCornersStayReadable_data();
    void sharedCornersStayReadable();
    void lowerThirdsStackReadable_data();
    void lowerThirdsStackReadable();
    void stillsShowTheGraphics_data();
    void stillsShowTheGraphics();
};

// The column names and types here must match the QFETCH lines of the test. Clock rows have no
// layers, as their clock comes from the settings and kClockOn; graphic rows have one layer and no
// commands.
void TestStudioOnAirFit::longestTextsStandWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<Source>>("layers");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QRectF>("area");  // where the box stands, in fractions of the picture
    QTest::addColumn<QColor>("fill");  // the box's colour
    QTest::addColumn<QColor>("ink");   // its text's
    QTest::addColumn<QString>("words"); // a pattern of what is read; empty: no reader for the language
    QTest::addColumn<QString>("ocr");
    QTest::addColumn<QString>("uiTest"); // window commands of the run

    const QString today = QDate::currentDate().toString(QStringLiteral("ddMM"));
    // Only letters and digits are matched, so separators are missing from the pattern. On 7 March
    // it is ^0703 and six digits for hours, minutes and seconds.
    const QString clockWithSeconds = QStringLiteral("^%1\\d{6}$").arg(today);
    const QString clockWithoutSeconds = QStringLiteral("^%1\\d{4}$").arg(today);
    QTest::newRow("clock with date and seconds, top right")
        << "en" << QList<Source>() << clockSettings(1, true, 6) << QRectF(0.6, 0, 0.4, 0.2) << kClockBox << kWhite
        << clockWithSeconds << "eng" << kClockOn;
    // The Armenian and Russian clock rows still use the eng reader, since the pattern expects
    // nothing but digits.
    QTest::newRow("clock with date and seconds, top left, hy")
        << "hy" << QList<Source>() << clockSettings(0, true, 10) << QRectF(0, 0, 0.5, 0.25) << kClockBox << kWhite
        << clockWithSeconds << "eng" << kClockOn;
    QTest::newRow("clock with date, bottom right, ru")
        << "ru" << QList<Source>() << clockSettings(3, false, 4) << QRectF(0.6, 0.8, 0.4, 0.2) << kClockBox << kWhite
        << clockWithoutSeconds << "eng" << kClockOn;

    // One graphics layer in fixed pure colours. The rows search for exactly these as box fill or
    // ink, through kYellow and kBlack.
    const auto item = [](int style, const QString &t1, const QString &t2, const QString &t3) {
        return QList<Source>{gfxLayer(QJsonObject{{QStringLiteral("style"), style},
                                                  {QStringLiteral("t1"), t1},
                                                  {QStringLiteral("t2"), t2},
                                                  {QStringLiteral("t3"), t3},
                                                  {QStringLiteral("accent"), QStringLiteral("#ffff00")},
                                                  {QStringLiteral("color2"), QStringLiteral("#000000")}})};
    };
    // Only the first four digits are fixed; the seconds are left open because the frame is taken
    // some time into the run.
    QTest::newRow("timer at 99:59:59") << "en" << item(1700, QString(), QStringLiteral("99:59:59"), QString())
                                       << QVariantMap() << QRectF(0.5, 0, 0.5, 0.25) << kBlack << kWhite
                                       << "^9959" << "eng" << QString();
    // The colon and spaces are not among the characters matched, so "188 : 100" is expected as
    // 188100.
    QTest::newRow("score of three digits")
        << "en" << item(24, QStringLiteral("HOME"), QStringLiteral("AWAY"), QStringLiteral("188 : 100"))
        << QVariantMap() << QRectF(0, 0, 0.5, 0.2) << kYellow << kBlack << "^188100$" << "eng" << QString();
    QTest::newRow("corner label in Russian")
        << "ru" << item(26, QStringLiteral("ЭКСКЛЮЗИВНО"), QString(), QString()) << QVariantMap()
        << QRectF(0, 0, 0.6, 0.2) << kYellow << kBlack << "ЭКСКЛЮЗИВНО" << "rus" << QString();
    // With no pattern this row ends after the geometry checks: the box is found and its text
    // stands clear of both sides.
    QTest::newRow("corner label in Armenian")
        << "hy" << item(26, QStringLiteral("ԲԱՑԱՌԻԿ ՀԱՂՈՐԴՈՒՄ"), QString(), QString()) << QVariantMap()
        << QRectF(0, 0, 0.8, 0.2) << kYellow << kBlack << QString() << QString() << QString();
    // The tag also carries LIVE, so the pattern is not anchored and lets other letters stand
    // beside the place, which is expected in capitals.
    QTest::newRow("corner tag's place in Russian")
        << "ru" << item(25, QStringLiteral("LIVE"), QStringLiteral("Ереван"), QString()) << QVariantMap()
        << QRectF(0.6, 0, 0.4, 0.2) << kBlack << kWhite << "ЕРЕВАН" << "rus" << QString();
    // The strap's clock box with the time over the date, down to the date's foot; its fill is a gloss, so the
    // words alone are read.
    QTest::newRow("strap's time and date, ru")
        << "ru" << QList<Source>() << QVariantMap() << QRectF(0.865, 0.79, 0.125, 0.095) << QColor() << kWhite
        << QStringLiteral("\\d{4}%1$").arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))) << "eng"
        << "strapclock=1,1@300;strapon=1@500";
}

// Finds the box by its fill colour, then the text by its ink within that box, and reads the words
// last. A box too narrow for its text is thus caught even where no reader exists.
void TestStudioOnAirFit::longestTextsStandWhole()
{
    QFETCH(QString, language);
    QFETCH(QList<Source>, layers);
    QFETCH(QVariantMap, settings);
    QFETCH(QRectF, area);
    QFETCH(QColor, fill);
    QFETCH(QColor, ink);
    QFETCH(QString, words);
    QFETCH(QString, ocr);
    QFETCH(QString, uiTest);
    testsupport::TempDataDir home;
    const QImage frame = recordedFrame(home, language, layers, settings, uiTest);
    QCOMPARE(frame.size(), QSize(1920, 1080));
    const QRect searched = boxIn(frame.size(), area);
    // An invalid colour marks a box without one flat fill. There is nothing to measure then, so
    // the whole searched area is read and the words alone decide.
    if (!fill.isValid()) {
        const QString read = testsupport::plainLetters(testsupport::readInk(frame, searched, ink, ocr));
        QVERIFY2(QRegularExpression(words).match(read).hasMatch(),
                 qPrintable(QStringLiteral("read \"%1\" where \"%2\" stands").arg(read, words)));
        return;
    }
    // The tolerance leaves room for colours that shift a little on their way through the recorded
    // video.
    const QRect box = boundsOf(frame, searched, fill, 30);
    // Stray pixels near the fill colour, or no box at all, must not pass for a box.
    QVERIFY2(box.width() > 40 && box.height() > 15, qPrintable(QStringLiteral("box %1x%2").arg(box.width()).arg(box.height())));
    // Whole: the text's ink stands inside its box, clear of its sides.
    const QRect inner = box.adjusted(2, 1, -2, -1);
    // The search stops at the edge of inner, so text running out of the box shows up as ink
    // touching that edge, not as ink beyond it.
    const QRect text = boundsOf(frame, inner, ink, 60);
    QVERIFY(text.width() > 10);
    // Strict on purpose. For a box from 1500 to 1800, inner runs from 1502 to 1798 and the ink
    // must lie within 1503 to 1797.
    QVERIFY2(text.left() > inner.left() && text.right() < inner.right(),
             qPrintable(QStringLiteral("text from %1 to %2 in a box from %3 to %4")
                            .arg(text.left())
                            .arg(text.right())
                            .arg(box.left())
                            .arg(box.right())));
    if (words.isEmpty())
        return;
    const QString read = testsupport::plainLetters(testsupport::readInk(frame, inner, ink, ocr));
    QVERIFY2(QRegularExpression(words).match(read).hasMatch(),
             qPrintable(QStringLiteral("read \"%1\" where \"%2\" stands").arg(read, words)));
}

namespace {

// Where a graphic's words stand on the picture and how they read.
struct Place
{
    // In fractions of the picture, as boxIn takes it.
    QRectF box;
    QColor ink;
    QString words; // a pattern of the letters and digits read
};

} // namespace

Q_DECLARE_METATYPE(QList<Place>)

void TestStudioOnAirFit::sharedCornersStayReadable_data()
{
    // These strings become the --ui-test argument, with commands parted by semicolons. No layers
    // are passed, so words such as YEREVAN or HOME come from the studio's own items.
    QTest::addColumn<QString>("takes"); // GFX items taken to air from the GFX window
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QList<Place>>("places");
    const QString today = QDate::currentDate().toString(QStringLiteral("ddMM"));
    QTest::newRow("LIVE tag and timer, right column")
        << "gfxtake=25@300;gfxtake=1700@500" << QVariantMap()
        << QList<Place>{{QRectF(0.6, 0.045, 0.36, 0.065), kWhite, "YEREVAN"},
                        {QRectF(0.6, 0.15, 0.36, 0.085), kWhite, "^0[45]"}};
    // The tag stood at 0.045 beside the timer; under the clock it is looked for from 0.11, just
    // below the clock's area, which ends at 0.035 + 0.07 = 0.105.
    QTest::newRow("clock and LIVE tag, right column")
        << kClockOn + ";gfxtake=25@300" << clockSettings(1, true, 6)
        << QList<Place>{{QRectF(0.75, 0.035, 0.24, 0.07), kWhite, QStringLiteral("^%1\\d{6}$").arg(today)},
                        {QRectF(0.6, 0.11, 0.36, 0.065), kWhite, "YEREVAN"}};
    // The clock's area ends at 0.795 + 0.075 = 0.87, above the ticker's words, which
    // lowerThirdsStackReadable looks for from 0.89.
    QTest::newRow("clock standing on the ticker, bottom right")
        << kClockOn + ";ticker=1@500" << clockSettings(3, true, 6)
        << QList<Place>{{QRectF(0.75, 0.795, 0.24, 0.075), kWhite, QStringLiteral("^%1\\d{6}$").arg(today)}};
    // The two team names are read in separate areas, so the score between them cannot upset the
    // anchored patterns.
    QTest::newRow("corner label and scoreboard, left column")
        << "gfxtake=26@300;gfxtake=1400@500" << QVariantMap()
        << QList<Place>{{QRectF(0.055, 0.105, 0.16, 0.048), kWhite, "ONLYONOURCHANNEL"},
                        {QRectF(0.06, 0.16, 0.07, 0.062), kWhite, "^HOME$"},
                        {QRectF(0.19, 0.16, 0.07, 0.062), kWhite, "^AWAY$"}};
    QTest::newRow("score and sport graphic, left column")
        << "gfxtake=24@300;gfxtake=1800@500" << QVariantMap()
        << QList<Place>{{QRectF(0.06, 0.045, 0.07, 0.07), kWhite, "^HOME$"},
                        {QRectF(0.06, 0.17, 0.07, 0.07), kWhite, "^ARARAT$"}};
}

void TestStudioOnAirFit::sharedCornersStayReadable()
{
    QFETCH(QString, takes);
    QFETCH(QVariantMap, settings);
    QFETCH(QList<Place>, places);
    testsupport::TempDataDir home;
    // One frame serves all places, so the graphics have to be readable at the same moment, not one
    // after another.
    const QImage frame = recordedFrame(home, QStringLiteral("en"), {}, settings, takes);
    QCOMPARE(frame.size(), QSize(1920, 1080));
    for (const Place &p : places) {
        const QString read =
            testsupport::plainLetters(testsupport::readInk(frame, boxIn(frame.size(), p.box), p.ink, QStringLiteral("eng")));
        QVERIFY2(QRegularExpression(p.words).match(read).hasMatch(),
                 qPrintable(QStringLiteral("read \"%1\" where \"%2\" stands").arg(read, p.words)));
    }
}

void TestStudioOnAirFit::lowerThirdsStackReadable_data()
{
    QTest::addColumn<QString>("takes"); // taken to air, each over the ticker
    QTest::addColumn<QList<Place>>("places");
    // The command pieces are joined as they stand. This one ends in a semicolon so that others can
    // follow; cgPage has none and must come last.
    const QString ticker = QStringLiteral("tickertext=POLLS CLOSE AT EIGHT@200;ticker=1@300;");
    // Fields are filled before the page is taken. Its take at 700 follows the ticker at 300 and
    // the title or strap at 600, so the page is the highest band.
    const QString cgPage =
        QStringLiteral("cgnew=1@300;cgfield=Name,CARLA MENDES@350;cgfield=Role,MAYOR@400;cgtake@700");
    // The list starts with its sample person: the added one is the second.
    const QString nameTitle = QStringLiteral("titleperson=ANN LEE|REPORTER@300;titleon=1@600;");
    const QString strap = QStringLiteral("straptext=NEWS|ROADS REOPEN TONIGHT|@300;strapon=1@600;");
    const QString gfxLowerThird = QStringLiteral("gfxsel=17@300;gfxtext=0,BEN FORD@350;gfxtake=17@700;");
    // The ticker crawls: across its whole band one copy of its words always stands whole.
    const Place tickerWords{QRectF(0.02, 0.89, 0.96, 0.07), kWhite, "POLLSCLOSEATEIGHT"};
    // The area covers the name line alone, so the anchored pattern fails if REPORTER or another
    // band's black ink gets into it.
    const Place nameWords{QRectF(0.06, 0.735, 0.24, 0.075), kBlack, "^ANNLEE$"};
    // Each later band stands on those below it, its words in their own place.
    QTest::newRow("CG page and name title")
        << ticker + nameTitle + cgPage
        << QList<Place>{tickerWords, nameWords, {QRectF(0.09, 0.45, 0.5, 0.3), kWhite, "CARLAMENDES"}};
    QTest::newRow("CG page and strap")
        << ticker + strap + cgPage
        << QList<Place>{tickerWords, {QRectF(0.15, 0.7, 0.51, 0.1), kBlack, "^ROADSREOPENTONIGHT$"},
                        {QRectF(0.09, 0.45, 0.5, 0.2), kWhite, "CARLAMENDES"}};
    // The lower third is looked for from 0.595 to 0.675, clear above the name title's area, which
    // starts at 0.735.
    QTest::newRow("name title and GFX lower third")
        << ticker + nameTitle + gfxLowerThird
        << QList<Place>{tickerWords, nameWords, {QRectF(0.07, 0.595, 0.17, 0.08), kWhite, "^BENFORD$"}};
}

// Lower thirds on air together each read whole at their own place: none is drawn over another.
void TestStudioOnAirFit::lowerThirdsStackReadable()
{
    QFETCH(QString, takes);
    QFETCH(QList<Place>, places);
    testsupport::TempDataDir home;
    const QImage frame = recordedFrame(home, QStringLiteral("en"), {}, {}, takes);
    QCOMPARE(frame.size(), QSize(1920, 1080));
    for (const Place &p : places) {
        const QString read =
            testsupport::plainLetters(testsupport::readInk(frame, boxIn(frame.size(), p.box), p.ink, QStringLiteral("eng")));
        QVERIFY2(QRegularExpression(p.words).match(read).hasMatch(),
                 qPrintable(QStringLiteral("read \"%1\" where \"%2\" stands").arg(read, p.words)));
    }
}

void TestStudioOnAirFit::stillsShowTheGraphics_data()
{
    QTest::addColumn<bool>("scripted"); // the scripted picture, else --scene-pic
    QTest::addColumn<int>("atMs");
    // Time 0 expects the same words as 3000: a still must not catch the graphic before it has come
    // in.
    QTest::newRow("scene-pic at once") << false << 0;
    QTest::newRow("scene-pic later") << false << 3000;
    QTest::newRow("scripted picture") << true << 3000;
}

// A still is the scene as it stands on air: its GFX lower third in, read where it stands.
void TestStudioOnAirFit::stillsShowTheGraphics()
{
    QFETCH(bool, scripted);
    QFETCH(int, atMs);
    testsupport::TempDataDir home;
    // The graphic is a layer of the stored scene here, not taken to air by a command. No colours
    // are given, so only the white words are looked for.
    QVERIFY(makeStudio(home,
                       {gfxLayer(QJsonObject{{QStringLiteral("style"), 17},
                                             {QStringLiteral("t1"), QStringLiteral("BEN FORD")},
                                             {QStringLiteral("t2"), QStringLiteral("REPORTER")}})},
                       {}));
    const QString still = home.filePath(QStringLiteral("still.png"));
    // Both ways write the same file. With atMs 3000 the window command ends in ",3000@500", while
    // --scene-pic gets "Fit,3000,1920x1080=" and the path.
    const QStringList args = scripted
        ? QStringList{QStringLiteral("--ui-test"), QStringLiteral("s3dpic=%1,%2@500").arg(still).arg(atMs),
                      QStringLiteral("--quit-after"), QStringLiteral("3")}
        : QStringList{QStringLiteral("--scene-pic"), QStringLiteral("Fit,%1,1920x1080=%2").arg(atMs).arg(still),
                      QStringLiteral("--quit-after"), QStringLiteral("1")};
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"), args, home, 90000);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // A still that was not written loads as a null image and fails the size check below.
    const QImage frame = QImage(still).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), QSize(1920, 1080));
    const QString read = testsupport::plainLetters(
        testsupport::readInk(frame, boxIn(frame.size(), QRectF(0.05, 0.7, 0.35, 0.25)), kWhite, QStringLiteral("eng")));
    // The area also takes in the second line, REPORTER, so the name only has to occur in what is
    // read.
    QVERIFY2(read.contains(QStringLiteral("BENFORD")), qPrintable(read));
}

QTEST_MAIN(TestStudioOnAirFit)
#include "tst_studioonairfit.moc"
