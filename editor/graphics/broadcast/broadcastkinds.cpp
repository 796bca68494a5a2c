/*
 * Answers questions about a broadcast graphic from its kind number: its name, sample words,
 * accent, default length, group and hint. The answers sit in two constant tables indexed by that
 * number, kBroadcastKinds and kLooks, and a look's group is in turn an index into kGroups. Texts
 * rest in the tables as source strings marked for translation and go through t() when asked for,
 * so they follow the language in force at the call. The tables do not change, so the functions
 * need no order of calls. A kind outside them is clamped, sent to the last group or answered with
 * an empty string, depending on the function.
 */
#include "editor/graphics/broadcast/broadcastkinds.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace editor {

namespace {

// A slate without a length counts as a 30-second spot.
constexpr int kSlateSeconds = 30;

// Looks the text up in the context that the QT_TRANSLATE_NOOP marks name. The two must stay the
// same: with another context here the lookup would find nothing and Qt would hand back the English
// source text.
QString t(const char *text)
{
    return QCoreApplication::translate("editor::Broadcast", text);
}

// "Label: value" with both parts translated.
QString field(const char *label, const char *value)
{
    // The colon and space stay outside the translated words, so the "Label: value" form is the
    // same in each language.
    return t(label) + QStringLiteral(": ") + t(value);
}

QString lines(const QStringList &parts)
{
    return parts.join(QLatin1Char('\n'));
}

// Ticker items are set apart by a bullet with two spaces on each side.
QString bullet()
{
    return QStringLiteral("  \u2022  ");
}

QString slate(int seconds, const QDate &today)
{
    // Zero and negative lengths fall back as well. Both the clock line and the duration line use
    // n, so they agree on the length.
    const int n = seconds < 1 ? kSlateSeconds : seconds;
    // The clock number is padded to at least three digits, the duration is not: 5 seconds gives
    // 005 and 5", while 1000 seconds stays 1000 in both. The day and month of the date are padded
    // to two digits.
    return lines(
        {t(QT_TRANSLATE_NOOP("editor::Broadcast", "Clock")) + QStringLiteral(": JORV/0001/")
             + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')),
         field(QT_TRANSLATE_NOOP("editor::Broadcast", "Title"),
               QT_TRANSLATE_NOOP("editor::Broadcast", "Spring campaign")),
         field(QT_TRANSLATE_NOOP("editor::Broadcast", "Client"), QT_TRANSLATE_NOOP("editor::Broadcast", "Client name")),
         field(QT_TRANSLATE_NOOP("editor::Broadcast", "Agency"), QT_TRANSLATE_NOOP("editor::Broadcast", "Agency name")),
         t(QT_TRANSLATE_NOOP("editor::Broadcast", "Duration")) + QStringLiteral(": %1\"").arg(n),
         field(QT_TRANSLATE_NOOP("editor::Broadcast", "Audio"),
               QT_TRANSLATE_NOOP("editor::Broadcast", "Stereo, -23 LUFS")),
         t(QT_TRANSLATE_NOOP("editor::Broadcast", "Date")) + QStringLiteral(": ")
             + today.toString(QStringLiteral("dd.MM.yyyy"))});
}

// Shared by the name strap, the quote card and four roles of the end credits, so a change here
// shows in all of them.
QString personName()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "Name Surname"));
}

// The source text equals the name of the "Programme title" kind. As the context is the same too,
// the two share one translation and cannot be worded apart without changing one of the source
// texts.
QString programme()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "Programme title"));
}

QString afterBreak()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "After the break"));
}

QString eveningNews()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "EVENING NEWS"));
}

QString channel()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "JORV TV"));
}

// What a sample may depend on.
struct Sample
{
    // Whole seconds, read by the slate sample alone; below 1 means no length is known. It comes
    // before the date because broadcastSampleText fills this struct by position.
    int seconds = 0;
    // Passed in, not read from the system clock inside a sample, so a caller with a fixed date
    // gets the same words each time.
    QDate today;
};

