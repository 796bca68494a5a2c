// The team model on real team folders: names, roles and permissions, the
// editing lock and its take-over, the folder watch and the history log.
#include "editor/model/project.h"
#include "editor/team/team.h"
#include "tests/support/fileopens.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QSet>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace editor;
using namespace testsupport;

namespace {

// What another editor's guard holds while it takes the lock: its session.
const QByteArray kOtherSession = "0123456789abcdef0123456789abcdef";

// Reads the lock straight from disk rather than through a Team, so a test can compare what an
// editor believes with what the file says. A lock without a user gives an empty string.
QString lockUser(const QString &folder)
{
    return Team::readJsonFile(folder + QStringLiteral("/lock.json")).value(QStringLiteral("user")).toString();
}

// Keeps only the texts of the newest 100 entries at most, so tests can look for one line or count
// them without caring about times and names.
QStringList whats(const Team &team)
{
    QStringList list;
    for (const Team::HistoryEntry &e : team.history(100))
        list.append(e.what);
    return list;
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, if there is one, to fill its table. The tests share no members, and those that need a
// team build it in a TempDataDir of their own. The environment is shared by the whole process, so
// a test that changes a variable also puts it back or unsets it at its end.
class TstTeam : public QObject
{
    Q_OBJECT
private slots:
    void folderOfAProject_data();
    void folderOfAProject();
    void safeNames_data();
    void safeNames();
    void userFromTheEnvironment();
    void setUserTrimsAndSignalsChanges();
    void unboundGrantsEverything();
    void rolesAndPermissions_data();
    void rolesAndPermissions();
    void lockInForce_data();
    void lockInForce();
    void startEditingAgainstAnotherLock_data();
    void startEditingAgainstAnotherLock();
    void aTakenOverLockIsNeverRewritten();
    void aLockHoldsWhileItsBeatsChange_data();
    void aLockHoldsWhileItsBeatsChange();
    void twoEditorsOfOneNameNeverBothEdit();
    void aGuardOfAnotherTakerKeepsOut();
    void aGuardGivesWayWithinItsBound_data();
    void aGuardGivesWayWithinItsBound();
    void aLockLeftByACrashIsTakenBack_data();
    void aLockLeftByACrashIsTakenBack();
    void startTeamMakesTheFolder();
    void saveTeamKeepsTheOwnerWhole();
    void aSaveNeverReadIsNotWrittenOver_data();
    void aSaveNeverReadIsNotWrittenOver();
    void sharedWritesLoseNoEntry();
    void mediaStayWithTheTeam_data();
    void mediaStayWithTheTeam();
    void cloudKinds_data();
    void cloudKinds();
    void historyLinesAreWholeAndMerged();
};

// Only the last suffix is exchanged: my.cut.jorvedit keeps its inner dot and gives
// my.cut.jorvteam, so two projects that differ before the last dot never share a folder.
void TstTeam::folderOfAProject_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "/work/film.jorvedit"
                           << "/work/film.jorvteam";
    QTest::newRow("dots in the name") << "/work/my.cut.jorvedit"
                                      << "/work/my.cut.jorvteam";
}

void TstTeam::folderOfAProject()
{
    QFETCH(QString, project);
    QFETCH(QString, folder);
    QCOMPARE(teamFolder(project), folder);
}

// The name becomes part of a file name, so whatever is neither letter nor digit turns into an
// underscore, one for one: in "night cut (2)" the blank and the opening bracket give two
// underscores in a row. The result is cut at 40 characters.
void TstTeam::safeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("blank") << "Cutter 2"
                           << "Cutter_2";
    QTest::newRow("brackets") << "night cut (2)"
                              << "night_cut__2_";
    QTest::newRow("fifty letters") << QString(50, QLatin1Char('a')) << QString(40, QLatin1Char('a'));
    QTest::newRow("empty") << ""
                           << "someone";
    QTest::newRow("punctuation only") << "!?."
                                      << "___";
    QTest::newRow("other scripts are letters") << QStringLiteral("Անի 3") << QStringLiteral("Անի_3");
}

void TstTeam::safeNames()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(teamFileName(name), safe);
}

void TstTeam::userFromTheEnvironment()
{
    // The process's own variables are kept first, because the test unsets both and later tests in
    // this run may read them.
    const QByteArray username = qgetenv("USERNAME");
    const QByteArray user = qgetenv("USER");
    qunsetenv("USERNAME");
    qputenv("USER", "cutter");
    // Members are listed by login, so the name is the login alone.
    QCOMPARE(Team().user(), QStringLiteral("cutter"));
    QCOMPARE(Team::defaultUserName(), QStringLiteral("cutter"));
    qunsetenv("USER");
    // With neither variable set, a fixed name is used, so a team always has some user name.
    QCOMPARE(Team().user(), QStringLiteral("Editor"));
    // With both set, USERNAME wins over USER.
    qputenv("USERNAME", "Ani");
    qputenv("USER", "cutter");
    QCOMPARE(Team().user(), QStringLiteral("Ani"));
    qunsetenv("USER");
    qunsetenv("USERNAME");
    // A null array means the variable was not set at all, while one set to nothing is empty but
    // not null. The check keeps the test from creating a variable that was not there before.
    if (!username.isNull())
        qputenv("USERNAME", username);
    if (!user.isNull())
        qputenv("USER", user);
}

void TstTeam::setUserTrimsAndSignalsChanges()
{
    Team team;
    QSignalSpy changed(&team, &Team::changed);
    // The blanks around the name are dropped before it is stored and compared.
    team.setUser(QStringLiteral("  Ani  "));
    QCOMPARE(team.user(), QStringLiteral("Ani"));
    QCOMPARE(changed.size(), 1);
    // None of these three calls signals: a name of blanks and a null one are ignored, leaving Ani
    // in place, and setting the name already held changes nothing. The count therefore stays at 1.
    team.setUser(QStringLiteral("   "));
    team.setUser(QString());
    team.setUser(QStringLiteral("Ani"));
    QCOMPARE(changed.size(), 1);
    // A change of letter case alone counts as a new name here, although members are matched
    // without regard to case.
    team.setUser(QStringLiteral("ANI"));
    QCOMPARE(team.user(), QStringLiteral("ANI"));
    QCOMPARE(changed.size(), 2);
}

