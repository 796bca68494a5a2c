/*
 * Checks the export of a look as a .cube text table, along with the white balance, colour matching
 * and false colour measurements. The export tests mostly go through exported(), which writes into
 * one temporary folder and hands back either the file's bytes or the error text, so two looks can
 * be compared as byte arrays. Qt Test runs initTestCase() first, so grading is installed in the
 * shared context before the other slots start. A slot with a _data companion runs once per row of
 * that table.
 */
#include "editor/effects/gradeexport.h"
#include "editor/effects/gradeinstall.h"
#include "editor/model/editorcontext.h"
#include "editor/render/lut.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace editor;

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file, so callers
// compare with definite content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Empty lines go first, including the one split() yields after the final newline, and then the
// three header lines: title, comment and size. Another non-empty header line would shift the
// entries and break the line counts.
QList<QByteArray> dataLines(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeAll(QByteArray());
    return lines.mid(3);
}

QImage flat(QRgb color, int w = 40, int h = 30)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

} // namespace

class TestGradeExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    EditorContext m_context;

    // A failed export returns its error text in place of the table. All calls share look.cube, so
    // a call overwrites the result of the one before; the bytes are read back at once for that
    // reason.
    QByteArray exported(const Animation &look, int size, double frame = 0)
    {
        const QString path = m_dir.filePath(QStringLiteral("look.cube"));
        QString why;
        if (!exportCubeLook(look, frame, path, size, &why))
            return why.toUtf8();
        return readAll(path);
    }

