/*
 * Answers questions about a graphic's type number: its name, the labels of its three text fields,
 * its section and its traits, along with palettes and sport colours. Basic types are rows of one
 * table, while extended types encode a category in the hundreds above 1000 and an index in the
 * rest. That index mostly splits into a design (index / 5) and a style (index % 5), which select
 * names from the tables below. The tables hold source strings that are translated on each call.
 * Most extended lookups do not check the number, so gfxIsExtendedType has to come first, as
 * gfxTemplateName and gfxFieldLabel do.
 */
#include "studio/engine/gfx/gfxcatalogue.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP entries. When no translation is found,
// Qt returns the source text itself.
QString tr(const char *text)
{
    return QCoreApplication::translate("Gfx", text);
}

// The position is the category number that the type encodes, so the order here must match
// kSectionSourceNames, kExtendedCounts and the switches further down.
constexpr const char *kCategoryNames[kGfxCategoryCount] = {
    QT_TRANSLATE_NOOP("Gfx", "Video effects"), QT_TRANSLATE_NOOP("Gfx", "Intros"),
    QT_TRANSLATE_NOOP("Gfx", "Titles"), QT_TRANSLATE_NOOP("Gfx", "Tickers"),
    QT_TRANSLATE_NOOP("Gfx", "Scoreboards"), QT_TRANSLATE_NOOP("Gfx", "Social"),
    QT_TRANSLATE_NOOP("Gfx", "Text"), QT_TRANSLATE_NOOP("Gfx", "Timers"),
    QT_TRANSLATE_NOOP("Gfx", "Sport"), QT_TRANSLATE_NOOP("Gfx", "Next video"),
    QT_TRANSLATE_NOOP("Gfx", "Donations")};

constexpr const char *kSectionSourceNames[kGfxCategoryCount] = {
    QT_TRANSLATE_NOOP("Gfx", "GFX video effects"), QT_TRANSLATE_NOOP("Gfx", "GFX intros"),
    QT_TRANSLATE_NOOP("Gfx", "GFX titles"), QT_TRANSLATE_NOOP("Gfx", "GFX tickers"),
    QT_TRANSLATE_NOOP("Gfx", "GFX scoreboards"), QT_TRANSLATE_NOOP("Gfx", "GFX social"),
    QT_TRANSLATE_NOOP("Gfx", "GFX text"), QT_TRANSLATE_NOOP("Gfx", "GFX timers"),
    QT_TRANSLATE_NOOP("Gfx", "GFX sport"), QT_TRANSLATE_NOOP("Gfx", "GFX next video"),
    QT_TRANSLATE_NOOP("Gfx", "GFX donations")};

// Each count stays below 100 because a category owns a block of 100 numbers. Apart from the
// individually named video effects, a count is designs times five styles: 35 is 7 designs, 55 is
// 11, and the 50 of sport are 10 families.
constexpr int kExtendedCounts[kGfxCategoryCount] = {55, 35, 55, 35, 35, 35, 35, 40, 50, 20, 20};

// A null entry in fields means that the design has no such text; an empty initialiser leaves all
// three null.
struct BasicType
{
    const char *name;
    const char *fields[3];
};

