// A picture clip of a file is cut in two at its middle, and the cut rolled
// and rippled from the trim editor; the edits stay.
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/timeline/trimeditor.h"

#include <QCoreApplication>

namespace editor {

namespace {

// Halves a long video clip, opens the trim editor on the new cut and checks where the two halves
// lie after a roll and then a ripple. The helpers look clips up by id or by position in the
// Project they are given, so the walk asks run.project() afresh after an edit. The steps build on
// each other: the ripple's expected frames include the three that the roll added.
const Clip *longestFileClip(const Project &p)
{
    const Clip *found = nullptr;
    for (const Clip &c : p.clips) {
        const Track *track = p.track(c.track);
        const Media *media = p.mediaById(c.media);
        // Stills, generated media, locked tracks and clips under 40 frames are passed over, so
        // each half has at least 20 frames before the trims.
        if (!track || track->kind != 0 || track->locked || !media || media->still || !media->generator.isEmpty()
            || c.length < 40)
            continue;
        // The comparison is strict, so the first of equally long clips wins.
        if (!found || c.length > found->length)
            found = &c;
    }
    return found;
}

int clipStartingAt(const Project &p, int track, qint64 frame)
{
    // 0 stands for no clip starting there, and the check after the cut relies on it.
    int id = 0;
    for (const Clip &c : p.clips)
        if (c.track == track && c.start == frame)
            id = c.id;
    return id;
}

// The end is exclusive: start 100 and length 20 give 120, which is also the start of a clip that
// touches it. An unknown id gives -1.
qint64 endOf(const Project &p, int id)
{
    const Clip *c = p.clip(id);
    return c ? c->start + c->length : -1;
}

qint64 startOf(const Project &p, int id)
{
    const Clip *c = p.clip(id);
    return c ? c->start : -1;
}

} // namespace

void walkTrimEditor(WalkRun &run)
{
    // This copy has to outlive picture, which points into its clips.
    const Project copy = run.project();
    const Clip *picture = longestFileClip(copy);
    run.pictureFound = picture != nullptr;
    run.check(run.pictureFound, QStringLiteral("the test project has a picture clip of a file to work on"));
    if (!picture)
        return;
    run.pictureId = picture->id;
    // The halving is in whole frames: start 100 and length 41 put the cut at 120.
    const qint64 middle = picture->start + picture->length / 2;
    const int track = picture->track;

    run.window->panels()->revealClip(run.pictureId, middle);
    run.timeline->setSelection({run.pictureId});
    run.window->runCommand(QStringLiteral("cutAll"));
    run.cutId = clipStartingAt(run.project(), track, middle);
    run.check(run.cutId != 0, QStringLiteral("the clip is cut in two at the playhead"));

    run.timeline->setSelection({run.pictureId});
    run.window->tools()->runTool(QStringLiteral("cmd:trimEditor"));
    QCoreApplication::processEvents();
    TrimEditor *trim = childOf<TrimEditor>(run.window, QStringLiteral("trimEditor"));
    run.check(trim && trim->isVisible() && trim->outgoingId() == run.pictureId && trim->incomingId() == run.cutId
                  && trim->mode() == TrimEditor::Mode::Roll,
              QStringLiteral("Trim editor opens on the cut nearest the playhead, rolling"));
    // The steps below call through trim, so a missing editor ends the walk after its failed check.
    if (!trim)
        return;

    const WalkStep steps[] = {
        {"a roll",
         [&](WalkRun &r) {
             const bool moved = trim->moveCut(3);
             r.check(moved && endOf(r.project(), r.pictureId) == middle + 3
                         && startOf(r.project(), r.cutId) == middle + 3,
                     QStringLiteral("a roll of +3 frames moves the cut 3 frames later"));
         }},
        {"the pictures",
         [&](WalkRun &r) {
             r.check(!trim->outgoingPicture().isNull() && !trim->incomingPicture().isNull(),
                     QStringLiteral("it shows the outgoing and incoming frames"));
         }},
        {"a ripple",
         [&](WalkRun &r) {
             trim->setMode(TrimEditor::Mode::RippleOutgoing);
             const qint64 start = startOf(r.project(), r.cutId);
             trim->moveCut(-2);
             // With middle at 120, the roll left both sides at 123; taking two frames off the
             // outgoing end brings its end and the next start to 121, which is middle + 1.
             r.check(endOf(r.project(), r.pictureId) == middle + 1 && startOf(r.project(), r.cutId) == start - 2,
                     QStringLiteral("a ripple of the outgoing end pulls what follows with it"));
         }},
    };
    runSteps(run, steps);
    trim->close();
}

} // namespace editor
