// The team model on real team folders: names, roles and permissions, the
// editing lock and its take-over, the folder watch and the history log.
#include "editor/team/team.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

QString lockUser(const QString &folder)
{
    return Team::readJsonFile(folder + QStringLiteral("/lock.json")).value(QStringLiteral("user")).toString();
}

QStringList whats(const Team &team)
{
    QStringList list;
    for (const Team::HistoryEntry &e : team.history(100))
        list.append(e.what);
    return list;
}

} // namespace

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
    void aLockLeftByACrashIsTakenBack_data();
    void aLockLeftByACrashIsTakenBack();
    void startTeamMakesTheFolder();
    void saveTeamKeepsTheOwnerWhole();
    void ownSavesAreNotAnotherMembers_data();
    void ownSavesAreNotAnotherMembers();
    void cloudKinds_data();
    void cloudKinds();
    void historyLinesAreWholeAndMerged();
};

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
    const QByteArray username = qgetenv("USERNAME");
    const QByteArray user = qgetenv("USER");
    qunsetenv("USERNAME");
    qputenv("USER", "cutter");
    // Members are listed by login, so the name is the login alone.
    QCOMPARE(Team().user(), QStringLiteral("cutter"));
    QCOMPARE(Team::defaultUserName(), QStringLiteral("cutter"));
    qunsetenv("USER");
    QCOMPARE(Team().user(), QStringLiteral("Editor"));
    qputenv("USERNAME", "Ani");
    qputenv("USER", "cutter");
    QCOMPARE(Team().user(), QStringLiteral("Ani"));
    qunsetenv("USER");
    qunsetenv("USERNAME");
    if (!username.isNull())
        qputenv("USERNAME", username);
    if (!user.isNull())
        qputenv("USER", user);
}

void TstTeam::setUserTrimsAndSignalsChanges()
{
    Team team;
    QSignalSpy changed(&team, &Team::changed);
    team.setUser(QStringLiteral("  Ani  "));
    QCOMPARE(team.user(), QStringLiteral("Ani"));
    QCOMPARE(changed.size(), 1);
    team.setUser(QStringLiteral("   "));
    team.setUser(QString());
    team.setUser(QStringLiteral("Ani"));
    QCOMPARE(changed.size(), 1);
    team.setUser(QStringLiteral("ANI"));
    QCOMPARE(team.user(), QStringLiteral("ANI"));
    QCOMPARE(changed.size(), 2);
}

void TstTeam::unboundGrantsEverything()
{
    Team team;
    QCOMPARE(team.role(), Team::Role::Owner);
    QVERIFY(team.can(Team::CanManageTeam));
    QVERIFY(team.can(Team::CanEdit));
    QVERIFY(team.lockedBy().isEmpty());
    QVERIFY(!team.startEditing(true));
    team.log(QStringLiteral("nothing"));
    QVERIFY(team.history(10).isEmpty());
    QVERIFY(team.mayEdit(nullptr));
}

void TstTeam::rolesAndPermissions_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("storedRole");
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<int>("role");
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
    QTest::newRow("Owner with a capital reads as a reviewer") << "Aram"
                                                              << "Owner"
                                                              << "" << 2 << 2;
    QTest::newRow("no role reads as a reviewer") << "Aram"
                                                 << ""
                                                 << "" << 2 << 2;
    QTest::newRow("name in other letter case") << "ARAM"
                                               << "editor"
                                               << "" << 1 << 43;
    QTest::newRow("not a member watches") << "Lilit"
                                          << "owner"
                                          << "" << 2 << 2;
    QTest::newRow("the owner keeps 63 whatever the table says") << "Aram"
                                                                << "owner"
                                                                << "owner" << 0 << 63;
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
    QJsonObject table;
    if (permissions == QLatin1String("owner"))
        table.insert(QStringLiteral("owner"), 1);
    if (permissions == QLatin1String("reviewer"))
        table.insert(QStringLiteral("reviewer"), 3);
    writeTeam(film, {QStringLiteral("Aram"), storedRole, QString(), QStringLiteral("owner")}, table);
    Team team;
    team.setUser(user);
    team.setProject(film);
    QCOMPARE(int(team.role()), role);
    QCOMPARE(team.permissions(team.role()), bits);
    QCOMPARE(team.members().size(), 1); // the nameless entry is ignored
    for (int bit = 1; bit <= 32; bit <<= 1)
        QCOMPARE(team.can(bit), (bits & bit) != 0);
    QCOMPARE(team.isEditing(), (bits & Team::CanEdit) != 0);
    QCOMPARE(team.startEditing(true), (bits & Team::CanEdit) != 0);
}

