/*
 * Tests the mixer panel's strips, which stand in the order master, audio tracks, buses and are
 * addressed by a pair of track id and bus id. A control that is moved emits changed with an edited
 * copy of the project, a label and a key, while the panel's own project stays as it was. The tests
 * act as the owner: they read the last signal, check it and often hand its project back through
 * setProject, which rewrites the controls or rebuilds the strips. The same strips also carry the
 * console look, whose controls exist even while hidden. Loudness readouts, measuring requests and
 * plug-in slots are covered too.
 */
#include "editor/graphics/motion/cliplabels.h"
#include "editor/ui/sound/consoleknob.h"
#include "editor/ui/sound/faderscale.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/sound/panpad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace editor;

namespace {

// Only the bus is added here; the tracks come from the default Project. Tests that read
// trackIds(1).at(1) depend on it having at least two tracks of kind 1.
Project twoTracksOneBus()
{
    Project p;
    Bus b;
    b.id = 7;
    b.name = QStringLiteral("Music");
    p.buses.append(b);
    return p;
}

// Returns null when no strip has this pair of ids, which busesAddAndRemove uses to show that a
// removed bus has lost its strip. Most other callers dereference the result at once, so they must
// ask for a strip that exists.
const MixerPanel::Strip *stripOf(const MixerPanel &m, int track, int bus)
{
    for (const MixerPanel::Strip &s : m.strips())
        if (s.trackId == track && s.busId == bus)
            return &s;
    return nullptr;
}

// Finds a button by its exact visible text, hidden buttons included, and returns the first match.
// Rewording a button in the panel therefore makes this return null.
QPushButton *button(QWidget &w, const QString &text)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The members follow the argument order of the changed signal, which the aggregate return in
// lastEdit relies on.
struct Edit
{
    Project project;
    QString what, key;
};

// Needs at least one recorded signal, since last() on an empty spy is invalid. Each call builds a
// fresh Edit, so a pointer such as lastEdit(spy).project.bus(7) is good only within the same
// statement; keep the Edit in a variable to use it for longer.
Edit lastEdit(const QSignalSpy &spy)
{
    const QList<QVariant> args = spy.last();
    return {args.at(0).value<Project>(), args.at(1).toString(), args.at(2).toString()};
}

} // namespace

class TstMixerPanel : public QObject
{
    Q_OBJECT

private slots:
    // Lets the spies keep the project argument, which lastEdit later takes out of the QVariant.
    void initTestCase() { qRegisterMetaType<editor::Project>("editor::Project"); }

    void masterOnly()
    {
        MixerPanel m;
        Project p;
        p.tracks.clear();
        p.buses.clear();
        m.setProject(p);
        QCOMPARE(m.strips().size(), 1);
        QCOMPARE(m.strips().at(0).nameLabel->text(), QStringLiteral("MASTER"));
        // The master feeds no other strip and cannot be soloed, so these pointers are null on it.
        // Code that walks over the strips has to check them before use.
        QVERIFY(!m.strips().at(0).soloButton && !m.strips().at(0).outputBox);
        QCOMPARE(m.strips().at(0).frame->width(), 108);
        // -1 means no highlight; 0 would not do, because it is the track id of the master and of
        // buses.
        QCOMPARE(m.highlightedTrack(), -1);
    }

    void stripsAndRebuilds()
    {
        MixerPanel m;
        Project p = twoTracksOneBus();
        const QList<int32_t> audio = p.trackIds(1);
        m.setProject(p);
        // One master, the audio tracks, then one bus.
        QCOMPARE(m.strips().size(), 1 + audio.size() + 1);
        QCOMPARE(m.strips().at(1).trackId, audio.first());
        QCOMPARE(m.strips().at(1).nameLabel->text(), QStringLiteral("A1"));
        QCOMPARE(m.strips().last().busId, 7);
        QCOMPARE(m.strips().last().nameLabel->text(), QStringLiteral("Music"));
        QVERIFY(!m.strips().last().soloButton && !m.strips().last().dialogueBox);
        // A level change only rewrites values; a new track rebuilds.
        QFrame *before = m.strips().at(1).frame;
        p.track(audio.first())->volume = -6;
        m.setProject(p);
        QCOMPARE(m.strips().at(1).frame, before);
        // The fader counts in tenths of a decibel, so a volume of -6 puts it at -60.
        QCOMPARE(m.strips().at(1).fader->value(), -60);
        p.addTrack(1);
        m.setProject(p);
        // The list in audio was read before addTrack, so the sum is master, old tracks, new track
        // and bus.
        QCOMPARE(m.strips().size(), 1 + audio.size() + 2);
        // Reordering the buses rebuilds too.
        Bus second;
        second.id = 9;
        second.name = QStringLiteral("Effects");
        p.buses.append(second);
        m.setProject(p);
        // The set of ids is the same after the swap and only the order differs, so comparing
        // counts or sets would miss this change. Bus 9 now comes first and stands second from the
        // end.
        std::swap(p.buses[0], p.buses[1]);
        m.setProject(p);
        QCOMPARE(m.strips().at(m.strips().size() - 2).busId, 9);
    }

