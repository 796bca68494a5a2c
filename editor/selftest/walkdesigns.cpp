// Text designs: their formulas and sealed files, titles drawn in them, the
// library's Presets and Transitions pages, and designs put on titles through
// the Effect controls. The last of these starts the design scenario whose
// steps a later stretch undoes.
#include "editor/effects/transitioncatalogue.h"
#include "editor/graphics/titles/titles.h"
#include "editor/library/catalogue.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/graphics/designs/textdesignformula.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/library/generatedarea.h"
#include "editor/ui/shell/editorwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cmath>

namespace editor {

namespace {

// Tests text designs from the formula up: arithmetic and sealed bytes, then titles rendered small
// and judged by how many opaque pixels they have, then the library pages, and last the real
// controls acting on a title in the project. One list of built-in designs and one moving design
// picked from it are handed through these checks. The part on titles comes last since it edits the
// project; it leaves run.designTitles and run.designSteps behind, the state before it and the
// number of steps to undo.
constexpr double kFormulaTolerance = 1e-9;
constexpr int kChangedBit = 0x10;
constexpr QSize kTitleSize(480, 270);
// 480 x 270 at a quarter scale stands for a full frame of 1920 x 1080, whose middle, 960 and 540,
// is used in angledView.
constexpr double kTitleScale = 0.25;
constexpr double kTitleSeconds = 4;
constexpr double kTitleRate = 25;

// For results that went through floating-point work, where == could fail on the last digit.
bool near(double a, double b)
{
    return std::abs(a - b) < kFormulaTolerance;
}

// Works on its own copy, so the caller's bytes stay whole. One bit changes and the length does
// not: 0x41 with bit 0x10 becomes 0x51. Empty input comes back empty.
QByteArray flipMiddle(QByteArray bytes, int bit)
{
    if (!bytes.isEmpty())
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ bit);
    return bytes;
}

// ---- formulas and sealed designs ----

bool formulasSteady(const FormulaVars &second)
{
    // Taken before another formula is worked out and again after it; equal values show that
    // rand(4) depends on its seed and not on how many calls came before.
    const double kept = TextDesign::formulaValue(QStringLiteral("rand(4)"), second);
    // With t = 2, i = 3 and n = 10 this is 20 + 3 - 10 = 13.
    if (!near(TextDesign::formulaValue(QStringLiteral("t*10 + i - n"), second), 13))
        return false;
    if (TextDesign::formulaValue(QStringLiteral("rand(4)"), second) != kept)
        return false;
    if (kept < 0 || kept >= 1)
        return false;
    // 8 from the power, 1 from 9 clamped to the range 0 to 1, and 0 from pi * 0 make 9.
    return near(TextDesign::formulaValue(QStringLiteral("2^3 + clamp(9, 0, 1) + pi*0"), second), 9);
}

bool onlyArithmetic()
{
    // A call with a string, an unfinished sum, an open bracket, a number of 400 digits and
    // brackets nested 60 deep. The last is balanced, so it must be refused for its depth and not
    // for its form.
    const QStringList refused{QStringLiteral("system(\"del x\")"), QStringLiteral("2+"), QStringLiteral("(1"),
                              QString(400, QLatin1Char('1')),
                              QString(60, QLatin1Char('(')) + QLatin1Char('1') + QString(60, QLatin1Char(')'))};
    for (const QString &f : refused)
        if (TextDesign::formulaError(f).isEmpty())
            return false;
    // A good formula has to pass as well, or a checker that refuses everything would satisfy the
    // loop above.
    return TextDesign::formulaError(QStringLiteral("clamp(t, 0, 1)^2")).isEmpty();
}

// The first design that moves and has no extrude layer. If there is none, an empty design comes
// back, and checkFormulas reports it by its lack of layers. The title later made from it is
// expected not to be 3D.
TextDesign movingDesign(const QList<TextDesign> &designs)
{
    for (const TextDesign &d : designs)
        if (d.isAnimated() && !d.extrudeLayer())
            return d;
    return TextDesign();
}

void checkFormulas(WalkRun &run, const QList<TextDesign> &designs, const TextDesign &moving)
{
    // A set drops repeated names, so its size equals the number of designs only when no two share
    // a name.
    QSet<QString> names;
    bool unnamed = false;
    for (const TextDesign &d : designs) {
        names.insert(d.name);
        unnamed = unnamed || d.name.isEmpty();
    }
    run.check(designs.size() >= 30 && names.size() == designs.size() && !unnamed,
              QStringLiteral("JORV text designs, each with a name of its own (%1)").arg(designs.size()));
    bool valid = false;
    // max(2, 3) * 2 is 6, sin(0) adds 0 and abs(-1) takes away 1, which leaves 5; valid must be
    // set as well, so that a failed formula can't pass by its value.
    const double value =
        TextDesign::formulaValue(QStringLiteral("max(2, 3)*2 + sin(0) - abs(-1)"), FormulaVars{}, &valid);
    run.check(near(value, 5) && valid, QStringLiteral("a design formula is worked out"));
    FormulaVars second;
    second.t = 2;
    second.i = 3;
    second.n = 10;
    run.check(formulasSteady(second), QStringLiteral("formula variables, powers and rand(seed) are steady"));
    run.check(onlyArithmetic(), QStringLiteral("anything but arithmetic is refused in a formula"));
    run.check(TextDesign::formulaValue(QStringLiteral("1/0"), second) == 0
                  && TextDesign::formulaUsesTime(QStringLiteral("sin(t)"))
                  && !TextDesign::formulaUsesTime(QStringLiteral("i*2")),
              QStringLiteral("dividing by nothing gives 0; formulas with time move"));

    run.check(!moving.layers.isEmpty(), QStringLiteral("some JORV designs move by formulas"));
    // The plain word "layers" must not be found in the sealed bytes, and opening them must give
    // back equal layers.
    const QByteArray sealed = TextDesign::toBytes(moving);
    TextDesign opened;
    run.check(!sealed.contains("\"layers\"") && TextDesign::open(sealed, &opened, nullptr)
                  && opened.layers == moving.layers,
              QStringLiteral("a design is sealed (.jvbps) and opens again the same"));
    TextDesign fromPack;
    TextDesign fromChanged;
    // The bytes of an empty effect pack stand for a file of another kind, and the sealed design
    // with one flipped bit for a damaged one. Both must be refused.
    const bool packOpened = TextDesign::open(EffectPack().toBytes(), &fromPack, nullptr);
    const bool changedOpened = TextDesign::open(flipMiddle(sealed, kChangedBit), &fromChanged, nullptr);
    run.check(!packOpened && !changedOpened,
              QStringLiteral("an effect pack or a changed file is not opened as a design"));
}

// ---- titles drawn in designs ----

Animation titleWith(const QString &words, const TextDesign *design)
{
    Animation a;
    a.text = words;
    a.params[TextSize].value = 220;
    // Without a design the title keeps its ordinary look, which is the picture the designed one is
    // compared with.
    if (design)
        a.design = TextDesign::toJson(*design);
    return a;
}

QImage drawTitle(const Animation &title, const DesignTime *time, const TitleView *view = nullptr)
{
    return Titles::render(title, 0, kTitleSize, kTitleScale, view, time);
}

// A 4-second title at 25 frames a second, x seconds in.
QImage drawTitleAt(const Animation &title, double seconds)
{
    // Seconds, frame, share of the whole and whole length, in that order: 2 seconds in gives 2,
    // 50, 0.5 and 4.
    const DesignTime time{seconds, kTitleRate * seconds, seconds / kTitleSeconds, kTitleSeconds};
    return drawTitle(title, &time);
}

// The amount of ink stands in for what a viewer sees: little while the words are still out, much
// once they are all in.
int inkAt(const Animation &title, double seconds)
{
    return opaqueCount(drawTitleAt(title, seconds));
}

int halfInkAt(const Animation &title, double seconds, bool left)
{
    // The whole title is drawn first and then cut, so both halves, 240 pixels wide each, come from
    // the same layout.
    const int half = kTitleSize.width() / 2;
    return opaqueCount(drawTitleAt(title, seconds).copy(left ? 0 : half, 0, half, kTitleSize.height()));
}

// Changes a copy, and in it just the named values of the motion layers. A design without a motion
// layer comes back as it was.
TextDesign withMotion(TextDesign design, const QList<std::pair<const char *, double>> &values)
{
    for (DesignLayer &layer : design.layers) {
        if (layer.kind != QLatin1String("motion"))
            continue;
        for (const auto &[key, value] : values)
            layer.values[QLatin1String(key)] = DesignValue{value, QString()};
    }
    return design;
}

// The smallest design with a body, an extrude layer followed by a fill. Depth is the one thing
// that varies, so two of these differ in their sides alone.
TextDesign solidDesign(double depth)
{
    TextDesign solid;
    solid.name = QStringLiteral("Solid");
    DesignLayer extrude = TextDesign::newLayer(QStringLiteral("extrude"));
    extrude.values[QStringLiteral("depth")] = DesignValue{depth, QString()};
    solid.layers = {extrude, TextDesign::newLayer(QStringLiteral("fill"))};
    return solid;
}

TitleView angledView()
{
    TitleView view;
    // Each call multiplies from the right, so a point meets them in reverse: the frame's middle is
    // moved to the origin, tilted 15 degrees about x, turned 35 degrees about y, and then pushed
    // back by 2304. That equals the focal length, so the middle of the picture keeps its size.
    view.matrix.translate(0, 0, 2304);
    view.matrix.rotate(-35, 0, 1, 0);
    view.matrix.rotate(-15, 1, 0, 0);
    view.matrix.translate(-960, -540);
    view.focal = 2304;
    view.centreX = 960;
    view.centreY = 540;
    return view;
}

void checkDefaultDesign(WalkRun &run, const TextDesign &design)
{
    // At least two words are needed, so that one can be in while another is still to come.
    const QString words = TextDesign::defaultText() + QLatin1Char(' ') + TextDesign::defaultText();
    const Animation title = titleWith(words, &design);
    const int c0 = inkAt(title, 0);
    const int c1 = inkAt(title, 0.2);
    const int c2 = inkAt(title, 2);
    const int c3 = inkAt(title, 3.99);
    // c2 is the full title. If it has 1000 points, the start and the end must have fewer than 200,
    // and the moment at 0.2 seconds between 200 and 800, which is neither empty nor complete.
    run.check(c2 > 100 && c0 < c2 / 5 && c1 > c2 / 5 && c1 < 4 * c2 / 5 && c3 < c2 / 5,
              QStringLiteral("the text comes in word by word and goes out before its end (%1, %2, %3, %4)")
                  .arg(c0)
                  .arg(c1)
                  .arg(c2)
                  .arg(c3));

    // The ways in and out are set to 0 so that the first and last moments show full words, and the
    // growth in ink comes from the zoom.
    const TextDesign zoom = withMotion(design, {{"in", 0}, {"out", 0}, {"zoom", 40}});
    const Animation zoomTitle = titleWith(words, &zoom);
    run.check(zoom.isAnimated() && inkAt(zoomTitle, 4) > 1.2 * inkAt(zoomTitle, 0),
              QStringLiteral("a slow zoom makes the words bigger through the title"));

    const TextDesign wipe = withMotion(design, {{"in", 9}, {"out", 9}, {"length", 1}});
    const Animation wipeTitle = titleWith(words, &wipe);
    // Each half is measured against its own full ink at 2 seconds, with a third as the limit.
    // Early on the left half must be over it and the right under; near the end, at 3.85 of 4
    // seconds, it is the other way round.
    const int l1 = halfInkAt(wipeTitle, 0.25, true);
    const int r1 = halfInkAt(wipeTitle, 0.25, false);
    const int l2 = halfInkAt(wipeTitle, 2, true);
    const int r2 = halfInkAt(wipeTitle, 2, false);
    const int l3 = halfInkAt(wipeTitle, 3.85, true);
    const int r3 = halfInkAt(wipeTitle, 3.85, false);
    run.check(l1 > l2 / 3 && r1 < r2 / 3 && l3 < l2 / 3 && r3 > r2 / 3,
              QStringLiteral("a title's soft wipe comes in from the left and goes out from the left (%1/%2 %3/%4)")
                  .arg(l1)
                  .arg(r1)
                  .arg(l3)
                  .arg(r3));
    const QList<DesignField> fields = TextDesign::choices(QStringLiteral("motion"));
    run.check(
        fields.size() == 6 && fields.first().choiceNames.size() == 10,
        QStringLiteral(
            "the motion layer: in and out ways, by letters, words or line, length, one after another, slow zoom"));
}

void checkDesignedTitles(WalkRun &run, const QList<TextDesign> &designs, const TextDesign &moving)
{
    const Animation plain = titleWith(QStringLiteral("JORV"), nullptr);
    const Animation designed = titleWith(QStringLiteral("JORV"), &moving);
    // A default DesignTime against one 0.7 seconds in: the same title must give two different
    // pictures, or the formulas don't follow the time.
    const DesignTime zero;
    const DesignTime later{0.7, 17, 0.3, 0};
    const QImage first = drawTitle(plain, nullptr);
    const QImage second = drawTitle(designed, &zero);
    const QImage third = drawTitle(designed, &later);
    run.check(opaqueCount(third) > 100 && third != first,
              QStringLiteral("a title with a design is drawn in it instead of its look"));
    run.check(second != third, QStringLiteral("a design with formulas moves with the time"));

    const std::optional<TextDesign> found = TextDesign::find(TextDesign::defaultId());
    // The default design must also stand first in the list, since the pages and checks below take
    // the first one for it.
    run.check(found && hasMotionLayer(found->layers) && !designs.isEmpty() && found->id == designs.first().id,
              QStringLiteral("the one text is JORV's first design and has a motion layer"));
    if (found)
        checkDefaultDesign(run, *found);

    const TitleView view = angledView();
    // Same words and same slanted view, depth 40 against 0. For 1000 points without depth more
    // than 1080 are needed with it, and the lower limit of 100 rules out two blank pictures.
    const TextDesign deep = solidDesign(40);
    const TextDesign flat = solidDesign(0);
    const Animation deepTitle = titleWith(QStringLiteral("JORV"), &deep);
    const int withDepth = opaqueCount(drawTitle(deepTitle, &zero, &view));
    const int withoutDepth = opaqueCount(drawTitle(titleWith(QStringLiteral("JORV"), &flat), &zero, &view));
    run.check(withoutDepth > 100 && withDepth > 1.08 * withoutDepth,
              QStringLiteral("in 3D the extrude depth gives the letters solid sides (%1 > %2)")
                  .arg(withDepth)
                  .arg(withoutDepth));
    // Writing the animation and reading it back must return the same design; the project holds the
    // design as part of this animation.
    run.check(readAnimation(writeAnimation(deepTitle)).design == deepTitle.design,
              QStringLiteral("a title's design is kept with the project"));
    run.check(!libraryKeyNeedsClip(QStringLiteral("design:") + moving.id),
              QStringLiteral("a design can be dropped on an empty place"));
}

// ---- the library's two pages ----

QString lastGroupOf(const QString &kind)
{
    // The last catalogue entry of this kind decides; an unknown kind gives an empty group, which
    // the caller tests for on the warp transition.
    QString group;
    for (const TransitionEntry &e : Transitions::catalogue())
        if (e.transition.kind == kind)
            group = e.group;
    return group;
}

void checkLibraryPages(WalkRun &run)
{
    EffectsLibrary *library = childOf<EffectsLibrary>(run.window, QStringLiteral("presets"));
    QStringList keys;
    if (library) {
        library->showTransitions(false);
        keys = library->folderKeys();
    }
    // The size is tested first because at(0) and at(1) may not be called on a shorter list. With
    // no library the list is empty and the check fails here.
    run.check(keys.size() >= 2 && keys.at(0) == QLatin1String("designs") && keys.at(1) == QLatin1String("create")
                  && countMakerKeys(keys) >= 3 && !keys.contains(QStringLiteral("jorvpresets"))
                  && keys.constLast() == QLatin1String("mypacks"),
              QStringLiteral("the Presets page: the one text first, then whole tools, JORV's and the user's; the "
                             "transitions have their own page ")
                  + keys.join(QLatin1Char(',')));
    if (library) {
        library->showTransitions(true);
        const QStringList pageKeys = library->folderKeys();
        const QStringList headings = library->headings();
        // Translated under the same contexts as the headings, so the comparison also holds when
        // the program runs in another language.
        const QString kosmos = QCoreApplication::translate("editor::Transitions", "Kosmos");
        const QString heading = QCoreApplication::translate("editor::EffectsLibrary", "%1 pack").arg(kosmos);
        const QString warp = lastGroupOf(QStringLiteral("kosmosWarp"));
        const QString stairs = lastGroupOf(QStringLiteral("kosmosStairs"));
        run.check(headings.contains(heading) && !warp.isEmpty() && pageKeys.contains(QStringLiteral("tgroup:") + warp)
                      && pageKeys.contains(QStringLiteral("tgroup:") + stairs),
                  QStringLiteral("the Transitions page keeps the Kosmos pack apart, under a heading of its own"));
        const QList<TransitionEntry> &catalogue = Transitions::catalogue();
        const QString first = catalogue.isEmpty() ? QString() : catalogue.first().group;
        run.check(!pageKeys.contains(QStringLiteral("transition"))
                      && pageKeys.contains(QStringLiteral("tgroup:") + first) && onlyTransitionKeys(pageKeys),
                  QStringLiteral("the Transitions page: all of them, then each style ")
                      + pageKeys.join(QLatin1Char(',')));
        // Puts the library back on its Presets page for the checks that come after.
        library->showTransitions(false);
    }
    bool mixed = false;
    for (const EffectsLibrary *other : childrenOf<EffectsLibrary>(run.window)) {
        // Only libraries in mode 0 are examined; the Presets page is allowed to hold these
        // folders.
        if (other->mode() != 0)
            continue;
        const QStringList otherKeys = other->folderKeys();
        mixed =
            mixed || otherKeys.contains(QStringLiteral("designs")) || otherKeys.contains(QStringLiteral("jorvpresets"));
    }
    run.check(!mixed, QStringLiteral("presets are no longer mixed into the Effects library"));
}

// ---- designs on titles ----

TextDesign designOf(const Clip *clip)
{
    // A missing clip gives an empty design, so callers can compare layers without testing the
    // pointer first.
    return clip ? TextDesign::fromJson(clip->fx->design) : TextDesign();
}

// Works out what a title should hold after a look is chosen: the look's layers, then the title's
// earlier motion layers. A look of fill and stroke on a title of fill and motion gives fill,
// stroke, motion; the order matters because the lists are compared with ==.
QList<DesignLayer> layersAfterLook(const TextDesign &look, const TextDesign &before)
{
    QList<DesignLayer> layers = look.layers;
    for (const DesignLayer &l : before.layers)
        if (l.kind == QLatin1String("motion"))
            layers.append(l);
    return layers;
}

QStringList myDesignIds()
{
    QStringList ids;
    for (const TextDesign &d : TextDesign::myDesigns())
        ids.append(d.id);
    return ids;
}

void keepInMyDesigns(WalkRun &run, const Clip *title)
{
    const QString path = QDir(run.dataFolder).filePath(QStringLiteral("my design.jvbps"));
    // A file left by an earlier run would otherwise be there before the save.
    QFile::remove(path);
    TextDesign mine = designOf(title);
    mine.name = QStringLiteral("Mine");
    // These ids tell the run's own design from one the user had under the same name, and their
    // number is what the counts below build on.
    const QStringList before = myDesignIds();
    QString why;
    const bool saved = TextDesign::saveToMyDesigns(mine, path, &why);
    run.check(saved && TextDesign::myDesigns().size() == before.size() + 1,
              QStringLiteral("a design saved as .jvbps is kept under My designs"));
    QString status;
    // Opening the file goes through the window, like a user's file, and must recognise the design
    // already kept: the count stays at one more than before.
    run.window->generatedArea()->openDesignFile(path, &status);
    run.check(TextDesign::myDesigns().size() == before.size() + 1,
              QStringLiteral("the same design opened twice is kept once"));
    // Only what this run kept: a design of the user's named alike stays.
    for (const TextDesign &d : TextDesign::myDesigns())
        if (d.name == QLatin1String("Mine") && !before.contains(d.id))
            TextDesign::remove(d.id);
    run.check(TextDesign::myDesigns().size() == before.size(), QStringLiteral("a design of My designs can be deleted"));
    QFile::remove(path);
}

void checkDesignsOnTitles(WalkRun &run, const QList<TextDesign> &designs, const TextDesign &moving)
{
    EffectControls *controls = effectControls(*run.window);
    // Goes through the same controls as a click in the library, and counts one step for the later
    // undoing.
    const auto activate = [&](const QString &id) {
        if (controls)
            controls->activateLibraryItem(QStringLiteral("design:") + id);
        pumpEvents();
        ++run.designSteps;
    };
    // Both are read after this function ends. A full run makes four steps: the first design, the
    // typed words, the second design and the chosen look. A new edit of the project here has to be
    // counted too.
    run.designSteps = 0;
    run.designTitles = textClipIds(run.project());
    run.window->panels()->clearSelection();
    pumpEvents();
    activate(moving.id);
    const QList<int> titles = textClipIds(run.project());
    // Zero stands for no new title; the new one is taken to be last in the list.
    const int newId = titles.size() == run.designTitles.size() + 1 ? titles.constLast() : 0;
    const Clip *title = run.project().clip(newId);
    run.check(title && designOf(title).layers == moving.layers && !title->fx->is3d,
              QStringLiteral("a design dropped on an empty place adds a title with it"));
    if (!title)
        return;

    const QString words = QStringLiteral("Բարև JORV");
    // The change is made on a copy and committed as a whole, which makes it one step to undo.
    Project next = run.project();
    next.clip(newId)->fx->text = words;
    commitProject(*run.window, next, QStringLiteral("own words"));
    ++run.designSteps;

    const TextDesign b0 = designs.value(0);
    const TextDesign b1 = designs.value(1);
    // Brings the title up first, so that the next design goes onto it and not into a title of its
    // own.
    run.window->panels()->revealClip(newId, run.project().clip(newId)->start + 1);
    pumpEvents();
    activate(b0.id);
    // Fetched again, since the pointer from before belongs to a project that has been changed
    // since.
    title = run.project().clip(newId);
    run.check(title && title->fx->text == words && designOf(title).layers == b0.layers,
              QStringLiteral("a design dropped on a title keeps its words"));
    run.check(controls && controls->designLayerCount() == b0.layers.size(),
              QStringLiteral("the Design list shows the layers of the title's design"));

    QComboBox *look = childOf<QComboBox>(run.window, QStringLiteral("designLook"));
    int index = -1;
    // Stops at the first row whose data is the design's id. With no box or no such row, index
    // stays -1 and the look is not chosen.
    for (int i = 0; look && i < look->count() && index < 0; ++i)
        if (look->itemData(i).toString() == b1.id)
            index = i;
    run.check(look && look->count() >= designs.size() && index >= 0 && look->currentText() == b0.name,
              QStringLiteral("a title's Look list has every design and shows its own (%1)")
                  .arg(look ? look->count() : -1));
    if (index >= 0) {
        // Sending activated does not move the box's own index, so it shows b1's name below only if
        // the controls refresh it from the changed title.
        emit look->activated(index);
        pumpEvents();
        ++run.designSteps;
        title = run.project().clip(newId);
        run.check(title && title->fx->text == words && designOf(title).layers == layersAfterLook(b1, b0)
                      && look->currentText() == b1.name,
                  QStringLiteral("a look chosen in the list keeps the words and how they come in"));
    }
    keepInMyDesigns(run, run.project().clip(newId));
}

} // namespace

void walkTextDesigns(WalkRun &run)
{
    // Built once and shared, so that designs.first(), the moving design and the list's length mean
    // the same in all four parts.
    const QList<TextDesign> designs = TextDesign::builtIns();
    const TextDesign moving = movingDesign(designs);
    checkFormulas(run, designs, moving);
    checkDesignedTitles(run, designs, moving);
    checkLibraryPages(run);
    checkDesignsOnTitles(run, designs, moving);
}

} // namespace editor
