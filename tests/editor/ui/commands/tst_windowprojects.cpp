// Project handling of the window: files by kind, unreadable projects,
// missing media, recent files, title marks, the save question, sequences,
// and a team project's media kept to the team's folder however it comes in.
#include "tests/editor/ui/windowfixture.h"

#include "editor/model/document.h"
#include "editor/team/team.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/fileopens.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/teamfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// A fresh call gives an equal project each time, which fileKinds relies on when it compares a
// loaded project with a second oneClip(). The clip starts at frame 0 of V1 and is 100 long.
Project oneClip()
{
    Project p;
    const int32_t m = addFile(p, 300);
    put(p, m, V1, 0, 100);
    return p;
}

// A failed write only warns and the path still comes back, so the failure shows up at the caller's
// openProject. Returning the path lets a call stand inside an append or an assignment.
QString writeProject(const QString &path, const Project &p)
{
    QString why;
    if (!writeProjectFile(path, p, why))
        qWarning() << why;
    return path;
}

// The asker keeps the pointer and not a copy, so a test can refill its list between two commands.
// Each question takes the first answer off, and an empty list sets ok to false, which stands for a
// cancelled dialog.
void answerText(WindowFixture &f, QStringList *answers)
{
    f.context->registerTextAsker([answers](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
        *ok = !answers->isEmpty();
        return answers->isEmpty() ? QString() : answers->takeFirst();
    });
}

} // namespace

// Each test builds its own WindowFixture, and so its own window, folder and queued answers. A slot
// ending in _data fills the rows of the slot it is named after, and Qt Test runs that slot once
// per row.
class TstWindowProjects : public QObject
{
    Q_OBJECT
private slots:
    void newProjectSaysSo();
    void fileKinds_data();
    void fileKinds();
    void missingMedia();
    void recentFiles();
    void titleMarks();
    void saveQuestion_data();
    void saveQuestion();
    void sequences();
    void nesting();
    void teamMediaStayInTheTeamFolder_data();
    void teamMediaStayInTheTeamFolder();

private:
    // The one thing the tests keep between rows: the film in it is made by the first row that
    // needs it and copied by the later ones.
    QTemporaryDir m_films;
};

void TstWindowProjects::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("status");

    // The same valid bytes go under several names. cut.backup opens, so the content makes a
    // project whatever the suffix. The design suffixes are the exception: there the name decides,
    // and valid project bytes are refused.
    const QByteArray project = oneClip().writeDocument();
    QTest::newRow("project") << "cut.jorvedit" << project << true << "";
    QTest::newRow("project of another name") << "cut.backup" << project << true << "";
    QTest::newRow("unreadable project") << "broken.jorvedit" << QByteArray("{ not a project") << false
                                        << "The project could not be read.";
    // The length is given because the bytes start with a zero. Without it the constructor would
    // stop there and the file would be empty.
    QTest::newRow("foreign file") << "clip.mp4" << QByteArray("\x00\x01\x02", 3) << false
                                  << "clip.mp4 is not a JORV Editor project, and not a media file the editor can import.";
    QTest::newRow("not a scene") << "design.jvscene" << project << false
                                 << "design.jvscene: This is not an JORV scene (.jvscene).";
    QTest::newRow("not a design code") << "design.jvcode" << project << false
                                       << "design.jvcode: This is not an JORV design code (.jvcode).";
    QTest::newRow("text design without My designs")
        << "design.jvbps" << project << false << "design.jvbps: My designs are not available.";
    QTest::newRow("not an effect pack") << "design.jvpxf" << project << false
                                        << "design.jvpxf: This is not an JORV effect pack.";
}

