// Every command that moves, trims, places or removes clips, run on a timeline
// with locked tracks: the locked tracks read back as they were, the others
// as the command leaves them, and the status line says what was left.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/barsarea.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/timeline/timelinecommandsarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

// The clips of the timeline the commands work on.
struct Layout
{
    int32_t locked = 0;    // V1, locked
    int32_t free = 0;      // V2
    int32_t reference = 0; // A1: the sound the others sync to
    int32_t heard = 0;     // A2, locked: the same event, heard 1.52 s late
    QList<int32_t> lockedTracks;
};

// Keeps the project's own clip order, so two results compare equal when the clips and their order
// both match. An empty track list gives an empty result.
ClipList clipsOn(const Project &p, const QList<int32_t> &tracks)
{
    ClipList out;
    for (const Clip &c : p.clips)
        if (tracks.contains(c.track))
            out.append(c);
    return out;
}

} // namespace

// One table-driven test: initTestCase() renders the two films once, then each data row builds a
// new window and project and runs one command on it. A row can't pass its edits on to the next,
// because window and project are local to the test function.
class TstLockedTrackEdits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandsLeaveLockedTracks_data();
    void commandsLeaveLockedTracks();

private:
    // Lives as long as the test object, so the films rendered at the start are there for every
    // row, and the folder goes when the object does.
    QTemporaryDir m_films;
};

void TstLockedTrackEdits::initTestCase()
{
    QVERIFY(m_films.isValid());
    QString error;
    // The films differ in name and in how late their event comes, 0.0 against 1.52 s. That gap is
    // what syncSound has to work with when it compares the clips on A1 and A2.
    for (const auto &[name, late] : {std::pair{"one.mkv", 0.0}, std::pair{"two.mkv", 1.52}})
        QVERIFY2(testsupport::makeEventFilm(m_films.filePath(QLatin1String(name)), Qt::gray, 12, late, false, &error),
                 qPrintable(error));
}