// Without a project there is no team to ask, so one person working alone gets the owner's rights.
// There is no lock to take either: startEditing fails even by force, yet mayEdit still allows the
// work, so the two must not be taken for the same question.
void TstTeam::unboundGrantsEverything()
{
    Team team;
    QCOMPARE(team.role(), Team::Role::Owner);
    QVERIFY(team.can(Team::CanManageTeam));
    QVERIFY(team.can(Team::CanEdit));
    QVERIFY(team.lockedBy().isEmpty());
    QVERIFY(!team.startEditing(true));
    // Logging without a folder does nothing, and the history stays empty.
    team.log(QStringLiteral("nothing"));
    QVERIFY(team.history(10).isEmpty());
    QVERIFY(team.mayEdit(nullptr));
}

void TstTeam::rolesAndPermissions_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("storedRole");
    QTest::addColumn<QString>("permissions");
    // The numbers are the values of Team::Role: 0 owner, 1 editor, 2 reviewer, 3 client.
    // Reordering that enum breaks these rows.
    QTest::addColumn<int>("role");
    // A sum of permission bits from 1 to 32. An editor's 43 is 32 + 8 + 2 + 1, so it lacks 4 and
    // 16; a client's 6 is 4 + 2; the owner's 63 is all six.
    QTest::addColumn<int>("bits");
    QTest::newRow("owner") << "Aram"
                           << "owner"
                           << "" << 0 << 63;
    QTest::newRow("editor") << "Aram"
                            << "editor"
                            << "" << 1 << 43;
    QTest::newRow("reviewer") << "Aram"
                              << "reviewer"
                              << "" << 2 << 2;
    QTest::newRow("client") << "Aram"
                            << "client"
                            << "" << 3 << 6;
    // Stored roles are matched exactly, letter case included. Whatever is not recognised falls
    // back to reviewer, so a mistyped role never gives the right to edit.
    QTest::newRow("Owner with a capital reads as a reviewer") << "Aram"
                                                              << "Owner"
                                                              << "" << 2 << 2;
    QTest::newRow("no role reads as a reviewer") << "Aram"
                                                 << ""
                                                 << "" << 2 << 2;
    QTest::newRow("name in other letter case") << "ARAM"
                                               << "editor"
                                               << "" << 1 << 43;
    // Aram is the owner in this table, but the user is Lilit, who is not listed and gets a
    // reviewer's rights instead of an error.
    QTest::newRow("not a member watches") << "Lilit"
                                          << "owner"
                                          << "" << 2 << 2;
    // The table in the file tries to cut the owner down to 1. It is ignored for that role, so an
    // owner can't lose the right to manage the team.
    QTest::newRow("the owner keeps 63 whatever the table says") << "Aram"
                                                                << "owner"
                                                                << "owner" << 0 << 63;
    // For other roles the table replaces the default bits: the reviewer's 2 becomes 3, which adds
    // the right to edit while the role stays 2.
    QTest::newRow("reviewers given 3 edit and comment") << "Aram"
                                                        << "reviewer"
                                                        << "reviewer" << 2 << 3;
}

void TstTeam::rolesAndPermissions()
{
    QFETCH(QString, user);
    QFETCH(QString, storedRole);
    QFETCH(QString, permissions);
    QFETCH(int, role);
    QFETCH(int, bits);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    // The permissions column only names the role that gets an entry in the table; left empty, the
    // table stays empty and the defaults apply.
    QJsonObject table;
    if (permissions == QLatin1String("owner"))
        table.insert(QStringLiteral("owner"), 1);
    if (permissions == QLatin1String("reviewer"))
        table.insert(QStringLiteral("reviewer"), 3);
    // The second member has a role but no name. It has to be skipped, or the team would count two
    // members and an owner nobody can be.
    writeTeam(film, {QStringLiteral("Aram"), storedRole, QString(), QStringLiteral("owner")}, table);
    Team team;
    team.setUser(user);
    team.setProject(film);
    QCOMPARE(int(team.role()), role);
    QCOMPARE(team.permissions(team.role()), bits);
    QCOMPARE(team.members().size(), 1); // the nameless entry is ignored
    // Asks for each bit by itself. With 43 the answers for 1, 2, 4, 8, 16 and 32 are yes, yes, no,
    // yes, no, yes.
    for (int bit = 1; bit <= 32; bit <<= 1)
        QCOMPARE(team.can(bit), (bits & bit) != 0);
    // Binding the project already tries for the free lock, so whoever may edit is editing at this
    // point. Force on the next line gets past another's lock, never past a missing permission.
    QCOMPARE(team.isEditing(), (bits & Team::CanEdit) != 0);
    QCOMPARE(team.startEditing(true), (bits & Team::CanEdit) != 0);
}

void TstTeam::lockInForce_data()
{
    // A lock seen for the first time: its beat and the time its file was
    // written (both by the holder's clock), whether it is in force then, and
    // who holds it a beat period on when no beat came.
    QTest::addColumn<QString>("user");
    // isoTime takes an age in seconds: isoTime(119) lies 119 s in the past, isoTime(-60) a minute
    // ahead.
    QTest::addColumn<QString>("beat");
    QTest::addColumn<int>("written");
    QTest::addColumn<bool>("atFirstSight");
    QTest::addColumn<QString>("holder");
    // Even a lock older than the limit is in force when first met, as the row after this shows.
    // One that was 119 s old then has passed 120 s by the end of the wait, while the one written
    // 60 s ago has not.
    QTest::newRow("119 s old") << "Lilit" << isoTime(119) << 119 << true << "";
    QTest::newRow("121 s old") << "Lilit" << isoTime(121) << 121 << true << "";
    QTest::newRow("written 60 s ago") << "Lilit" << isoTime(60) << 60 << true << "Lilit";
    // This row and the next carry the same beat of 300 s ago and differ only in the file's time.
    // Written just now the lock stays in force, written 300 s ago it lapses, so the file's age
    // decides and not the text of the beat.
    QTest::newRow("a slow clock's beat written just now") << "Lilit" << isoTime(300) << 0 << true << "Lilit";
    QTest::newRow("a slow clock's beat and file time") << "Lilit" << isoTime(300) << 300 << true << "";
    QTest::newRow("a minute ahead counts as fresh") << "Lilit" << isoTime(-60) << 0 << true << "Lilit";
    QTest::newRow("three minutes ahead counts as fresh") << "Lilit" << isoTime(-180) << 0 << true << "Lilit";
    QTest::newRow("a day ahead counts as fresh") << "Lilit" << isoTime(-3600 * 24) << 0 << true << "Lilit";
    // A beat that lies three minutes ahead must not keep a lock alive once its file is 121 s old,
    // or a fast clock would hold the project long after its editor has gone.
    QTest::newRow("a fast clock's beat written 121 s ago") << "Lilit" << isoTime(-180) << 121 << true << "";
    // The file is brand new here, yet a beat that can't be read as a time makes the lock void from
    // the start, with no wait.
    QTest::newRow("an unparsable beat") << "Lilit"
                                        << "yesterday" << 0 << false << "";
    // A lock that names nobody holds nobody off, however fresh it is.
    QTest::newRow("an empty user") << "" << isoTime(5) << 5 << false << "";
}

