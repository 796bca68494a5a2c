/*
 * Turns a parsed request, or an existing design, into finished designs. Both paths fill a
 * DesignRecipe with random choices from the mood's profile and pass it to buildDesign, which
 * derives words, length and palette and lets one row of the layout table draw. The recipe is
 * stored as JSON in the result, so composeLike can read it back and vary it. Choices come from one
 * seeded generator per call, so adding or removing a draw changes the designs that follow.
 */
#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/composer/designlayouts.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

// Mixed into the caller's seed so that compose and composeLike start from different generator
// states. A new value changes what existing seeds produce.
constexpr quint32 kComposeSalt = 0x5A17C0DE;
constexpr quint32 kLikeSalt = 0x11E5;

QString k(const char *text)
{
    return QString::fromLatin1(text);
}

// The context must match the one in the QT_TRANSLATE_NOOP marks below, or the lookup returns the
// source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::DesignBrain", text);
}

// An index in 0..n-1 drawn without bias.
quint32 uniformIndex(std::mt19937 &g, quint32 n)
{
    const quint64 range = n;
    // Words from the largest multiple of n upward are redrawn, since a plain remainder would
    // favour low indices. For n = 3 the limit is 4294967295, so only that top word is rejected. n
    // must not be 0.
    const quint64 limit = (quint64(1) << 32) - ((quint64(1) << 32) % range);
    quint64 w = g();
    while (w >= limit)
        w = g();
    return quint32(w % range);
}

// Forward Fisher-Yates: element i swaps with a place in 0..i, so a list of six makes five index
// draws.
void shuffle(std::mt19937 &g, QList<int> &list)
{
    for (int i = 1; i < list.size(); ++i) {
        const int j = int(uniformIndex(g, quint32(i + 1)));
        if (j != i)
            list.swapItemsAt(i, j);
    }
}

// Takes exactly one generator word, while uniformIndex may take more. The list must not be empty,
// as the remainder would divide by zero.
template <typename T>
const T &indexDraw(std::mt19937 &g, const QList<T> &list)
{
    return list.at(int(g() % quint32(list.size())));
}

// Keeps the low 32 bits of the truncated value: 4294967301 becomes 5 and -1 becomes 4294967295. A
// value that is not a finite number gives 1, the recipe's default seed.
quint32 seedOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return 1;
    const double v = value.toDouble();
    // Clamped before converting: a stored 1e300 must not overflow.
    if (!std::isfinite(v))
        return 1;
    constexpr double kLimit = 9.2233720368547748e18;
    const double whole = std::clamp(std::trunc(v), -kLimit, kLimit);
    const qint64 i = whole >= kLimit ? std::numeric_limits<qint64>::max()
                                     : (whole <= -kLimit ? std::numeric_limits<qint64>::min() : qint64(whole));
    return quint32(quint64(i));
}

} // namespace

// Title and sub are left out, as buildDesign keeps them in the design's words. The seed is written
// as a double, which holds each 32-bit value exactly.
QJsonObject DesignRecipe::toJson() const
{
    QJsonObject o{{k("kind"), kind},       {k("composer"), composer}, {k("mood"), mood},   {k("hue"), hue},
                  {k("sat"), sat},         {k("harmony"), harmony},   {k("dark"), dark},   {k("titleFont"), titleFont},
                  {k("subFont"), subFont}, {k("upper"), upper},       {k("speed"), speed}, {k("seed"), double(seed)}};
    if (fixed.isValid())
        o.insert(k("fixed"), fixed.name(QColor::HexRgb));
    if (fixed2.isValid())
        o.insert(k("fixed2"), fixed2.name(QColor::HexRgb));
    return o;
}

