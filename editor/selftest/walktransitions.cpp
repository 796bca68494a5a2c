// Transition frames drawn straight from one small picture to another: the
// picture-bending kinds, the Kosmos pack with its sheet, "Through the
// window" with its sheet, and the transition list of the Effect controls.
// Nothing in the window or the project changes.
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/effects/transitionkinds.h"
#include "editor/effects/transitionrenderer.h"
#include "editor/model/animation.h"
#include "editor/model/mask.h"
#include "editor/render/masks.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/shell/editorwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QSet>

#include <cstdlib>

namespace editor {

namespace {

constexpr QSize kPictureSize(160, 90);
constexpr QSize kSheetFrame(256, 144);
// The same for each frame, so two renderings differ only by what was changed between them.
constexpr uint32_t kSeed = 1;
// Largest mean colour difference at which a frame still counts as the picture it should start or
// end on.
constexpr double kSameAs = 6;
// Smallest mean difference the middle frame must keep from both pictures; a plain jump from one to
// the other would fail it.
constexpr double kApart = 8;
// Limit for the red, green and blue differences added together, not for each channel.
constexpr int kBandTolerance = 12;
const QColor kSheetBack(11, 12, 14);
const QColor kSheetPen(245, 166, 35);

// The block gives the picture edges; a flat fill would look the same however it was bent or
// shifted.
QImage filledPicture(const QColor &fill, const QRect &block, const QColor &blockColour)
{
    QImage picture(kPictureSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(fill);
    QPainter p(&picture);
    p.fillRect(block, blockColour);
    return picture;
}

// The two pictures differ in fill as well as in the colour and place of the block, so a frame can
// be told from either one.
struct Pictures
{
    QImage a = filledPicture(QColor(200, 60, 40), QRect(20, 20, 50, 40), QColor(250, 240, 90));
    QImage b = filledPicture(QColor(30, 90, 200), QRect(90, 30, 50, 40), QColor(90, 250, 140));
};

// Mean colour differences of three frames: the start against A, the end against B, and the middle
// against both.
struct Frames
{
    double startA = 0;
    double endB = 0;
    double halfA = 0;
    double halfB = 0;
    bool passed = false;

    // Gives the differences in the order start, end, middle to A, middle to B, for the text of a
    // failed check.
    QString figures() const
    {
        return QStringLiteral("(%1 %2 %3 %4)")
            .arg(startA, 0, 'f', 1)
            .arg(endB, 0, 'f', 1)
            .arg(halfA, 0, 'f', 1)
            .arg(halfB, 0, 'f', 1);
    }
};

// Renders the transition at 0, 0.5 and 1 and measures each frame. Differences of 0.4, 1.2, 35 and
// 41 pass; with 5 as the last one it fails, because the middle frame is then nearly picture B
// already. A null window image means that no window is given.
Frames framesOf(const Transition &t, const Pictures &pictures, const QImage &window = QImage())
{
    const QImage start = transitionRenderer(t, pictures.a, pictures.b, 0, kSeed, window);
    const QImage half = transitionRenderer(t, pictures.a, pictures.b, 0.5, kSeed, window);
    const QImage end = transitionRenderer(t, pictures.a, pictures.b, 1, kSeed, window);
    Frames f;
    f.startA = meanColourDifference(start, pictures.a);
    f.endB = meanColourDifference(end, pictures.b);
    f.halfA = meanColourDifference(half, pictures.a);
    f.halfB = meanColourDifference(half, pictures.b);
    f.passed = !start.isNull() && f.startA <= kSameAs && f.endB <= kSameAs && f.halfA >= kApart && f.halfB >= kApart;
    return f;
}

// A kind without direction words still counts as one, so the loops over directions test it once
// with direction 0.
int directionCount(const QString &kind)
{
    return std::max(1, int(Transitions::directionWords(kind).size()));
}

// Sets only these four fields and leaves the rest of the transition at its defaults.
Transition transitionOf(const QString &kind, int direction, int length, const QColor &colour = QColor(0, 0, 0))
{
    Transition t;
    t.kind = kind;
    t.direction = direction;
    t.length = length;
    t.color = colour;
    return t;
}

// Getting the key itself back from kindNames is taken as having no name, so a kind whose shown
// name equals its key would fail as well.
bool hasOwnName(const QString &kind)
{
    return Transitions::kinds().contains(kind) && Transitions::kindNames(kind) != kind;
}

// Empty when the variable is not set, and then the sheets are not written.
QString sampleFolder()
{
    return qEnvironmentVariable("JORV_SAMPLE_OUT");
}

// Stretches to the sheet's frame size without keeping proportions, so both pictures of a
// transition have the same size and format.
QImage sheetPicture(const QImage &picture)
{
    return picture.scaled(kSheetFrame, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Chosen by the start of the key and kept in the order of Transitions::kinds(), which is also the
// order of the sheet's rows.
QStringList kosmosKinds()
{
    QStringList kinds;
    for (const QString &k : Transitions::kinds())
        if (k.startsWith(QLatin1String("kosmos")))
            kinds.append(k);
    return kinds;
}

// Counts the pixels of the middle frame that show the band colour, which neither test picture
// contains. Every second pixel in both directions is read, so a frame of 160 by 90 gives 80 x 45 =
// 3600 samples.
int bandPixels(const Pictures &pictures)
{
    const QColor band(30, 185, 160);
    const QImage frame =
        transitionRenderer(transitionOf(QStringLiteral("kosmosBands"), 0, 0, band), pictures.a, pictures.b, 0.5, kSeed)
            .convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2) {
            const QRgb c = frame.pixel(x, y);
            // For example (33, 181, 163) is off by 3 + 4 + 3 = 10 and counts, while (36, 181, 163)
            // is off by 13 and does not.
            if (std::abs(qRed(c) - band.red()) + std::abs(qGreen(c) - band.green()) + std::abs(qBlue(c) - band.blue())
                < kBandTolerance)
                ++count;
        }
    return count;
}

// Draws one row per kind at three moments, 0.3, 0.5 and 0.7. A row is 168 high, 20 for the name,
// 144 for the frame and 4 to spare; a column is 260 wide, a frame of 256 with 2 on either side,
// which makes 780 for three.
void writeKosmosSheet(const QStringList &kinds)
{
    const QString folder = sampleFolder();
    if (folder.isEmpty())
        return;
    const QImage from = sheetPicture(samplePicture());
    const QImage to = sheetPicture(sampleTransitionPicture());
    const QColor colours[] = {QColor(230, 40, 140), QColor(30, 185, 160), QColor(245, 170, 40)};
    QImage sheet(780, 168 * int(kinds.size()), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kSheetBack);
    QPainter p(&sheet);
    p.setPen(kSheetPen);
    for (int i = 0; i < kinds.size(); ++i) {
        // The colours repeat every three rows, so neighbouring rows differ. Only the stairs are
        // drawn with direction 3, the others with 0.
        Transition t =
            transitionOf(kinds.at(i), kinds.at(i) == QLatin1String("kosmosStairs") ? 3 : 0, 0, colours[i % 3]);
        t.ease = 0;
        for (int j = 0; j < 3; ++j)
            p.drawImage(2 + 260 * j, 20 + 168 * i, transitionRenderer(t, from, to, 0.3 + 0.2 * j, kSeed));
        p.drawText(4, 15 + 168 * i, Transitions::kindNames(kinds.at(i)));
    }
    // Ended before saving, so that nothing is still painting on the image when it is written.
    p.end();
    sheet.save(QDir(folder).filePath(QStringLiteral("kosmos-sheet.png")));
}

// Tries each direction of the five kinds and reports a failure with its figures, such as "glass/1
// (0.4 9.3 35.0 41.0)", where the second number shows an end frame too far from B.
void checkBendingKinds(WalkRun &run, const Pictures &pictures)
{
    QStringList failed;
    for (const char *name : {"shake", "filmStrip", "glass", "bulge", "kaleido"}) {
        const QString kind = QLatin1String(name);
        for (int d = 0; d < directionCount(kind); ++d) {
            const Frames f = framesOf(transitionOf(kind, d, 25), pictures);
            if (!f.passed)
                failed.append(QStringLiteral("%1/%2 ").arg(kind).arg(d) + f.figures());
        }
        if (!hasOwnName(kind))
            failed.append(kind + QStringLiteral(" has no name"));
    }
    run.check(failed.isEmpty(),
              QStringLiteral(
                  "shake, film strip, glass, lens distortion and kaleidoscope go from one picture to the next: ")
                  + failed.join(QStringLiteral(", ")));
}

// Checks the frames first and the catalogue after. The number of kinds is exact, so a new kind
// whose key starts with "kosmos" means changing the 11 here.
void checkKosmos(WalkRun &run, const Pictures &pictures)
{
    const QStringList kinds = kosmosKinds();
    QStringList failed;
    for (const QString &kind : kinds) {
        for (int d = 0; d < directionCount(kind); ++d)
            if (!framesOf(transitionOf(kind, d, 25, QColor(230, 40, 140)), pictures).passed)
                failed.append(QStringLiteral("%1/%2").arg(kind).arg(d));
        // The kinds come from Transitions::kinds() already, so only the name is left to test.
        if (Transitions::kindNames(kind) == kind)
            failed.append(kind + QStringLiteral(" has no name"));
    }
    const int bands = bandPixels(pictures);
    writeKosmosSheet(kinds);
    run.check(failed.isEmpty() && kinds.size() == 11 && bands > 40,
              QStringLiteral(
                  "the Kosmos transitions go from one picture to the next, their colour echoes running ahead: ")
                  + failed.join(QStringLiteral(", ")));

    // Translated because shownPack is compared with it as text.
    const QString kosmos = QCoreApplication::translate("editor::Transitions", "Kosmos");
    // Starts with every kind and loses one whenever an entry of the pack uses it; what remains has
    // no preset.
    QSet<QString> missing(kinds.cbegin(), kinds.cend());
    QSet<QString> ids;
    QSet<QString> kosmosStyles;
    QSet<QString> otherStyles;
    int entries = 0;
    const QList<TransitionEntry> &catalogue = Transitions::catalogue();
    for (const TransitionEntry &e : catalogue) {
        ids.insert(e.id);
        if (Transitions::shownPack(e) == kosmos) {
            ++entries;
            kosmosStyles.insert(e.group);
            missing.remove(e.transition.kind);
        } else {
            otherStyles.insert(e.group);
        }
    }
    // The ids are collected in a set, so its size equals the catalogue's only when none repeats:
    // 100 entries with one shared id give 99. The style sets must not overlap, which keeps the
    // pack's styles its own.
    run.check(entries >= 35 && missing.isEmpty() && ids.size() == catalogue.size()
                  && !kosmosStyles.intersects(otherStyles) && kosmosStyles.size() == 3,
              QStringLiteral("the Kosmos pack has its own %1 transitions in its own styles, every kind among them")
                  .arg(entries));
}

// A white disc on a transparent ground. On 160 by 90 its centre is at (112, 31.5) and its radius
// 16.2, off centre so that a flight into the window differs from one into the middle.
QImage windowPicture()
{
    QImage w(kPictureSize, QImage::Format_ARGB32_Premultiplied);
    w.fill(Qt::transparent);
    QPainter p(&w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double h = w.height();
    p.drawEllipse(QPointF(0.7 * w.width(), 0.35 * h), 0.18 * h, 0.18 * h);
    return w;
}

// The window use of a mask cuts nothing from the clip's picture.
bool windowMaskCutsNothing()
{
    Mask mask;
    mask.use = 8;
    // A closed square, 40 by 40 around the origin, set for time 0, the moment at which the mask is
    // applied below.
    mask.setShapeAt(0, QPolygonF({QPointF(-20, -20), QPointF(20, -20), QPointF(20, 20), QPointF(-20, 20)}), true,
                    nullptr);
    Animation fx;
    fx.masks = {mask};
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 90, 200));
    applyMasks(picture, fx, 0, 1);
    // The picture starts fully opaque, so both samples must still read 255. One lies near a corner
    // and one in the middle, to catch a cut outside the shape as well as inside it.
    return alphaAt(picture, 5, 5) == 255 && alphaAt(picture, 100, 50) == 255;
}

// Four rows for the directions and five columns for the moments 0.05, 0.25, 0.45, 0.65 and 0.85; 5
// x 260 and 4 x 168 give the 1300 by 672 of the sheet.
void writePortalSheet(const QImage &window)
{
    const QString folder = sampleFolder();
    if (folder.isEmpty())
        return;
    const QImage from = sheetPicture(samplePicture());
    const QImage to = sheetPicture(sampleTransitionPicture());
    const QImage scaledWindow = window.scaled(kSheetFrame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage sheet(1300, 672, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kSheetBack);
    QPainter p(&sheet);
    p.setPen(kSheetPen);
    // Directions 0 and 1 are drawn with the window and 2 and 3 without it, while the colour
    // changes between even and odd, so the four rows show all four pairings.
    for (int d = 0; d < 4; ++d) {
        Transition t =
            transitionOf(QStringLiteral("portal"), d, 0, d % 2 == 0 ? QColor(255, 196, 90) : QColor(0, 0, 0));
        t.ease = 0;
        for (int j = 0; j < 5; ++j)
            p.drawImage(260 * j + 2, 168 * d + 20,
                        transitionRenderer(t, from, to, 0.05 + 0.2 * j, kSeed, d < 2 ? scaledWindow : QImage()));
        p.drawText(4, 168 * d + 15, Transitions::displayName(t));
    }
    p.end();
    sheet.save(QDir(folder).filePath(QStringLiteral("portal-sheet.png")));
}

void checkPortal(WalkRun &run, const Pictures &pictures)
{
    const QImage window = windowPicture();
    QStringList failed;
    // Each direction runs with and without a window, eight runs in all; a failure with the window
    // is marked "lens".
    for (int d = 0; d < 4; ++d)
        for (const bool lens : {false, true}) {
            const Frames f = framesOf(transitionOf(QStringLiteral("portal"), d, 25, QColor(255, 196, 90)), pictures,
                                      lens ? window : QImage());
            if (!f.passed)
                failed.append(QStringLiteral("%1%2 ").arg(d).arg(lens ? QStringLiteral(" lens") : QString())
                              + f.figures());
        }
    // The same transition, moment and seed are rendered twice and only the window differs, so a
    // mean difference above 3 can come from nothing but the window being used.
    const Transition plain = transitionOf(QStringLiteral("portal"), 0, 0);
    const double windowDifference =
        meanColourDifference(transitionRenderer(plain, pictures.a, pictures.b, 0.35, kSeed),
                             transitionRenderer(plain, pictures.a, pictures.b, 0.35, kSeed, window));
    const bool maskWhole = windowMaskCutsNothing();
    const int portals = countTransitionsOfKind(Transitions::catalogue());
    writePortalSheet(window);
    // The counts of 10 presets and 4 directions are exact and must be changed together with the
    // catalogue.
    run.check(failed.isEmpty() && windowDifference > 3 && maskWhole && portals == 10
                  && Transitions::kindNames(QStringLiteral("portal")) != QLatin1String("portal")
                  && Transitions::directionWords(QStringLiteral("portal")).size() == 4,
              QStringLiteral(
                  "Through the window flies into the window drawn on the clip (%1), which cuts nothing from it: ")
                      .arg(windowDifference, 0, 'f', 1)
                  + failed.join(QStringLiteral(", ")));

    // The same five kinds that checkBendingKinds renders; keep the two lists in step. Their
    // presets are counted exactly, and the default id must still lead to an entry.
    const QSet<QString> newKinds{QStringLiteral("shake"), QStringLiteral("filmStrip"), QStringLiteral("glass"),
                                 QStringLiteral("bulge"), QStringLiteral("kaleido")};
    int count = 0;
    for (const TransitionEntry &e : Transitions::catalogue())
        if (newKinds.contains(e.transition.kind))
            ++count;
    run.check(count == 32 && Transitions::find(Transitions::defaultId()).has_value(),
              QStringLiteral("the new transitions are among the presets (%1)").arg(count));
}

// Reads the list through its model, so it need not be opened. If the list is not found the loop
// does not run and the check fails.
void checkTransitionList(WalkRun &run)
{
    const QComboBox *list = childOf<QComboBox>(run.window, QStringLiteral("transitionStyle"));
    int headings = 0;
    int pictures = 0;
    const QAbstractItemModel *model = list ? list->model() : nullptr;
    for (int i = 0; model && i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i, 0);
        // A heading counts only when it is disabled, so one that could be chosen by mistake lowers
        // the number. Other rows count when they carry a picture.
        if (model->data(index, Qt::UserRole).toString() == QLatin1String("heading")) {
            if (!(model->flags(index) & Qt::ItemIsEnabled))
                ++headings;
        } else if (!model->data(index, Qt::DecorationRole).value<QIcon>().isNull()) {
            ++pictures;
        }
    }
    // At least one picture per catalogue entry is wanted; further rows with pictures do no harm.
    run.check(list && headings >= 10 && pictures >= Transitions::catalogue().size(),
              QStringLiteral("the transition list: a heading per style (%1) and a picture per transition (%2)")
                  .arg(headings)
                  .arg(pictures));
}

} // namespace

// The two pictures are drawn once and only read by the checks, which do not depend on one
// another's order.
void walkTransitionFrames(WalkRun &run)
{
    const Pictures pictures;
    checkBendingKinds(run, pictures);
    checkKosmos(run, pictures);
    checkPortal(run, pictures);
    checkTransitionList(run);
}

} // namespace editor