void TstWindowProjects::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opened);
    QFETCH(QString, status);
    WindowFixture f;
    // Media without a clip makes this project differ from oneClip(), so the checks below can tell
    // a replaced project from a kept one.
    Project before;
    addFile(before, 10);
    f.w().undoArea()->commit(before, QStringLiteral("Before"));
    const QString path = f.dir.path() + QLatin1Char('/') + name;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes the buffered bytes out, so openProject reads the whole file.
    file.close();
    // One answer is queued for the message box that the unreadable and the foreign file raise.
    f.answers = {QMessageBox::Ok};
    QCOMPARE(f.w().filesArea()->openProject(path), opened);
    if (opened) {
        // Opening replaces the project and its history together: the step named Before is gone,
        // nothing can be undone, and the project counts as saved.
        QVERIFY(f.w().undoArea()->project() == oneClip());
        QCOMPARE(f.w().filesArea()->filePath(), path);
        QVERIFY(!f.w().undoArea()->isModified());
        QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
        return;
    }
    // The window keeps what it had.
    QVERIFY(f.w().undoArea()->project() == before);
    QVERIFY(f.w().filesArea()->filePath().isEmpty());
    QCOMPARE(f.w().bars()->statusText(), status);
    // Only design files are refused without a message box, in the status line.
    QCOMPARE(f.asked.isEmpty(), name.startsWith(QLatin1String("design.")));
}

void TstWindowProjects::missingMedia()
{
    WindowFixture f;
    Project p = oneClip();
    // The folder gone is not created, so the path leads nowhere. The project must open all the
    // same, with the status line naming the file.
    p.media.first().path = f.dir.path() + QStringLiteral("/gone/holiday.mp4");
    const QString path = writeProject(f.dir.path() + QStringLiteral("/p.jorvedit"), p);
    QVERIFY(f.w().filesArea()->openProject(path));
    QVERIFY2(f.w().bars()->statusText().contains(QLatin1String("holiday.mp4")), qPrintable(f.w().bars()->statusText()));
    QVERIFY(f.w().bars()->statusText().contains(QLatin1String("missing")));
}

// Twelve projects are opened in order and p5 once more. The list runs newest first and holds ten,
// so it ends as p5, p11, p10, p9, p8, p7, p6, p4, p3, p2, with p0 and p1 dropped.
void TstWindowProjects::recentFiles()
{
    WindowFixture f;
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths.append(writeProject(f.dir.path() + QStringLiteral("/p%1.jorvedit").arg(i), oneClip()));
    for (const QString &path : std::as_const(paths))
        QVERIFY(f.w().filesArea()->openProject(path));
    QVERIFY(f.w().filesArea()->openProject(paths.at(5)));
    const QStringList recent = f.w().editorSettings().value(QStringLiteral("recent")).toStringList();
    QCOMPARE(recent.size(), 10);
    QCOMPARE(recent.at(0), paths.at(5));
    QCOMPARE(recent.at(1), paths.at(11));
    // Opening a listed project again moves its entry to the front and leaves no second one behind.
    QCOMPARE(recent.count(paths.at(5)), 1);
    QVERIFY(!recent.contains(paths.at(0)));
    QCOMPARE(f.w().editorSettings().value(QStringLiteral("lastProjectFolder")).toString(), f.dir.path());
}

void TstWindowProjects::titleMarks()
{
    WindowFixture f;
    const QString path = writeProject(f.dir.path() + QStringLiteral("/Wedding.jorvedit"), oneClip());
    QVERIFY(f.w().filesArea()->openProject(path));
    QCOMPARE(f.w().windowTitle(), QStringLiteral("Wedding \u2014 JORV Editor"));
    // Any command that makes an undo step would do here; it puts the asterisk in the window title
    // and the bullet in the header.
    f.w().runCommand(QStringLiteral("videoTrack"));
    QCOMPARE(f.w().windowTitle(), QStringLiteral("Wedding * \u2014 JORV Editor"));
    QVERIFY(f.w().findChildren<QLabel *>().size() > 0);
    // The header label is found by its text among all labels of the window, so one match is
    // enough.
    bool headerMarked = false;
    for (QLabel *l : f.w().findChildren<QLabel *>())
        headerMarked = headerMarked || l->text() == QStringLiteral("Wedding \u2022");
    QVERIFY(headerMarked);
    QVERIFY(f.w().filesArea()->save());
    QCOMPARE(f.w().windowTitle(), QStringLiteral("Wedding \u2014 JORV Editor"));
    // Undoing steps back past the saved state, so the mark returns. The mark follows the
    // difference from what was saved, not whether there are steps left to undo.
    f.w().undoArea()->undo();
    QCOMPARE(f.w().windowTitle(), QStringLiteral("Wedding * \u2014 JORV Editor"));
}