    // Volumes of -60 and below read as minus infinity. Above that the text has one decimal, so
    // 3.46 becomes +3.5, and zero carries no sign.
    void levelTexts_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("text");
        QTest::newRow("silent") << -60.0 << QStringLiteral("-\u221e dB");
        QTest::newRow("below") << -75.0 << QStringLiteral("-\u221e dB");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0 dB");
        QTest::newRow("up") << 3.46 << QStringLiteral("+3.5 dB");
        QTest::newRow("down") << -12.0 << QStringLiteral("-12.0 dB");
    }

    void levelTexts()
    {
        QFETCH(double, volume);
        QFETCH(QString, text);
        MixerPanel m;
        Project p;
        p.master.volume = volume;
        m.setProject(p);
        QCOMPARE(m.strips().at(0).levelLabel->text(), text);
    }

    // The side is given in words, so a pan of -25 shows the number 25 without its minus sign.
    void panTips_data()
    {
        QTest::addColumn<int>("pan");
        QTest::addColumn<QString>("tip");
        QTest::newRow("left") << -25 << "Pan: 25 left";
        QTest::newRow("centre") << 0 << "Pan: centre";
        QTest::newRow("right") << 40 << "Pan: 40 right";
    }

    void panTips()
    {
        QFETCH(int, pan);
        QFETCH(QString, tip);
        MixerPanel m;
        Project p;
        p.master.pan = pan;
        m.setProject(p);
        QCOMPARE(m.strips().at(0).panDial->toolTip(), tip);
    }

    // The fader, pan and ducking rows, whose values can run through many steps, have a key with
    // the track id; the switches and the output choice have an empty one. The ducking key has no
    // bus part, unlike the level and pan keys.
    void edits_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("key");
        QTest::newRow("fader") << "fader"
                               << "Level"
                               << "mixvol:%1:0";
        QTest::newRow("pan") << "pan"
                             << "Pan"
                             << "mixpan:%1:0";
        QTest::newRow("mute") << "mute"
                              << "Mute"
                              << "";
        QTest::newRow("solo") << "solo"
                              << "Solo"
                              << "";
        QTest::newRow("dialogue") << "dialogue"
                                  << "Dialogue"
                                  << "";
        QTest::newRow("duck") << "duck"
                              << "Ducking"
                              << "mixduck:%1";
        QTest::newRow("output") << "output"
                                << "Track output"
                                << "";
    }

    void edits()
    {
        QFETCH(QString, control);
        QFETCH(QString, what);
        QFETCH(QString, key);
        MixerPanel m;
        const Project p = twoTracksOneBus();
        const int32_t track = p.trackIds(1).first();
        m.setProject(p);
        QSignalSpy spy(&m, &MixerPanel::changed);
        const MixerPanel::Strip &s = *stripOf(m, track, 0);
        // Each branch sets a value that differs from the track's present one, so a signal must
        // follow. The output box is driven by emitting activated(1) directly: entry 0 is the
        // master and entry 1 the first bus, so the track ends up on bus 7.
        if (control == "fader")
            s.fader->setValue(-600);
        else if (control == "pan")
            s.panDial->setValue(-30);
        else if (control == "mute")
            s.muteButton->setChecked(true);
        else if (control == "solo")
            s.soloButton->setChecked(true);
        else if (control == "dialogue")
            s.dialogueBox->setChecked(true);
        else if (control == "duck")
            s.duckSpin->setValue(12);
        else
            s.outputBox->activated(1);
        // Exactly one signal per move: a control wired twice, or one that echoes through another,
        // would fail here.
        QCOMPARE(spy.count(), 1);
        const Edit e = lastEdit(spy);
        QCOMPARE(e.what, what);
        // Only keys with a placeholder go through arg(), because Qt prints a warning when there is
        // nothing to replace.
        QCOMPARE(e.key, key.contains("%1") ? key.arg(track) : key);
        const Track *t = e.project.track(track);
        if (control == "fader")
            QCOMPARE(t->volume, -60.0);
        else if (control == "pan")
            QCOMPARE(t->pan, -30);
        else if (control == "mute")
            QVERIFY(t->muted);
        else if (control == "solo")
            QVERIFY(t->solo);
        else if (control == "dialogue")
            QVERIFY(t->dialogue);
        else if (control == "duck")
            QCOMPARE(t->duck, 12);
        else
            QCOMPARE(t->bus, 7);
        // The panel's own copy is unchanged until the owner hands a project back.
        QCOMPARE(m.project(), p);
        // Writing values back makes no edits.
        m.setProject(e.project);
        // Writing the new values moves the controls again. If those moves were reported as edits,
        // owner and panel would keep answering each other.
        m.refresh();
        QCOMPARE(spy.count(), 1);
    }

    void busAndMasterEdits()
    {
        MixerPanel m;
        m.setProject(twoTracksOneBus());
        QSignalSpy spy(&m, &MixerPanel::changed);
        // 35 tenths make 3.5 dB. A bus edit has track id 0 in its key, and the master has 0 for
        // both ids.
        stripOf(m, 0, 7)->fader->setValue(35);
        QCOMPARE(lastEdit(spy).key, QStringLiteral("mixvol:0:7"));
        QCOMPARE(lastEdit(spy).project.bus(7)->volume, 3.5);
        m.strips().at(0).panDial->setValue(10);
        QCOMPARE(lastEdit(spy).key, QStringLiteral("mixpan:0:0"));
        QCOMPARE(lastEdit(spy).project.master.pan, 10);
        // A strip whose bus is gone edits nothing.
        AudioFxSettings fx = soundFxOn();
        m.setStripFx(0, 99, fx, QStringLiteral("snd.voice.1"));
        // Still the two signals from the fader and the pan dial: the call for bus 99 was dropped
        // without one.
        QCOMPARE(spy.count(), 2);
        m.setStripFx(0, 7, fx, QStringLiteral("snd.voice.1"));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(lastEdit(spy).what, QStringLiteral("Mixer effects"));
        QCOMPARE(lastEdit(spy).key, QStringLiteral("mixfx:0:7"));
        QCOMPARE(lastEdit(spy).project.bus(7)->fxLook, QStringLiteral("snd.voice.1"));
        m.setProject(lastEdit(spy).project);
        // The button's checked state comes from the project handed back, and only the strip that
        // was edited changes.
        QVERIFY(stripOf(m, 0, 7)->fxButton->isChecked());
        QVERIFY(!m.strips().at(0).fxButton->isChecked());
    }

    void outputsAndDucking()
    {
        MixerPanel m;
        Project p = twoTracksOneBus();
        const QList<int32_t> audio = p.trackIds(1);
        p.track(audio.at(0))->bus = 42; // a bus that is gone
        p.track(audio.at(1))->dialogue = true;
        m.setProject(p);
        // This reference is used again after the second setProject. That works because changing a
        // track's output only rewrites values and does not rebuild the strips.
        const MixerPanel::Strip &first = *stripOf(m, audio.at(0), 0);
        // The entries are the master and bus 7. The unknown id 42 gets no entry of its own and is
        // shown as the master.
        QCOMPARE(first.outputBox->count(), 2);
        QCOMPARE(first.outputBox->currentText(), QStringLiteral("Master"));
        // Ducking can be set on an ordinary track but is disabled on one marked as dialogue.
        QVERIFY(first.duckSpin->isEnabled());
        QVERIFY(!stripOf(m, audio.at(1), 0)->duckSpin->isEnabled());
        p.track(audio.at(0))->bus = 7;
        m.setProject(p);
        QCOMPARE(first.outputBox->currentText(), QStringLiteral("Music"));
    }

    void pluginsButton()
    {
        MixerPanel m;
        Project p;
        m.setProject(p);
        QCOMPARE(m.strips().at(0).vstButton->text(), QStringLiteral("VST"));
        p.master.plugins.append(PluginSlot{QStringLiteral("/x.so"), QStringLiteral("ladspa:1"), QStringLiteral("D")});
        // A second, identical slot counts separately, so the button shows 2.
        p.master.plugins.append(p.master.plugins.first());
        m.setProject(p);
        QCOMPARE(m.strips().at(0).vstButton->text(), QStringLiteral("VST 2"));
        QVERIFY(m.strips().at(0).vstButton->isChecked());
    }

    void settingsAndCodes()
    {
        MixerPanel m;
        Project p = twoTracksOneBus();
        const int32_t track = p.trackIds(1).first();
        const int32_t video = p.trackIds(0).first();
        p.track(track)->fx.trim = 4;
        p.track(track)->fxLook = QStringLiteral("snd.dyn.1");
        m.setProject(p);
        AudioFxSettings fx;
        QString look, name;
        // The results come back through the three pointers, and the return value tells whether the
        // pair names a strip at all.
        QVERIFY(m.stripSettings(track, 0, &fx, &look, &name));
        QCOMPARE(fx.trim, 4);
        QCOMPARE(look, QStringLiteral("snd.dyn.1"));
        QCOMPARE(name, QStringLiteral("A1"));
        QVERIFY(m.stripSettings(0, 7, &fx, &look, &name));
        QCOMPARE(name, QStringLiteral("Music"));
        QVERIFY(m.stripSettings(0, 0, &fx, &look, &name));
        QCOMPARE(name, QStringLiteral("Master"));
        // The video track exists in the project but has no mixer strip, so it fails just like the
        // unknown bus and track ids after it.
        QVERIFY(!m.stripSettings(video, 0, &fx, &look, &name));
        QVERIFY(!m.stripSettings(0, 99, &fx, &look, &name));
        QVERIFY(!m.stripSettings(999, 0, &fx, &look, &name));
        // The letter tells the kind, and the master needs no number. The same code starts the
        // plug-in window names, as in "m/1/ladspa:1043".
        QCOMPARE(MixerPanel::stripCode(3, 0), QStringLiteral("t3"));
        QCOMPARE(MixerPanel::stripCode(0, 2), QStringLiteral("b2"));
        QCOMPARE(MixerPanel::stripCode(0, 0), QStringLiteral("m"));
    }

    void clicksAndHighlight()
    {
        MixerPanel m(nullptr, true);
        const Project p = twoTracksOneBus();
        const int32_t track = p.trackIds(1).first();
        m.setProject(p);
        // The second constructor argument selects the wide form, with strips of 124 pixels instead
        // of 108.
        QCOMPARE(m.strips().at(0).frame->width(), 124);
        QList<QPair<int, int>> clicked;
        // Setting this hook sends strip clicks to the owner as a track and bus pair. Without it,
        // the FX button opens the panel's own dialog.
        m.stripClicked = [&clicked](int t, int b) { clicked.append({t, b}); };
        // The FX button goes to the owner, never to a dialog.
        stripOf(m, track, 0)->fxButton->click();
        QTest::mouseClick(stripOf(m, 0, 7)->nameLabel, Qt::LeftButton);
        QCOMPARE(clicked, (QList<QPair<int, int>>{{track, 0}, {0, 7}}));
        m.highlightStrip(0, 7);
        QVERIFY(stripOf(m, 0, 7)->frame->styleSheet().contains("#f5a623"));
        QVERIFY(stripOf(m, track, 0)->frame->styleSheet().isEmpty());
        // The highlight survives a rebuild.
        Project more = p;
        // An added track replaces the frames, so the style has to be applied again to the new
        // frame of bus 7.
        more.addTrack(1);
        m.setProject(more);
        QVERIFY(stripOf(m, 0, 7)->frame->styleSheet().contains("#f5a623"));
        // The page button shows only with its hook.
        QVERIFY(!button(m, "Mixer page")->isVisibleTo(&m));
        m.openPage = [] {};
        // The hook is a plain member, so assigning it updates nothing by itself; refresh() is what
        // shows the button. isVisibleTo is used because the panel itself is never shown in this
        // test.
        m.refresh();
        QVERIFY(button(m, "Mixer page")->isVisibleTo(&m));
    }

    void plainStripsStandWhole_data()
    {
        QTest::addColumn<int>("width");
        for (const int width : {300, 500, 700, 1000})
            QTest::addRow("%d wide", width) << width;
    }

    // However narrow the panel, the first track's strip stands whole beside
    // the master: none of it lies under the master's frame.
    void plainStripsStandWhole()
    {
        QFETCH(int, width);
        MixerPanel m;
        m.setProject(twoTracksOneBus());
        m.resize(width, 420);
        m.show();
        // The layout and visible regions checked below are meaningful only once the window is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        const QFrame *a1 = m.strips().at(1).frame;
        QVERIFY(m.strips().at(1).trackId != 0);
        const auto *master = m.findChild<QFrame *>(QStringLiteral("mixerMaster"));
        QVERIFY(master);
        // Both frames are mapped into the panel's coordinates, because positions relative to their
        // own parents could not be compared.
        const QRect placed(a1->mapTo(&m, QPoint()), a1->size());
        const QRect masterPlaced(master->mapTo(&m, QPoint()), master->size());
        QVERIFY2(!placed.intersects(masterPlaced), qPrintable(QStringLiteral("%1 wide: A1 at %2..%3, master from %4")
                                                                    .arg(m.width()).arg(placed.left())
                                                                    .arg(placed.right()).arg(masterPlaced.left())));
        // The overlap check alone would miss a strip cut off by a parent. visibleRegion is clipped
        // by the parents, so it equals the full rectangle only if nothing is hidden.
        QCOMPARE(a1->visibleRegion().boundingRect(), a1->rect());
    }

    void consoleEdits();
    void pluginSlotsMenu();
    void busesAddAndRemove();
    void loudnessColumn_data();
    void loudnessColumn();
    void measureButtons();
    void labelColoursInTurn_data();
    void labelColoursInTurn();

    void consoleLook()
    {
        MixerPanel m;
        m.setProject(twoTracksOneBus());
        m.setConsoleLook(true);
        QVERIFY(m.isConsole());
        for (const MixerPanel::Strip &s : m.strips()) {
            QCOMPARE(s.frame->width(), 150);
            // In the console look the pan dial is hidden, but the pointer stays valid.
            QVERIFY(!s.panDial->isVisibleTo(&m));
        }
        Project more = twoTracksOneBus();
        more.addTrack(1);
        m.setProject(more);
        // Strips built while the console look is on must take it over: the new track forces a
        // rebuild, and the width is still 150.
        QCOMPARE(m.strips().last().frame->width(), 150);
        m.setConsoleLook(false);
        QCOMPARE(m.strips().last().frame->width(), 108);
    }
};