void TstTeam::lockInForce()
{
    QFETCH(QString, user);
    QFETCH(QString, beat);
    QFETCH(int, written);
    QFETCH(bool, atFirstSight);
    QFETCH(QString, holder);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    // Aram is a reviewer on purpose: with no right to edit, his binding leaves the lock alone and
    // the test only watches how it is judged.
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("reviewer")});
    writeAged(folder + QStringLiteral("/lock.json"),
              QJsonObject{{QStringLiteral("user"), user}, {QStringLiteral("beat"), beat}}, written);
    // The team's clock in milliseconds. The lambda refers to this variable, so adding to it moves
    // the team's time at once and the test never has to sleep.
    qint64 now = 0;
    Team team;
    team.setClock([&now] { return now; });
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    // Whatever the holder's clock wrote, a lock met now waits a beat before it is judged silent.
    QCOMPARE(team.lockedBy(), atFirstSight ? user : QString());
    // Stops one second short of the first-sight wait, where the answer may not have changed yet.
    // The 2000 ms added after that bring the total to one second past it.
    now += (TeamLockWatch::kFirstSightSeconds - 1) * 1000;
    QCOMPARE(team.lockedBy(), atFirstSight ? user : QString());
    now += 2000;
    QCOMPARE(team.lockedBy(), holder);
}

void TstTeam::startEditingAgainstAnotherLock_data()
{
    // How old the lock is by the file, and how long this editor then watches it without a beat.
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("watched");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("taken");
    // Whether the history gets a line about the take-over. Only taking a lock by force writes it;
    // a lock that has lapsed is taken without one.
    QTest::addColumn<bool>("takeOverLine");
    QTest::newRow("100 s old, just met") << 100 << 0 << false << false << false;
    QTest::newRow("130 s old, just met") << 130 << 0 << false << false << false;
    // The wait is over and the file was already 130 s old, so no force is needed. The next row
    // waits just as long over a lock only 10 s old, which still holds. The cast keeps the cell an
    // int, since Qt Test wants the exact type of the column.
    QTest::newRow("130 s old, silent for a beat period") << 130 << int(TeamLockWatch::kFirstSightSeconds) + 1 << false
                                                         << true << false;
    QTest::newRow("10 s old, silent for a beat period") << 10 << int(TeamLockWatch::kFirstSightSeconds) + 1 << false
                                                        << false << false;
    QTest::newRow("by force") << 10 << 0 << true << true << true;
}

void TstTeam::startEditingAgainstAnotherLock()
{
    QFETCH(int, age);
    QFETCH(int, watched);
    QFETCH(bool, force);
    QFETCH(bool, taken);
    QFETCH(bool, takeOverLine);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("editor")});
    writeLockOf(folder, QStringLiteral("Lilit"), age);
    qint64 now = 0;
    Team team;
    team.setClock([&now] { return now; });
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    // Binding tries without force: a lock met now keeps it out.
    QVERIFY(!team.isEditing());
    QCOMPARE(team.lockedBy(), QStringLiteral("Lilit"));
    // Only the clock moves; Lilit's file is left untouched, so from here on she is silent for this
    // editor.
    now += watched * 1000;
    QCOMPARE(team.startEditing(force), taken);
    QCOMPARE(team.isEditing(), taken);
    QCOMPARE(lockUser(folder), taken ? QStringLiteral("Aram") : QStringLiteral("Lilit"));
    QCOMPARE(whats(team).contains(QStringLiteral("Took over editing from Lilit")), takeOverLine);
    // Stopping deletes a lock this team took itself and must leave Lilit's in place, so the file
    // is there afterwards exactly when the take failed.
    team.stopEditing();
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/lock.json")), !taken);
}

void TstTeam::aLockHoldsWhileItsBeatsChange_data()
{
    // Seconds on this editor's clock between Lilit's beats, whatever her own clock writes in them.
    QTest::addColumn<QList<int>>("gaps");
    // How many seconds Lilit's clock runs ahead of the real time, negative when it is slow.
    QTest::addColumn<int>("beatAhead");
    QTest::addColumn<QString>("holder");
    // The five gaps make 150 s, more than the limit of 120 s, but the last change was seen only 30
    // s before the end. Ten minutes of clock error, in this row or the next, change nothing.
    QTest::newRow("beats every 30 s by a slow clock") << QList<int>{30, 30, 30, 30, 30} << -600 << "Lilit";
    QTest::newRow("beats every 30 s by a fast clock") << QList<int>{30, 30, 30, 30, 30} << 600 << "Lilit";
    QTest::newRow("a last beat 119 s ago") << QList<int>{30, 119} << 0 << "Lilit";
    // The pair with the row above brackets the limit: counted from the last beat seen, 119 s still
    // hold and 121 s do not.
    QTest::newRow("a last beat 121 s ago") << QList<int>{30, 121} << 0 << "";
    QTest::newRow("a fast clock's last beat 121 s ago") << QList<int>{30, 121} << 600 << "";
}

