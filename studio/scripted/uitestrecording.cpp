// The scripted commands of the recordings: the montage recording, the
// recording folders, scene recordings, the record key and its settings, the
// ISO recording, the destinations' own pictures and the interface language.
#include "studio/scripted/uitestcommands.h"

#include "studio/app/database.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/ui/control/uitesthooks.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/isowindow.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/settingsarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

using Group = UiTestCommands::Group;

// Leaves the question to reopen 1.5 s to appear before its button is clicked.
constexpr int kReopenAnswerMs = 1500;
constexpr int kLookFps = 30;
constexpr int kLookVideoKbps = 4000;
constexpr int kLookAudioKbps = 128;

// A value of 3 asks for the scene in row 2, as rows count from 0; a value of 0 asks for row -1,
// which has no scene.
void montageRecording(MainWindow &w, const QString &value)
{
    // Scenes count from 1 here; any other number records the air.
    w.recordings()->startMontageRecording(uiRowScene(w, uiNumber(value) - 1));
}

// Changes the settings in memory; nothing here stores them or refreshes a window.
void recordFolder(MainWindow &w, const QString &value)
{
    w.settingsArea()->record().recordFolder = value;
}

void stopMontage(MainWindow &w, const QString &)
{
    w.recordings()->stopMontageRecording(true);
}

void montageMenu(MainWindow &w, const QString &)
{
    // The menu runs its own loop: the command returns first.
    QTimer::singleShot(0, &w, [main = QPointer<MainWindow>(&w)] {
        if (main)
            main->recordings()->showMontageKey();
    });
}

void sceneRecording(MainWindow &w, const QString &value)
{
    w.recordings()->startSceneRecording(uiNumber(value));
}

// All three values are overwritten on each call, so a script gives format, sound and folder
// together even to change one. The folder comes last and is read with rest(), as it may contain
// the separator.
void sceneRecordingSettings(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    BroadcastSettings &record = w.settingsArea()->record();
    record.sceneRecFormat = f.text(0);
    record.sceneRecSound = f.number(1);
    record.sceneRecFolder = f.rest(2);
}

void sceneRecordingReport(MainWindow &w, const QString &value)
{
    UiReport report(value);
    // One line for each recording: its id, a bar and its path.
    for (qint64 id : w.recordings()->sceneRecordingIds())
        (report << id << "|" << w.recordings()->sceneRecordingPath(id)).end();
}

// Goes through the header's own button handler, so the script gets what a press on the record key
// does, and the same command serves for start and stop.
void recordToggle(MainWindow &w, const QString &)
{
    w.header()->onRecordButton();
}

void recordSettings(MainWindow &w, const QString &)
{
    // A click on the real button, found by its object name, rather than a direct call, so the
    // button's own connections are what gets exercised.
    if (auto *key = w.findChild<QPushButton *>(QStringLiteral("recordSettings")))
        key->click();
}

// Works on whatever modal window is active, found through the application, which is why the main
// window is not used. The record settings must be open already; with no modal window, or one
// without these tabs, nothing happens.
void recordTab(MainWindow &, const QString &value)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *tabs = modal ? modal->findChild<QTabWidget *>(QStringLiteral("recordTabs")) : nullptr)
        tabs->setCurrentIndex(uiNumber(value));
}

// Looks up the ISO window, fills it and opens it; null when there is none. The open, record and
// picture commands all come through here.
IsoWindow *openIso(MainWindow &w)
{
    auto *iso = qobject_cast<IsoWindow *>(w.toolWindows()->window(QStringLiteral("iso")));
    if (!iso)
        return nullptr;
    // The choices are renewed at each opening, before the window is shown, so it lists the items
    // as they are now.
    iso->setChoices(w.recordings()->isoItems());
    w.openToolWindow(iso);
    return iso;
}

void isoOpen(MainWindow &w, const QString &)
{
    openIso(w);
}

void isoRecord(MainWindow &w, const QString &)
{
    IsoWindow *iso = openIso(w);
    // The record button is pressed as a user would press it, so a disabled button ignores the
    // click.
    if (auto *record = iso ? iso->findChild<QPushButton *>(QStringLiteral("isoRec")) : nullptr)
        record->click();
}

