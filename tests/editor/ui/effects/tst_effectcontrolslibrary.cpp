// Library items and choosers of the effect controls: what each key does to
// the shown clip, the transition length rule and the compositing choosers.
#include "tests/editor/ui/windowfixture.h"

#include "editor/app/effectengine.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/library/graphickinds.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Each call makes a separate context whose My effects folder is the "effects" subfolder of the
// given directory. The tests that need files beside or inside that folder ask the same directory
// for its path.
std::shared_ptr<EditorContext> makeContext(const TempDataDir &dir)
{
    auto c = std::make_shared<EditorContext>();
    c->setMyEffects(MyEffects::at(dir.subdir(QStringLiteral("effects"))));
    installEffectEngine(*c);
    return c;
}

// An empty generator gives media that stands for a film file with the path "/media/take.mov"; a
// generator word leaves the path empty. The media claims a picture in both cases, so a clip counts
// as sound in these tests because it is put on A1, not because of its media.
int32_t addGenerated(Project &p, const QString &generator)
{
    Media m;
    m.generator = generator;
    m.hasVideo = true;
    m.path = generator.isEmpty() ? QStringLiteral("/media/take.mov") : QString();
    return p.addMedia(m);
}

// Member order matters: the spies take the panel's pointer in their initialisers, so the panel
// must be declared before them. Destruction runs the other way round, so the spies go first, then
// the panel, then the folder.
struct Panel
{
    TempDataDir dir;
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    QSignalSpy edits{panel.get(), &EffectControls::changed};
    QSignalSpy messages{panel.get(), &EffectControls::message};
    QSignalSpy generators{panel.get(), &EffectControls::addGeneratorRequested};

    // The body runs after all members exist, so the folder is ready for the context and the spies
    // already listen while the panel receives it.
    Panel() { panel->setContext(makeContext(dir)); }
    // Needs at least one recorded edit, so tests check the count first. The project comes back by
    // value; keep it in a local before holding references into it.
    Project last() const { return edits.last().at(0).value<Project>(); }
    // Gives an empty string when nothing was said, so it can be compared without checking the
    // count.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
};

} // namespace

// Each test builds its own Panel or WindowFixture, so no state passes from one row to the next.
// With Panel, a test puts clips into a Project, hands it over with setProject, triggers one
// library item or chooser and reads the result from the recorded signals. Nothing there feeds an
// edit back into the panel, so a test that wants to see the edited state must call setProject
// again. The window tests go through the real undo area and panels instead.
class TstEffectControlsLibrary : public QObject
{
    Q_OBJECT

private slots:
    void transitionLength_data();
    void transitionLength();
    void mixWithoutSpareFrames_data();
    void mixWithoutSpareFrames();
    void kindsChangeTheClipOrAskForOne_data();
    void kindsChangeTheClipOrAskForOne();
    void broadcastWordsFollowTheKind_data();
    void broadcastWordsFollowTheKind();
    void toolsAndTheirMasks_data();
    void toolsAndTheirMasks();
    void videoEffectOnEverySelectedVideoClip();
    void videoToolKeys_data();
    void videoToolKeys();
    void aVideoToolThroughTheWindow();
    void anUninstalledPackLeavesEveryLibrary();
    void compositingChoosers_data();
    void compositingChoosers();
    void parentChoices();
};

// The rows fix an order of precedence: given frames first, then the length of a transition already
// on the clip, then one second of frames. The one-second default is held to half the clip and to
// at least one frame, while given frames are held to the whole clip.
void TstEffectControlsLibrary::transitionLength_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("clipLength");
    QTest::addColumn<qint64>("existing");
    // 0 means that no length was given, which lets the existing length or the default apply.
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("expected"); // -1: no step
    const QString dissolve = QStringLiteral("dissolve-0-10");
    QTest::newRow("an existing 12 frames stays") << dissolve << qint64(100) << qint64(12) << 0 << 25 << qint64(12);
    QTest::newRow("a second of frames") << dissolve << qint64(100) << qint64(0) << 0 << 25 << qint64(25);
    // One second would be 25 frames, but half of 30 is 15, and the smaller wins.
    QTest::newRow("half a short clip") << dissolve << qint64(30) << qint64(0) << 0 << 25 << qint64(15);
    // Half of 1 rounds down to 0, so the lower limit of one frame decides.
    QTest::newRow("one frame at least") << dissolve << qint64(1) << qint64(0) << 0 << 25 << qint64(1);
    // The existing 12 frames give way to 40, and 40 stays although it is more than the one-second
    // default.
    QTest::newRow("given frames win") << dissolve << qint64(100) << qint64(12) << 40 << 25 << qint64(40);
    // Given frames may fill the whole clip: 10 is cut to 5, not to half of 5.
    QTest::newRow("at most a 5-frame clip") << dissolve << qint64(5) << qint64(0) << 10 << 25 << qint64(5);
    QTest::newRow("at 60 fps") << dissolve << qint64(300) << qint64(0) << 0 << 60 << qint64(60);
    QTest::newRow("no such entry") << QStringLiteral("nothing-0-0") << qint64(100) << qint64(0) << 0 << 25
                                   << qint64(-1);
}

