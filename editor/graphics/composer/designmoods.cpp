/*
 * Holds the style data of the designs and turns it into concrete colours and fonts. A mood profile
 * supplies hues, harmonies, fonts, moves and chances; palette turns a hue, a saturation and a
 * harmony into the named colours that layers refer to, and corrects them by contrast ratio;
 * pickFont draws a family that is installed and covers the scripts of the text. Hues are in
 * degrees and wrap, while saturation and lightness run from 0 to 1. The mood table and the font
 * cache are created on first use and kept for the life of the process.
 */
#include "editor/graphics/composer/designbrain.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list)
        out << QString::fromLatin1(w);
    return out;
}

// Brings any finite hue into 0 to below 360. fmod keeps the sign of its input, so -30 needs the
// added 360 to become 330; the outer fmod brings a positive 30 back from 390.
double wrapHue(double h)
{
    return std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
}

// The yellow-green to green range that palette avoids for a second accent unless the base colour
// is green itself.
bool inBand(double hue)
{
    const double w = wrapHue(hue);
    return w >= 62 && w <= 165;
}

double harmonyOffset(const QString &harmony)
{
    if (harmony == QLatin1String("analogous"))
        return 32;
    if (harmony == QLatin1String("triad"))
        return 120;
    if (harmony == QLatin1String("split"))
        return 150;
    if (harmony == QLatin1String("mono"))
        return 0;
    // Reached by "complementary" and by any name not listed above.
    return 180;
}

} // namespace

const QList<MoodProfile> &DesignBrain::moodProfiles()
{
    // Built once, on the first call; initialising a local static is thread-safe. References into
    // the list therefore stay valid, which moodProfile relies on.
    static const QList<MoodProfile> list = [] {
        QList<MoodProfile> l;
        // The values are matched by position. Dark chance, upper chance, tracking and pace are
        // neighbouring doubles, so the compiler will not notice a swap. Moves and eases need at
        // least one entry because the layouts draw from them by modulo; loops may be empty and
        // then mean no looping.
        const auto add = [&l](const char *name, QList<int> hues, double saturation,
                              std::initializer_list<const char *> harmonies, double dark, double upper, double tracking,
                              double pace, bool dots, bool slant, std::initializer_list<const char *> titleFonts,
                              std::initializer_list<const char *> subFonts, std::initializer_list<const char *> moves,
                              std::initializer_list<const char *> eases, std::initializer_list<const char *> loops) {
            MoodProfile m;
            m.name = QString::fromLatin1(name);
            m.hues = hues;
            m.saturation = saturation;
            m.harmonies = words(harmonies);
            m.darkChance = dark;
            m.titleFonts = words(titleFonts);
            m.subFonts = words(subFonts);
            m.upperChance = upper;
            m.tracking = tracking;
            m.moves = words(moves);
            m.eases = words(eases);
            m.pace = pace;
            m.loops = words(loops);
            m.dots = dots;
            m.slant = slant;
            l << m;
        };
        // The first entry doubles as the fallback for unknown mood names, so putting another one
        // in front changes that default.
        add("energetic", {0, 12, 200, 285, 330}, 0.88, {"complementary", "triad", "split"}, 0.8, 0.9, 6, 0.72, false,
            true, {"Impact", "Arial Black", "Bahnschrift", "Segoe UI Black", "Segoe UI Semibold", "Arial"},
            {"Bahnschrift", "Segoe UI"}, {"pop", "slide", "zoom", "letters", "drop"}, {"back", "elastic", "out"},
            {"rhythm", "pulse", "shine"});
        add("calm", {190, 165, 210, 30, 120}, 0.35, {"analogous", "mono"}, 0.4, 0.2, 4, 1.5, false, false,
            {"Segoe UI Light", "Georgia", "Corbel", "Candara", "Sylfaen", "Segoe UI"}, {"Segoe UI", "Corbel"},
            {"fade", "rise", "letters", "wipe"}, {"inout", "out"}, {"float", "shimmer"});
        add("luxury", {42, 38, 48, 330}, 0.7, {"mono", "analogous"}, 0.95, 0.75, 10, 1.3, true, false,
            {"Georgia", "Palatino Linotype", "Constantia", "Times New Roman", "Sylfaen"},
            {"Segoe UI Light", "Segoe UI"}, {"fade", "letters", "wipe", "zoom"}, {"inout", "out"}, {"shine", "float"});
        add("corporate", {210, 200, 222, 190}, 0.6, {"analogous", "complementary"}, 0.5, 0.3, 3, 1.0, false, false,
            {"Segoe UI Semibold", "Bahnschrift", "Franklin Gothic Medium", "Arial", "Tahoma"}, {"Segoe UI", "Arial"},
            {"slide", "wipe", "grow", "fade"}, {"out", "inout"}, {});
        add("news", {355, 215, 5}, 0.85, {"complementary"}, 0.7, 0.85, 3, 0.8, false, true,
            {"Bahnschrift", "Franklin Gothic Medium", "Arial Black", "Segoe UI Semibold", "Arial"},
            {"Bahnschrift", "Segoe UI"}, {"wipe", "slide", "grow"}, {"out"}, {});
        add("sport", {25, 140, 0, 220, 50}, 0.92, {"complementary", "triad"}, 0.85, 1.0, 4, 0.7, false, true,
            {"Impact", "Bahnschrift", "Arial Black", "Segoe UI Black", "Segoe UI Semibold"},
            {"Bahnschrift", "Segoe UI"}, {"slide", "drop", "zoom", "wipe"}, {"back", "out"}, {"rhythm", "pulse"});
        add("tech", {185, 265, 150, 200}, 0.9, {"analogous", "triad"}, 1.0, 0.7, 8, 0.9, true, false,
            {"Consolas", "Bahnschrift", "Segoe UI", "Segoe UI Semilight"}, {"Consolas", "Segoe UI"},
            {"type", "wipe", "blink", "grow"}, {"out", "linear"}, {"shimmer", "drift"});
        add("playful", {330, 50, 190, 100, 280}, 0.85, {"triad", "complementary"}, 0.3, 0.3, 2, 0.9, true, false,
            {"Arial Black", "Trebuchet MS", "Candara", "Segoe UI Black", "Segoe UI Semibold"},
            {"Trebuchet MS", "Segoe UI"}, {"pop", "drop", "letters"}, {"elastic", "bounce", "back"},
            {"float", "pulse"});
        add("minimal", {0, 200, 30, 160, 260}, 0.15, {"mono"}, 0.5, 0.4, 10, 1.2, false, false,
            {"Segoe UI Light", "Segoe UI", "Corbel", "Segoe UI Semilight"}, {"Segoe UI Light", "Segoe UI"},
            {"fade", "rise", "wipe"}, {"inout"}, {});
        add("elegant", {340, 30, 45, 280}, 0.45, {"analogous", "mono"}, 0.5, 0.15, 6, 1.4, true, false,
            {"Gabriola", "Georgia", "Palatino Linotype", "Constantia", "Sylfaen"}, {"Segoe UI Light", "Georgia"},
            {"fade", "letters", "rise"}, {"inout"}, {"float", "shine"});
        add("retro", {20, 40, 175, 330}, 0.65, {"triad", "split"}, 0.3, 0.8, 4, 1.0, false, true,
            {"Impact", "Georgia", "Franklin Gothic Medium", "Arial Black", "Sylfaen"}, {"Georgia", "Trebuchet MS"},
            {"drop", "slide", "pop"}, {"bounce", "back"}, {"pulse"});
        return l;
    }();
    return list;
}

