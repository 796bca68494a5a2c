/*
 * Builds the ready-made transitions once and answers lookups over them. The first catalogue() call
 * runs build(), which fills a Builder list whose order is the order searches and groups() walk.
 * Entries hold English source texts; the shown functions translate them at each call, so a
 * language change needs no rebuild. Lookups go through firstEntry, which tries the catalogue and
 * then a My transitions store, either the one passed in or the one registered with
 * useMyTransitions. That registered store is the only state here that changes after the build, and
 * a mutex guards it.
 */
#include "editor/effects/transitioncatalogue.h"

#include "editor/effects/mytransitions.h"
#include "editor/effects/transitionkinds.h"

#include <QCoreApplication>
#include <QMutex>

#include <initializer_list>

namespace editor::Transitions {

namespace {

// Must stay equal to the literal in TR_NOOP and to the context used for the kind names, because
// translated() looks up texts of both origins under this one context.
constexpr const char *kContext = "editor::Transitions";
// Marks a text for the translation tools and yields it unchanged, so the tables below hold plain
// English. The context is spelled out because the tools read the source and need a literal.
#define TR_NOOP(text) QT_TRANSLATE_NOOP("editor::Transitions", text)

// A colour with its text. In the wipe table the text is one word added to a composed name; in the
// other tables it is the whole display name.
struct Named
{
    int r, g, b;
    const char *text;
};

// Builder::colored puts the row number into the entry id, so inserting or reordering rows changes
// the ids of the rows after them. Append new colours at the end.
const Named kDipColors[] = {{200, 30, 40, TR_NOOP("Dip to red")},    {30, 60, 160, TR_NOOP("Dip to blue")},
                            {20, 110, 70, TR_NOOP("Dip to green")},  {110, 110, 115, TR_NOOP("Dip to grey")},
                            {250, 235, 200, TR_NOOP("Dip to cream")}, {120, 40, 140, TR_NOOP("Dip to violet")}};
const Named kWipeColors[] = {{255, 255, 255, TR_NOOP("white")}, {232, 170, 60, TR_NOOP("brass")},
                             {210, 35, 45, TR_NOOP("red")}};
const Named kBurnColors[] = {{255, 120, 20, TR_NOOP("Film burn · orange")}, {255, 200, 80, TR_NOOP("Film burn · golden")},
                             {255, 255, 255, TR_NOOP("Film burn · white")}, {240, 40, 60, TR_NOOP("Film burn · red")},
                             {80, 160, 255, TR_NOOP("Film burn · blue")}};
const Named kFlashColors[] = {{255, 255, 255, TR_NOOP("Flash · white")}, {255, 210, 120, TR_NOOP("Flash · warm")},
                              {255, 60, 60, TR_NOOP("Flash · red")}, {120, 180, 255, TR_NOOP("Flash · blue")}};
const Named kFlareColors[] = {{255, 170, 70, TR_NOOP("Lens flare · warm")}, {120, 190, 255, TR_NOOP("Lens flare · blue")},
                              {255, 240, 220, TR_NOOP("Lens flare · white")},
                              {255, 90, 160, TR_NOOP("Lens flare · pink")}};
const Named kLeakColors[] = {{255, 60, 30, TR_NOOP("Light leak · red")},    {170, 90, 255, TR_NOOP("Light leak · violet")},
                             {60, 220, 200, TR_NOOP("Light leak · teal")},  {255, 120, 200, TR_NOOP("Light leak · pink")},
                             {255, 250, 230, TR_NOOP("Light leak · white")}, {140, 255, 120, TR_NOOP("Light leak · green")}};

const QColor kMagenta(230, 40, 140), kCyan(40, 200, 235), kGold(245, 170, 40), kViolet(140, 70, 240),
    kTeal(30, 185, 160), kOrange(255, 120, 30), kWhite(255, 255, 255), kBlue(110, 170, 255);

// One easing flavour of an existing kind: the ease number stored in the transition, the id ending
// that keeps it apart from the plain entry, and the word added to its name.
struct Variant
{
    int ease;
    const char *suffix;
    const char *word;
};
const Variant kOvershoot {5, "eb", TR_NOOP("overshoot")};
const Variant kBounce {6, "eu", TR_NOOP("bounce")};
const Variant kElastic {7, "ee", TR_NOOP("elastic")};

// Collects entries in call order. Ids are not checked for duplicates; since find returns the first
// match, a repeated id would hide the later entry, so two calls with the same kind, direction and
// softness need different suffixes.
class Builder
{
public:
    QList<TransitionEntry> list;

