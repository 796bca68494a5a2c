/*
 * Checks the grading code by rendering small pictures built in memory and comparing pixels,
 * channel means and tables with expected bounds. Blocks typically set a few parameters on their
 * own look, render it through graded() and pass a condition and a label to check, all sharing one
 * failure count. Order matters in two places: the matte is switched on in the secondary only after
 * its plain result has been tested, and the look file has to be written before it is loaded and
 * compared with the grade it came from. The project settings are tested last, by writing them out
 * and reading them back.
 */
#include "editor/selftest/colourtest.h"

#include "editor/app/batchmodes.h"
#include "editor/effects/gradeexport.h"
#include "editor/effects/gradestages.h"
#include "editor/model/animation.h"
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "editor/render/looks.h"
#include "editor/render/lut.h"
#include "editor/selftest/modefolder.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <cmath>

namespace editor {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ColourTest", text);
}

QImage filled(int w, int h, QRgb colour)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// A picture whose column x has the colour base + step * x in every channel.
QImage columns(int w, int h, int r, int g, int b, int step)
{
    // Channels are clamped one by one, so a long ramp flattens at 0 or 255 instead of wrapping.
    // Base 60 with step 1 gives 123 in column 63.
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(qBound(0, r + step * x, 255), qBound(0, g + step * x, 255), qBound(0, b + step * x, 255));
    }
    return picture;
}

// A grey ramp over four patches: red, green, blue and skin.
QImage testPicture()
{
    // With 256 columns and step 1, column x of the upper half is exactly grey x, so the checks can
    // read pixel(100, 10) as grey 100.
    QImage picture = columns(256, 96, 0, 0, 0, 1);
    const QRgb patches[4] = {qRgb(0xc8, 0x28, 0x28), qRgb(0x28, 0xb4, 0x3c), qRgb(0x28, 0x3c, 0xc8),
                             qRgb(0xe0, 0xac, 0x8c)};
    // Only rows 48 to 95 are overwritten, in patches 64 columns wide: x = 30 at y = 70 is red, and
    // x = 160 is blue because 160 / 64 = 2.
    for (int y = 48; y < 96; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < 256; ++x)
            row[x] = patches[x / 64];
    }
    return picture;
}

QImage graded(const QImage &picture, const Animation &look)
{
    // applyLooks changes the picture it is given, so it works on a deep copy and the source stays
    // intact for before-and-after comparisons.
    QImage copy = picture.copy();
    applyLooks(copy, look, 0, 1);
    return copy.convertToFormat(QImage::Format_RGB32);
}

// The weights add up to 32, so white stays 255 and black 0; the division drops the fraction.
int luma(QRgb c)
{
    return (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32;
}

std::array<double, 3> meanColour(const QImage &image)
{
    // The row casts below need 32-bit pixels, whatever format the caller passes in.
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    std::array<double, 3> sum{0, 0, 0};
    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            sum[0] += qRed(row[x]);
            sum[1] += qGreen(row[x]);
            sum[2] += qBlue(row[x]);
        }
    }
    const qint64 count = qint64(picture.width()) * picture.height();
    // An empty picture divides by 1 and yields zeros instead of NaN.
    const double divisor = count < 2 ? 1 : double(count);
    return {sum[0] / divisor, sum[1] / divisor, sum[2] / divisor};
}

// Adds up the differences of the three channel means. Pixel positions play no part: the pictures
// may differ in size, and 0 does not prove them equal.
double colourDistance(const QImage &a, const QImage &b)
{
    const auto ma = meanColour(a);
    const auto mb = meanColour(b);
    return std::abs(ma[0] - mb[0]) + std::abs(ma[1] - mb[1]) + std::abs(ma[2] - mb[2]);
}

// Takes the shorter way round the hue circle: hue 350 gives 328 one way and 32 the other, so 32. A
// grey has hue -1 in Qt, which comes out as 22.
double hueDistanceTo22(QRgb c)
{
    const double hue = QColor(c).hsvHueF() * 360;
    const double d = std::fmod(std::abs(hue - 22) + 360, 360);
    return std::min(d, 360 - d);
}

QString oneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