// The track colours repeat after eight. Strip 8 gives (8 - 1) % 8 + 1 = 8, strip 9 starts again at
// 1 and strip 10 has 2. The master and the buses have fixed colours outside this cycle.
void TstMixerPanel::labelColoursInTurn_data()
{
    QTest::addColumn<int>("strip");
    QTest::addColumn<QString>("colour");
    QTest::newRow("master in brass") << 0 << QStringLiteral("#f5a623");
    for (int i = 1; i <= 10; ++i)
        QTest::addRow("track strip %d", i) << i << labelColour((i - 1) % 8 + 1).name();
    QTest::newRow("bus") << 11 << QStringLiteral("#78808c");
}

void TstMixerPanel::labelColoursInTurn()
{
    QFETCH(int, strip);
    QFETCH(QString, colour);
    Project p = twoTracksOneBus();
    // Fills up to ten audio tracks however many the default project has, so that strips 1 to 10
    // are tracks and strip 11 is the bus, as the data rows expect.
    while (p.trackIds(1).size() < 10)
        p.addTrack(1);
    MixerPanel m;
    m.setProject(p);
    QCOMPARE(m.strips().size(), 12);
    // The pointer is held across both changes of look, which only restyle the label and do not
    // rebuild the strip.
    const QLabel *name = m.strips().at(strip).nameLabel;
    QVERIFY(name->styleSheet().isEmpty());
    m.setConsoleLook(true);
    QCOMPARE(name->styleSheet(),
             QStringLiteral("background: %1; color: #111; border-radius: 3px; padding: 1px 2px;").arg(colour));
    m.setConsoleLook(false);
    QVERIFY(name->styleSheet().isEmpty());
}

