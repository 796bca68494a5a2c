/*
 * Ties shared team work to the editor window: who may change or write the project, how saves by
 * others come in, and how the project is handed over. Reads go to the undo and files services,
 * while notices, questions and the playhead go through the host's callbacks. connectTeam routes
 * the team's signals here, so another member's save either reloads the project or, with unsaved
 * work in the window, only gives a notice. Two flags carry state between calls: mayWriteProject
 * sets m_saving before a write and followProject uses it up afterwards, and m_reloading is up
 * while loadSavedProject swaps the project in.
 */
#include "editor/ui/team/teamarea.h"

#include "common/boundedread.h"
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"
#include "editor/team/team.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/progresscallbacks.h"
#include "editor/ui/shell/undoarea.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>

#include <algorithm>

namespace editor {

// The clock is set before the name, so the team already runs on the window's clock when setUser is
// called. No signal is connected here; that waits for connectTeam.
TeamArea::TeamArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    m_team = new Team(m_services.window);
    if (m_services.context && m_services.context->windowClock())
        m_team->setClock(m_services.context->windowClock());
    // An earlier version stored the login with the machine's name, which no
    // member list holds: that name gives way to the login again.
    const QString stored = m_services.settings->value(QStringLiteral("team/name")).toString();
    // With the login "ann" on the machine "desk", a stored "ann@desk" is skipped and the team
    // keeps the name it started with. Any other stored value is passed on, an empty one included.
    if (stored != Team::defaultUserName() + QLatin1Char('@') + QHostInfo::localHostName())
        m_team->setUser(stored);
}

// A reference into the undo area, not a copy: each call sees the edit as it stands, also after a
// reload has replaced it.
const Project &TeamArea::project() const
{
    return m_services.undo->project();
}

void TeamArea::connectTeam()
{
    connect(m_team, &Team::changed, this, &TeamArea::teamChanged);
    // The bar's keys leave the notice little room: the name goes first, the reason on hovering.
    connect(m_team, &Team::refused, this, [this](const QString &file, const QString &why) {
        // showShortStatus is the optional callback of the host, so it is tested before each use;
        // showStatus is called without a test and must be set.
        if (m_host.showShortStatus)
            m_host.showShortStatus(tr("Left alone: %1").arg(QFileInfo(file).fileName()), why);
        else
            m_host.showStatus(why);
    });
    // A save of someone else's reaches this window as the new edit; the window's own saves do not.
    connect(m_team, &Team::projectSaved, this, [this](const QString &by) {
        const QString who = by.isEmpty() ? tr("Someone else") : by;
        // reloadTeamProject makes the same test and would just return false; testing here as well
        // is what lets the user be told why the new edit did not appear.
        if (!m_services.undo->isModified()) {
            reloadTeamProject(tr("%1 saved the project; you see the new edit").arg(who));
            return;
        }
        // Unsaved work here is kept, and the user learns that the file moved on under it: no save writes over it.
        m_host.showStatus(tr("%1 saved the project; your unsaved changes stay here. Save as keeps them in "
                             "another file")
                              .arg(who));
    });
}

// Asked before a step changes the edit. Every refusal gives projectChanged to the host and returns
// false. Without a team folder, or with the lock held, mayEdit has the last word and fills in the
// reason; without a team object the answer is yes.
bool TeamArea::canEdit()
{
    QString why;
    // A lock another editor took over ends editing here before the step lands;
    // its notice says so, and no refusal after it takes its place.
    if (m_team && m_team->isEditing() && !m_team->confirmLock()) {
        m_host.projectChanged();
        return false;
    }
    // The order of the reasons matters: the role is tested before the holder, so a member who may
    // only comment is not told to press Edit or take over, which the role would not allow.
    if (m_team && !m_team->folder().isEmpty() && !m_team->holdsLock()) {
        const QString holder = m_team->lockedBy();
        if (!m_team->can(Team::kChangeEdit))
            why = tr("Your role (%1) watches and comments; it does not change the edit")
                      .arg(Team::roleName(m_team->role()));
        else if (holder.isEmpty())
            why = tr("Press Edit in the Review panel to change this team project");
        else if (const QString silent = m_team->silentHolder(holder); !silent.isEmpty())
            why = tr("%1. Take over in the Review panel to change this project").arg(silent);
        else
            why = tr("%1 is editing this project. Take over in the Review panel to change it").arg(holder);
        // The bar's keys leave the notice little room: the Review panel, where the take-over key is,
        // shows the refusal whole in its own line.
        if (!holder.isEmpty() && m_team->can(Team::kChangeEdit) && m_host.showShortStatus) {
            // This branch returns by itself: falling through to the common ending would put the
            // long text in the place of the short one.
            m_host.showShortStatus(tr("%1 is editing").arg(holder), why);
            m_host.projectChanged();
            return false;
        }
    } else if (!m_team || m_team->mayEdit(&why)) {
        return true;
    }
    m_host.showStatus(why);
    m_host.projectChanged();
    return false;
}

