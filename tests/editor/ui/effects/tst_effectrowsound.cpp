// The audio effects rows: table rows switch the effects on and merge per
// key, switches never merge, reset keeps the pitch, no sound clip is told.
#include "common/look.h"
#include "editor/audio/soundpresets.h"
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Fixture with two clips of the same media, one on V1 and one on A1, and a shown panel with one of
// them selected. An edit reaches the tests only as a changed signal: argument 0 is the edited
// project, 1 the step's name, 2 its merge key. Nothing is fed back by itself, so a test calls
// takeBack() before it checks what the panel shows after an edit.
struct Shown
{
    Project project;
    int32_t video = 0;
    int32_t sound = 0;
    // Declared before the spies, so it is destroyed after them.
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    std::unique_ptr<QSignalSpy> edits;
    std::unique_ptr<QSignalSpy> messages;

    explicit Shown(bool withSound = true)
    {
        const int32_t media = addFile(project, 1000);
        video = put(project, media, V1, 0, 100);
        sound = put(project, media, A1, 0, 100);
        // Without sound the clip on V1 is the selection, so the sound rows have nothing to act on.
        panel->setProject(project, withSound ? QSet<int32_t>{sound} : QSet<int32_t>{video});
        panel->resize(600, 900);
        panel->show();
        // The spies start after the first fill and the show, so signals from setting up are not
        // counted.
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
        messages = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::message);
    }
    template <class T>
    T *find(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    // Searches below soundPanel, because other rows of the panel also have labels named "status".
    QString status() const
    {
        return find<QWidget>("soundPanel")->findChild<QLabel *>(QStringLiteral("status"))->text();
    }
    // Reads the sound clip out of the newest edit, not out of the fixture's project, which stays
    // as it was built. At least one edit must have been recorded.
    Clip last() const { return *edits->last().at(0).value<Project>().clip(sound); }
    // Does the window's part: the edited project goes back into the panel under the same
    // selection, and the controls are filled from it.
    void takeBack() { panel->setProject(edits->last().at(0).value<Project>(), panel->selection()); }
};

} // namespace

class TestEffectRowSound : public QObject
{
    Q_OBJECT
private slots:
    void tableRows_data();
    void tableRows();
    void resetKeepsPitch();
    void withoutSoundClip();
    void statusNamesTheSound_data();
    void statusNamesTheSound();
    void tabStopsAtNumbersAndChooser();
    void headingsInTheSecondaryText();
};

void TestEffectRowSound::tableRows_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("key");
    QTest::newRow("slider") << "sound_denoise" << "Noise reduction" << "sound:denoise";
    // A switch has an empty key, which keeps two clicks apart as two steps.
    QTest::newRow("switch") << "sound_highPass" << "Audio effects" << "";
    QTest::newRow("pitch") << "pitch" << "Pitch" << "pitch";
}

void TestEffectRowSound::tableRows()
{
    QFETCH(QString, control);
    QFETCH(QString, what);
    QFETCH(QString, key);
    Shown s;
    auto *on = s.find<QCheckBox>("soundOn");
    QVERIFY(on && on->isVisible() && !on->isChecked());
    QCOMPARE(s.status(), QStringLiteral("No effects"));
    // The control's type picks the branch: findChild gives null when the name belongs to a slider.
    if (auto *check = s.panel->findChild<QCheckBox *>(control)) {
        check->click();
        QVERIFY(s.last().fx->sound.highPass);
    } else {
        auto *slider = s.panel->findChild<QSlider *>(control);
        QVERIFY(slider);
        // Two moves give two signals; the panel does not merge them itself but marks them with a
        // key.
        slider->setValue(40);
        slider->setValue(50);
        QCOMPARE(s.edits->size(), 2);
        if (control == QLatin1String("pitch"))
            QCOMPARE(s.last().fx->pitch, 50);
        else
            QCOMPARE(s.last().fx->sound.denoise, 50);
    }
    QCOMPARE(s.edits->last().at(1).toString(), what);
    QCOMPARE(s.edits->last().at(2).toString(), key);
    // Table rows switch the effects on; pitch is not one of them.
    QCOMPARE(s.last().fx->sound.on, control != QLatin1String("pitch"));
    // The checkbox and the status are read only after the edit has come back.
    s.takeBack();
    QCOMPARE(on->isChecked(), control != QLatin1String("pitch"));
    QCOMPARE(s.status(),
             control == QLatin1String("pitch") ? QStringLiteral("No effects") : QStringLiteral("Custom"));
}