void TstTeam::aLockHoldsWhileItsBeatsChange()
{
    QFETCH(QList<int>, gaps);
    QFETCH(int, beatAhead);
    QFETCH(QString, holder);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("editor"), QStringLiteral("Lilit"),
                                            QStringLiteral("editor")});
    int beats = 0;
    // Each beat is written one second later than the one before, so that its text differs even
    // when all are written within the same real second; equal texts would show no change. With 600
    // s ahead the first is isoTime(-601) and the second isoTime(-602).
    const auto beat = [&] {
        writeTeamJson(folder + QStringLiteral("/lock.json"),
                      QJsonObject{{QStringLiteral("user"), QStringLiteral("Lilit")},
                                  {QStringLiteral("beat"), isoTime(-beatAhead - ++beats)}});
    };
    beat();
    qint64 now = 0;
    Team team;
    team.setClock([&now] { return now; });
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    QCOMPARE(team.lockedBy(), QStringLiteral("Lilit"));
    for (int i = 0; i < gaps.size(); ++i) {
        now += gaps.at(i) * 1000;
        // Each gap but the last ends in a beat, seen as Aram's editor reads the lock.
        if (i + 1 < gaps.size()) {
            QCOMPARE(team.lockedBy(), QStringLiteral("Lilit"));
            beat();
            // This read is what lets the team notice the new beat at the present time of its
            // clock. Without it the beat would first be seen a whole gap later, and the silence
            // would be counted from there.
            QCOMPARE(team.lockedBy(), QStringLiteral("Lilit"));
        }
    }
    QCOMPARE(team.lockedBy(), holder);
    // Taking the lock has to agree with lockedBy: without force it works exactly when no holder is
    // named.
    QCOMPARE(team.startEditing(false), holder.isEmpty());
}

void TstTeam::aTakenOverLockIsNeverRewritten()
{
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder =
        writeTeam(film,
                  {QStringLiteral("Aram"), QStringLiteral("owner"), QStringLiteral("Lilit"), QStringLiteral("editor")});
    // Two Team objects in one process act as two editors. They share nothing but the folder, so
    // each learns of the other only through its files.
    Team aram;
    aram.setUser(QStringLiteral("Aram"));
    aram.setProject(film);
    QVERIFY(aram.isEditing());
    Team lilit;
    lilit.setUser(QStringLiteral("Lilit"));
    lilit.setProject(film);
    QVERIFY(!lilit.isEditing());
    QVERIFY(lilit.startEditing(true));
    QCOMPARE(lockUser(folder), QStringLiteral("Lilit"));
    // Made after the binding, so it counts only the signal that comes with the loss.
    QSignalSpy changed(&aram, &Team::changed);
    // The old holder learns of its loss here: the lock on disk is no longer its own, so it gives
    // up editing and does not write the file again.
    QVERIFY(!aram.confirmLock());
    QVERIFY(!aram.isEditing());
    QCOMPARE(changed.size(), 1);
    // The notice names who took the lock and is handed out once; asking again gives an empty
    // string, so the user is told a single time.
    QCOMPARE(aram.takeLostNotice(), QStringLiteral("Lilit"));
    QVERIFY(aram.takeLostNotice().isEmpty());
    // Letting go after the loss must not delete the lock, which by now belongs to Lilit.
    aram.stopEditing();
    QVERIFY(!aram.mayEdit(nullptr));
    QCOMPARE(lockUser(folder), QStringLiteral("Lilit"));
    // A second editor under the same name is told apart as well: it does not
    // take the lock by its name, only by taking over.
    Team lilit2;
    lilit2.setUser(QStringLiteral("Lilit"));
    lilit2.setProject(film);
    QVERIFY(!lilit2.isEditing());
    QVERIFY(!lilit2.startEditing(false));
    // The failed try just before this left the lock as it was, so its holder still finds it to be
    // hers.
    QVERIFY(lilit.confirmLock());
    QVERIFY(lilit2.startEditing(true));
    QVERIFY(!lilit.confirmLock());
    QVERIFY(lilit2.confirmLock());
}

void TstTeam::twoEditorsOfOneNameNeverBothEdit()
{
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner")});
    Team first;
    first.setUser(QStringLiteral("Aram"));
    first.setProject(film);
    QVERIFY(first.isEditing());
    Team second;
    // The other letter case still makes this the member Aram with the right to edit, so it is only
    // the lock of the first editor that keeps the second out. lockedBy gives the name as the
    // holder wrote it.
    second.setUser(QStringLiteral("aram"));
    second.setProject(film);
    QVERIFY(!second.isEditing());
    QVERIFY(!second.mayEdit(nullptr));
    QCOMPARE(second.lockedBy(), QStringLiteral("Aram"));
    // Letting go of editing leaves the other's lock alone.
    second.stopEditing();
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/lock.json")));
    QVERIFY(first.confirmLock());
    // Once the first lets go, the second takes it without force.
    first.stopEditing();
    QVERIFY(second.startEditing(false));
    QVERIFY(!first.startEditing(false));
    // The lock was free when the second took it, so no line about a take-over may appear.
    QVERIFY(!whats(second).contains(QStringLiteral("Took over editing from Aram")));
}

void TstTeam::aGuardOfAnotherTakerKeepsOut()
{
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner")});
    // The guard is a file next to the lock that an editor holds while it takes the lock, so that
    // two takers can't both succeed. While a fresh one lies there, even a free lock is out of
    // reach.
    const QString guard = folder + QStringLiteral("/lock.json.taking");
    {
        // The inner block closes the file, so its bytes are on disk before the team looks at it.
        QFile file(guard);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOtherSession);
    }
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    QVERIFY(!team.isEditing());
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/lock.json")));
    // A guard left by an editor that stopped half-way goes stale.
    {
        // ReadWrite opens the file without emptying it and gives the open handle that setFileTime
        // needs. The guard then looks 60 s old with its session unchanged.
        QFile file(guard);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    QVERIFY(team.startEditing(false));
    // The taker must clear the guard away after use, or the next one to try would be kept out by
    // it.
    QVERIFY(!QFileInfo::exists(guard));
    QCOMPARE(lockUser(folder), QStringLiteral("Aram"));
}

void TstTeam::aGuardGivesWayWithinItsBound_data()
{
    // What a member put at the guard's name while Lilit edits; the owner takes over by force.
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("atOnce"); // no editor's guard at all: it counts for nothing
    // Opening a FIFO to read waits until somebody opens it to write, and nobody does here. A take
    // that opened the guard without looking at its kind first would hang in this row.
    QTest::newRow("a FIFO") << "fifo" << true;
    QTest::newRow("a link to a file outside") << "link" << true;
    QTest::newRow("a link to a FIFO outside") << "link to fifo" << true;
    QTest::newRow("a large file") << "large" << true;
    QTest::newRow("a folder") << "folder" << true;
    QTest::newRow("an editor's guard touched every 2 s") << "touched" << false;
}

