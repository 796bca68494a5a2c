/*
 * Exercises the colour grading tools by building a tool from its defaults, grading a copy of a
 * synthetic picture through the dispatcher and inspecting the bytes. One set of tests holds
 * results to known colours or colour statistics. Another feeds lattice files and reference
 * pictures from a temporary directory, including absent, broken and blocking ones, and expects an
 * untouched picture. The last set compares the table pass and five kernels byte for byte with
 * per-pixel reference code, repeating the run under scoped switches that select narrower vector
 * code. Those switches last until their scope ends, so their order and braces decide which form is
 * being tested.
 */
#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/gradekernels.h"
#include "editor/effects/gradematch.h"
#include "editor/effects/gradetables.h"
#include "editor/effects/gradetools.h"
#include "editor/effects/toolcatalogue.h"

#include "effectfixtures.h"
#include "gradereference.h"

#include <QRandomGenerator>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace editor;
using namespace editor::afx;

namespace {

// Drives the dispatcher test and supplies the rows of the two tests that run over whole tools. An
// id listed here must exist in the catalogue and belong to group 0.
const QStringList kGradeIds = {"hdrGrade",
                               "aces",
                               "cineGrade",
                               "filmLut",
                               "lut3d",
                               "colourMatch",
                               "skinTone",
                               "selectiveColour",
                               "secondaryGrade",
                               "colourIsolation",
                               "dayToNight",
                               "nightToDay",
                               "dayForNight",
                               "tealOrange",
                               "bleachBypass",
                               "filmPrint",
                               "highlightRecovery",
                               "shadowRecovery",
                               "hdrToSdr",
                               "sdrToHdr"};

// Takes the tool's defaults and overwrites as many leading slots as there are values, so {2, 203}
// changes slots 0 and 1 and an empty list leaves pure defaults. The loop has no bound of its own:
// a list must not be longer than t.v.
FxTool tool(const QString &id, const QList<double> &values = {}, const QString &file = {})
{
    FxTool t = defaultTool(toolIndex(id));
    for (qsizetype i = 0; i < values.size(); ++i)
        t.v[size_t(i)] = values.at(i);
    t.file = file;
    return t;
}

// Runs a tool on a copy of picture; the dispatcher's answer goes to known.
QImage graded(const QImage &picture, const FxTool &t, bool *known = nullptr, int clipId = 1)
{
    // The kernel writes through c.img, so a deep copy keeps the caller's picture intact for the
    // comparisons that follow.
    QImage img = picture.copy();
    Ctx c;
    c.img = &img;
    c.tool = &t;
    // A fixed time makes repeated runs comparable. It has to equal the time given to the reference
    // kernels, as does the default clip id of 1; the tests pass -1 to get the behaviour of a
    // preview.
    c.t = 1.5;
    c.clipId = clipId;
    const bool ran = runGrade(c);
    if (known)
        *known = ran;
    return img;
}

// A kernel's former per-pixel pass, which its vector forms must match byte for byte.
void runFormerKernel(const QString &id, QImage &picture, const FxTool &t)
{
    // Maps an id to its reference function. An id outside this table would yield a null pointer
    // that is then called, so the data rows of the tests using this helper must keep to these
    // five.
    const QHash<QString, void (*)(Ctx &)> former{{"cineGrade", &gradereference::kernels::cineGrade},
                                                 {"dayForNight", &gradereference::kernels::dayForNight},
                                                 {"aces", &gradereference::kernels::aces},
                                                 {"bleachBypass", &gradereference::kernels::bleachBypass},
                                                 {"colourMatch", &gradereference::kernels::colorMatch}};
    Ctx c;
    c.img = &picture;
    c.tool = &t;
    c.t = 1.5;
    c.clipId = 1;
    former.value(id)(c);
}

// Builds the text of a .cube file. Callback f receives the lattice position and replaces it in
// place with the output colour, so an empty callback gives the identity. Needs n of at least 2,
// because positions are divided by n - 1.
QByteArray cubeText(int n, const std::function<void(double &, double &, double &)> &f)
{
    QByteArray text = "TITLE \"test\"\nLUT_3D_SIZE " + QByteArray::number(n) + '\n';
    // Red runs fastest and blue slowest, the order in which a .cube file lists its entries.
    // Swapping the loops would exchange the red and blue axes of the lattice.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Spreads the indices evenly over 0 to 1: with n = 17, index 8 becomes 8 / 16 =
                // 0.5.
                double x = r / double(n - 1), y = g / double(n - 1), z = b / double(n - 1);
                f(x, y, z);
                text += QByteArray::number(x, 'f', 6) + ' ' + QByteArray::number(y, 'f', 6) + ' '
                    + QByteArray::number(z, 'f', 6) + '\n';
            }
    return text;
}

