// The studio's own entries of the layout menu: profiles, templates, studio
// files and backups, and the text commands that reach them without dialogs.
#include "studio/ui/workspace/profilesarea.h"

#include "common/openaddress.h"
#include "studio/app/database.h"
#include "studio/app/unattendedrun.h"
#include "studio/ui/automation/unattendedswitches.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kWorkspaceTestMs = 1000;
// Kept without the dot, which the proposed file name and the dialog filters add themselves.
const char kStudioSuffix[] = "jorvstudio";

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

// Menu entries and commands reach the database and the window through the pointers in services, so
// both must stay alive as long as these can run.
ProfilesArea::ProfilesArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// Replaces the Qt dialogs. askText gets title, label and a text that it may change, and returns
// false for cancel. chooseFile gets title, proposed path and true for saving or false for opening,
// and returns an empty path for cancel. While a function is not set, the Qt dialog opens.
void ProfilesArea::setStudioFileDialogs(std::function<bool(const QString &, const QString &, QString *)> askText,
                                        std::function<QString(const QString &, const QString &, bool)> chooseFile)
{
    m_askText = std::move(askText);
    m_chooseFile = std::move(chooseFile);
}

// The function gets title, text and the wording of the choice, and must answer as askWithChoice
// does.
void ProfilesArea::setChoiceDialog(std::function<int(const QString &, const QString &, const QString &)> ask)
{
    m_askChoice = std::move(ask);
}

// Returns 0 for no, 1 for yes and 2 for yes with the box ticked. A function from setChoiceDialog
// goes first, then the host's plain question, which can never give 2; a real message box opens
// only when neither applies.
int ProfilesArea::askWithChoice(const QString &title, const QString &text, const QString &choice)
{
    if (m_askChoice)
        return m_askChoice(title, text, choice);
    // Without a person at the box the choice stays off.
    if (m_host.informsWarnings())
        return m_host.askQuestion(title, text) ? 1 : 0;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_services.window);
    // Pressing Enter at once means no, and the tick starts off, so the wider choice takes two
    // deliberate steps.
    box.setDefaultButton(QMessageBox::No);
    auto *tick = new QCheckBox(choice, &box);
    tick->setChecked(false);
    box.setCheckBox(tick);
    // Closing the box in another way counts as no, whatever the tick says.
    if (box.exec() != QMessageBox::Yes)
        return 0;
    return tick->isChecked() ? 2 : 1;
}

void ProfilesArea::warn(const QString &title, const QString &text)
{
    // A message box would wait for a click, so the host takes the text instead when it handles
    // warnings itself.
    if (m_host.informsWarnings()) {
        m_host.inform(title, text);
        return;
    }
    QMessageBox::warning(m_services.window, title, text);
}

// Tells the user the reason itself when the answer is false, so the callers just return.
// profileCommand asks studioIdle directly and stays silent.
bool ProfilesArea::studioMayChange()
{
    if (m_host.studioIdle())
        return true;
    m_host.inform(tr("Studio"),
                  tr("The studio cannot be changed while you are live, recording or showing the output. Stop "
                     "first."));
    return false;
}

