// New generated clips from the window: the track they go on, their shared
// media entries, their length and their undo texts.
#include "tests/editor/ui/windowfixture.h"

#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/graphics/overlays/overlays.h"
#include "editor/library/effectpack.h"
#include "editor/library/myeffects.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/ui/effects/effectcontrols.h"

#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QDockWidget>
#include <QJsonArray>
#include <QTest>

#include <cmath>
#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// Gives the clip that an add has just left selected, read from the window's current project. It
// gives nullptr when no clip or more than one is selected, so a helper call after a failed add
// does not pick a clip at random.
const Clip *selected(WindowFixture &f)
{
    const QSet<int32_t> &s = f.w().panels()->timeline()->selection();
    // The set is read only when it holds exactly one id, so an empty selection is not
    // dereferenced.
    return s.size() == 1 ? f.w().undoArea()->project().clip(*s.cbegin()) : nullptr;
}

// Counts the media entries made by one generator; each match adds a bool as 1. The rows use it to
// show sharing: two text clips must still give 1 here.
int generatorMedia(const Project &p, const QString &kind)
{
    int n = 0;
    for (const Media &m : p.media)
        n += m.generator == kind;
    return n;
}

// Starts from a default project and takes away its video tracks after the first, which leaves a
// timeline where a generated clip finds no free track above V1.
Project oneVideoTrack()
{
    Project p;
    // mid(1) makes a list of its own, so removing tracks inside the loop does not disturb the ids
    // still to come.
    for (int32_t id : p.trackIds(0).mid(1))
        p.removeTrack(id, true);
    return p;
}

using Case = std::function<void(WindowFixture &)>;

} // namespace

// One data-driven test: each row carries a whole scenario as a function, and generated() runs it
// against a window of its own.
class TstGeneratedClips : public QObject
{
    Q_OBJECT
private slots:
    void generated_data();
    void generated();
};

