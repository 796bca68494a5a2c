/*
 * Builds graphics items with sample content for their type and converts them to and from JSON.
 * defaults() fills basic types from the kBasic table and hands extended ones to
 * applyExtendedDefaults, which splits the type's index into design d and style s and, for sports,
 * goes on to sportTexts. fromJsonObject starts from those defaults and lays the stored values over
 * them, so the type has to be read before anything else. toJsonObject leaves out some fields at
 * their neutral value, and the reader's fallbacks must match those omissions.
 */
#include "studio/engine/gfx/gfxitem.h"

#include "studio/engine/gfx/gfxcatalogue.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString tr(const char *text)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP marks of the tables, or the lookup
    // finds nothing. Tables hold source text and it is translated here, at the call, so an item
    // carries the language active when it was made.
    return QCoreApplication::translate("Gfx", text);
}

QString as(const char *text)
{
    return QString::fromUtf8(text);
}

// One row of sample content for a basic type. A null text becomes an empty string, and red
// replaces the item's accent with kRed.
struct BasicDefaults
{
    int type;
    const char *t1;
    const char *t2;
    const char *t3;
    bool red;
};

// Texts of these types are never translated.
bool asIs(int type, int field)
{
    // Mirrors the kBasic texts that lack a translation mark, such as "@yourchannel" for type 21,
    // field 1, and "0 : 0" for type 24, field 3. The fields count from 1. A change of mark in the
    // table needs the same change here.
    return (type == 10 && field == 1) || (type == 21 && (field == 1 || field == 3))
        || (type == 24 && field == 3) || (type == 25 && field == 1);
}

// Found by the type in the first column, not by position, so rows may stand in any order. Types
// below 10 have no row.
constexpr BasicDefaults kBasic[] = {
    {10, "LIVE", nullptr, nullptr, true},
    {11, QT_TRANSLATE_NOOP("Gfx", "BREAKING NEWS"), QT_TRANSLATE_NOOP("Gfx", "Details in a moment"), nullptr, true},
    {12, QT_TRANSLATE_NOOP("Gfx", "GOAL!"), nullptr, nullptr, false},
    {13, QT_TRANSLATE_NOOP("Gfx", "STARTING IN"), nullptr, nullptr, false},
    {14, QT_TRANSLATE_NOOP("Gfx", "SPECIAL REPORT"), QT_TRANSLATE_NOOP("Gfx", "Tonight at 21:00"), nullptr, false},
    {15, QT_TRANSLATE_NOOP("Gfx", "BIG ANNOUNCEMENT"), nullptr, nullptr, false},
    {16, QT_TRANSLATE_NOOP("Gfx", "CONGRATULATIONS!"), nullptr, nullptr, false},
    {17, QT_TRANSLATE_NOOP("Gfx", "Name Surname"), QT_TRANSLATE_NOOP("Gfx", "Position, organisation"), nullptr, false},
    {18, QT_TRANSLATE_NOOP("Gfx", "The main news of the hour"), QT_TRANSLATE_NOOP("Gfx", "More details follow"),
     QT_TRANSLATE_NOOP("Gfx", "BREAKING"), true},
    {19, QT_TRANSLATE_NOOP("Gfx", "Name Surname"), QT_TRANSLATE_NOOP("Gfx", "Position, organisation"), nullptr, false},
    {20, QT_TRANSLATE_NOOP("Gfx", "Name Surname"), QT_TRANSLATE_NOOP("Gfx", "Position, organisation"), nullptr, false},
    {21, "@yourchannel", QT_TRANSLATE_NOOP("Gfx", "Follow us"), "@", false},
    {22, QT_TRANSLATE_NOOP("Gfx", "Yerevan, Armenia"), nullptr, nullptr, false},
    {23, QT_TRANSLATE_NOOP("Gfx", "Write the quote here."), QT_TRANSLATE_NOOP("Gfx", "Author"), nullptr, false},
    {24, QT_TRANSLATE_NOOP("Gfx", "HOME"), QT_TRANSLATE_NOOP("Gfx", "AWAY"), "0 : 0", false},
    {25, "LIVE", QT_TRANSLATE_NOOP("Gfx", "Yerevan"), nullptr, true},
    {26, QT_TRANSLATE_NOOP("Gfx", "EXCLUSIVE"), QT_TRANSLATE_NOOP("Gfx", "Only on our channel"), nullptr, false},
};

