/*
 * Checks the broadcast side of the editor at 25 frames a second: timecodes, rundown files and
 * timing, programme templates, the drawn graphics, and the designer's templates and sections.
 * Every check ends in checkLine, which prints a line and counts into one shared failures total
 * that decides the return value. The stages of broadcastTest run in a fixed order, because later
 * ones use the projects and files that earlier ones made. The cut rundown, for instance, is laid
 * out, shortened and given an on-air time before it is written as CSV and as a project. The small
 * helpers ahead of it build sample input, or reduce a picture to a number that a check can
 * compare.
 */
#include "editor/selftest/broadcasttest.h"

#include "editor/app/batchmodes.h"
#include "editor/graphics/broadcast/broadcastdraw.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/designertemplate.h"
#include "editor/graphics/broadcast/programmetemplates.h"
#include "editor/graphics/broadcast/rundown.h"
#include "editor/graphics/broadcast/rundownfiles.h"
#include "editor/model/document.h"
#include "editor/selftest/modefolder.h"
#include "editor/selftest/walkthrough.h"
#include "editor/model/parsetimecode.h"
#include "editor/ui/library/broadcastdesigner.h"
#include "editor/ui/monitors/aspectguides.h"
#include "editor/ui/timeline/speedramp.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>

namespace editor {

namespace {

// Every expected frame count below assumes this rate: 1:30 is 90 * 25 = 2250 frames. Changing it
// means working out those numbers again.
constexpr int kFps = 25;
// These are positions in the list of broadcast kinds, the same numbers that fx->overlay holds and
// that the loops up to broadcastKindCount() run through. If the kinds are reordered, these must
// follow, or the checks below draw a different graphic from the one their label names.
constexpr int kNameStrap = 4;
constexpr int kLeader = 7;
constexpr int kElectionResults = 16;
constexpr int kEndCredits = 22;
constexpr int kOnAirCountdown = 23;

// One check: what it is called, what it does first and what must hold.
struct Check
{
    // The label is built together with the list, before any check has run, so it cannot show a
    // result. The two functions run later and see their captured variables as they are by then.
    QString label;
    // May be left empty when the check needs no preparation.
    std::function<void()> setUp;
    // Must be set: runChecks calls it without testing it, and an empty std::function throws when
    // called.
    std::function<bool()> holds;
};

// Runs strictly in list order, each setUp just before its own holds. Checks may therefore build on
// what an earlier setUp changed through a captured reference, and moving an entry can change the
// result of those after it. A failed check does not stop the rest.
void runChecks(int &failures, const QList<Check> &checks)
{
    for (const Check &c : checks) {
        if (c.setUp)
            c.setUp();
        checkLine(failures, c.holds(), c.label);
    }
}

// Sets the frame rate before anything is added, so that layouts and timings made in the project
// count in the same frames as the expected values.
Project freshProject()
{
    Project project;
    project.fps = kFps;
    return project;
}

// True only when the file opened and took every byte. The QFile closes as the function returns, so
// a reader called next, as in writeBytes(...) && readRundownFile(...), finds the complete file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Three stories of 1:30, 0:45 and a bare 60 seconds: 2250 + 1125 + 1500 = 4875 frames, the total
// that the layout check expects. The second title holds a semicolon inside quotes, so a reader
// that splits on every semicolon would shift its columns. The UTF-8 byte order mark goes in as raw
// bytes because toUtf8() adds none.
QByteArray sampleCsv()
{
    const QStringList lines{
        QStringLiteral("№;Сюжет;Тип;Хрон;Примечание"),
        QStringLiteral("1;Пожар в центре;PKG;1:30;Архив"),
        QStringLiteral("2;\"Погода; завтра\";LIVE;0:45;"),
        QStringLiteral("3;Спорт;VO;60;"),
    };
    return QByteArray("\xEF\xBB\xBF") + (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The durations are counts in units of 1/objTB seconds, so at 25 they equal frames. The second
// story mixes both duration elements, itemEdDur 750 in one item and objDur 250 in the other, and
// should come to 1000.
QByteArray sampleMos()
{
    return QByteArrayLiteral("<mos><mosID>jorv</mosID><roCreate><roID>R1</roID><roSlug>Evening News</roSlug>"
                             "<roEdStart>2026-11-11T19:00:00</roEdStart>"
                             "<story><storyID>S1</storyID><storySlug>Fire</storySlug>"
                             "<item><itemID>1</itemID><objDur>2250</objDur><objTB>25</objTB></item></story>"
                             "<story><storyID>S2</storyID><storySlug>Weather</storySlug>"
                             "<item><itemID>1</itemID><itemEdDur>750</itemEdDur><objTB>25</objTB></item>"
                             "<item><itemID>2</itemID><objDur>250</objDur><objTB>25</objTB></item></story>"
                             "</roCreate></mos>");
}

// An index beyond the list stands for an empty item.
RundownItem item(const Rundown &rundown, int i)
{
    return rundown.items.value(i);
}

// As with item, an index past the end gives a default StoryTiming rather than a crash, so a
// missing story shows up as a failed comparison.
StoryTiming row(const RundownTimings &timing, int i)
{
    return timing.stories.value(i);
}

// Brightness from 0 to 255. The weights add up to 32, so white gives 255 * 32 / 32 = 255. Alpha
// plays no part: a fully transparent pixel reads as 0, just like black, so a check that needs real
// black must test qAlpha as well.
int grey(QRgb c)
{
    return (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32;
}

// The fill is needed because a new QImage holds uninitialised pixels, which would count as drawn
// and make comparisons between pictures random.
QImage transparentPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

// A clip that belongs to no project and has no media set; it carries just the length, kind and
// text for drawBroadcast.
Clip broadcastClip(int kind, qint64 length, const QString &text = QString())
{
    Clip clip;
    clip.length = length;
    clip.fx->overlay = kind;
    clip.fx->text = text;
    return clip;
}

// Counts pixels that are not fully transparent on a grid of every sixth pixel both ways. A 480 x
// 270 picture gives 80 * 45 = 3600 samples, so thin shapes can fall between them.
int drawnSamples(const QImage &picture)
{
    int drawn = 0;
    for (int y = 0; y < picture.height(); y += 6)
        for (int x = 0; x < picture.width(); x += 6)
            drawn += qAlpha(picture.pixel(x, y)) > 0;
    return drawn;
}

// Looks at every third pixel both ways and stops at the first one above the level. Transparent
// pixels read as 0, so an empty picture is never brighter than a level of 0 or more.
bool anyBrighterThan(const QImage &picture, int level)
{
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            if (grey(picture.pixel(x, y)) > level)
                return true;
    return false;
}

// The programme built into a fresh project, with its timing.
struct Programme
{
    Project project = freshProject();
    RundownTimings timing;
};

// The timing is taken once, right after the template is added. It does not follow later changes to
// the project, so a caller that edits must call rundownTimings again.
Programme buildProgramme(int index, const QString &name, int spotSeconds)
{
    Programme p;
    addProgrammeFromTemplate(p.project, index, name, spotSeconds, true);
    p.timing = rundownTimings(p.project);
    return p;
}

// The overlay number alone does not decide: the clip's media must also exist and come from the
// broadcast generator. The null test has to come first, as mediaById can return no media for a
// clip.
int nameStrapsWaiting(const Project &project)
{
    int straps = 0;
    for (const Clip &clip : project.clips) {
        const Media *media = project.mediaById(clip.media);
        straps += media && media->generator == QLatin1String("broadcast") && clip.fx->overlay == kNameStrap;
    }
    return straps;
}

// The sizes are compared first because std::equal here takes no end for b and would read past a
// shorter list.
bool sameTemplates(const QList<DesignerTemplate> &a, const QList<DesignerTemplate> &b)
{
    // Templates read from a file are never built in, like the ones written.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

// Draws one frame of a graphic into a quarter-size picture, 480 x 270 for 1920 x 1080, hence the
// scale of 0.25. The clip length is cut down to whole frames, but the time may fall between two:
// 19.9 seconds is passed on as frame 497.5. The picture starts transparent on each call, so two
// results can be compared directly.
QImage drawTestGraphic(int kind, const QString &text, double seconds, double time)
{
    QImage picture = transparentPicture(480, 270);
    drawBroadcast(picture, broadcastClip(kind, qint64(std::floor(kFps * seconds)), text), kFps * time, kFps, 0.25);
    return picture;
}

// Returns 0 when every check held and 1 otherwise, not the number of failures. adjustRundown, when
// given, changes the CSV rundown after it is read and before the checks and layouts use it, so the
// change reaches everything derived from that rundown.
int broadcastTest(const QString &folder, const std::function<void(Rundown &)> &adjustRundown)
{
    int failures = 0;
    // Names every file that the function writes into the folder. A new output file belongs in this
    // list too.
    const QStringList ownFiles{QStringLiteral("rundown.csv"), QStringLiteral("ro.xml"), QStringLiteral("out.csv"),
                               QStringLiteral("broadcast-templates.json"), QStringLiteral("graphics.jorvedit")};
    // Without a prepared folder none of the checks run, and the result is already a failure.
    if (!prepareModeFolder(folder, ownFiles, failures)) {
        printLine(QStringLiteral("%1 broadcast checks failed").arg(failures));
        return 1;
    }
    const QDir dir(folder);
    // The current position matters for relative input: "+10" from 100 gives 110, and "-1:00" takes
    // one second, 25 frames, off 100 and gives 75. A refused text gives -1.
    const auto tc = [](const char *text, qint64 current = 0) {
        return parseTimecode(QString::fromUtf8(text), kFps, current);
    };
    // The same text means different things to the two parsers. As a timecode "10:00" is seconds
    // and frames, 250 frames; as a rundown length "1:30" is minutes and seconds, 2250 frames.
    const auto length = [](const char *text) { return parseRundownLength(QString::fromUtf8(text), kFps); };

    // In the first entry 62 seconds and 3 frames make 62 * 25 + 3 = 1553. Half frames round up:
    // 2.5 seconds is 62.5 frames and must give 63.
    runChecks(failures,
              {
                  {QStringLiteral("HH:MM:SS:FF"), {}, [&] { return tc("00:01:02:03") == 1553; }},
                  {QStringLiteral("digits read from the right: 1500 is 15 seconds"),
                   {},
                   [&] { return tc("1500") == 375; }},
                  {QStringLiteral("10:00 is ten seconds"), {}, [&] { return tc("10:00") == 250; }},
                  {QStringLiteral("other separators"), {}, [&] { return tc("1;02.03") == 1553; }},
                  {QStringLiteral("+ and - move from where it is"),
                   {},
                   [&] { return tc("+10", 100) == 110 && tc("-1:00", 100) == 75; }},
                  {QStringLiteral("frames and seconds"), {}, [&] { return tc("250f") == 250 && tc("2.5s") == 63; }},
                  {QStringLiteral("nonsense is refused"), {}, [&] { return tc("abc") == -1 && tc("1:2:3:4:5") == -1; }},
                  {QStringLiteral("rundown lengths: M:SS, 1'30\", seconds, H:MM:SS"),
                   {},
                   [&] {
                       return length("1:30") == 2250 && length("1'30\"") == 2250 && length("45") == 1125
                           && length("1:00:00") == 90000;
                   }},
                  {QStringLiteral("lengths shown as M:SS with a sign"),
                   {},
                   [] {
                       return formatDuration(2250, kFps) == QLatin1String("1:30")
                           && formatDuration(-125, kFps) == QLatin1String("-0:05")
                           && formatDuration(75, kFps, true) == QLatin1String("+0:03");
                   }},
              });

    // The rundowns read from the sample files.
    Project csvProject = freshProject();
    QString error;
    const QString csvPath = dir.filePath(QStringLiteral("rundown.csv"));
    const bool csvRead = writeBytes(csvPath, sampleCsv()) && readRundownFile(csvPath, kFps, csvProject.rundown, error);
    // Has to run before csvProject is copied into cut and perStory, otherwise the layouts would be
    // made from the unchanged rundown.
    if (adjustRundown)
        adjustRundown(csvProject.rundown);
    // A reference, not a copy: it shows the rundown with any adjustment. The layouts below work on
    // copies of the project, so csv stays as it was read.
    const Rundown &csv = csvProject.rundown;
    Rundown mos;
    const QString mosPath = dir.filePath(QStringLiteral("ro.xml"));
    const bool mosRead = writeBytes(mosPath, sampleMos()) && readRundownFile(mosPath, kFps, mos, error);

    // The rundown laid out as one sequence, timed before and after a cut.
    Project cut = csvProject;
    // Filled by the setUp functions in the list below and read by the checks after them. timing is
    // a snapshot and is taken again after the cut.
    int laidOut = 0;
    RundownTimings timing;
    runChecks(
        failures,
        {
            {QStringLiteral("a CSV rundown reads three stories"), {}, [&] { return csvRead && csv.items.size() == 3; }},
            {QStringLiteral("names (with quotes), lengths, types and notes in their columns"),
             {},
             [&] {
                 return item(csv, 1).slug == QStringLiteral("Погода; завтра") && item(csv, 0).planned == 2250
                     && item(csv, 2).planned == 1500 && item(csv, 0).notes == QStringLiteral("Архив")
                     && item(csv, 1).kind == QLatin1String("LIVE");
             }},
            {QStringLiteral("a MOS running order reads its title, on-air time and stories"),
             {},
             [&] {
                 return mosRead && mos.items.size() == 2 && mos.title == QLatin1String("Evening News")
                     && mos.onAir == QLatin1String("19:00:00");
             }},
            {QStringLiteral("MOS item durations add up per story"),
             {},
             [&] { return item(mos, 0).planned == 2250 && item(mos, 1).planned == 1000; }},
            {QStringLiteral("Build: one sequence, a marker per story, Out at the total"),
             [&] {
                 // Laying out in one sequence must return the id of the sequence now open. Out
                 // lands on 2250 + 1125 + 1500 = 4875.
                 laidOut = layOutRundown(cut, false);
                 timing = rundownTimings(cut);
             },
             [&] { return laidOut == cut.sequenceId && cut.markers.size() == 3 && cut.markOut == 4875; }},
            {QStringLiteral("edited lengths come from the segments"),
             {},
             [&] {
                 return timing.stories.size() == 3 && row(timing, 0).edited == 2250 && row(timing, 2).edited == 1500
                     && timing.usedTotal == timing.target;
             }},
            {QStringLiteral("front and back timing"),
             {},
             [&] { return row(timing, 1).start == 2250 && row(timing, 2).backTime + 1500 == timing.target; }},
            {QStringLiteral("cutting a story shows it under, and back-time moves"),
             [&] {
                 // Takes 250 frames out of the first story, which drops from 2250 to 2000. The
                 // target stays 4875 while 4625 are used. The back-time of the first story is the
                 // latest start that still ends on time: 4875 - 4625 = 250.
                 cut.removeRange(125, 375);
                 timing = rundownTimings(cut);
             },
             [&] {
                 return row(timing, 0).edited == 2000 && timing.target == timing.usedTotal + 250
                     && row(timing, 0).backTime == 250;
             }},
            {QStringLiteral("the on-air clock of each story"), [&] { cut.rundown.onAir = QStringLiteral("19:00:00"); },
             [&] { return rundownClock(cut.rundown, row(timing, 2).start, kFps) == QLatin1String("19:02:05"); }},
        });

    // The CSV writer, one sequence per story and the project file.
    const QString outPath = dir.filePath(QStringLiteral("out.csv"));
    bool written = false;
    // Starts from csvProject, since cut has already been laid out as one sequence and shortened.
    Project perStory = csvProject;
    Project reread = freshProject();
    runChecks(failures,
              {
                  {QStringLiteral("the rundown is written as CSV"),
                   [&] { written = writeRundownCsv(outPath, cut, error); }, [&] { return written; }},
                  {QStringLiteral("with the on-air times, over/under and edited lengths"),
                   {},
                   [&] {
                       QFile file(outPath);
                       const QString text =
                           file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
                       // These texts come from the state that cut was left in: the third story on
                       // air at 19:02:05, the first one 250 frames short (-0:10) and edited to
                       // 2000 frames (1:20).
                       return text.contains(QLatin1String("19:02:05")) && text.contains(QLatin1String("-0:10"))
                           && text.contains(QLatin1String("1:20"));
                   }},
                  {QStringLiteral("a sequence for each story, timed by its own length"),
                   [&] { layOutRundown(perStory, true); },
                   [&] { return perStory.sequences.size() == 3 && row(rundownTimings(perStory), 1).edited == 1125; }},
                  {QStringLiteral("the rundown is kept in the project file"),
                   {},
                   [&] {
                       // A full round trip: the document is written, read into another project,
                       // and the rundowns compared, including the on-air time set earlier.
                       return readProjectDocument(cut.writeDocument(), reread, error) && reread.rundown == cut.rundown;
                   }},
              });

    // The programme templates.
    int newsIndex = -1;
    int spotIndex = -1;
    const int templates = programmeTemplateCount();
    // The news package is found by its exact name. For the commercial the last template marked as
    // a spot wins, as each match replaces the one before.
    for (int i = 0; i < templates; ++i) {
        if (programmeTemplateName(i) == QLatin1String("News package"))
            newsIndex = i;
        if (programmeTemplateIsSpot(i))
            spotIndex = i;
    }
    checkLine(failures, templates >= 11 && newsIndex >= 0 && spotIndex >= 0,
              QStringLiteral("eleven programme templates"));
    const Programme news = buildProgramme(std::max(newsIndex, 0), QStringLiteral("Fire"), 0);
    runChecks(failures,
              {
                  {QStringLiteral("news package: 1:30 in seven parts, each with a marker and a planned length"),
                   {},
                   [&] {
                       const Project &p = news.project;
                       return newsIndex >= 0 && p.sequenceName == QLatin1String("Fire") && p.markers.size() == 7
                           && p.markOut == 2250 && p.rundown.items.size() == 7
                           && news.timing.usedTotal == news.timing.target;
                   }},
                  {QStringLiteral("name straps wait on the graphics track"),
                   {},
                   [&] { return nameStrapsWaiting(news.project) == 3; }},
              });
    // Stops at the first template that fails and prints its name; one passing line covers them
    // all. Each must have markers, parts that add up exactly to the target, and an Out after its
    // In.
    bool everyTemplate = true;
    for (int i = 0; i < templates && everyTemplate; ++i) {
        const Programme p = buildProgramme(i, QString(), 30);
        everyTemplate = !p.project.markers.isEmpty() && p.timing.usedTotal == p.timing.target
            && p.project.markOut > p.project.markIn;
        if (!everyTemplate)
            checkLine(failures, false, QStringLiteral("template ") + programmeTemplateName(i));
    }
    if (everyTemplate)
        checkLine(failures, true, QStringLiteral("every template lays out its parts on time"));
    const Programme spot = buildProgramme(std::max(spotIndex, 0), QStringLiteral("Spring"), 30);
    const QList<Segment> segments = sequenceSegments(news.project, news.project.sequenceId);
    const Segment second = segments.value(1);
    // A copy, because segmentToSequence changes the project it is given, while news is const and
    // is still read by other checks.
    Project copied = news.project;
    int copiedId = 0;
    runChecks(failures,
              {
                  {QStringLiteral("commercial: the clock first, In and Out exactly 30 seconds"),
                   {},
                   [&] {
                       // The clock takes the first 250 frames, 10 seconds, and lies outside In and
                       // Out. Between them are 1000 - 250 = 750 frames, exactly the 30 seconds
                       // asked for.
                       return spotIndex >= 0 && spot.project.markIn == 250 && spot.project.markOut == 1000
                           && spot.timing.target == 750;
                   }},
                  {QStringLiteral("segments run from marker to marker"),
                   {},
                   [&] { return segments.size() == 7 && second.start == 375 && second.end - second.start == 300; }},
                  {QStringLiteral("a segment copied into a sequence of its own"),
                   [&] { copiedId = segmentToSequence(copied, second.start, second.end, second.name); },
                   [&] {
                       // The new sequence must become the open one and start from zero: the
                       // segment that ran from 375 to 675 now ends at 300, with its single marker
                       // at frame 0.
                       return copiedId != 0 && copiedId == copied.sequenceId && copied.endFrame() == 300
                           && copied.markers.size() == 1 && copied.markers.first().frame == 0;
                   }},
              });

    // Every broadcast graphic, at the middle of a clip of its own length.
    const int kinds = broadcastKindCount();
    bool everyDraws = true;
    bool fullFramesCover = true;
    // The loop goes through all kinds and prints the name of each one that fails, while the two
    // flags are turned into checks further down.
    for (int kind = 0; kind < kinds; ++kind) {
        const Clip clip = broadcastClip(kind, qint64(std::floor(broadcastSeconds(kind) * kFps)));
        QImage picture = transparentPicture(480, 270);
        drawBroadcast(picture, clip, clip.length * 0.5, kFps, 0.25);
        // At least 20 of the 3600 sampled pixels must be painted, so a few stray dots do not count
        // as a graphic.
        if (drawnSamples(picture) < 20) {
            printLine(QStringLiteral("     nothing drawn: ") + broadcastKindName(kind));
            everyDraws = false;
        }
        // Tests one pixel near the top left corner and one near the bottom right. Alpha from 250
        // up counts as opaque, which leaves room for slight rounding in the drawing.
        if (broadcastFullFrame(kind) && (qAlpha(picture.pixel(2, 2)) < 250 || qAlpha(picture.pixel(477, 267)) < 250)) {
            printLine(QStringLiteral("     not full frame: ") + broadcastKindName(kind));
            fullFramesCover = false;
        }
    }
    const QRectF frame(0, 0, 1920, 1080);
    const QString credits;
    const QString countdown = QStringLiteral("LIVE IN\n05:00");
    const QString results = QStringLiteral("R\nC\nA: 60\nB: 40");
    runChecks(failures,
              {
                  {QStringLiteral("every broadcast graphic draws"), {}, [&] { return everyDraws; }},
                  {QStringLiteral("leader, slate, bars and the openers cover the whole frame"),
                   {},
                   [&] { return fullFramesCover; }},
                  {QStringLiteral("the leader flashes one 2-pop frame two seconds before the end, then black"),
                   {},
                   [] {
                       // In a leader of 250 frames, two seconds before the end is 250 - 50 = 200.
                       // Frame 200 must be nearly white, and the very next one black.
                       const Clip leader = broadcastClip(kLeader, 250);
                       QImage picture = transparentPicture(192, 108);
                       drawBroadcast(picture, leader, 200, kFps, 0.1);
                       const QRgb pop = picture.pixel(5, 5);
                       // Clearing the picture removes the white flash, so whatever frame 201 shows
                       // was drawn by that call. The alpha test then tells painted black from an
                       // untouched pixel, which also has a grey of 0.
                       picture.fill(Qt::transparent);
                       drawBroadcast(picture, leader, 201, kFps, 0.1);
                       const QRgb after = picture.pixel(5, 5);
                       return grey(pop) > 240 && grey(after) < 10 && qAlpha(after) == 255;
                   }},
                  {QStringLiteral("safe areas: title 90%, action 93%, 4:3 centre cut"),
                   {},
                   [&] {
                       // On 1920 x 1080, 90% leaves a margin of 5% a side, 96 and 54. 93% leaves
                       // 3.5%, which is 67.2 on the left. A 4:3 box of full height is 1080 * 4 / 3
                       // = 1440 wide.
                       return rectsEqual(titleSafeRect(frame), QRectF(96, 54, 1728, 972))
                           && actionSafeRect(frame).left() == 67.2 && actionSafeBox43(frame).width() == 1440;
                   }},
                  {QStringLiteral("the on-air countdown moves with the time and draws the same frame the same way"),
                   {},
                   [&] {
                       // Two times a minute apart must look different, while drawing the same time
                       // twice must give identical pixels, so the picture may depend only on its
                       // arguments and not on the wall clock.
                       const QImage first = drawTestGraphic(kOnAirCountdown, countdown, 300, 1);
                       return first != drawTestGraphic(kOnAirCountdown, countdown, 300, 61)
                           && first == drawTestGraphic(kOnAirCountdown, countdown, 300, 1);
                   }},
                  {QStringLiteral("the credits roll and are gone by the end of the clip"),
                   {},
                   [&] {
                       const QImage end = drawTestGraphic(kEndCredits, credits, 20, 19.9);
                       // The comparison with the middle of the clip is needed as well: a graphic
                       // that never drew any credits would pass the darkness test on its own.
                       return !anyBrighterThan(end, 60) && drawTestGraphic(kEndCredits, credits, 20, 10) != end;
                   }},
                  {QStringLiteral("election results draw a bar for every party"),
                   {},
                   [&] {
                       // Both pictures are taken at 9 of 10 seconds and differ only in the added
                       // third party, so any difference between them comes from that line.
                       return drawTestGraphic(kElectionResults, results, 10, 9)
                           != drawTestGraphic(kElectionResults, results + QStringLiteral("\nC: 20"), 10, 9);
                   }},
              });

    // Designer templates and the designer's sections.
    const QString templatesPath = dir.filePath(QStringLiteral("broadcast-templates.json"));
    const QList<DesignerTemplate> presets = designerPresets();
    // Two built-in presets serve as saved templates. The first gets its own name, colour and font,
    // so that a reader which ignored the file's values and returned the preset would be noticed.
    QList<DesignerTemplate> mine{presets.value(3), presets.value(4)};
    mine[0].name = QStringLiteral("Mine");
    mine[0].colour = QColor(1, 2, 3);
    mine[0].font = QStringLiteral("Georgia");
    const bool templatesWritten = writeBroadcastTemplates(templatesPath, mine);
    checkLine(failures,
              presets.size() >= kinds + 5 && templatesWritten
                  && sameTemplates(readBroadcastTemplates(templatesPath), mine),
              QStringLiteral("graphic templates: one for every kind and more built in, saved ones come back the same"));
    bool everySection = true;
    for (int kind = 0; kind < kinds; ++kind) {
        // Each kind needs a group within range that has a name. The range is tested first, so
        // broadcastGroupName is not asked for a group that does not exist.
        const int group = broadcastGroup(kind);
        everySection =
            everySection && group >= 0 && group < broadcastGroupCount() && !broadcastGroupName(group).isEmpty();
    }
    checkLine(failures, everySection, QStringLiteral("every kind of graphic has its section"));
    {
        // Opened on the file written above, which is why its "mine" section must hold exactly two
        // templates. This block has to stay after writeBroadcastTemplates.
        BroadcastDesigner designer(templatesPath, QImage(), kFps);
        const QString openers = QStringLiteral("section:0");
        const QStringList first = designer.sectionItems(openers);
        const QStringList tickers = designer.sectionItems(QStringLiteral("section:2"));
        const int headings = designer.sectionCount();
        checkLine(failures,
                  headings >= 7 && !first.isEmpty() && !tickers.isEmpty()
                      && designer.sectionItems(QStringLiteral("mine")).size() == 2,
                  QStringLiteral("the designer shows its templates in %1 sections (%2 openers, %3 tickers) and one's "
                                 "own on top")
                      .arg(headings)
                      .arg(first.size())
                      .arg(tickers.size()));
        // The first toggle must leave the section without items, and the second must bring back
        // the same items in the same order as before folding.
        designer.toggleSection(openers);
        const bool folded = designer.sectionItems(openers).isEmpty();
        designer.toggleSection(openers);
        checkLine(failures, folded && designer.sectionItems(openers) == first,
                  QStringLiteral("a click on a section's heading folds it away and opens it again"));
    }

    // A project with one clip of every kind, one after the other.
    Project graphics = freshProject();
    const int track = graphics.trackIds(0).value(0);
    // Moves on by each clip's length, so the clips follow one another on the one track without
    // gaps or overlaps.
    qint64 start = 0;
    for (int kind = 0; kind < kinds; ++kind) {
        const qint64 clipLength = qint64(std::floor(broadcastSeconds(kind) * kFps));
        addBroadcastClip(graphics, kind, start, clipLength, track, QString());
        // The printed frame lies 75 frames into the clip, or 50 before its end when the clip is
        // shorter than 125 frames: a clip of 100 gives start + 50.
        printLine(QStringLiteral("     %1 at frame %2")
                      .arg(broadcastKindName(kind))
                      .arg(start + std::min<qint64>(clipLength - 50, 75)));
        start += clipLength;
    }
    writeBytes(dir.filePath(QStringLiteral("graphics.jorvedit")), graphics.writeDocument());

    printLine(failures == 0 ? QStringLiteral("all broadcast checks passed")
                            : QStringLiteral("%1 broadcast checks failed").arg(failures));
    return failures == 0 ? 0 : 1;
}

} // namespace editor