// The lambdas are only stored here; they run later, once per row, in generated(). They must not
// capture locals of this method, because those are gone by then.
void TstGeneratedClips::generated_data()
{
    // The column name has to match the variable that generated() fetches.
    QTest::addColumn<Case>("run");
    // Starts with V1 alone and adds two titles. V1 is passed over even though it is empty, and
    // each title gets a track of its own, so the video tracks go from 1 to 3.
    QTest::newRow("one video track: new tracks above it, never V1") << Case([](WindowFixture &f) {
        f.w().undoArea()->commit(oneVideoTrack(), QStringLiteral("Place"));
        QCOMPARE(f.w().undoArea()->project().trackIds(0).size(), 1);
        const int32_t v1 = f.w().undoArea()->project().trackIds(0).first();
        f.w().generatedArea()->addGenerator(QStringLiteral("text"), 0);
        const Clip *first = selected(f);
        QVERIFY(first);
        QVERIFY(first->track != v1);
        // Five seconds at 25 fps: 5 * 25 = 125 frames, the length that overlays, visual effects
        // and unknown kinds get as well.
        QCOMPARE(first->length, 125);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New 3D title"));
        QCOMPARE(first->fx->text, QStringLiteral("JORV EDITOR"));
        QVERIFY(first->fx->is3d);
        // A title without a design is turned by -16 about Y so that its depth shows. The designed
        // titles further down check the other case, a flat title with 0.
        QCOMPARE(first->fx->params[RotY].value, -16.0);
        // Kept by value, because the clip pointer leads into a project that the next add changes.
        const int32_t firstTrack = first->track;
        f.w().generatedArea()->addGenerator(QStringLiteral("text"), 1);
        const Clip *second = selected(f);
        QVERIFY(second->track != v1 && second->track != firstTrack);
        QCOMPARE(f.w().undoArea()->project().trackIds(0).size(), 3);
        // Both titles share one media entry; a camera adds its own.
        QCOMPARE(generatorMedia(f.w().undoArea()->project(), QStringLiteral("text")), 1);
        f.w().generatedArea()->addGenerator(QStringLiteral("camera"), 0);
        QCOMPARE(generatorMedia(f.w().undoArea()->project(), QStringLiteral("camera")), 1);
        // Adding a generated clip must leave the effects dock open, where the new clip's settings
        // are.
        QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("effects"))->isHidden());
        QVERIFY(f.w().undoArea()->project().checkConsistency());
    });
    // The default project's first video track is free, yet the camera goes to the second one: V1
    // is left alone whether or not something lies on it.
    QTest::newRow("an empty first track is not used") << Case([](WindowFixture &f) {
        const QList<int32_t> video = f.w().undoArea()->project().trackIds(0);
        // Guards video.at(1) below, which needs at least two video tracks.
        QVERIFY(video.size() >= 2);
        f.w().generatedArea()->addGenerator(QStringLiteral("camera"), 0);
        QCOMPARE(selected(f)->track, video.at(1));
    });
    // With the second track locked there is no usable track left above V1, so the clip must get a
    // new one.
    QTest::newRow("a locked free track is skipped") << Case([](WindowFixture &f) {
        Project p;
        const QList<int32_t> video = p.trackIds(0);
        // The lock goes into a separate project that is committed afterwards, so the window sees
        // the locked track before the camera is added.
        lock(p, video.at(1));
        f.w().undoArea()->commit(p, QStringLiteral("Lock"));
        f.w().generatedArea()->addGenerator(QStringLiteral("camera"), 0);
        // The list was taken before the add, so a track that is missing from it must be new. This
        // rules out V1 and the locked track in one check.
        QVERIFY(!video.contains(selected(f)->track));
    });
    // A template's own length and words replace the defaults: 7.5 * 25 = 187.5 frames, which
    // rounds up to 188.
    QTest::newRow("7.5 s of broadcast graphic at 25 fps") << Case([](WindowFixture &f) {
        BroadcastTemplate graphic;
        graphic.name = QStringLiteral("Lower third");
        graphic.seconds = 7.5;
        graphic.text = QStringLiteral("Ani Hakobyan");
        graphic.colour = QColor(200, 30, 30);
        // The template has to be set before the add, since the next broadcast clip takes its text,
        // colour and length from it.
        f.w().generatedArea()->setPendingBroadcast(graphic);
        // Index 99 lies above the table and is clamped to 23, the last broadcast kind, as the
        // overlay check below shows.
        f.w().generatedArea()->addGenerator(QStringLiteral("broadcast"), 99);
        const Clip *c = selected(f);
        QCOMPARE(c->length, 188);
        QCOMPARE(c->fx->text, QStringLiteral("Ani Hakobyan"));
        QCOMPARE(c->fx->overlay, 23);
        QCOMPARE(c->fx->overlayColor, QColor(200, 30, 30));
        // The status names the template and not the broadcast kind.
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New broadcast graphic: Lower third"));
        // The template is used once.
        f.w().panels()->programMonitor()->player()->seek(0);
        f.w().generatedArea()->addGenerator(QStringLiteral("broadcast"), 0);
        // The words of the first graphic must not carry over to the second.
        QCOMPARE(selected(f)->fx->text, QString());
    });
    // Three adds cover the index rule: 5 stays 5, 99 becomes the last kind and -5 becomes 0.
    QTest::newRow("an overlay: five seconds, its kind clamped, the kind's own colour") << Case([](WindowFixture &f) {
        f.w().generatedArea()->addGenerator(QStringLiteral("overlay"), 5);
        const Clip *c = selected(f);
        QVERIFY(c);
        QCOMPARE(c->length, 125);
        QCOMPARE(c->fx->overlay, 5);
        // An invalid QColor marks that no colour was chosen, which leaves the overlay with the
        // colour of its kind.
        QVERIFY(!c->fx->overlayColor.isValid());
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New overlay: Cinema bars sliding in"));
        f.w().panels()->programMonitor()->player()->seek(0);
        f.w().generatedArea()->addGenerator(QStringLiteral("overlay"), 99);
        // Compared with the table's size instead of a number, so the row still holds when overlays
        // are added.
        QCOMPARE(selected(f)->fx->overlay, Overlays::count() - 1);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New overlay: ") + Overlays::name(Overlays::count() - 1));
        f.w().panels()->programMonitor()->player()->seek(0);
        f.w().generatedArea()->addGenerator(QStringLiteral("overlay"), -5);
        QCOMPARE(selected(f)->fx->overlay, 0);
        // Three overlays of different kinds share one media entry. The kind therefore belongs to
        // the clip's effects and must not be read from the media.
        QCOMPARE(generatorMedia(f.w().undoArea()->project(), QStringLiteral("overlay")), 1);
    });
    // The index picks the tool that the new clip starts with: 100000 is clamped to the last tool
    // and -3 to the first.
    QTest::newRow("a visual effect, its index clamped") << Case([](WindowFixture &f) {
        f.w().generatedArea()->addGenerator(QStringLiteral("vfx"), 100000);
        const Clip *c = selected(f);
        const int last = afx::toolCount() - 1;
        QCOMPARE(c->length, 125);
        QCOMPARE(c->fx->tools.size(), 1);
        // The whole tool is compared, so its settings must be the defaults as well as its id.
        QCOMPARE(c->fx->tools.first(), afx::defaultTool(last));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New visual effect: ") + afx::toolTitle(last));
        f.w().panels()->programMonitor()->player()->seek(0);
        f.w().generatedArea()->addGenerator(QStringLiteral("vfx"), -3);
        QCOMPARE(selected(f)->fx->tools.first().id, afx::toolId(0));
        QCOMPARE(generatorMedia(f.w().undoArea()->project(), QStringLiteral("vfx")), 1);
    });
    // A pack with a generator kind becomes a clip, named after the pack and as long as the pack
    // says.
    QTest::newRow("a generator pack") << Case([](WindowFixture &f) {
        const std::optional<EffectPack> pack = MyEffects(QString()).find(QStringLiteral("jorv:particles-snow"));
        // Stops the row before the optional is read below if the pack is not found or has no kind
        // of its own.
        QVERIFY(pack && !pack->effectiveKind().isEmpty());
        f.w().generatedArea()->applyLibraryItem(pack->id);
        const Clip *c = selected(f);
        QVERIFY(c);
        QCOMPARE(f.w().bars()->statusText(), pack->name);
        // The pack counts frames at its own rate, so they are converted to 25 fps: 150 frames at
        // 30 fps give 150 * 25 / 30 = 125. The lower bound of 1 keeps a very short pack from
        // ending up as a clip without length.
        QCOMPARE(c->length, std::max<int64_t>(1, std::llround(double(pack->length) * 25 / pack->fps)));
        QCOMPARE(f.w().undoArea()->project().mediaById(c->media)->generator, pack->effectiveKind());
        // The media entry and the clip arrive together as one undo step.
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
        // A look pack is no clip of its own: the effect controls take it.
        f.w().generatedArea()->applyLibraryItem(QStringLiteral("no-such-pack"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
        // An id that gives no clip is handed on under the key "pack:" plus the id, and the undo
        // count stays where it was.
        QCOMPARE(f.w().findChild<EffectControls *>()->lastLibraryKey(), QStringLiteral("pack:no-such-pack"));
    });
    // Emits the signals of the effect controls directly, which checks the window's connections to
    // them and not the buttons that would send them.
    QTest::newRow("the effect controls' requests") << Case([](WindowFixture &f) {
        auto *controls = f.w().findChild<EffectControls *>();
        emit controls->addGeneratorRequested(QStringLiteral("vfx"), 0);
        QCOMPARE(selected(f)->fx->tools.size(), 1);
        f.w().panels()->programMonitor()->player()->seek(0);
        // The design travels as JSON and is stored with the clip; here a name alone is enough to
        // make a title.
        emit controls->designTitleRequested(QJsonObject{{QStringLiteral("name"), QStringLiteral("Gold")}});
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New title: Gold"));
        QCOMPARE(selected(f)->fx->design.value(QStringLiteral("name")).toString(), QStringLiteral("Gold"));
        // The design waits for that one clip only.
        f.w().panels()->programMonitor()->player()->seek(0);
        f.w().generatedArea()->addGenerator(QStringLiteral("text"), 0);
        // The plain status text shows that the Gold design was not used again.
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New 3D title"));
    });
    // The layers decide about depth: a fill alone gives a flat title without rotation, and an
    // added extrude layer makes it 3D with the usual -16 about Y.
    QTest::newRow("a designed title is flat unless the design has depth") << Case([](WindowFixture &f) {
        auto *controls = f.w().findChild<EffectControls *>();
        TextDesign flat;
        flat.name = QStringLiteral("Flat");
        flat.font = QStringLiteral("Arial");
        flat.layers = {TextDesign::newLayer(QStringLiteral("fill"))};
        emit controls->designTitleRequested(TextDesign::toJson(flat));
        const Clip *c = selected(f);
        QVERIFY(c);
        QVERIFY(!c->fx->is3d);
        QCOMPARE(c->fx->params[RotY].value, 0.0);
        QCOMPARE(c->fx->params[RotX].value, 0.0);
        // The design brings no words of its own, so the clip gets the default text.
        QCOMPARE(c->fx->text, TextDesign::defaultText());
        QCOMPARE(c->fx->font, QStringLiteral("Arial"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New title: Flat"));
        // A copy of the flat design with one more layer, so the extrude layer is what makes the
        // result differ.
        TextDesign deep = flat;
        deep.name = QStringLiteral("Deep");
        deep.layers.append(TextDesign::newLayer(QStringLiteral("extrude")));
        f.w().panels()->programMonitor()->player()->seek(0);
        emit controls->designTitleRequested(TextDesign::toJson(deep));
        QVERIFY(selected(f)->fx->is3d);
        QCOMPARE(selected(f)->fx->params[RotY].value, -16.0);
    });
    // An unknown kind is not refused. The clip gets the default 125 frames and the camera's status
    // text, while its media keeps the kind as it was given.
    QTest::newRow("an unknown kind") << Case([](WindowFixture &f) {
        f.w().generatedArea()->addGenerator(QStringLiteral("foo"), 0);
        const Clip *c = selected(f);
        QCOMPARE(c->length, 125);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New 3D camera"));
        QCOMPARE(f.w().undoArea()->project().mediaById(c->media)->generator, QStringLiteral("foo"));
    });
    // A stroke joins the drawing clip at the playhead when there is one; elsewhere it brings a new
    // drawing clip with it.
    QTest::newRow("strokes go into the drawing under the playhead") << Case([](WindowFixture &f) {
        f.w().generatedArea()->addGenerator(QStringLiteral("drawing"), 0);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New drawing"));
        // The id is kept and not the pointer, because adding a stroke changes the project; the
        // clip is looked up again afterwards.
        const int32_t id = selected(f)->id;
        QVERIFY(selected(f)->fx->drawing.strokes.isEmpty());
        QJsonObject stroke{{QStringLiteral("points"), QJsonArray{1, 2, 3, 4}}};
        f.w().generatedArea()->addDrawing(stroke);
        QCOMPARE(f.w().generatedArea()->drawingClipAt(0), id);
        const Clip *c = f.w().undoArea()->project().clip(id);
        QCOMPARE(c->fx->drawing.strokes.size(), 1);
        QCOMPARE(c->fx->drawing.strokes.first().value(QStringLiteral("at")).toDouble(), 0.0);
        QVERIFY(!c->fx->drawing.strokes.first().contains(QStringLiteral("time")));
        // The undo text names the stroke's tool; a stroke without one is drawn with the pen.
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Draw: Pen"));
        // Counts clips and not media entries: clips of one generator can share an entry, so a
        // second drawing clip would go unnoticed in a media count.
        int drawings = 0;
        for (const Clip &k : f.w().undoArea()->project().clips)
            drawings += f.w().undoArea()->project().mediaById(k.media)->generator == QLatin1String("drawing");
        QCOMPARE(drawings, 1);
        // Away from any drawing a stroke makes a new drawing clip of its own.
        f.w().panels()->programMonitor()->player()->seek(400);
        f.w().undoArea()->commit(f.w().undoArea()->project(), QStringLiteral("Keep"));
        f.w().panels()->timeline()->setPlayhead(400, false);
        // The tool's name ends up in the undo text, so this stroke reads "Draw: Arrow" where the
        // one without a tool read "Draw: Pen".
        stroke.insert(QStringLiteral("tool"), QStringLiteral("arrow"));
        f.w().generatedArea()->addDrawing(stroke);
        QVERIFY(selected(f)->id != id);
        QCOMPARE(selected(f)->fx->drawing.strokes.size(), 1);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Draw: Arrow"));
    });
}

// Runs the scenario of one row. A failed check inside the function returns from that function
// alone, so nothing may follow the call that relies on its success.
void TstGeneratedClips::generated()
{
    QFETCH(Case, run);
    // A new window for each row keeps tracks, selection and undo history from leaking into the
    // next one.
    WindowFixture f;
    run(f);
}

// The scenarios open real widgets, so the test needs the QApplication that this macro sets up.
QTEST_MAIN(TstGeneratedClips)
#include "tst_generatedclips.moc"