void TstEffectControlsLibrary::transitionLength()
{
    QFETCH(QString, id);
    QFETCH(qint64, clipLength);
    QFETCH(qint64, existing);
    QFETCH(int, frames);
    QFETCH(int, fps);
    QFETCH(qint64, expected);
    Panel t;
    Project p;
    p.fps = fps;
    const int32_t clip = put(p, addGenerated(p, QString()), V1, 50, clipLength);
    // The old transition is of another kind, so the row shows that the kind is replaced while its
    // length is kept.
    if (existing > 0) {
        p.clip(clip)->transition.kind = QStringLiteral("wipe");
        p.clip(clip)->transition.length = existing;
    }
    t.panel->setProject(p, {clip});
    t.panel->applyTransition(id, frames);
    // An unknown id must leave the project alone. Returning here also means that the sound clip
    // part below runs with ids that exist.
    if (expected < 0) {
        QCOMPARE(t.edits.size(), 0);
        return;
    }
    QCOMPARE(t.edits.size(), 1);
    const Project after = t.last();
    const Transition &made = after.clip(clip)->transition;
    QCOMPARE(made.kind, QStringLiteral("dissolve"));
    QCOMPARE(made.length, expected);
    QVERIFY(t.edits.last().at(1).toString().startsWith(QStringLiteral("Transition: ")));
    QCOMPARE(t.edits.last().at(2).toString(), QString());
    QVERIFY(t.lastMessage().startsWith(QStringLiteral("Applied: ")));

    // Without a picture clip the user is told.
    Project sound = p;
    const int32_t a = put(sound, addGenerated(sound, QString()), A1, 0, 10);
    // The spies are not cleared, so an edit count that stays at 1 proves that the sound clip
    // caused no further edit.
    t.panel->setProject(sound, {a});
    t.panel->applyTransition(id, frames);
    QCOMPARE(t.edits.size(), 1);
    QCOMPARE(t.lastMessage(), QStringLiteral("Select a clip on the timeline first"));
}

// Every row asks for a 10-frame dissolve at a cut on frame 50. What varies is how much film the
// outgoing clip has left and whether the incoming clip has frames before its in point.
void TstEffectControlsLibrary::mixWithoutSpareFrames_data()
{
    QTest::addColumn<int>("spare"); // frames of the outgoing film after its out point
    QTest::addColumn<int>("head");  // the incoming clip's in point
    QTest::addColumn<bool>("yes");  // the answer to the offer
    QTest::addColumn<bool>("asked");
    // Each clip reads track:start-end@in point, so "V1:40-100@10" runs from frame 40 to 100 and
    // begins at source frame 10.
    QTest::addColumn<QString>("cut"); // the timeline after
    QTest::addColumn<QString>("said");
    // 20 spare frames cover the 10 of the mix, so no question is asked and the cut stays.
    QTest::newRow("frames enough") << 20 << 0 << false << false << "V1:0-50@0 V1:50-100@0"
                                   << "Applied: %1";
    // The cut moves 10 frames earlier: the outgoing clip ends at 40, and the incoming clip starts
    // at 40 with its in point moved from 20 to 10.
    QTest::newRow("none, placed before the cut")
        << 0 << 20 << true << true << "V1:0-40@0 V1:40-100@10"
        << "Applied before the cut: %1, with frames of both clips for the whole mix.";
    // The offer is made but declined, so both clips stay as they were and the message counts 10 -
    // 0 = 10 still frames.
    QTest::newRow("none, kept at the cut")
        << 0 << 20 << false << true << "V1:0-50@0 V1:50-100@20"
        << "Applied: %1. The clip before the cut has 0 frames after its end: its last picture stands still for "
           "the other 10 frames of the mix.";
    // With an in point of 0 the incoming clip has nothing to show earlier, so no offer is made.
    // The answer is set to yes to show that it plays no part, and 10 - 4 leaves 6 still frames.
    QTest::newRow("four, and none before the incoming clip")
        << 4 << 0 << true << false << "V1:0-50@0 V1:50-100@0"
        << "Applied: %1. The clip before the cut has 4 frames after its end: its last picture stands still for "
           "the other 6 frames of the mix.";
}

