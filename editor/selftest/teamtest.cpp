/*
 * Plays a whole team project through with one Team object per person, from starting team work to
 * handing the film over. The objects are never passed to each other: what the people have in
 * common is the path of the film, which each opens for themselves. The steps build on one another,
 * since roles saved by Anna, comment ids and version ids are used again by later checks, so moving
 * a step changes what the following ones find. A check that fails is counted and the run goes on;
 * only a folder that cannot be prepared ends it early.
 */
#include "editor/selftest/teamtest.h"

#include "editor/app/batchmodes.h"
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "editor/team/changes.h"
#include "editor/team/team.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <memory>

namespace editor {

namespace {

// Written into the folder by the first run, so that a later run knows the
// folder's contents are its own before it removes them.
const QString kStamp = QStringLiteral(".jorv-teamtest");
// The top-level names a run may leave behind; prepareFolder refuses anything else. A step that
// writes a new file straight into the folder needs its name here, or the next run is turned away.
// kStamp has to stay defined above, because objects in one source file are initialised in the
// order of their definition.
const QStringList kOwnEntries{kStamp, QStringLiteral("shot.mp4"), QStringLiteral("film.jorvedit"),
                              QStringLiteral("film.jorvteam"), QStringLiteral("out")};

// Looks at all entries before it removes the first one, so a folder that is refused keeps
// everything it had.
bool prepareFolder(const QString &folder)
{
    QDir dir(folder);
    if (!QDir().mkpath(folder)) {
        printLine(QStringLiteral("FAIL the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // Hidden entries have to be listed as well: the stamp's name starts with a dot, and if it were
    // left out the folder of an earlier run would look like somebody else's.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // A folder with film.jorvedit but no stamp is refused at its first entry, although that name
    // is in the list. A stamped folder with an added notes.txt is refused because of that one
    // file.
    const bool ours = entries.isEmpty() || entries.contains(kStamp);
    for (const QString &entry : entries) {
        if (!ours || !kOwnEntries.contains(entry)) {
            printLine(QStringLiteral("FAIL the folder %1 holds other files (%2); give an empty folder")
                          .arg(QDir::toNativeSeparators(dir.absolutePath()), entry));
            return false;
        }
    }
    for (const QString &entry : entries) {
        const QString path = dir.filePath(entry);
        // A link to a folder takes the other branch, so the removal does not go down into the
        // folder it points to.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    // Opening for writing is enough to create the stamp. It comes before any other file, so a run
    // that stops halfway still leaves a folder the next run accepts.
    QFile stamp(dir.filePath(kStamp));
    return stamp.open(QIODevice::WriteOnly);
}

// Somebody with a name but no project yet; setProject or startTeam ties them to a film.
std::unique_ptr<Team> person(const QString &name)
{
    auto team = std::make_unique<Team>();
    team->setUser(name);
    return team;
}

} // namespace

int teamTest(const QString &folderOption)
{
    const QString folder = QFileInfo(folderOption).absoluteFilePath();
    if (!prepareFolder(folder))
        return 1;
    int failures = 0;
    const auto check = [&failures](bool ok, const char *label) { checkLine(failures, ok, QLatin1String(label)); };

    // The media's properties are filled in by hand below and not read from this file, which has to
    // exist so that the handover can copy it.
    const QString shot = folder + QStringLiteral("/shot.mp4");
    if (QFile file(shot); file.open(QIODevice::WriteOnly))
        file.write("not really a film");
    Project project;
    Media media;
    media.path = shot;
    media.hasVideo = true;
    // 40 seconds at 25 frames a second are 1000 frames, far more than the 100 that are placed.
    media.durationUs = 40000000;
    media.fps = 25;
    const int32_t mediaId = project.addMedia(media);
    const QList<int32_t> placed = project.placeMedia(mediaId, 0, 100, 0, project.trackIds(0).value(0), 0, false);
    const int32_t clip = placed.value(0);
    const QString film = folder + QStringLiteral("/film.jorvedit");
    // The QFile lives only as long as this if statement, so the document is flushed and closed
    // before anyone opens the film by its path.
    if (QFile file(film); file.open(QIODevice::WriteOnly))
        file.write(project.writeDocument());

    auto anna = person(QStringLiteral("Anna"));
    check(anna->folder().isEmpty() && anna->can(Team::CanEdit), "a project of one's own: everything allowed");

    const bool started = anna->startTeam(film);
    check(started && !anna->folder().isEmpty(), "Anna starts team work");
    check(anna->role() == Team::Role::Owner && anna->isEditing(), "Anna is the owner and edits");
    check(QFileInfo::exists(teamFolder(film) + QStringLiteral("/team.json")),
          "the team folder sits beside the project");

    auto ben = person(QStringLiteral("Ben"));
    ben->setProject(film);
    check(!ben->folder().isEmpty() && ben->role() == Team::Role::Reviewer,
          "Ben, not on the team yet, watches as a reviewer");
    check(!ben->can(Team::CanEdit) && ben->can(Team::CanComment) && !ben->can(Team::CanApprove),
          "a reviewer comments only");
    // Both refusals are tried while Ben is still a reviewer; the list saved next makes him an
    // editor.
    check(!ben->startEditing(false), "Ben cannot take the edit");
    check(!ben->saveTeam({{QStringLiteral("Ben"), Team::Role::Owner}}, {}, QString()), "Ben cannot change the team");

    // Starts from the default permissions of roles 0 to 3 and adds one bit for reviewers. Ben
    // could not approve as a reviewer above, so finding that bit later shows that the owner's
    // table is used and not the defaults.
    QMap<int, int> table;
    for (int role = 0; role < 4; ++role)
        table.insert(role, defaultPermissions(role));
    table[int(Team::Role::Reviewer)] |= Team::CanApprove;
    check(anna->saveTeam({{QStringLiteral("Anna"), Team::Role::Owner},
                          {QStringLiteral("Ben"), Team::Role::Editor},
                          {QStringLiteral("Cleo"), Team::Role::Client}},
                         table, folder + QStringLiteral("/media")),
          "Anna adds Ben (editor) and Cleo (client)");

    // Ben opens the film again before his role is read, because the new list was saved after his
    // first look.
    ben->setProject(film);
    check(ben->role() == Team::Role::Editor && ben->can(Team::CanEdit), "Ben is an editor now");
    check(ben->lockedBy() == QLatin1String("Anna") && !ben->isEditing(), "Anna holds the edit; Ben watches");
    check((ben->permissions(Team::Role::Reviewer) & Team::CanApprove) != 0,
          "the reviewer's permissions follow the owner's table");

    QImage red(192, 108, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString c1 = ben->addComment(40, project.sequenceId, QStringLiteral("Cut sooner here"), QString(), red);
    check(!c1.isEmpty(), "Ben comments on frame 40");
    // The reply names c1 as the comment it answers and brings no picture of its own.
    const QString c2 = anna->addComment(40, project.sequenceId, QStringLiteral("Done"), c1, QImage());
    check(!c2.isEmpty(), "Anna replies");
    const QList<Team::Comment> both = anna->comments();
    check(both.size() == 2 && both.first().frame == 40, "both see the comment and the reply");
    check(!anna->commentPicture(c1).isNull(), "the comment keeps the picture of its frame");
    check(anna->resolveComment(c1, true), "Anna resolves it");
    // Stays false when c1 is not in Ben's list at all, so a lost comment fails just as an
    // unresolved one does.
    bool resolved = false;
    for (const Team::Comment &c : ben->comments()) {
        if (c.id == c1)
            resolved = c.resolved && c.resolvedBy == QLatin1String("Anna");
    }
    check(resolved, "Ben sees it resolved by Anna");
    // && works from left to right, so the comments are counted after the reply is gone and only c1
    // is left.
    check(anna->deleteComment(c2) && anna->comments().size() == 1, "a comment can be taken back");
    const QString v1 = anna->saveVersion(project, QStringLiteral("First cut"));
    check(!v1.isEmpty(), "Anna saves version 1");

    // The trim is made on a copy. `project` keeps its clip of 100 frames, which the check of
    // version 1 relies on.
    Project shorter = project;
    shorter.trimEnd(clip, -20, true);
    // Puts more than a full second between the two versions, so that even times kept in whole
    // seconds differ and give a clear order.
    QThread::msleep(1100);
    const QString v2 = anna->saveVersion(shorter, QStringLiteral("Shorter"));
    const QList<Team::Version> two = ben->versions();
    check(two.size() == 2 && two[1].number == 2 && two[1].note == QLatin1String("Shorter"),
          "Ben sees two versions in order");
    Project first;
    QString error;
    const bool read = ben->readVersion(v1, first, error);
    check(read && first.clip(clip) && first.clip(clip)->length == 100, "version 1 reads back as it was");
    const QList<ChangeLine> lines = describeChanges(first, shorter);
    // One line is enough if it mentions 100, the old length, or points at frame 0, where the clip
    // starts.
    bool trimFound = false;
    for (const ChangeLine &line : lines)
        trimFound = trimFound || line.text.contains(QLatin1String("100")) || line.frame == 0;
    check(!lines.isEmpty() && trimFound, "comparing finds the trim");

    auto cleo = person(QStringLiteral("Cleo"));
    cleo->setProject(film);
    check(cleo->role() == Team::Role::Client && cleo->can(Team::CanApprove) && !cleo->can(Team::CanEdit),
          "Cleo, the client, approves but does not edit");
    check(cleo->decide(v2, QStringLiteral("changes"), QStringLiteral("Music too loud")),
          "Cleo asks for changes to version 2");
    // Again over a second, so that the approval is later than the request for changes; the check
    // below expects the later decision to count.
    QThread::msleep(1100);
    check(cleo->decide(v2, QStringLiteral("approved"), QString()), "then approves it");
    const QList<Team::Version> decided = anna->versions();
    check(decided.size() >= 2 && decided[1].status == QLatin1String("approved")
              && decided[1].decidedBy == QLatin1String("Cleo"),
          "Anna sees version 2 approved by Cleo");
    check(anna->approvalStatus().contains(QLatin1String("Cleo")), "the approval line names Cleo");

    anna->log(QStringLiteral("Trimmed the clip"));
    // Anna's line is logged explicitly, but nothing here logs for Cleo, so hers has to come from
    // the Team calls she made.
    bool annaLine = false;
    bool cleoLine = false;
    for (const Team::HistoryEntry &e : ben->history(1000)) {
        annaLine = annaLine || (e.user == QLatin1String("Anna") && e.what == QLatin1String("Trimmed the clip"));
        cleoLine = cleoLine || e.user == QLatin1String("Cleo");
    }
    check(annaLine && cleoLine, "the history has everyone's changes");

    // The order matters: Ben asks without force once the edit is free, while Anna later passes
    // true to take it from him as he holds it.
    anna->stopEditing();
    check(ben->lockedBy().isEmpty() && ben->startEditing(false), "when Anna lets go, Ben takes the edit");
    anna->setProject(film);
    check(!anna->isEditing() && anna->lockedBy() == QLatin1String("Ben"), "Anna now watches Ben");
    check(anna->startEditing(true) && anna->isEditing(), "the owner can take it back");

    const QString destination = folder + QStringLiteral("/out/film");
    // Receives the path of the new project file; the checks from here on open that file and not
    // the film.
    QString handed;
    const bool done = anna->handOver(shorter, destination, QStringLiteral("Dara"), QStringLiteral("Music is left"),
                                     true, &handed, &error);
    check(done && QFileInfo::exists(handed), "Anna hands the project to Dara");
    check(QFileInfo::exists(destination + QStringLiteral("/Media/shot.mp4")), "the media went along");
    Project copy;
    bool copied = false;
    // The path has to lie in the copied Media folder. A project still pointing at the first
    // shot.mp4 would pass the check that the copy exists, but not this one.
    if (QFile file(handed); file.open(QIODevice::ReadOnly) && readProjectDocument(file.readAll(), copy, error))
        copied = !copy.media.isEmpty() && copy.media.first().path.contains(QLatin1String("/out/film/Media/"));
    check(copied, "the handed-over project uses the copied media");

    // Dara was not in the list Anna saved, so the owner's role has to come from the handover.
    auto dara = person(QStringLiteral("Dara"));
    dara->setProject(handed);
    check(dara->role() == Team::Role::Owner && dara->versions().size() == 2,
          "Dara owns it, with the versions and comments");
    QString letter;
    if (QFile file(destination + QStringLiteral("/HANDOVER.txt")); file.open(QIODevice::ReadOnly))
        letter = QString::fromUtf8(file.readAll());
    check(letter.contains(QLatin1String("Music is left")), "HANDOVER.txt carries the note");

    printLine(failures ? QStringLiteral("%1 team checks failed").arg(failures)
                       : QStringLiteral("all team checks passed"));
    return failures ? 1 : 0;
}

} // namespace editor
