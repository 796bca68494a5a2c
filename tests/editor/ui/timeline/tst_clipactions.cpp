// Clip actions from the window: breaking compound clips apart (one step, the
// pieces selected, the reason when nothing could be broken apart) and the
// automatic white balance of the colour panel's clip, and the ready-made
// sounds of Isolate dialogue and Enhance voice.
#include "tests/editor/ui/windowfixture.h"

#include "editor/audio/soundpresets.h"
#include "editor/effects/gradeexport.h"
#include "editor/render/player.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/referencepanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// Two clips nested into one compound clip on V1.
Project nested()
{
    // The two clips touch, 0 to 50 and 50 to 100, so the nest covers frames 0 to 100 and the tests
    // can seek to 10 and be inside it. The project is returned uncommitted, which lets a data row
    // alter it before it enters the undo history.
    Project p;
    const int32_t m = addFile(p, 500);
    const int32_t a = put(p, m, V1, 0, 50);
    const int32_t b = put(p, m, V1, 50, 50);
    p.nestClips({a, b}, QStringLiteral("Nest"));
    return p;
}

// A compound clip is recognised by its media, whose generator is "sequence", not by anything on
// the clip itself. Clips whose media cannot be found are skipped. The ids belong to the project
// passed in, so ask again after an edit rather than keeping an old set.
QSet<int32_t> compoundClips(const Project &p)
{
    QSet<int32_t> ids;
    for (const Clip &c : p.clips) {
        const Media *m = p.mediaById(c.media);
        if (m && m->generator == QLatin1String("sequence"))
            ids.insert(c.id);
    }
    return ids;
}

using Change = std::function<void(Project &)>;
using Keys = QList<QPair<qint64, double>>;

// Turns the key frames into plain frame and value pairs, the same shape as the data column they
// are checked against.
Keys keysOf(const Param &p)
{
    Keys out;
    for (const Keyframe &k : p.keys)
        out.append({k.frame, k.value});
    return out;
}

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, and pairs the two by name, so
// renaming one means renaming the other. The test slots build their own window fixture, so no undo
// history or selection carries over from one row to the next.
class TstClipActions : public QObject
{
    Q_OBJECT
private slots:
    void breakApart_data();
    void breakApart();
    void whiteBalance_data();
    void whiteBalance();
    void soundPreset_data();
    void soundPreset();
    void pasteAttributes();
    void matchColour_data();
    void matchColour();
    void falseColour();
};

// The steps column is the whole undo count and includes the "Place" commit of the test itself: 1
// means the command was refused, 2 means the clip was broken apart. The change runs on the nested
// project before that commit.
void TstClipActions::breakApart_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("selectCompound");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("steps");
    QTest::newRow("a compound clip") << Change([](Project &) {}) << true << QStringLiteral("Break apart") << 2;
    // Effects on the compound clip do not stop the command. It still takes its step, and the
    // status line carries the warning in place of the plain command name.
    QTest::newRow("its own effects") << Change([](Project &p) {
        for (int32_t id : compoundClips(p))
            p.clip(id)->fx->pitch = 3;
    }) << true << QStringLiteral("The compound clip's own effects are not carried over to its pieces")
                                     << 2;
    // Clearing the clips takes the nest off the timeline, and an ordinary clip takes its place at
    // 0 to 50. The playhead at 10 is then over a clip that is not compound, and with nothing
    // selected the command has no target.
    QTest::newRow("no compound under the playhead")
        << Change([](Project &p) {
               const int32_t m = addFile(p, 500);
               p.clips.clear();
               put(p, m, V1, 0, 50);
           })
        << false << QStringLiteral("Select a compound or nested clip") << 1;
    QTest::newRow("locked track") << Change([](Project &p) { lock(p, V1); }) << true
                                  << QStringLiteral("The clip's track is locked") << 1;
    // Speed is refused before anything is changed, so the count stays at 1. Compare the pitch row,
    // where a property of the compound clip leads to a warning but not to a refusal.
    QTest::newRow("half speed") << Change([](Project &p) {
        for (int32_t id : compoundClips(p))
            p.clip(id)->speed = 0.5;
    }) << true << QStringLiteral("Set the clip back to normal speed before breaking it apart")
                                << 1;
}