// A dissolve whose outgoing film ends at the cut says so when it is made,
// and offers the mix before the cut where the incoming clip has frames.
void TstEffectControlsLibrary::mixWithoutSpareFrames()
{
    QFETCH(int, spare);
    QFETCH(int, head);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    QFETCH(QString, cut);
    QFETCH(QString, said);
    Panel t;
    auto context = makeContext(t.dir);
    QStringList questions;
    // Answers in place of a dialog and records each question. It captures locals of this function
    // by reference, so the context must not ask anything once they are gone.
    context->registerQuestionAsker([&](QWidget *, const QString &, const QString &text, int, int) {
        questions << text;
        return yes ? int(QMessageBox::Yes) : int(QMessageBox::No);
    });
    // Replaces the context that Panel set up, so that the panel reaches the asker registered
    // above.
    t.panel->setContext(context);
    Project p;
    p.fps = 25;
    // The clip uses the first 50 frames of a file of 50 + spare, which leaves exactly `spare`
    // frames after its out point.
    put(p, addFile(p, 50 + spare), V1, 0, 50);
    const int32_t incoming = put(p, addFile(p, 200), V1, 50, 50, head);
    t.panel->setProject(p, {incoming});
    t.panel->applyTransition(QStringLiteral("dissolve-0-10"), 10);
    QCOMPARE(questions.size(), asked ? 1 : 0);
    QCOMPARE(t.edits.size(), 1);
    const Project after = t.last();
    // The namespace is spelled out because the fetched variable `cut` hides the helper of that
    // name.
    QCOMPARE(testsupport::cut(after), cut);
    QVERIFY(after.clip(incoming)->transition.isSet());
    QCOMPARE(after.clip(incoming)->transition.length, 10);
    // The shown name is looked up instead of written out, so the expected messages hold whatever
    // name the catalogue gives this entry.
    const std::optional<TransitionEntry> entry = Transitions::find(QStringLiteral("dissolve-0-10"), nullptr);
    QVERIFY(entry);
    QCOMPARE(t.lastMessage(), said.arg(Transitions::shownName(*entry)));
    // Every frame from the old cut on shows the source frame it showed.
    for (int64_t f = 50; f < 100; ++f)
        QCOMPARE(after.clip(incoming)->in + f - after.clip(incoming)->start, head + f - 50);
}

// A row expects either an edit or a request for a new generator clip. Both columns empty means
// that the key does neither.
void TstEffectControlsLibrary::kindsChangeTheClipOrAskForOne_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("asked"); // generator word asked for, empty when the clip changed
    QTest::addColumn<QString>("undo");
    QTest::newRow("overlay on an overlay clip") << "overlay"
                                                << "overlay:3"
                                                << ""
                                                << "Overlay: Old film: dust and scratches";
    // A title clip is generated too, but of another kind, so it is left unchanged and an overlay
    // clip is asked for.
    QTest::newRow("overlay on a title asks for a clip") << "text"
                                                        << "overlay:3"
                                                        << "overlay"
                                                        << "";
    QTest::newRow("title look on a title") << "text"
                                           << "title:2"
                                           << ""
                                           << "Title look";
    QTest::newRow("particles on a media clip ask") << ""
                                                   << "particles:4"
                                                   << "particles"
                                                   << "";
    QTest::newRow("broadcast kind") << "broadcast"
                                    << "broadcast:5"
                                    << ""
                                    << "Broadcast graphic: LIVE and place bug";
    QTest::newRow("motion graphic kind") << "motion"
                                         << "mg:7"
                                         << ""
                                         << "Motion graphic: Star rings";
    // This key has no number after a colon; the whole word names the generator.
    QTest::newRow("the camera entry") << ""
                                      << "camera"
                                      << "camera"
                                      << "";
    QTest::newRow("a key of no kind") << ""
                                      << "nothing:1"
                                      << ""
                                      << "";
}

