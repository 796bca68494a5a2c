/*
 * Keeps a fixed table of programme layouts and turns an entry either into a text listing or into a
 * new sequence. The table holds source strings only; translation happens whenever a name is read
 * out. The listing and the builder both take their parts from programmeTemplateParts, which fits a
 * spot to its length, so they agree on the seconds. The builder opens the new sequence first and
 * then works on the project's open sequence, keeping a running frame position for markers, clips
 * and stories. Marker names and story slugs are the same strings, and that is how editedLength in
 * rundown.cpp later finds a story's segment.
 */
#include "editor/graphics/broadcast/programmetemplates.h"

#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/rundown.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Used by both programmeTemplateLines and addProgrammeFromTemplate, so the listed clock and the
// one laid out have the same length.
constexpr int kSlateSeconds = 10;
constexpr int kSlateKind = 8;
constexpr int kPlaceholderKind = 14;
// The one graphic that gets its own words from addProgrammeFromTemplate, "NEXT" above the part's
// name; the others take their kind's sample text.
constexpr int kTitleCardKind = 10;

// Marks a string for the translation tools but leaves it as it is, so the table can be built once
// and translated later. The context must stay the same as in tr below, or the lookup finds nothing
// and the source text is shown.
#define N(text) QT_TRANSLATE_NOOP("editor::Rundown", text)

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::Rundown", text);
}

// A second translation context, for words that belong to the broadcast graphics and have to match
// the text those graphics use.
QString broadcastTr(const char *text)
{
    return QCoreApplication::translate("editor::Broadcast", text);
}

// With the eleven templates here, -1 becomes 0 and 99 becomes 10. The upper bound is the table's
// size less one, so the table must never be empty. It also builds the table on first use, so
// makeTable must not call it.
int clampIndex(int index)
{
    return std::clamp(index, 0, programmeTemplateCount() - 1);
}