QString ProfilesArea::backupText(const QString &fileName)
{
    // The name starts with 19 characters of date and time, with hyphens in the time since Windows
    // allows no colon in a file name. A name that does not start so is shown as it is.
    const QDateTime time = QDateTime::fromString(fileName.left(19), QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    if (!time.isValid())
        return fileName;
    // Position 20 skips the time and the one character after it; the ending after the last dot is
    // cut off. A label not listed below, or an empty one, reads as "before a change".
    const QString label = QFileInfo(fileName).completeBaseName().mid(20);
    QString words;
    if (label == QLatin1String("daily"))
        words = tr("every day");
    else if (label == QLatin1String("by-hand"))
        words = tr("made by hand");
    else if (label == QLatin1String("before-template"))
        words = tr("before a template");
    else if (label == QLatin1String("before-profile"))
        words = tr("before a profile change");
    else
        words = tr("before a change");
    return QLocale().toString(time, QLocale::ShortFormat) + QStringLiteral("  -  ") + words;
}

// Fills the menu from the state at the time of the call. Profile names, the current profile and
// the backups are copied into the entries, so a later change shows only in a menu filled anew.
void ProfilesArea::addStudioMenus(QMenu *menu)
{
    Database *db = m_services.database;
    // Empty while the studio belongs to no named profile; the titles and messages below then leave
    // the name out.
    const QString current = db->setting(QStringLiteral("studio/profile"), QString()).toString();
    const QStringList profiles = db->profileNames();

    QMenu *profileMenu =
        menu->addMenu(current.isEmpty() ? tr("Studio profiles") : tr("Studio profile: %1").arg(current));
    profileMenu->setObjectName(QStringLiteral("studioProfiles"));
    for (const QString &name : profiles) {
        QAction *a = profileMenu->addAction(name);
        a->setCheckable(true);
        a->setChecked(name == current);
        // A click on the profile already open does nothing. openProfile gets the name of the
        // current one along with the new one, and the host restarts only after it succeeds; on
        // failure the reason is shown and the program goes on.
        connect(a, &QAction::triggered, this, [this, db, current, name] {
            if (name == current || !studioMayChange())
                return;
            QString why;
            if (!db->openProfile(current, name, &why)) {
                warn(tr("Studio profiles"), why);
                return;
            }
            m_host.restartWithOptions(current.isEmpty()
                                          ? tr("The studio profile %1 is ready.").arg(name)
                                          : tr("%1 is saved. The studio profile %2 is ready.").arg(current, name));
        });
    }
    if (!profiles.isEmpty())
        profileMenu->addSeparator();
    profileMenu->addAction(tr("Save this studio as a profile..."), this, [this, db, current] {
        // Starts with the current name, so that confirming at once saves over the open profile.
        QString name = current;
        const QString title = tr("Studio profiles");
        const QString label = tr("Name of the profile, for example News or Sunday service");
        bool ok = false;
        if (m_askText)
            ok = m_askText(title, label, &name);
        else
            name = QInputDialog::getText(m_services.window, title, label, QLineEdit::Normal, current, &ok);
        // Trimmed before the test, so a name of spaces alone counts as cancelled.
        name = name.trimmed();
        if (!ok || name.isEmpty())
            return;
        QString why;
        if (!db->saveProfile(name, &why)) {
            warn(title, why);
            return;
        }
        // Set only after the save has succeeded: a failed one leaves the studio under its former
        // profile name.
        db->setSetting(QStringLiteral("studio/profile"), name);
        m_host.showStatus(tr("The studio is saved as the profile %1.").arg(name), 6000);
    });
    if (!profiles.isEmpty()) {
        QMenu *remove = profileMenu->addMenu(tr("Delete a profile"));
        for (const QString &name : profiles)
            remove->addAction(name, this, [this, db, name] {
                if (m_host.askQuestion(tr("Studio profiles"),
                                       tr("Delete the profile %1? The studio open now stays as it is.").arg(name)))
                    db->deleteProfile(name);
            });
    }

    QMenu *templates = menu->addMenu(tr("New scenes from a template"));
    // The position in this list is the number the host gets, so the order must match the host's
    // templates. A new name in the middle would shift those after it.
    const QStringList templateNames{tr("News"), tr("Talk show"), tr("Sports"), tr("Church service or event"),
                                    tr("Webinar or lesson")};
    for (int i = 0; i < templateNames.size(); ++i)
        templates->addAction(templateNames[i], this, [this, db, i] {
            QString why; // a failed backup does not hold the template back
            // Made before the scenes are added, so the backup holds the list without them.
            db->backup(QStringLiteral("before-template"), &why);
            m_host.addSceneTemplate(i);
            m_host.showStatus(tr("The scenes of the template are added at the end of the list. Change the camera and "
                                 "texts in each."),
                              9000);
        });

    menu->addSeparator();
    menu->addAction(tr("Export the studio to a file..."), this, [this, db, current] {
        const QString title = tr("Export the studio");
        // A profile called News gives "News", the date and the ending, in the documents folder.
        // The three values go into one arg call, so a percent sign in a profile name is not taken
        // for a place marker.
        const QString proposed = QDir(documentsFolder())
                                     .filePath(QStringLiteral("%1 %2.%3")
                                                   .arg(current.isEmpty() ? QStringLiteral("JORV studio") : current,
                                                        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                                        QLatin1String(kStudioSuffix)));
        const QString path = m_chooseFile
            ? m_chooseFile(title, proposed, true)
            : QFileDialog::getSaveFileName(m_services.window, title, proposed,
                                           tr("JORV studio (*.%1)").arg(QLatin1String(kStudioSuffix)));
        if (path.isEmpty())
            return;
        QString why;
        if (!db->exportStudio(path, &why)) {
            warn(title, why);
            return;
        }
        m_host.inform(title,
                      tr("The studio is saved in %1 with its scenes, graphics, sound and every setting.\n\nThe file "
                         "also holds the stream keys of your channels: give it only to people you trust.")
                          .arg(QDir::toNativeSeparators(path)));
    });
    menu->addAction(tr("Import a studio from a file..."), this, [this, db] {
        // Asked before the file dialog, so nobody picks a file only to be refused.
        if (!studioMayChange())
            return;
        const QString title = tr("Import a studio");
        const QString path = m_chooseFile
            ? m_chooseFile(title, documentsFolder(), false)
            : QFileDialog::getOpenFileName(m_services.window, title, documentsFolder(),
                                           tr("JORV studio (*.%1)").arg(QLatin1String(kStudioSuffix)));
        if (path.isEmpty())
            return;
        QString why;
        // Receives what the file would switch on at this computer. Up to importStudio the steps
        // only read and ask, so each return before it leaves the studio as it is.
        QStringList offers;
        if (!db->studioFileOffers(path, &offers, &why)) {
            warn(title, why);
            return;
        }
        const QString question = tr("The studio in the file takes the place of the one open now. The one open now "
                                    "is kept in the backups. Continue?");
        bool takeMachine = false;
        // With nothing to switch on, a plain yes or no is enough and takeMachine stays false.
        if (offers.isEmpty()) {
            if (!m_host.askQuestion(title, question))
                return;
        } else {
            const int answer = askWithChoice(
                title,
                question + QStringLiteral("\n\n")
                    + tr("The file would also switch on, on this computer:\n%1\nThis computer keeps its own "
                         "unless you tick the box.")
                          .arg(QStringLiteral("- ") + offers.join(QStringLiteral("\n- "))),
                tr("Switch these on as the file has them"));
            if (answer == 0)
                return;
            // A plain yes (1) imports the studio without the file's switches; only the ticked box
            // (2) takes them along.
            takeMachine = answer == 2;
        }
        if (!db->importStudio(path, &why, takeMachine)) {
            warn(title, why);
            return;
        }
        // The restart is asked for only after a successful import, and the message names the file
        // without its folder.
        m_host.restartWithOptions(tr("The studio from %1 is ready.").arg(QFileInfo(path).fileName()));
    });

    QMenu *backups = menu->addMenu(tr("Backups"));
    backups->setObjectName(QStringLiteral("studioBackups"));
    backups->addAction(tr("Make a backup now"), this, [this, db] {
        QString why;
        if (db->backup(QStringLiteral("by-hand"), &why))
            m_host.showStatus(tr("The backup is made."), 5000);
        else
            warn(tr("Backups"), why);
    });
    backups->addAction(tr("Open the backups folder"), this, [db] {
        const QString folder = QDir(db->folder()).filePath(QStringLiteral("backups"));
        // The folder may not exist before the first backup; mkpath also succeeds when it is
        // already there.
        QDir().mkpath(folder);
        openAddress(QUrl::fromLocalFile(folder), nullptr);
    });
    // Read once while the menu is filled: a backup made from the entry above is not added to this
    // list.
    const QStringList names = db->backupNames();
    if (!names.isEmpty())
        backups->addSection(tr("Go back to"));
    for (const QString &name : names) {
        // Worked out once and kept with the entry, so the question and the final message name the
        // backup just as the menu did.
        const QString text = backupText(name);
        backups->addAction(text, this, [this, db, name, text] {
            if (!studioMayChange())
                return;
            // The backup is older than what is open now: both times are named.
            QString question = tr("Go back to the studio as it was on %1? The studio as it is now is kept in the "
                                  "backups.")
                                   .arg(text)
                + QStringLiteral("\n\n")
                + tr("The studio open now was last changed on %1.")
                      .arg(QLocale().toString(db->lastChanged(), QLocale::ShortFormat));
            const QStringList offers = db->backupOffers(name);
            // Used only where offers has something in it; an empty list would give a lone hyphen.
            const QString list = QStringLiteral("- ") + offers.join(QStringLiteral("\n- "));
            bool takeMachine = false;
            // A backup made on this computer gets no tick box: the question just names what comes
            // back, and takeMachine stays false. The choice is offered only for a backup from
            // elsewhere that would switch something on.
            if (offers.isEmpty() || db->backupIsOwn(name)) {
                if (!offers.isEmpty())
                    question += QStringLiteral("\n\n")
                        + tr("This computer's backup also brings back what it had switched on:\n%1").arg(list);
                if (!m_host.askQuestion(tr("Backups"), question))
                    return;
            } else {
                const int answer = askWithChoice(
                    tr("Backups"),
                    question + QStringLiteral("\n\n")
                        + tr("The backup was made on another computer and would also switch on:\n%1\nThis computer "
                             "keeps its own unless you tick the box.")
                              .arg(list),
                    tr("Switch these on as the backup has them"));
                if (answer == 0)
                    return;
                // As with the import, only the answer 2 lets the other computer's switches
                // through.
                takeMachine = answer == 2;
            }
            QString why;
            // The first change to the studio in this entry; after a failure the reason is shown
            // and there is no restart.
            if (!db->restoreBackup(name, &why, takeMachine)) {
                warn(tr("Backups"), why);
                return;
            }
            m_host.restartWithOptions(tr("The backup of %1 is ready.").arg(text));
        });
    }
}

// Carries out one text command, either a bare word such as "backup" or a word, a colon and an
// argument such as "save:News". Nothing is asked or shown from here, and an unknown command does
// nothing.
void ProfilesArea::profileCommand(const QString &command)
{
    Database &db = *m_services.database;
    const int colon = command.indexOf(QLatin1Char(':'));
    // Cut at the first colon only, so the argument may hold further colons. Without a colon it is
    // empty.
    const QString argument = colon < 0 ? QString() : command.mid(colon + 1);
    // The prefixes passed in include their colon, so "profile:" does not also catch
    // "profile-save:", and the order of the tests does not matter.
    const auto is = [&command](const char *prefix) { return command.startsWith(QLatin1String(prefix)); };
    QString why; // the database's reasons are not shown here
    if (is("save:")) {
        m_host.saveWorkspace(argument);
    } else if (is("delete:")) {
        m_host.deleteWorkspace(argument);
    } else if (is("apply:")) {
        // An unknown name gives an empty object, which is still passed on to restoreWorkspace.
        m_host.restoreWorkspace(m_host.loadWorkspaces().value(argument).toObject());
    } else if (command == QLatin1String("standard")) {
        m_host.applyStandardLayout();
    } else if (command == QLatin1String("standard-save")) {
        m_host.saveStandardLayout();
    } else if (command == QLatin1String("audio")) {
        m_host.applyAudioFocus();
    } else if (is("template:")) {
        bool ok = false;
        const int number = argument.toInt(&ok);
        // Without this test a text that is no number would count as 0 and add the first template.
        // "template:2" asks for the same one as the third menu entry, Sports, but no backup is
        // made first.
        if (ok)
            m_host.addSceneTemplate(number);
    } else if (is("profile-save:")) {
        // As in the menu, the name becomes the current profile only when the save has worked.
        if (db.saveProfile(argument, &why))
            db.setSetting(QStringLiteral("studio/profile"), argument);
    } else if (is("profile:")) {
        // The rule of studioMayChange without its message: while the studio is live, recording or
        // showing the output, the command is dropped. The host is not asked for a restart here, as
        // it is in the menu.
        if (m_host.studioIdle())
            db.openProfile(db.setting(QStringLiteral("studio/profile"), QString()).toString(), argument, &why);
    } else if (is("export:")) {
        // "export:" and "import:" are both 7 characters long, so the rest is the whole path, with
        // the colon of a Windows drive kept.
        db.exportStudio(command.mid(7), &why);
    } else if (is("import:")) {
        if (m_host.studioIdle())
            db.importStudio(command.mid(7), &why);
    } else if (command == QLatin1String("backup")) {
        db.backup(QStringLiteral("by-hand"), &why);
    } else if (is("restore:")) {
        if (m_host.studioIdle())
            db.restoreBackup(argument, &why);
    } else if (is("hide:")) {
        m_host.hideSection(argument);
    }
}

void addStudioFileCommands(UnattendedCommands &commands)
{
    commands.add({.option = QStringLiteral("workspace-test"),
                  .atMs = kWorkspaceTestMs,
                  .act = [](UnattendedRun &run, QString *) {
                      QWidget *window = run.window();
                      // Only direct children are searched, so the ProfilesArea must have been made
                      // with the window as its parent. The commands in the option's value are
                      // split at commas and run in order: "save:News,backup" is two commands, and
                      // no argument can hold a comma itself.
                      if (auto *profiles = window
                              ? window->findChild<ProfilesArea *>(QString(), Qt::FindDirectChildrenOnly)
                              : nullptr)
                          for (const QString &c : run.value(QStringLiteral("workspace-test")).split(QLatin1Char(',')))
                              profiles->profileCommand(c);
                      // Also the result when there is no window or no ProfilesArea in it; the
                      // commands are then skipped.
                      return true;
                  }});
}