// Must be asked right before a write of the project. The yes is remembered in m_saving, which is
// how followProject tells this window's save from other moments when the title goes clean; a
// refusal clears it, so an earlier yes cannot linger.
bool TeamArea::mayWriteProject(const QString &path)
{
    if (!m_team)
        return true;
    const QString why = m_team->writeRefusal(path);
    m_saving = why.isEmpty();
    if (m_saving)
        return true;
    m_host.showStatus(why);
    return false;
}

bool TeamArea::hasTeam() const
{
    return m_team && m_team->isOn();
}

QString TeamArea::teamUser() const
{
    return hasTeam() ? m_team->user() : QString();
}

// What is stored and returned is the name read back from the team, not the argument, so the
// settings and the caller hold what the team really uses.
QString TeamArea::setTeamUser(const QString &name)
{
    if (!hasTeam())
        return QString();
    m_team->setUser(name);
    m_services.settings->setValue(QStringLiteral("team/name"), m_team->user());
    return m_team->user();
}

// The team folder is made beside the project file, so the project must have a path and be saved
// first. A save that is called off or fails ends the start with nothing made.
void TeamArea::startTeamWork()
{
    if (m_services.files->filePath().isEmpty() && !m_services.files->saveAs())
        return;
    if (m_services.undo->isModified() && !m_services.files->save())
        return;
    if (m_team->startTeam(m_services.files->filePath()))
        m_host.showStatus(
            tr("Team work started: you are the owner. Others join by opening this project from the shared folder."));
    else
        m_host.ask(tr("Team work"), tr("The team folder could not be made beside the project."), QMessageBox::Ok,
                   QMessageBox::Ok);
}

void TeamArea::takeEditing(bool force)
{
    // Editing goes on from the saved project: a save of another's this window never read comes first.
    QString kept;
    if (m_team->unreadSave() && !takeTheirVersion(&kept))
        return;
    if (!m_team->startEditing(force)) {
        // A false from startEditing is not always final: while isTaking holds, the attempt goes on
        // and the user is told so. Otherwise nothing is added here.
        if (m_team->isTaking())
            m_host.showStatus(tr("Someone else is taking over editing this moment; trying again for a few seconds"));
        return;
    }
    m_host.showStatus(kept.isEmpty() ? tr("You are editing; the others see your saves")
                                     : tr("You are editing the saved project; your changes are kept in %1")
                                           .arg(QDir::toNativeSeparators(kept)));
}

// True only when the saved project was loaded; kept is filled only when there were unsaved changes
// to put aside. takeEditing asks for the lock only after a true.
bool TeamArea::takeTheirVersion(QString *kept)
{
    if (m_services.undo->isModified()) {
        const int answer = m_host.ask(
            tr("Load the saved project"),
            tr("Someone else saved the project since you read it. Load the saved project? Your changes are kept in "
               "a file of their own beside it. Save lets you save them as another file instead."),
            QMessageBox::Yes | QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Yes);
        // Save gives false even when the file was written, so the taking of the lock ends here and
        // the saved project is not loaded over the window.
        if (answer == QMessageBox::Save) {
            m_services.files->saveAs();
            return false;
        }
        if (answer != QMessageBox::Yes)
            return false;
        *kept = keepOwnChanges();
        // The copy must exist before the load, because loading replaces the only other place these
        // changes are held.
        if (kept->isEmpty()) {
            m_host.showStatus(tr("Your changes could not be kept in a file of their own; nothing was loaded"));
            return false;
        }
    }
    // Calls loadSavedProject directly: the window may still count as modified after the copy, and
    // reloadTeamProject would refuse that.
    return loadSavedProject(tr("The saved project is loaded"));
}