// A missing or wrongly typed field falls back to a default. Title and sub stay empty, so the
// caller has to set them.
DesignRecipe DesignRecipe::fromJson(const QJsonObject &o)
{
    const auto number = [&o](const char *key, double fallback) {
        const QJsonValue v = o.value(k(key));
        return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : fallback;
    };
    DesignRecipe r;
    r.kind = o.value(k("kind")).toString(k("title"));
    // Bounded only so that the cast to int is defined; buildDesign clamps the index to the table.
    r.composer = int(std::clamp(number("composer", 0), -1e6, 1e6));
    r.mood = o.value(k("mood")).toString(k("corporate"));
    r.hue = number("hue", 0);
    r.sat = number("sat", 0.7);
    r.harmony = o.value(k("harmony")).toString(k("complementary"));
    r.dark = o.value(k("dark")).toBool(true);
    if (o.contains(k("fixed")))
        r.fixed = QColor(o.value(k("fixed")).toString());
    if (o.contains(k("fixed2")))
        r.fixed2 = QColor(o.value(k("fixed2")).toString());
    r.titleFont = o.value(k("titleFont")).toString(k("Segoe UI"));
    r.subFont = o.value(k("subFont")).toString(k("Segoe UI"));
    r.upper = o.value(k("upper")).toBool(false);
    // Within these bounds the length in buildDesign stays inside its own clamp: 5 * sqrt(0.4) is
    // about 3.16 and 6 * sqrt(2.5) about 9.49 seconds.
    r.speed = std::clamp(number("speed", 1.0), 0.4, 2.5);
    r.seed = o.contains(k("seed")) ? seedOf(o.value(k("seed"))) : 1;
    return r;
}