void TstTeam::lockInForce_data()
{
    // A lock seen for the first time: its beat and the time its file was written.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("beat");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("holder");
    QTest::newRow("119 s old") << "Lilit" << isoTime(119) << 119 << "Lilit";
    QTest::newRow("121 s old") << "Lilit" << isoTime(121) << 121 << "";
    QTest::newRow("a slow clock's beat written just now") << "Lilit" << isoTime(300) << 0 << "Lilit";
    QTest::newRow("a minute ahead counts as fresh") << "Lilit" << isoTime(-60) << 0 << "Lilit";
    QTest::newRow("three minutes ahead counts as fresh") << "Lilit" << isoTime(-180) << 0 << "Lilit";
    QTest::newRow("a day ahead counts as fresh") << "Lilit" << isoTime(-3600 * 24) << 0 << "Lilit";
    QTest::newRow("a fast clock's beat written 121 s ago") << "Lilit" << isoTime(-180) << 121 << "";
    QTest::newRow("an unparsable beat") << "Lilit"
                                        << "yesterday" << 0 << "";
    QTest::newRow("an empty user") << "" << isoTime(5) << 5 << "";
}

void TstTeam::lockInForce()
{
    QFETCH(QString, user);
    QFETCH(QString, beat);
    QFETCH(int, written);
    QFETCH(QString, holder);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("reviewer")});
    writeAged(folder + QStringLiteral("/lock.json"),
              QJsonObject{{QStringLiteral("user"), user}, {QStringLiteral("beat"), beat}}, written);
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    QCOMPARE(team.lockedBy(), holder);
}

void TstTeam::startEditingAgainstAnotherLock_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("takeOverLine");
    QTest::newRow("100 s old") << 100 << false << false << false;
    QTest::newRow("130 s old is free") << 130 << false << true << false;
    QTest::newRow("by force") << 10 << true << true << true;
}

void TstTeam::startEditingAgainstAnotherLock()
{
    QFETCH(int, age);
    QFETCH(bool, force);
    QFETCH(bool, taken);
    QFETCH(bool, takeOverLine);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("editor")});
    writeLockOf(folder, QStringLiteral("Lilit"), age);
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    // Binding tries without force: a lock in force keeps it out.
    QCOMPARE(team.isEditing(), age > 120);
    if (!team.isEditing())
        QCOMPARE(team.lockedBy(), QStringLiteral("Lilit"));
    team.stopEditing();
    if (age > 120)
        writeLockOf(folder, QStringLiteral("Lilit"), age);
    QCOMPARE(team.startEditing(force), taken);
    QCOMPARE(team.isEditing(), taken);
    QCOMPARE(lockUser(folder), taken ? QStringLiteral("Aram") : QStringLiteral("Lilit"));
    QCOMPARE(whats(team).contains(QStringLiteral("Took over editing from Lilit")), takeOverLine);
    team.stopEditing();
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/lock.json")), !taken);
}

