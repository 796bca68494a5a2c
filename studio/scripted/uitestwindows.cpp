// The scripted commands of the studio's windows as a whole: keys pressed by
// name or text, closing, help, what is new, menus, profiles, macros,
// donations and reports of the open windows.
#include "studio/scripted/uitestcommands.h"

#include "studio/app/database.h"
#include "studio/app/helpwindow.h"
#include "studio/app/whatsnewwindow.h"
#include "studio/audience/donationswindow.h"
#include "studio/control/macro.h"
#include "studio/ui/automation/macroswindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/onair/commandmenuarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/workspace/profilesarea.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/updatesarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

using Group = UiTestCommands::Group;

constexpr int kWhatsNewPictureMs = 500;
constexpr int kHelpPictureMs = 700;
constexpr int kMenuPictureMs = 600;
constexpr int kToolPictureMs = 500;
// In the main window's own coordinates; sceneMenu maps it to the screen.
const QPoint kSceneMenuPoint{400, 300};

// Closes a window without deleting it under a command that waits in a
// modal loop; a window that deletes itself on close goes once that command
// has returned.
void closeGuarded(QWidget *window)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    // Read before the flag is changed below, as the decision depends on how the window was set up.
    const bool deletes = window->testAttribute(Qt::WA_DeleteOnClose);
    if (deletes && UiTestFrame::nested()) {
        // The flag has to be off before the window closes, or the close itself would schedule the
        // deletion that a waiting command must not meet.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The guarded pointer covers a window that its owner deletes before the callback runs.
        UiTestFrame::whenSettled([kept = QPointer<QWidget>(window)] {
            if (kept)
                kept->deleteLater();
        });
    }
    // Rejecting a dialog also ends its exec() loop, so the code waiting there goes on as after a
    // cancel.
    if (dialog)
        dialog->reject();
    else
        window->close();
}

void closeAll(MainWindow &w, const QString &)
{
    // The list is taken in full before anything closes. Closing one window may delete others, and
    // their guarded pointers then read as null in the loop below instead of dangling.
    const QList<QPointer<QWidget>> windows = [] {
        QList<QPointer<QWidget>> list;
        for (QWidget *top : QApplication::topLevelWidgets())
            list.append(top);
        return list;
    }();
    // The main window, hidden windows and menus are left alone.
    for (const QPointer<QWidget> &top : windows)
        if (top && top != &w && top->isVisible() && !qobject_cast<QMenu *>(top))
            closeGuarded(top);
}

QString seenVersion(MainWindow &w)
{
    // Without a database the answer is an empty text, the same as when no version has been stored.
    const Database *db = w.toolWindows()->services().database;
    return db ? db->setting(QStringLiteral("whatsNew/seen"), QString()).toString() : QString();
}

void putGeometry(UiReport &report, const QRect &g)
{
    // Gives position and size as in "10,20 800x600".
    report << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
}

void whatsNewState(MainWindow &w, const QString &value)
{
    UiReport report(value);
    report << "seen " << seenVersion(w);
    report.end();
    report << "main " << w.isVisible() << " ";
    putGeometry(report, w.geometry());
    report.end();
    WhatsNewWindow *news = w.updates()->whatsNewWindow();
    // The report ends early when there is no such window, so a reader must expect either this
    // entry or the two that follow.
    if (!news) {
        report << "whatsnew none";
        report.end();
        return;
    }
    // The frame includes the title bar, so its centre is a point of the window as the user sees it
    // on the screen.
    const QRect frame = news->frameGeometry();
    report << "whatsnew " << news->isVisible() << " ";
    putGeometry(report, frame);
    report.end();
    // Asks which of the application's windows lies at that centre. If another one covers it, its
    // class and title are reported instead, and "none" means no window of this application is
    // found there.
    const QWidget *top = QApplication::topLevelAt(frame.center());
    report << "on top " << (top ? QString::fromLatin1(top->metaObject()->className()) : QStringLiteral("none")) << " "
           << (top ? top->windowTitle() : QString());
    report.end();
}

void whatsNew(MainWindow &w, const QString &value)
{
    // The file beside the picture is written before the window is shown, so it holds the version
    // stored up to then and not one stored by the showing. For "news.png" it is "news.png.txt".
    QFile side(value + QStringLiteral(".txt"));
    if (side.open(QIODevice::WriteOnly | QIODevice::Truncate))
        side.write(seenVersion(w).toUtf8());
    side.close();
    w.updates()->showWhatsNew(true);
    // The window may open only now, or later, or never.
    QTimer::singleShot(kWhatsNewPictureMs, &w, [window = QPointer<MainWindow>(&w), value] {
        if (window)
            if (WhatsNewWindow *news = window->updates()->whatsNewWindow())
                saveUiWindowPicture(news, value);
    });
}