void TstClipActions::breakApart()
{
    QFETCH(Change, change);
    QFETCH(bool, selectCompound);
    QFETCH(QString, status);
    QFETCH(int, steps);
    WindowFixture f;
    Project p = nested();
    // Checked before the row's change runs, because one row removes the compound clip on purpose.
    // Without this check a nest that failed to form would leave the loops over compoundClips with
    // nothing to change.
    QCOMPARE(compoundClips(p).size() >= 1, true);
    change(p);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    // The ids are taken from the committed project, and linked clips are added so that the
    // selection holds whole link groups.
    if (selectCompound)
        f.w().panels()->timeline()->setSelection(
            f.w().undoArea()->project().withLinked(compoundClips(f.w().undoArea()->project())));
    f.w().panels()->programMonitor()->player()->seek(10);
    f.w().runCommand(QStringLiteral("breakApart"));
    QCOMPARE(f.w().bars()->statusText(), status);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
    // A count of 2 means the command went through: no compound clip is left, and the selection has
    // moved to the two clips that nested() had put inside.
    if (steps == 2) {
        QVERIFY(compoundClips(f.w().undoArea()->project()).isEmpty());
        QCOMPARE(f.w().panels()->timeline()->selection().size(), 2);
        QVERIFY(f.w().undoArea()->project().checkConsistency());
    }
}

void TstClipActions::whiteBalance_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<QColor>("picture");
    QTest::addColumn<Keys>("redKeys"); // empty: a base value of 1.8
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("red");   // base value, or the key at the clip frame
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");
    QTest::addColumn<Keys>("redAfter");
    // A warm cast (80, 120, 160) asks for 1.5, 1 and 0.75.
    QTest::newRow("clamped at 2") << true << QColor(80, 120, 160) << Keys{}
                                  << QStringLiteral("Auto white balance") << 2.0 << 1.0 << 0.75 << Keys{};
    // The gain is read at clip frame 20, halfway between 1.0 at 0 and 1.2 at 40, which gives 1.1;
    // times 1.5 that is 1.65. The base value of 1.8 plays no part once there are keys, otherwise
    // the result would be clamped at 2 as in the row above.
    QTest::newRow("keyed: a key at the clip frame, the others kept")
        << true << QColor(80, 120, 160) << Keys{{0, 1.0}, {40, 1.2}} << QStringLiteral("Auto white balance")
        << 1.65 << 1.0 << 0.75 << Keys{{0, 1.0}, {20, 1.65}, {40, 1.2}};
    // Black offers no ratio between the channels to correct, so the gains stay at 1.8, 1 and 1.
    // The command still adds an undo step and reports its usual name, unlike a refusal.
    QTest::newRow("black picture: committed unchanged")
        << true << QColor(0, 0, 0) << Keys{} << QStringLiteral("Auto white balance") << 1.8 << 1.0 << 1.0
        << Keys{};
    QTest::newRow("no clip in the colour panel") << false << QColor(80, 120, 160) << Keys{}
                                                 << QStringLiteral("Select a clip for its colour first") << 1.8
                                                 << 1.0 << 1.0 << Keys{};
}