void TstTeam::aGuardGivesWayWithinItsBound()
{
    QFETCH(QString, form);
    // When true, the very first forced try has to succeed; otherwise it may only begin a take that
    // later pulses bring to its end.
    QFETCH(bool, atOnce);
    TempDataDir dir;
    const QString outside = dir.subdir(QStringLiteral("outside"));
    const QString own = outside + QStringLiteral("/notes.txt");
    {
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString pipe = outside + QStringLiteral("/pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Cara"), QStringLiteral("owner"), QStringLiteral("Lilit"),
                                            QStringLiteral("editor")});
    // An age of 0 makes Lilit's lock a live one, so nothing but force can get past it.
    writeLockOf(folder, QStringLiteral("Lilit"), 0);
    const QString guard = folder + QStringLiteral("/lock.json.taking");
    const QByteArray name = QFile::encodeName(guard);
    if (form == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (form == QLatin1String("link"))
        QVERIFY(QFile::link(own, guard));
    else if (form == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(pipe, guard));
    else if (form == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(guard));
    else {
        // Serves two forms: "large" gets 4 MiB of filler, "touched" the session that a real guard
        // holds.
        QFile file(guard);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(form == QLatin1String("large") ? QByteArray(4 * 1024 * 1024, 'x') : kOtherSession);
    }
    // Renews the file's time and leaves its bytes alone, so the guard keeps looking as if its
    // editor were still at work.
    const auto touch = [&guard] {
        QFile file(guard);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    };
    // The editor's steady clock; the guard is touched every 2 s of it.
    qint64 now = 0;
    Team cara;
    cara.setClock([&now] { return now; });
    cara.setUser(QStringLiteral("Cara"));
    cara.setProject(film);
    QVERIFY(!cara.isEditing());
    if (atOnce) {
        QVERIFY(cara.startEditing(true));
    } else {
        // The first try only begins the take: the guard looks alive, so it is refused for now but
        // stays pending, as isTaking shows, and pulse carries on with it.
        QVERIFY(!cara.startEditing(true));
        QVERIFY(cara.isTaking());
        // The heartbeat tries again each second: within the bound the take goes through.
        for (int second = 1; second <= 20 && !cara.isEditing(); ++second) {
            // Only the clock given to the team advances, a second for each turn; the loop itself
            // takes hardly any real time and the guard never looks old. What ends the wait must
            // therefore be the team's own count of it.
            now += 1000;
            if (second % 2 == 0)
                touch();
            cara.pulse();
        }
        QVERIFY(cara.isEditing());
        // The take has to come within 16 s of the team's clock. The loop may run to 20, so a late
        // take is reported with its time in milliseconds.
        QVERIFY2(now <= 16000, qPrintable(QString::number(now)));
    }
    QCOMPARE(lockUser(folder), QStringLiteral("Cara"));
    // Only the name went: what a link led to stays.
    QFile kept(own);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    QVERIFY(QFileInfo(pipe).exists());
}

// Whose lock it is, where, and whether its editor still runs.
enum class Holder { GoneHere, RunningHere, GoneElsewhere, AnotherMemberGoneHere, FormerVersionHere, ThisEditor };

void TstTeam::aLockLeftByACrashIsTakenBack_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<bool>("takenBack");
    // The only row that gives the lock back: the same member, the same machine, and a process that
    // is known to have ended.
    QTest::newRow("mine, here, its editor gone") << Holder::GoneHere << true;
    QTest::newRow("mine, here, its editor still running") << Holder::RunningHere << false;
    // A process number says nothing about another machine, so an editor there can't be shown to be
    // gone.
    QTest::newRow("mine, on another machine") << Holder::GoneElsewhere << false;
    QTest::newRow("another member's, here, gone") << Holder::AnotherMemberGoneHere << false;
    // Without a process number there is no way to tell that the editor has ended, so the lock has
    // to go silent like any other.
    QTest::newRow("mine, from a version that names no process") << Holder::FormerVersionHere << false;
    QTest::newRow("another editor of mine in this process") << Holder::ThisEditor << false;
}

void TstTeam::aLockLeftByACrashIsTakenBack()
{
    QFETCH(Holder, holder);
    QFETCH(bool, takenBack);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder =
        writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner"), QStringLiteral("Lilit"), QStringLiteral("editor")});
    // A process that has ended, and one that still runs.
    QProcess ended;
    // Runs a program that ends at once, to get the number of a process that is surely over. The
    // number is read before waitForFinished, because QProcess gives 0 once the process has ended.
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 gone = ended.processId();
    QVERIFY(ended.waitForFinished());
    QProcess running;
    // Sleeps long enough to be alive while the team binds; it is killed right after that.
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(running.waitForStarted());
    // The name is in another letter case than the user's, which must still count as the same
    // member. The beat is only 20 s old, so a lock that is taken back was not taken for being
    // stale.
    QJsonObject lock{{QStringLiteral("user"), holder == Holder::AnotherMemberGoneHere ? QStringLiteral("Lilit")
                                                                                        : QStringLiteral("aram")},
                     {QStringLiteral("machine"),
                      holder == Holder::GoneElsewhere ? QStringLiteral("elsewhere") : QHostInfo::localHostName()},
                     {QStringLiteral("beat"), isoTime(20)},
                     {QStringLiteral("session"), QStringLiteral("a run before")}};
    // Every row but the running and the same-process ones gets the ended process's number. The
    // lock from elsewhere and Lilit's are therefore kept only because of the machine and the name.
    if (holder != Holder::FormerVersionHere)
        lock.insert(QStringLiteral("pid"), holder == Holder::RunningHere ? running.processId()
                                               : holder == Holder::ThisEditor ? QCoreApplication::applicationPid()
                                                                              : gone);
    QVERIFY(writeTeamJson(folder + QStringLiteral("/lock.json"), lock));

    Team team;
    team.setUser(QStringLiteral("Aram"));
    // The lock is taken back while binding; nothing calls startEditing here.
    team.setProject(film);
    running.kill();
    running.waitForFinished();
    QCOMPARE(team.isEditing(), takenBack);
    // Like the notice of a loss, this one answers once and is then used up.
    QCOMPARE(team.takeReclaimedNotice(), takenBack);
    QVERIFY(!team.takeReclaimedNotice());
    QCOMPARE(team.mayEdit(nullptr), takenBack);
    // A lock taken back is written anew under this editor's spelling, Aram; one left alone keeps
    // the name it had.
    QCOMPARE(lockUser(folder), takenBack ? QStringLiteral("Aram") : lock.value(QStringLiteral("user")).toString());
    // Taking back one's own lock is no take-over from another member.
    QVERIFY(!whats(team).join(QLatin1Char('|')).contains(QStringLiteral("Took over")));
}