int colourTest(const QString &folder)
{
    int failures = 0;
    const QString lookPath = folder + QStringLiteral("/look.cube");
    if (!prepareModeFolder(folder, {QStringLiteral("look.cube")}, failures)) {
        printLine(tr("colour: %1 failed").arg(failures));
        return 1;
    }
    auto check = [&failures](bool ok, const QString &label) { checkLine(failures, ok, label); };
    const QImage test = testPicture();

    const auto straight = curveTable({});
    const auto raised = curveTable({QPointF(0, 0), QPointF(0.5, 0.7), QPointF(1, 1)});
    {
        bool identity = true;
        for (int i = 0; i < 256; ++i)
            identity = identity && straight[i] == i;
        // Input 0.5 maps to 0.7, so entry 128 should be near 178, while the end points must stay
        // exactly in place.
        check(identity && raised[128] > 170 && raised[0] == 0 && raised[255] == 255,
              tr("a straight curve changes nothing, a raised one lifts the middle"));
        bool monotone = true;
        for (int i = 1; i < 256; ++i)
            monotone = monotone && raised[i] >= raised[i - 1];
        check(monotone, tr("the curve never turns back between its points"));
    }
    {
        Animation look;
        // Halves the middle of red: 128 should land near 64. Green and blue must not move by even
        // one level.
        look.curves[1] = {QPointF(0, 0), QPointF(0.5, 0.25), QPointF(1, 1)};
        const QRgb p = graded(test, look).pixel(128, 10);
        check(qRed(p) < 90 && qGreen(p) == 128 && qBlue(p) == 128, tr("the red curve changes red alone"));
    }
    {
        Animation look;
        look.params[Exposure].value = 1;
        const int red = qRed(graded(test, look).pixel(100, 10));
        // Twice the light at a gamma of 2.2 is 100 * 2^(1/2.2), about 137; the band leaves roughly
        // a dozen levels on either side.
        check(red >= 126 && red <= 149, tr("one stop more light: grey 100 becomes about 137"));
        // Replaces the +1 rather than adding to it, so this render is one stop below the source,
        // about 73.
        look.params[Exposure].value = -1;
        check(qRed(graded(test, look).pixel(100, 10)) < 80, tr("one stop less light darkens"));
    }
    {
        Animation look;
        look.params[Highlights].value = -60;
        const QImage g = graded(test, look);
        check(qRed(g.pixel(240, 10)) < 230 && std::abs(qRed(g.pixel(30, 10)) - 30) <= 3,
              tr("highlights pull down the bright part and leave the dark"));
    }
    {
        Animation look;
        look.params[Tint].value = 50;
        const QRgb p = graded(test, look).pixel(128, 10);
        check(qGreen(p) < qRed(p) && qGreen(p) < qBlue(p), tr("tint towards magenta takes green away"));
    }
    {
        Animation look;
        look.inputSpace = 1;
        const QImage g = graded(test, look);
        const int mid = qRed(g.pixel(105, 10));
        // An untouched 105 would already pass the middle band; the drop below 30 and the
        // whole-picture comparison are what prove a conversion happened.
        check(g != test.convertToFormat(QImage::Format_RGB32) && mid >= 91 && mid <= 139 && qRed(g.pixel(30, 10)) < 30,
              tr("S-Log3 footage becomes a Rec.709 picture"));
        look.inputSpace = 5;
        const QImage v = graded(test, look);
        // The stretch is (v - 16) * 255 / 219, which takes 16 to 0 and 235 to 255; a few levels of
        // rounding are allowed.
        check(qRed(v.pixel(16, 10)) <= 2 && qRed(v.pixel(235, 10)) >= 252, tr("video levels 16-235 stretch to full"));
    }
    Animation secondary;
    secondary.secondary = true;
    secondary.params[SecHue].value = 0;
    secondary.params[SecRange].value = 40;
    secondary.params[SecSaturation].value = -100;
    {
        const QImage g = graded(test, secondary);
        const QRgb red = g.pixel(30, 70);
        // The red patch starts with red and blue 160 levels apart and must end within 24. The blue
        // patch and the grey ramp have to match the source exactly.
        check(std::abs(qRed(red) - qBlue(red)) <= 24 && g.pixel(160, 70) == test.pixel(160, 70)
                  && g.pixel(128, 10) == test.pixel(128, 10),
              tr("the secondary takes the colour out of the reds alone"));
        secondary.secondaryMatte = true;
        const QImage m = graded(test, secondary);
        check(luma(m.pixel(30, 70)) > 240 && luma(m.pixel(160, 70)) < 15 && luma(m.pixel(128, 10)) < 15,
              tr("the matte shows the chosen colours white on black"));
    }
    {
        // This colour has a hue of about 351 degrees, some 31 away from 22, so the correction must
        // bring it below about 26.
        const QImage skin = filled(64, 64, qRgb(0xdc, 0x96, 0xa0));
        Animation look;
        look.params[SkinTone].value = 100;
        const double before = hueDistanceTo22(skin.pixel(5, 5));
        const double after = hueDistanceTo22(graded(skin, look).pixel(5, 5));
        check(after < before - 5, tr("skin tones are drawn towards the skin tone line"));
    }
    {
        const auto gains = measureWhiteBalance(filled(64, 64, qRgb(0x96, 0x80, 0x64)));
        // 150, 128 and 100 are the picture's channels in decimal. Multiplied by their gains they
        // must nearly agree; with a green gain of 1, red needs about 0.85 and blue 1.28.
        check(std::abs(150 * gains[0] - 128 * gains[1]) < 4 && std::abs(100 * gains[2] - 128 * gains[1]) < 4,
              tr("auto white balance makes a warm grey neutral"));
    }
    {
        const QImage shot = columns(64, 64, 60, 70, 80, 1);
        QImage reference(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y) {
            auto *row = reinterpret_cast<QRgb *>(reference.scanLine(y));
            for (int x = 0; x < 64; ++x)
                row[x] = qRgb(90 + 2 * x, 80 + 2 * x, 60 + 2 * x);
        }
        // A gain and an offset per channel can reach the reference exactly: in red, 2 * (60 + x) -
        // 30 = 90 + 2x. Nothing clips, as the highest reference value is 216.
        const ColorMatch match = matchColors(shot, reference, {0, 0, 0}, {1, 1, 1});
        Animation look;
        for (int c = 0; c < 3; ++c) {
            // Relies on the lift and gain parameters each being numbered consecutively in the
            // order red, green, blue.
            look.params[LiftR + c].value = match.lift[c];
            look.params[GainR + c].value = match.gain[c];
        }
        const double after = colourDistance(graded(shot, look), reference);
        const double before = colourDistance(shot, reference);
        // The means start 61.5, 41.5 and 11.5 apart, 114.5 in total, so the result must come below
        // about 28.6.
        check(after < before / 4, tr("matching brings the shot to the reference (%1 from %2)")
                                      .arg(oneDecimal(after), oneDecimal(before)));
    }
    // Shared by the next two blocks: the file is exported from this grade and then compared with a
    // direct render of it.
    Animation grade;
    grade.params[Saturation].value = 30;
    grade.params[Exposure].value = 0.5;
    grade.curves[0] = {QPointF(0, 0.05), QPointF(1, 0.95)};
    {
        QString why;
        const bool exported = exportCubeLook(grade, 0, lookPath, 33, &why);
        QFile file(lookPath);
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        // 33 * 33 * 33 = 35937 entries, one to a line; header lines can only raise the count. A
        // file that does not open leaves the text empty and fails here.
        check(exported && text.contains(QLatin1String("LUT_3D_SIZE 33")) && text.count(QLatin1Char('\n')) >= 35937
                  && cubeLutError(lookPath).isEmpty(),
              tr("the grade is written as a 33-point .cube that reads back"));
    }
    {
        Animation lookFile;
        lookFile.lut = lookPath;
        // The distance sums three channels, so 6 allows an average of 2 levels each.
        const double apart = colourDistance(graded(test, grade), graded(test, lookFile));
        check(apart < 6, tr("the look file gives the same picture as the grade (%1 apart)").arg(oneDecimal(apart)));
    }
    {
        QImage illegal = filled(32, 32, qRgb(0xff, 0xff, 0x00));
        QImage legal = filled(8, 8, qRgb(0x80, 0x80, 0x80));
        legalize(illegal);
        legalize(legal);
        // The mask drops the alpha byte, so only the colour is compared.
        check((illegal.pixel(5, 5) & 0xffffff) != 0xffff00 && (legal.pixel(1, 1) & 0xffffff) == 0x808080,
              tr("the limiter tames illegal colours and leaves the legal alone"));
    }
    {
        const QImage fc = falseColor(test, test.size());
        check(fc.pixel(2, 10) != fc.pixel(120, 10) && fc.pixel(254, 10) != fc.pixel(120, 10) && fc.size() == test.size(),
              tr("false colour paints dark, middle and clipped in different colours"));
    }
    {
        Project project;
        project.broadcastSafe = true;
        Animation saved;
        saved.curves[2] = {QPointF(0, 0), QPointF(0.4, 0.6), QPointF(1, 1)};
        saved.secondary = true;
        saved.secondaryMatte = true;
        saved.inputSpace = 2;
        saved.params[SkinTone].value = 40;
        // The look makes its own round trip here; the limiter flag belongs to the project and goes
        // through the whole document below.
        const Animation back = readAnimation(writeAnimation(saved));
        Project projectBack;
        QString error;
        const bool read = readProjectDocument(project.writeDocument(), projectBack, error);
        check(back.curves == saved.curves && back.secondary && back.secondaryMatte && back.inputSpace == 2
                  && back.param(SkinTone).value == 40 && read && projectBack.broadcastSafe,
              tr("curves, the secondary, camera colour and the limiter are saved"));
    }

    printLine(failures ? tr("colour: %1 failed").arg(failures) : tr("colour: all ok"));
    return failures ? 1 : 0;
}

} // namespace editor