// The expected gain is the old gain times the correction: 1.8 times 1.5 would be 2.7, which the
// first row expects to stop at 2. Green and blue start from 1, so their results are the
// corrections themselves.
void TstClipActions::whiteBalance()
{
    QFETCH(bool, select);
    QFETCH(QColor, picture);
    QFETCH(Keys, redKeys);
    QFETCH(QString, status);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);
    QFETCH(Keys, redAfter);
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 500);
    // Clip frames run from the source in: the playhead at 30 is clip frame 20.
    const int32_t id = put(p, m, V1, 20, 60, 10);
    // The reference points into the local project, so both the base value and the keys must be set
    // before the commit below hands the project over.
    Param &gain = p.clip(id)->fx->params[GainR];
    gain.value = 1.8;
    for (const auto &[frame, value] : std::as_const(redKeys))
        gain.keys.append(Keyframe{frame, value});
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().panels()->programMonitor()->player()->seek(30);
    // The colour panel is given its playhead directly, in timeline frames. The clip starts at 20
    // with source in 10, so 30 - 20 + 10 gives clip frame 20, the frame used in the checks further
    // down.
    f.w().panels()->colorPanel()->setPlayhead(30);
    if (select)
        f.w().panels()->timeline()->setSelection({id});
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(picture);
    // A flat picture is set straight on the monitor's view, so the measured colour is exactly the
    // row's colour and does not depend on decoding a film.
    f.w().panels()->programMonitor()->view()->setPicture(frame);
    // The colour panel follows the timeline's selection and reports 0 when it has no clip. This
    // confirms the starting point before the command is run.
    QCOMPARE(f.w().panels()->colorPanel()->clipId(), select ? id : 0);

    const int steps = f.w().undoArea()->history().undoCount();
    f.w().runCommand(QStringLiteral("autoWhiteBalance"));
    QCOMPARE(f.w().bars()->statusText(), status);
    // Whether a step is expected follows from the status text. The black row counts as committed
    // too, although its values do not change.
    const bool committed = status == QLatin1String("Auto white balance");
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + (committed ? 1 : 0));
    const Animation &fx = f.w().undoArea()->project().clip(id)->fx;
    // valueAt(20) gives the base value for a parameter without keys and the value at that frame
    // for one with keys, so the same three checks serve both kinds of row.
    QVERIFY(qAbs(fx.param(GainR).valueAt(20) - red) < 1e-9);
    QVERIFY(qAbs(fx.param(GainG).valueAt(20) - green) < 1e-9);
    QVERIFY(qAbs(fx.param(GainB).valueAt(20) - blue) < 1e-9);
    if (!redAfter.isEmpty()) {
        QCOMPARE(keysOf(fx.param(GainR)).size(), redAfter.size());
        for (int i = 0; i < redAfter.size(); ++i) {
            QCOMPARE(fx.param(GainR).keys.at(i).frame, redAfter.at(i).first);
            QVERIFY(qAbs(fx.param(GainR).keys.at(i).value - redAfter.at(i).second) < 1e-9);
        }
    }
}

// An empty preset column means refusal: no undo step and untouched effects. The expected status of
// a successful row is the preset's own title, looked up by id, so renaming a preset does not break
// the test.
void TstClipActions::soundPreset_data()
{
    QTest::addColumn<QString>("run");    // a command, or "preset:<id>" through the window
    QTest::addColumn<QString>("select"); // "video", "linked video", "sound"
    QTest::addColumn<QString>("preset"); // what the sound clips get; empty: nothing changes
    QTest::addColumn<QString>("status");
    QTest::newRow("only video selected") << "isolateDialogue"
                                         << "video"
                                         << ""
                                         << "Select a clip with sound first";
    QTest::newRow("the linked sound clip gets it") << "isolateDialogue"
                                                   << "linked video"
                                                   << "snd.master.1" << findSoundPreset("snd.master.1")->title;
    QTest::newRow("enhance voice on a sound clip") << "enhanceVoice"
                                                   << "sound"
                                                   << "snd.master.2" << findSoundPreset("snd.master.2")->title;
    // An id that matches no preset ends in the same message as a selection without sound, even
    // though a sound clip is selected here.
    QTest::newRow("unknown preset id") << "preset:snd.master.999"
                                       << "sound"
                                       << ""
                                       << "Select a clip with sound first";
}

void TstClipActions::soundPreset()
{
    QFETCH(QString, run);
    QFETCH(QString, select);
    QFETCH(QString, preset);
    QFETCH(QString, status);
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 500);
    const int32_t picture = put(p, m, V1, 0, 50);
    const int32_t linked = put(p, m, A1, 0, 50, 0, picture);
    // The sound clip was placed with the picture's id as its link. Giving the picture the same
    // link makes the two a pair; the clips on V2 and A2 share a time range but no link, so
    // selecting the V2 clip reaches no sound.
    p.clip(picture)->link = picture;
    const int32_t lone = put(p, m, V2, 60, 50);
    const int32_t sound = put(p, m, A2, 60, 50);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    // The row for a linked picture depends on this pair. If the link did not hold, that row would
    // fail for a reason unrelated to presets.
    QVERIFY(f.w().undoArea()->project().withLinked({picture}).contains(linked));
    const QHash<QString, QSet<int32_t>> selections = {{"video", {lone}},
                                                      {"linked video", {picture}},
                                                      {"sound", {sound}}};
    f.w().panels()->timeline()->setSelection(selections.value(select));

    const int steps = f.w().undoArea()->history().undoCount();
    // The prefix "preset:" is seven characters long, so mid(7) leaves the bare id. These rows call
    // the clip edits directly, the others go through the command names.
    if (run.startsWith(QLatin1String("preset:")))
        f.w().clipEdits()->applySoundPreset(run.mid(7));
    else
        f.w().runCommand(run);
    QCOMPARE(f.w().bars()->statusText(), status);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + (preset.isEmpty() ? 0 : 1));
    const Project &after = f.w().undoArea()->project();
    // In the row with only video selected the target is the linked sound clip, which was not
    // selected. It serves there to show that a refused command leaves other clips alone.
    const int32_t target = select == QLatin1String("sound") ? sound : linked;
    if (preset.isEmpty()) {
        QCOMPARE(after.clip(target)->fx, p.clip(target)->fx);
        return;
    }
    QCOMPARE(after.clip(target)->fx->sound, findSoundPreset(preset)->fx);
    QCOMPARE(after.clip(target)->fx->soundLook, preset);
    // Picture clips keep their sound settings.
    QCOMPARE(after.clip(picture)->fx, p.clip(picture)->fx);
    QVERIFY(after.checkConsistency());
}

