// The sound desk's audio inputs on their own: made from the audio engine, the
// control window and a stub of the window's callbacks, with no main window.
#include "studio/ui/sound/audioinputsarea.h"

#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/control/controlwindow.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QJsonObject>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct Inputs
{
    testsupport::TempDataDir dir;
    Database db;
    AudioCapture audio;
    std::unique_ptr<ControlWindow> control;
    BroadcastSettings settings;
    QStringList statuses;
    QStringList played;
    int rebuilds = 0;
    QWidget *opened = nullptr;
    std::unique_ptr<AudioInputsArea> area;

    Inputs()
    {
        db.open(dir.subdir(QStringLiteral("data")), nullptr);
        control = std::make_unique<ControlWindow>(&db);
        AudioInputsArea::Host host;
        host.settings = [this]() -> const BroadcastSettings & { return settings; };
        host.showStatus = [this](const QString &text, int) { statuses.append(text); };
        host.openToolWindow = [this](QWidget *window) { opened = window; };
        host.playStoredGain = [this](const QString &key) { played.append(key); };
        host.rebuildMixer = [this] { ++rebuilds; };
        area = std::make_unique<AudioInputsArea>(AudioInputsArea::Services{&audio}, std::move(host));
        area->wire(control.get(), nullptr);
    }
};

} // namespace

class TestAudioInputsArea : public QObject
{
    Q_OBJECT
private slots:
    void missingInputReportedOnce();
    void menus();
};

void TestAudioInputsArea::missingInputReportedOnce()
{
    Inputs inputs;
    const QJsonArray list{QJsonObject{{"id", 2}, {"device", "gone-2"}, {"split", false}}};
    inputs.area->applyAudioInputs(list);
    inputs.area->applyAudioInputs(list);
    QCOMPARE(inputs.statuses, QStringList{"Audio input 1: The audio input is not connected."});
    QCOMPARE(inputs.area->audioInputList(), list);
    QVERIFY(inputs.area->openAudioInputs().isEmpty());
    QVERIFY(inputs.area->mixerInputLabels().isEmpty());
    QVERIFY(inputs.played.isEmpty());
    QCOMPARE(inputs.rebuilds, 2);
}

void TestAudioInputsArea::menus()
{
    Inputs inputs;
    QVERIFY(!inputs.area->stripMenu(QStringLiteral("master")));
    QSignalSpy removed(inputs.area.get(), &AudioInputsArea::audioInputRemoveRequested);
    std::unique_ptr<QMenu> strip(inputs.area->stripMenu(QStringLiteral("input:12:2")));
    QVERIFY(strip);
    strip->actions().first()->trigger();
    QVERIFY(removed.isEmpty()); // after the menu's own handler
    QTRY_COMPARE(removed.size(), 1);
    QCOMPARE(removed.first().first().toInt(), 12);

    QMenu menu;
    inputs.area->fillAudioInputMenu(&menu);
    QAction *more = menu.actions().last();
    QCOMPARE(more->text(), QStringLiteral("Audio inputs..."));
    more->trigger();
    QCOMPARE(inputs.opened, inputs.control.get());
}

QTEST_MAIN(TestAudioInputsArea)
#include "tst_audioinputsarea.moc"