void TstEffectControlsLibrary::kindsChangeTheClipOrAskForOne()
{
    QFETCH(QString, generator);
    QFETCH(QString, key);
    QFETCH(QString, asked);
    QFETCH(QString, undo);
    Panel t;
    Project p;
    const int32_t clip = put(p, addGenerated(p, generator), V1, 0, 50);
    // The colour and the design are set beforehand so that the checks at the end can see them
    // cleared: a title look must drop the design, the other kinds the colour.
    p.clip(clip)->fx->overlayColor = Qt::red;
    p.clip(clip)->fx->design = QJsonObject{{QStringLiteral("name"), QStringLiteral("Gold")}};
    t.panel->setProject(p, {clip});
    t.panel->activateLibraryItem(key);
    // The key is remembered in every row, even when it belongs to no kind.
    QCOMPARE(t.panel->lastLibraryKey(), key);
    QCOMPARE(t.generators.isEmpty() ? QString() : t.generators.last().at(0).toString(), asked);
    QCOMPARE(t.edits.isEmpty() ? QString() : t.edits.last().at(1).toString(), undo);
    if (undo.isEmpty())
        return;
    // Takes the part after the colon, so "mg:7" gives 7.
    const int number = key.section(QLatin1Char(':'), 1).toInt();
    const Project after = t.last();
    const Animation &fx = after.clip(clip)->fx;
    // Title looks are stored in `style`, while overlays, broadcast graphics and motion graphics
    // share `overlay`. The clip's generator therefore decides what that number means.
    if (key.startsWith(QLatin1String("title:"))) {
        QCOMPARE(fx.style, number);
        QVERIFY(fx.design.isEmpty());
    } else {
        QCOMPARE(fx.overlay, number);
        QVERIFY(!fx.overlayColor.isValid());
    }
}

// Sample words depend on the clip's whole seconds, so `seconds` is the length divided by the frame
// rate: 150 frames at 25 give 6. Text that equals the old kind's sample may be replaced; other
// text must stay.
void TstEffectControlsLibrary::broadcastWordsFollowTheKind_data()
{
    QTest::addColumn<QString>("words"); // "sample": the old kind's sample for the clip's length
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected"); // "sample": the new kind's sample for `seconds`
    QTest::addColumn<int>("seconds");
    QTest::newRow("no words take the sample") << "" << 25 << qint64(150) << 4 << "sample" << 6;
    QTest::newRow("the old sample is replaced") << "sample" << 25 << qint64(150) << 13 << "sample" << 6;
    QTest::newRow("written words stay") << "Anna Petrosyan\nReporter" << 25 << qint64(150) << 13
                                        << "Anna Petrosyan\nReporter" << 0;
    // 262 / 25 is 10.48, and the fraction is dropped.
    QTest::newRow("the slate reads whole seconds") << "" << 25 << qint64(262) << 8 << "sample" << 10;
    // With a rate of 0 the division uses 1, so 45 frames count as 45 seconds.
    QTest::newRow("a frame rate below 2 counts as 1") << "" << 0 << qint64(45) << 8 << "sample" << 45;
    // One added character is enough to make the text differ from the sample, and then it must
    // survive the change of kind.
    QTest::newRow("an edited sample is the user's") << "sample!" << 25 << qint64(150) << 13 << "sample!" << 6;
}

void TstEffectControlsLibrary::broadcastWordsFollowTheKind()
{
    QFETCH(QString, words);
    QFETCH(int, fps);
    QFETCH(qint64, length);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QFETCH(int, seconds);
    // No row changes to this kind, so the overlay check at the end always sees a real change.
    constexpr int kOldKind = 5;
    Panel t;
    Project p;
    p.fps = fps;
    const int32_t clip = put(p, addGenerated(p, QStringLiteral("broadcast")), V1, 0, length);
    p.clip(clip)->fx->overlay = kOldKind;
    const QString oldSample = broadcastSampleText(kOldKind, seconds);
    // The placeholder is swapped for the real old sample inside the words: "sample" becomes
    // exactly that sample, "sample!" the sample with a mark added, and an empty text stays empty.
    p.clip(clip)->fx->text = QString(words).replace(QStringLiteral("sample"), oldSample);
    t.panel->setProject(p, {clip});
    t.panel->applyBroadcastGraphic(kind);
    QCOMPARE(t.edits.size(), 1);
    // The bare word stands for the new kind's sample. Anything else is text that must be kept,
    // with the old sample filled in where the placeholder occurs.
    const QString want = expected == QLatin1String("sample")
        ? broadcastSampleText(kind, seconds)
        : QString(expected).replace(QStringLiteral("sample"), oldSample);
    QCOMPARE(t.last().clip(clip)->fx->text, want);
    QCOMPARE(t.last().clip(clip)->fx->overlay, kind);
    // This kind's sample shows the seconds padded to three digits, so 10 must read 010 and 45 must
    // read 045.
    if (kind == 8)
        QVERIFY(want.startsWith(QStringLiteral("Clock: JORV/0001/%1").arg(seconds, 3, 10, QLatin1Char('0'))));
}