// Returns the path written, or an empty string after 99 failed names. The time goes down to the
// minute only, so a second copy within the same minute needs the number.
QString TeamArea::keepOwnChanges()
{
    const QFileInfo file(m_services.files->filePath());
    const QString stem = file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(" (")
        + teamFileName(m_team->user()) + QLatin1Char(' ')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmm"));
    const QByteArray document = project().writeDocument();
    // A name nobody has taken: another member's file is never written over.
    for (int n = 1; n < 100; ++n) {
        // The stem leaves its bracket open and the ending closes it: n = 1 adds ")", n = 2 adds "
        // 2)", each followed by the extension.
        const QString name = stem + (n > 1 ? QStringLiteral(" %1)").arg(n) : QStringLiteral(")")) + QStringLiteral(".jorvedit");
        if (createFolderFile(name, document))
            return name;
    }
    return {};
}

// Saving comes before stopEditing, while the lock is still held, and a failed save keeps the lock.
// Answering No lets go all the same, with the changes left unsaved in the window.
void TeamArea::letOthersEdit()
{
    if (m_services.undo->isModified()) {
        const int answer = m_host.ask(tr("Let others edit"), tr("Save your changes first?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer == QMessageBox::Yes && !m_services.files->save())
            return;
    }
    m_team->stopEditing();
    m_host.showStatus(tr("You let go of editing; someone else can take over"));
}

bool TeamArea::reloadTeamProject(const QString &notice)
{
    if (m_services.undo->isModified())
        return false;
    return loadSavedProject(notice);
}

// Reads into a project of its own, so a file that is missing, too large or unreadable leaves the
// window as it was. It does not look for unsaved changes: the callers must have dealt with them.
bool TeamArea::loadSavedProject(const QString &notice)
{
    if (m_services.files->filePath().isEmpty())
        return false;
    // The bytes read are the ones judged: a save landing meanwhile is another's still.
    QByteArray bytes;
    Project read;
    QString why;
    if (!readRegularFile(m_services.files->filePath(), MaxProjectDocumentBytes, &bytes)
        || !readProjectDocument(bytes, read, why))
        return false;
    // The media another member's save names stay within the team's media folder.
    const QString keptOut = m_team->keptOutNotice(m_team->keepToMediaRoot(read, &project()));
    // Opens the sequence that was showing, before endFrame is asked for, so the playhead is
    // limited by that sequence.
    read.openSequence(project().sequenceId);
    // The playhead is read before the swap and kept within the new edit: at 500 with an end frame
    // of 300 it goes to 300, at 200 it stays. The later max keeps it from going below 0.
    const qint64 at = std::min<qint64>(m_host.playhead(), read.endFrame());
    m_reloading = true;
    m_services.files->replaceProject(read, m_services.files->filePath());
    m_reloading = false;
    // Reports the bytes from the disk, not the project written out again, which could differ once
    // its media were restricted. It comes after the swap, so a failed load never counts as read.
    m_team->projectRead(bytes);
    m_host.seek(std::max<qint64>(0, at));
    m_host.setPlayhead(std::max<qint64>(0, at));
    m_host.showStatus(keptOut.isEmpty() ? notice : notice + QStringLiteral(". ") + keptOut);
    return true;
}

// Keeps the team on the file the window has open. The same path, or none on both sides, may mean a
// save just ended; a different path moves the team to that project.
void TeamArea::followProject()
{
    const QString path = m_services.files->filePath();
    if (path.isEmpty() ? m_team->projectPath().isEmpty()
                       : QFileInfo(path).absoluteFilePath() == m_team->projectPath()) {
        // Only a write of this window's is its own save: the title goes clean at other times too.
        if (!m_reloading && std::exchange(m_saving, false)) {
            // Reached once for each permitted write, since the exchange has already cleared
            // m_saving. During a reload the test stops at m_reloading and leaves m_saving
            // untouched.
            m_team->setLastOwnSave(QDateTime::currentDateTimeUtc());
            // The file holds this window's work only when it says what the window holds.
            const QByteArray document = project().writeDocument();
            // Another member's save may have landed since this window's write. Then the bytes
            // differ, projectRead is not called, and that save is not passed off as read.
            QByteArray onDisk;
            if (readRegularFile(path, MaxProjectDocumentBytes, &onDisk) && onDisk == document)
                m_team->projectRead(document);
        }
    } else {
        m_team->setProject(path);
    }
}

void TeamArea::teamChanged()
{
    if (const QString by = m_team->takeLostNotice(); !by.isEmpty())
        m_host.showStatus(m_services.undo->isModified()
                              ? tr("%1 took over editing; your unsaved changes stay here. Save as keeps them in "
                                   "another file")
                                    .arg(by)
                              : tr("%1 took over editing; you now watch this project").arg(by));
    if (m_team->takeReclaimedNotice())
        m_host.showStatus(tr("You edit again: the editing lock your editor left when it stopped unexpectedly is yours"));
    // An empty name is not stored, so it cannot wipe the one kept from an earlier session.
    if (!m_team->user().isEmpty())
        m_services.settings->setValue(QStringLiteral("team/name"), m_team->user());
    // Read-only follows the role alone. A member who may edit but lacks the lock is not shut out
    // here; canEdit refuses the step and says how to take over.
    m_host.setReadOnly(!m_team->folder().isEmpty() && !m_team->can(Team::kChangeEdit));
    showCommentMarks();
}

void TeamArea::showCommentMarks()
{
    QList<TimelineWidget::CommentMark> marks;
    if (!m_team->folder().isEmpty()) {
        const QList<Team::Comment> comments = m_team->comments();
        for (const Team::Comment &c : comments) {
            // Replies carry a parent and get no mark of their own, so a thread shows once, at its
            // first comment's frame. Comments on other sequences are left out.
            if (c.parent.isEmpty() && c.sequence == project().sequenceId)
                marks.append({c.id, c.frame, c.resolved});
        }
    }
    // Called with an empty list too, which takes old marks away when the project has no team
    // folder.
    m_host.setCommentMarks(marks);
}

// Every question comes before the work starts, so backing out of the folder, the name or the note
// leaves nothing written. Without a team folder there are no roles to test and anyone may hand
// over.
void TeamArea::handOver()
{
    if (!m_team->folder().isEmpty() && !m_team->can(Team::kManageTeam)) {
        m_host.showStatus(tr("Only the owner hands the project over"));
        return;
    }
    const QString caption = tr("Hand the project over: the folder for it");
    const QString folder = m_services.context->folderChooser()
        ? m_services.context->folderChooser()(m_services.window, caption)
        : QFileDialog::getExistingDirectory(m_services.window, caption, QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    bool ok = false;
    const QString recipient =
        m_host.askText(tr("Hand the project over"), tr("Who carries on with it?"), QString(), &ok).trimmed();
    // The name is trimmed, so one of spaces only counts as empty and ends the handover; the note
    // may be empty.
    if (!ok || recipient.isEmpty())
        return;
    const QString note =
        m_host.askText(tr("Hand the project over"), tr("A note: what is done, what is left"), QString(), &ok);
    if (!ok)
        return;
    const bool copyMedia =
        m_host.ask(tr("Hand the project over"), tr("Copy the media files too, so the project opens anywhere?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
    m_host.stopPlayback();
    const QString name = m_services.files->filePath().isEmpty()
        ? QCoreApplication::translate("editor::Team", "Project")
        : QFileInfo(m_services.files->filePath()).completeBaseName();
    const QString destination = folder + QLatin1Char('/') + name;
    // At least 1 as the maximum: with no media the range would be 0 to 0, which Qt shows as a busy
    // bar without progress.
    QProgressDialog progress(tr("Handing the project over..."), tr("Stop"), 0,
                             std::max<int>(1, int(project().media.size())), m_services.window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QString written;
    QString why;
    // The call runs to its end before returning, so the lambda and the out parameters may refer to
    // locals. The lambda's result goes back to the team after each step, which is how Stop reaches
    // the copying.
    const bool done = m_team->handOver(project(), destination, recipient, note, copyMedia, &written, &why,
                                       [&progress](int step, int) { return progressGoesOn(&progress, step); });
    progress.close();
    if (done)
        m_host.showStatus(tr("The project is ready for %1 in %2, with HANDOVER.txt saying what is open.")
                              .arg(recipient, QDir::toNativeSeparators(destination)));
    else
        m_host.ask(tr("Hand the project over"), why, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace editor
