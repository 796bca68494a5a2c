// The settings dialog's frame and its Video, Audio, Interface, Hardware and
// Recording pages.
#include "studio/ui/workspace/settingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

namespace {

// Finds a widget anywhere below the dialog by object name and type together, so a widget of the
// right name but another class counts as missing too. The names passed in from the tests are
// therefore part of what the dialog must keep. The warning says which name was not found before
// the caller goes on with the null pointer.
template <typename T>
T *child(const SettingsDialog &d, const char *name)
{
    T *w = d.findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// The ids start at 11 so that they never equal a list row. Code that saved row 1 instead of id 12
// would fail recordingReadBack.
QList<Scene> threeScenes()
{
    return {{11, QStringLiteral("Desk"), {}, {}},
            {12, QStringLiteral("Guest"), {}, {}},
            {13, QStringLiteral("Wide"), {}, {}}};
}

} // namespace

// Each test builds its own SettingsDialog from a BroadcastSettings record, works the child widgets
// directly, and reads the outcome with collect(). That round trip is the contract checked here:
// what goes in, what the widgets show, and what comes out. The third constructor argument says
// whether the studio is live.
class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void frameHasSixPages();
    void storedHeightShowsNearestListed_data();
    void storedHeightShowsNearestListed();
    void profilesFollowTheThreeValues();
    void unlistedValuesSaveTheFirstEntry();
    void recordingPageOfAFreshStudio();
    void recordingReadBack();
    void lockedWhileLive();
    void hardwareButtonsCloseAndOpenControl_data();
    void hardwareButtonsCloseAndOpenControl();
};

void TestSettingsDialog::frameHasSixPages()
{
    SettingsDialog d(BroadcastSettings{}, {}, false);
    auto *pages = d.findChild<QListWidget *>();
    QVERIFY(pages);
    QStringList rows;
    for (int i = 0; i < pages->count(); ++i)
        rows << pages->item(i)->text();
    // The order matters as well as the names: page numbers double as indexes into the stacked
    // widget, so a row moved in the list without its page would open the wrong one.
    QCOMPARE(rows, (QStringList{"Recording", "Video", "Audio", "Shortcuts", "Interface", "Hardware"}));
    QCOMPARE(d.page(), 0);
    d.setPage(SettingsDialog::Interface);
    QCOMPARE(d.findChild<QStackedWidget *>()->currentIndex(), int(SettingsDialog::Interface));
    // The lock note exists only in a dialog built for a live studio; lockedWhileLive checks the
    // opposite case.
    QVERIFY(!d.findChild<QLabel *>(QStringLiteral("lockNote")));
    QCOMPARE(d.minimumSize(), QSize(1080, 520));
    // The languages keep their own names.
    auto *language = child<QComboBox>(d, "language");
    QCOMPARE(language->itemText(1), QStringLiteral("\u0540\u0561\u0575\u0565\u0580\u0565\u0576"));
    QCOMPARE(language->itemText(2), QStringLiteral("\u0420\u0443\u0441\u0441\u043a\u0438\u0439"));
}

void TestSettingsDialog::storedHeightShowsNearestListed_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("listed") << 1440 << 1440;
    // 900 lies 180 from both 720 and 1080, and the lower height wins the tie.
    QTest::newRow("900 ties: the lower") << 900 << 720;
    // 1000 is 80 away from 1080 but 280 away from 720, so it goes up.
    QTest::newRow("1000") << 1000 << 1080;
    QTest::newRow("480") << 480 << 720;
    QTest::newRow("2000") << 2000 << 2160;
    // Zero, like 480, lies below the whole list and lands on its lowest height.
    QTest::newRow("0") << 0 << 720;
}

void TestSettingsDialog::storedHeightShowsNearestListed()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    BroadcastSettings s;
    s.height = stored;
    SettingsDialog d(s, {}, false);
    QCOMPARE(child<QComboBox>(d, "videoResolution")->currentData().toInt(), shown);
    // collect() returns the height shown, not the one stored. Opening the dialog on 900 and saving
    // it therefore writes 720.
    QCOMPARE(d.collect().height, shown);
}