// goesOn is what askSave returns, which tells its caller whether to carry on. Cancel is the row
// that stops it, and save the one that leaves a file.
void TstWindowProjects::saveQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("written");
    QTest::newRow("save") << int(QMessageBox::Save) << true << true;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
}

void TstWindowProjects::saveQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, written);
    WindowFixture f;
    QVERIFY(f.w().filesArea()->askSave()); // nothing unsaved: no question
    QVERIFY(f.asked.isEmpty());
    // The project has no file yet, so saving also has to ask for a path, which saveAnswer
    // supplies.
    f.w().undoArea()->commit(oneClip(), QStringLiteral("Edit"));
    f.answers = {answer};
    f.saveAnswer = f.dir.path() + QStringLiteral("/asked.jorvedit");
    QCOMPARE(f.w().filesArea()->askSave(), goesOn);
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.at(0).title, QStringLiteral("JORV Editor"));
    QCOMPARE(f.asked.at(0).text, QStringLiteral("Save the changes to this project?"));
    QCOMPARE(QFile::exists(f.saveAnswer), written);
    // After discard the project still counts as modified: askSave only gives leave to go on, and
    // dropping the changes is left to its caller.
    QCOMPARE(f.w().undoArea()->isModified(), !written);
}

void TstWindowProjects::sequences()
{
    WindowFixture f;
    QStringList names;
    answerText(f, &names);
    f.w().undoArea()->commit(oneClip(), QStringLiteral("Start"));
    // Kept so that the test can come back to the starting sequence, whose id stays valid while
    // others are added, renamed and deleted.
    const int32_t first = f.w().undoArea()->project().sequenceId;
    // The only sequence is the one refusal.
    f.w().sequencesArea()->deleteSequence();
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The only sequence cannot be deleted"));
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), 1);

    // The step count before the first change. The checks below are relative to it, so a command
    // that made two steps or none would fail.
    const int steps = f.w().undoArea()->history().undoCount();
    names = {QStringLiteral("Trailer")};
    f.w().sequencesArea()->newSequence();
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), 2);
    QCOMPARE(f.w().undoArea()->project().sequenceName, QStringLiteral("Trailer"));
    // The project's clips are those of the open sequence. The new one is open and empty, while the
    // clip of the first is still there, as reopening it below shows.
    QVERIFY(f.w().undoArea()->project().clips.isEmpty());
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    // Cancelled: nothing.
    f.w().sequencesArea()->newSequence();
    // The asker took Trailer off the list for the first sequence, so this time it found the list
    // empty and answered with ok false.
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), 2);

    // A double-click on the sequence's tab renames it.
    names = {QStringLiteral("Teaser")};
    // The signal is emitted directly, which spares working out where the tab lies on screen. The
    // new name comes through the same text asker.
    emit f.w().bars()->sequenceTabs()->tabBarDoubleClicked(f.w().bars()->sequenceTabs()->currentIndex());
    QCOMPARE(f.w().undoArea()->project().sequenceName, QStringLiteral("Teaser"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 2);

    f.w().sequencesArea()->openSequence(first, 0);
    QCOMPARE(f.w().undoArea()->project().sequenceId, first);
    QCOMPARE(f.w().undoArea()->project().clips.size(), 1);
    // With two sequences in the project, entry 1 of the list is the renamed one.
    f.w().sequencesArea()->openSequenceAt(f.w().undoArea()->project().sequenceList().at(1).id, 5);
    QCOMPARE(f.w().undoArea()->project().sequenceName, QStringLiteral("Teaser"));

    // Deleting asks first. No must leave both sequences, and Yes then removes the open one and
    // goes back to the first.
    f.answers = {QMessageBox::No};
    f.w().runCommand(QStringLiteral("deleteSequence"));
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), 2);
    f.answers = {QMessageBox::Yes};
    f.w().sequencesArea()->deleteSequence();
    QCOMPARE(f.asked.constLast().title, QStringLiteral("Delete sequence"));
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), 1);
    QCOMPARE(f.w().undoArea()->project().sequenceId, first);
    QString why;
    // Guards against clips or media left behind that still refer to the deleted sequence.
    QVERIFY2(f.w().undoArea()->project().checkConsistency(&why), qPrintable(why));
    // The deletion is an ordinary step, so undo brings the sequence back.
    f.w().undoArea()->undo();
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), 2);
}