void TstMixerPanel::busesAddAndRemove()
{
    // Names may repeat, ids never do.
    MixerPanel m;
    Project p;
    p.tracks.clear();
    p.addTrack(1);
    p.addTrack(1);
    p.buses.clear();
    QSignalSpy spy(&m, &MixerPanel::changed);
    m.setProject(p);
    // The project is handed back after each click. Otherwise the next click would start from the
    // same old copy and produce "Bus 1" again.
    for (int i = 0; i < 3; ++i) {
        button(m, "Bus +")->click();
        QCOMPARE(lastEdit(spy).what, QStringLiteral("Add bus"));
        QCOMPARE(lastEdit(spy).key, QString());
        m.setProject(lastEdit(spy).project);
    }
    QStringList names;
    for (const Bus &b : m.project().buses)
        names << b.name;
    QCOMPARE(names, QStringList({"Bus 1", "Bus 2", "Bus 3"}));
    const int32_t second = m.project().buses.at(1).id;
    const int32_t track = m.project().trackIds(1).first();
    Project routed = m.project();
    routed.track(track)->bus = second;
    m.setProject(routed);
    QCOMPARE(stripOf(m, track, 0)->outputBox->currentText(), QStringLiteral("Bus 2"));
    // The emitted project has both changes at once: the bus is gone, and tracks that were sent to
    // it have their output set to 0, the master.
    m.removeBus(second);
    QCOMPARE(lastEdit(spy).what, QStringLiteral("Remove bus"));
    m.setProject(lastEdit(spy).project);
    QCOMPARE(m.project().track(track)->bus, 0);
    QCOMPARE(stripOf(m, track, 0)->outputBox->currentText(), QStringLiteral("Master"));
    QVERIFY(!stripOf(m, 0, second));
    button(m, "Bus +")->click();
    const Bus added = lastEdit(spy).project.buses.last();
    // Buses 1 and 3 remain, and the new name is made from the count: 2 + 1 gives a second "Bus 3".
    // The id is what tells the two apart, and it is not that of the removed bus.
    QCOMPARE(added.name, QStringLiteral("Bus 3"));
    QVERIFY(added.id != second);
    // Renaming: blank names change nothing.
    const int before = spy.count();
    m.renameBus(added.id, "  ");
    m.renameBus(999, "X");
    QCOMPARE(spy.count(), before);
    // Spaces around the name are trimmed before it is stored.
    m.renameBus(m.project().buses.first().id, "  Dialogue ");
    QCOMPARE(lastEdit(spy).what, QStringLiteral("Rename bus"));
    QCOMPARE(lastEdit(spy).project.buses.first().name, QStringLiteral("Dialogue"));
}