const MoodProfile &DesignBrain::moodProfile(const QString &name)
{
    const QList<MoodProfile> &list = moodProfiles();
    for (const MoodProfile &m : list)
        if (m.name == name)
            return m;
    return list.first();
}

// Undoes the sRGB curve for each channel and adds them by the eye's sensitivity, as WCAG defines
// it: 0 for black, 1 for white. Alpha is ignored.
double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// Ranges from 1 for equal luminance to 21 for black on white, and the order of the arguments does
// not matter.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor hslColour(double hue, double saturation, double lightness)
{
    // An infinite or NaN hue becomes 0, because fmod would pass on a NaN.
    const double h = std::isfinite(hue) ? wrapHue(hue) : 0.0;
    return QColor::fromHslF(float(h / 360.0), float(std::clamp(saturation, 0.0, 1.0)),
                            float(std::clamp(lightness, 0.0, 1.0)), 1.0f);
}

QColor readableOn(const QColor &background)
{
    const QColor white(255, 255, 255);
    // A nearly black shade of the background's own hue. A grey background reports its hue as -1,
    // which gives -360 degrees here and wraps to 0.
    const QColor tint = hslColour(background.hslHueF() * 360.0, 0.3, 0.08);
    return contrastRatio(white, background) >= contrastRatio(tint, background) ? white : tint;
}