void TstTeam::startTeamMakesTheFolder()
{
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    Team team;
    team.setUser(QStringLiteral("Aram"));
    // An empty path names no project, so no team is started.
    QVERIFY(!team.startTeam(QString()));
    QVERIFY(team.startTeam(film));
    const QString folder = teamFolder(film);
    QCOMPARE(team.folder(), folder);
    // The shared entries live in these four folders, and they are made at the start so that later
    // writes find them in place.
    for (const char *sub : {"comments", "versions", "history", "decisions"})
        QVERIFY(QFileInfo(folder + QLatin1Char('/') + QLatin1String(sub)).isDir());
    const QJsonObject json = Team::readJsonFile(folder + QStringLiteral("/team.json"));
    QCOMPARE(json.value(QStringLiteral("app")).toString(), QStringLiteral("JORV Editor"));
    QVERIFY(QDateTime::fromString(json.value(QStringLiteral("created")).toString(), Qt::ISODate).isValid());
    // The parentheses around the array are needed: QCOMPARE is a macro and would take the commas
    // between the braces for its own arguments.
    QCOMPARE(json.value(QStringLiteral("members")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Aram")},
                                     {QStringLiteral("role"), QStringLiteral("owner")}}}));
    // Starting a team binds the project as well and takes the lock, so its founder can edit at
    // once.
    QVERIFY(team.isEditing());
    QCOMPARE(lockUser(folder), QStringLiteral("Aram"));
    QCOMPARE(whats(team), QStringList{QStringLiteral("Started team work on the project")});
    // Starting again only binds.
    QVERIFY(team.startTeam(film));
    QCOMPARE(whats(team).size(), 1);
}

void TstTeam::saveTeamKeepsTheOwnerWhole()
{
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner")});
    QJsonObject json = Team::readJsonFile(folder + QStringLiteral("/team.json"));
    // A key this program does not know. Saving has to change the file as read, not write a new
    // one, or the settings of other programs would be lost.
    json.insert(QStringLiteral("future"), QStringLiteral("kept"));
    writeTeamJson(folder + QStringLiteral("/team.json"), json);
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    // Three members go in and two come out: the first is trimmed to Aram, the blank one is
    // dropped, and Lilit's role 7, which does not exist, is stored as reviewer. The table maps a
    // role's number to its bits.
    QVERIFY(team.saveTeam({{QStringLiteral(" Aram "), Team::Role::Owner},
                           {QStringLiteral("  "), Team::Role::Editor},
                           {QStringLiteral("Lilit"), Team::Role(7)}},
                          {{0, 1}, {2, 3}}, QStringLiteral("//server/media")));
    json = Team::readJsonFile(folder + QStringLiteral("/team.json"));
    QCOMPARE(json.value(QStringLiteral("future")).toString(), QStringLiteral("kept"));
    // The file does store 1 for the owner, but the check of permissions further down still gives
    // 63: the rule is applied on reading the table, not on writing it.
    QCOMPARE(json.value(QStringLiteral("permissions")).toObject().value(QStringLiteral("owner")).toInt(), 1);
    const QJsonArray members = json.value(QStringLiteral("members")).toArray();
    QCOMPARE(members.size(), 2);
    QCOMPARE(members[1].toObject().value(QStringLiteral("role")).toString(), QStringLiteral("reviewer"));
    QCOMPARE(team.permissions(Team::Role::Owner), 63);
    QCOMPARE(team.permissions(Team::Role::Reviewer), 3);
    QCOMPARE(team.mediaRoot(), QStringLiteral("//server/media"));
    QVERIFY(whats(team).contains(QStringLiteral("Changed the team and its permissions")));
    // A member without the team bit changes nothing.
    team.setUser(QStringLiteral("Lilit"));
    // Lilit's bits are 3 now, which does not include managing the team. Had this call gone
    // through, it would have emptied the list of members.
    QVERIFY(!team.saveTeam({}, {}, QString()));
}

void TstTeam::aSaveNeverReadIsNotWrittenOver_data()
{
    // What reaches the project file after this window read it, by content
    // alone: its own save, another member's right after it, or another's
    // with or without the lock; and whether this window then holds the lock.
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("lockHolder");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("another"); // another member's save is told and refused
    QTest::newRow("the own save") << "own" << "" << true << false;
    // The test looks at how this text begins and how it ends, so this row runs both steps: the own
    // save first, then the other's.
    QTest::newRow("another's save a moment after the own") << "own, then another's" << "" << true << true;
    QTest::newRow("another's save, holding the lock") << "another's" << "" << true << true;
    QTest::newRow("another's save, nobody holding the lock") << "another's" << "" << false << true;
    QTest::newRow("another's save, Lilit holding the lock") << "another's" << "Lilit" << false << true;
    // The file is replaced but its content is the same, so this must not be reported: a new file
    // time alone is no save to read.
    QTest::newRow("the same bytes written again") << "same" << "" << true << false;
}

void TstTeam::aSaveNeverReadIsNotWrittenOver()
{
    QFETCH(QString, after);
    QFETCH(QString, lockHolder);
    QFETCH(bool, editing);
    QFETCH(bool, another);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("editor"), QStringLiteral("Lilit"),
                                            QStringLiteral("editor")});
    const QByteArray first = QJsonDocument(QJsonObject{{QStringLiteral("v"), 1}}).toJson();
    // QSaveFile writes to a temporary file and puts it in place on commit, so the project changes
    // in one step and nobody meets a half-written one.
    const auto write = [&film](const QByteArray &bytes) {
        QSaveFile file(film);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    };
    // Written before the binding, so these bytes are what the team starts from; no call to
    // projectRead is needed for them.
    QVERIFY(write(first));
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    QCOMPARE(team.isEditing(), true);
    if (!editing)
        team.stopEditing();
    QSignalSpy saved(&team, &Team::projectSaved);
    const QByteArray own = QJsonDocument(QJsonObject{{QStringLiteral("v"), 2}}).toJson();
    const QByteArray theirs = QJsonDocument(QJsonObject{{QStringLiteral("v"), 3}}).toJson();
    if (after.startsWith(QLatin1String("own"))) {
        // The window tells the team what it writes, as it writes it.
        team.projectRead(own);
        QVERIFY(write(own));
    }
    if (after.endsWith(QLatin1String("another's")))
        QVERIFY(write(theirs));
    if (after == QLatin1String("same"))
        QVERIFY(write(first));
    if (!lockHolder.isEmpty())
        writeLockOf(folder, lockHolder, 1);
    QCOMPARE(team.unreadSave(), another);
    const QString refusal = team.writeRefusal(film);
    // The refusal must be empty exactly when there is no save by another member.
    QVERIFY2(refusal.isEmpty() != another, qPrintable(refusal));
    // The wording is checked only when nobody else holds the lock, since a holder is a reason of
    // its own to refuse.
    if (another && lockHolder.isEmpty())
        QVERIFY2(refusal.contains(QStringLiteral("saved by someone else since you read it")), qPrintable(refusal));
    if (another) {
        // The signal comes from the watch on the folder, not from the calls above, so the event
        // loop has to run until it arrives. It must come once and carry the lock holder's name,
        // empty when there is none.
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(saved.first().first().toString(), lockHolder);
        // Read again, the window may write: a later own save stays its own.
        team.projectRead(theirs);
        QVERIFY(!team.unreadSave());
        // Having read the save lifts this refusal, but with Lilit's lock in place the other reason
        // remains, so that row is left out.
        if (lockHolder.isEmpty())
            QVERIFY(team.writeRefusal(film).isEmpty());
    } else {
        // Gives a wrong signal a second to arrive before the count is checked.
        QTest::qWait(1000);
        QCOMPARE(saved.size(), 0);
    }
    // Whoever holds the lock, the file holds what was last written: nothing here wrote it.
    QFile file(film);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after.endsWith(QLatin1String("another's")) ? theirs : after == QLatin1String("own") ? own : first);
}