// A loudness of -70 or a peak of -99 counts as no reading and shows a dash, while 0.1 above prints
// a number. The warning needs a peak strictly above -1.0: -0.5 sets it and -1.0 does not.
void TstMixerPanel::loudnessColumn_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("peak");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("peakText");
    QTest::addColumn<bool>("warning");
    QTest::newRow("nothing") << -70.0 << -99.0 << QStringLiteral("\u2014") << QStringLiteral("\u2014") << false;
    QTest::newRow("just above") << -69.9 << -98.9 << QStringLiteral("-69.9") << QStringLiteral("-98.9") << false;
    QTest::newRow("hot") << -14.04 << -0.5 << QStringLiteral("-14.0") << QStringLiteral("-0.5") << true;
    QTest::newRow("at the ceiling") << -23.0 << -1.0 << QStringLiteral("-23.0") << QStringLiteral("-1.0") << false;
}

void TstMixerPanel::loudnessColumn()
{
    QFETCH(double, value);
    QFETCH(double, peak);
    MixerPanel m;
    for (QLabel *l : m.readouts())
        QCOMPARE(l->text(), QStringLiteral("\u2014"));
    // The first three readouts take the loudness values in order, and the one at index 3 takes the
    // true peak.
    m.showLoudness(value, value, value, peak);
    QTEST(m.readouts().at(0)->text(), "text");
    QTEST(m.readouts().at(2)->text(), "text");
    QTEST(m.readouts().at(3)->text(), "peakText");
    QFETCH(bool, warning);
    QCOMPARE(m.readouts().at(3)->styleSheet().contains("#e0675a"), warning);
}

