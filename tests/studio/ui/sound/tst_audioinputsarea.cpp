// The sound desk's audio inputs on their own: made from the audio engine, the
// control window and a stub of the window's callbacks, with no main window.
#include "studio/ui/sound/audioinputsarea.h"

#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Builds the area as a caller would, but each callback only records what it was asked to do, so
// the tests read their results from the plain members. The callbacks capture this, so an instance
// must stay at the address where it was built.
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
    // Declared last so that it is destroyed first, while the control window, the audio engine and
    // the members its callbacks write to still exist. In the same way the database goes before the
    // temporary directory that holds its files.
    std::unique_ptr<AudioInputsArea> area;

    Inputs()
    {
        db.open(dir.subdir(QStringLiteral("data")), nullptr);
        control = std::make_unique<ControlWindow>(&db);
        AudioInputsArea::Host host;
        // The spelled-out return type makes this hand back the member itself; without it the
        // lambda would return a copy.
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
    void inputMenuOffersTheInputsOwnChannels_data();
    void inputMenuOffersTheInputsOwnChannels();
};

// Applies the same list twice: the status text must appear once, while the mixer rebuild is asked
// for both times. The unconnected input stays in the list but yields no open input, no mixer label
// and no stored gain.
void TestAudioInputsArea::missingInputReportedOnce()
{
    Inputs inputs;
    const QJsonArray list{QJsonObject{{"id", 2}, {"device", "gone-2"}, {"split", false}}};
    inputs.area->applyAudioInputs(list);
    inputs.area->applyAudioInputs(list);
    // The text says 1 although the entry's id is 2, so the number shown is not the id.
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
    // The caller owns the returned menu. The key's middle part, 12, is what the remove signal
    // carries below.
    std::unique_ptr<QMenu> strip(inputs.area->stripMenu(QStringLiteral("input:12:2")));
    QVERIFY(strip);
    strip->actions().first()->trigger();
    QVERIFY(removed.isEmpty()); // after the menu's own handler
    // The signal comes only once the event loop runs, and this macro runs it while waiting; a
    // plain compare would still count 0.
    QTRY_COMPARE(removed.size(), 1);
    QCOMPARE(removed.first().first().toInt(), 12);

    QMenu menu;
    inputs.area->fillAudioInputMenu(&menu);
    QAction *more = menu.actions().last();
    QCOMPARE(more->text(), QStringLiteral("Audio inputs..."));
    more->trigger();
    QCOMPARE(inputs.opened, inputs.control.get());
}

void TestAudioInputsArea::inputMenuOffersTheInputsOwnChannels_data()
{
    QTest::addColumn<int>("channels");
    for (int channels : {1, 2, 4})
        QTest::addRow("%d channel(s)", channels) << channels;
}

// "+ Microphone" offers a device with more than a stereo pair of its own each
// of its inputs apart, as many as it has; a mono or stereo one comes in as it is.
void TestAudioInputsArea::inputMenuOffersTheInputsOwnChannels()
{
    QFETCH(int, channels);
    if (!testsupport::testSoundServer())
        QSKIP("no sound server of the test's own");
    // The channel count is part of the name, so one row cannot pick up the source loaded for
    // another.
    const QString name = QStringLiteral("own_channels_%1").arg(channels);
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                          QStringLiteral("source_name=") + name, QStringLiteral("description=") + name,
                                          QStringLiteral("channels=%1").arg(channels)});
    QVERIFY(pactl.waitForFinished(10000) && pactl.exitCode() == 0);
    const QString module = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    // Runs on the early returns of failed checks too, so a failing row does not leave its source
    // loaded. Inputs is built later and therefore destroyed before the unload.
    const auto unload = qScopeGuard([module] {
        QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
    });
    Inputs inputs;
    QMenu menu;
    QAction *entry = nullptr;
    // The new source may not be listed at once, so the menu is refilled until an entry bears its
    // name. The wait stops at the first match, so entry comes from the latest fill.
    QVERIFY(QTest::qWaitFor([&] {
        inputs.area->fillAudioInputMenu(&menu);
        for (QAction *a : menu.actions())
            entry = a->text() == name ? a : entry;
        return entry != nullptr;
    }));
    if (channels < 3) {
        QVERIFY2(!entry->menu(), qPrintable(name));
        return;
    }
    QVERIFY(entry->menu());
    QStringList offered;
    for (QAction *a : entry->menu()->actions())
        offered << a->text();
    // The 4 is written out, so another row above two channels would need its own expected text.
    QCOMPARE(offered, (QStringList{QStringLiteral("One stereo channel"), QStringLiteral("Every input separately (4)")}));
}

QTEST_MAIN(TestAudioInputsArea)
#include "tst_audioinputsarea.moc"