// `tools` and `masks` are the totals on the clip afterwards, and `points` belongs to the first
// shape of the last mask. 0 points leaves the shape unchecked, and an empty undo text means that
// no edit may come.
void TstEffectControlsLibrary::toolsAndTheirMasks_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("existingMasks"); // path masks already on the clip
    QTest::addColumn<int>("tools");
    QTest::addColumn<int>("masks");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("undo");
    QTest::newRow("rotoscoping makes a keyed ellipse") << "rotoscoping" << 0 << 1 << 1 << 16 << "Visual effect";
    QTest::newRow("path pull makes an S") << "pathPull" << 0 << 1 << 1 << 4 << "Visual effect";
    // The path already there is used, so there is still one mask. It was made without any shape,
    // hence no points to check.
    QTest::newRow("path pull keeps one path") << "pathPull" << 1 << 1 << 1 << 0 << "Visual effect";
    // This one adds a mask but no tool, so `tools` stays 0.
    QTest::newRow("camera tracking prepares the area") << "cameraTrack" << 0 << 0 << 1 << 4 << "Area to follow";
    QTest::newRow("motion tracking needs a mask") << "motionTrack" << 0 << 0 << 0 << 0 << "";
}

void TstEffectControlsLibrary::toolsAndTheirMasks()
{
    QFETCH(QString, tool);
    QFETCH(int, existingMasks);
    QFETCH(int, tools);
    QFETCH(int, masks);
    QFETCH(int, points);
    QFETCH(QString, undo);
    Panel t;
    Project p;
    const int32_t clip = put(p, addGenerated(p, QString()), V1, 0, 50);
    for (int i = 0; i < existingMasks; ++i) {
        Mask path;
        path.use = int(MaskUse::Path);
        p.clip(clip)->fx->masks.append(path);
    }
    t.panel->setProject(p, {clip});
    const int index = afx::toolIndex(tool);
    QVERIFY(index >= 0);
    t.panel->applyTool(index);
    // This index is one past the last tool. It must add neither an edit nor, where a mask is asked
    // for, a message that replaces the request.
    t.panel->applyTool(afx::toolCount());
    QCOMPARE(t.edits.size(), undo.isEmpty() ? 0 : 1);
    if (undo.isEmpty()) {
        QVERIFY(t.lastMessage().startsWith(QStringLiteral("Draw a mask around")));
        return;
    }
    QVERIFY(t.edits.last().at(1).toString().startsWith(undo));
    const Project after = t.last();
    const Animation &fx = after.clip(clip)->fx;
    QCOMPARE(fx.tools.size(), tools);
    QCOMPARE(fx.masks.size(), masks);
    if (points > 0) {
        const Mask &made = fx.masks.last();
        QCOMPARE(made.shapes.size(), 1);
        QCOMPARE(made.shapes.first().points.size(), points);
        // The panel must select the mask it has just made, which is the last one.
        QCOMPARE(t.panel->currentMask(), masks - 1);
        // The shape's points are measured from the centre of the picture: 60 % of 1920 is 1152,
        // half of it 576, and 60 % of 1080 is 648, half of it 324.
        if (tool == QLatin1String("cameraTrack")) {
            // 60 % of the 1920 x 1080 picture round its centre, for tracking only.
            QCOMPARE(made.shapes.first().points.at(2), QPointF(576, 324));
            QCOMPARE(made.mode, int(MaskMode::TrackingOnly));
        }
    }
}

