// Two real editor programs on one team project in a shared folder, their
// users named by their logins: they race for the editing lock at start, let
// it go on SIGTERM, leave it to go stale on SIGKILL, and an old holder never
// writes over a forced take-over.
#include "editor/model/project.h"
#include "editor/team/team.h"
#include "tests/support/programrun.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <memory>
#include <signal.h>

using namespace editor;
using namespace testsupport;

namespace {

struct Editor
{
    TempDataDir home;
    QProcess process;

    // A member is named by the login; stored is a name the settings already hold.
    Editor(const QString &login, const QString &project, const QString &stored = QString())
    {
        QProcessEnvironment e = programEnvironment(home);
        e.insert(QStringLiteral("USERNAME"), login);
        process.setProcessEnvironment(e);
        if (!stored.isEmpty())
            QSettings(settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("team/name"), stored);
        process.start(QStringLiteral(JORV_BIN_DIR "/JorvEditor"), {QStringLiteral("--data-dir"), data(), project});
    }
    QString data() { return home.subdir(QStringLiteral("data")); }
    QString settingsFile() { return data() + QStringLiteral("/editor.ini"); }
    // The name the editor's team keeps, once it has bound the project.
    QString teamName() { return QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("team/name")).toString(); }
    ~Editor()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    void stop(int signal)
    {
        ::kill(pid_t(process.processId()), signal);
        process.waitForFinished(30000);
    }
};

struct Shared
{
    TempDataDir dir;
    QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    QString folder;
    Shared()
    {
        QFile file(film);
        if (file.open(QIODevice::WriteOnly))
            file.write(Project().writeDocument());
        folder = writeTeam(film,
                           {QStringLiteral("Aram"), QStringLiteral("editor"), QStringLiteral("Lilit"),
                            QStringLiteral("editor"), QStringLiteral("Cara"), QStringLiteral("owner")});
    }
    QJsonObject lock() const { return Team::readJsonFile(folder + QStringLiteral("/lock.json")); }
    QString holder() const { return lock().value(QStringLiteral("user")).toString(); }
};

} // namespace

class TstLockRace : public QObject
{
    Q_OBJECT
private slots:
    void exactlyOneHoldsAndLetsGo();
    void aSecondEditorOfOneLoginKeepsOff_data();
    void aSecondEditorOfOneLoginKeepsOff();
    void aKilledEditorsLockGoesStale();
    void aForcedTakeOverIsNeverOverwritten();
};

void TstLockRace::exactlyOneHoldsAndLetsGo()
{
    Shared shared;
    auto aram = std::make_unique<Editor>(QStringLiteral("Aram"), shared.film);
    auto lilit = std::make_unique<Editor>(QStringLiteral("Lilit"), shared.film);
    QTRY_VERIFY_WITH_TIMEOUT(!shared.holder().isEmpty(), 60000);
    const QString first = shared.holder();
    const QString session = shared.lock().value(QStringLiteral("session")).toString();
    QVERIFY(first == QLatin1String("Aram") || first == QLatin1String("Lilit"));
    QCOMPARE(shared.lock().value(QStringLiteral("machine")).toString(), QHostInfo::localHostName());
    // Both are up and bound; the lock neither changes hands nor is written twice.
    QTest::qWait(3000);
    QCOMPARE(aram->process.state(), QProcess::Running);
    QCOMPARE(lilit->process.state(), QProcess::Running);
    QCOMPARE(shared.holder(), first);
    QCOMPARE(shared.lock().value(QStringLiteral("session")).toString(), session);
    Editor &holder = first == QLatin1String("Aram") ? *aram : *lilit;
    Editor &other = first == QLatin1String("Aram") ? *lilit : *aram;
    holder.stop(SIGTERM);
    QCOMPARE(holder.process.exitStatus(), QProcess::NormalExit);
    QVERIFY(!QFileInfo::exists(shared.folder + QStringLiteral("/lock.json")));
    QTest::qWait(2000);
    QVERIFY(!QFileInfo::exists(shared.folder + QStringLiteral("/lock.json")));
    other.stop(SIGTERM);
    QVERIFY(!QFileInfo::exists(shared.folder + QStringLiteral("/lock.json")));
}