const QColor kRed(204, 24, 36);

QString text(int type, int field, const char *t)
{
    // Checked before either conversion, so an unused field never reaches the translator.
    if (!t)
        return QString();
    return asIs(type, field) ? as(t) : tr(t);
}

// Sport sample texts: t = translated, a = as is, "t+a" = translated head and as-is tail.
struct SportTexts
{
    const char *t1;
    // When set, text1 is the kTeams entry of the sport and t1 is not read; those rows leave t1
    // null.
    bool t1Teams;
    const char *t2;
    bool t2AsIs;
    // Has no flag of its own: sportTexts decides by the letters in it whether to translate.
    const char *t3;
    // Keeps clock times and set scores out of the translated string, so translators see "2nd half"
    // and not "2nd half | 67:12".
    const char *t3Tail; // appended as is
};

// Indexed by sport in the same order as the rows of kSport; the two must be reordered together. "
// | " parts the two sides.
constexpr const char *kTeams[10] = {"ARARAT | PYUNIK", "URARTU | AVAN", "SARGSYAN* | PETROSYAN",
    "ARMENIA | GEORGIA", "YEREVAN | GYUMRI", "HAKOBYAN | GRIGORYAN", "ARONIAN | MELKUMYAN", "ARMENIA | GEORGIA",
    "NAVI | VITALITY", "AVETISYAN* | KARAPETYAN"};

// Rows are parted by " | " and cells by ";". The six cells must line up with the heading in t3, as
// in "Team;P;W;D;L;Pts". Four sports share this table.
constexpr const char *kClubTable = "Ararat;12;9;2;1;29 | Pyunik;12;8;2;2;26 | Urartu;12;7;3;2;24 | Noah;12;6;3;3;21 | Van;12;4;2;6;14";