// Extracts one byte of the 0xAARRGGBB pixel: shift 0 is blue, 8 green, 16 red and 24 alpha.
int channelAt(const QImage &img, int x, int y, int shift)
{
    return int((effecttest::word(img, x, y) >> shift) & 255);
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows of a test from the slot of the same
// name ending in _data. The temporary directory is shared by the tests, so file names must stay
// distinct between them; it is removed with the object.
class TestGradeTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Replaces any earlier file of that name, which the test of a repaired cube relies on. Returns
    // the full path, or an empty string when the file cannot be opened. The file is closed on
    // return, so the text is on disk before a tool reads it.
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text);
        return f.fileName();
    }

private slots:
    void dispatcherKnowsTheGradingGroupOnly()
    {
        const QImage source = effecttest::opaqueScene();
        for (const QString &id : kGradeIds) {
            // The index is tested first, so toolGroup is not called with a negative one.
            QVERIFY2(toolIndex(id) >= 0 && toolGroup(toolIndex(id)) == 0, qPrintable(id));
            bool known = false;
            graded(source, tool(id), &known);
            QVERIFY2(known, qPrintable(id));
        }
        // Starts as the opposite of the expected answer, so the check below passes only if the
        // dispatcher really reported false. A tool from outside the group must also leave the
        // pixels alone.
        bool known = true;
        const QImage out = graded(source, tool(QStringLiteral("greenScreen")), &known);
        QVERIFY(!known);
        QCOMPARE(out, source);
    }

    void everyToolKeepsAlphaAndTransparency_data()
    {
        QTest::addColumn<QString>("id");
        for (const QString &id : kGradeIds)
            QTest::newRow(qPrintable(id)) << id;
    }

    void everyToolKeepsAlphaAndTransparency()
    {
        QFETCH(QString, id);
        // Fully transparent pixels have no colour to grade. A kernel that lifted them, for
        // instance with an added offset, would leave colour under zero alpha and break
        // premultiplication.
        const QImage clear = effecttest::flat(70, 70, qRgba(0, 0, 0, 0));
        // Clip id -1 selects preview behaviour, in which lut3d without a file applies a film look.
        // On a clip it would return the picture unchanged and the test would show little.
        QCOMPARE(graded(clear, tool(id), nullptr, -1), clear);
        const QImage source = effecttest::translucentScene(96, 80);
        const QImage out = graded(source, tool(id), nullptr, -1);
        QVERIFY(effecttest::colorWithinAlpha(out));
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                QCOMPARE(qAlpha(effecttest::word(out, x, y)), qAlpha(effecttest::word(source, x, y)));
    }

    // Borrows the rows of the alpha test, one for each grading id.
    void oneAndSixteenBandsAgree_data() { everyToolKeepsAlphaAndTransparency_data(); }

    void oneAndSixteenBandsAgree()
    {
        QFETCH(QString, id);
        const QImage source = effecttest::translucentScene(120, 130);
        QImage results[2];
        for (int i = 0; i < 2; ++i) {
            // The guard lives for one pass of the loop, so the first result comes from a single
            // band and the second from sixteen. Equality shows that no pixel depends on where the
            // picture is split, for example through a row counter that restarts in a band.
            ScopedBandCount bands(i == 0 ? 1 : 16);
            results[i] = graded(source, tool(id), nullptr, -1);
        }
        QCOMPARE(results[0], results[1]);
    }

    // Each row gives slot values, one input colour and the exact output colour. Slots beyond the
    // end of a list keep the tool's default.
    void kernelCases_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        // Linear light, no tone mapping, sRGB out: the plain sRGB encoding (0.5 -> 188).
        QTest::newRow("aces plain encoding")
            << "aces" << QList<double>{2, 0, 0, 100, 2} << qRgb(128, 255, 0) << qRgb(188, 255, 0);
        // Uses the same sRGB encoding as the row above: 128 / 255 = 0.502 encodes to about 0.737,
        // and 0.737 * 255 rounds to 188, while 0 and 255 map to themselves.
        QTest::newRow("hdrToSdr clip at 203 nits")
            << "hdrToSdr" << QList<double>{2, 203, 3, 0, 100} << qRgb(255, 128, 0) << qRgb(255, 188, 0);
        // Diffuse white lands at 72 % whatever the expansion.
        QTest::newRow("sdrToHdr diffuse white")
            << "sdrToHdr" << QList<double>{100, 72, 100, 0} << qRgb(183, 183, 183) << qRgb(183, 183, 183);
        QTest::newRow("cineGrade noir is grey")
            << "cineGrade" << QList<double>{5, 100, 0, 0, 0, 100} << qRgb(220, 60, 30) << qRgb(84, 84, 84);
        QTest::newRow("secondaryGrade neutral")
            << "secondaryGrade" << QList<double>{120, 40, 40, 0, 0, 0} << qRgb(40, 200, 40) << qRgb(40, 200, 40);
        // The pixel has hue 0, the hue set in the first slot, but hardly any saturation.
        // Near-greys have to stay out of the selection even with strong settings.
        QTest::newRow("secondaryGrade leaves grey")
            << "secondaryGrade" << QList<double>{0, 180, 40, 90, 50, 50} << qRgb(128, 126, 126) << qRgb(128, 126, 126);
        // The expected 58 is the Rec.709 luma of the input: 0.2126 * 200 + 0.7152 * 20 + 0.0722 *
        // 20 is about 58.3.
        QTest::newRow("colourIsolation invert greys the colour")
            << "colourIsolation" << QList<double>{0, 30, 0, 100, 0, 1} << qRgb(200, 20, 20) << qRgb(58, 58, 58);
        // Blue lies at hue 240, far from the red that the same settings turn grey in the row
        // above, so it keeps its colour.
        QTest::newRow("colourIsolation invert keeps others")
            << "colourIsolation" << QList<double>{0, 30, 0, 100, 0, 1} << qRgb(20, 20, 200) << qRgb(20, 20, 200);
        // The same settings darken (20, 30, 25) in selectiveBlacksDarkenDarkPixels; here the
        // largest channel, 140, puts the pixel outside the blacks.
        QTest::newRow("selectiveColour blacks leave bright")
            << "selectiveColour" << QList<double>{8, 0, 0, 0, 100, 0} << qRgb(140, 30, 30) << qRgb(140, 30, 30);
        QTest::newRow("skinTone mask outside skin")
            << "skinTone" << QList<double>{50, 10, 10, 0, 10, 1} << qRgb(20, 60, 220) << qRgb(0, 0, 0);
        QTest::newRow("highlightRecovery below the knee")
            << "highlightRecovery" << QList<double>{100, 70, 50, 50} << qRgb(60, 60, 60) << qRgb(60, 60, 60);
        // Exposure 2 and the shaper are switched on, so an unchanged pixel shows that the whole
        // pass is skipped, not just the lattice lookup.
        QTest::newRow("lut3d without a file on a clip")
            << "lut3d" << QList<double>{100, 0, 2, 1} << qRgb(60, 90, 120) << qRgb(60, 90, 120);
    }

    void kernelCases()
    {
        QFETCH(QString, id);
        QFETCH(QList<double>, values);
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        const QImage img = graded(effecttest::flat(8, 8, in), tool(id, values));
        // Compared as QColor so that a failure prints separate channels instead of one large
        // integer.
        QCOMPARE(QColor::fromRgba(effecttest::word(img, 4, 4)), QColor::fromRgba(out));
    }

    void selectiveBlacksDarkenDarkPixels()
    {
        const QImage img =
            graded(effecttest::flat(4, 4, qRgb(20, 30, 25)), tool("selectiveColour", {8, 0, 0, 0, 100, 0}));
        // Shift 8 reads green, which went in as 30.
        QVERIFY(channelAt(img, 1, 1, 8) < 30);
    }

    void tealOrangeTurnsTheShortWay()
    {
        // Hue 350: raising the orange pull moves it up through 360, never down through purple.
        const QImage img =
            graded(effecttest::flat(4, 4, qRgb(220, 40, 70)), tool("tealOrange", {100, 0, 100, 0, 100, 0}));
        const QColor c = QColor::fromRgba(effecttest::word(img, 1, 1));
        // The input's hue is 350, and moving up wraps at 360, so the accepted hues form two
        // pieces: 351 to 359 and 0 to 39. A turn of 20 degrees, for example, ends at 10, whereas
        // going the long way would pass through blue and green.
        QVERIFY2(c.hue() < 40 || c.hue() > 350, qPrintable(QString::number(c.hue())));
    }

    void dayToNightStarsStayPut()
    {
        const QImage source = effecttest::flat(200, 200, qRgb(30, 40, 60));
        const FxTool t = tool("dayToNight", {90, 60, 100, 0, 40, 1});
        // Both runs share time, clip id and settings, so star positions must follow from those
        // inputs and not from a random state carried between calls.
        const QImage a = graded(source, t), b = graded(source, t);
        QCOMPARE(a, b);
        int starsBelow = 0;
        // Looks for stars in the lower part of the frame. The flat source has a blue of 60, so a
        // value above 100 from row 111 down would be a star where none belongs.
        for (int y = 111; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                starsBelow += channelAt(a, x, y, 0) > 100;
        QCOMPARE(starsBelow, 0);
    }

    void lut3dAgreesWithItsFile()
    {
        // A lattice of two points per axis that inverts the channels. Pure red sits exactly on a
        // corner, so both interpolations must return cyan without any rounding difference.
        const QString invert =
            write("invert.cube", cubeText(2, [](double &r, double &g, double &b) { r = 1 - r, g = 1 - g, b = 1 - b; }));
        for (double interpolation : {0.0, 1.0}) {
            const QImage img =
                graded(effecttest::flat(4, 4, qRgb(255, 0, 0)), tool("lut3d", {100, interpolation, 0, 0}, invert));
            QCOMPARE(effecttest::word(img, 2, 2), qRgb(0, 255, 255));
        }
        // Both interpolations reproduce a linear map exactly between lattice points, so an
        // identity lattice must return the scene's own bytes despite the six decimals in the file.
        const QString identity = write("identity.cube", cubeText(17, [](double &, double &, double &) {}));
        const QImage scene = effecttest::opaqueScene();
        for (double interpolation : {0.0, 1.0})
            QCOMPARE(graded(scene, tool("lut3d", {100, interpolation, 0, 0}, identity)), scene);
        // Strength 0 keeps the picture whatever the exposure and shaper.
        QCOMPARE(graded(scene, tool("lut3d", {0, 0, 2, 1}, invert)), scene);
        // A domain of 0..2 reads the lattice at half the value.
        const QString wide =
            write("wide.cube",
                  "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n"
                      + cubeText(2, [](double &r, double &g, double &b) { r = 1 - r, g = 1 - g, b = 1 - b; }));
        // Red 1.0 is read at 1 / 2 = 0.5, where the inverting lattice gives 0.5, or 128 as a byte.
        // Green and blue stay at 0 and come out as 255.
        const QImage half = graded(effecttest::flat(4, 4, qRgb(255, 0, 0)), tool("lut3d", {100, 0, 0, 0}, wide));
        QCOMPARE(effecttest::word(half, 2, 2), qRgb(128, 255, 255));
    }

    void lut3dRefusalsLeaveThePicture()
    {
        const QImage scene = effecttest::opaqueScene();
        // A one-dimensional table is a well-formed .cube file of the wrong kind, so the refusal
        // has to come from its contents, unlike the missing file below.
        const QString oneD = write("oned.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
        QCOMPARE(graded(scene, tool("lut3d", {}, oneD)), scene);
        QCOMPARE(graded(scene, tool("lut3d", {}, m_dir.filePath("missing.cube"))), scene);
        const QString fifo = m_dir.filePath("pipe.cube");
        // Opening a pipe for reading waits until someone opens it for writing, which nobody does
        // here. The tool must recognise that the path is no regular file before opening it, or the
        // test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(graded(scene, tool("lut3d", {}, fifo)), scene);
        QVERIFY(timer.elapsed() < 2000);
        // In a preview, no file shows the first film look.
        QVERIFY(graded(scene, tool("lut3d"), nullptr, -1) != scene);
    }

    void mendedCubeWorksAtOnce()
    {
        const QString path = m_dir.filePath("mended.cube");
        const QByteArray good = cubeText(2, [](double &r, double &g, double &b) { r = 1 - r, g = 1 - g, b = 1 - b; });
        // Drops the last lattice line. The text ends in a newline, so the search starts one
        // character earlier and finds the end of the line before; seven of the eight entries
        // remain.
        write("mended.cube", good.left(good.lastIndexOf('\n', good.size() - 2) + 1));
        const QImage red = effecttest::flat(4, 4, qRgb(255, 0, 0));
        // The incomplete cube must leave the picture alone. This run also makes the loader meet
        // the bad contents first, which gives the next step its meaning.
        QCOMPARE(graded(red, tool("lut3d", {}, path)), red);
        // Same path, whole contents: a failure remembered for the path must not hide the repaired
        // file.
        write("mended.cube", good);
        QCOMPARE(effecttest::word(graded(red, tool("lut3d", {}, path)), 1, 1), qRgb(0, 255, 255));
    }

    void filmLookChoicesClamp()
    {
        const QImage scene = effecttest::opaqueScene();
        const auto plain = [&](double film) { return graded(scene, tool("filmLut", {film, 100, 0, 0})); };
        // Looks run from 0 to 7, and choices outside are pulled to the nearest end. The comparison
        // of looks 0 and 3 further down rules out a tool that ignores the choice.
        QCOMPARE(plain(9), plain(7));
        QCOMPARE(plain(-1), plain(0));
        QVERIFY(plain(0) != plain(3));
        // Equal addresses show that repeated requests share one table instead of building it
        // again.
        QCOMPARE(filmTable(2).get(), filmTable(2).get());
    }

    void colourMatchNeutralRemovesACast()
    {
        QImage cast = effecttest::opaqueScene(128, 72);
        // Creates a warm cast: red is squeezed into 0.3 to 1, so 0 becomes 0.3 and 1 stays 1, and
        // blue is cut to 60 %. In Lab this pushes the mean of b towards yellow.
        afx::eachPixel(cast, [](int, int, float &r, float &, float &b) {
            r = r * 0.7f + 0.3f;
            b *= 0.6f;
        });
        const LabStats before = labStats(cast);
        // Makes sure there is a cast to remove; otherwise the limits of 3 below could hold without
        // any correction.
        QVERIFY(std::fabs(before.meanB) > 10);
        const QImage out = graded(cast, tool("colourMatch", {1, 100, 0, 50}));
        const LabStats after = labStats(out);
        QVERIFY2(std::fabs(after.meanA) < 3 && std::fabs(after.meanB) < 3,
                 qPrintable(QStringLiteral("%1 %2").arg(after.meanA).arg(after.meanB)));
        // The correction is meant for colour, so the mean lightness may hardly move while the
        // means of a and b go to about zero.
        QVERIFY(std::fabs(after.meanL - before.meanL) < 3);
    }

    void colourMatchReferencePictures()
    {
        const QImage scene = effecttest::opaqueScene(128, 72);
        const QString missing = m_dir.filePath("reference.png");
        const FxTool t = tool("colourMatch", {0, 100, 0, 50}, missing);
        // Has to run before the picture is saved: this attempt fails on the missing file, and the
        // same tool must then pick the file up once it exists.
        QCOMPARE(graded(scene, t), scene);
        // Made after the failure: used at once.
        QVERIFY(effecttest::flat(64, 36, qRgb(40, 90, 200)).save(missing));
        const QImage matched = graded(scene, t);
        QVERIFY(matched != scene);
        // The reference is a flat blue, whose b in Lab is strongly negative, so matching has to
        // pull the scene's mean b down clearly.
        QVERIFY(labStats(matched).meanB < labStats(scene).meanB - 10);
        // A pipe named as the reference is never opened.
        const QString fifo = m_dir.filePath("pipe.png");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(graded(scene, tool("colourMatch", {0, 100, 0, 50}, fifo)), scene);
        QVERIFY(timer.elapsed() < 2000);
        // No file on a clip: unchanged.
        QCOMPARE(graded(scene, tool("colourMatch", {0, 100, 0, 50})), scene);
    }

    void interpolationsDiffer()
    {
        // Only the corner (1, 1, 0) is lit: trilinear spreads it over the face, tetrahedral along the diagonal.
        Table t;
        t.size = 2;
        // Two points per axis and three channels make 2 * 2 * 2 * 3 = 24 floats, all dark to begin
        // with.
        t.data.assign(24, 0.f);
        // Entry r + 2 * g + 4 * b is 3 for corner (1, 1, 0), and three floats per entry put its
        // red at index 9.
        t.data[3 * 3] = 1.f;
        float tri[3], tet[3];
        sampleTable(t, 0.5f, 0.5f, 0.f, false, tri);
        sampleTable(t, 0.5f, 0.5f, 0.f, true, tet);
        // Trilinear weights the corner by r * g * (1 - b) = 0.5 * 0.5 * 1. With r >= g >= b the
        // tetrahedral weight of this corner is g - b, hence 0.5 here and 0.25 at the point (0.75,
        // 0.25, 0).
        QCOMPARE(tri[0], 0.25f);
        QCOMPARE(tet[0], 0.5f);
        sampleTable(t, 0.75f, 0.25f, 0.f, true, tet);
        QCOMPARE(tet[0], 0.25f);
    }

    void tablePassEqualsOnePixelAtATime_data()
    {
        QTest::addColumn<bool>("tetrahedral");
        QTest::addColumn<float>("strength");
        QTest::addColumn<float>("gain");
        QTest::addColumn<bool>("shaper");
        QTest::addColumn<bool>("wideDomain");
        QTest::newRow("tetrahedral") << true << 1.f << 1.f << false << false;
        QTest::newRow("trilinear") << false << 1.f << 1.f << false << false;
        QTest::newRow("tetrahedral mixed, exposure") << true << 0.6f << 1.8f << false << false;
        QTest::newRow("trilinear shaper") << false << 1.f << 1.f << true << false;
        QTest::newRow("tetrahedral 0..2 domain") << true << 0.8f << 1.f << false << true;
    }

    void tablePassEqualsOnePixelAtATime()
    {
        QFETCH(bool, tetrahedral);
        QFETCH(float, strength);
        QFETCH(float, gain);
        QFETCH(bool, shaper);
        QFETCH(bool, wideDomain);
        // Each output mixes two inputs, so the look cannot be reduced to a curve per channel. Some
        // entries leave 0 to 1, such as 1.1 for blue at full red and blue and -0.1 for green at
        // pure blue, which brings clamping into the comparison. The inputs are saved first because
        // x, y and z are overwritten one after another.
        auto table = std::make_shared<Table>(parseCubeLut(cubeText(17, [](double &x, double &y, double &z) {
            const double r = x, g = y, b = z;
            x = std::pow(r, 0.8) * 0.95 + 0.05 * g;
            y = g * g * (3 - 2 * g) - 0.1 * b;
            z = std::sqrt(b) * 0.9 + 0.2 * r;
        })));
        QVERIFY(table->error.isEmpty());
        // Changes how inputs are placed on the lattice while the entries stay as parsed: an input
        // of 1.0 now reads the middle.
        if (wideDomain)
            table->domainMax = {2.f, 2.f, 2.f};
        // Every level of each channel on its own row, opaque noise, and every alpha.
        QRandomGenerator random(3);
        QImage source(256, 40, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const uint32_t n = random.generate() & 0xFFFFFFu;
                // Rows 0 to 2 ramp blue, green and red in turn: x = 200 in row 1 gives 0xFF00C800.
                // Rows 3 to 19 are opaque noise, and from row 20 on the column is the alpha,
                // premultiplied as the format demands.
                const QRgb p = y < 3 ? 0xFF000000u | uint(x) << (8 * y) : y < 20 ? 0xFF000000u | n : qPremultiply(n | uint(x) << 24);
                source.setPixel(x, y, p);
            }
        QImage expected = source.copy();
        gradereference::applyTable(expected, *table, strength, tetrahedral, gain, shaper);
        // Without this check a table that changed nothing would let all the comparisons below
        // pass.
        QVERIFY(expected != source);
        for (int round = 0; round < 2; ++round) { // the second with the kept four-wide entries
            QImage got = source.copy();
            applyTable(got, table, strength, tetrahedral, gain, shaper);
            QCOMPARE(got, expected);
        }
        // The AVX2 and the baseline forms give the same bytes.
        {
            // The braces end this switch before the next one is set, so the two do not overlap.
            // The plain switch further down holds until the function returns and therefore has to
            // come last.
            const vfx::fast::ScopedNarrowVectors narrow;
            QImage got = source.copy();
            applyTable(got, table, strength, tetrahedral, gain, shaper);
            QCOMPARE(got, expected);
        }
        const vfx::fast::ScopedPlainVectors plain;
        QImage got = source.copy();
        applyTable(got, table, strength, tetrahedral, gain, shaper);
        QCOMPARE(got, expected);
    }

    // Every opaque colour through the tetrahedra four pixels at a time: greys
    // and two equal channels put the fractions on the tetrahedra's faces.
    void tetrahedralTableEveryColourEqualsOnePixelAtATime()
    {
        auto table = std::make_shared<Table>(parseCubeLut(cubeText(33, [](double &x, double &y, double &z) {
            const double r = x, g = y, b = z;
            x = std::pow(r, 0.8) * 0.95 + 0.05 * g - 0.02;
            y = g * g * (3 - 2 * g) - 0.1 * b;
            z = std::sqrt(b) * 0.9 + 0.2 * r;
        })));
        QVERIFY(table->error.isEmpty());
        // 4096 * 4096 is 2^24, one pixel for each opaque colour: the row supplies the upper 12
        // bits and the column the lower 12.
        QImage source(4096, 4096, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                row[x] = 0xFF000000u | uint(y) << 12 | uint(x);
        }
        QImage expected = source.copy();
        gradereference::applyTable(expected, *table, 0.7f, true, 1.f, false);
        QVERIFY(expected != source);
        // Copied before the source is graded in place on the next line; a later copy would be
        // graded twice.
        QImage narrowed = source.copy();
        applyTable(source, table, 0.7f, true, 1.f, false);
        QVERIFY(source == expected);
        // And in the AVX2 form.
        const vfx::fast::ScopedNarrowVectors narrow;
        applyTable(narrowed, table, 0.7f, true, 1.f, false);
        QVERIFY(narrowed == expected);
    }

    void curvePerChannelLookEqualsOnePixelAtATime_data()
    {
        QTest::addColumn<bool>("tetrahedral");
        QTest::addColumn<float>("strength");
        QTest::addColumn<float>("gain");
        QTest::newRow("tetrahedral") << true << 1.f << 1.f;
        QTest::newRow("trilinear") << false << 1.f << 1.f;
        QTest::newRow("tetrahedral mixed, exposure") << true << 0.6f << 1.8f;
    }

    // A look of one curve per channel (a power look) on every opaque colour
    // and on every alpha gives the cube's bytes read pixel by pixel.
    void curvePerChannelLookEqualsOnePixelAtATime()
    {
        QFETCH(bool, tetrahedral);
        QFETCH(float, strength);
        QFETCH(float, gain);
        // Here an output depends on its own input alone, unlike the mixing cubes of the other
        // table tests, so the pass may treat the look as three separate curves. It still has to
        // give the bytes of a full lattice read, including the interpolation between points.
        auto table = std::make_shared<Table>(parseCubeLut(cubeText(17, [](double &x, double &y, double &z) {
            x = std::pow(x, 0.8), y = std::pow(y, 0.9), z = std::pow(z, 1.1);
        })));
        QVERIFY(table->error.isEmpty());
        // The 64 extra rows are for transparency: column & 255 runs through the alphas 16 times
        // per row, so each alpha meets 1024 random colours.
        QImage source(4096, 4096 + 64, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(5);
        for (int y = 0; y < source.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                row[x] = y < 4096 ? 0xFF000000u | uint(y) << 12 | uint(x)
                                  : qPremultiply((random.generate() & 0xFFFFFFu) | uint(x & 255) << 24);
        }
        QImage expected = source.copy();
        gradereference::applyTable(expected, *table, strength, tetrahedral, gain, false);
        QVERIFY(expected != source);
        // The processor's widest registers (byte permutes), the AVX2 shuffles,
        // then the baseline code.
        QImage narrowed = source.copy(), plain = source.copy();
        // Grades the source itself, which is why the copies for the narrower forms are taken
        // first.
        applyTable(source, table, strength, tetrahedral, gain, false);
        QVERIFY(source == expected);
        {
            const vfx::fast::ScopedNarrowVectors narrow;
            applyTable(narrowed, table, strength, tetrahedral, gain, false);
            QVERIFY(narrowed == expected);
        }
        const vfx::fast::ScopedPlainVectors baseline;
        applyTable(plain, table, strength, tetrahedral, gain, false);
        QVERIFY(plain == expected);
    }

    // An empty list runs the tool on its defaults; the other rows move the settings away from them
    // to reach other choices of the kernels.
    void kernelsEqualTheirFormerPasses_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("cineGrade") << "cineGrade" << QList<double>{};
        QTest::newRow("cineGrade golden, skin kept") << "cineGrade" << QList<double>{2, 100, 40, 30, 80, 100};
        QTest::newRow("bleachBypass") << "bleachBypass" << QList<double>{70, 40, 60, 0, 20};
        QTest::newRow("bleachBypass no crush") << "bleachBypass" << QList<double>{100, 90, 20, 0, 0};
        QTest::newRow("colourMatch neutral") << "colourMatch" << QList<double>{1, 80, 0, 60};
        QTest::newRow("colourMatch warm, brightness kept") << "colourMatch" << QList<double>{2, 100, 1, 100};
        QTest::newRow("dayForNight") << "dayForNight" << QList<double>{1.5, 70, 50, 30, 60, 30};
        QTest::newRow("aces log in") << "aces" << QList<double>{1, 0.5, 100, 90, 1};
        QTest::newRow("aces video in") << "aces" << QList<double>{0, -1, 60, 110, 2};
    }

    void kernelsEqualTheirFormerPasses()
    {
        QFETCH(QString, id);
        QFETCH(QList<double>, values);
        // Every level on three rows, opaque noise, then every alpha.
        QRandomGenerator random(8);
        QImage source(256, 48, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const uint32_t n = random.generate() & 0xFFFFFFu;
                source.setPixel(x, y, y < 3 ? 0xFF000000u | uint(x) << (8 * y)
                                            : y < 30 ? 0xFF000000u | n : qPremultiply(n | uint(x) << 24));
            }
        const FxTool t = tool(id, values);
        QImage expected = source.copy();
        // The reference gets the same settings, time, clip id and picture size as the calls
        // through graded, so a difference can come only from the arithmetic.
        runFormerKernel(id, expected, t);
        QVERIFY(expected != source);
        QCOMPARE(graded(source, t), expected);
        // The AVX2 form where an AVX-512 one exists, then the baseline one.
        {
            const vfx::fast::ScopedNarrowVectors narrow;
            QCOMPARE(graded(source, t), expected);
        }
        const vfx::fast::ScopedPlainVectors plain;
        QCOMPARE(graded(source, t), expected);
    }

    void kernelsEqualTheirFormerPassesOnAColourSweep_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("aces video in, Rec.709 out") << "aces" << QList<double>{0, 0, 100, 100, 0};
        QTest::newRow("aces video in, gamma 2.4 out, brighter") << "aces" << QList<double>{0, 1.5, 100, 100, 1};
        QTest::newRow("aces log in, sRGB out, half tone, saturated") << "aces" << QList<double>{1, 0.5, 50, 200, 2};
        QTest::newRow("aces linear in, Rec.709 out, grey") << "aces" << QList<double>{2, -1, 100, 0, 0};
        QTest::newRow("aces video in, gamma 2.4 out, muted") << "aces" << QList<double>{0, 0, 80, 60, 1};
        QTest::newRow("cineGrade") << "cineGrade" << QList<double>{};
        QTest::newRow("cineGrade cool, no vignette") << "cineGrade" << QList<double>{1, 100, -50, 0, 0, 100};
        QTest::newRow("cineGrade pastel, strong vignette") << "cineGrade" << QList<double>{4, 60, 100, 100, 100, 30};
        QTest::newRow("bleachBypass") << "bleachBypass" << QList<double>{70, 40, 60, 0, 20};
        QTest::newRow("bleachBypass full, no crush") << "bleachBypass" << QList<double>{100, 100, 0, 0, 0};
    }

    // Every seventh of the 2^24 opaque colours, then a row of every alpha:
    // the vector paths (the library's power for ACES) at every width, the
    // baseline's four lanes too, give the bytes of the per-pixel form.
    // (Grain would draw on the picture after the kernel: these rows take none.)
    void kernelsEqualTheirFormerPassesOnAColourSweep()
    {
        QFETCH(QString, id);
        QFETCH(QList<double>, values);
        // The integer division gives 2396745, and adding 1 counts colour 0. The last of these,
        // 2396745 * 7 = 16777215, is exactly white. At 2048 per row they fill 1170 rows and part
        // of another; the 2 added to the height covers that part and the alpha row.
        constexpr int kWidth = 2048, kColours = (1 << 24) / 7 + 1;
        QImage source(kWidth, kColours / kWidth + 2, QImage::Format_ARGB32_Premultiplied);
        // Four bytes per pixel leave no padding at the end of a row, so the picture can be filled
        // as one flat array.
        auto *px = reinterpret_cast<uint32_t *>(source.bits());
        const qsizetype count = qsizetype(source.width()) * source.height();
        for (qsizetype i = 0; i < count; ++i) {
            const uint32_t colour = uint32_t(i * 7) & 0xFFFFFFu;
            // Indices past white wrap round through the mask, the first of them to colour 6. In
            // the last row i & 255 passes through the alphas eight times, since the width is a
            // multiple of 256.
            px[i] = i < count - kWidth ? 0xFF000000u | colour : qPremultiply(colour | uint32_t(i & 255) << 24);
        }
        const FxTool t = tool(id, values);
        QImage expected = source.copy();
        runFormerKernel(id, expected, t);
        QCOMPARE(graded(source, t), expected);
        {
            const vfx::fast::ScopedNarrowVectors narrow;
            QCOMPARE(graded(source, t), expected);
        }
        const vfx::fast::ScopedPlainVectors plain;
        QCOMPARE(graded(source, t), expected);
    }

    // Every opaque colour, beside the former pass: the stretches of the reference
    // row reach the largest gains, where an ulp in a power or root shows most.
    void colourMatchEveryColourEqualsFormerPass_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("spreadReference");
        QTest::newRow("neutral") << QList<double>{1, 100, 0, 50} << false;
        QTest::newRow("wide reference, contrast") << QList<double>{0, 70, 0, 100} << true;
    }

    void colourMatchEveryColourEqualsFormerPass()
    {
        QFETCH(QList<double>, values);
        QFETCH(bool, spreadReference);
        QImage source(4096, 4096, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                row[x] = 0xFF000000u | uint(y) << 12 | uint(x);
        }
        QString file;
        if (spreadReference) {
            QImage stripes(64, 36, QImage::Format_RGB32);
            // Six extreme colours in blocks of 4 by 6 pixels. Shifting the sequence by one for
            // each row of blocks gives each colour a sixth of the picture, so the reference has a
            // wide spread in Lab and the match needs large gains.
            const QRgb colours[] = {qRgb(255, 0, 0),   qRgb(0, 255, 40), qRgb(10, 0, 255),
                                    qRgb(255, 255, 0), qRgb(0, 0, 0),    qRgb(255, 255, 255)};
            for (int y = 0; y < stripes.height(); ++y)
                for (int x = 0; x < stripes.width(); ++x)
                    stripes.setPixel(x, y, colours[(x / 4 + y / 6) % 6]);
            file = m_dir.filePath("spread.png");
            QVERIFY(stripes.save(file));
        }
        const FxTool t = tool("colourMatch", values, file);
        QImage expected = source.copy();
        // Set up by hand with the time and clip id that graded uses by default; changing them in
        // one place only would compare different inputs.
        Ctx c;
        c.img = &expected;
        c.tool = &t;
        c.t = 1.5;
        c.clipId = 1;
        gradereference::kernels::colorMatch(c);
        QVERIFY(expected != source);
        QVERIFY(graded(source, t) == expected);
        // The AVX2 form where an AVX-512 one exists, then the per-pixel one.
        {
            const vfx::fast::ScopedNarrowVectors narrow;
            QVERIFY(graded(source, t) == expected);
        }
        const vfx::fast::ScopedPlainVectors plain;
        QVERIFY(graded(source, t) == expected);
    }

    void sharedFunctions()
    {
        // The curve pivots on the middle, so 0.5 must stay put at any contrast amount tried here.
        QCOMPARE(contrastCurve(0.5f, 0.7f), 0.5f);
        QVERIFY(std::fabs(srgbEncode(srgbDecode(0.3f)) - 0.3f) < 1e-5f);
        // Transfer 1 is HLG: a signal of 75 % on a 1000 nit display is reference white at 203
        // nits. Transfer 0 is PQ, whose full signal stands for 10000 nits.
        QVERIFY(std::fabs(hdrToNits(1, 1000, 0.75f) - 203.f) < 0.5f);
        QVERIFY(std::fabs(hdrToNits(0, 1000, 1.f) - 10000.f) < 1.f);
        // S-Log3 puts 18 % grey at code 420 of 1023, which is 0.4105.
        QVERIFY(std::fabs(slog3Encode(0.18f) - 0.4105f) < 0.001f);
        // Grey has no hue to match and must weigh exactly zero, while the light warm tone on the
        // next line has to count mostly as skin.
        QCOMPARE(skinWeight(0.5f, 0.5f, 0.5f), 0.f);
        QVERIFY(skinWeight(0.8f, 0.55f, 0.42f) > 0.5f);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed; the pictures are plain QImage
// objects. The .moc file is included below because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestGradeTools)
#include "tst_gradetools.moc"