// The profile box and the three value widgets drive each other. Choosing a profile writes height,
// frame rate and bitrate, while changing one of those looks up which profile matches, or shows
// "Custom". The three values are what is read back at the end.
void TestSettingsDialog::profilesFollowTheThreeValues()
{
    SettingsDialog d(BroadcastSettings{}, {}, false);
    auto *profile = child<QComboBox>(d, "videoProfile");
    auto *resolution = child<QComboBox>(d, "videoResolution");
    auto *fps = child<QComboBox>(d, "videoFps");
    auto *kbps = child<QSpinBox>(d, "videoKbps");
    QCOMPARE(profile->currentText(), QStringLiteral("Balanced (1080p 30)")); // 1080, 30, 6000

    // Qt sends activated() only for a user's choice, so the test emits it by hand. The emission
    // does not move the box itself; the box reads "Sports" below because the three new values,
    // 1080, 60 and 9000, match that profile.
    emit profile->activated(3);
    QCOMPARE(resolution->currentData().toInt(), 1080);
    QCOMPARE(fps->currentData().toInt(), 60);
    QCOMPARE(kbps->value(), 9000);
    QCOMPARE(profile->currentText(), QStringLiteral("Sports (1080p 60)"));
    // 9500 differs from the profile's 9000 while height and frame rate still match, and that one
    // difference is enough for "Custom".
    kbps->setValue(9500);
    QCOMPARE(profile->currentText(), QStringLiteral("Custom"));
    // "Custom" chosen changes nothing.
    emit profile->activated(0);
    QCOMPARE(kbps->value(), 9500);

    // The three values are set one after another and the name is checked after the last one,
    // because 720, 30 and 2500 must all be in place for the profile to match.
    resolution->setCurrentIndex(resolution->findData(720));
    fps->setCurrentIndex(fps->findData(30));
    kbps->setValue(2500);
    QCOMPARE(profile->currentText(), QStringLiteral("Low bandwidth (720p 30)"));
    // A programmatic change of the profile box moves nothing.
    profile->setCurrentIndex(4);
    QCOMPARE(kbps->value(), 2500);
    const BroadcastSettings out = d.collect();
    QCOMPARE(out.height, 720);
    QCOMPARE(out.fps, 30);
    QCOMPARE(out.kbps, 2500);
}

// An fps, bitrate, device, language, theme, format or sound choice that its list does not hold
// falls back to the first entry, and collect() then saves that entry. Only the broadcast height
// looks for the nearest value instead.
void TestSettingsDialog::unlistedValuesSaveTheFirstEntry()
{
    BroadcastSettings s;
    s.fps = 50;
    s.audioKbps = 100;
    s.micDevice = QStringLiteral("unplugged-microphone");
    s.headphones = QStringLiteral("unplugged-headphones");
    s.language = QStringLiteral("de");
    // The listed value is "daylight" in lower case, so this spelling is not found and the theme
    // falls back to the empty string.
    s.theme = QStringLiteral("Daylight"); // exact match only
    s.recordFormat = QStringLiteral("webm");
    s.recordAudioKbps = 160;
    // The same 900 that becomes 720 as a broadcast height becomes 0 here, the entry "Same as the
    // broadcast".
    s.recordHeight = 900;
    // The fallback is the first entry, 0, and not the value of a fresh studio, which is 1.
    s.sceneRecSound = 7;
    SettingsDialog d(s, {}, false);
    QCOMPARE(child<QComboBox>(d, "micDevice")->currentText(), QStringLiteral("System default"));
    QCOMPARE(child<QComboBox>(d, "recordFormat")->currentText(), QStringLiteral("MP4 (plays everywhere)"));
    const BroadcastSettings out = d.collect();
    QCOMPARE(out.fps, 30);
    QCOMPARE(out.audioKbps, 128);
    QCOMPARE(out.micDevice, QString());
    QCOMPARE(out.headphones, QString());
    QCOMPARE(out.language, QString());
    QCOMPARE(out.theme, QString());
    QCOMPARE(out.recordFormat, QStringLiteral("mp4"));
    QCOMPARE(out.recordAudioKbps, 0);
    QCOMPARE(out.recordHeight, 0);
    QCOMPARE(out.sceneRecSound, 0);
}

void TestSettingsDialog::recordingPageOfAFreshStudio()
{
    SettingsDialog d(BroadcastSettings{}, {}, false);
    auto *tabs = child<QTabWidget>(d, "recordTabs");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Record key"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("REC of the screens above"));
    QCOMPARE(child<QComboBox>(d, "recordFormat")->currentText(), QStringLiteral("MP4 (plays everywhere)"));
    QCOMPARE(child<QComboBox>(d, "recordHeight")->currentText(), QStringLiteral("Same as the broadcast"));
    QCOMPARE(child<QSpinBox>(d, "recordKbps")->value(), 15000);
    QCOMPARE(child<QComboBox>(d, "sceneRecFormat")->currentData().toString(), QStringLiteral("mp4"));
    QCOMPARE(child<QComboBox>(d, "sceneRecHeight")->currentData().toInt(), 0);
    QCOMPARE(child<QSpinBox>(d, "sceneRecKbps")->value(), 15000);
    QCOMPARE(child<QComboBox>(d, "sceneRecSound")->currentData().toInt(), 1);
    QCOMPARE(child<QComboBox>(d, "recordPreviewSound")->currentData().toInt(), 1);
    QCOMPARE(child<QLineEdit>(d, "sceneRecFolder")->placeholderText(), QStringLiteral("The folder of Record"));
    // findChildren() returns widgets in the order they were added to their parent, so the two
    // indexes below depend on the Program box being built before the Preview box.
    const QList<QCheckBox *> boxes = tabs->widget(0)->findChildren<QCheckBox *>();
    QVERIFY(boxes.size() >= 2);
    QVERIFY(boxes[0]->isChecked());  // Program
    QVERIFY(!boxes[1]->isChecked()); // Preview
    // The sound quality list has no 160.
    auto *quality = child<QComboBox>(d, "recordAudioKbps");
    // This gap is why a stored recordAudioKbps of 160 comes back as 0 in
    // unlistedValuesSaveTheFirstEntry.
    QCOMPARE(quality->findData(160), -1);
    QCOMPARE(quality->count(), 5);
}