// The row number is the type number. Inserting a row in the middle would rename every later type
// and break the fixed ranges in gfxSectionOf and gfxIsCornerType.
constexpr BasicType kBasicTypes[kGfxBasicCount] = {
    {QT_TRANSLATE_NOOP("Gfx", "Snow"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Rain"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Confetti"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Rising sparkles"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Light leaks"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Old film"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Lens flare"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Fog"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Bokeh lights"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "Fireworks"), {}},
    {QT_TRANSLATE_NOOP("Gfx", "LIVE badge"), {"Text", "Second line", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Breaking news"), {"Text", "Second line", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Goal!"), {"Text", "Second line", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Countdown"), {"Line above", "Line below", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Light reveal"), {"Text", "Second line", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Diagonal banner"), {"Text", "Second line", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Celebration"), {"Text", "Second line", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Lower bar"), {"Name", "Second line", "In the square (optional)"}},
    {QT_TRANSLATE_NOOP("Gfx", "Breaking lower third"), {"Headline", "Second line", "Label"}},
    {QT_TRANSLATE_NOOP("Gfx", "Glass panel"), {"Name", "Second line", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Slanted name"), {"Name", "Second line", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Social account"), {"Account", "Second line", "Icon"}},
    {QT_TRANSLATE_NOOP("Gfx", "Location and time"), {"Place", "Second line (empty: the time)", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Quote"), {"Quote", "Author", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Score"), {"Home team", "Away team", "Score"}},
    {QT_TRANSLATE_NOOP("Gfx", "LIVE tag in the corner"), {"Text", "Place", nullptr}},
    {QT_TRANSLATE_NOOP("Gfx", "Corner label"), {"Name", "Second line", nullptr}},
};

// gfxMotionNames returns these in the same order, so a position in its list is a position here.
constexpr const char *kMotionNames[kGfxMotionCount] = {
    QT_TRANSLATE_NOOP("Gfx", "Its own"), QT_TRANSLATE_NOOP("Gfx", "Fade"),
    QT_TRANSLATE_NOOP("Gfx", "Slide from the left"), QT_TRANSLATE_NOOP("Gfx", "Slide from the right"),
    QT_TRANSLATE_NOOP("Gfx", "Slide from below"), QT_TRANSLATE_NOOP("Gfx", "Slide from above"),
    QT_TRANSLATE_NOOP("Gfx", "Zoom"), QT_TRANSLATE_NOOP("Gfx", "Pop"), QT_TRANSLATE_NOOP("Gfx", "Wipe"),
    QT_TRANSLATE_NOOP("Gfx", "Wipe upwards"), QT_TRANSLATE_NOOP("Gfx", "Flip"),
    QT_TRANSLATE_NOOP("Gfx", "Drop with a bounce")};

// Name and colours share a row, so gfxPaletteName and gfxPalette agree for the same index.
struct Palette
{
    const char *name;
    QRgb accent;
    QRgb color2;
};

constexpr Palette kPalettes[] = {
    {QT_TRANSLATE_NOOP("Gfx", "Ember"), qRgb(255, 106, 61), qRgb(26, 18, 28)},
    {QT_TRANSLATE_NOOP("Gfx", "Ocean"), qRgb(0, 170, 235), qRgb(8, 26, 48)},
    {QT_TRANSLATE_NOOP("Gfx", "Jade"), qRgb(0, 196, 140), qRgb(10, 32, 30)},
    {QT_TRANSLATE_NOOP("Gfx", "Royal"), qRgb(150, 100, 255), qRgb(22, 14, 46)},
    {QT_TRANSLATE_NOOP("Gfx", "Gold"), qRgb(242, 186, 50), qRgb(28, 26, 32)},
    {QT_TRANSLATE_NOOP("Gfx", "Crimson"), qRgb(232, 36, 64), qRgb(30, 10, 18)},
    {QT_TRANSLATE_NOOP("Gfx", "Arctic"), qRgb(120, 220, 255), qRgb(16, 22, 34)},
};
// Also the modulus in gfxExtendedName, so adding a palette changes the names of existing types.
// Design 2, style 2 gives 8 % 7 = 1, Ocean; with eight palettes it would be 0, Ember.
constexpr int kPaletteCount = int(std::size(kPalettes));

// One row serves five consecutive types, one for each entry in styles.
struct SportFamily
{
    const char *name;
    QRgb accent;
    QRgb color2;
    const char *styles[5];
};

// The row is the design number, and sportLabels refers to rows by that number: 2 Tennis, 5 Fights,
// 6 More sports, 8 eSports and 9 Table tennis. Moving a row means changing those cases, and
// gfxSportCountsDown as well.
constexpr SportFamily kSports[] = {
    {QT_TRANSLATE_NOOP("Gfx", "Football"), qRgb(40, 200, 110), qRgb(10, 30, 22),
     {QT_TRANSLATE_NOOP("Gfx", "Score and time"), QT_TRANSLATE_NOOP("Gfx", "Final score"),
      QT_TRANSLATE_NOOP("Gfx", "Scorer"), QT_TRANSLATE_NOOP("Gfx", "League table"),
      QT_TRANSLATE_NOOP("Gfx", "Match statistics")}},
    {QT_TRANSLATE_NOOP("Gfx", "Basketball"), qRgb(255, 132, 30), qRgb(30, 18, 12),
     {QT_TRANSLATE_NOOP("Gfx", "Score, quarter and clock"), QT_TRANSLATE_NOOP("Gfx", "Final score"),
      QT_TRANSLATE_NOOP("Gfx", "Player numbers"), QT_TRANSLATE_NOOP("Gfx", "Standings"),
      QT_TRANSLATE_NOOP("Gfx", "Team statistics")}},
    {QT_TRANSLATE_NOOP("Gfx", "Tennis"), qRgb(200, 230, 50), qRgb(16, 30, 40),
     {QT_TRANSLATE_NOOP("Gfx", "Sets, games, points"), QT_TRANSLATE_NOOP("Gfx", "Match result"),
      QT_TRANSLATE_NOOP("Gfx", "Player"), QT_TRANSLATE_NOOP("Gfx", "Results"),
      QT_TRANSLATE_NOOP("Gfx", "Match statistics")}},
    {QT_TRANSLATE_NOOP("Gfx", "Volleyball"), qRgb(40, 150, 255), qRgb(10, 22, 46),
     {QT_TRANSLATE_NOOP("Gfx", "Sets and points"), QT_TRANSLATE_NOOP("Gfx", "Match result"),
      QT_TRANSLATE_NOOP("Gfx", "Player"), QT_TRANSLATE_NOOP("Gfx", "Standings"),
      QT_TRANSLATE_NOOP("Gfx", "Match statistics")}},
    {QT_TRANSLATE_NOOP("Gfx", "Ice hockey"), qRgb(110, 210, 255), qRgb(12, 24, 40),
     {QT_TRANSLATE_NOOP("Gfx", "Score and period"), QT_TRANSLATE_NOOP("Gfx", "Final score"),
      QT_TRANSLATE_NOOP("Gfx", "Goal scorer"), QT_TRANSLATE_NOOP("Gfx", "Standings"),
      QT_TRANSLATE_NOOP("Gfx", "Game statistics")}},
    {QT_TRANSLATE_NOOP("Gfx", "Fights"), qRgb(228, 34, 44), qRgb(24, 10, 12),
     {QT_TRANSLATE_NOOP("Gfx", "Round and clock"), QT_TRANSLATE_NOOP("Gfx", "Face to face"),
      QT_TRANSLATE_NOOP("Gfx", "Winner"), QT_TRANSLATE_NOOP("Gfx", "Wrestling points"),
      QT_TRANSLATE_NOOP("Gfx", "Judges' cards")}},
    {QT_TRANSLATE_NOOP("Gfx", "More sports"), qRgb(242, 186, 50), qRgb(22, 22, 30),
     {QT_TRANSLATE_NOOP("Gfx", "Leaderboard"), QT_TRANSLATE_NOOP("Gfx", "Medal table"),
      QT_TRANSLATE_NOOP("Gfx", "Chess clocks"), QT_TRANSLATE_NOOP("Gfx", "Results of the day"),
      QT_TRANSLATE_NOOP("Gfx", "Coming up")}},
    {QT_TRANSLATE_NOOP("Gfx", "Handball"), qRgb(0, 200, 170), qRgb(8, 30, 30),
     {QT_TRANSLATE_NOOP("Gfx", "Score and time"), QT_TRANSLATE_NOOP("Gfx", "Final score"),
      QT_TRANSLATE_NOOP("Gfx", "Scorer"), QT_TRANSLATE_NOOP("Gfx", "Standings"),
      QT_TRANSLATE_NOOP("Gfx", "Match statistics")}},
    {QT_TRANSLATE_NOOP("Gfx", "eSports"), qRgb(160, 90, 255), qRgb(18, 12, 36),
     {QT_TRANSLATE_NOOP("Gfx", "Maps and rounds"), QT_TRANSLATE_NOOP("Gfx", "Series result"),
      QT_TRANSLATE_NOOP("Gfx", "Player"), QT_TRANSLATE_NOOP("Gfx", "Group table"),
      QT_TRANSLATE_NOOP("Gfx", "Match statistics")}},
    {QT_TRANSLATE_NOOP("Gfx", "Table tennis"), qRgb(255, 95, 60), qRgb(30, 14, 12),
     {QT_TRANSLATE_NOOP("Gfx", "Games and points"), QT_TRANSLATE_NOOP("Gfx", "Match result"),
      QT_TRANSLATE_NOOP("Gfx", "Player"), QT_TRANSLATE_NOOP("Gfx", "Results"),
      QT_TRANSLATE_NOOP("Gfx", "Match statistics")}},
};

// Indexed by category, then design. Row 0 is empty because video effects have their own list, and
// categories 8 to 10 are named from other tables. Row 2 uses all 11 slots; the shorter rows end in
// null pointers, which the counts keep out of reach.
constexpr const char *kDesignNames[8][11] = {
    {},
    {QT_TRANSLATE_NOOP("Gfx", "Shutter"), QT_TRANSLATE_NOOP("Gfx", "Burst"), QT_TRANSLATE_NOOP("Gfx", "Slice"),
     QT_TRANSLATE_NOOP("Gfx", "Iris"), QT_TRANSLATE_NOOP("Gfx", "Tiles"), QT_TRANSLATE_NOOP("Gfx", "Type"),
     QT_TRANSLATE_NOOP("Gfx", "Wave")},
    {QT_TRANSLATE_NOOP("Gfx", "Blade"), QT_TRANSLATE_NOOP("Gfx", "Ribbon"), QT_TRANSLATE_NOOP("Gfx", "Bracket"),
     QT_TRANSLATE_NOOP("Gfx", "Capsule"), QT_TRANSLATE_NOOP("Gfx", "Kicker"), QT_TRANSLATE_NOOP("Gfx", "Split"),
     QT_TRANSLATE_NOOP("Gfx", "Glow"), QT_TRANSLATE_NOOP("Gfx", "Frame"), QT_TRANSLATE_NOOP("Gfx", "Stack"),
     QT_TRANSLATE_NOOP("Gfx", "Reveal"), QT_TRANSLATE_NOOP("Gfx", "Band")},
    {QT_TRANSLATE_NOOP("Gfx", "Rail"), QT_TRANSLATE_NOOP("Gfx", "Double deck"), QT_TRANSLATE_NOOP("Gfx", "Capsule"),
     QT_TRANSLATE_NOOP("Gfx", "Flip"), QT_TRANSLATE_NOOP("Gfx", "Tape"), QT_TRANSLATE_NOOP("Gfx", "Glass"),
     QT_TRANSLATE_NOOP("Gfx", "Market")},
    {QT_TRANSLATE_NOOP("Gfx", "Slate"), QT_TRANSLATE_NOOP("Gfx", "Badges"), QT_TRANSLATE_NOOP("Gfx", "Two rows"),
     QT_TRANSLATE_NOOP("Gfx", "Wedge"), QT_TRANSLATE_NOOP("Gfx", "Minimal"), QT_TRANSLATE_NOOP("Gfx", "Duel"),
     QT_TRANSLATE_NOOP("Gfx", "Neon")},
    {QT_TRANSLATE_NOOP("Gfx", "Bubble"), QT_TRANSLATE_NOOP("Gfx", "Profile card"), QT_TRANSLATE_NOOP("Gfx", "Click"),
     QT_TRANSLATE_NOOP("Gfx", "Ring"), QT_TRANSLATE_NOOP("Gfx", "Duo"), QT_TRANSLATE_NOOP("Gfx", "Hashtag"),
     QT_TRANSLATE_NOOP("Gfx", "Notification")},
    {QT_TRANSLATE_NOOP("Gfx", "Note"), QT_TRANSLATE_NOOP("Gfx", "Quote"), QT_TRANSLATE_NOOP("Gfx", "List"),
     QT_TRANSLATE_NOOP("Gfx", "Big number"), QT_TRANSLATE_NOOP("Gfx", "Panel"), QT_TRANSLATE_NOOP("Gfx", "Callout"),
     QT_TRANSLATE_NOOP("Gfx", "Typewriter")},
    {QT_TRANSLATE_NOOP("Gfx", "Digital"), QT_TRANSLATE_NOOP("Gfx", "Ring"), QT_TRANSLATE_NOOP("Gfx", "Progress bar"),
     QT_TRANSLATE_NOOP("Gfx", "Flip clock"), QT_TRANSLATE_NOOP("Gfx", "Badge"), QT_TRANSLATE_NOOP("Gfx", "Segments"),
     QT_TRANSLATE_NOOP("Gfx", "Tab")},
};

// Styles of timer design 7, the types 1735 to 1739, which have no name in kDesignNames.
constexpr const char *kBeforeBroadcastStyles[5] = {
    QT_TRANSLATE_NOOP("Gfx", "Big digits"), QT_TRANSLATE_NOOP("Gfx", "Ring"), QT_TRANSLATE_NOOP("Gfx", "Flip cards"),
    QT_TRANSLATE_NOOP("Gfx", "Glass card"), QT_TRANSLATE_NOOP("Gfx", "Neon")};
// The design picks the window and the style its colouring, so 4 times 5 gives the 20 types of
// category 9.
constexpr const char *kWindowNames[4] = {
    QT_TRANSLATE_NOOP("Gfx", "Window left"), QT_TRANSLATE_NOOP("Gfx", "Window right"),
    QT_TRANSLATE_NOOP("Gfx", "Window in the middle"), QT_TRANSLATE_NOOP("Gfx", "Big window")};
constexpr const char *kWindowStyles[5] = {
    QT_TRANSLATE_NOOP("Gfx", "White"), QT_TRANSLATE_NOOP("Gfx", "Black"), QT_TRANSLATE_NOOP("Gfx", "Accent"),
    QT_TRANSLATE_NOOP("Gfx", "Dark"), QT_TRANSLATE_NOOP("Gfx", "Gradient")};
constexpr const char *kDonationNames[4] = {
    QT_TRANSLATE_NOOP("Gfx", "Card"), QT_TRANSLATE_NOOP("Gfx", "Banner"), QT_TRANSLATE_NOOP("Gfx", "Badge"),
    QT_TRANSLATE_NOOP("Gfx", "Neon")};

// Indexed directly by the type's index with no split into design and style, so its length has to
// equal the first entry of kExtendedCounts.
constexpr const char *kVideoEffectNames[55] = {
    QT_TRANSLATE_NOOP("Gfx", "Glow dust"), QT_TRANSLATE_NOOP("Gfx", "Floating squares"),
    QT_TRANSLATE_NOOP("Gfx", "Floating rings"), QT_TRANSLATE_NOOP("Gfx", "Starlight"),
    QT_TRANSLATE_NOOP("Gfx", "Honeycomb"), QT_TRANSLATE_NOOP("Gfx", "Speed lines"),
    QT_TRANSLATE_NOOP("Gfx", "Rising streaks"), QT_TRANSLATE_NOOP("Gfx", "Meteor shower"),
    QT_TRANSLATE_NOOP("Gfx", "Warp"), QT_TRANSLATE_NOOP("Gfx", "Side wind"), QT_TRANSLATE_NOOP("Gfx", "Warm sunset"),
    QT_TRANSLATE_NOOP("Gfx", "Teal and orange"), QT_TRANSLATE_NOOP("Gfx", "Dream haze"),
    QT_TRANSLATE_NOOP("Gfx", "Noir"), QT_TRANSLATE_NOOP("Gfx", "Accent glow"), QT_TRANSLATE_NOOP("Gfx", "Scanlines"),
    QT_TRANSLATE_NOOP("Gfx", "Tape tracking"), QT_TRANSLATE_NOOP("Gfx", "Colour glitch"),
    QT_TRANSLATE_NOOP("Gfx", "Digital blocks"), QT_TRANSLATE_NOOP("Gfx", "Interlace flicker"),
    QT_TRANSLATE_NOOP("Gfx", "Petals"), QT_TRANSLATE_NOOP("Gfx", "Autumn leaves"), QT_TRANSLATE_NOOP("Gfx", "Hearts"),
    QT_TRANSLATE_NOOP("Gfx", "Falling stars"), QT_TRANSLATE_NOOP("Gfx", "Paper scraps"),
    QT_TRANSLATE_NOOP("Gfx", "Stage beams"), QT_TRANSLATE_NOOP("Gfx", "Twin spotlights"),
    QT_TRANSLATE_NOOP("Gfx", "Concert sweep"), QT_TRANSLATE_NOOP("Gfx", "Searchlights"),
    QT_TRANSLATE_NOOP("Gfx", "Sunrays"), QT_TRANSLATE_NOOP("Gfx", "Camera viewfinder"),
    QT_TRANSLATE_NOOP("Gfx", "Neon border"), QT_TRANSLATE_NOOP("Gfx", "Film edges"),
    QT_TRANSLATE_NOOP("Gfx", "Cinema bars"), QT_TRANSLATE_NOOP("Gfx", "Edge glow"),
    QT_TRANSLATE_NOOP("Gfx", "Thunderstorm"), QT_TRANSLATE_NOOP("Gfx", "Bubbles"),
    QT_TRANSLATE_NOOP("Gfx", "Fireflies"), QT_TRANSLATE_NOOP("Gfx", "Underwater"),
    QT_TRANSLATE_NOOP("Gfx", "Cloud shadows"), QT_TRANSLATE_NOOP("Gfx", "Balloons"),
    QT_TRANSLATE_NOOP("Gfx", "Disco lights"), QT_TRANSLATE_NOOP("Gfx", "Streamers"),
    QT_TRANSLATE_NOOP("Gfx", "Gold glitter"), QT_TRANSLATE_NOOP("Gfx", "Laser show"),
    QT_TRANSLATE_NOOP("Gfx", "Code rain"), QT_TRANSLATE_NOOP("Gfx", "Retro grid"),
    QT_TRANSLATE_NOOP("Gfx", "Data network"), QT_TRANSLATE_NOOP("Gfx", "Radar"), QT_TRANSLATE_NOOP("Gfx", "Hologram"),
    QT_TRANSLATE_NOOP("Gfx", "Vignette"), QT_TRANSLATE_NOOP("Gfx", "Film grain"),
    QT_TRANSLATE_NOOP("Gfx", "Light sweep"), QT_TRANSLATE_NOOP("Gfx", "Rainbow prism"),
    QT_TRANSLATE_NOOP("Gfx", "Heartbeat")};

// Puts a middle dot with a space on either side between the two parts.
QString joined(const QString &a, const QString &b)
{
    return a + QStringLiteral(" \u00b7 ") + b;
}

// The sport label sets; Fights style 3 shows the two-row board it draws.
enum class SportLabels { Score, ScoreNoExtra, Result, Player, Table, Comparison, Lines, Fighters, FightWinner,
    // The order is that of the rows in sportLabel, and Wrestling has to stay last because the size
    // check there is built on it.
    ChessClocks, EsportScore, Wrestling };

// Chooses the label set by what the design shows, as several sports share one. The style indexes a
// five-entry array unchecked, so it must be 0 to 4, which index % 5 guarantees for valid types.
SportLabels sportLabels(int design, int style)
{
    using L = SportLabels;
    switch (design) {
    // Tennis and table tennis: the score has no third field, and the results are lines of matches
    // instead of a table.
    case 2:
    case 9: {
        constexpr L set[5] = {L::ScoreNoExtra, L::Result, L::Player, L::Lines, L::Comparison};
        return set[style];
    }
    case 5: {
        constexpr L set[5] = {L::Score, L::Fighters, L::FightWinner, L::Wrestling, L::Table};
        return set[style];
    }
    // The collection of other sports has no common scheme, so even style 0 is a table here and not
    // a score.
    case 6: {
        constexpr L set[5] = {L::Table, L::Table, L::ChessClocks, L::Lines, L::Lines};
        return set[style];
    }
    case 8: {
        constexpr L set[5] = {L::EsportScore, L::Result, L::Player, L::Table, L::Comparison};
        return set[style];
    }
    // The team sports: football, basketball, volleyball, ice hockey and handball.
    default: {
        constexpr L set[5] = {L::Score, L::Result, L::Player, L::Table, L::Comparison};
        return set[style];
    }
    }
}

// An empty string marks a field the design does not have; the caller turns it into an empty label.
// The field must already be 0 to 2.
const char *sportLabel(SportLabels set, int field)
{
    using L = SportLabels;
    static constexpr const char *labels[][3] = {
        {QT_TRANSLATE_NOOP("Gfx", "Teams (Home | Away; * after the one serving)"),
         QT_TRANSLATE_NOOP("Gfx", "Score (Home | Away; several numbers: sets games points)"),
         QT_TRANSLATE_NOOP("Gfx", "Period | clock | extra (shot clock, fouls)")},
        {QT_TRANSLATE_NOOP("Gfx", "Teams (Home | Away; * after the one serving)"),
         QT_TRANSLATE_NOOP("Gfx", "Score (Home | Away; several numbers: sets games points)"), ""},
        {QT_TRANSLATE_NOOP("Gfx", "Teams (Home | Away)"), QT_TRANSLATE_NOOP("Gfx", "Score (Home | Away)"),
         QT_TRANSLATE_NOOP("Gfx", "Heading | line under the score")},
        {QT_TRANSLATE_NOOP("Gfx", "Name"), QT_TRANSLATE_NOOP("Gfx", "Numbers, split by |"),
         QT_TRANSLATE_NOOP("Gfx", "Number or team")},
        {QT_TRANSLATE_NOOP("Gfx", "Heading"), QT_TRANSLATE_NOOP("Gfx", "Rows, split by | (cells by ;)"),
         QT_TRANSLATE_NOOP("Gfx", "Column names (split by ;)")},
        {QT_TRANSLATE_NOOP("Gfx", "Teams (Home | Away)"), QT_TRANSLATE_NOOP("Gfx", "Rows, split by | (What;Home;Away)"),
         QT_TRANSLATE_NOOP("Gfx", "Heading")},
        {QT_TRANSLATE_NOOP("Gfx", "Heading"), QT_TRANSLATE_NOOP("Gfx", "Lines, split by | (Home 2:1 Away)"),
         QT_TRANSLATE_NOOP("Gfx", "Note on the right")},
        {QT_TRANSLATE_NOOP("Gfx", "Fighters (Name | Name)"),
         QT_TRANSLATE_NOOP("Gfx", "Rows, split by | (What;Left;Right)"), QT_TRANSLATE_NOOP("Gfx", "Heading")},
        {QT_TRANSLATE_NOOP("Gfx", "Name"), QT_TRANSLATE_NOOP("Gfx", "Line under it"),
         QT_TRANSLATE_NOOP("Gfx", "Heading")},
        {QT_TRANSLATE_NOOP("Gfx", "Players (Name | Name)"), QT_TRANSLATE_NOOP("Gfx", "Points (each side, split by |)"),
         QT_TRANSLATE_NOOP("Gfx", "Clocks (mm:ss | mm:ss)")},
        {QT_TRANSLATE_NOOP("Gfx", "Teams (Home | Away)"), QT_TRANSLATE_NOOP("Gfx", "Score (Home | Away; maps then rounds)"),
         QT_TRANSLATE_NOOP("Gfx", "Map or game")},
        {QT_TRANSLATE_NOOP("Gfx", "Fighters (Name | Name)"),
         QT_TRANSLATE_NOOP("Gfx", "Points (Left | Right; several numbers each)"),
         QT_TRANSLATE_NOOP("Gfx", "Period | clock")},
    };
    // Catches a set added without its row, or the reverse. It compares only the number of rows, so
    // their order has to be kept by hand.
    static_assert(std::size(labels) == size_t(L::Wrestling) + 1);
    return labels[int(set)][field];
}

// Every value other than 0 and 1, negative ones included, becomes 2, so the result can index a
// three-entry array.
int fieldIndex(int field)
{
    return field == 0 || field == 1 ? field : 2;
}

} // namespace

// The range test comes first because it keeps the index into kExtendedCounts between 0 and 10.
// Numbers in the unused rest of a block are refused: 1054 is a video effect, 1055 is not.
bool gfxIsExtendedType(int type)
{
    if (type < 1000 || type > 2099)
        return false;
    return (type - 1000) % 100 < kExtendedCounts[(type - 1000) / 100];
}

// Meaningful only for extended types. Division rounds toward zero, so 950 would give category 0 as
// well.
int gfxExtendedCategory(int type)
{
    return (type - 1000) / 100;
}

int gfxExtendedIndex(int type)
{
    return (type - 1000) % 100;
}

// Undoes the split made by the two functions above: category 8 and index 27 give 1827. Nothing is
// checked, so the result can be a number that gfxIsExtendedType refuses.
int gfxExtendedType(int category, int index)
{
    return 1000 + 100 * category + index;
}

// An unknown category has no types, so a loop up to this count simply does nothing.
int gfxExtendedCount(int category)
{
    return category >= 0 && category < kGfxCategoryCount ? kExtendedCounts[category] : 0;
}

// For extended types the section is the category. Everything else is sorted by the basic ranges 0
// to 9, 10 to 16 and above, so an unknown high number such as 1140 ends up in section 2.
int gfxSectionOf(int type)
{
    if (gfxIsExtendedType(type))
        return gfxExtendedCategory(type);
    if (type < 10)
        return 0;
    return type <= 16 ? 1 : 2;
}

QString gfxCategoryName(int category)
{
    return category >= 0 && category < kGfxCategoryCount ? tr(kCategoryNames[category]) : QString();
}

QString gfxSectionSourceName(int section)
{
    return section >= 0 && section < kGfxCategoryCount ? tr(kSectionSourceNames[section]) : QString();
}

// The checked way to a name: an unknown number gives an empty string instead of reaching the
// tables.
QString gfxTemplateName(int type)
{
    if (type >= 0 && type < kGfxBasicCount)
        return tr(kBasicTypes[type].name);
    return gfxIsExtendedType(type) ? gfxExtendedName(type) : QString();
}

// Expects a valid extended type, since the tables are mostly indexed without a check. Type 1212
// has category 2 and index 12, so design 2 and style 2, and is called "Bracket · Ocean".
QString gfxExtendedName(int type)
{
    const int category = gfxExtendedCategory(type);
    const int index = gfxExtendedIndex(type);
    const int d = index / 5;
    const int s = index % 5;
    // The five styles of a design take consecutive palettes, and five is less than seven, so none
    // repeats within a design. The next design starts three palettes further on.
    const QString palette = gfxPaletteName((3 * d + s) % kPaletteCount);
    switch (category) {
    case 0: return tr(kVideoEffectNames[index]);
    case 8: return joined(tr(kSports[d].name), tr(kSports[d].styles[s]));
    case 9: return joined(tr(kWindowNames[std::clamp(d, 0, 3)]), tr(kWindowStyles[s]));
    case 10: return joined(tr(kDonationNames[std::clamp(d, 0, 3)]), palette);
    case 7:
        if (d == 7)
            return joined(tr("Before the broadcast"), tr(kBeforeBroadcastStyles[s]));
        // Timer designs 0 to 6 are named like the other categories, by design and palette.
        [[fallthrough]];
    default: return joined(tr(kDesignNames[category][d]), palette);
    }
}

// The checked entry for both kinds of type. An empty result means that the type is unknown or has
// no such field.
QString gfxFieldLabel(int type, int field)
{
    if (type >= 0 && type < kGfxBasicCount) {
        const char *label = kBasicTypes[type].fields[fieldIndex(field)];
        return label ? tr(label) : QString();
    }
    return gfxIsExtendedType(type) ? gfxExtendedFieldLabel(type, field) : QString();
}

// Maps the field to 0 to 2 once, then picks among three labels by category and, where designs
// differ, by design or style. It expects a valid extended type.
QString gfxExtendedFieldLabel(int type, int field)
{
    const int f = fieldIndex(field);
    const int category = gfxExtendedCategory(type);
    const int d = gfxExtendedIndex(type) / 5;
    const int s = gfxExtendedIndex(type) % 5;
    // Holds the field index, so each case can list its three labels in field order. An empty
    // literal means no such field and gives an empty string without a translation lookup.
    auto pick = [f](const char *a, const char *b, const char *c) {
        const char *all[3] = {a, b, c};
        return *all[f] ? tr(all[f]) : QString();
    };
    switch (category) {
    case 1: return pick("Text", "Second line", "");
    case 2: return pick("Name", "Second line", "Tag (optional)");
    case 3: return pick("Running text (separate items with |)", "Label", "Right side (empty: the time)");
    case 4: return pick("Home team", "Away team", "Score");
    case 5:
        // Design 5 is the hashtag, which has no account or button; design 6, the notification,
        // uses its third field as a title.
        if (d == 5)
            return pick("Hashtag", "Caption", "");
        return pick("Account", "Message", d == 6 ? "Title" : "Button");
    case 6:
        switch (d) {
        // The author comes first here, whereas the basic Quote has the quote in field 0 and its
        // author in field 1.
        case 1: return pick("Author", "Quote", "Where it was said (optional)");
        case 2: return pick("Heading", "Points (separate with ;)", "Tag");
        case 3: return pick("Number", "Caption", "Tag");
        case 4: return pick("Heading", "Text", "Header");
        case 5:
        case 6: return pick("Heading", "Text", "");
        default: return pick("Heading", "Text", "Tag");
        }
    case 7:
        if (d == 7)
            return pick("Label", "Minutes to the start (mm:ss, for example 10:00)", "Line under it");
        // Only the progress bar (2) and the tab (6) offer a third field.
        return pick("Label", "Count down from (mm:ss; empty: counts up)", d == 2 || d == 6 ? "Note" : "");
    case 8: {
        const char *label = sportLabel(sportLabels(d, s), f);
        return *label ? tr(label) : QString();
    }
    case 9: return pick("Text", "Title of the video (optional)", "Button (optional)");
    case 10: return pick("Name", "Amount", "Message (optional)");
    // Also the normal result for video effects: category 0 has no case above because its designs
    // take no text.
    default: return QString();
    }
}

QStringList gfxMotionNames()
{
    QStringList names;
    for (const char *n : kMotionNames)
        names << tr(n);
    return names;
}

// Next-video types are the one exception; for any other number, even an unknown one, the answer is
// true.
bool gfxHasMotions(int type)
{
    return !gfxIsNextVideoType(type);
}

bool gfxIsNextVideoType(int type)
{
    return gfxIsExtendedType(type) && gfxExtendedCategory(type) == 9;
}

// Score, LIVE tag and corner label, the basic titles whose painters start from the top of the area
// instead of its bottom.
bool gfxIsCornerType(int type)
{
    return type >= 24 && type <= 26;
}

// Basketball is design 1 (indices 5 to 9), ice hockey and fights are designs 4 and 5 (20 to 29).
// All five styles of these count as counting down, even those without a clock.
bool gfxSportCountsDown(int type)
{
    if (!gfxIsExtendedType(type) || gfxExtendedCategory(type) != 8)
        return false;
    const int i = gfxExtendedIndex(type);
    return (i >= 5 && i <= 9) || (i >= 20 && i <= 29);
}

// Sections without a case of their own, 0 to 2, 6, 9 and 10, share the default.
double gfxBandHeight(int section)
{
    switch (section) {
    case 3: return 0.075;
    case 4: return 0.095;
    case 5: return 0.12;
    case 7: return 0.125;
    case 8: return 0.1;
    default: return 0.15;
    }
}

// An index outside the table takes the nearest end: -1 gives Ember and 99 gives Arctic.
QString gfxPaletteName(int index)
{
    return tr(kPalettes[std::clamp(index, 0, kPaletteCount - 1)].name);
}

// Limits the index in the same way as gfxPaletteName, so even an index out of range yields a name
// and colours that belong together.
GfxColors gfxPalette(int index)
{
    const Palette &p = kPalettes[std::clamp(index, 0, kPaletteCount - 1)];
    return {QColor(p.accent), QColor(p.color2)};
}

// Takes the design number, not the type or its index: for type 1827 that is 27 / 5 = 5, Fights.
// Values outside the table use the first or last sport.
GfxColors gfxSportColors(int design)
{
    const SportFamily &f = kSports[std::clamp(design, 0, int(std::size(kSports)) - 1)];
    return {QColor(f.accent), QColor(f.color2)};
}