void TstTeam::aLockHoldsWhileItsBeatsChange_data()
{
    // Seconds on this editor's clock between Lilit's beats, whatever her own clock writes in them.
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<int>("beatAhead");
    QTest::addColumn<QString>("holder");
    QTest::newRow("beats every 30 s by a slow clock") << QList<int>{30, 30, 30, 30, 30} << -600 << "Lilit";
    QTest::newRow("beats every 30 s by a fast clock") << QList<int>{30, 30, 30, 30, 30} << 600 << "Lilit";
    QTest::newRow("a last beat 119 s ago") << QList<int>{30, 119} << 0 << "Lilit";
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
            QCOMPARE(team.lockedBy(), QStringLiteral("Lilit"));
        }
    }
    QCOMPARE(team.lockedBy(), holder);
    QCOMPARE(team.startEditing(false), holder.isEmpty());
}

void TstTeam::aTakenOverLockIsNeverRewritten()
{
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder =
        writeTeam(film,
                  {QStringLiteral("Aram"), QStringLiteral("owner"), QStringLiteral("Lilit"), QStringLiteral("editor")});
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
    QSignalSpy changed(&aram, &Team::changed);
    QVERIFY(!aram.confirmLock());
    QVERIFY(!aram.isEditing());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(aram.takeLostNotice(), QStringLiteral("Lilit"));
    QVERIFY(aram.takeLostNotice().isEmpty());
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
    QVERIFY(!whats(second).contains(QStringLiteral("Took over editing from Aram")));
}

void TstTeam::aGuardOfAnotherTakerKeepsOut()
{
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner")});
    const QString guard = folder + QStringLiteral("/lock.json.taking");
    {
        QFile file(guard);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("other");
    }
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    QVERIFY(!team.isEditing());
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/lock.json")));
    // A guard left by an editor that stopped half-way goes stale.
    {
        QFile file(guard);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    QVERIFY(team.startEditing(false));
    QVERIFY(!QFileInfo::exists(guard));
    QCOMPARE(lockUser(folder), QStringLiteral("Aram"));
}

// Whose lock it is, where, and whether its editor still runs.
enum class Holder { GoneHere, RunningHere, GoneElsewhere, AnotherMemberGoneHere, FormerVersionHere, ThisEditor };

void TstTeam::aLockLeftByACrashIsTakenBack_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<bool>("takenBack");
    QTest::newRow("mine, here, its editor gone") << Holder::GoneHere << true;
    QTest::newRow("mine, here, its editor still running") << Holder::RunningHere << false;
    QTest::newRow("mine, on another machine") << Holder::GoneElsewhere << false;
    QTest::newRow("another member's, here, gone") << Holder::AnotherMemberGoneHere << false;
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
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 gone = ended.processId();
    QVERIFY(ended.waitForFinished());
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(running.waitForStarted());
    QJsonObject lock{{QStringLiteral("user"), holder == Holder::AnotherMemberGoneHere ? QStringLiteral("Lilit")
                                                                                        : QStringLiteral("aram")},
                     {QStringLiteral("machine"),
                      holder == Holder::GoneElsewhere ? QStringLiteral("elsewhere") : QHostInfo::localHostName()},
                     {QStringLiteral("beat"), isoTime(20)},
                     {QStringLiteral("session"), QStringLiteral("a run before")}};
    if (holder != Holder::FormerVersionHere)
        lock.insert(QStringLiteral("pid"), holder == Holder::RunningHere ? running.processId()
                                               : holder == Holder::ThisEditor ? QCoreApplication::applicationPid()
                                                                              : gone);
    QVERIFY(writeTeamJson(folder + QStringLiteral("/lock.json"), lock));

    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    running.kill();
    running.waitForFinished();
    QCOMPARE(team.isEditing(), takenBack);
    QCOMPARE(team.takeReclaimedNotice(), takenBack);
    QVERIFY(!team.takeReclaimedNotice());
    QCOMPARE(team.mayEdit(nullptr), takenBack);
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
    QVERIFY(!team.startTeam(QString()));
    QVERIFY(team.startTeam(film));
    const QString folder = teamFolder(film);
    QCOMPARE(team.folder(), folder);
    for (const char *sub : {"comments", "versions", "history", "decisions"})
        QVERIFY(QFileInfo(folder + QLatin1Char('/') + QLatin1String(sub)).isDir());
    const QJsonObject json = Team::readJsonFile(folder + QStringLiteral("/team.json"));
    QCOMPARE(json.value(QStringLiteral("app")).toString(), QStringLiteral("JORV Editor"));
    QVERIFY(QDateTime::fromString(json.value(QStringLiteral("created")).toString(), Qt::ISODate).isValid());
    QCOMPARE(json.value(QStringLiteral("members")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Aram")},
                                     {QStringLiteral("role"), QStringLiteral("owner")}}}));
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
    json.insert(QStringLiteral("future"), QStringLiteral("kept"));
    writeTeamJson(folder + QStringLiteral("/team.json"), json);
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    QVERIFY(team.saveTeam({{QStringLiteral(" Aram "), Team::Role::Owner},
                           {QStringLiteral("  "), Team::Role::Editor},
                           {QStringLiteral("Lilit"), Team::Role(7)}},
                          {{0, 1}, {2, 3}}, QStringLiteral("//server/media")));
    json = Team::readJsonFile(folder + QStringLiteral("/team.json"));
    QCOMPARE(json.value(QStringLiteral("future")).toString(), QStringLiteral("kept"));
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
    QVERIFY(!team.saveTeam({}, {}, QString()));
}