void TstTeam::sharedWritesLoseNoEntry()
{
    // Two editors under one login save versions, decide and comment in the same second.
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner")});
    Team one;
    one.setUser(QStringLiteral("Aram"));
    one.setProject(film);
    Team two;
    two.setUser(QStringLiteral("Aram"));
    two.setProject(film);
    // The markers at frames 10 and 20 tell the two projects apart when the versions are read back.
    Project a;
    a.addMarker(10, QStringLiteral("one"));
    Project b;
    b.addMarker(20, QStringLiteral("two"));
    QStringList ids;
    // Both editors save in turn with no pause, so names made from the user and the second alone
    // would collide. Three rounds of two give six versions and six comments.
    for (int i = 0; i < 3; ++i) {
        ids << one.saveVersion(a, QStringLiteral("one %1").arg(i)) << two.saveVersion(b, QStringLiteral("two %1").arg(i));
        one.addComment(40, 1, QStringLiteral("one %1").arg(i), QString(), QImage());
        two.addComment(40, 1, QStringLiteral("two %1").arg(i), QString(), QImage());
    }
    // An empty id stands for a version that could not be saved. The set on the next line drops
    // repeated ids, so its size of 6 means that none was given twice.
    QVERIFY(!ids.contains(QString()));
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 6);
    const QList<Team::Version> versions = one.versions();
    QCOMPARE(versions.size(), 6);
    QStringList notes;
    for (const Team::Version &v : versions)
        notes << v.note;
    // Sorted because versions of the same second have no order the test could rely on.
    notes.sort();
    QCOMPARE(notes, QStringList({"one 0", "one 1", "one 2", "two 0", "two 1", "two 2"}));
    // Each version's copy is the project its own editor saved.
    for (const Team::Version &v : versions) {
        Project read;
        QString error;
        QVERIFY2(one.readVersion(v.id, read, error), qPrintable(error));
        QCOMPARE(read.markers.size(), 1);
        QCOMPARE(read.markers.first().frame, v.note.startsWith(QLatin1String("one")) ? 10 : 20);
    }
    QCOMPARE(one.comments().size(), 6);
    // Both decide on the same version. Each decision must end up in a file of its own, or the
    // later one would replace the earlier; hence the two files counted below.
    QVERIFY(one.decide(ids.first(), QStringLiteral("changes"), QStringLiteral("one")));
    QVERIFY(two.decide(ids.first(), QStringLiteral("approved"), QStringLiteral("two")));
    QDir decisions(teamFolderOf(film) + QStringLiteral("/decisions"));
    QCOMPARE(decisions.entryList({QStringLiteral("*.json")}, QDir::Files).size(), 2);
}

void TstTeam::mediaStayWithTheTeam_data()
{
    // A path a member's version names, and where the version as read puts it
    // ("root/..." inside the team's media folder; empty: as named).
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("becomes");
    QTest::addColumn<bool>("keptOut");
    QTest::newRow("a file of the media folder") << "root/shot.mov" << "root/shot.mov" << false;
    QTest::newRow("a name relative to it") << "shot.mov" << "root/shot.mov" << false;
    // A path from a Windows machine: its last part is found although the separators are
    // backslashes, and the file is looked for in this team's media folder. It does not count as
    // kept out.
    QTest::newRow("another member's folder for it") << "D:\\Media\\shot.mov" << "root/shot.mov" << false;
    // A missing file in the media folder is fine, as it may still be on its way from another
    // member.
    QTest::newRow("not there yet") << "root/later.mov" << "root/later.mov" << false;
    QTest::newRow("a file in another home") << "home/film.mov" << "root/film.mov" << true;
    QTest::newRow("climbing out") << "../home/film.mov" << "root/film.mov" << true;
    QTest::newRow("/etc/shadow") << "/etc/shadow" << "root/shadow" << true;
    QTest::newRow("/dev/zero") << "/dev/zero" << "root/zero" << true;
    QTest::newRow("/proc") << "/proc/self/environ" << "root/environ" << true;
    QTest::newRow("a FIFO outside") << "home/pipe" << "root/pipe" << true;
    // The path lies inside the folder but leads out of it, so the folder alone is no sufficient
    // test. The text added to the path makes it name no existing file, so nothing can open the
    // link by it later.
    QTest::newRow("a link inside leading out") << "root/out.mov" << "root/out.mov (not a plain file)" << true;
    QTest::newRow("a FIFO inside") << "root/fifo.mov" << "root/fifo.mov (not a plain file)" << true;
}

