// The audio effects rows: table rows switch the effects on and merge per
// key, switches never merge, reset keeps the pitch, no sound clip is told.
#include "editor/ui/effects/effectcontrols.h"
#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

struct Shown
{
    Project project;
    int32_t video = 0;
    int32_t sound = 0;
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    std::unique_ptr<QSignalSpy> edits;
    std::unique_ptr<QSignalSpy> messages;

    explicit Shown(bool withSound = true)
    {
        const int32_t media = addFile(project, 1000);
        video = put(project, media, V1, 0, 100);
        sound = put(project, media, A1, 0, 100);
        panel->setProject(project, withSound ? QSet<int32_t>{sound} : QSet<int32_t>{video});
        panel->resize(600, 900);
        panel->show();
        edits = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::changed);
        messages = std::make_unique<QSignalSpy>(panel.get(), &EffectControls::message);
    }
    template <class T>
    T *find(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    QString status() const
    {
        return find<QWidget>("soundPanel")->findChild<QLabel *>(QStringLiteral("status"))->text();
    }
    Clip last() const { return *edits->last().at(0).value<Project>().clip(sound); }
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
};

void TestEffectRowSound::tableRows_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("key");
    QTest::newRow("slider") << "sound_denoise" << "Noise reduction" << "sound:denoise";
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
    if (auto *check = s.panel->findChild<QCheckBox *>(control)) {
        check->click();
        QVERIFY(s.last().fx->sound.highPass);
    } else {
        auto *slider = s.panel->findChild<QSlider *>(control);
        QVERIFY(slider);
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
    s.takeBack();
    QCOMPARE(on->isChecked(), control != QLatin1String("pitch"));
    QCOMPARE(s.status(),
             control == QLatin1String("pitch") ? QStringLiteral("No effects") : QStringLiteral("Custom"));
}

void TestEffectRowSound::resetKeepsPitch()
{
    Shown s;
    Project p = s.project;
    p.clip(s.sound)->fx->sound.on = true;
    p.clip(s.sound)->fx->sound.denoise = 30;
    p.clip(s.sound)->fx->soundLook = QStringLiteral("radio");
    p.clip(s.sound)->fx->pitch = 200;
    s.panel->setProject(p, {s.sound});
    QCOMPARE(s.status(), QStringLiteral("radio"));
    QCOMPARE(s.find<QSlider>("sound_denoise")->value(), 30);
    QVERIFY(s.edits->isEmpty());
    s.find<QToolButton>("soundReset")->click();
    QCOMPARE(s.edits->size(), 1);
    QCOMPARE(s.edits->last().at(1).toString(), QStringLiteral("Audio effects"));
    QCOMPARE(s.last().fx->sound, AudioFxSettings());
    QVERIFY(s.last().fx->soundLook.isEmpty());
    QCOMPARE(s.last().fx->pitch, 200);
    s.takeBack();
    QCOMPARE(s.status(), QStringLiteral("No effects"));
}

void TestEffectRowSound::withoutSoundClip()
{
    Shown s(false);
    s.panel->findChild<QComboBox *>(QStringLiteral("sound_mod"))->activated(2);
    s.find<QToolButton>("soundReset")->click();
    QVERIFY(s.edits->isEmpty());
    QCOMPARE(s.messages->size(), 1);
    QCOMPARE(s.messages->last().at(0).toString(), QStringLiteral("Select a clip with sound first"));
}

QTEST_MAIN(TestEffectRowSound)
#include "tst_effectrowsound.moc"