// A row's index is what a recipe stores as its composer, so inserting, removing or reordering rows
// makes stored recipes point at other layouts. Names are only marked for translation here and
// translated in buildDesign, because the table is built once and would freeze the language of that
// moment.
const QList<ComposerLayout> &DesignBrain::layouts()
{
    static const QList<ComposerLayout> table{
        {k("intro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Centre stage"), layoutCentreStage},
        {k("intro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Sweeping bars"), layoutSweepingBars},
        {k("intro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Ring"), layoutRing},
        {k("intro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Corners"), layoutCorners},
        {k("intro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Stripes"), layoutStripes},
        {k("intro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Stack"), layoutStack},
        {k("lower"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Bar"), layoutBar},
        {k("lower"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Underline"), layoutUnderline},
        {k("lower"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Plate"), layoutPlate},
        {k("lower"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Slant"), layoutSlant},
        {k("lower"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Rule"), layoutRule},
        {k("lower"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Brackets"), layoutBrackets},
        {k("title"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Centred"), layoutCentred},
        {k("title"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Block"), layoutBlock},
        {k("title"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Tag line"), layoutTagLine},
        {k("outro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Ring"), layoutRing},
        {k("outro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Corners"), layoutCorners},
    };
    return table;
}

// Returns indices into the whole table, not positions within the kind: "lower" gives 6 to 11. An
// unknown kind gives an empty list, which both callers check for.
QList<int> DesignBrain::layoutsFor(const QString &kind)
{
    QList<int> out;
    const QList<ComposerLayout> &table = layouts();
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i).kind == kind)
            out << i;
    return out;
}

std::pair<QString, QString> DesignBrain::sampleTexts(const QString &kind)
{
    if (kind == QLatin1String("lower"))
        return {tr("Name Surname"), tr("Role or place")};
    if (kind == QLatin1String("outro"))
        return {tr("Thank you for watching"), tr("See you next time")};
    if (kind == QLatin1String("intro"))
        return {tr("Your title"), tr("Subtitle")};
    return {tr("Your title"), QString()};
}

QString DesignBrain::moodName(const QString &mood)
{
    static const QHash<QString, const char *> names{
        {k("energetic"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Energetic")},
        {k("calm"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Calm")},
        {k("luxury"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Luxury")},
        {k("corporate"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Corporate")},
        {k("news"), QT_TRANSLATE_NOOP("editor::DesignBrain", "News")},
        {k("sport"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Sport")},
        {k("tech"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Tech")},
        {k("playful"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Playful")},
        {k("minimal"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Minimal")},
        {k("elegant"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Elegant")},
        {k("retro"), QT_TRANSLATE_NOOP("editor::DesignBrain", "Retro")},
    };
    const auto it = names.constFind(mood);
    return it == names.constEnd() ? mood : tr(*it);
}

// Some keys differ from the words shown: "sky" reads light blue and "teal" turquoise. An unknown
// key comes back unchanged.
QString DesignBrain::colourName(const QString &colour)
{
    static const QHash<QString, const char *> names{
        {k("red"), QT_TRANSLATE_NOOP("editor::DesignBrain", "red")},
        {k("blue"), QT_TRANSLATE_NOOP("editor::DesignBrain", "blue")},
        {k("sky"), QT_TRANSLATE_NOOP("editor::DesignBrain", "light blue")},
        {k("gold"), QT_TRANSLATE_NOOP("editor::DesignBrain", "gold")},
        {k("green"), QT_TRANSLATE_NOOP("editor::DesignBrain", "green")},
        {k("purple"), QT_TRANSLATE_NOOP("editor::DesignBrain", "purple")},
        {k("orange"), QT_TRANSLATE_NOOP("editor::DesignBrain", "orange")},
        {k("pink"), QT_TRANSLATE_NOOP("editor::DesignBrain", "pink")},
        {k("yellow"), QT_TRANSLATE_NOOP("editor::DesignBrain", "yellow")},
        {k("teal"), QT_TRANSLATE_NOOP("editor::DesignBrain", "turquoise")},
        {k("white"), QT_TRANSLATE_NOOP("editor::DesignBrain", "white")},
        {k("black"), QT_TRANSLATE_NOOP("editor::DesignBrain", "black")},
        {k("silver"), QT_TRANSLATE_NOOP("editor::DesignBrain", "silver")},
    };
    const auto it = names.constFind(colour);
    return it == names.constEnd() ? colour : tr(*it);
}

// Layout draws come from a fresh generator seeded with recipe.seed, so a recipe repeats its draws
// however many designs were made before it.
DesignCode DesignBrain::buildDesign(const DesignRecipe &recipe)
{
    const MoodProfile &profile = moodProfile(recipe.mood);
    QString title = recipe.title;
    QString sub = recipe.sub;
    // The sample sub is used only together with the sample title: a title given without a sub
    // stays alone.
    if (title.isEmpty()) {
        const auto samples = sampleTexts(recipe.kind);
        title = samples.first;
        if (sub.isEmpty())
            sub = samples.second;
    }
    LayoutContext context;
    context.recipe = recipe;
    context.mood = &profile;
    context.generator.seed(recipe.seed);
    context.timeUnit = profile.pace * recipe.speed;
    context.title = title;
    context.sub = sub;

    DesignCode code;
    code.kind = recipe.kind;
    code.mood = recipe.mood;
    code.font = recipe.titleFont;
    const double base = recipe.kind == QLatin1String("lower") || recipe.kind == QLatin1String("outro") ? 6 : 5;
    // Keeps the square root defined: a negative speed counts as 0 and a non-finite one as 1. Speed
    // 4 on a base of 6 gives 12, clamped to 10 seconds.
    const double speed = std::isfinite(recipe.speed) ? std::max(recipe.speed, 0.0) : 1.0;
    code.length = std::clamp(base * std::sqrt(speed), 3.0, 10.0);
    code.words.insert(k("title"), title);
    if (!sub.isEmpty())
        code.words.insert(k("sub"), sub);
    code.palette = palette(recipe.hue, recipe.sat, recipe.harmony, recipe.dark, recipe.fixed, recipe.fixed2);
    const QList<ComposerLayout> &table = layouts();
    const ComposerLayout &row = table.at(std::clamp(recipe.composer, 0, int(table.size()) - 1));
    // The builder receives a design whose words, length and palette are already filled. Name and
    // recipe are set after it, so anything it wrote there is replaced.
    if (row.builder)
        row.builder(context, code);
    code.name = moodName(recipe.mood) + QStringLiteral(" · ") + tr(row.name);
    code.recipe = recipe.toJson();
    return code;
}

// Kinds and moods are dealt round robin by position, while layouts come from a shuffled deck per
// kind, so a layout returns only after the kind's other layouts have had their turn.
QList<DesignCode> DesignBrain::compose(const DesignRequest &request, int count, int seed)
{
    QList<DesignCode> out;
    if (count < 1)
        return out;
    std::mt19937 g(quint32(seed) ^ kComposeSalt);
    QStringList kinds;
    // An explicit kind is used alone. Otherwise three kinds are tried, with "lower" first when a
    // sub accompanies a title of at most three words. "outro" appears only when asked for.
    if (!request.kind.isEmpty())
        kinds << request.kind;
    else if (!request.sub.isEmpty() && request.title.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 3)
        kinds << k("lower") << k("intro") << k("title");
    else
        kinds << k("intro") << k("title") << k("lower");
    QStringList moods = request.moods;
    if (moods.isEmpty())
        moods << k("energetic") << k("corporate") << k("elegant") << k("tech") << k("luxury") << k("minimal")
              << k("sport") << k("calm");
    QHash<QString, QList<int>> decks;
    QHash<int, int> uses;
    static const QStringList
        repeatFonts{k("Segoe UI Semibold"), k("Segoe UI Black"),        k("Arial"),   k("Tahoma"),
                    k("Sylfaen"),           k("Bahnschrift"),           k("Georgia"), k("Trebuchet MS"),
                    k("Palatino Linotype"), k("Franklin Gothic Medium")};
    for (int u = 0; u < count; ++u) {
        DesignRecipe r;
        r.kind = kinds.at(u % kinds.size());
        QList<int> &deck = decks[r.kind];
        // Refilled when used up. Eight designs of kind "title", which has three rows, use those
        // rows 3, 3 and 2 times.
        if (deck.isEmpty()) {
            deck = layoutsFor(r.kind);
            shuffle(g, deck);
        }
        r.composer = deck.isEmpty() ? 0 : deck.takeFirst();
        r.mood = moods.at(u % moods.size());
        const MoodProfile &profile = moodProfile(r.mood);
        r.hue = indexDraw(g, profile.hues) + (layoutUniform(g) * 20 - 10);
        r.sat = std::clamp(profile.saturation + (layoutUniform(g) * 0.18 - 0.1), 0.05, 1.0);
        r.harmony = indexDraw(g, profile.harmonies);
        // An explicit dark or light wish wins. Without one, title and lower designs start dark,
        // and only other kinds take a draw against the mood's chance.
        if (request.light == -1)
            r.dark = true;
        else if (request.light == 1)
            r.dark = false;
        else if (r.kind == QLatin1String("title") || r.kind == QLatin1String("lower"))
            r.dark = true;
        else
            r.dark = layoutUniform(g) < profile.darkChance;
        if (!request.colours.isEmpty()) {
            r.fixed = request.colours.first();
            if (request.colours.size() >= 2)
                r.fixed2 = request.colours.at(1);
            // Naming black or white first settles dark or light when the request did not state it.
            // With no names, value(0) is an empty string and matches neither.
            if (request.light == 0 && request.colourNames.value(0) == QLatin1String("black"))
                r.dark = true;
            if (request.light == 0 && request.colourNames.value(0) == QLatin1String("white"))
                r.dark = false;
        }
        r.title = request.title;
        r.sub = request.sub;
        r.speed = request.speed;
        // One word here gives the layout its own generator, so the number of draws a builder makes
        // does not disturb later designs.
        r.seed = g();
        QString fontText = r.title + r.sub;
        if (fontText.isEmpty()) {
            const auto samples = sampleTexts(r.kind);
            fontText = samples.first + samples.second;
        }
        r.titleFont = pickFont(profile.titleFonts, fontText, g);
        r.subFont = pickFont(profile.subFonts, fontText, g);
        r.upper = layoutUniform(g) < profile.upperChance;
        const int repeats = uses.value(r.composer);
        uses[r.composer] = repeats + 1;
        // A layout used before is pushed away from its earlier look: the second use gets mono
        // harmony and 40 added to the hue, the third complementary and 80.
        if (repeats >= 1) {
            r.upper = !r.upper;
            r.harmony = repeats % 2 == 1 ? k("mono") : k("complementary");
            r.hue += 40.0 * repeats;
            if (r.kind != QLatin1String("title") && r.kind != QLatin1String("lower") && request.light == 0)
                r.dark = !r.dark;
            // Bounded because the pick may keep returning the current font, for instance when few
            // families can draw the text; after four such picks the font stays.
            for (int attempt = 0; attempt < 4; ++attempt) {
                const QString font = pickFont(repeatFonts, fontText, g);
                if (font != r.titleFont) {
                    r.titleFont = font;
                    break;
                }
            }
        }
        out << buildDesign(r);
    }
    return out;
}

// Variations keep the kind, mood, speed and fixed colours of the stored recipe. A design without a
// recipe gives an empty list.
QList<DesignCode> DesignBrain::composeLike(const DesignCode &design, int count, int seed)
{
    QList<DesignCode> out;
    if (design.recipe.isEmpty() || count < 1)
        return out;
    std::mt19937 g(quint32(seed) ^ kLikeSalt);
    const DesignRecipe base = DesignRecipe::fromJson(design.recipe);
    const MoodProfile &profile = moodProfile(base.mood);
    for (int i = 0; i < count; ++i) {
        DesignRecipe r = base;
        // The stored recipe carries no words; without them buildDesign would fill in samples.
        r.title = design.words.value(k("title"));
        r.sub = design.words.value(k("sub"));
        r.seed = g();
        if (!r.fixed.isValid())
            r.hue += layoutUniform(g) * 36 - 18;
        if (layoutUniform(g) < 0.35)
            r.harmony = indexDraw(g, profile.harmonies);
        if (layoutUniform(g) < 0.4)
            r.titleFont = pickFont(profile.titleFonts, r.title + r.sub, g);
        if (layoutUniform(g) < 0.2)
            r.upper = !r.upper;
        // The first half keeps the original layout; later ones may draw a row of the same kind,
        // possibly the same row again. For a count of 8 this starts at index 4, and for a count of
        // 1 at index 0.
        if (i >= count / 2 && layoutUniform(g) < 0.5) {
            const QList<int> rows = layoutsFor(r.kind);
            if (!rows.isEmpty())
                r.composer = indexDraw(g, rows);
        }
        out << buildDesign(r);
    }
    return out;
}

// Tells the user how the request was read. The mood calm with light -1 and speed 0.5 gives
// "Understood: calm, dark, fast." in English.
QString DesignBrain::describe(const DesignRequest &request)
{
    QStringList words;
    if (!request.kind.isEmpty())
        words << DesignCode::kindName(request.kind).toLower();
    for (const QString &m : request.moods)
        words << moodName(m).toLower();
    for (const QString &c : request.colourNames)
        words << colourName(c);
    if (request.light == -1)
        words << tr("dark");
    else if (request.light == 1)
        words << tr("light");
    // Speed multiplies time, so a value below 1 is the fast one.
    if (request.speed < 1)
        words << tr("fast");
    else if (request.speed > 1)
        words << tr("slow");
    QString text = words.isEmpty() ? tr("No keywords found: every kind and style is tried.")
                                   : tr("Understood: %1.").arg(words.join(QStringLiteral(", ")));
    if (!request.title.isEmpty()) {
        QString quoted = QLatin1Char('"') + request.title + QLatin1Char('"');
        if (!request.sub.isEmpty())
            quoted += QStringLiteral(" / \"") + request.sub + QLatin1Char('"');
        text += QLatin1Char(' ') + tr("Words: %1").arg(quoted);
    }
    return text;
}

} // namespace editor
