/*
 * Exercises the mixer page as a whole: the strip panel, the current selection and the effects card
 * that shows the selected strip. A selection is a pair of track id and bus id, with 0 and 0
 * standing for the master. An edit on the card leaves through the panel's changed signal as a
 * complete project, and the test plays the owner by passing it back to setProject. The last test
 * uses the panel alone, where the effects open in a dialog instead.
 */
#include "editor/ui/sound/mixerpage.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/sound/soundsettingseditor.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace editor;

namespace {

// The trim of 5 gives the card a value other than its default to show. Calling first() relies on a
// default Project already holding a track of kind 1.
Project withBus()
{
    Project p;
    Bus b;
    b.id = 7;
    b.name = QStringLiteral("Music");
    p.buses.append(b);
    p.track(p.trackIds(1).first())->fx.trim = 5;
    return p;
}

// Track 0 with bus 0 finds the master. The pointer leads into the panel's own strip list, so it
// must not be kept across a rebuild.
const MixerPanel::Strip *stripOf(const MixerPanel &m, int track, int bus)
{
    for (const MixerPanel::Strip &s : m.strips())
        if (s.trackId == track && s.busId == bus)
            return &s;
    return nullptr;
}

} // namespace

class TstMixerPage : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores signal arguments as QVariant, which needs the Project type registered
    // before the first spy is made.
    void initTestCase() { qRegisterMetaType<editor::Project>("editor::Project"); }

    void selection()
    {
        MixerPage page;
        QCOMPARE(page.objectName(), QStringLiteral("mixerPage"));
        QVERIFY(page.panel()->wide());
        Project p = withBus();
        const int32_t first = p.trackIds(1).first();
        page.setProject(p);
        QCOMPARE(page.windowTitle(), QStringLiteral("Audio mixer \u00b7 JORV Editor"));
        QCOMPARE(page.selectedTrack(), first);
        QCOMPARE(page.card()->title(), QStringLiteral("A1"));
        QCOMPARE(page.card()->settings().trim, 5);
        // A click on the bus's name selects it.
        QTest::mouseClick(stripOf(*page.panel(), 0, 7)->nameLabel, Qt::LeftButton);
        QCOMPARE(page.selectedBus(), 7);
        QCOMPARE(page.card()->title(), QStringLiteral("Music"));
        // The selected bus removed: back to the master.
        p.buses.clear();
        // Bus 7 is still selected here, so setProject has to notice that the id is gone.
        page.setProject(p);
        QCOMPARE(page.selectedBus(), 0);
        QCOMPARE(page.selectedTrack(), 0);
        QCOMPARE(page.card()->title(), QStringLiteral("Master"));
    }

    void cardEdits()
    {
        MixerPage page;
        Project p = withBus();
        const int32_t first = p.trackIds(1).first();
        page.setProject(p);
        QSignalSpy spy(page.panel(), &MixerPanel::changed);
        QVERIFY(page.card()->setControl("low", 4));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(1).toString(), QStringLiteral("Mixer effects"));
        // The key holds track id and bus id: track 3 would give "mixfx:3:0".
        QCOMPARE(spy.last().at(2).toString(), QStringLiteral("mixfx:%1:0").arg(first));
        const Project next = spy.last().at(0).value<Project>();
        QCOMPARE(next.track(first)->fx.low, 4);
        // The project that comes back leaves the card alone; an undo puts the old settings back.
        page.setProject(next);
        QCOMPARE(page.card()->settings().low, 4);
        page.setProject(p);
        QCOMPARE(page.card()->settings().low, 0);
    }

    void firstProjectWithoutTracks()
    {
        MixerPage page;
        Project p;
        p.tracks.clear();
        page.setProject(p);
        // With no track to pick, the first project still counts as a choice made, and it lands on
        // the master.
        QVERIFY(page.chosen());
        QCOMPARE(page.selectedTrack(), 0);
        QCOMPARE(page.card()->title(), QStringLiteral("Master"));
    }

    void fxDialog()
    {
        // Without a stripClicked hook the FX button opens the effects dialog.
        MixerPanel m;
        Project p = withBus();
        m.setProject(p);
        QSignalSpy spy(&m, &MixerPanel::changed);
        QString title;
        // Queued before the click, because the click returns only when the dialog closes. The
        // timer fires inside the dialog's event loop, edits the card and accepts.
        QTimer::singleShot(0, &m, [&] {
            QDialog *d = m.fxDialog();
            QVERIFY(d);
            title = d->windowTitle();
            auto *card = d->findChild<SoundSettingsEditor *>();
            QVERIFY(card);
            QCOMPARE(card->title(), QStringLiteral("Music"));
            card->setControl("trim", -3);
            d->accept();
        });
        stripOf(m, 0, 7)->fxButton->click();
        QCOMPARE(title, QStringLiteral("Effects \u00b7 Music"));
        // Accepting the dialog adds no second edit to the one made by the trim.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(2).toString(), QStringLiteral("mixfx:0:7"));
        QCOMPARE(spy.last().at(0).value<Project>().bus(7)->fx.trim, -3);
    }
};

QTEST_MAIN(TstMixerPage)
#include "tst_mixerpage.moc"