void TstTeam::ownSavesAreNotAnotherMembers_data()
{
    QTest::addColumn<int>("secondsSinceOwnSave");
    QTest::addColumn<QString>("lockHolder");
    QTest::addColumn<bool>("reported");
    QTest::newRow("2 s after the own save") << 2 << "Lilit" << false;
    QTest::newRow("5 s after, Lilit holds the lock") << 5 << "Lilit" << true;
    QTest::newRow("5 s after, no lock") << 5 << "" << true;
}

void TstTeam::ownSavesAreNotAnotherMembers()
{
    QFETCH(int, secondsSinceOwnSave);
    QFETCH(QString, lockHolder);
    QFETCH(bool, reported);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("reviewer")});
    writeTeamJson(film, QJsonObject{{QStringLiteral("v"), 1}});
    if (!lockHolder.isEmpty())
        writeLockOf(folder, lockHolder, 1);
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    team.setLastOwnSave(QDateTime::currentDateTimeUtc().addSecs(-secondsSinceOwnSave));
    QSignalSpy saved(&team, &Team::projectSaved);
    QSignalSpy changed(&team, &Team::changed);
    {
        QFile file(film);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("\n");
    }
    QVERIFY(changed.wait(5000));
    if (reported) {
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toString(), lockHolder);
    } else {
        QTest::qWait(400);
        QCOMPARE(saved.size(), 0);
    }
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
    for (int i = 0; i < 50; ++i) {
        team.log(QStringLiteral("one %1").arg(i));
        twin.log(QStringLiteral("two %1").arg(i));
    }
    QFile mine(folder + QStringLiteral("/history/Aram.jsonl"));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = mine.readAll().split('\n');
    QCOMPARE(lines.size(), 101);
    for (int i = 0; i < 100; ++i)
        QVERIFY(!QJsonDocument::fromJson(lines[i]).object().value(QStringLiteral("what")).toString().isEmpty());
    const QList<Team::HistoryEntry> all = team.history(500);
    QCOMPARE(all.size(), 102);
    QCOMPARE(all.first().what, QStringLiteral("Future cut"));
    QCOMPARE(all.last().what, QStringLiteral("Old cut"));
    QCOMPARE(team.history(1).size(), 1);
    QCOMPARE(team.history(1).first().what, QStringLiteral("Future cut"));
}

QTEST_GUILESS_MAIN(TstTeam)
#include "tst_team.moc"