// First index the sport d, second the style s, so the position ties a text to its type: extended
// index 17 is d = 3, s = 2, the player card with "Points 18 | Blocks 4 | Aces 2" and number "7".
// Moving a row or an entry gives other types its texts.
constexpr SportTexts kSport[10][5] = {
    {{nullptr, true, "2 | 1", true, QT_TRANSLATE_NOOP("Gfx", "2nd half"), " | 67:12"},
     {nullptr, true, "2 | 1", true, QT_TRANSLATE_NOOP("Gfx", "Full time"), nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Name Surname"), false, QT_TRANSLATE_NOOP("Gfx", "Goal 34' | 3 goals this season"), false, "10", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "League table"), false, kClubTable, true, QT_TRANSLATE_NOOP("Gfx", "Team;P;W;D;L;Pts"), nullptr},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Possession %;58;42 | Shots;14;9 | On target;6;3 | Corners;7;4 | Fouls;11;13"), false, QT_TRANSLATE_NOOP("Gfx", "Statistics"), nullptr}},
    {{nullptr, true, "86 | 79", true, "Q4 | 02:45 | 14", nullptr},
     {nullptr, true, "102 | 95", true, QT_TRANSLATE_NOOP("Gfx", "Final"), " | 28-22, 24-25, 26-24, 24-24"},
     {QT_TRANSLATE_NOOP("Gfx", "Name Surname"), false, "24 PTS | 9 REB | 7 AST | 3 STL", true, "23", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Standings"), false, kClubTable, true, QT_TRANSLATE_NOOP("Gfx", "Team;G;W;D;L;Pts"), nullptr},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Points;86;79 | Rebounds;41;36 | Assists;22;17 | Turnovers;9;14"), false, QT_TRANSLATE_NOOP("Gfx", "Statistics"), nullptr}},
    {{nullptr, true, "6 4 30 | 3 5 15", true, nullptr, nullptr},
     {nullptr, true, "2 | 1", true, QT_TRANSLATE_NOOP("Gfx", "Match result"), " | 6-4, 3-6, 7-5"},
     {QT_TRANSLATE_NOOP("Gfx", "Name Surname"), false, QT_TRANSLATE_NOOP("Gfx", "Ranking 12 | Aces 9 | 1st serve 68%"), false, "ARM", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Results"), false, "Sargsyan 6:4 Petrosyan | Avagyan 7:5 Mkrtchyan | Harutyunyan 6:3 Ghazaryan", true, QT_TRANSLATE_NOOP("Gfx", "Quarter-finals"), nullptr},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Aces;9;5 | Double faults;2;4 | 1st serve %;68;61 | Winners;31;24"), false, QT_TRANSLATE_NOOP("Gfx", "Statistics"), nullptr}},
    {{nullptr, true, "2 18 | 1 15", true, QT_TRANSLATE_NOOP("Gfx", "Set 4"), nullptr},
     {nullptr, true, "3 | 1", true, QT_TRANSLATE_NOOP("Gfx", "Match result"), " | 25-21, 22-25, 25-19, 25-23"},
     {QT_TRANSLATE_NOOP("Gfx", "Name Surname"), false, QT_TRANSLATE_NOOP("Gfx", "Points 18 | Blocks 4 | Aces 2"), false, "7", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Standings"), false, kClubTable, true, QT_TRANSLATE_NOOP("Gfx", "Team;G;W;D;L;Pts"), nullptr},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Attacks;52;44 | Blocks;11;7 | Aces;6;3 | Errors;18;22"), false, QT_TRANSLATE_NOOP("Gfx", "Statistics"), nullptr}},
    {{nullptr, true, "3 | 2", true, QT_TRANSLATE_NOOP("Gfx", "3rd period"), " | 12:40"},
     {nullptr, true, "4 | 2", true, QT_TRANSLATE_NOOP("Gfx", "Final"), " | 1-0, 2-1, 1-1"},
     {QT_TRANSLATE_NOOP("Gfx", "Name Surname"), false, QT_TRANSLATE_NOOP("Gfx", "Goal 12:40 | Assist: Name"), false, "19", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Standings"), false, kClubTable, true, QT_TRANSLATE_NOOP("Gfx", "Team;G;W;D;L;Pts"), nullptr},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Shots;31;24 | Hits;18;22 | Faceoffs won;29;26 | Penalty minutes;6;10"), false, QT_TRANSLATE_NOOP("Gfx", "Statistics"), nullptr}},
    {{nullptr, true, nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Round 3"), " | 02:14"},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Age;28;31 | Height;183 cm;180 cm | Reach;188 cm;185 cm | Record;21-1;18-3"), false, QT_TRANSLATE_NOOP("Gfx", "Main event"), nullptr},
     {"HAKOBYAN", false, QT_TRANSLATE_NOOP("Gfx", "by knockout, round 3"), false, QT_TRANSLATE_NOOP("Gfx", "Winner"), nullptr},
     {nullptr, true, "5 1 | 2 0", true, QT_TRANSLATE_NOOP("Gfx", "Period 2"), " | 01:35"},
     {QT_TRANSLATE_NOOP("Gfx", "Judges' cards"), false, "Judge 1;29;28 | Judge 2;30;27 | Judge 3;28;29", true, QT_TRANSLATE_NOOP("Gfx", "Judge;Red;Blue"), nullptr}},
    {{QT_TRANSLATE_NOOP("Gfx", "100 m final"), false, "Petrosyan;9.79 | Sargsyan;9.81 | Avagyan;9.84 | Grigoryan;9.86 | Hakobyan;9.88", true, QT_TRANSLATE_NOOP("Gfx", "Athlete;Time"), nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Medal table"), false, "Armenia;5;3;2;10 | Georgia;4;4;1;9 | Greece;2;5;3;10 | Cyprus;1;2;4;7", true, QT_TRANSLATE_NOOP("Gfx", "Country;G;S;B;All"), nullptr},
     {nullptr, true, "1 0 1 | 0 1 0", true, "04:12 | 03:57", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Results of the day"), false, "Ararat 2:1 Pyunik | Urartu 0:0 Alashkert | Noah 3:2 Van", true, QT_TRANSLATE_NOOP("Gfx", "Round 12"), nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Coming up"), false, "Ararat 19:00 Pyunik | Urartu 21:00 Noah | Van 18:30 Alashkert", true, QT_TRANSLATE_NOOP("Gfx", "Saturday"), nullptr}},
    {{nullptr, true, "24 | 22", true, QT_TRANSLATE_NOOP("Gfx", "2nd half"), " | 48:31"},
     {nullptr, true, "28 | 25", true, QT_TRANSLATE_NOOP("Gfx", "Full time"), nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Name Surname"), false, QT_TRANSLATE_NOOP("Gfx", "7 goals | 9 shots | 2 assists"), false, "11", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Standings"), false, "Armenia;6;5;0;1;10 | Georgia;6;4;1;1;9 | Greece;6;2;1;3;5 | Cyprus;6;0;0;6;0", true, QT_TRANSLATE_NOOP("Gfx", "Team;G;W;D;L;Pts"), nullptr},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Goals;28;25 | Shots;46;41 | Saves;14;11 | 7 m throws;5;3 | 2-minute suspensions;2;4"), false, QT_TRANSLATE_NOOP("Gfx", "Statistics"), nullptr}},
    {{nullptr, true, "1 13 | 1 9", true, QT_TRANSLATE_NOOP("Gfx", "Map 3"), nullptr},
     {nullptr, true, "2 | 1", true, QT_TRANSLATE_NOOP("Gfx", "Grand final"), " | 13-9, 11-13, 13-7"},
     {QT_TRANSLATE_NOOP("Gfx", "Name Surname"), false, "K 24 | D 15 | A 6 | ADR 98", true, "TEAM", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Group table"), false, "NAVI;3;3;0;9 | Vitality;3;2;1;6 | G2;3;1;2;3 | FaZe;3;0;3;0", true, QT_TRANSLATE_NOOP("Gfx", "Team;M;W;L;Pts"), nullptr},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Kills;87;74 | Headshot %;52;47 | First kills;14;10 | Clutches;3;1"), false, QT_TRANSLATE_NOOP("Gfx", "Statistics"), nullptr}},
    {{nullptr, true, "2 7 | 1 5", true, nullptr, nullptr},
     {nullptr, true, "3 | 1", true, QT_TRANSLATE_NOOP("Gfx", "Match result"), " | 11-7, 9-11, 11-6, 11-8"},
     {QT_TRANSLATE_NOOP("Gfx", "Name Surname"), false, QT_TRANSLATE_NOOP("Gfx", "Ranking 15 | Points won 62%"), false, "ARM", nullptr},
     {QT_TRANSLATE_NOOP("Gfx", "Results"), false, "Avetisyan 3:1 Karapetyan | Mnatsakanyan 3:2 Baghdasaryan | Poghosyan 3:0 Vardanyan", true, QT_TRANSLATE_NOOP("Gfx", "Semi-finals"), nullptr},
     {nullptr, true, QT_TRANSLATE_NOOP("Gfx", "Points won;44;37 | Serve points;24;18 | Longest run;6;4"), false, QT_TRANSLATE_NOOP("Gfx", "Statistics"), nullptr}},
};