private slots:
    void initTestCase() { installGrading(m_context); }

    void neutralLookIsTheIdentity()
    {
        // Sizes outside the range are clamped, not refused: 1 becomes 2 here, and 99 becomes 65 in
        // the last check.
        const QByteArray text = exported(Animation{}, 1);
        QVERIFY(text.startsWith("TITLE \"JORV Editor grade\"\n# "));
        QVERIFY(!text.contains('\r'));
        QVERIFY(text.contains("\nLUT_3D_SIZE 2\n"));
        // Red runs fastest and blue slowest, giving 2 * 2 * 2 = 8 lines. The fixed six decimals
        // are part of the comparison.
        QCOMPARE(dataLines(text),
                 (QList<QByteArray>{"0.000000 0.000000 0.000000", "1.000000 0.000000 0.000000",
                                    "0.000000 1.000000 0.000000", "1.000000 1.000000 0.000000",
                                    "0.000000 0.000000 1.000000", "1.000000 0.000000 1.000000",
                                    "0.000000 1.000000 1.000000", "1.000000 1.000000 1.000000"}));
        QCOMPARE(dataLines(exported(Animation{}, 99)).size(), 65 * 65 * 65);
    }

    // The identity column says whether the table must equal that of a neutral look. Blur, grain,
    // vignette and lens distortion depend on neighbours or position, which a table from colour to
    // colour cannot hold, so they must leave no trace in it.
    void whatTheTableHolds_data()
    {
        QTest::addColumn<int>("param");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("identity");
        QTest::newRow("blur") << int(Blur) << 40.0 << true;
        QTest::newRow("grain") << int(Grain) << 60.0 << true;
        QTest::newRow("vignette") << int(Vignette) << 50.0 << true;
        QTest::newRow("lens") << int(LensDistort) << 30.0 << true;
        QTest::newRow("exposure") << int(Exposure) << 1.0 << false;
        QTest::newRow("saturation") << int(Saturation) << -50.0 << false;
    }

    void whatTheTableHolds()
    {
        QFETCH(int, param);
        QFETCH(double, value);
        QFETCH(bool, identity);
        Animation look;
        look.params[param].value = value;
        QCOMPARE(exported(look, 9) == exported(Animation{}, 9), identity);
    }

    void keyMatteAndFrame()
    {
        Animation look;
        look.params[Exposure].value = 0.5;
        look.curves[1] = {{0, 0.1}, {1, 0.9}};
        const QByteArray graded = exported(look, 9);
        // keyed differs from qualified only in keyOn and secondaryMatte. Equal tables therefore
        // show that both switches are left out of the export while the qualifier itself stays on.
        Animation keyed = look;
        keyed.keyOn = true;
        keyed.secondary = true;
        keyed.secondaryMatte = true;
        Animation qualified = look;
        qualified.secondary = true;
        QCOMPARE(exported(keyed, 9), exported(qualified, 9));
        QVERIFY(graded != exported(Animation{}, 9));
        // An animated exposure: the table is of the frame asked for.
        Animation animated = look;
        Keyframe first, last;
        first.frame = 0, first.value = 0;
        last.frame = 10, last.value = 2;
        // The keys take precedence over the plain value of 0.5 copied from look. At frame 10 the
        // exposure is the last key's 2, so the table must equal that of a still look with exposure
        // 2.
        animated.params[Exposure].keys = {first, last};
        QVERIFY(exported(animated, 5, 0) != exported(animated, 5, 10));
        Animation still = look;
        still.params[Exposure].value = 2;
        QCOMPARE(exported(animated, 5, 10), exported(still, 5));
    }

    void exportedTableReadsBack()
    {
        Animation look;
        look.params[Tint].value = 60;
        const QString path = m_dir.filePath(QStringLiteral("back.cube"));
        // The error text is optional, so a null pointer is passed. Size 17 lies inside the clamped
        // range and must come back unchanged.
        QVERIFY(exportCubeLook(look, 0, path, 17, nullptr));
        const auto table = readCubeLut(path);
        QVERIFY(table->error.isEmpty());
        QCOMPARE(table->size, 17);
    }

    void unwritableFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/look.cube");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier");
        old.close();
        QString missing;
        // The missing folder supplies the message that the locked folder must give as well.
        QVERIFY(!exportCubeLook(Animation{}, 0, m_dir.filePath(QStringLiteral("no/such/look.cube")), 5, &missing));
        QCOMPARE(missing, QStringLiteral("The look file could not be written."));
        // Mode 0500 closes the folder to new entries but leaves the old file itself writable. An
        // export that must create an entry in the folder fails here, and the earlier content has
        // to survive that.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0500) == 0);
        QString why;
        // The result is kept and the rights restored before anything is checked, because QSKIP and
        // a failed check return at once and would leave a folder that the temporary directory
        // cannot clear.
        const bool written = exportCubeLook(Animation{}, 0, path, 5, &why);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        if (written)
            QSKIP("running with rights that ignore folder permissions");
        QCOMPARE(why, missing);
        QCOMPARE(readAll(path), QByteArray("earlier"));
    }

    // The factors are the mean of the three channels divided by each channel. Black, clipped and
    // empty pictures have no usable pixels and give 1. For the strong cast the mean is 86.7: 86.7
    // / 200 = 0.43 is raised to 0.5, and 86.7 / 30 = 2.9 is cut to 2.
    void whiteBalance_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::newRow("neutral grey") << flat(qRgb(120, 120, 120)) << 1.0 << 1.0 << 1.0;
        QTest::newRow("only black") << flat(qRgb(10, 5, 12)) << 1.0 << 1.0 << 1.0;
        QTest::newRow("only clipped") << flat(qRgb(255, 255, 252)) << 1.0 << 1.0 << 1.0;
        QTest::newRow("empty") << QImage() << 1.0 << 1.0 << 1.0;
        // Near-neutral with a blue cast: factors from its own sums (mean 110).
        QTest::newRow("blue cast") << flat(qRgb(100, 100, 130)) << 1.1 << 1.1 << 110.0 / 130;
        QTest::newRow("strong cast clamps") << flat(qRgb(200, 30, 30)) << 0.5 << 2.0 << 2.0;
    }

    void whiteBalance()
    {
        QFETCH(QImage, picture);
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        const auto f = measureWhiteBalance(picture);
        QVERIFY2(std::fabs(f[0] - red) < 1e-9 && std::fabs(f[1] - green) < 1e-9 && std::fabs(f[2] - blue) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(f[0]).arg(f[1]).arg(f[2])));
    }

    void whiteBalancePrefersNeutrals()
    {
        // 30 % near-neutral grey with a warm cast, 70 % saturated blue: the neutrals decide.
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(qRgb(20, 40, 220));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x)
                img.setPixel(x, y, qRgb(130, 120, 110));
        // Averaging all pixels would give red 0.3 * 130 + 0.7 * 20 = 53 and blue 187, hence a
        // strong red boost. The grey alone has a mean of 120, so red is lowered by 120 / 130 and
        // blue raised by 120 / 110.
        const auto f = measureWhiteBalance(img);
        QVERIFY(std::fabs(f[0] - 120.0 / 130) < 1e-9);
        QVERIFY(std::fabs(f[2] - 120.0 / 110) < 1e-9);
    }

    void matchAgainstItselfKeepsTheGrade()
    {
        QImage img(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                img.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
        // With the same picture on both sides there is nothing to correct, so the lift and gain
        // passed in must come back as they were.
        const ColorMatch m = matchColors(img, img, {0.1, -0.2, 0}, {1.2, 0.8, 1});
        for (size_t c = 0; c < 3; ++c) {
            QVERIFY(std::fabs(m.lift[c] - std::array<double, 3>{0.1, -0.2, 0}[c]) < 1e-9);
            QVERIFY(std::fabs(m.gain[c] - std::array<double, 3>{1.2, 0.8, 1}[c]) < 1e-9);
        }
        // A flat picture keeps its spread and is only shifted.
        const ColorMatch shifted = matchColors(flat(qRgb(51, 51, 51)), flat(qRgb(102, 102, 102)), {0, 0, 0}, {1, 1, 1});
        // The values fit gain * (x + lift * (1 - x)). With gain 1.2 and lift 1/6 the slope is 1.2
        // * 5/6 = 1 and the offset is 0.2, which takes 51/255 = 0.2 to 102/255 = 0.4.
        QVERIFY(std::fabs(shifted.gain[0] - 1.2) < 1e-9);
        QVERIFY(std::fabs(shifted.lift[0] - 0.2 / 1.2) < 1e-9);
        // A null picture has no pixels to divide by and must report a mean of 0.
        const PictureStats none = pictureStats(QImage());
        QCOMPARE(none.mean[0], 0.0);
    }

    void falseColorBands_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("black") << 0 << qRgb(128, 0, 170);
        // Levels 6 and 7 sit on either side of a band edge, so a shift of one level shows up.
        QTest::newRow("grey 6") << 6 << qRgb(128, 0, 170);
        QTest::newRow("grey 7") << 7 << qRgb(30, 70, 230);
        QTest::newRow("grey 102") << 102 << qRgb(60, 190, 70);
        QTest::newRow("grey 160") << 160 << qRgb(235, 120, 175);
        QTest::newRow("grey 250") << 250 << qRgb(250, 140, 30);
        QTest::newRow("white") << 255 << qRgb(235, 30, 30);
    }

    void falseColorBands()
    {
        QFETCH(int, level);
        QFETCH(QRgb, color);
        // The output has exactly the size asked for, even though 30 x 20 and 12 x 7 differ in
        // shape. The source is flat, so scaling cannot alter the level being looked up.
        const QImage out = falseColor(flat(qRgb(level, level, level), 30, 20), QSize(12, 7));
        QCOMPARE(out.size(), QSize(12, 7));
        QCOMPARE(out.format(), QImage::Format_RGB32);
        QCOMPARE(out.pixel(5, 3), color);
    }
};

// Runs on QCoreApplication, which is enough for QImage and needs no display. The class is declared
// in a source file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestGradeExport)
#include "tst_gradeexport.moc"