void TstMixerPanel::measureButtons()
{
    MixerPanel m;
    QSignalSpy spy(&m, &MixerPanel::measureRequested);
    QComboBox *target = nullptr;
    // The target box is recognised by its four entries. This works because no project with three
    // buses is loaded, which would give the track output boxes four entries as well.
    for (QComboBox *box : m.findChildren<QComboBox *>())
        if (box->count() == 4)
            target = box;
    QVERIFY(target);
    QCOMPARE(m.target(), -14.0);
    button(m, "Measure film")->click();
    target->setCurrentIndex(2);
    button(m, "Normalise")->click();
    QCOMPARE(spy.count(), 2);
    // The first argument is false for measuring and true for normalising; the second is the target
    // chosen at the time of the click, -14 at the start and -23 at index 2.
    QCOMPARE(spy.at(0), (QList<QVariant>{false, -14.0}));
    QCOMPARE(spy.at(1), (QList<QVariant>{true, -23.0}));
    m.showFilmLoudness(-80, -100);
    QCOMPARE(m.findChild<QLabel *>("filmLoudness")->text(), QStringLiteral("The film is silent."));
    // Both numbers are rounded to one decimal: -16.04 becomes -16.0 and -1.26 becomes -1.3.
    m.showFilmLoudness(-16.04, -1.26);
    QCOMPARE(m.findChild<QLabel *>("filmLoudness")->text(), QStringLiteral("Film: -16.0 LUFS, true peak -1.3 dBTP"));
}