// One broadcast kind: its name and how its sample words are made, by kind number.
struct KindRow
{
    // Source text; broadcastKindName translates it.
    const char *name;
    // A plain function pointer, so the lambdas in the table must capture nothing. Whatever a
    // sample needs has to come in through Sample.
    QString (*sample)(const Sample &);
};

// The position of a row is its kind number, which clips store. New kinds therefore go at the end:
// a row put in the middle would shift the later ones and turn stored clips into other kinds. The
// same row of kLooks must describe the same kind.
const KindRow kBroadcastKinds[] = {
    {QT_TRANSLATE_NOOP("editor::Broadcast", "News opener"),
     [](const Sample &) {
         return lines({eveningNews(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "Main stories of the day"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "News closer"),
     [](const Sample &) {
         return lines({eveningNews(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "Thank you for watching")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Tomorrow at 19:00"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "News bumper"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "COMING UP")), afterBreak()});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Breaking news banner"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "BREAKING NEWS")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "The headline of the story goes here")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "More news in the ticker")) + bullet()
                           + t(QT_TRANSLATE_NOOP("editor::Broadcast", "Another line of news"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Name strap (lower third)"),
     [](const Sample &) {
         return lines({personName(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "Role, organisation"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "LIVE and place bug"),
     [](const Sample &) {
         // The time is fixed text, not the current time, so the sample does not change from one
         // call to the next.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "LIVE")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "YEREVAN")), QStringLiteral("19:05")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "News ticker"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "NEWS")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "First line of news")) + bullet()
                           + t(QT_TRANSLATE_NOOP("editor::Broadcast", "Second line of news")) + bullet()
                           + t(QT_TRANSLATE_NOOP("editor::Broadcast", "Third line of news"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Countdown leader"), [](const Sample &) { return programme(); }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Commercial slate (clock)"),
     [](const Sample &s) { return slate(s.seconds, s.today); }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Sports score bug"),
     [](const Sample &) {
         // The order is fixed by the hint: team, score, team, score, clock. The leading ">" is
         // what makes the clock run on from 00:00; without it the text would stand still.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "HOME")), QStringLiteral("0"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "AWAY")), QStringLiteral("0"),
                       QStringLiteral(">00:00")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Segment title card"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "NEXT")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Segment title")), afterBreak()});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Colour bars (EBU)"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "JORV EDITOR")), programme()});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Quote card"),
     [](const Sample &) {
         // The dash is joined on outside the translation, so the name stays the shared text that
         // personName() looks up.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "The words someone said, as they said them.")),
                       QStringLiteral("\u2014 ") + personName()});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Programme title"),
     [](const Sample &) {
         return lines({programme(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "Episode or subject"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Placeholder (story slug)"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "STORY")), QStringLiteral("PKG")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Weather map"),
     [](const Sample &) {
         return lines(
             {t(QT_TRANSLATE_NOOP("editor::Broadcast", "WEATHER")),
              t(QT_TRANSLATE_NOOP("editor::Broadcast", "Tomorrow")),
              field(QT_TRANSLATE_NOOP("editor::Broadcast", "Yerevan"), QT_TRANSLATE_NOOP("editor::Broadcast", "sunny"))
                  + QStringLiteral(" 24/12"),
              field(QT_TRANSLATE_NOOP("editor::Broadcast", "Gyumri"),
                    QT_TRANSLATE_NOOP("editor::Broadcast", "partly cloudy"))
                  + QStringLiteral(" 19/8"),
              field(QT_TRANSLATE_NOOP("editor::Broadcast", "Vanadzor"), QT_TRANSLATE_NOOP("editor::Broadcast", "rain"))
                  + QStringLiteral(" 16/9"),
              field(QT_TRANSLATE_NOOP("editor::Broadcast", "Sevan"), QT_TRANSLATE_NOOP("editor::Broadcast", "storm"))
                  + QStringLiteral(" 14/6")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Election results"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "ELECTION RESULTS")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Counted")) + QStringLiteral(": 64%"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Party A")) + QStringLiteral(": 42.5"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Party B")) + QStringLiteral(": 31.2"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Party C")) + QStringLiteral(": 14.8"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Others")) + QStringLiteral(": 11.5")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Markets and rates"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "MARKETS")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Today")) + QStringLiteral(", 18:00"),
                       QStringLiteral("USD/AMD: 387.40 +0.3% | 385 386.2 385.6 386.9 387.4"),
                       QStringLiteral("EUR/AMD: 419.10 -0.2% | 421 420.4 420.8 419.6 419.1"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Gold"))
                           + QStringLiteral(": 2380 +1.1% | 2350 2356 2349 2368 2380"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Oil (Brent)"))
                           + QStringLiteral(": 82.6 -0.8% | 83.4 83.1 83.3 82.9 82.6")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Animated headlines"),
     [](const Sample &) {
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "HEADLINES")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "The first headline of the hour")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "The second story in a few words")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "And the third one to close"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Full-screen graphic"),
     [](const Sample &) {
         // The figures agree with each other: 2.7 spent less 2.4 taken in leaves the deficit of
         // 0.3. Changing one means changing another.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "IN NUMBERS")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "The year's budget")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Revenue")) + QStringLiteral(": 2.4"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Spending")) + QStringLiteral(": 2.7"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Deficit")) + QStringLiteral(": 0.3"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "New schools")) + QStringLiteral(": 42")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Channel branding bug"),
     [](const Sample &) {
         // The word "clock" is translated, so its translation has to be one that brandingClock
         // recognises for the sample clock to run. It is a separate source text from the slate's
         // "Clock".
         return lines({channel(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "clock")) + QStringLiteral(" 19:00")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Animated logo"),
     [](const Sample &) {
         // No logo picture: the painter draws a monogram.
         return lines({QString(), channel(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "News that matters"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "End credits"),
     [](const Sample &s) {
         // Marks a heading line. It is kept out of the translated texts, so a translation cannot
         // drop it.
         const QString heading = QStringLiteral("# ");
         // The empty strings become blank lines, which the credits show as space. The last line
         // takes its year from the date passed in.
         return lines({heading + programme(), QString(),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Director")) + QStringLiteral(": ") + personName(),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Editor")) + QStringLiteral(": ") + personName(),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Camera")) + QStringLiteral(": ") + personName(),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Sound")) + QStringLiteral(": ") + personName(),
                       QString(), heading + t(QT_TRANSLATE_NOOP("editor::Broadcast", "Thanks")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Everyone who helped")), QString(),
                       QStringLiteral("\u00a9 %1").arg(s.today.year())});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "On-air countdown"),
     [](const Sample &) { return t(QT_TRANSLATE_NOOP("editor::Broadcast", "LIVE IN")); }},
};
// An int, so that it compares with a kind without mixing signed and unsigned numbers. It follows
// the table, now 24 rows.
constexpr int kBroadcastKindCount = int(std::size(kBroadcastKinds));

// What the clip does not carry: accent, default length, whether the kind
// covers the picture, its group and the hint of its lines (by kind number).
struct KindLook
{
    QColor accent;
    // The default length only; a sample gets its length from the caller and does not read this.
    double seconds;
    bool fullFrame;
    // An index into kGroups. The compiler does not check it, and broadcastGroupName answers a
    // wrong one with an empty string.
    int group;
    // Source text; broadcastHint translates it.
    const char *hint;
};

// One row per kind number, in the order of kBroadcastKinds. The inner braces are red, green and
// blue from 0 to 255; alpha is left out, which QColor takes as opaque.
const KindLook kLooks[] = {
    {{200, 30, 40},
     6,
     true,
     0,
     QT_TRANSLATE_NOOP("editor::Broadcast", "Line 1: the programme's name. Line 2: under it.")},
    {{200, 30, 40},
     6,
     true,
     0,
     QT_TRANSLATE_NOOP("editor::Broadcast", "Line 1: the programme's name. Lines 2 and 3: under it.")},
    {{200, 30, 40}, 4, false, 0, QT_TRANSLATE_NOOP("editor::Broadcast", "Line 1: the big words. Line 2: under them.")},
    {{210, 20, 30},
     10,
     false,
     1,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Line 1: the label. Line 2: the headline. Line 3: the ticker crawling under it.")},
    {{245, 166, 35}, 6, false, 1, QT_TRANSLATE_NOOP("editor::Broadcast", "Line 1: the name. Line 2: who they are.")},
    {{220, 30, 40},
     10,
     false,
     1,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Line 1: LIVE (or empty). Line 2: the place. Line 3: the time (or empty).")},
    {{30, 90, 200},
     20,
     false,
     2,
     QT_TRANSLATE_NOOP("editor::Broadcast", "Line 1: the label. Line 2: the words that crawl.")},
    {{245, 166, 35},
     10,
     true,
     3,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Counts down the seconds left, flashes the 2-pop frame two seconds before the end, then black. "
                       "Line 1: a title in the corner.")},
    {{245, 166, 35},
     10,
     true,
     3,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "One field a line, as \"Label: value\". The big number counts the seconds to the commercial.")},
    {{30, 110, 220},
     30,
     false,
     1,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Lines 1\u20134: home team, its score, away team, its score. Line 5: the clock; \">12:30\" runs "
                       "it on from 12:30.")},
    {{245, 166, 35},
     5,
     false,
     0,
     QT_TRANSLATE_NOOP("editor::Broadcast", "Line 1: the small label. Line 2: the segment's title. Line 3: under it.")},
    {{255, 255, 255},
     30,
     true,
     6,
     QT_TRANSLATE_NOOP(
         "editor::Broadcast",
         "EBU 100/0/75/0 bars. The lines become the ident under them. No tone: put a 1 kHz tone on an audio track.")},
    {{245, 166, 35}, 8, false, 4, QT_TRANSLATE_NOOP("editor::Broadcast", "Line 1: the quote. Line 2: who said it.")},
    {{245, 166, 35}, 6, false, 0, QT_TRANSLATE_NOOP("editor::Broadcast", "Line 1: the title. Line 2: under it.")},
    {{245, 166, 35},
     10,
     true,
     6,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Stands where a story's pictures will go: overwrite it with them. Line 1: the slug. Line 2: its "
                       "kind. Line 3: a note.")},
    {{30, 140, 230},
     10,
     true,
     4,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Line 1: the title. Line 2: under it. Then a city a line: \"City: sky high/low\", the sky in "
                       "words (sunny, partly cloudy, cloudy, rain, snow, storm, fog). Up to 8 cities.")},
    {{200, 30, 40},
     10,
     true,
     4,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Line 1: the title. Line 2: under it. Then a party a line: \"Name: 42.5\"; add a colour as "
                       "#RRGGBB. The bars count up and the leader is marked.")},
    {{20, 160, 110},
     12,
     true,
     4,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Line 1: the title. Line 2: under it. Then a row a line: \"Name: value change%\"; after \"|\" "
                       "the day's values draw its line. The rows also crawl at the bottom.")},
    {{210, 20, 30},
     12,
     false,
     2,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Line 1: the label. Then one headline a line; they share the clip's length.")},
    {{245, 166, 35},
     10,
     true,
     4,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Line 1: the title. Line 2: under it. Then up to 8 points, one a line; \"Label: figure\" shows "
                       "the figure big.")},
    {{245, 166, 35},
     30,
     false,
     1,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Line 1: the channel's name. Line 2: under it; \"clock 19:00\" runs a clock from 19:00. Line 3: "
                       "the path of a logo picture (PNG with transparency), or empty for a monogram.")},
    {{245, 166, 35},
     4,
     true,
     0,
     QT_TRANSLATE_NOOP(
         "editor::Broadcast",
         "Line 1: the path of a logo picture (empty: a monogram of the name). Line 2: the name. Line 3: the slogan.")},
    {{245, 166, 35},
     20,
     true,
     5,
     QT_TRANSLATE_NOOP("editor::Broadcast",
                       "Rolls up over the clip's length. \"# Heading\", \"Role: Name\" in two columns, a name alone, "
                       "an empty line for space. Make the clip longer for slower credits.")},
    {{220, 30, 40},
     30,
     false,
     3,
     QT_TRANSLATE_NOOP(
         "editor::Broadcast",
         "Line 1: the words above. Line 2: the time to count from as mm:ss or h:mm:ss (empty: the clip's length).")},
};
// Catches a kind added to one table only. It compares just the counts, so two rows swapped in one
// table still compile and give those kinds each other's look.
static_assert(std::size(kLooks) == std::size(kBroadcastKinds), "one look per kind");

// The order is what the group numbers in kLooks refer to. "Technical" must stay last, because
// broadcastGroup sends unknown kinds to the last entry.
const char *const kGroups[] = {
    QT_TRANSLATE_NOOP("editor::Broadcast", "Openers and closers"),
    QT_TRANSLATE_NOOP("editor::Broadcast", "Name straps and corner graphics"),
    QT_TRANSLATE_NOOP("editor::Broadcast", "Tickers and headlines"),
    QT_TRANSLATE_NOOP("editor::Broadcast", "Countdowns and clocks"),
    QT_TRANSLATE_NOOP("editor::Broadcast", "Information graphics"),
    QT_TRANSLATE_NOOP("editor::Broadcast", "Credits"),
    QT_TRANSLATE_NOOP("editor::Broadcast", "Technical"),
};
constexpr int kGroupCount = int(std::size(kGroups));

// Used where an answer has no empty form, such as a colour or a length. Negative kinds read row 0
// and kinds past the end read the last row: 99 becomes 23.
int clampKind(int kind)
{
    return std::clamp(kind, 0, kBroadcastKindCount - 1);
}

} // namespace

