// The top bar's Montage, Layouts and Marketplace keys, the Standard, Colour
// and Sound layouts with the colour nodes and the mixer console, and the way
// back: the layout from before the layouts and every step of the design
// scenario undone.
#include "editor/effects/gradenodes.h"
#include "editor/model/project.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/colour/colournodespanel.h"
#include "editor/ui/colour/nodegradedialog.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/sound/consoleknob.h"
#include "editor/ui/sound/eqcurve.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/sound/panpad.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace editor {

namespace {

// Slack in pixels when the edges of two docks are compared. With reference.right() at 300, a
// program.left() of 293 still counts as beside it (300 < 301), while 292 does not.
constexpr int kEdge = 8;

// Carried through the three checks in order: checkTopBar finds the actions, checkStandardAndColour
// saves the state and checkSoundAndBack restores it. The actions belong to the window and stay
// null when not found.
struct Layouts
{
    QAction *standard = nullptr;
    QAction *colour = nullptr;
    QAction *sound = nullptr;
    // The window's dock state from before any layout key was pressed.
    QByteArray before;
};

QDockWidget *dockOf(const WalkRun &run, const char *name)
{
    return findDock(run.window, QLatin1String(name));
}

// A missing dock gives a null rectangle, whose left and top are 0 and right and bottom -1, so the
// layout checks also ask shown() for the docks they need. A docked widget's geometry is relative
// to its parent, which is what makes these rectangles comparable with each other; a floating one's
// is not.
QRect rectOf(const WalkRun &run, const char *name)
{
    const QDockWidget *dock = dockOf(run, name);
    return dock ? dock->geometry() : QRect();
}

bool shown(const WalkRun &run, const char *name)
{
    const QDockWidget *dock = dockOf(run, name);
    return dock && dock->isVisible();
}

// Wide means more than eight tenths of the window: in a window of 1600 pixels a dock must be wider
// than 1280.
bool wide(const WalkRun &run, const QRect &r)
{
    return r.width() > run.window->width() * 8 / 10;
}

// Skips a null action, so a missing key shows up as a failed check and not as a crash. Events are
// pumped either way, so that the layout change is worked off before the caller reads dock
// positions.
void trigger(QAction *action)
{
    if (action)
        action->trigger();
    pumpEvents();
}

// Looks at the keys without pressing them and stores the three layout actions, which the later
// checks trigger.
void checkTopBar(WalkRun &run, Layouts &layouts)
{
    const QToolButton *montage = childOf<QToolButton>(run.window, QStringLiteral("montage"));
    if (montage && montage->menu()) {
        int groups = 0;
        int commands = 0;
        int longest = 0;
        const QList<QAction *> top = montage->menu()->actions();
        for (const QAction *a : top) {
            // Only entries with a submenu count as groups. Since the check also wants top.size()
            // to equal groups, a bare command or a separator at the top level fails it: 7 submenus
            // and 1 separator give 8 against 7.
            if (!a->menu())
                continue;
            ++groups;
            // Every action in the submenu is counted, so separators add to both the total and the
            // longest group.
            const int size = int(a->menu()->actions().size());
            commands += size;
            longest = std::max(longest, size);
        }
        run.check(groups >= 6 && commands >= 80 && longest <= 24 && top.size() == groups,
                  QStringLiteral("the Montage menu is in short groups (%1 groups, %2 commands, longest %3)")
                      .arg(groups)
                      .arg(commands)
                      .arg(longest));
    } else {
        run.check(false, QStringLiteral("the Montage key has its menu"));
    }

    const QPushButton *layoutsKey = childOf<QPushButton>(run.window, QStringLiteral("layoutsKey"));
    layouts.standard = childOf<QAction>(run.window, QStringLiteral("layoutStandard"));
    layouts.colour = childOf<QAction>(run.window, QStringLiteral("layoutColour"));
    layouts.sound = childOf<QAction>(run.window, QStringLiteral("layoutSound"));
    const QList<QAction *> wanted{layouts.standard, layouts.colour, layouts.sound};
    // Comparing the lists tests the very same actions in the very same order, with nothing extra
    // in the menu. The test for null comes first in meaning too: a layout action that was not
    // found can never pass.
    run.check(layoutsKey && layoutsKey->menu() && !wanted.contains(nullptr) && layoutsKey->menu()->actions() == wanted,
              QStringLiteral("the Layouts key holds Standard, Colour and Sound"));

    const QPushButton *market = childOf<QPushButton>(run.window, QStringLiteral("marketplaceKey"));
    // Both corners are mapped into window coordinates, because the keys need not share a parent
    // and their own positions could then not be compared. Equal y puts them on one line, and the
    // smaller x puts Layouts on the left.
    const QPoint marketAt = market ? market->mapTo(run.window, QPoint(0, 0)) : QPoint();
    const QPoint layoutsAt = layoutsKey ? layoutsKey->mapTo(run.window, QPoint(0, 0)) : QPoint();
    run.check(market && market->isVisible() && layoutsKey && marketAt.y() == layoutsAt.y()
                  && layoutsAt.x() < marketAt.x(),
              QStringLiteral("the Marketplace key is in plain view in the top bar, beside Layouts"));
}

// Adds a node through the panel's editor, checks it in the project and in the editor, then undoes
// it, so the clip ends with the chain it began with. The Colour layout must be showing, as the
// editor is expected to be visible. Without a clip, or when the first clip has no video, it
// returns without a check.
void checkColourNodes(WalkRun &run)
{
    const Project &p = run.project();
    // Zero stands for no clip here.
    const int clipId = p.clips.isEmpty() ? 0 : p.clips.first().id;
    if (clipId == 0)
        return;
    // One past the start, so that the position lies inside the clip and not on its edge.
    run.window->panels()->revealClip(clipId, p.clip(clipId)->start + 1);
    pumpEvents();
    const Clip *clip = run.project().clip(clipId);
    const Media *media = clip ? run.project().mediaById(clip->media) : nullptr;
    if (!media || !media->hasVideo)
        return;
    const ColourNodesPanel *panel = colourNodesPanel(*run.window);
    // A QPointer turns null by itself when the editor is deleted, which may happen while events
    // are pumped; a plain pointer would dangle. The editor is asked for again after each change
    // for the same reason.
    QPointer<NodeGradeEditor> nodes = panel ? panel->nodeEditor() : nullptr;
    run.check(panel && panel->clipId() == clipId && nodes && nodes->isVisible(),
              QStringLiteral("the colour nodes show the selected clip"));
    // The count comes from the chain stored on the clip and is the measure for both sides: with 1
    // node before, clip and editor must both show 2 after adding, and the editor 1 again after the
    // undo.
    const int before = int(readNodeChain(clip->fx->nodes).size());
    if (nodes)
        nodes->addNode(false);
    pumpEvents();
    nodes = panel->nodeEditor();
    // Looked up again by id, since the edit may have replaced the project data that the earlier
    // pointer led into.
    clip = run.project().clip(clipId);
    run.check(clip && readNodeChain(clip->fx->nodes).size() == before + 1 && nodes
                  && nodes->nodes().size() == before + 1,
              QStringLiteral("a node added in the Colour layout goes onto the clip"));
    run.window->runCommand(QStringLiteral("undo"));
    pumpEvents();
    // Undo may build the panel's editor anew.
    nodes = panel->nodeEditor();
    run.check(nodes && nodes->nodes().size() == before,
              QStringLiteral("undo takes the node back in the Colour layout too"));
}

// Saves the present layout, disturbs it on purpose and expects the Standard key to repair it, then
// goes on to Colour. It ends with the Colour layout still showing; checkSoundAndBack continues
// from there.
void checkStandardAndColour(WalkRun &run, Layouts &layouts)
{
    // Must come before the disorder made below, or the final restore would bring back a floating
    // inspector and a hidden media window.
    layouts.before = run.window->saveState(LayoutsArea::kStateVersion);
    // Three different kinds of disorder, a floating dock, a hidden dock and an open library page,
    // so that Standard has to put right more than visibility.
    if (QDockWidget *inspector = dockOf(run, "inspector"))
        inspector->setFloating(true);
    if (QDockWidget *media = dockOf(run, "media"))
        media->hide();
    if (QPushButton *presets = childOf<QPushButton>(run.window, QStringLiteral("presetsPage")))
        presets->click();
    pumpEvents();
    trigger(layouts.standard);
    const QDockWidget *inspector = dockOf(run, "inspector");
    // The last two conditions belong together: the bottom area owns the lower left corner, and the
    // timeline begins no further right than the media window, so the timeline runs beneath it.
    run.check(layouts.standard && !libraryPageOpen(*run.window) && shown(run, "media") && inspector
                  && !inspector->isFloating() && inspector->isVisible() && shown(run, "program")
                  && shown(run, "timeline") && run.window->corner(Qt::BottomLeftCorner) == Qt::BottomDockWidgetArea
                  && rectOf(run, "timeline").left() <= rectOf(run, "media").left() + kEdge,
              QStringLiteral("the Standard key puts every window back in its place") + dockLayoutText(run.window));
    run.check(!shown(run, "nodes"), QStringLiteral("the colour nodes wait closed in the Standard layout"));

    trigger(layouts.colour);
    const QRect reference = rectOf(run, "reference");
    const QRect program = rectOf(run, "program");
    const QRect nodes = rectOf(run, "nodes");
    const QRect timeline = rectOf(run, "timeline");
    const QRect colour = rectOf(run, "colour");
    const QRect scopes = rectOf(run, "scopes");
    // Read from left to right and then down: reference, program and nodes stand side by side, with
    // program and nodes level at the top. The timeline lies below the program, and below that come
    // colour with scopes to its right, their tops level. Each comparison gives way by kEdge, so
    // the strips between docks do not matter.
    run.check(layouts.colour && shown(run, "nodes") && shown(run, "colour") && shown(run, "scopes")
                  && shown(run, "reference") && !shown(run, "inspector") && !shown(run, "mixer")
                  && reference.right() < program.left() + kEdge && program.right() < nodes.left() + kEdge
                  && std::abs(program.top() - nodes.top()) < kEdge && reference.top() < program.bottom()
                  && timeline.top() > program.bottom() - kEdge && colour.top() > timeline.bottom() - kEdge
                  && scopes.left() > colour.right() - kEdge && std::abs(scopes.top() - colour.top()) < kEdge
                  && wide(run, timeline),
              QStringLiteral("the Colour layout: stills, picture and nodes, the timeline, wheels and scopes")
                  + dockLayoutText(run.window));
    // Runs while the Colour layout is up, because the next layout change would take the nodes
    // away.
    checkColourNodes(run);
}

MixerPanel *mixerIn(const WalkRun &run)
{
    return childOf<MixerPanel>(dockOf(run, "mixer"));
}

// Turns two knobs and moves the pan field on the first track of the list, reads the result from
// the project, then undoes all three changes. The track has to start with high, room and pan at 0,
// since that is what the check after the undos expects. Without a mixer or such a track it returns
// without a check.
void checkConsole(WalkRun &run, MixerPanel *mixer)
{
    const QList<int32_t> audio = run.project().trackIds(1);
    if (!mixer || audio.isEmpty())
        return;
    const int track = audio.first();
    ConsoleKnob *high = mixer->consoleKnob(track, 0, QStringLiteral("high"));
    ConsoleKnob *room = mixer->consoleKnob(track, 0, QStringLiteral("room"));
    PanPad *pan = mixer->panPad(track, 0);
    // The knob asked for with track 0 is the master strip's.
    run.check(high && room && pan && high->isVisible() && pan->isVisible()
                  && mixer->consoleKnob(0, 0, QStringLiteral("comp")),
              QStringLiteral("every console strip has its knobs and pan field, the master too"));
    if (high && room && pan) {
        // Events are pumped after each control so that every change lands as an edit of its own;
        // the loop below relies on three separate undo steps.
        high->setValue(6);
        pumpEvents();
        room->setValue(40);
        pumpEvents();
        pan->setPan(-50);
        pumpEvents();
    }
    const Track *t = run.project().track(track);
    // Neither fx.on nor roomSize is set by hand above. Turning the knobs must switch the track's
    // sound on, and giving the room a mix must also give it a size.
    run.check(t && t->fx.on && t->fx.high == 6 && t->fx.roomMix == 40 && t->fx.roomSize > 0 && t->pan == -50,
              QStringLiteral("the console's knobs and pan field set the track's own sound"));
    for (int i = 0; i < 3; ++i) {
        run.window->runCommand(QStringLiteral("undo"));
        pumpEvents();
    }
    // Fetched anew because the undos may have replaced the track. The knob and pan values are read
    // as well as the project's, which proves that the controls follow an undo.
    t = run.project().track(track);
    run.check(t && t->fx.high == 0 && t->fx.roomMix == 0 && t->pan == 0 && high && high->value() == 0 && pan
                  && pan->pan() == 0,
              QStringLiteral("each console change is one step back with Ctrl+Z, and the knobs follow"));
}

// Works on a curve of its own that is never shown, so neither the mixer nor the project is
// touched.
void checkEqualiser(WalkRun &run)
{
    EqCurve curve;
    curve.setBands(6, 0, 0, false, true);
    // The result has to be kept before the bands are set again, because gainAt answers for the
    // bands of the moment. A low band of 6 must lift 50 by more than 4.5 and leave 4000 within 0.5
    // of zero.
    const bool shelf = curve.gainAt(50) > 4.5 && std::abs(curve.gainAt(4000)) < 0.5;
    curve.setBands(0, 0, 0, true, true);
    // With all bands at 0 only the low cut is left to bend the curve: below -5 at 30, and
    // practically flat at 2000.
    run.check(shelf && curve.gainAt(30) < -5 && std::abs(curve.gainAt(2000)) < 0.2,
              QStringLiteral("the console's equaliser curve draws its bands and the low cut"));
}

// Expects to start from the Colour layout, so that Sound must also put the colour windows away. It
// goes back through Standard and finally restores the saved state.
void checkSoundAndBack(WalkRun &run, const Layouts &layouts)
{
    trigger(layouts.sound);
    const QRect program = rectOf(run, "program");
    const QRect timeline = rectOf(run, "timeline");
    const QRect mixerDock = rectOf(run, "mixer");
    // The timeline stands to the right of the picture and the mixer lies below both. The mixer
    // must also be taller than the picture, which tells the console from a row of plain strips.
    run.check(layouts.sound && shown(run, "mixer") && shown(run, "program") && shown(run, "timeline")
                  && !shown(run, "inspector") && !shown(run, "colour") && timeline.left() > program.right() - kEdge
                  && mixerDock.top() > program.bottom() - kEdge && mixerDock.top() > timeline.bottom() - kEdge
                  && wide(run, mixerDock) && mixerDock.height() > program.height(),
              QStringLiteral("the Sound layout: the picture and the timeline, the mixer as a console under them")
                  + dockLayoutText(run.window));
    MixerPanel *mixer = mixerIn(run);
    run.check(mixer && mixer->isConsole(), QStringLiteral("the Sound layout shows the mixer as a console"));
    checkConsole(run, mixer);
    checkEqualiser(run);

    trigger(layouts.standard);
    // Looked up again after the layout change, so the check does not lean on the earlier pointer.
    mixer = mixerIn(run);
    run.check(shown(run, "inspector") && shown(run, "media") && !shown(run, "nodes") && mixer && !mixer->isConsole(),
              QStringLiteral("Standard comes back after Colour and Sound, with the plain mixer strips"));
    // The version must be the one given to saveState, since Qt refuses a state saved under another
    // number and leaves the layout as it is.
    run.window->restoreState(layouts.before, LayoutsArea::kStateVersion);
    pumpEvents();
}

} // namespace

// The order of the three checks is fixed: the first finds the actions the others trigger, the
// second saves the state the third restores. Only then are the design steps undone, once the
// checks' own edits have been taken back.
void walkTopBarLayouts(WalkRun &run)
{
    Layouts layouts;
    checkTopBar(run, layouts);
    checkStandardAndColour(run, layouts);
    checkSoundAndBack(run, layouts);
    // Every counted step goes back once, whether or not it changed the project.
    for (int i = 0; i < run.designSteps; ++i) {
        run.window->runCommand(QStringLiteral("undo"));
        pumpEvents();
    }
    // The text clips left over are compared by number with the remembered titles, so this must run
    // before the titles are cleared.
    run.check(textClipIds(run.project()).size() == run.designTitles.size(),
              QStringLiteral("every design step is undone"));
    // Cleared so that the same steps are not undone a second time.
    run.designSteps = 0;
    run.designTitles.clear();
}

} // namespace editor