void helpWindow(MainWindow &w, const QString &value)
{
    auto *help = w.findChild<HelpWindow *>();
    if (!help)
        return;
    // The first field is the page's anchor and the rest is the picture's path. An anchor of
    // "?audio" searches for "audio" instead of opening a page.
    const UiFields f(value);
    const QString anchor = f.text(0);
    if (anchor.startsWith(QLatin1Char('?'))) {
        // The page is reset before the search text is set, so the search does not start from
        // whatever page was open before.
        help->showPage(QString());
        if (auto *search = help->findChild<QLineEdit *>(QStringLiteral("helpSearch")))
            search->setText(anchor.mid(1));
    } else {
        help->showPage(anchor);
    }
    saveUiWindowPictureAfter(w, help, kHelpPictureMs, f.rest(1));
}

void clickButton(MainWindow &w, const QString &value)
{
    // A tool window is a child of the main window too; its keys are not the main window's.
    for (QPushButton *button : w.findChildren<QPushButton *>())
        if (button->text() == value && button->window() == &w) {
            button->click();
            // Stops at the first match. The click can run code that deletes other buttons, and the
            // pointers left in the list would then be stale.
            return;
        }
}

void pressShortcut(MainWindow &w, const QString &value)
{
    // The portable form reads the same on every platform and in every language, as in "Ctrl+S".
    const QKeySequence keys = QKeySequence::fromString(value, QKeySequence::PortableText);
    // Only shortcuts owned directly by the main window are considered, which keeps those of its
    // tool windows out.
    for (QShortcut *shortcut : w.findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
        if (shortcut->key() == keys)
            emit shortcut->activated();
}

void windowsReport(MainWindow &w, const QString &value)
{
    UiReport report(value);
    if (!report.isOpen())
        return;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        // Hidden top-level windows are left out, so absence from the report means closed or never
        // shown.
        if (!top->isVisible())
            continue;
        report << top->windowTitle() << " | " << QString::fromLatin1(top->metaObject()->className()) << " | ";
        putGeometry(report, top->geometry());
        if (top->isMinimized())
            report << " min";
        report.end();
    }
    // A tool window's section has no home splitter: its own window is its home.
    for (const WorkspaceArea::Section &section : w.workspace()->sections()) {
        // Sections with a home, and those whose widget has not been made, have nothing to report
        // here.
        if (section.home || !section.widget)
            continue;
        // The two flags differ on purpose: visible needs every parent up to the window to be
        // shown, while hidden tells of the widget itself. A section in a closed window can thus
        // read visible=0 hidden=0.
        report << QStringLiteral("  piece %1 place=%2 visible=%3 window=%4 hidden=%5")
                      .arg(section.name)
                      .arg(int(section.place))
                      .arg(int(section.widget->isVisible()))
                      .arg(QString::fromLatin1(section.widget->window()->metaObject()->className()))
                      .arg(int(section.widget->isHidden()));
        report.end();
    }
}

void sceneMenu(MainWindow &w, const QString &value)
{
    // The menu is always that of row 0, whichever scene is selected.
    w.rundownArea()->showSceneMenu(0, w.mapToGlobal(kSceneMenuPoint));
    QTimer::singleShot(kMenuPictureMs, &w, [window = QPointer<MainWindow>(&w), value] {
        if (!window)
            return;
        // Looked up again when the picture is due, since the menu may have been closed or deleted
        // meanwhile; a hidden one gives no picture.
        auto *menu = window->findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        if (menu && menu->isVisible())
            saveUiWindowPicture(menu, value);
    });
}

void programMenu(MainWindow &w, const QString &value)
{
    PreviewWidget *program = w.programMonitor();
    w.commandMenu()->popup(program->mapToGlobal(program->rect().center()));
    // The menu is taken from Qt's active popup in the same turn, so this relies on popup() showing
    // it and returning without waiting for a choice.
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!popup)
        return;
    UiReport report(value);
    if (!report.isOpen())
        return;
    for (const QAction *action : popup->actions()) {
        report << action->text() << " checked=" << action->isChecked();
        report.end();
    }
    // Closed once its entries are written, as an open popup would hold the mouse and keys from the
    // commands that follow.
    popup->close();
}

// The picture a monitor holds to paint, "program" or "preview" and a file.
void monitorPicture(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    // Any first field other than "preview" means the program monitor, a misspelt one included.
    PreviewWidget *monitor = f.text(0) == QLatin1String("preview") ? w.previewMonitor() : w.programMonitor();
    // This is the monitor's image and not a grab of the widget. Qt takes the file format from the
    // path's ending.
    monitor->image().save(f.rest(1));
}

void newMacro(MainWindow &w, const QString &value)
{
    const QJsonDocument doc = QJsonDocument::fromJson(value.toUtf8());
    // Text that is no JSON object, such as a broken line or an array, reaches macroFromJson as an
    // empty object. Without a macros window nothing is added.
    if (MacrosWindow *macros = w.macros()->macrosWindow())
        macros->addMacro(macroFromJson(doc.isObject() ? doc.object() : QJsonObject()));
}

// Opens a tool window where it stands and grabs it a moment later.
void openAndGrab(MainWindow &w, QWidget *window, const QString &path)
{
    // Callers pass their lookup straight in, so a window that does not exist ends the command
    // here.
    if (!window)
        return;
    w.openToolWindow(window);
    saveUiWindowPictureAfter(w, window, kToolPictureMs, path);
}