int broadcastKindCount()
{
    return kBroadcastKindCount;
}

QString broadcastKindName(int kind)
{
    // Same limits as clampKind: -1 gives the name of kind 0 and 24 that of kind 23.
    return t(kBroadcastKinds[std::clamp(kind, 0, kBroadcastKindCount - 1)].name);
}

QString broadcastSampleText(int kind, int seconds)
{
    // The date is read anew at each call, so a sample made after midnight carries the new day.
    return broadcastSampleText(kind, seconds, QDate::currentDate());
}

QString broadcastSampleText(int kind, int seconds, const QDate &today)
{
    // Unlike the name, the sample of an unknown kind is not borrowed from a neighbouring row. The
    // check also keeps the index below inside the table.
    if (kind < 0 || kind >= kBroadcastKindCount)
        return {};
    return kBroadcastKinds[kind].sample({seconds, today});
}

QColor broadcastAccent(int kind)
{
    return kLooks[clampKind(kind)].accent;
}

double broadcastSeconds(int kind)
{
    return kLooks[clampKind(kind)].seconds;
}

bool broadcastFullFrame(int kind)
{
    return kLooks[clampKind(kind)].fullFrame;
}

int broadcastGroup(int kind)
{
    // Not clamped like the look values: clamping would put a kind past the end among the
    // countdowns, the group of kind 23, instead of the technical ones.
    if (kind < 0 || kind >= kBroadcastKindCount)
        return kGroupCount - 1;
    return kLooks[kind].group;
}

int broadcastGroupCount()
{
    return kGroupCount;
}

QString broadcastGroupName(int group)
{
    // Valid groups are 0 to 6, so a loop up to broadcastGroupCount() meets only names from the
    // table.
    if (group < 0 || group >= kGroupCount)
        return {};
    return t(kGroups[group]);
}

QString broadcastHint(int kind)
{
    // An empty hint tells the caller that the kind is unknown; clamping would explain the lines of
    // another kind.
    if (kind < 0 || kind >= kBroadcastKindCount)
        return {};
    return t(kLooks[kind].hint);
}

} // namespace editor