void TstWindowProjects::nesting()
{
    WindowFixture f;
    QStringList names;
    answerText(f, &names);
    f.w().undoArea()->commit(oneClip(), QStringLiteral("Start"));
    // Nothing is selected yet, so the command gives a hint in the status line and does not ask for
    // a name.
    f.w().sequencesArea()->nestIntoNewSequence();
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Select the clips to nest"));
    const int32_t clip = f.w().undoArea()->project().clips.first().id;
    f.w().panels()->timeline()->setSelection({clip});
    names = {QStringLiteral("Inner")};
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().runCommand(QStringLiteral("nest"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), 2);
    // The selected clip has left the open sequence. One new clip stands in its place, and its
    // media is no file but has the generator "sequence" and the id of the inner sequence.
    QVERIFY(!f.w().undoArea()->project().clip(clip));
    QCOMPARE(f.w().undoArea()->project().clips.size(), 1);
    const Media *nested = f.w().undoArea()->project().mediaById(f.w().undoArea()->project().clips.first().media);
    QVERIFY(nested && nested->generator == QLatin1String("sequence"));
    QCOMPARE(f.w().undoArea()->project().sequenceNameOf(nested->sequence), QStringLiteral("Inner"));
    // A sequence is never placed inside itself.
    const int32_t open = f.w().undoArea()->project().sequenceId;
    // Works on a copy and commits it, since the project changes through the undo area.
    // sequenceMedia gives the id of the media that stands for the open sequence, which is what
    // placeMedia needs to try the forbidden nesting.
    const int32_t selfMedia = [&] {
        Project copy = f.w().undoArea()->project();
        const int32_t id = copy.sequenceMedia(open);
        f.w().undoArea()->commit(copy, QStringLiteral("Media"));
        return id;
    }();
    // Counted after the commit above, which is a step itself, so that the comparison below is
    // about placeMedia alone.
    const int before = f.w().undoArea()->history().undoCount();
    f.w().mediaArea()->placeMedia(selfMedia, 0, V1);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("A sequence cannot be put inside itself"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), before);
}

// New project starts afresh once the changes are let go, and says so even
// when the project was new already.
void TstWindowProjects::newProjectSaysSo()
{
    WindowFixture f;
    Project p;
    put(p, addFile(p, 100), V1, 0, 50);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    // A single answer serves both runs of the command: the second run finds nothing unsaved and
    // must not ask.
    f.answers = {int(QMessageBox::Discard)};
    f.w().runCommand(QStringLiteral("newProject"));
    QVERIFY(f.w().undoArea()->project().clips.isEmpty());
    QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("A new, empty project"));
    // Clears the line so that the second check sees a new message and not the one left from the
    // first run.
    f.w().bars()->showStatus(QString());
    f.w().runCommand(QStringLiteral("newProject"));
    QCOMPARE(f.asked.size(), 1); // nothing to lose the second time: no question
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("A new, empty project"));
}

