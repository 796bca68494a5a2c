/*
 * Turns a kind number into translated words: a kind's name, or the sample lines a new broadcast
 * graphic can start from. Two tables hold the kinds, and a kind's number is its position in its
 * table. Each broadcast row pairs a name with a small function that builds its text when asked,
 * through helpers that translate the phrases and join them with line breaks. Particle kinds have
 * names alone, under a translation context of their own. Names limit a bad number to the table,
 * while sample text comes back empty for one.
 */
#include "editor/ui/graphickinds.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace editor {

namespace {

// A slate without a length counts as a 30-second spot.
constexpr int kSlateSeconds = 30;

// Looks the text up at call time, so the words follow the translators installed at that moment.
// The context must be the one named in the QT_TRANSLATE_NOOP marks below; those marks leave the
// literal as it is and merely let the translation tools collect it. Under another context the
// lookup would miss and return the English source.
QString t(const char *text)
{
    return QCoreApplication::translate("editor::Broadcast", text);
}

// "Label: value" with both parts translated.
QString field(const char *label, const char *value)
{
    return t(label) + QStringLiteral(": ") + t(value);
}

// An empty part still takes a line of its own: an empty string followed by "JORV TV" gives "\nJORV
// TV". Samples can therefore leave a line blank without moving the later ones up.
QString lines(const QStringList &parts)
{
    return parts.join(QLatin1Char('\n'));
}

// Ticker items are set apart by a bullet with two spaces on each side.
QString bullet()
{
    return QStringLiteral("  \u2022  ");
}

// Both the clock number and the duration come from the same length, so they agree. For 45 seconds
// the first line ends in "/045" and the duration reads 45".
QString slate(int seconds, const QDate &today)
{
    // Zero and negative lengths fall back to the default, so 0 gives "030" in the clock number and
    // 30" as the duration.
    const int n = seconds < 1 ? kSlateSeconds : seconds;
    // The order of the lines is part of the sample. The clock number is padded with zeros to three
    // digits, which is a minimum width: 5 becomes "005", while 1200 keeps its four digits. An
    // invalid date leaves nothing after "Date: ".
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

QString personName()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "Name Surname"));
}

// The same phrase serves as sample text in the countdown leader, the colour bars, the title card
// and the credits; it is also the name of one kind.
QString programme()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "Programme title"));
}

// Closes both the news bumper and the segment title card.
QString afterBreak()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "After the break"));
}

// First line of the news opener and of the closer, which keeps the pair in step.
QString eveningNews()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "EVENING NEWS"));
}

// Used by the branding bug and the animated logo, so both show one channel name.
QString channel()
{
    return t(QT_TRANSLATE_NOOP("editor::Broadcast", "JORV TV"));
}

// What a sample may depend on.
struct Sample
{
    // Length of the graphic in seconds; read by the commercial slate alone, which replaces values
    // below 1.
    int seconds = 0;
    // Passed in rather than read from the clock inside a sample, so a caller can get the same text
    // on any day. The slate prints it in full, the credits just its year.
    QDate today;
};

// One broadcast kind: its name and how its sample words are made, by kind number.
struct BroadcastKind
{
    // Untranslated source text; broadcastKindName() translates it on each call.
    const char *name;
    // A plain function pointer, so the lambdas in the table can't capture anything: whatever a
    // sample depends on has to arrive through Sample.
    QString (*sample)(const Sample &);
};