void TstMixerPanel::consoleEdits()
{
    MixerPanel m;
    Project p = twoTracksOneBus();
    const int32_t track = p.trackIds(1).first();
    m.setProject(p);
    // Hidden in the plain look, but there.
    QVERIFY(stripOf(m, track, 0)->console);
    QVERIFY(!stripOf(m, track, 0)->console->isVisibleTo(&m));
    QVERIFY(m.panPadOf(track, 0) == stripOf(m, track, 0)->panPad);
    // An unknown strip or knob name gives null rather than some other control.
    QVERIFY(!m.panPadOf(999, 0));
    QVERIFY(!m.consoleKnob(track, 0, "nope"));
    QSignalSpy spy(&m, &MixerPanel::changed);

    // Turning a console knob also switches the strip's effects on, as fx.on shows, so that the
    // change can be heard.
    m.consoleKnob(track, 0, "trim")->setValue(3);
    Edit e = lastEdit(spy);
    QCOMPARE(e.what, QStringLiteral("Input gain"));
    QCOMPARE(e.key, QStringLiteral("console:trim:%1:0").arg(track));
    QVERIFY(e.project.track(track)->fx.on);
    QCOMPARE(e.project.track(track)->fx.trim, 3);

    m.consoleKnob(0, 7, "room")->setValue(10);
    e = lastEdit(spy);
    QCOMPARE(e.key, QStringLiteral("console:room:0:7"));
    QCOMPARE(e.project.bus(7)->fx.roomMix, 10);
    // A room mix comes with a size of 45. Turning the mix back to 0 further down keeps that size.
    QCOMPARE(e.project.bus(7)->fx.roomSize, 45);
    m.setProject(e.project);
    m.consoleKnob(0, 7, "room")->setValue(0);
    QCOMPARE(lastEdit(spy).project.bus(7)->fx.roomSize, 45);

    // The master has no echo yet, so the edit brings a delay of 320 and a feedback of 30 along
    // with the mix.
    m.consoleKnob(0, 0, "echo")->setValue(20);
    e = lastEdit(spy);
    QCOMPARE(e.project.master.fx.delayMix, 20);
    QCOMPARE(e.project.master.fx.delay, 320);
    QCOMPARE(e.project.master.fx.feedback, 30);
    Project slow = m.project();
    // With a delay already set, the knob changes only the mix: 500 stays and the feedback is still
    // 0. The earlier echo edit was never handed back, so m.project() does not contain it.
    slow.master.fx.delay = 500;
    m.setProject(slow);
    m.consoleKnob(0, 0, "echo")->setValue(20);
    QCOMPARE(lastEdit(spy).project.master.fx.delay, 500);
    QCOMPARE(lastEdit(spy).project.master.fx.feedback, 0);

    QCOMPARE(m.consoleKnob(0, 0, "gate")->valueText(), QStringLiteral("off"));
    QCOMPARE(m.consoleKnob(0, 0, "comp")->valueText(), QStringLiteral("off"));
    QCOMPARE(m.consoleKnob(0, 0, "drive")->valueText(), QStringLiteral("off"));
    // Puts the knob at 6 first, so that setting it to 0 below is a real move.
    m.consoleKnob(0, 0, "high")->showValue(6);
    QCOMPARE(m.consoleKnob(0, 0, "high")->valueText(), QStringLiteral("+6 dB"));
    m.consoleKnob(0, 0, "high")->setValue(0);
    QCOMPARE(lastEdit(spy).what, QStringLiteral("Treble"));

    // The pan pad uses the same key as the pan dial, so both controls count as the same kind of
    // edit.
    m.panPadOf(track, 0)->setPan(-40);
    QCOMPARE(lastEdit(spy).key, QStringLiteral("mixpan:%1:0").arg(track));
    QCOMPARE(lastEdit(spy).project.track(track)->pan, -40);

    stripOf(m, 0, 0)->limiterButton->setChecked(true);
    QCOMPARE(lastEdit(spy).what, QStringLiteral("Limiter (-1 dB)"));
    QVERIFY(lastEdit(spy).project.master.fx.limiter && lastEdit(spy).project.master.fx.on);

    // A refresh that checks the low cut from the project makes no edit.
    Project cut = m.project();
    cut.track(track)->fx.highPass = true;
    const int before = spy.count();
    m.setProject(cut);
    QVERIFY(stripOf(m, track, 0)->lowCutButton->isChecked());
    QCOMPARE(spy.count(), before);
    // The knob was turned to 3 above, but that edit was never handed back, so setProject returns
    // it to the project's 0.
    QCOMPARE(m.consoleKnob(track, 0, "trim")->value(), 0);

    m.setConsoleLook(true);
    QVERIFY(stripOf(m, track, 0)->console->isVisibleTo(&m));
    // Only the master's scale has a meter here. The loudness shown next reaches it as a level of
    // -20.
    QVERIFY(stripOf(m, 0, 0)->scale->withMeter());
    QVERIFY(!stripOf(m, track, 0)->scale->withMeter());
    m.showLoudness(-20, -20, -20, -3);
    QCOMPARE(stripOf(m, 0, 0)->scale->level(), -20.0);
}