void TstLockedTrackEdits::commandsLeaveLockedTracks_data()
{
    QTest::addColumn<QString>("command");
    // The row name is also the command string that the test hands to the window, so the spelling
    // must match the command. A name that has no branch of its own in the test takes the final
    // else, which selects the four clips and runs it: delete, rippleDelete and multicam go that
    // way.
    for (const char *command : {"syncSound", "delete", "rippleDelete", "cutAll", "multicam", "insert", "overwrite",
                                "replaceEdit", "pasteAttributes", "libraryDrop", "assistant"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TstLockedTrackEdits::commandsLeaveLockedTracks()
{
    QFETCH(QString, command);
    WindowFixture f;
    // A working copy: tracks, media, clips and locks are built up on it, and the window sees them
    // in one go at the commit below.
    Project p = f.w().undoArea()->project();
    p.fps = 25;
    // Kind 0 is picture and kind 1 is sound. Tracks are added until there are two of each,
    // whatever number the new project starts with.
    while (p.trackIds(0).size() < 2)
        p.addTrack(0);
    while (p.trackIds(1).size() < 2)
        p.addTrack(1);
    // Describes the film by hand instead of probing it, and adds it to p by reference. It has to
    // be called before p is committed, or the media would be missing from the window's project.
    const auto film = [&](const char *name) {
        Media m;
        m.path = m_films.filePath(QLatin1String(name));
        m.hasVideo = true;
        m.hasAudio = true;
        m.size = QSize(320, 180);
        m.fps = 25;
        m.durationUs = 12000000;
        return p.addMedia(m);
    };
    const int32_t one = film("one.mkv");
    const int32_t two = film("two.mkv");
    Layout l;
    const QList<int32_t> video = p.trackIds(0);
    const QList<int32_t> sound = p.trackIds(1);
    l.locked = testsupport::put(p, one, video.at(0), 100, 200, 10);
    l.free = testsupport::put(p, two, video.at(1), 100, 200, 10);
    l.reference = testsupport::put(p, one, sound.at(0), 100, 300, 10);
    l.heard = testsupport::put(p, two, sound.at(1), 100, 300, 10);
    // One locked track of each kind beside one open track of each kind, so a command that touches
    // picture or sound meets both cases.
    l.lockedTracks = {video.at(0), sound.at(1)};
    for (int32_t t : std::as_const(l.lockedTracks))
        testsupport::lock(p, t);
    f.w().undoArea()->commit(p, QStringLiteral("Layout"));
    // A copy taken after the commit. It has to be a copy, since the command changes the project
    // and the comparison at the end needs the state from before.
    const Project before = f.w().undoArea()->project();
    TimelineWidget *timeline = f.w().panels()->timeline();

    if (command == QLatin1String("syncSound")) {
        // The late clip is the one on the locked track, so lining the two up by moving it is
        // exactly what must not happen.
        timeline->setSelection({l.reference, l.heard});
        f.w().timelineCommandsArea()->run(command);
    } else if (command == QLatin1String("cutAll")) {
        // Needs no selection: the cut is made at the playhead, across the tracks.
        timeline->setPlayhead(150, false);
        f.w().runCommand(command);
    } else if (command == QLatin1String("insert") || command == QLatin1String("overwrite")
               || command == QLatin1String("replaceEdit")) {
        // These three commands take their material from the source monitor, so a film is imported
        // and opened there first. The import adds media after the copy was taken, which does no
        // harm because the comparison looks at clips alone.
        const QList<int> imported = f.w().mediaArea()->importFiles({m_films.filePath(QStringLiteral("one.mkv"))});
        QCOMPARE(imported.size(), 1);
        f.w().panels()->openMediaInSource(imported.constFirst(), 0);
        // The selected clip is the one on locked V1, so the edit is pointed straight at the lock.
        timeline->setSelection({l.locked});
        timeline->setPlayhead(150, false);
        f.w().runCommand(command);
    } else if (command == QLatin1String("pasteAttributes")) {
        // Changes the clip on open V2, so this extra step leaves the clips on the locked tracks as
        // they were copied. Scale 50 gives the copied attributes a value that would show if it
        // were pasted onto the locked clip.
        Project graded = f.w().undoArea()->project();
        graded.clip(l.free)->fx->params[Scale].value = 50;
        f.w().undoArea()->commit(graded, QStringLiteral("Shrink"));
        timeline->setSelection({l.free});
        f.w().panels()->effectControls()->copyAttributes();
        // One locked and one open target in the same paste, so the command can't simply be refused
        // for lack of an open clip.
        timeline->setSelection({l.locked, l.free});
        f.w().runCommand(command);
    } else if (command == QLatin1String("libraryDrop")) {
        // The drop names both the clip and the track, and both are locked: the clip on V1, at
        // frame 150.
        f.w().clipEdits()->dropLibraryItem(l.locked, QStringLiteral("preset:Warm"), 150, video.at(0));
    } else if (command == QLatin1String("assistant")) {
        // A request's tool call, as the assistant's edits come in.
        f.w().undoArea()->beginAssistantRequest();
        // The tool's commit has to run inside this callback, between the begin and the end of the
        // request, to be treated as the assistant's edit. It moves the locked clips too, by 25
        // frames, which is one second at 25 fps, so keeping them in place is left to the undo
        // area.
        f.w().undoArea()->runAssistantTool([&] {
            Project moved = f.w().undoArea()->project();
            for (Clip &c : moved.clips)
                c.start += 25;
            f.w().undoArea()->commit(moved, QStringLiteral("Move everything"));
        });
        f.w().undoArea()->endAssistantRequest(QStringLiteral("move everything a second later"), true);
    } else {
        // Open and locked clips are selected together, so the command has work to do and something
        // to leave out as well.
        timeline->setSelection({l.locked, l.free, l.reference, l.heard});
        f.w().runCommand(command);
    }

    const Project &after = f.w().undoArea()->project();
    QString why;
    QVERIFY2(after.checkConsistency(&why), qPrintable(why));
    // Compares whole clips, not just their starts, so a changed length, effect or track would show
    // as well.
    QCOMPARE(clipsOn(after, l.lockedTracks), clipsOn(before, l.lockedTracks));
    // Unlocking a track, editing it and leaving it open would be a change too, so the locks
    // themselves are checked.
    QCOMPARE(after.track(video.at(0))->locked, true);
    QCOMPARE(after.track(sound.at(1))->locked, true);
    // What the command would have done there is said, by the guard or by the command itself.
    const QString said = f.w().bars()->statusText();
    // Looks for the one word that either message must hold, so the rest of the wording is free to
    // change.
    QVERIFY2(said.contains(QLatin1String("locked")), qPrintable(said));
}

QTEST_MAIN(TstLockedTrackEdits)
#include "tst_lockedtrackedits.moc"