// Expects d from 0 to 9 and s from 0 to 4; the table is read without a bounds check. All three
// texts are overwritten.
void sportTexts(GfxItem &item, int d, int s)
{
    const SportTexts &t = kSport[d][s];
    // The one sample name in t1 that carries no translation mark, so it must bypass tr.
    const bool fightWinner = d == 5 && s == 2;
    item.text1 = t.t1Teams ? as(kTeams[d]) : (fightWinner ? as(t.t1) : (t.t1 ? tr(t.t1) : QString()));
    item.text2 = t.t2 ? (t.t2AsIs ? as(t.t2) : tr(t.t2)) : QString();
    // Sample numbers and codes (no small letters) are never translated.
    const bool headIsAsIs = t.t3 && !QString::fromUtf8(t.t3).contains(QRegularExpression(QStringLiteral("[a-z]")));
    // "Q4 | 02:45 | 14" and "ARM" have no small letters and stay as written; "Full time" goes to
    // the translator.
    item.text3 = t.t3 ? (headIsAsIs ? as(t.t3) : tr(t.t3)) : QString();
    if (t.t3Tail)
        item.text3 += as(t.t3Tail);
    // These two results need a second translated part, which the as-is tail cannot hold. Football
    // ends up with "Full time | Half time 1:0".
    if (s == 1 && (d == 0 || d == 7))
        item.text3 += QStringLiteral(" | ") + (d == 0 ? tr("Half time 1:0") : tr("Half time 14:12"));
}