void TestSettingsDialog::recordingReadBack()
{
    BroadcastSettings s;
    // Id 99 gets no row in the list, and as collect() gathers the ticked rows, the deleted scene
    // drops out of the record on the next save.
    s.recordScenes = {12, 99}; // 99 was deleted
    s.recordFolder = QStringLiteral("/old");
    SettingsDialog d(s, threeScenes(), false);
    auto *list = child<QListWidget>(d, "recordScenes");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    // Rows are chosen by their tick alone. A selection beside it would look like a second kind of
    // choice.
    QVERIFY(!(list->item(0)->flags() & Qt::ItemIsSelectable));
    list->item(2)->setCheckState(Qt::Checked);
    // Spaces and tabs round a folder are cut off when it is read back, so a pasted path does not
    // name another folder.
    child<QLineEdit>(d, "recordFolder")->setText(QStringLiteral("  /media/films \t"));
    child<QLineEdit>(d, "sceneRecFolder")->setText(QStringLiteral(" /media/rec "));
    child<QComboBox>(d, "sceneRecFormat")->setCurrentIndex(2);
    const BroadcastSettings out = d.collect();
    // Row 1 was ticked from the record and row 2 by hand, and they come back as ids 12 and 13.
    QCOMPARE(out.recordScenes, (QSet<qint64>{12, 13}));
    QCOMPARE(out.recordFolder, QStringLiteral("/media/films"));
    QCOMPARE(out.sceneRecFolder, QStringLiteral("/media/rec"));
    QCOMPARE(out.sceneRecFormat, QStringLiteral("mkv"));
}

void TestSettingsDialog::lockedWhileLive()
{
    BroadcastSettings s;
    s.recordFormat = QStringLiteral("mkv");
    s.height = 720;
    SettingsDialog d(s, threeScenes(), true);
    QVERIFY(d.findChild<QLabel *>(QStringLiteral("lockNote")));
    auto *stack = d.findChild<QStackedWidget *>();
    // Indexed by page number: Recording (0) and Video (1) are locked while live, the other four
    // stay open.
    const QList<bool> enabled{false, false, true, true, true, true};
    for (int i = 0; i < stack->count(); ++i)
        QCOMPARE(stack->widget(i)->isEnabled(), enabled[i]);
    // isEnabled() is also false for a child of a disabled parent, so locking the page is enough to
    // lock its widgets.
    QVERIFY(!child<QComboBox>(d, "recordFormat")->isEnabled());
    QVERIFY(!child<QComboBox>(d, "videoResolution")->isEnabled());
    QVERIFY(child<QComboBox>(d, "headphones")->isEnabled());
    // The locked pages give back what they were built with; the open pages' edits come back.
    child<QComboBox>(d, "audioKbps")->setCurrentIndex(4);
    child<QComboBox>(d, "look")->setCurrentIndex(1);
    // collect() reads the locked pages too. If it skipped them, saving an audio change while live
    // would reset the recording format and the height.
    const BroadcastSettings out = d.collect();
    QCOMPARE(out.recordFormat, QStringLiteral("mkv"));
    QCOMPARE(out.height, 720);
    QCOMPARE(out.audioKbps, 320);
    QCOMPARE(out.theme, QStringLiteral("daylight"));
}

void TestSettingsDialog::hardwareButtonsCloseAndOpenControl_data()
{
    QTest::addColumn<QString>("text");
    // The number that openControl must carry. It counts the pages of the control window, not the
    // rows of this dialog.
    QTest::addColumn<int>("page");
    QTest::newRow("hardware") << "Hardware the studio works with" << 6;
    QTest::newRow("switchers") << "Switchers and panels (ATEM, TSL, RossTalk, SKAARHOJ, Stream Deck, Companion)" << 5;
    QTest::newRow("midi") << "MIDI and buttons: teach a button to an action" << 0;
    QTest::newRow("ptz") << "PTZ cameras" << 1;
    QTest::newRow("tally") << "Tally" << 2;
    QTest::newRow("audio") << "Audio inputs" << 3;
}

void TestSettingsDialog::hardwareButtonsCloseAndOpenControl()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    SettingsDialog d(BroadcastSettings{}, {}, false);
    // The spy is attached before the click, as it records only signals sent after it was made.
    QSignalSpy opened(&d, &SettingsDialog::openControl);
    QPushButton *button = nullptr;
    for (QPushButton *b : d.findChildren<QPushButton *>())
        if (b->text() == text)
            button = b;
    QVERIFY(button);
    QVERIFY(button->minimumHeight() >= 38);
    // The dialog has to be visible first, or the check that the click hid it would pass without
    // proving anything.
    d.show();
    button->click();
    // The button closes the dialog as a rejection, so leaving for the control window does not
    // count as saving.
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!d.isVisible());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toInt(), page);
}

// Supplies main() with a QApplication, which widgets need. The .moc include below it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