void TstMixerPanel::pluginSlotsMenu()
{
    const QString delay = QStringLiteral("/usr/lib/ladspa/delay.so");
    // The test loads a real plug-in, so it is skipped on machines where this file is missing.
    if (!QFile::exists(delay))
        QSKIP("the LADSPA example plug-ins (ladspa-sdk) are not installed");
    MixerPanel m;
    Project p;
    // A slot whose library cannot be found stays in the list, marked as not installed. Its first
    // menu entry is disabled and openPlugin returns null.
    PluginSlot stray{QStringLiteral("/tmp/elsewhere/delay.so"), QStringLiteral("ladspa:1043"), QStringLiteral("Stray")};
    p.master.plugins.append(stray);
    m.setProject(p);
    QSignalSpy spy(&m, &MixerPanel::changed);
    // The owner commits and hands the project back before changed returns.
    connect(&m, &MixerPanel::changed, &m, [&m](const Project &next) { m.setProject(next); });
    QMenu menu;
    m.fillPluginMenu(&menu, 0, 0);
    QList<QAction *> actions = menu.actions();
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Stray (not installed)"));
    QMenu *strayMenu = actions.at(0)->menu();
    QVERIFY(!strayMenu->actions().at(0)->isEnabled()); // Open...
    QVERIFY(!m.openPlugin(0, 0, 0));
    // Add the delay from the scanned list: its window opens at once.
    QMenu *add = nullptr;
    for (QAction *a : actions)
        if (a->text() == QLatin1String("Add a plug-in effect (LADSPA, LV2)"))
            add = a->menu();
    QVERIFY(add);
    // The submenu is filled when it is about to show. It is never popped up here, so the signal is
    // emitted by hand before its actions are read.
    emit add->aboutToShow();
    QAction *delayItem = nullptr;
    // The plug-ins are grouped in submenus by maker, so the search goes down one level.
    for (QAction *group : add->actions())
        if (group->menu() && group->text() == QLatin1String("Richard Furse (LADSPA example plugins)"))
            for (QAction *a : group->menu()->actions())
                if (a->text() == QLatin1String("Simple Delay Line"))
                    delayItem = a;
    QVERIFY(delayItem);
    delayItem->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(1).toString(), QStringLiteral("Add plug-in effect"));
    QCOMPARE(m.project().master.plugins.size(), 2);
    // The window's name joins strip code, slot index and plug-in id. The stray slot has index 0,
    // so the delay is at 1.
    QWidget *window = m.pluginWindowOf(QStringLiteral("m/1/ladspa:1043"));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Master \u00b7 Simple Delay Line"));
    // The height is 60 plus 34 for each parameter; two parameters give 128.
    QCOMPARE(window->size(), QSize(520, 60 + 34 * 2));
    // Opening a slot whose window is already there returns that window and makes no second one.
    QCOMPARE(m.openPlugin(0, 0, 1), window);
    // A slider of the parameter list edits the slot's stored value.
    QList<QSlider *> sliders = window->findChildren<QSlider *>();
    QCOMPARE(sliders.size(), 2);
    QCOMPARE(sliders.at(0)->maximum(), 1000);
    // The slider has 1000 steps, and position 100 stores 0.1 for parameter 0.
    sliders.at(0)->setValue(100);
    QCOMPARE(spy.last().at(1).toString(), QStringLiteral("Plug-in effect"));
    QCOMPARE(spy.last().at(2).toString(), QStringLiteral("vst:m/1/ladspa:1043"));
    QCOMPARE(m.project().master.plugins.at(1).params.value(0), 0.1);
    // Switch off, move up, remove.
    m.fillPluginMenu(&menu, 0, 0);
    // Filling the same menu again replaces its entries, so index 1 is once more the second slot.
    // Menus fetched before a refill should be looked up anew.
    QMenu *delayMenu = menu.actions().at(1)->menu();
    QCOMPARE(menu.actions().at(1)->text(), QStringLiteral("Simple Delay Line"));
    for (QAction *a : delayMenu->actions())
        if (a->text() == QLatin1String("On"))
            a->setChecked(false);
    QCOMPARE(spy.last().at(1).toString(), QStringLiteral("Plug-in effect on or off"));
    m.fillPluginMenu(&menu, 0, 0);
    QCOMPARE(menu.actions().at(1)->text(), QStringLiteral("Simple Delay Line (off)"));
    QStringList firstItems;
    for (QAction *a : menu.actions().at(0)->menu()->actions())
        firstItems << a->text();
    // The first slot has nowhere to go, so the entry is left out of its menu rather than disabled.
    QVERIFY(!firstItems.contains("Move up"));
    for (QAction *a : menu.actions().at(1)->menu()->actions())
        if (a->text() == QLatin1String("Move up"))
            a->trigger();
    QCOMPARE(m.project().master.plugins.at(0).name, QStringLiteral("Simple Delay Line"));
    const int before = spy.count();
    // The callback leaves the slot list as it is, and no signal follows: an edit is reported only
    // when the list has changed.
    m.editSlots(
        0, 0, [](QList<PluginSlot> &) {}, QStringLiteral("Nothing"), QString());
    QCOMPARE(spy.count(), before);
    window->close();
    // The window may leave the panel's lookup only after pending events have run, so the check is
    // repeated for a while instead of made once.
    QTRY_VERIFY(!m.pluginWindowOf(QStringLiteral("m/1/ladspa:1043")));
}

QTEST_MAIN(TstMixerPanel)
#include "tst_mixerpanel.moc"