    // words: appended to the display name; given: a whole name instead of it.
    TransitionEntry &add(const char *group, const char *kind, int direction, int softness, QColor color,
                         std::initializer_list<const char *> words = {}, const char *suffix = "",
                         const char *given = nullptr)
    {
        // Fields not set here keep their defaults, among them the transition's length and ease,
        // and the pack, which build() fills in for some entries afterwards.
        TransitionEntry e;
        e.transition.kind = QString::fromLatin1(kind);
        e.transition.direction = direction;
        e.transition.softness = softness;
        e.transition.color = color;
        // The id is made of kind, direction, softness and suffix: "wipe" with direction 4,
        // softness 60 and suffix "s" becomes "wipe-4-60s". Changing a number in build() therefore
        // changes the id, and a lookup by the former id finds nothing.
        e.id = QStringLiteral("%1-%2-%3%4").arg(e.transition.kind).arg(direction).arg(softness).arg(QString::fromLatin1(suffix));
        e.group = QString::fromUtf8(group);
        if (given) {
            // A given name stays one part, so it is translated as a whole, including any dot
            // inside it. Those dots are not Latin-1 escapes but UTF-8 text, hence fromUtf8.
            e.nameParts = {QString::fromUtf8(given)};
        } else {
            e.nameParts = {kindNameSource(e.transition.kind)};
            // Adds no part, one part or several, depending on the kind; a kind without direction
            // words gets just its name and the extra words.
            e.nameParts += directionWordSource(e.transition.kind, direction);
            for (const char *w : words)
                e.nameParts.append(QString::fromUtf8(w));
        }
        e.name = e.nameParts.join(joint());
        list.append(e);
        // The reference points into the list and is good only until the next append.
        return list.last();
    }

    void addVaried(const char *group, const char *kind, int direction, const Variant &v)
    {
        // The plain entry is added first and then altered in place. Slide with direction 0 and
        // bounce starts as "slide-0-10" and ends as "slide-0-10eu" with ease 6.
        TransitionEntry &e = add(group, kind, direction, 10, Qt::black);
        e.transition.ease = v.ease;
        e.id += QString::fromLatin1(v.suffix);
        e.nameParts.append(QString::fromLatin1(v.word));
        // add() has already joined the name without the easing word, so it has to be joined again
        // to stay in step with nameParts.
        e.name = e.nameParts.join(joint());
    }

    // Both ends are included, so 0, 7 makes eight entries and 0, 0 makes one. The colour is black
    // for each of them.
    void directions(const char *group, const char *kind, int first, int last, int softness,
                    std::initializer_list<const char *> words = {}, const char *suffix = "")
    {
        for (int d = first; d <= last; ++d)
            add(group, kind, d, softness, Qt::black, words, suffix);
    }