// One library item must reach every selected clip on the video tracks as a single edit, skip the
// sound clip and count just the clips it changed.
void TstEffectControlsLibrary::videoEffectOnEverySelectedVideoClip()
{
    Panel t;
    Project p;
    const int32_t media = addGenerated(p, QString());
    const int32_t a = put(p, media, V1, 0, 50);
    const int32_t b = put(p, media, V1, 60, 50);
    const int32_t c = put(p, media, V2, 0, 50);
    const int32_t s = put(p, media, A1, 0, 50);
    // `value(0)` gives a default entry when the catalogue is empty, so the id is checked before
    // the test relies on it.
    const QString id = videoEffectCatalogue().value(0).id;
    QVERIFY(!id.isEmpty());
    t.panel->setProject(p, {a, b, c, s});
    // The part after "@" carries settings: parameter 0 is set to 3, which the loop below reads
    // back from each clip.
    t.panel->applyVideoEffect(id + QStringLiteral("@0=3"));
    QCOMPARE(t.edits.size(), 1);
    for (int32_t clip : {a, b, c}) {
        QCOMPARE(t.last().clip(clip)->fx->effects.size(), 1);
        QCOMPARE(t.last().clip(clip)->fx->effects.first().params.first().value, 3.0);
    }
    QVERIFY(t.last().clip(s)->fx->effects.isEmpty());
    QVERIFY(t.lastMessage().endsWith(QStringLiteral(" on 3 clips: its settings are under Video effects")));
    // From here on no call may edit: a selection with sound alone gets a message, and the missing
    // tool file and the unknown id leave the count at 1 too.
    t.panel->setProject(p, {s});
    t.panel->applyVideoEffect(id);
    QCOMPARE(t.lastMessage(), QStringLiteral("Select a video clip first, or drag the effect onto one"));
    t.panel->applyVideoEffect(QStringLiteral("vtool:missing.cube"));
    t.panel->applyVideoEffect(QStringLiteral("no such effect"));
    QCOMPARE(t.edits.size(), 1);
}

// The name follows "vtool:" in the key. It must be that of a file lying directly in the tools
// folder.
void TstEffectControlsLibrary::videoToolKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("placed");
    QTest::newRow("a tool in the folder") << "glow.webm" << true;
    QTest::newRow("a name with spaces") << "Light leak 2.mov" << true;
    QTest::newRow("no such file") << "missing.webm" << false;
    // The test creates a file at this very place, so the refusal comes from the path leading out
    // of the folder and not from a missing file.
    QTest::newRow("a path out of the folder") << "../effects/glow.webm" << false;
    // A file opened under this name exists as well, so the backslash itself has to be the reason
    // for the refusal.
    QTest::newRow("a backslash") << "sub\\glow.webm" << false;
    QTest::newRow("a folder, not a file") << "sub" << false;
    // An empty name would lead to the tools folder itself, which is no file to place.
    QTest::newRow("nothing after the colon") << "" << false;
}