int runningTextCap(int type)
{
    // Only extended category 3, whose first text is a row of headlines, gets the longer limit. The
    // extended test comes first so that the category is asked only of an extended type.
    return gfxIsExtendedType(type) && gfxExtendedCategory(type) == 3 ? GfxItem::kMaxRunningText : GfxItem::kMaxText;
}

} // namespace

// Expects type to hold an extended type already. Replaces texts, colours and duration; the clock
// is reset only for sports, and logos and motions are left alone.
void GfxItem::applyExtendedDefaults()
{
    const int category = gfxExtendedCategory(type);
    // Five styles to a design: index 17 gives d = 3 and s = 2.
    const int d = gfxExtendedIndex(type) / 5;
    const int s = gfxExtendedIndex(type) % 5;
    // The five styles of one design get five different palettes out of seven, and the next design
    // starts three further on. For d = 3, s = 2 the number is 11 % 7 = 4.
    const GfxColors palette = gfxPalette((3 * d + s) % 7);
    accent = palette.accent;
    color2 = palette.color2;
    // Cleared up front so that the cases below set only the texts they use.
    text1.clear();
    text2.clear();
    text3.clear();
    durationMs = 4000;
    switch (category) {
    case 1: {
        static constexpr const char *texts[7][2] = {
            {QT_TRANSLATE_NOOP("Gfx", "TONIGHT"), QT_TRANSLATE_NOOP("Gfx", "The big interview")},
            {QT_TRANSLATE_NOOP("Gfx", "WINNER!"), QT_TRANSLATE_NOOP("Gfx", "And the prize goes to")},
            {QT_TRANSLATE_NOOP("Gfx", "NEXT UP"), QT_TRANSLATE_NOOP("Gfx", "After the break")},
            {QT_TRANSLATE_NOOP("Gfx", "WELCOME"), QT_TRANSLATE_NOOP("Gfx", "to the show")},
            {QT_TRANSLATE_NOOP("Gfx", "HIGHLIGHTS"), QT_TRANSLATE_NOOP("Gfx", "The best moments")},
            {QT_TRANSLATE_NOOP("Gfx", "EXCLUSIVE"), QT_TRANSLATE_NOOP("Gfx", "Only on our channel")},
            {QT_TRANSLATE_NOOP("Gfx", "STAY TUNED"), QT_TRANSLATE_NOOP("Gfx", "We will be right back")}};
        // The table has seven rows, so this category relies on d staying within 0 to 6.
        text1 = tr(texts[d][0]);
        text2 = tr(texts[d][1]);
        break;
    }
    case 2:
        text1 = tr("Name Surname");
        text2 = tr("Position, organisation");
        if (d == 5)
            text3 = tr("GUEST");
        break;
    case 3:
        // A single translated string holds all headlines; a translation has to keep the " | "
        // between them.
        text1 = tr("The first headline of the hour | Weather: sunny, up to 24 degrees | Next: the evening news at 21:00");
        text2 = d == 6 ? tr("MARKETS") : tr("NEWS");
        break;
    case 4:
        text1 = tr("HOME");
        text2 = tr("AWAY");
        text3 = as("2 : 1");
        break;
    case 5:
        if (d == 5) {
            text1 = as("#yourshow");
            text2 = tr("Share your thoughts with us");
        } else {
            text1 = as("@yourchannel");
            text2 = tr("Follow us for more");
            text3 = d == 6 ? tr("New post") : tr("Subscribe");
        }
        break;
    case 6:
        // Design 1 turns the roles round: text1 is the author and text2 the quote. In design 2,
        // text2 is a list with its items parted by semicolons.
        if (d == 1) {
            text1 = tr("Author");
            text2 = tr("Write the quote here, a sentence or two.");
            text3 = tr("Interview, 2026");
        } else if (d == 2) {
            text1 = tr("In this programme");
            text2 = tr("The main news; The guest of the day; Sport; The weather");
            text3 = tr("TODAY");
        } else if (d == 3) {
            text1 = as("87%");
            text2 = tr("of viewers watch the news every day");
            text3 = tr("SURVEY");
        } else {
            text1 = tr("Headline");
            text2 = tr("A few words about the topic, in one or two short sentences.");
            text3 = tr("TOPIC");
        }
        break;
    case 7:
        // The countdown length travels as text in text2, ten minutes for design 7 and five for the
        // others. It is not translated.
        if (d == 7) {
            text1 = tr("THE BROADCAST STARTS IN");
            text2 = as("10:00");
            text3 = tr("Stay with us");
        } else {
            text1 = d == 6 ? tr("BREAK") : tr("STARTS IN");
            text2 = as("05:00");
            if (d == 2 || d == 6)
                text3 = tr("Back after the break");
        }
        break;
    case 8: {
        // Sports have their own colours, which replace the palette chosen above.
        const GfxColors sport = gfxSportColors(d);
        accent = sport.accent;
        color2 = sport.color2;
        // Zero is the neutral clock state: toJsonObject leaves both clock fields out, and reading
        // gives zero again.
        clockStartMs = 0;
        clockBaseSec = 0;
        sportTexts(*this, d, s);
        break;
    }
    case 9:
        text1 = as("NEXT VIDEO");
        if (d == 3)
            text3 = as("SUBSCRIBE");
        break;
    case 10:
        text1 = tr("Viewer name");
        text2 = as("$5.00");
        text3 = tr("Thank you for the stream!");
        // The one category that departs from the 4000 ms set above.
        durationMs = 8000;
        break;
    // An unlisted category keeps its palette colours and empty texts.
    default:
        break;
    }
}