// The position in this list is the index that callers pass, so inserting an entry in the middle
// shifts those after it. Each part gives its name, kind, seconds and graphic. Repeated parts carry
// distinct names, such as "Bumper" and "Bumper 2", because editedLength takes the first segment
// whose name matches and would give two stories with one name the same length.
QList<ProgrammeTemplate> makeTable()
{
    using P = ProgrammeTemplate::Part;
    QList<ProgrammeTemplate> t;
    t.append(
        {N("News package"),
         N("A reporter's story: pictures under the voice track, two interviews with name straps, a piece to camera "
           "and the sign-off."),
         {P{N("Opening pictures"), "VO", 15, -1}, P{N("Interview 1"), "SOT", 12, 4}, P{N("Voice track"), "VO", 20, -1},
          P{N("Interview 2"), "SOT", 12, 4}, P{N("Voice track 2"), "VO", 15, -1}, P{N("Piece to camera"), "PTC", 10, 4},
          P{N("Sign-off"), "VO", 6, -1}},
         false});
    t.append({N("Breaking news package"),
              N("A fast first story: the BREAKING banner over the first pictures, a live or phone report with the LIVE "
                "bug, an eyewitness and what is known."),
              {P{N("First pictures"), "VO", 12, 3}, P{N("Live report"), "LIVE", 15, 5},
               P{N("Eyewitness"), "SOT", 10, 4}, P{N("What we know"), "VO", 8, -1}},
              false});
    t.append({N("News bulletin"),
              N("A whole bulletin in running order: opener, headlines, stories, a live report, the bumper, short news "
                "with the ticker, sport, weather and the closer."),
              {P{N("Opener"), "GFX", 10, 0}, P{N("Headlines"), "VO", 40, -1}, P{N("Story 1"), "PKG", 120, -1},
               P{N("Story 2"), "PKG", 110, -1}, P{N("Story 3 (live)"), "LIVE", 120, 5}, P{N("Bumper"), "GFX", 5, 2},
               P{N("Story 4"), "PKG", 100, -1}, P{N("Short news"), "VO", 90, 6}, P{N("Sport"), "PKG", 120, -1},
               P{N("Weather"), "LIVE", 75, -1}, P{N("Closer"), "GFX", 20, 1}},
              false});
    t.append({N("News intro, bumpers and outro"),
              N("The pieces that wrap a news programme: the opener, bumpers into and out of a break, a breaking news "
                "sting and the closer."),
              {P{N("Opener"), "GFX", 6, 0}, P{N("Bumper: coming up"), "GFX", 4, 2},
               P{N("Bumper: welcome back"), "GFX", 4, 2}, P{N("Breaking news sting"), "GFX", 5, 3},
               P{N("Closer"), "GFX", 6, 1}},
              false});
    t.append(
        {N("TV programme"),
         N("A half-hour programme in three parts with bumpers around the two breaks, the title at the start and "
           "the closer at the end."),
         {P{N("Opening titles"), "GFX", 30, 13}, P{N("Part 1"), "PKG", 470, -1}, P{N("Break out"), "GFX", 5, 2},
          P{N("Break in"), "GFX", 5, 2}, P{N("Part 2"), "PKG", 470, -1}, P{N("Break out 2"), "GFX", 5, 2},
          P{N("Break in 2"), "GFX", 5, 2}, P{N("Part 3"), "PKG", 470, -1}, P{N("Closer and credits"), "GFX", 30, 1}},
         false});
    // The middle part's 0 seconds is a gap that programmeTemplateParts fills from the wanted
    // length. That fitting needs the final true and exactly three parts; with a fourth part the
    // table's seconds would be used as they stand.
    t.append(
        {N("TV commercial"),
         N("A spot of an exact length: the clock (slate) counting down before it, then the hook, the story and the "
           "pack shot. In and Out mark exactly the spot for export."),
         {P{N("Hook"), "SPOT", 3, -1}, P{N("Story"), "SPOT", 0, -1}, P{N("Pack shot and logo"), "SPOT", 4, -1}},
         true});
    // The parts add up to 1560 seconds, the 26 minutes named in the description, so a change to
    // one part needs a matching change in another.
    t.append({N("Documentary"),
              N("A 26-minute documentary: a cold open, the title, three acts (a quote card opens the second) and the "
                "conclusion with credits."),
              {P{N("Cold open"), "PKG", 120, -1}, P{N("Title"), "GFX", 30, 13}, P{N("Act 1"), "PKG", 420, -1},
               P{N("Act 2"), "PKG", 420, 12}, P{N("Act 3"), "PKG", 420, -1}, P{N("Conclusion"), "PKG", 120, -1},
               P{N("Credits"), "GFX", 30, -1}},
              false});
    t.append({N("Interview"),
              N("An interview programme: a cold open, the introduction with name straps, five questions and the "
                "closing."),
              {P{N("Cold open"), "SOT", 20, -1}, P{N("Introduction"), "SOT", 40, 4}, P{N("Question 1"), "SOT", 90, -1},
               P{N("Question 2"), "SOT", 90, -1}, P{N("Question 3"), "SOT", 90, -1}, P{N("Question 4"), "SOT", 90, -1},
               P{N("Question 5"), "SOT", 90, -1}, P{N("Closing"), "SOT", 30, -1}, P{N("Credits"), "GFX", 20, -1}},
              false});
    t.append({N("Talk show"),
              N("A talk show: the opener, the host's monologue, two guests with bumpers between, the panel and the "
                "closer."),
              {P{N("Opener"), "GFX", 30, 13}, P{N("Monologue"), "LIVE", 180, -1}, P{N("Guest 1"), "LIVE", 360, 4},
               P{N("Bumper"), "GFX", 5, 2}, P{N("Guest 2"), "LIVE", 360, 4}, P{N("Bumper 2"), "GFX", 5, 2},
               P{N("Panel"), "LIVE", 420, 10}, P{N("Closer"), "GFX", 40, 1}},
              false});
    t.append({N("Sports programme"),
              N("Sport: the opener, headlines, two matches with the score bug, the results, interviews, the table and "
                "the closer."),
              {P{N("Opener"), "GFX", 20, 0}, P{N("Headlines"), "VO", 40, -1}, P{N("Match 1"), "PKG", 240, 9},
               P{N("Results"), "GFX", 40, 10}, P{N("Match 2"), "PKG", 240, 9}, P{N("Interviews"), "SOT", 120, 4},
               P{N("Table and next games"), "GFX", 60, 10}, P{N("Closer"), "GFX", 20, 1}},
              false});
    t.append({N("TV magazine"),
              N("A magazine programme: the opener, the host, three stories each opened by a title card, a studio guest "
                "and the closer."),
              {P{N("Opener"), "GFX", 20, 13}, P{N("Host"), "LIVE", 40, 4}, P{N("Story 1"), "PKG", 360, 10},
               P{N("Bumper"), "GFX", 5, 2}, P{N("Story 2"), "PKG", 360, 10}, P{N("Studio guest"), "LIVE", 300, 4},
               P{N("Story 3"), "PKG", 300, 10}, P{N("Closer"), "GFX", 30, 1}},
              false});
    return t;
}

#undef N

} // namespace

const QList<ProgrammeTemplate> &programmeTemplates()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<ProgrammeTemplate> table = makeTable();
    return table;
}

int programmeTemplateCount()
{
    return int(programmeTemplates().size());
}

QString programmeTemplateName(int index)
{
    return tr(programmeTemplates().at(clampIndex(index)).name);
}

QString programmeTemplateDescription(int index)
{
    return tr(programmeTemplates().at(clampIndex(index)).description);
}

bool programmeTemplateIsSpot(int index)
{
    return programmeTemplates().at(clampIndex(index)).spot;
}

