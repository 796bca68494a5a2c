// The scripted commands of the live broadcast's destinations, the settings
// dialog's page and the programme outputs with their window and menu.
#include "studio/scripted/uitestcommands.h"

#include "studio/engine/ui/livewindow.h"
#include "studio/ui/control/uitesthooks.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/outputsarea.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/settingsarea.h"
#include "studio/ui/workspace/settingsdialog.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

namespace {

using Group = UiTestCommands::Group;

constexpr int kLiveWindowPictureMs = 500;
constexpr int kOutputWindowPictureMs = 500;
constexpr int kCustomServer = 1;

// Guards the destinations array. Callers convert the index to size_t after this check; a negative
// number converted unchecked would become a huge index.
bool isDestination(int index)
{
    return index >= 0 && index < BroadcastSettings::kDestinations;
}

// The record as changed, shown in the live window; stored with the next settings save.
void showSettings(MainWindow &w)
{
    // The commands below edit the settings through record(), and the window does not follow by
    // itself. Call this after such an edit, or the window goes on showing the earlier values.
    w.onAir()->liveWindow()->setSettings(w.settingsArea()->settings());
}

void liveWindow(MainWindow &w, const QString &value)
{
    // The window is shown first and the picture is asked for half a second later, which leaves it
    // time to lay itself out and paint.
    w.onAir()->showLiveWindow(-1);
    saveUiWindowPictureAfter(w, w.onAir()->liveWindow(), kLiveWindowPictureMs, value);
}

void liveProfile(MainWindow &w, const QString &value)
{
    // Refreshes the window from the settings first, so that a set is saved from the current record
    // and not from what the window last showed.
    showSettings(w);
    static const QString save = QStringLiteral("save:");
    if (value.startsWith(save))
        w.onAir()->liveWindow()->saveSet(value.mid(save.size()));
    else
        w.onAir()->liveWindow()->applySet(value.mid(save.size()));
}

void liveEncoder(MainWindow &w, const QString &value)
{
    // The text is stored exactly as given, with no check against a list of encoders.
    w.settingsArea()->record().encoder = value;
    showSettings(w);
}

// Replaces the backup address of one destination and leaves its other members alone. An index
// outside the range changes nothing, and the window is not refreshed either.
void liveBackup(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    if (!isDestination(f.number(0)))
        return;
    w.settingsArea()->record().destinations[size_t(f.number(0))].backup = f.rest(1);
    showSettings(w);
}

// Turns one destination into an enabled custom server with the given address.
void liveUrl(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    if (!isDestination(f.number(0)))
        return;
    // A fresh record replaces the whole destination, so members not set here return to their
    // defaults, the backup address among them. A script that wants both must give "liveurl="
    // before "livebackup=".
    LiveDestination custom;
    custom.enabled = true;
    custom.platform = kCustomServer;
    custom.url = f.rest(1);
    w.settingsArea()->record().destinations[size_t(f.number(0))] = custom;
    showSettings(w);
}

// The window's switch is set first and the broadcast side is then told the same index and state,
// so the two agree when the command returns.
void liveToggle(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    w.onAir()->liveWindow()->setDestinationEnabled(f.number(0), uiFlag(f.text(1)));
    w.onAir()->toggleDestination(f.number(0), uiFlag(f.text(1)));
}

void goLive(MainWindow &w, const QString &)
{
    w.onAir()->goLive();
}

void livePage(MainWindow &w, const QString &value)
{
    // The dialog lives on the stack and is opened with show(), not exec(), so the command does not
    // wait for an answer. It is photographed at once and destroyed on return, and nothing entered
    // in it is taken over.
    SettingsDialog dialog(w.settingsArea()->settings(), w.sceneState()->scenes(), false, &w);
    dialog.show();
    saveUiWindowPicture(&dialog, value);
}

// Lists the entries of the live window's platform box, in the box's order.
void platforms(MainWindow &w, const QString &value)
{
    QComboBox *found = nullptr;
    // The box is recognised by its content: it must have an entry that reads exactly "Restream".
    // If several boxes have one, the last found is used, as the loop does not stop early.
    for (QComboBox *box : w.onAir()->liveWindow()->findChildren<QComboBox *>())
        if (box->findText(QStringLiteral("Restream"), Qt::MatchExactly) >= 0)
            found = box;
    UiReport report(value);
    // Testing found inside the condition makes a missing box end the loop at once, which leaves
    // the report without entries.
    for (int i = 0; found && i < found->count(); ++i)
        (report << found->itemText(i)).end();
}

void outputAdd(MainWindow &w, const QString &value)
{
    // The output commands with several fields split at '|', naming it in place of the default
    // separator of UiFields.
    const UiFields f(value, QLatin1Char('|'));
    w.outputs()->outputWindow()->addOutput(f.text(0), f.text(1));
}

void outputSource(MainWindow &w, const QString &value)
{
    const UiFields f(value, QLatin1Char('|'));
    w.outputs()->outputWindow()->setRowSource(f.number(0), f.text(1));
}

void outputScreen(MainWindow &w, const QString &)
{
    w.outputs()->outputWindow()->setScreenOn(true);
}

// Asks for the running state at each call, so giving the command twice starts and then stops the
// outputs, or the reverse if they were already running.
void outputToggle(MainWindow &w, const QString &)
{
    if (w.outputs()->outputsRunning())
        w.outputs()->stopOutputs();
    else
        w.outputs()->startOutputs();
}

void outputWindow(MainWindow &w, const QString &value)
{
    w.outputs()->showOutputWindow();
    saveUiWindowPictureAfter(w, w.outputs()->outputWindow(), kOutputWindowPictureMs, value);
}

void outputMenu(MainWindow &w, const QString &value)
{
    // The button is looked up by its object name anywhere below the main window, so renaming that
    // object breaks this command. The conditional keeps menu() from being called on a missing
    // button.
    auto *key = w.findChild<QPushButton *>(QStringLiteral("outputSettings"));
    photographMenuLater(key ? key->menu() : nullptr, key, value, &w);
}

} // namespace

void addUiTestLiveCommands(UiTestCommands &table)
{
    table.add(Group::Second, QStringLiteral("livewindow="), liveWindow);
    table.add(Group::Second, QStringLiteral("liveprofile="), liveProfile);
    table.add(Group::Second, QStringLiteral("liveencoder="), liveEncoder);
    table.add(Group::Second, QStringLiteral("livebackup="), liveBackup);
    table.add(Group::Second, QStringLiteral("liveurl="), liveUrl);
    table.add(Group::Second, QStringLiteral("livetoggle="), liveToggle);
    // Commands without '=' in their name take no value, and their handlers leave that parameter
    // unnamed.
    table.add(Group::Second, QStringLiteral("golive"), goLive);
    table.add(Group::Second, QStringLiteral("livepage="), livePage);
    table.add(Group::Second, QStringLiteral("platforms="), platforms);
    table.add(Group::Second, QStringLiteral("outputadd="), outputAdd);
    table.add(Group::Second, QStringLiteral("outputsource="), outputSource);
    table.add(Group::Second, QStringLiteral("outputscreen"), outputScreen);
    table.add(Group::Second, QStringLiteral("output"), outputToggle);
    table.add(Group::Second, QStringLiteral("outputwin="), outputWindow);
    table.add(Group::Second, QStringLiteral("outputmenu="), outputMenu);
}