// Works for any number: what is not an extended type is clamped into the basic range, so -3 gives
// type 0.
GfxItem GfxItem::defaults(int type)
{
    GfxItem item;
    if (gfxIsExtendedType(type)) {
        // Must be set before the call, which takes category, design and style from it.
        item.type = type;
        item.applyExtendedDefaults();
        return item;
    }
    item.type = std::clamp(type, 0, kGfxBasicCount - 1);
    // Removes the texts a new item may start with, so a type without a row in kBasic has these two
    // empty.
    item.text1.clear();
    item.text2.clear();
    for (const BasicDefaults &d : kBasic) {
        if (d.type != item.type)
            continue;
        item.text1 = text(d.type, 1, d.t1);
        item.text2 = text(d.type, 2, d.t2);
        item.text3 = text(d.type, 3, d.t3);
        if (d.red)
            item.accent = kRed;
    }
    if (item.type == 13)
        item.durationMs = 5000;
    return item;
}

// Builds a usable item from incomplete or out-of-range data: missing keys fall back, texts are cut
// to length and numbers are clamped.
GfxItem GfxItem::fromJsonObject(const QJsonObject &o)
{
    // Read first because the defaults and the text limit depend on it. A missing or non-numeric
    // style gives type 17, the name and position title.
    GfxItem item = defaults(o.value(QLatin1String("style")).toInt(17));
    const int cap = runningTextCap(item.type);
    auto readText = [&o](const char *key, QString &into, int limit) {
        const QLatin1String k(key);
        // Tests for the key, not for content: a missing key keeps the sample text, while a stored
        // empty string clears it. A value that is not a string also reads as empty.
        if (o.contains(k))
            into = o.value(k).toString().left(limit);
    };
    // Only the first text gets the type's own limit; the other two have the common one.
    readText("t1", item.text1, cap);
    readText("t2", item.text2, kMaxText);
    readText("t3", item.text3, kMaxText);
    auto readColor = [&o](const char *key, QColor &into) {
        const QString name = o.value(QLatin1String(key)).toString();
        // A missing or malformed colour fails this test and leaves the type's default in place.
        if (QColor::isValidColorName(name))
            into = QColor::fromString(name);
    };
    readColor("accent", item.accent);
    readColor("color2", item.color2);
    // The type's own duration is the fallback, so a missing value gives 5000 ms for type 13 and
    // 8000 for category 10, subject to the same limits.
    item.durationMs = std::clamp(o.value(QLatin1String("ms")).toInt(item.durationMs), kMinDurationMs, kMaxDurationMs);
    const double cs = o.value(QLatin1String("cs")).toDouble(0);
    // Converting a double outside the qint64 range is undefined in C++, so the value is limited to
    // 9.0e18, just under the maximum of about 9.22e18, before the cast. A value that is not finite
    // becomes 0.
    item.clockStartMs = std::isfinite(cs) ? qint64(std::trunc(std::clamp(cs, -9.0e18, 9.0e18))) : 0;
    item.clockBaseSec = o.value(QLatin1String("cb")).toInt(0);
    // Logos fall back to empty strings, not to the defaults, which is why the writer may omit
    // empty ones.
    item.homeLogo = o.value(QLatin1String("l1")).toString();
    item.awayLogo = o.value(QLatin1String("l2")).toString();
    // A number beyond the known motions becomes the last one, a negative one becomes 0.
    item.entrance = std::clamp(o.value(QLatin1String("ai")).toInt(0), 0, kGfxMotionCount - 1);
    item.exit = std::clamp(o.value(QLatin1String("ao")).toInt(0), 0, kGfxMotionCount - 1);
    return item;
}

