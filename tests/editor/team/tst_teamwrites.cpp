// The ways a project file is written besides the editor window's own save:
// a hand-over into the project's folder or onto another team's project, and
// the studio's montage project beside a recording. None writes over a team
// project while a member holds its editing lock; with the lock free, only the
// member's own project is written, which it read: another team's project and
// the studio's montage, which never read it, leave it be. Judged by the bytes
// of the file on disk.
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "editor/team/team.h"
#include "studio/app/editorlink.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A team project holding one marker, as the members saved it.
QString teamProject(const QString &path)
{
    Project p;
    p.addMarker(10, QStringLiteral("kept"));
    QString why;
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeProjectFile(path, p, why);
    return writeTeam(path, {QStringLiteral("Aram"), QStringLiteral("owner"), QStringLiteral("Lilit"),
                            QStringLiteral("editor")});
}

} // namespace

class TstTeamWrites : public QObject
{
    Q_OBJECT
private slots:
    void noWriteOverTheHolder_data();
    void noWriteOverTheHolder();
};

void TstTeamWrites::noWriteOverTheHolder_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("lockAge"); // seconds since Lilit's last beat; -1 for no lock
    for (const char *way : {"hand-over into its own folder", "hand-over onto another team's project",
                            "the studio's montage project"}) {
        QTest::addRow("%s, Lilit holding", way) << QString::fromLatin1(way) << 5;
        QTest::addRow("%s, a lock gone stale", way) << QString::fromLatin1(way) << 300;
        QTest::addRow("%s, no lock", way) << QString::fromLatin1(way) << -1;
    }
}

void TstTeamWrites::noWriteOverTheHolder()
{
    QFETCH(QString, way);
    QFETCH(int, lockAge);
    TempDataDir dir;
    const QString own = dir.filePath(QStringLiteral("film/film.jorvedit"));
    const QString other = dir.filePath(QStringLiteral("other/film/film.jorvedit"));
    const QString recording = dir.filePath(QStringLiteral("rec/film.mp4"));
    const QString studioProject = dir.filePath(QStringLiteral("rec/film.jorvedit"));
    const QString target = way.startsWith(QLatin1String("hand-over into")) ? own
        : way.startsWith(QLatin1String("hand-over onto"))                  ? other
                                                                           : studioProject;
    const QString folder = teamProject(target);
    if (target != own)
        teamProject(own);
    if (lockAge >= 0)
        writeLockOf(folder, QStringLiteral("Lilit"), lockAge);
    const QByteArray before = bytesOf(target);

    bool written = false;
    QString why;
    if (target == studioProject) {
        written = !writeMontageProject(recording, QStringLiteral("Evening"), QSize(640, 360), 25, 2000000, &why)
                       .isEmpty();
    } else {
        qint64 now = 0;
        Team aram;
        aram.setClock([&now] { return now; });
        aram.setUser(QStringLiteral("Aram"));
        aram.setProject(own);
        // A lock met for the first time is judged once a beat could have come.
        now += (TeamLockWatch::kFirstSightSeconds + 1) * 1000;
        QString file;
        Project handed;
        written = aram.handOver(handed, QFileInfo(target).absolutePath(), QStringLiteral("Ani"), QString(), false,
                                &file, &why);
    }
    const bool held = lockAge >= 0 && lockAge < 120;
    const bool read = target == own;
    QCOMPARE(written, read && !held);
    if (written) {
        QVERIFY(bytesOf(target) != before);
    } else {
        QCOMPARE(bytesOf(target), before);
        QVERIFY2(why.contains(held ? QStringLiteral("Lilit") : QStringLiteral("team's project")), qPrintable(why));
    }
}

QTEST_GUILESS_MAIN(TstTeamWrites)
#include "tst_teamwrites.moc"