// Starts from a clip with effects and a pitch of 200, so the reset has something to clear and
// something to leave alone.
void TestEffectRowSound::resetKeepsPitch()
{
    Shown s;
    Project p = s.project;
    p.clip(s.sound)->fx->sound.on = true;
    p.clip(s.sound)->fx->sound.denoise = 30;
    p.clip(s.sound)->fx->pitch = 200;
    s.panel->setProject(p, {s.sound});
    QCOMPARE(s.status(), QStringLiteral("Custom"));
    QCOMPARE(s.find<QSlider>("sound_denoise")->value(), 30);
    // Filling the rows with the clip's values must not count as an edit.
    QVERIFY(s.edits->isEmpty());
    s.find<QToolButton>("soundReset")->click();
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.edits->last().at(1).toString(), QStringLiteral("Audio effects"));
    // Comparing the whole settings with fresh ones also covers the on switch and the noise
    // reduction of 30.
    QCOMPARE(s.last().fx->sound, AudioFxSettings());
    QVERIFY(s.last().fx->soundLook.isEmpty());
    QCOMPARE(s.last().fx->pitch, 200);
    s.takeBack();
    QCOMPARE(s.status(), QStringLiteral("No effects"));
}

void TestEffectRowSound::withoutSoundClip()
{
    Shown s(false);
    // The signal is emitted by hand, since a combo box sends activated only for a user's choice.
    // Together with the reset click below, it must give one message and no edit.
    s.panel->findChild<QComboBox *>(QStringLiteral("sound_mod"))->activated(2);
    s.find<QToolButton>("soundReset")->click();
    QVERIFY(s.edits->isEmpty());
    QCOMPARE(s.messages->size(), 1);
    QCOMPARE(s.messages->last().at(0).toString(), QStringLiteral("Select a clip with sound first"));
}


void TestEffectRowSound::statusNamesTheSound_data()
{
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("altered");
    QTest::addColumn<QString>("status"); // "%1" stands for the look
    // Taken from the list, so the test does not depend on the name of a certain preset.
    const QString ready = soundPresetList().first().id;
    QTest::newRow("a ready-made sound as it is") << ready << false << "%1";
    QTest::newRow("a ready-made sound altered") << ready << true << "%1 (changed)";
    QTest::newRow("a name that is no ready-made sound") << "radio" << false << "Custom";
    QTest::newRow("no name") << "" << true << "Custom";
}

void TestEffectRowSound::statusNamesTheSound()
{
    QFETCH(QString, look);
    QFETCH(bool, altered);
    QFETCH(QString, status);
    Shown s;
    Project p = s.project;
    Clip &c = *p.clip(s.sound);
    const SoundPreset *preset = findSoundPreset(look);
    c.fx->sound = preset ? preset->fx : AudioFxSettings();
    c.fx->sound.on = true;
    // With no preset the settings would be plain defaults; a noise reduction of 20 makes them
    // differ.
    if (!preset)
        c.fx->sound.denoise = 20;
    c.fx->soundLook = look;
    // Picks a value that surely differs from the present one: 40 becomes 41, anything else becomes
    // 40.
    if (altered)
        c.fx->sound.denoise = c.fx->sound.denoise == 40 ? 41 : 40;
    s.panel->setProject(p, {s.sound});
    // Only texts with a place marker go through arg(), which prints a warning when there is none.
    QCOMPARE(s.status(), status.contains(QLatin1String("%1")) ? status.arg(look) : status);
}

// Tab goes from number box to number box and to the chooser; the sliders,
// switches and buttons are used with the pointer.
void TestEffectRowSound::tabStopsAtNumbersAndChooser()
{
    Shown s;
    QWidget *panel = s.find<QWidget>("soundPanel");
    QStringList stops, skipped;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        // TabFocus is one bit of the policy: StrongFocus contains it, ClickFocus does not.
        const bool stop = (w->focusPolicy() & Qt::TabFocus) != 0;
        const bool wanted = qobject_cast<QSpinBox *>(w) || qobject_cast<QComboBox *>(w);
        if (qobject_cast<QSlider *>(w) || qobject_cast<QAbstractButton *>(w) || wanted)
            (stop == wanted ? stops : skipped) << w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
    }
    QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join(QLatin1String(", "))));
    // Guards against a search that finds next to nothing and would pass with an empty skipped
    // list.
    QVERIFY(stops.size() > 40);
}

void TestEffectRowSound::headingsInTheSecondaryText()
{
    // The look is set before the panel is built, so its labels are made under these colours.
    setLookVariant(LookVariant::Editor);
    applyLook(nullptr, false, false);
    // Without a valid colour the comparison below would prove nothing.
    QVERIFY(LookColors::muted.isValid());
    Shown s;
    QWidget *panel = s.find<QWidget>("soundPanel");
    QStringList headings;
    for (QLabel *l : panel->findChildren<QLabel *>()) {
        if (l->text() != QLatin1String("Pitch") && l->text() != QLatin1String("Clean-up"))
            continue;
        // Polishing applies the style to the label; before it the palette may not hold the final
        // colour.
        l->ensurePolished();
        QCOMPARE(l->palette().color(l->foregroundRole()), LookColors::muted);
        headings << l->text();
    }
    // Both headings must have been met, otherwise the loop could pass without a single comparison.
    QCOMPARE(headings.size(), 2);
}

QTEST_MAIN(TestEffectRowSound)
#include "tst_effectrowsound.moc"