GfxItem GfxItem::fromJson(const QString &json)
{
    // Text that does not parse, or whose top level is not an object, yields an empty object and so
    // the defaults of type 17; the caller gets no error.
    return fromJsonObject(QJsonDocument::fromJson(json.toUtf8()).object());
}

QJsonObject GfxItem::toJsonObject() const
{
    QJsonObject o;
    o.insert(QLatin1String("style"), type);
    // Texts are written even when empty. Left out, a cleared text would come back as the type's
    // sample text.
    o.insert(QLatin1String("t1"), text1);
    o.insert(QLatin1String("t2"), text2);
    o.insert(QLatin1String("t3"), text3);
    // name() gives #rrggbb, so an alpha value in the colour is not stored.
    o.insert(QLatin1String("accent"), accent.name());
    o.insert(QLatin1String("color2"), color2.name());
    o.insert(QLatin1String("ms"), durationMs);
    // Zero may be left out because fromJsonObject reads a missing motion as 0; the same holds for
    // the exit and the clock base.
    if (entrance != 0)
        o.insert(QLatin1String("ai"), entrance);
    if (exit != 0)
        o.insert(QLatin1String("ao"), exit);
    // JSON numbers are doubles, exact for whole numbers up to 2^53; present-day millisecond times
    // are near 2^41. Zero and negative starts are not written and read back as 0.
    if (clockStartMs > 0)
        o.insert(QLatin1String("cs"), double(clockStartMs));
    if (clockBaseSec != 0)
        o.insert(QLatin1String("cb"), clockBaseSec);
    if (!homeLogo.isEmpty())
        o.insert(QLatin1String("l1"), homeLogo);
    if (!awayLogo.isEmpty())
        o.insert(QLatin1String("l2"), awayLogo);
    return o;
}

QString GfxItem::toJson() const
{
    // Compact form puts the whole item on one line, with line breaks inside texts escaped.
    return QString::fromUtf8(QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact));
}