// Stores the chosen ISO items as one setting, a line for each. Scenes are given by row and stored
// by id: if row 1 holds scene 42, "scene:1|x" is stored as "scene:42" and "x". No window is
// touched here.
void isoChoose(MainWindow &w, const QString &value)
{
    static const QString scene = QStringLiteral("scene:");
    const int scenes = int(w.sceneState()->scenes().size());
    QStringList chosen;
    for (const QString &field : value.split(QLatin1Char('|'))) {
        bool isNumber = false;
        // A field without the prefix gets row -1 and so passes through unchanged. Rows count from
        // 0 here, unlike in "edrec=".
        const int row = field.startsWith(scene) ? field.mid(scene.size()).toInt(&isNumber, 10) : -1;
        // "scene:9" with three scenes, or "scene:x", is kept as written, since the row is out of
        // range or not a number.
        chosen.append(isNumber && row >= 0 && row < scenes ? scene + QString::number(uiRowScene(w, row)) : field);
    }
    w.toolWindows()->services().database->setSetting(QStringLiteral("iso/chosen"), chosen.join(QLatin1Char('\n')));
}

void isoStop(MainWindow &w, const QString &)
{
    w.recordings()->stopIso();
}

void isoPicture(MainWindow &w, const QString &value)
{
    IsoWindow *iso = openIso(w);
    // Lets the pending layout and paint events of the window just opened run first; otherwise the
    // picture could show it half drawn.
    QCoreApplication::processEvents();
    saveUiWindowPicture(iso, value);
}

// Field 0 is the destination, counted from 0, and the following fields fill its picture values in
// order. Members not written here, such as the address, keep what they had.
void liveLook(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const int index = f.number(0);
    if (index < 0 || index >= BroadcastSettings::kDestinations)
        return;
    LiveDestination &d = w.settingsArea()->record().destinations[size_t(index)];
    d.fx = f.number(1);
    d.fy = f.number(2);
    d.fz = f.number(3);
    d.fc = uiFlag(f.text(4));
    // A row given in field 5 is turned into its scene; without the field the value is a plain 0,
    // with no lookup.
    d.fg = f.has(5) ? uiRowScene(w, f.number(5)) : 0;
    d.qh = f.number(6);
    d.qv = uiFlag(f.text(7));
    d.qf = kLookFps;
    d.qk = kLookVideoKbps;
    d.qa = kLookAudioKbps;
    // The window is handed the changed settings last, once all the values are in place.
    w.onAir()->liveWindow()->setSettings(w.settingsArea()->settings());
}

void uiLanguage(MainWindow &w, const QString &value)
{
    // The change is made on a copy, so the settings in use are not altered here; applySettings
    // receives the new ones.
    BroadcastSettings copy = w.settingsArea()->settings();
    // English is kept as an empty language: "en" becomes an empty text, while "de" is stored as
    // "de".
    copy.language = value == QLatin1String("en") ? QString() : value;
    // The question to reopen runs modally; the answer comes from this timer.
    QTimer::singleShot(kReopenAnswerMs, &w, clickReopenNow);
    // This must stay after the timer: the modal question holds this call, and a timer set below it
    // would start only once someone had answered.
    w.restartArea()->applySettings(copy);
}

} // namespace

void addUiTestRecordingCommands(UiTestCommands &table)
{
    table.add(Group::Chained2, QStringLiteral("edrec="), montageRecording);
    table.add(Group::Chained2, QStringLiteral("recfolder="), recordFolder);
    table.add(Group::Chained2, QStringLiteral("edrecstop"), stopMontage);
    table.add(Group::Chained2, QStringLiteral("edrecmenu"), montageMenu);
    table.add(Group::Chained3, QStringLiteral("screc="), sceneRecording);
    table.add(Group::Chained3, QStringLiteral("screcset="), sceneRecordingSettings);
    table.add(Group::Chained3, QStringLiteral("screcreport="), sceneRecordingReport);
    table.add(Group::Chained3, QStringLiteral("rectoggle"), recordToggle);
    table.add(Group::Chained3, QStringLiteral("recsettings"), recordSettings);
    table.add(Group::Chained3, QStringLiteral("rectab="), recordTab);
    table.add(Group::Chained3, QStringLiteral("isoopen"), isoOpen);
    table.add(Group::Chained3, QStringLiteral("isorec"), isoRecord);
    table.add(Group::Chained3, QStringLiteral("isochoose="), isoChoose);
    table.add(Group::Chained3, QStringLiteral("isostop"), isoStop);
    table.add(Group::Chained3, QStringLiteral("isowin="), isoPicture);
    table.add(Group::Chained3, QStringLiteral("livelook="), liveLook);
    table.add(Group::Chained3, QStringLiteral("uilanguage="), uiLanguage);
}