    void colored(const char *group, const char *kind, int softness, const Named *rows, int count, const char *prefix)
    {
        for (int i = 0; i < count; ++i) {
            // The row number keeps ids apart although kind, direction and softness are equal: the
            // third dip colour becomes "dip-0-10x2". The byte array has to outlive the add() call,
            // which reads it through a plain pointer.
            const QByteArray suffix = QByteArray(prefix) + QByteArray::number(i);
            add(group, kind, 0, softness, QColor(rows[i].r, rows[i].g, rows[i].b), {}, suffix.constData(),
                rows[i].text);
        }
    }
};

// Takes the length from the array type, so a table can grow without a count to update, and passing
// a bare pointer does not compile.
template<size_t N>
constexpr int countOf(const Named (&)[N])
{
    return int(N);
}

// The order of the calls matters: it is the order of the list, it decides which entry wins when
// several match, and a group's place in groups() comes from its first entry. A group may be added
// to in several places; Basic, for instance, gets more entries after the 3D ones.
QList<TransitionEntry> build()
{
    Builder b;
    const char *basic = TR_NOOP("Basic");
    const char *wipes = TR_NOOP("Wipes");
    const char *slides = TR_NOOP("Slides and pushes");
    const char *zoom = TR_NOOP("Zoom and spin");
    const char *blur = TR_NOOP("Blur, morph and glitch");
    const char *leaks = TR_NOOP("Light leaks");
    const char *threeD = TR_NOOP("3D transitions");
    const char *shapes = TR_NOOP("Shape wipes");
    const char *patterns = TR_NOOP("Pattern reveals");
    const char *ink = TR_NOOP("Ink, burns and noise");
    const char *flashes = TR_NOOP("Flashes and effects");
    const char *motion = TR_NOOP("Motion");
    const char *bouncy = TR_NOOP("Bouncy and elastic");
    const char *shake = TR_NOOP("Shake and film strip");
    const char *glass = TR_NOOP("Glass, distortion and trippy");
    const char *window = TR_NOOP("Through the window");
    const char *mattes = TR_NOOP("Space mattes");
    const char *echoes = TR_NOOP("Colour echoes");
    const char *hyper = TR_NOOP("Hyperspace and nebulae");
    const char *soft = TR_NOOP("soft");
    const char *light = TR_NOOP("light");
    const char *medium = TR_NOOP("medium");
    const char *hard = TR_NOOP("hard");

    b.add(basic, "dissolve", 0, 10, Qt::black);
    b.add(basic, "dip", 0, 10, Qt::black, {}, "", TR_NOOP("Dip to black"));
    b.add(basic, "dip", 0, 10, QColor(255, 255, 255), {}, "w", TR_NOOP("Dip to white"));
    b.add(basic, "dip", 0, 10, QColor(232, 170, 60), {}, "b", TR_NOOP("Dip to brass"));
    b.directions(wipes, "wipe", 0, 7, 2);
    // Same kind and directions as the line above; the softness of 60 instead of 2 keeps the ids
    // apart, and the extra word keeps the names apart.
    b.directions(wipes, "wipe", 0, 3, 60, {soft});
    b.directions(wipes, "iris", 0, 1, 8);
    b.directions(wipes, "diamond", 0, 0, 5);
    b.directions(wipes, "clock", 0, 1, 2);
    b.directions(wipes, "barn", 0, 1, 3);
    b.directions(wipes, "blinds", 0, 1, 0);
    b.directions(wipes, "checker", 0, 0, 0);
    b.directions(wipes, "blocks", 0, 0, 0);
    for (const char *k : {"slide", "push", "uncover"})
        b.directions(slides, k, 0, 3, 10);
    b.directions(slides, "split", 0, 1, 10);
    for (const char *k : {"zoomIn", "zoomOut", "crossZoom"})
        b.directions(zoom, k, 0, 0, 10);
    for (const char *k : {"spin", "spinZoom"})
        b.directions(zoom, k, 0, 1, 10);
    for (const char *k : {"morph", "blur", "glitch"})
        b.directions(blur, k, 0, 0, 10);
    b.add(leaks, "lightLeak", 0, 10, QColor(255, 140, 40), {}, "", TR_NOOP("Light leak · warm"));
    b.add(leaks, "lightLeak", 0, 10, QColor(255, 210, 90), {}, "g", TR_NOOP("Light leak · golden"));
    b.add(leaks, "lightLeak", 0, 10, QColor(255, 80, 120), {}, "r", TR_NOOP("Light leak · rose"));
    b.add(leaks, "lightLeak", 0, 10, QColor(90, 150, 255), {}, "c", TR_NOOP("Light leak · cold"));
    b.directions(threeD, "cube", 0, 3, 10);
    for (const char *k : {"flip", "door"})
        b.directions(threeD, k, 0, 1, 10);
    b.directions(threeD, "fold", 0, 3, 10);
    for (const char *k : {"additive", "filmDissolve"})
        b.directions(basic, k, 0, 0, 10);
    b.colored(basic, "dip", 10, kDipColors, countOf(kDipColors), "x");
    // Three colours in eight directions make 24 entries. The colour row goes into the suffix, so
    // brass in direction 5 is "colourWipe-5-2c1", and its word follows the direction word in the
    // name.
    for (int i = 0; i < countOf(kWipeColors); ++i) {
        const QByteArray suffix = "c" + QByteArray::number(i);
        const Named &row = kWipeColors[i];
        for (int d = 0; d <= 7; ++d)
            b.add(shapes, "colourWipe", d, 2, QColor(row.r, row.g, row.b), {row.text}, suffix.constData());
    }
    b.directions(shapes, "stripes", 0, 7, 2);
    b.directions(shapes, "zigzag", 0, 3, 2);
    b.directions(shapes, "wave", 0, 3, 3);
    // Three entries per shape: directions 0 and 1 with a nearly hard edge, and direction 0 again
    // with softness 40, as in "heart-0-2", "heart-1-2" and "heart-0-40".
    for (const char *k : {"heart", "star", "cross", "box", "triangle", "hexagon", "octagon"}) {
        b.add(shapes, k, 0, 2, Qt::black);
        b.add(shapes, k, 1, 2, Qt::black);
        b.add(shapes, k, 0, 40, Qt::black, {soft});
    }
    for (const char *k : {"spiral", "fan", "pinwheel"})
        b.directions(shapes, k, 0, 1, 2);
    b.directions(shapes, "inset", 0, 3, 1);
    b.directions(shapes, "radialCorner", 0, 3, 2);
    for (const char *k : {"corners", "rings", "doubleWipe"})
        b.directions(shapes, k, 0, 1, 2);
    for (const char *k : {"circles", "squares", "hexagons", "triangles", "diamonds"})
        b.directions(patterns, k, 0, 5, 4);
    b.directions(patterns, "matrix", 0, 3, 1);
    b.directions(patterns, "scanlines", 0, 1, 2);
    b.directions(ink, "noise", 0, 2, 0);
    b.directions(ink, "ink", 0, 2, 6);
    b.colored(ink, "burn", 8, kBurnColors, countOf(kBurnColors), "c");
    b.directions(ink, "lumaFade", 0, 1, 10);
    for (const char *k : {"pixelate", "rgbSplit"})
        b.directions(flashes, k, 0, 0, 10);
    b.directions(flashes, "swirl", 0, 1, 10);
    for (const char *k : {"ripple", "tvOff"})
        b.directions(flashes, k, 0, 0, 10);
    b.colored(flashes, "flash", 10, kFlashColors, countOf(kFlashColors), "c");
    b.colored(flashes, "flare", 10, kFlareColors, countOf(kFlareColors), "c");
    b.colored(leaks, "lightLeak", 10, kLeakColors, countOf(kLeakColors), "x");
    for (const char *k : {"stretch", "whip"})
        b.directions(motion, k, 0, 3, 10);
    b.directions(motion, "slices", 0, 7, 10);
    for (const char *k : {"slideFade", "zoomSlide"})
        b.directions(motion, k, 0, 3, 10);
    b.directions(motion, "roll", 0, 1, 10);
    b.directions(motion, "quad", 0, 2, 10);
    b.directions(threeD, "tileFlip", 0, 5, 10);
    b.directions(threeD, "louvre", 0, 3, 10);
    b.directions(threeD, "carousel", 0, 1, 10);
    // Three easings, three kinds and four directions make 36 entries. Each has the softness and
    // colour of its plain counterpart in Slides and pushes and differs from it by ease, id ending
    // and last word.
    for (const Variant &v : {kOvershoot, kBounce, kElastic})
        for (const char *k : {"slide", "push", "uncover"})
            for (int d = 0; d <= 3; ++d)
                b.addVaried(bouncy, k, d, v);
    b.addVaried(bouncy, "zoomIn", 0, kOvershoot);
    b.addVaried(bouncy, "zoomIn", 0, kElastic);
    b.addVaried(bouncy, "zoomOut", 0, kOvershoot);
    b.addVaried(bouncy, "zoomOut", 0, kElastic);
    for (int d = 0; d <= 3; ++d)
        b.addVaried(bouncy, "cube", d, kOvershoot);
    for (int d = 0; d <= 1; ++d)
        b.addVaried(bouncy, "flip", d, kOvershoot);
    for (int d = 0; d <= 1; ++d)
        b.addVaried(bouncy, "spin", d, kElastic);
    // Continues the soft wipes with the four diagonals, at this later place in the list and with
    // an "s" in their ids that directions 0 to 3 do not have.
    b.directions(wipes, "wipe", 4, 7, 60, {soft}, "s");
    for (int d = 0; d <= 1; ++d) {
        b.add(shake, "shake", d, 20, Qt::black, {light});
        b.add(shake, "shake", d, 50, Qt::black, {medium});
        b.add(shake, "shake", d, 100, Qt::black, {hard});
    }
    for (int d = 0; d <= 3; ++d) {
        b.add(shake, "filmStrip", d, 20, Qt::black, {TR_NOOP("sharp")});
        b.add(shake, "filmStrip", d, 100, Qt::black, {TR_NOOP("blurred")});
    }
    for (int d = 0; d <= 2; ++d) {
        b.add(glass, "glass", d, 25, Qt::black, {light});
        b.add(glass, "glass", d, 100, Qt::black, {hard});
    }
    for (int d = 0; d <= 1; ++d) {
        b.add(glass, "bulge", d, 20, Qt::black, {light});
        b.add(glass, "bulge", d, 50, Qt::black, {medium});
        b.add(glass, "bulge", d, 100, Qt::black, {hard});
    }
    for (int d = 0; d <= 2; ++d) {
        b.add(glass, "kaleido", d, 25, Qt::black, {light});
        b.add(glass, "kaleido", d, 100, Qt::black, {hard});
    }
    // The plain and the glowing portal share direction and softness, so the "g" suffix is what
    // separates their ids; the two extra variants below exist for direction 0 alone.
    for (int d = 0; d <= 3; ++d) {
        b.add(window, "portal", d, 10, Qt::black);
        b.add(window, "portal", d, 10, QColor(255, 196, 90), {TR_NOOP("glowing edge")}, "g");
    }
    b.add(window, "portal", 0, 60, Qt::black, {TR_NOOP("soft edge")});
    b.add(window, "portal", 0, 10, QColor(120, 200, 255), {TR_NOOP("cold glow")}, "c");

    const char *magenta = TR_NOOP("magenta");
    const char *cyan = TR_NOOP("cyan");
    const char *gold = TR_NOOP("gold");
    const char *violet = TR_NOOP("violet");
    const char *teal = TR_NOOP("teal");
    const char *orange = TR_NOOP("orange");
    // Everything appended from here to the end of build() gets the pack name in the closing loop,
    // so an entry that belongs to no pack must be added above this line.
    const qsizetype firstKosmos = b.list.size();
    auto kosmos = [&b](const char *group, const char *kind, int first, int last, QColor color, const char *word,
                       const char *suffix) {
        for (int d = first; d <= last; ++d)
            b.add(group, kind, d, 10, color, {word}, suffix);
    };
    // Repeated kinds need their own suffix wherever a direction recurs: direction 3 occurs in
    // magenta as "kosmosStairs-3-10k" and in cyan as "kosmosStairs-3-10kc".
    kosmos(mattes, "kosmosStairs", 0, 3, kMagenta, magenta, "k");
    kosmos(mattes, "kosmosStairs", 3, 3, kCyan, cyan, "kc");
    kosmos(mattes, "kosmosStairs", 0, 0, kGold, gold, "kg");
    kosmos(mattes, "kosmosSlab", 0, 3, kViolet, violet, "k");
    kosmos(mattes, "kosmosTeeth", 0, 3, kCyan, cyan, "k");
    kosmos(mattes, "kosmosChain", 0, 1, kMagenta, magenta, "k");
    kosmos(mattes, "kosmosRings", 0, 1, kGold, gold, "k");
    kosmos(mattes, "kosmosRings", 0, 0, kTeal, teal, "kt");
    kosmos(mattes, "kosmosBars", 0, 1, kViolet, violet, "k");
    kosmos(mattes, "kosmosBubbles", 0, 1, kCyan, cyan, "k");
    kosmos(echoes, "kosmosBands", 0, 3, kTeal, TR_NOOP("aurora"), "k");
    kosmos(echoes, "kosmosBands", 0, 1, kOrange, TR_NOOP("sunset"), "ks");
    kosmos(echoes, "kosmosBands", 0, 0, kViolet, TR_NOOP("galaxy"), "kv");
    kosmos(echoes, "kosmosEclipse", 0, 1, kOrange, orange, "k");
    kosmos(echoes, "kosmosEclipse", 0, 0, kTeal, teal, "kt");
    kosmos(hyper, "kosmosWarp", 0, 0, kWhite, TR_NOOP("white"), "k");
    // May share the suffix "k" with the white entry above, because the direction already differs:
    // 1 here, 0 there.
    kosmos(hyper, "kosmosWarp", 1, 1, kBlue, TR_NOOP("blue"), "k");
    kosmos(hyper, "kosmosWarp", 0, 0, kViolet, violet, "kv");
    kosmos(hyper, "kosmosNebula", 0, 0, kViolet, violet, "k");
    kosmos(hyper, "kosmosNebula", 0, 0, kTeal, teal, "kt");
    // Runs by index over the tail of the list. The pack is stored as its English source, like
    // group and name, and is translated by shownPack.
    for (qsizetype i = firstKosmos; i < b.list.size(); ++i)
        b.list[i].pack = QStringLiteral(TR_NOOP("Kosmos"));
    return b.list;
}

// An empty source, such as the pack of an entry outside any pack, comes back as it is without a
// lookup.
QString translated(const QString &source)
{
    return source.isEmpty() ? source : QCoreApplication::translate(kContext, source.toUtf8().constData());
}

} // namespace

// The static local is constructed once, even when several threads make the first call together. It
// is const afterwards, so reading it needs no lock, and references into it hold until the process
// ends.
const QList<TransitionEntry> &catalogue()
{
    static const QList<TransitionEntry> list = build();
    return list;
}

namespace {

// The weak pointer does not keep the store alive; once its owners let go of it, lookups fall back
// to the catalogue alone. Both reads and writes of the pointer take the mutex.
struct ProgramStore
{
    QMutex mutex;
    std::weak_ptr<MyTransitionsStore> store;
};

ProgramStore &programStore()
{
    static ProgramStore kept;
    return kept;
}

// Returns a copy of the first match, so the result does not depend on the store living on. The
// catalogue comes first and therefore wins over a user entry that matches as well. A store passed
// in by the caller is not kept alive here; it has to outlast the call.
template <typename Match>
std::optional<TransitionEntry> firstEntry(Match matches, MyTransitionsStore *mine)
{
    for (const TransitionEntry &e : catalogue())
        if (matches(e))
            return e;
    // Declared outside the locked block on purpose: it owns the program's store while its entries
    // are read below, after the mutex is released. Moved inside the block, it would leave mine
    // dangling if the last other owner went away.
    std::shared_ptr<MyTransitionsStore> program;
    if (!mine) {
        QMutexLocker lock(&programStore().mutex);
        program = programStore().store.lock();
        mine = program.get();
    }
    if (mine) {
        for (const TransitionEntry &e : mine->entries())
            if (matches(e))
                return e;
    }
    return std::nullopt;
}

} // namespace

std::optional<TransitionEntry> find(const QString &id, MyTransitionsStore *mine)
{
    return firstEntry([&id](const TransitionEntry &e) { return e.id == id; }, mine);
}

std::optional<TransitionEntry> findApplied(const Transition &transition, MyTransitionsStore *mine)
{
    return firstEntry(
        [&transition](const TransitionEntry &e) {
            // The length is the one thing a clip may change and still count as the same
            // transition. Copying the entry's length into a scratch copy makes the comparison
            // ignore it while all else that operator== compares must agree.
            Transition t = transition;
            t.length = e.transition.length;
            return t == e.transition;
        },
        mine);
}

// Replaces whatever was registered before. Passing null, or letting the store die, leaves find and
// findApplied with the catalogue alone.
void useMyTransitions(const std::shared_ptr<MyTransitionsStore> &store)
{
    QMutexLocker lock(&programStore().mutex);
    programStore().store = store;
}

QString shownGroup(const TransitionEntry &entry)
{
    return translated(entry.group);
}

QString shownName(const TransitionEntry &entry)
{
    // No parts means a name the user typed, which is shown as it stands and not looked up for
    // translation.
    if (entry.nameParts.isEmpty())
        return entry.name;
    // Each part is translated by itself and then joined, so a direction word needs one translation
    // however many entries use it.
    QStringList parts;
    for (const QString &p : entry.nameParts)
        parts.append(translated(p));
    return parts.join(joint());
}

QString shownPack(const TransitionEntry &entry)
{
    return translated(entry.pack);
}

// Returns the English sources, not what a list shows, and looks at the catalogue alone, so groups
// found only in My transitions are absent. The contains test keeps the first appearance of each
// label.
QStringList groups()
{
    QStringList out;
    for (const TransitionEntry &e : catalogue())
        if (!out.contains(e.group))
            out.append(e.group);
    return out;
}

} // namespace editor::Transitions