DonationsWindow *donations(MainWindow &w)
{
    // Direct children only: a donations window nested inside another window is not found.
    return w.findChild<DonationsWindow *>(QString(), Qt::FindDirectChildrenOnly);
}

// Every tool window of its own, opened in turn as its key opens it, the one
// before closed, ms apart; then each a second time, as a window opened
// again may stand elsewhere than the first time.
void openEveryToolWindow(MainWindow &w, const QString &value)
{
    // At least one millisecond, so that each step has a later time than the one before and the
    // openings keep their order.
    const int ms = std::max(1, uiNumber(value));
    QStringList names;
    // Names are kept instead of window pointers, and each window is looked up when its turn comes.
    for (const ToolWindowInfo *info : ToolWindows::all())
        names << info->name;
    int step = 0;
    for (int round = 0; round < 2; ++round)
        for (const QString &name : std::as_const(names))
            QTimer::singleShot(ms * step++, &w, [main = QPointer<MainWindow>(&w), name] {
                if (!main)
                    return;
                closeAll(*main, QString());
                // A tool docked into another window is no window of its own and is passed over,
                // though its step still takes its time.
                if (QWidget *window = main->toolWindows()->window(name); window && window->isWindow())
                    main->openToolWindow(window);
            });
    QTimer::singleShot(ms * step, &w, [main = QPointer<MainWindow>(&w)] {
        if (main)
            closeAll(*main, QString());
    });
}

} // namespace

void closeUiTestModalWindows()
{
    // Collected first and closed afterwards, because closing one modal window may take others with
    // it. Modeless windows are not touched.
    QList<QPointer<QWidget>> modal;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isModal())
            modal.append(top);
    for (const QPointer<QWidget> &window : modal)
        if (window)
            closeGuarded(window);
}

void addUiTestWindowCommands(UiTestCommands &table)
{
    table.add(Group::First, QStringLiteral("whatsnewstate="), whatsNewState);
    table.add(Group::First, QStringLiteral("whatsnew="), whatsNew);
    table.add(Group::First, QStringLiteral("donation="), [](MainWindow &w, const QString &value) {
        // The value is split at the bar into three texts and a number.
        const UiFields f(value, QLatin1Char('|'));
        if (DonationsWindow *window = donations(w))
            window->addDonation(QStringLiteral("Test"), f.text(0), f.text(1), f.text(2), f.real(3));
    });
    table.add(Group::First, QStringLiteral("donationlink="), [](MainWindow &w, const QString &value) {
        if (DonationsWindow *window = donations(w))
            window->addLink(value);
    });
    // The window is looked up when the command runs, not when the table is filled.
    table.add(Group::First, QStringLiteral("donationwin="),
              [](MainWindow &w, const QString &value) { openAndGrab(w, donations(w), value); });
    table.add(Group::First, QStringLiteral("macronew="), newMacro);
    table.add(Group::First, QStringLiteral("macrorun="),
              [](MainWindow &w, const QString &value) { w.macros()->runMacro(uiNumber(value)); });
    table.add(Group::First, QStringLiteral("macrowin="),
              [](MainWindow &w, const QString &value) { openAndGrab(w, w.macros()->macrosWindow(), value); });
    table.add(Group::Second, QStringLiteral("helpwin="), helpWindow);
    table.add(Group::Second, QStringLiteral("clicktool="), [](MainWindow &w, const QString &value) {
        // The value is the button's object name here, while clickbtn goes by the visible text.
        if (auto *button = w.findChild<QToolButton *>(value))
            button->click();
    });
    table.add(Group::Second, QStringLiteral("clickbtn="), clickButton);
    table.add(Group::Second, QStringLiteral("shortcut="), pressShortcut);
    table.add(Group::Second, QStringLiteral("closeall"), closeAll);
    table.add(Group::Second, QStringLiteral("toolwin="), [](MainWindow &w, const QString &value) {
        // Opens only a tool that stands as a window of its own; for a docked one nothing happens.
        if (QWidget *window = w.toolWindows()->window(value); window && window->isWindow())
            w.openToolWindow(window);
    });
    table.add(Group::Second, QStringLiteral("toolwinall="), openEveryToolWindow);
    table.add(Group::Second, QStringLiteral("windows="), windowsReport);
    table.add(Group::Second, QStringLiteral("toppic="), [](MainWindow &, const QString &value) {
        // Pictures the active modal window alone; without one no file is written.
        if (QWidget *modal = QApplication::activeModalWidget())
            saveUiWindowPicture(modal, value);
    });
    table.add(Group::Second, QStringLiteral("scenemenu="), sceneMenu);
    table.add(Group::Second, QStringLiteral("programmenu="), programMenu);
    table.add(Group::Second, QStringLiteral("monitorpic="), monitorPicture);
    table.add(Group::Second, QStringLiteral("ws="),
              [](MainWindow &w, const QString &value) { w.profiles()->profileCommand(value); });
}