// Four ways times four kinds of path, plus the packed hand-over, make 17 rows. <outside> and
// <media> are placeholders that the test fills in, because each row's folders exist only once its
// fixture does.
void TstWindowProjects::teamMediaStayInTheTeamFolder_data()
{
    // The way the team project comes in, and the second film it names beside
    // the team's own media/good.mp4 (which every way opens).
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("outside");
    for (const char *way : {"command line", "recent", "open", "received hand-over"}) {
        QTest::addRow("%s, absolute path outside", way) << way << "<outside>/secret.mp4" << true;
        // Relative names start from the media folder: from shared/media two steps up leave shared,
        // and outside/secret.mp4 lies beside it.
        QTest::addRow("%s, ../ out of the folder", way) << way << "../../outside/secret.mp4" << true;
        // The link's own path lies within the media folder, and only its target is outside. A
        // check of the path's text alone would let it through.
        QTest::addRow("%s, a link leading out", way) << way << "<media>/link.mp4" << true;
        QTest::addRow("%s, a film of the folder", way) << way << "other.mp4" << false;
    }
    // Packed with its media, the hand-over's Media folder is the team's.
    QTest::newRow("received hand-over with its media") << "received hand-over with its media"
                                                       << "<media>/other.mp4" << false;
}

// A member's team project names its media as that member wrote them: however
// the project is opened, a film outside the team's media folder is never
// opened, and the window says which it left out; a film of the folder opens.
void TstWindowProjects::teamMediaStayInTheTeamFolder()
{
    QFETCH(QString, way);
    QFETCH(QString, named);
    QFETCH(bool, outside);
    // Making a video is slow next to copying one, so only the first row does it and the other rows
    // find the file there.
    if (!QFileInfo::exists(m_films.filePath(QStringLiteral("good.mp4")))) {
        VideoSpec spec;
        QString why;
        QVERIFY2(makeVideo(m_films.filePath(QStringLiteral("good.mp4")), spec, &why), qPrintable(why));
    }
    WindowFixture f;
    // shared/film.jorvedit with its team, whose media folder is shared/media;
    // outside/secret.mp4 beside the shared folder.
    const QString shared = f.dir.subdir(QStringLiteral("shared"));
    const QString media = f.dir.subdir(QStringLiteral("shared/media"));
    const QString secret = f.dir.subdir(QStringLiteral("outside")) + QStringLiteral("/secret.mp4");
    // All three are copies of one working film. The outside one would play if it were opened, so a
    // count of zero for it means a refusal and not a bad file.
    for (const QString &copy : QStringList{media + QStringLiteral("/good.mp4"), media + QStringLiteral("/other.mp4"), secret})
        QVERIFY(QFile::copy(m_films.filePath(QStringLiteral("good.mp4")), copy));
    QVERIFY(QFile::link(secret, media + QStringLiteral("/link.mp4")));

    Project p = filmProject(media + QStringLiteral("/good.mp4"), QSize(320, 240), 25, false);
    // The second film is the first one's media with another path, placed on V2 from frame 0. Both
    // clips lie under the same picture, so showing it calls for both files.
    Media second = p.media.first();
    // replace changes the string in place, so it works on a copy: the row's own text is needed
    // again at the end for the file name.
    second.path = QString(named)
                      .replace(QStringLiteral("<outside>"), QFileInfo(secret).absolutePath())
                      .replace(QStringLiteral("<media>"), media);
    put(p, p.addMedia(second), V2, 0, 25);
    const QJsonObject team{{QStringLiteral("members"),
                            QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Aram")},
                                                   {QStringLiteral("role"), QStringLiteral("owner")}}}},
                           {QStringLiteral("mediaRoot"), QStringLiteral("media")}};
    const QString film = shared + QStringLiteral("/film.jorvedit");
    const bool packed = way == QLatin1String("received hand-over with its media");
    if (way.startsWith(QLatin1String("received hand-over"))) {
        // Aram's team project elsewhere, handed over without its media by his own editor's team.
        const QString his = f.dir.subdir(QStringLiteral("aram")) + QStringLiteral("/film.jorvedit");
        writeProject(his, p);
        QVERIFY(writeTeamJson(teamFolderOf(his) + QStringLiteral("/team.json"), team));
        Team giver;
        giver.setUser(QStringLiteral("Aram"));
        giver.setProject(his);
        QString written;
        QString why;
        QVERIFY2(giver.handOver(p, shared, QStringLiteral("Lilit"), QString(), packed, &written, &why), qPrintable(why));
        // The handed copy lands in the shared folder under the same file name, so every way from
        // here on opens the same path.
        QCOMPARE(written, film);
        giver.setProject(QString());
    } else {
        writeProject(film, p);
        QVERIFY(writeTeamJson(teamFolderOf(film) + QStringLiteral("/team.json"), team));
    }

    // A packed hand-over carries its own copies in shared/Media, so those are the files to watch,
    // not the ones in shared/media.
    const QString films = packed ? shared + QStringLiteral("/Media") : media;
    // The watchers start before the window opens the project, so an early read is counted too. For
    // the outside rows the watch is on the target file itself, whether it is reached by an
    // absolute path, by ../ or through the link.
    FileOpens good(films + QStringLiteral("/good.mp4"));
    FileOpens tested(outside ? secret : films + QStringLiteral("/other.mp4"));
    // A watcher that failed to start would count zero, and the outside rows would then pass
    // without proving anything.
    QVERIFY(good.isWatching() && tested.isWatching());
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    if (way == QLatin1String("command line")) {
        // As the start-up opens the files it is given.
        QVERIFY(f.w().mediaArea()->openFileArguments({film}));
    } else if (way == QLatin1String("recent")) {
        // The entry is put into the settings directly. The menu is filled as it is about to show,
        // so the signal has to come before its first action is taken.
        f.w().editorSettings().setValue(QStringLiteral("recent"), QStringList{film});
        QMenu *recent = f.w().findChild<QMenu *>(QStringLiteral("recentProjects"));
        QVERIFY(recent);
        emit recent->aboutToShow();
        QVERIFY(!recent->actions().isEmpty());
        recent->actions().constFirst()->trigger();
    } else {
        // Both hand-over ways come through here too: once handed over, the project is opened like
        // any other file.
        f.context->registerOpenFilesChooser(
            [film](QWidget *, const QString &, const QString &, const QString &, bool) { return QStringList{film}; });
        f.w().runCommand(QStringLiteral("open"));
    }
    QCOMPARE(f.w().filesArea()->filePath(), film);

    // The team's own film is read for the picture; by then the other one would have been too.
    QVERIFY2(QTest::qWaitFor([&] { return good.count() > 0; }, boundUnderLoad(20000)), "the team's film was never read");
    if (outside) {
        // That a file is not opened cannot be waited for. The team's film has been read by now,
        // and the extra 300 ms leave room for a late read of the other one.
        QTest::qWait(300);
        QCOMPARE(tested.count(), 0);
    } else {
        QVERIFY2(QTest::qWaitFor([&] { return tested.count() > 0; }, boundUnderLoad(20000)),
                 "the folder's film was never read");
    }
    const QString told = f.w().bars()->statusText();
    const QString name = QFileInfo(named).fileName();
    // Compares both ways round: the notice must appear when a film is left out and must stay away
    // when nothing was.
    QVERIFY2(told.contains(QStringLiteral("not opened")) == outside, qPrintable(told));
    // The notice names the film as the project wrote it, link.mp4 in the link rows, and the folder
    // with the platform's separators, hence the conversion.
    if (outside)
        QVERIFY2(told.contains(name) && told.contains(QDir::toNativeSeparators(media)), qPrintable(told));
}

// The tests need widgets and so the application object this macro makes. The .moc include below it
// is there because a class with Q_OBJECT is declared in a source file, and it must come after that
// class.
QTEST_MAIN(TstWindowProjects)
#include "tst_windowprojects.moc"