void TstClipActions::pasteAttributes()
{
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 1000);
    // The clips start at different source frames, 100 and 300 for the pictures. Keys are stored in
    // source frames, so a paste that copied frame numbers as they are would put them outside the
    // target clip.
    const int32_t from = put(p, m, V1, 0, 100, 100);
    const int32_t to = put(p, m, V2, 200, 100, 300);
    const int32_t sound = put(p, m, A1, 0, 100, 500);
    const int32_t toSound = put(p, m, A1, 200, 100, 600);
    const int32_t a2 = p.addTrack(1);
    // The locked clip sits on a third audio track, added here, which is why the status line
    // further down names A3.
    const int32_t locked = put(p, m, a2, 0, 100, 0);
    lock(p, a2);
    Animation &look = *p.clip(from)->fx;
    look.params[Opacity].keys = {Keyframe{110, 0.2}, Keyframe{150, 0.9}};
    look.lut = QStringLiteral("warm.cube");
    look.text = QStringLiteral("not carried");
    p.clip(sound)->fx->params[Volume].value = -6;
    p.clip(sound)->fx->pitch = 2;
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    auto *controls = f.w().findChild<EffectControls *>();
    QVERIFY(controls);

    // Nothing was copied yet: no step.
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().panels()->timeline()->setSelection({to});
    f.w().runCommand(QStringLiteral("pasteAttributes"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
    // The key was heard: the status line says what is missing.
    QVERIFY2(f.w().bars()->statusText().startsWith(QStringLiteral("Nothing is copied as attributes yet")),
             qPrintable(f.w().bars()->statusText()));

    // A picture clip and a sound clip are copied together. On pasting, the picture target takes
    // the opacity keys and the look, and the sound target takes volume and pitch but no look.
    f.w().panels()->timeline()->setSelection({sound, from});
    controls->copyAttributes();
    QVERIFY(controls->hasCopiedAttributes());
    f.w().panels()->timeline()->setSelection({to, toSound, locked});
    f.w().runCommand(QStringLiteral("pasteAttributes"));
    // The paste over several clips is one undo step, and the locked clip in the selection does not
    // stop the others from receiving theirs.
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    // The locked clip of the selection is named as left.
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("Paste attributes \u2014 1 clip(s) on locked tracks left as they are: A3"));
    const Project &after = f.w().undoArea()->project();
    const Animation &pasted = after.clip(to)->fx;
    QCOMPARE(pasted.param(Opacity).keys.size(), 2);
    // The key keeps its distance from the clip's source in: 110 - 100 is 10 frames, and 300 + 10
    // gives 310. The second goes from 150 to 350 in the same way.
    QCOMPARE(pasted.param(Opacity).keys.at(0).frame, qint64(310));
    QCOMPARE(pasted.param(Opacity).keys.at(1).frame, qint64(350));
    QCOMPARE(pasted.lut, QStringLiteral("warm.cube"));
    QVERIFY(pasted.text.isEmpty());
    QCOMPARE(after.clip(toSound)->fx->param(Volume).value, -6.0);
    QCOMPARE(after.clip(toSound)->fx->pitch, 2);
    QCOMPARE(after.clip(toSound)->fx->lut, QString());
    QCOMPARE(after.clip(locked)->fx, p.clip(locked)->fx);
}