void TstEffectControlsLibrary::videoToolKeys()
{
    QFETCH(QString, name);
    QFETCH(bool, placed);
    Panel t;
    // The tools lie in "video-tools" beside My effects.
    const QString tools = t.dir.subdir(QStringLiteral("video-tools"));
    QVERIFY(QDir(tools).mkpath(QStringLiteral("sub")));
    for (const QString &file :
         {QStringLiteral("glow.webm"), QStringLiteral("Light leak 2.mov"), QStringLiteral("sub\\glow.webm")}) {
        // Opening for writing creates the file, and it may stay empty because the rows concern its
        // name and place, not its content.
        QFile f(tools + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile outside(t.dir.subdir(QStringLiteral("effects")) + QStringLiteral("/glow.webm"));
    QVERIFY(outside.open(QIODevice::WriteOnly));

    Project p;
    const int32_t media = addGenerated(p, QString());
    const int32_t a = put(p, media, V1, 0, 50);
    const int32_t b = put(p, media, V2, 0, 50);
    const int32_t s = put(p, media, A1, 0, 50);
    t.panel->setProject(p, {a, b, s});
    t.panel->activateLibraryItem(QStringLiteral("vtool:") + name);
    // A refused name is passed over silently, so the message count is checked as well as the edit
    // count.
    if (!placed) {
        QCOMPARE(t.edits.size(), 0);
        QCOMPARE(t.messages.size(), 0);
        return;
    }
    QCOMPARE(t.edits.size(), 1);
    const Project after = t.last();
    // The effect keeps the full path as its first text, not the bare name from the key, and spaces
    // in the name come through unchanged.
    for (int32_t clip : {a, b}) {
        const QList<FxEffect> &effects = after.clip(clip)->fx->effects;
        QCOMPARE(effects.size(), 1);
        QCOMPARE(effects.first().id, QStringLiteral("video:tool"));
        QCOMPARE(effects.first().texts.value(0), tools + QLatin1Char('/') + name);
    }
    QVERIFY(after.clip(s)->fx->effects.isEmpty());
    QCOMPARE(t.edits.last().at(1).toString(), QStringLiteral("Effect: Video tool"));
    QCOMPARE(t.edits.last().at(2).toString(), QString());
    QCOMPARE(t.lastMessage(), QStringLiteral("Video tool on 2 clips: its settings are under Video effects"));
}

// Follows the same kind of key through the whole window: the panel's edit must arrive in the undo
// area as exactly one step, on the selected clip, and one undo must take it back.
void TstEffectControlsLibrary::aVideoToolThroughTheWindow()
{
    WindowFixture f;
    f.context->setMyEffects(MyEffects::at(f.dir.subdir(QStringLiteral("effects"))));
    f.open();
    const QString tool = f.dir.subdir(QStringLiteral("video-tools")) + QStringLiteral("/sparks.webm");
    QFile file(tool);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Project p;
    const int32_t media = addGenerated(p, QString());
    put(p, media, V1, 0, 50);
    const int32_t second = put(p, media, V1, 60, 50);
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    // The panel gets its clip from the timeline's selection here, not from a direct setProject
    // call.
    f.w().panels()->timeline()->setSelection({second});
    auto *panel = f.w().findChild<EffectControls *>();
    QVERIFY(panel);
    // Counted after the starting commit, so the difference below belongs to the library item
    // alone.
    const int steps = f.w().undoArea()->history().undoCount();
    panel->activateLibraryItem(QStringLiteral("vtool:sparks.webm"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    const QList<FxEffect> &effects = f.w().undoArea()->project().clip(second)->fx->effects;
    QCOMPARE(effects.size(), 1);
    QCOMPARE(effects.last().id, QStringLiteral("video:tool"));
    QCOMPARE(effects.last().texts.value(0), tool);
    // The project is read afresh after the undo, since the reference taken above belongs to the
    // state before it.
    f.w().undoArea()->undo();
    QVERIFY(f.w().undoArea()->project().clip(second)->fx->effects.isEmpty());
}

// `chooser` is the object name of the combo box, `index` the item picked, and `field` says which
// member of the clip's effects must hold that index.
void TstEffectControlsLibrary::compositingChoosers_data()
{
    QTest::addColumn<QString>("chooser");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QString>("field");
    QTest::newRow("blend mode") << "blendMode" << 11 << "Blend mode"
                                << "blend";
    // Picking the item that is already shown must still make an edit, although the stored value
    // stays 0.
    QTest::newRow("the current item still edits") << "blendMode" << 0 << "Blend mode"
                                                  << "blend";
    QTest::newRow("track matte") << "trackMatte" << 3 << "Track matte"
                                 << "matte";
    QTest::newRow("take out turns keying on") << "takeOut" << 2 << "Background removal"
                                              << "keyMode";
}

void TstEffectControlsLibrary::compositingChoosers()
{
    QFETCH(QString, chooser);
    QFETCH(int, index);
    QFETCH(QString, undo);
    QFETCH(QString, field);
    Panel t;
    Project p;
    const int32_t clip = put(p, addGenerated(p, QString()), V1, 0, 50);
    t.panel->setProject(p, {clip});
    auto *box = t.panel->findChild<QComboBox *>(chooser);
    QVERIFY(box);
    QCOMPARE(box->currentIndex(), 0);
    // Setting the index from code does not emit `activated`, which Qt keeps for a choice by the
    // user. The next emit plays the user's part.
    box->setCurrentIndex(index);
    QCOMPARE(t.edits.size(), 0); // only the user's choice edits
    emit box->activated(index);
    QCOMPARE(t.edits.size(), 1);
    QCOMPARE(t.edits.last().at(1).toString(), undo);
    const Project after = t.last();
    const Animation &fx = after.clip(clip)->fx;
    const int stored = field == QLatin1String("blend") ? fx.blend
        : field == QLatin1String("matte")              ? fx.matte
                                                       : fx.keyMode;
    QCOMPARE(stored, index);
    // Picking a background removal also switches keying on; the other choosers must leave it off.
    QCOMPARE(fx.keyOn, field == QLatin1String("keyMode"));
    // The refresh shows the stored value.
    t.panel->setProject(t.last(), {clip});
    QCOMPARE(box->currentIndex(), index);

    // With only a sound clip shown the choosers are hidden and change nothing.
    const int32_t s = put(p, addGenerated(p, QString()), A1, 0, 50);
    t.panel->setProject(p, {s});
    // `isHidden` tells that the row was hidden explicitly. `isVisible` would be false in any case,
    // because this panel is never shown.
    QVERIFY(box->parentWidget()->isHidden());
    emit box->activated(index);
    QCOMPARE(t.edits.size(), 1);
}

// The shown clip covers frames 100 to 200, and each other clip is there to be left out for one
// reason, except `above`. It runs from 150 to 250 on V2 and is the one parent that may be offered.
void TstEffectControlsLibrary::parentChoices()
{
    Panel t;
    Project p;
    const int32_t media = addGenerated(p, QString());
    const int32_t shown = put(p, media, V1, 100, 100);
    const int32_t above = put(p, media, V2, 150, 100);
    put(p, media, V2, 300, 50);                                    // does not overlap
    put(p, addGenerated(p, QStringLiteral("camera")), V2, 90, 20); // a camera is never offered
    const int32_t child = put(p, media, V1, 200, 10);
    put(p, media, A1, 100, 100); // not on a video track
    const int32_t loop = put(p, media, V2, 120, 10);
    p.clip(child)->parent = shown;
    // Its parent is `child`, whose parent is `shown`, so offering it would close a ring over two
    // steps, not just one.
    p.clip(loop)->parent = child;
    const int32_t far = put(p, media, V2, 500, 10);
    // `far` starts at 500 and does not overlap, so the stored parent is missing from the list.
    p.clip(shown)->parent = far;
    // Now the clip runs from 190 to 200 and overlaps the shown one, so its place in time no longer
    // explains why it is left out.
    p.clip(child)->start = 190;
    t.panel->setProject(p, {shown});
    auto *box = t.panel->findChild<QComboBox *>(QStringLiteral("parentClip"));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    QCOMPARE(items, (QStringList{"None", "V2 \u00B7 take.mov"}));
    // The item carries the clip's id as its data, and that id is what the edit below must store as
    // the parent.
    QCOMPARE(box->itemData(1).toInt(), above);
    QCOMPARE(box->currentIndex(), 0); // the stored parent is not offered
    emit box->activated(1);
    QCOMPARE(t.last().clip(shown)->parent, above);
    QCOMPARE(t.edits.last().at(1).toString(), QStringLiteral("Parent"));
}

// The macro only defines `main`, so a test body may still follow it. Including the moc file at the
// end is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstEffectControlsLibrary)

// A pack uninstalled by another program leaves My effects in the Presets
// panel and in Effect controls' own library alike, without being used first.
void TstEffectControlsLibrary::anUninstalledPackLeavesEveryLibrary()
{
    WindowFixture f;
    const QString folder = f.dir.subdir(QStringLiteral("effects"));
    f.context->setMyEffects(MyEffects::at(folder));
    // The pack is written before the window opens, so it is already in the folder when the
    // libraries are first asked for their cards.
    EffectPack pack;
    pack.id = QStringLiteral("shop:lantern:0");
    pack.name = QStringLiteral("Lantern");
    pack.video = true;
    QString why;
    const QString file = folder + QStringLiteral("/lantern.jvpxf");
    QVERIFY2(pack.write(file, nullptr, &why), qPrintable(why));
    f.open();
    // These are two library widgets with their own lists; checking one would not show that the
    // other follows.
    const QList<EffectsLibrary *> libraries{f.w().panels()->library(), f.w().panels()->effectControls()->library()};
    // Lists the drag keys of the rows now in the library, so the same check serves before and
    // after the removal.
    const auto cards = [](EffectsLibrary *library) {
        QStringList keys;
        for (int row = 0; row < library->rowCount(); ++row)
            keys.append(library->dragKey(row));
        return keys;
    };
    for (EffectsLibrary *library : libraries) {
        library->showFolder(QStringLiteral("mypacks"));
        QCOMPARE(cards(library), QStringList{QStringLiteral("pack:shop:lantern:0")});
    }
    // A separate process removes the file, so nothing inside the program announces the change.
    // `execute` waits for it to end, and 0 means that the file is gone.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {file}), 0);
    // The folder is not opened again, so each library has to drop the card by itself. The macro
    // keeps the event loop running while it retries, for up to 10 seconds per library.
    for (EffectsLibrary *library : libraries)
        QTRY_VERIFY_WITH_TIMEOUT(cards(library).isEmpty(), 10000);
}

#include "tst_effectcontrolslibrary.moc"