QList<ProgrammeTemplate::Part> programmeTemplateParts(int index, int spotSeconds)
{
    // A copy of the list; writing to it below detaches it and leaves the table's own seconds
    // alone.
    QList<ProgrammeTemplate::Part> parts = programmeTemplates().at(clampIndex(index)).parts;
    if (programmeTemplateIsSpot(index) && parts.size() == 3) {
        // The floor of 5 keeps the middle part positive: 5 gives 2, 1 and 2 seconds. A length of
        // 30 gives 3, 23 and 4, and 10 gives 2, 6 and 2, so the three always add up to the length.
        const int length = std::max(spotSeconds, 5);
        parts[0].seconds = length >= 15 ? 3 : 2;
        parts[2].seconds = length >= 15 ? 4 : 2;
        parts[1].seconds = length - parts[0].seconds - parts[2].seconds;
    }
    return parts;
}

QStringList programmeTemplateLines(int index, int fps, int spotSeconds)
{
    const qint64 rate = std::max(fps, 1);
    QStringList lines;
    if (programmeTemplateIsSpot(index))
        lines.append(
            QStringLiteral("%1   %2").arg(rundownDuration(kSlateSeconds * rate, fps),
                                          tr(QT_TRANSLATE_NOOP("editor::Rundown", "Clock (slate) before the spot"))));
    // The clock line above is left out of the sum, so a 30-second spot lists 0:10 for the clock
    // and still 0:30 in all.
    qint64 total = 0;
    for (const ProgrammeTemplate::Part &part : programmeTemplateParts(index, spotSeconds)) {
        lines.append(
            QStringLiteral("%1   %2   %3")
                .arg(rundownDuration(part.seconds * rate, fps), tr(part.name), QString::fromLatin1(part.kind)));
        total += part.seconds;
    }
    lines.append(QStringLiteral("%1   %2").arg(rundownDuration(total * rate, fps),
                                               tr(QT_TRANSLATE_NOOP("editor::Rundown", "In all"))));
    return lines;
}

int addProgrammeFromTemplate(Project &project, int index, const QString &name, int spotSeconds, bool putInRundown)
{
    const int64_t fps = std::max(project.fps, 1);
    const QList<ProgrammeTemplate::Part> parts = programmeTemplateParts(index, spotSeconds);
    const QString title = name.trimmed().isEmpty() ? programmeTemplateName(index) : name.trimmed();
    const int id = project.addSequence(title, false);
    // Must come before the calls below: tracks, markers, clips and the In and Out marks are all
    // those of the open sequence.
    project.openSequence(id);
    const QList<int32_t> video = project.trackIds(0);
    const int v1 = video.value(0);
    // value() gives 0 when the list is too short. A missing second track then only drops the
    // graphics, by the test in the loop.
    const int v2 = video.value(1);
    int64_t pos = 0;
    int64_t start = 0;
    if (programmeTemplateIsSpot(index)) {
        project.addMarker(0, tr(QT_TRANSLATE_NOOP("editor::Rundown", "Clock")));
        QString slate = broadcastSampleText(kSlateKind, spotSeconds);
        // Swaps the sample's campaign name for the title. The words are looked up in the graphics'
        // own context to match the sample in the current language; if they do not occur, the text
        // stays as it was.
        slate.replace(broadcastTr(QT_TRANSLATE_NOOP("editor::Broadcast", "Spring campaign")), title);
        addBroadcastClip(project, kSlateKind, 0, fps * kSlateSeconds, v1, slate);
        // The parts begin after the clock, at frame 250 for 25 fps; start remembers that point for
        // the In mark and the rundown's target.
        pos = start = fps * kSlateSeconds;
    }
    QList<RundownItem> stories;
    for (const ProgrammeTemplate::Part &part : parts) {
        const QString partName = tr(part.name);
        const QString kind = QString::fromLatin1(part.kind);
        project.addMarker(pos, partName);
        // At least one frame, so that pos moves on and no two parts share a marker frame.
        const int64_t len = std::max<int64_t>(fps * part.seconds, 1);
        addBroadcastClip(project, kPlaceholderKind, pos, len, v1, partName + QLatin1Char('\n') + kind);
        if (part.graphic >= 0 && v2 != 0) {
            // The graphic keeps its own length but is cut at the part's end: one of 6 seconds on a
            // 4-second part gets 4, so it cannot run into the next part's graphic.
            const int64_t own = std::llround(broadcastSeconds(part.graphic) * double(fps));
            const QString text = part.graphic == kTitleCardKind
                ? broadcastTr(QT_TRANSLATE_NOOP("editor::Broadcast", "NEXT")) + QLatin1Char('\n') + partName
                : QString();
            addBroadcastClip(project, part.graphic, pos, std::min(own, len), v2, text);
        }
        // The slug equals the marker's name and the sequence is this one, so rundownTimings can
        // follow the part's length as its markers move.
        RundownItem story;
        story.slug = partName;
        story.kind = kind;
        story.planned = len;
        story.sequence = id;
        stories.append(story);
        pos += len;
    }
    project.markIn = start;
    project.markOut = pos;
    if (putInRundown) {
        // Starts from an empty rundown, so the earlier one is replaced as a whole, on-air time
        // included. The target leaves out the clock.
        Rundown r;
        r.title = title;
        r.target = pos - start;
        r.items = stories;
        project.rundown = r;
    }
    return id;
}

} // namespace editor