// The position of a row is its kind number, from 0 for "News opener" to 23 for "On-air countdown".
// Inserting, removing or reordering rows changes what existing numbers mean, so a new kind belongs
// at the end. The rows hold literals and function pointers; no translation happens while the table
// is set up.
const BroadcastKind kBroadcastKinds[] = {
    {QT_TRANSLATE_NOOP("editor::Broadcast", "News opener"),
     [](const Sample &) {
         // Two lines: the shared heading, then the subtitle.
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
         // The ticker items share the third line, set apart by the bullet, so the banner stays at
         // three lines however many items it gets.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "BREAKING NEWS")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "The headline of the story goes here")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "More news in the ticker")) + bullet()
                           + t(QT_TRANSLATE_NOOP("editor::Broadcast", "Another line of news"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Name strap (lower third)"),
     [](const Sample &) {
         // The name comes first and the role second.
         return lines({personName(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "Role, organisation"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "LIVE and place bug"),
     [](const Sample &) {
         // The time is a fixed sample, not the current one, and stays outside translation.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "LIVE")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "YEREVAN")), QStringLiteral("19:05")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "News ticker"),
     [](const Sample &) {
         // Two lines in all: the label, then the three items in one line with a bullet between
         // neighbours.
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
         // Each side's name is followed by its own score, giving five lines with the clock text
         // last. Scores and clock are literals, the same in every language.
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
         // The dash is added outside the translated name, so the name can be shared with the other
         // samples.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "The words someone said, as they said them.")),
                       QStringLiteral("\u2014 ") + personName()});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Programme title"),
     [](const Sample &) {
         return lines({programme(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "Episode or subject"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Placeholder (story slug)"),
     [](const Sample &) {
         // The second line is a fixed code that is not translated.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "STORY")), QStringLiteral("PKG")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Weather map"),
     [](const Sample &) {
         // After the two heading lines comes one line per town. field() joins town and weather,
         // and the figures are added after it: "Yerevan: sunny 24/12". Translators thus get the
         // words without the numbers.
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
         // The four shares add up to 100: 42.5 + 31.2 + 14.8 + 11.5. Change them together to keep
         // the sample believable.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "ELECTION RESULTS")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Counted")) + QStringLiteral(": 64%"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Party A")) + QStringLiteral(": 42.5"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Party B")) + QStringLiteral(": 31.2"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Party C")) + QStringLiteral(": 14.8"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Others")) + QStringLiteral(": 11.5")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Markets and rates"),
     [](const Sample &) {
         // Each rate line has the value, its change, then a bar and five figures separated by
         // spaces. The last figure repeats the value in front: 387.40 ends its row with 387.4, and
         // 82.6 with 82.6. Keep the two equal when editing a line.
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
         // A heading and three headlines, one per line.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "HEADLINES")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "The first headline of the hour")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "The second story in a few words")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "And the third one to close"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Full-screen graphic"),
     [](const Sample &) {
         // The figures agree with each other: spending 2.7 less revenue 2.4 leaves the deficit of
         // 0.3.
         return lines({t(QT_TRANSLATE_NOOP("editor::Broadcast", "IN NUMBERS")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "The year's budget")),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Revenue")) + QStringLiteral(": 2.4"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Spending")) + QStringLiteral(": 2.7"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "Deficit")) + QStringLiteral(": 0.3"),
                       t(QT_TRANSLATE_NOOP("editor::Broadcast", "New schools")) + QStringLiteral(": 42")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Channel branding bug"),
     [](const Sample &) {
         // The word before the time is translated, the time itself is fixed.
         return lines({channel(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "clock")) + QStringLiteral(" 19:00")});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "Animated logo"),
     [](const Sample &) {
         // No logo picture: the painter draws a monogram.
         return lines({QString(), channel(), t(QT_TRANSLATE_NOOP("editor::Broadcast", "News that matters"))});
     }},
    {QT_TRANSLATE_NOOP("editor::Broadcast", "End credits"),
     [](const Sample &s) {
         // Put before the programme title and "Thanks", the two headings of the credits, and kept
         // out of the translated text so that a translation can't lose it.
         const QString heading = QStringLiteral("# ");
         // Empty strings become blank lines between the blocks: title, roles, thanks and the year.
         // The year is taken from the date passed in, so for a day in 2031 the last line is "©
         // 2031".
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
// Counted from the table, so a new row widens the limits of the name and sample lookups by itself.
constexpr int kBroadcastKindCount = int(std::size(kBroadcastKinds));

} // namespace

// Valid kind numbers run from 0 to one less than this.
int broadcastKindCount()
{
    return kBroadcastKindCount;
}

QString broadcastKindName(int kind)
{
    // A number outside the table takes the nearest end: -1 gives "News opener" and 99 gives
    // "On-air countdown".
    return t(kBroadcastKinds[std::clamp(kind, 0, kBroadcastKindCount - 1)].name);
}

QString broadcastSampleText(int kind, int seconds)
{
    // Uses the computer's local date, so the slate and the credits can differ from one day to the
    // next. Use the overload with a date where the text must be repeatable.
    return broadcastSampleText(kind, seconds, QDate::currentDate());
}

QString broadcastSampleText(int kind, int seconds, const QDate &today)
{
    // Unlike the name lookup, a bad number is not limited here: it yields an empty string instead
    // of another kind's words.
    if (kind < 0 || kind >= kBroadcastKindCount)
        return {};
    // The braces fill Sample in the order of its fields, length first and date second. Kind 8 with
    // 45 seconds thus reaches slate() with 45.
    return kBroadcastKinds[kind].sample({seconds, today});
}

namespace {

// The index is what projects store, from 0 for "Snow" to 17 for "Fountain", so the order must stay
// and new kinds go at the end.
const char *const kParticleKinds[] = {
    QT_TRANSLATE_NOOP("editor::Particles", "Snow"),      QT_TRANSLATE_NOOP("editor::Particles", "Rain"),
    QT_TRANSLATE_NOOP("editor::Particles", "Sparks"),    QT_TRANSLATE_NOOP("editor::Particles", "Confetti"),
    QT_TRANSLATE_NOOP("editor::Particles", "Fire"),      QT_TRANSLATE_NOOP("editor::Particles", "Smoke"),
    QT_TRANSLATE_NOOP("editor::Particles", "Bubbles"),   QT_TRANSLATE_NOOP("editor::Particles", "Stars"),
    QT_TRANSLATE_NOOP("editor::Particles", "Dust"),      QT_TRANSLATE_NOOP("editor::Particles", "Magic"),
    QT_TRANSLATE_NOOP("editor::Particles", "Fireflies"), QT_TRANSLATE_NOOP("editor::Particles", "Embers"),
    QT_TRANSLATE_NOOP("editor::Particles", "Petals"),    QT_TRANSLATE_NOOP("editor::Particles", "Hearts"),
    QT_TRANSLATE_NOOP("editor::Particles", "Leaves"),    QT_TRANSLATE_NOOP("editor::Particles", "Bokeh"),
    QT_TRANSLATE_NOOP("editor::Particles", "Explosion"), QT_TRANSLATE_NOOP("editor::Particles", "Fountain"),
};

} // namespace

int particleKindCount()
{
    // Taken from the table's size, so it follows the rows added to it.
    return int(std::size(kParticleKinds));
}

QString particleKindName(int kind)
{
    // Looked up under the particle context, which is why t() can't be used here. The number is
    // limited like a broadcast kind: -1 gives "Snow", 40 gives "Fountain".
    return QCoreApplication::translate("editor::Particles",
                                       kParticleKinds[std::clamp(kind, 0, particleKindCount() - 1)]);
}

} // namespace editor