void TstTeam::mediaStayWithTheTeam()
{
    QFETCH(QString, named);
    QFETCH(QString, becomes);
    QFETCH(bool, keptOut);
    TempDataDir dir;
    const QString home = dir.subdir(QStringLiteral("home"));
    const QString root = dir.subdir(QStringLiteral("shared/media"));
    const QString film = dir.filePath(QStringLiteral("shared/film.jorvedit"));
    writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner")});
    for (const QString &f : QStringList{home + QStringLiteral("/film.mov"), root + QStringLiteral("/shot.mov")}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a film");
    }
    QCOMPARE(::mkfifo(QFile::encodeName(home + QStringLiteral("/pipe")).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/fifo.mov")).constData(), 0600), 0);
    QVERIFY(QFile::link(home + QStringLiteral("/film.mov"), root + QStringLiteral("/out.mov")));
    // Puts the real folders in place of the short prefixes. mid(4) keeps the slash after "root" or
    // "home"; mid(8) drops all of "../home/". Seen from shared/media, "../../home/film.mov" climbs
    // two levels and reaches the file in home.
    const QString path = named.startsWith(QLatin1String("root/")) ? root + named.mid(4)
        : named.startsWith(QLatin1String("home/")) ? home + named.mid(4)
        : named.startsWith(QLatin1String("../home/")) ? QStringLiteral("../../home/") + named.mid(8)
                                                   : named;
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    // The media folder is given as a relative name and is resolved against the project's own
    // folder, which makes it shared/media.
    QVERIFY(team.saveTeam(team.members(), team.permissionTable(), QStringLiteral("media")));
    QCOMPARE(team.mediaFolder(), root);
    // The version as another member's editor saved it.
    Project theirs;
    Media m;
    m.id = 1;
    m.path = path;
    m.hasVideo = true;
    theirs.media.append(m);
    const QString id = team.saveVersion(theirs, QStringLiteral("theirs"));
    QVERIFY(!id.isEmpty());
    // Counts how often the file in the other home is opened. It starts after the test has written
    // that file, so only what the reading of the version does is counted.
    FileOpens outside(home + QStringLiteral("/film.mov"));
    // A watch that failed to start would also count 0 and let the last check pass without proving
    // anything.
    QVERIFY(outside.isWatching());
    Project read;
    QString error;
    QStringList kept;
    QElapsedTimer answered;
    answered.start();
    QVERIFY2(team.readVersion(id, read, error, &kept), qPrintable(error));
    // A FIFO is looked at, never opened: nothing waits on it.
    QVERIFY(answered.elapsed() < 5000);
    QCOMPARE(read.media.size(), 1);
    const QString expected = becomes.startsWith(QLatin1String("root/")) ? root + becomes.mid(4) : becomes;
    QCOMPARE(read.media.first().path, expected);
    QCOMPARE(!kept.isEmpty(), keptOut);
    if (keptOut) {
        // The list holds the bare names from the paths as the version gave them, not the places
        // they were changed to.
        QCOMPARE(kept, QStringList{QFileInfo(path).fileName()});
        QVERIFY(team.keptOutNotice(kept).contains(kept.first()));
    }
    QCOMPARE(outside.count(), 0);
}

void TstTeam::cloudKinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::newRow("network share") << "//server/share/film.jorvedit"
                                   << "network";
    QTest::newRow("Dropbox") << "/home/cutter/Dropbox/a.jorvedit"
                             << "Dropbox";
    QTest::newRow("DROPBOX in capitals") << "/home/cutter/DROPBOX/a.jorvedit"
                                         << "Dropbox";
    QTest::newRow("a OneDrive folder") << "/home/cutter/OneDrive - Firm/a.jorvedit"
                                       << "OneDrive";
    // The folder is known only from the variable that the test sets to /SRV/Sync. The path is
    // written in small letters, so the comparison must ignore case, and it lies a level deeper, so
    // it is the leading part that has to match.
    QTest::newRow("the OneDrive variable's folder") << "/srv/sync/work/a.jorvedit"
                                                    << "OneDrive";
    QTest::newRow("Google Drive") << "/home/cutter/My Drive/a.jorvedit"
                                  << "Google Drive";
    QTest::newRow("this computer only") << "/work/a.jorvedit"
                                        << "";
}

void TstTeam::cloudKinds()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    // Set for every row, so the path on this computer only also shows that a OneDrive folder
    // elsewhere does not claim it.
    qputenv("OneDrive", "/SRV/Sync");
    QCOMPARE(cloudKind(path), kind);
    qunsetenv("OneDrive");
}

void TstTeam::historyLinesAreWholeAndMerged()
{
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner")});
    QFile other(folder + QStringLiteral("/history/Lilit.jsonl"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    // Four lines of which two count: text that is not JSON and an empty object are to be skipped
    // without losing the good line after them. The years 2020 and 2099 lie on either side of
    // whatever the test logs now.
    other.write(R"({"time":"2020-01-01T10:00:00Z","user":"Lilit","what":"Old cut"})"
                "\nnot json\n{}\n"
                R"({"time":"2099-01-01T10:00:00Z","user":"Lilit","what":"Future cut"})"
                "\n");
    other.close();
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    // Two editors of one name append to one file.
    Team twin;
    twin.setUser(QStringLiteral("Aram"));
    twin.setProject(film);
    // The two editors append in turn to the same file, so one that rewrote it from its own memory
    // would lose the other's lines.
    for (int i = 0; i < 50; ++i) {
        team.log(QStringLiteral("one %1").arg(i));
        twin.log(QStringLiteral("two %1").arg(i));
    }
    QFile mine(folder + QStringLiteral("/history/Aram.jsonl"));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = mine.readAll().split('\n');
    // A hundred lines that each end in a newline split into 101 parts, the last of them empty; the
    // loop below therefore stops before it.
    QCOMPARE(lines.size(), 101);
    for (int i = 0; i < 100; ++i)
        QVERIFY(!QJsonDocument::fromJson(lines[i]).object().value(QStringLiteral("what")).toString().isEmpty());
    const QList<Team::HistoryEntry> all = team.history(500);
    // The 100 lines of this file and Lilit's two good ones.
    QCOMPARE(all.size(), 102);
    // Newest first over both files: the entries are merged by time and not listed one file after
    // the other.
    QCOMPARE(all.first().what, QStringLiteral("Future cut"));
    QCOMPARE(all.last().what, QStringLiteral("Old cut"));
    QCOMPARE(team.history(1).size(), 1);
    // The limit applies after the merge, so the one entry returned is Lilit's and not the newest
    // of the user's own file.
    QCOMPARE(team.history(1).first().what, QStringLiteral("Future cut"));
}

// Runs the tests under a QCoreApplication, which gives the folder watch its event loop without
// needing a display. The moc file after it is included because a class with Q_OBJECT is defined in
// this source file itself.
QTEST_GUILESS_MAIN(TstTeam)
#include "tst_team.moc"