void TstLockRace::aSecondEditorOfOneLoginKeepsOff_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("login") << QString();
    // The name an earlier version made up and kept in the settings.
    QTest::newRow("login and machine kept") << QStringLiteral("Aram@") + QHostInfo::localHostName();
}

void TstLockRace::aSecondEditorOfOneLoginKeepsOff()
{
    QFETCH(QString, stored);
    Shared shared;
    auto first = std::make_unique<Editor>(QStringLiteral("Aram"), shared.film, stored);
    QTRY_COMPARE_WITH_TIMEOUT(shared.holder(), QStringLiteral("Aram"), 60000);
    const QString session = shared.lock().value(QStringLiteral("session")).toString();
    QVERIFY(!session.isEmpty());
    Editor second(QStringLiteral("Aram"), shared.film, stored);
    // Its team has bound the project and tried for the lock under the same name.
    QTRY_COMPARE_WITH_TIMEOUT(second.teamName(), QStringLiteral("Aram"), 60000);
    QCOMPARE(second.process.state(), QProcess::Running);
    QCOMPARE(shared.holder(), QStringLiteral("Aram"));
    QCOMPARE(shared.lock().value(QStringLiteral("session")).toString(), session);
    // The first lets go; the second held nothing to write back.
    first->stop(SIGTERM);
    QVERIFY(!QFileInfo::exists(shared.folder + QStringLiteral("/lock.json")));
    QTest::qWait(2000);
    QVERIFY(!QFileInfo::exists(shared.folder + QStringLiteral("/lock.json")));
}

void TstLockRace::aKilledEditorsLockGoesStale()
{
    Shared shared;
    {
        Editor aram(QStringLiteral("Aram"), shared.film);
        QTRY_COMPARE_WITH_TIMEOUT(shared.holder(), QStringLiteral("Aram"), 60000);
        aram.stop(SIGKILL);
    }
    QCOMPARE(shared.holder(), QStringLiteral("Aram"));
    // Lilit's editor keeps time by its own clock: the lock holds while it has
    // seen it change within 120 s, whatever the beat's time says.
    qint64 now = 1000000;
    Team lilit;
    lilit.setClock([&now] { return now; });
    lilit.setUser(QStringLiteral("Lilit"));
    lilit.setProject(shared.film);
    QVERIFY(!lilit.isEditing());
    QCOMPARE(lilit.lockedBy(), QStringLiteral("Aram"));
    now += 110000;
    QVERIFY(!lilit.startEditing(false));
    QVERIFY2(lilit.silentHolder(QStringLiteral("Aram")).startsWith(QStringLiteral("Aram has not been heard from for 11")),
             qPrintable(lilit.silentHolder(QStringLiteral("Aram"))));
    now += 11000;
    QVERIFY(lilit.startEditing(false));
    QCOMPARE(shared.holder(), QStringLiteral("Lilit"));
}

void TstLockRace::aForcedTakeOverIsNeverOverwritten()
{
    Shared shared;
    Editor aram(QStringLiteral("Aram"), shared.film);
    QTRY_COMPARE_WITH_TIMEOUT(shared.holder(), QStringLiteral("Aram"), 60000);
    Team cara;
    cara.setUser(QStringLiteral("Cara"));
    cara.setProject(shared.film);
    QVERIFY(!cara.isEditing());
    QVERIFY(cara.startEditing(true));
    // The old holder's next heartbeat finds the lock taken and leaves it.
    QTest::qWait(Team::kBeatMs + 3000);
    QVERIFY(cara.confirmLock());
    QCOMPARE(shared.holder(), QStringLiteral("Cara"));
    aram.stop(SIGTERM);
    QCOMPARE(shared.holder(), QStringLiteral("Cara"));
    QVERIFY(cara.confirmLock());
}

QTEST_GUILESS_MAIN(TstLockRace)
#include "tst_lockrace.moc"
