/*
 * Picks fonts by matching words in the requested family name, not by asking which fonts are
 * installed. The name is sorted into a slot, the slot gives a DejaVu family, and designFont builds
 * its font from the resulting fallback list. Nothing is kept between calls.
 */
#include "common/fontfallback.h"

#include <cmath>

namespace {

bool containsAny(const QString &name, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (name.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

FontSlot fontSlotOf(const QString &family)
{
    const QString name = family.trimmed().toLower();
    // The first match wins, so a name that fits several slots takes the earliest: "Courier
    // Condensed" is Mono, not Condensed.
    if (containsAny(name, {"mono", "consol", "courier", "code", "terminal", "typewriter"}))
        return FontSlot::Mono;
    if (containsAny(name, {"condensed", "narrow", "compressed", "bahnschrift", "din ", "impact", "oswald"}))
        return FontSlot::Condensed;
    // "sans serif" contains "serif", so a name with "sans" in it skips this test and ends as Sans.
    if (!name.contains(QLatin1String("sans"))
        && containsAny(name, {"serif", "times", "georgia", "garamond", "cambria", "roman", "baskerville",
                              "palatino", "book antiqua", "didot", "bodoni"}))
        return FontSlot::Serif;
    return FontSlot::Sans;
}

QString fontSlotFamily(FontSlot slot)
{
    switch (slot) {
    case FontSlot::Condensed: return QStringLiteral("DejaVu Sans Condensed");
    case FontSlot::Mono: return QStringLiteral("DejaVu Sans Mono");
    case FontSlot::Serif: return QStringLiteral("DejaVu Serif");
    case FontSlot::Sans: break;
    }
    return QStringLiteral("DejaVu Sans");
}

QStringList fontFamiliesFor(const QString &family)
{
    QStringList families;
    const QString asked = family.trimmed();
    if (!asked.isEmpty())
        families << asked;
    const QString slotFamily = fontSlotFamily(fontSlotOf(asked));
    // Keeps a family from being listed twice: "Consolas" gives three entries, while "Arial" gives
    // two, its slot family being the last resort already.
    if (!families.contains(slotFamily))
        families << slotFamily;
    const QString last = QStringLiteral("DejaVu Sans");
    if (!families.contains(last))
        families << last;
    return families;
}

QFont designFont(const QString &family, double pixelSize, int weight, bool italic)
{
    QFont font;
    font.setFamilies(fontFamiliesFor(family));
    // NaN and infinity have no usable rounding, so they become 1; 0.3 rounds to 0 and is raised to
    // 1.
    font.setPixelSize(std::isfinite(pixelSize) ? qMax(1, int(std::lround(pixelSize))) : 1);
    font.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (fontSlotOf(family) == FontSlot::Condensed)
        font.setStretch(QFont::Condensed);
    return font;
}