// Picks the base hue, derives both accents, and then adjusts for contrast. The later steps depend
// on the earlier ones: ink and soft are taken from the accent after its corrections. A valid fixed
// colour replaces the computed accent, yet the same corrections can still change it.
QMap<QString, QColor> DesignBrain::palette(double h, double s, const QString &harmony, bool dark, const QColor &fixed,
                                           const QColor &fixed2)
{
    // A fixed colour this grey has no useful hue, so the hue passed in stays the base.
    const bool greyFixed = fixed.isValid() && fixed.hslSaturationF() <= 0.08;
    const double c = fixed.isValid() && !greyFixed ? fixed.hslHueF() * 360.0 : h;
    const double b = harmonyOffset(harmony);
    const bool greenBase = c >= 70 && c <= 170;
    QColor accent = fixed.isValid() ? fixed : hslColour(c, s, dark ? 0.52 : 0.46);
    // If the second hue falls into the green band, the other side is tried: base 330 with a triad
    // gives 450, which is 90, so 210 is used. For complementary both sides are the same hue, so
    // base 285 stays at 105 and the second accent falls back to mono.
    double d = c + b;
    if (!greenBase && inBand(d))
        d = c - b;
    // The base hue again, set apart by lightness instead: pale on dark designs, deep on light
    // ones.
    const QColor mono = hslColour(c, std::min(0.6 * s, 0.5), dark ? 0.8 : 0.28);
    QColor accent2;
    if (fixed2.isValid())
        accent2 = fixed2;
    else if (harmony == QLatin1String("mono"))
        accent2 = mono;
    else if (greenBase || !inBand(d))
        accent2 = hslColour(d, 0.9 * s, 0.55);
    else
        accent2 = mono;
    // The grey moves to the second place, where it replaces whatever was chosen, and a livelier
    // colour becomes the main accent: the second fixed colour if given, otherwise the base hue
    // with a saturation of at least 0.5.
    if (greyFixed) {
        accent = fixed2.isValid() ? fixed2 : hslColour(c, std::max(s, 0.5), 0.52);
        accent2 = fixed;
    }
    const QColor bg = dark ? hslColour(c, 0.35 * s, 0.075) : hslColour(c, 0.2 * s, 0.955);
    QColor text = dark ? hslColour(c, 0.12, 0.97) : hslColour(c, 0.35, 0.09);
    if (contrastRatio(text, bg) < 7)
        text = readableOn(bg);
    // Pushes the accent away from the background until the ratio reaches 2. Eight steps are the
    // bound, so the loop ends even when a colour cannot get there.
    for (int i = 0; i < 8 && contrastRatio(accent, bg) < 2; ++i)
        accent = dark ? accent.lighter(115) : accent.darker(115);
    QColor ink = readableOn(accent);
    // Here the accent moves and the ink stays: a dark ink lightens the accent, a light one darkens
    // it, towards a ratio of 4.5.
    for (int i = 0; i < 8 && contrastRatio(ink, accent) < 4.5; ++i)
        accent = ink.lightness() <= 128 ? accent.lighter(112) : accent.darker(112);
    // Chosen afresh because the accent may have changed since the first choice.
    ink = readableOn(accent);
    const QColor ink2 = readableOn(accent2);
    // Goes 62 percent of the way to the background: from 1.0 towards 0.1 gives 1.0 - 0.9 * 0.62 =
    // 0.442.
    const auto toward = [](double a, double z) { return float(a + (z - a) * 0.62); };
    const QColor soft = QColor::fromRgbF(toward(accent.redF(), bg.redF()), toward(accent.greenF(), bg.greenF()),
                                         toward(accent.blueF(), bg.blueF()), 1.0f);
    QColor glass = bg;
    glass.setAlphaF(0.82f);
    // The layouts use these keys as colour names in plain strings, so renaming one means changing
    // every layer that mentions it.
    return {{QStringLiteral("bg"), bg},     {QStringLiteral("accent"), accent}, {QStringLiteral("accent2"), accent2},
            {QStringLiteral("text"), text}, {QStringLiteral("ink"), ink},       {QStringLiteral("ink2"), ink2},
            {QStringLiteral("soft"), soft}, {QStringLiteral("glass"), glass}};
}

// Tells whether a family is installed and supports the Armenian or Cyrillic letters in the text.
// Other scripts are not checked, so with an installed family an empty or Latin text passes.
bool DesignBrain::fontFits(const QString &family, const QString &text)
{
    static QMutex mutex;
    static QHash<QString, QList<QFontDatabase::WritingSystem>> cache;
    // Held until the return, because the iterator points into the shared cache and an insertion by
    // another thread could invalidate it.
    QMutexLocker lock(&mutex);
    auto it = cache.find(family);
    if (it == cache.end()) {
        // A missing family is stored with an empty list, so it is looked up once and rejected from
        // then on. A font installed later in the same process is not noticed once its family is
        // cached.
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::families().contains(family)
            ? QFontDatabase::writingSystems(family)
            : QList<QFontDatabase::WritingSystem>();
        it = cache.insert(family, systems);
    }
    if (it->isEmpty())
        return false;
    for (const QChar ch : text) {
        const QChar::Script script = ch.script();
        if (script == QChar::Script_Armenian && !it->contains(QFontDatabase::Armenian))
            return false;
        if (script == QChar::Script_Cyrillic && !it->contains(QFontDatabase::Cyrillic))
            return false;
    }
    return true;
}

// Draws evenly among the families that fit; their order in the list expresses no preference. If
// none fits, a short general list is tried. One word is spent when there is a candidate, and none
// when the fixed name is returned.
QString DesignBrain::pickFont(const QStringList &families, const QString &text, std::mt19937 &random)
{
    QStringList candidates;
    for (const QString &f : families)
        if (fontFits(f, text))
            candidates << f;
    if (candidates.isEmpty()) {
        for (const char *f : {"Segoe UI", "Sylfaen", "Arial", "Tahoma"})
            if (fontFits(QString::fromLatin1(f), text))
                candidates << QString::fromLatin1(f);
    }
    if (candidates.isEmpty())
        return QStringLiteral("Segoe UI");
    return candidates.at(int(random() % quint32(candidates.size())));
}

} // namespace editor