// The reference column means two things depending on toReference: a picture held in the reference
// monitor, or an earlier clip on the same track. The two rows without it check a different refusal
// for each direction.
void TstClipActions::matchColour_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("toReference");
    QTest::addColumn<bool>("reference"); // a held picture, or a clip before on the track
    QTest::addColumn<QString>("status");
    QTest::newRow("no clip") << false << true << true << QStringLiteral("Select a clip for its colour first");
    QTest::newRow("no held picture") << true << true << false
                                     << QStringLiteral("Hold a frame or open a picture in the reference monitor first");
    QTest::newRow("to the reference") << true << true << true << QStringLiteral("Match the reference");
    QTest::newRow("no clip before") << true << false << false
                                    << QStringLiteral("There is no clip before this one on its track");
    QTest::newRow("to the clip before") << true << false << true << QStringLiteral("Match the clip before");
}

void TstClipActions::matchColour()
{
    QFETCH(bool, select);
    QFETCH(bool, toReference);
    QFETCH(bool, reference);
    QFETCH(QString, status);
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 500);
    // This clip ends at frame 20, exactly where the graded clip begins, so it is the one before it
    // on V1.
    if (reference && !toReference)
        put(p, m, V1, 0, 20, 0);
    const int32_t id = put(p, m, V1, 20, 60, 10);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().panels()->colorPanel()->setPlayhead(30);
    if (select)
        f.w().panels()->timeline()->setSelection({id});
    // A dim, blue-cast picture under a brighter, neutral reference.
    QImage picture(64, 36, QImage::Format_RGB32);
    QImage held(64, 36, QImage::Format_RGB32);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            // Red and green run from 20 to 83 and blue from 60 to 123, while the reference runs
            // from 80 to 206 in the three channels alike. The ramps give the match both a level
            // and a spread to work from.
            picture.setPixel(x, y, qRgb(20 + x, 20 + x, 60 + x));
            held.setPixel(x, y, qRgb(80 + 2 * x, 80 + 2 * x, 80 + 2 * x));
        }
    f.w().panels()->programMonitor()->view()->setPicture(picture);
    if (reference && toReference)
        f.w().findChild<ReferencePanel *>()->setPicture(held, QStringLiteral("00:00:01:00"));

    const int steps = f.w().undoArea()->history().undoCount();
    // Qt signals are public, so the test can emit the panel's request itself and follow the same
    // connection as the panel.
    emit f.w().panels()->colorPanel()->matchRequested(toReference);
    QCOMPARE(f.w().bars()->statusText(), status);
    const bool committed = status.startsWith(QLatin1String("Match"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + (committed ? 1 : 0));
    // Exact numbers are checked for the held reference, where the test owns both pictures. For the
    // clip before, the status and the undo step are what is checked.
    if (committed && toReference) {
        const ColorMatch expected = matchColors(picture, held, {0, 0, 0}, {1, 1, 1});
        const Animation &fx = f.w().undoArea()->project().clip(id)->fx;
        QVERIFY(qAbs(fx.param(GainB).valueAt(20) - expected.gain[2]) < 1e-9);
        QVERIFY(qAbs(fx.param(LiftR).valueAt(20) - expected.lift[0]) < 1e-9);
        // The reference is brighter and has twice the spread, so red needs a gain above 1. Blue
        // starts 40 levels higher than red in the picture and so needs less of it.
        QVERIFY(fx.param(GainR).valueAt(20) > 1.0);
        QVERIFY(fx.param(GainB).valueAt(20) < fx.param(GainR).valueAt(20));
    }
}

void TstClipActions::falseColour()
{
    WindowFixture f;
    // The guides are a set of bits, and 16 is the false colour one. Comparing with the value read
    // beforehand shows that switching it on and off leaves the other guides as they were.
    const int guides = f.w().panels()->programMonitor()->guides();
    f.w().runCommand(QStringLiteral("falseColour"));
    QCOMPARE(f.w().panels()->programMonitor()->guides(), guides | 16);
    QVERIFY(f.w().panels()->colorPanel()->isFalseColourChecked());
    QVERIFY(f.w().bars()->statusText().startsWith(QLatin1String("False colour: purple")));
    // Switched on by the command and off by the panel's signal, so both ways in must keep the
    // monitor, the panel's check box and the status line in step.
    emit f.w().panels()->colorPanel()->falseColourRequested(false);
    QCOMPARE(f.w().panels()->programMonitor()->guides(), guides & ~16);
    QVERIFY(!f.w().panels()->colorPanel()->isFalseColourChecked());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("False colour off"));
}

// The class is declared in this source file, so the moc output has to be included below it for the
// Q_OBJECT code to be built.
QTEST_MAIN(TstClipActions)
#include "tst_clipactions.moc"
