// Handing a project over: media under distinct names, a second hand-over into
// the same place, the team folder under its new owner and HANDOVER.txt.
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "editor/team/team.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

void writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Project twoShots(const QString &a, const QString &b)
{
    Project p;
    const int32_t first = addFile(p, 100);
    p.media.last().path = a;
    const int32_t second = addFile(p, 100);
    p.media.last().path = b;
    put(p, first, V1, 0, 50);
    put(p, second, V1, 50, 50);
    return p;
}

} // namespace

class TstHandOver : public QObject
{
    Q_OBJECT
private slots:
    void secondHandOverIntoTheSamePlace_data();
    void secondHandOverIntoTheSamePlace();
    void withoutMediaNothingIsCopied();
    void teamFolderUnderTheNewOwner_data();
    void teamFolderUnderTheNewOwner();
};

void TstHandOver::secondHandOverIntoTheSamePlace_data()
{
    QTest::addColumn<QByteArray>("laterContent");
    QTest::addColumn<QString>("laterName");
    QTest::newRow("the same file is reused") << QByteArray("first") << "shot.mp4";
    QTest::newRow("another film takes the next free name") << QByteArray("other film") << "shot (2).mp4";
}

void TstHandOver::secondHandOverIntoTheSamePlace()
{
    QFETCH(QByteArray, laterContent);
    QFETCH(QString, laterName);
    TempDataDir dir;
    const QString a = dir.filePath(QStringLiteral("one/shot.mp4"));
    const QString b = dir.filePath(QStringLiteral("two/Shot.mp4"));
    writeText(a, "first");
    writeText(b, "second");
    Team team;
    const QString destination = dir.filePath(QStringLiteral("out/film"));
    QString file;
    QString why;
    QVERIFY2(team.handOver(twoShots(a, b), destination, QStringLiteral("Ani"), QString(), true, &file, &why),
             qPrintable(why));
    QCOMPARE(readText(destination + QStringLiteral("/Media/shot.mp4")), QStringLiteral("first"));
    QCOMPARE(readText(destination + QStringLiteral("/Media/Shot (2).mp4")), QStringLiteral("second"));

    // Later the first shot's place holds another film, handed over again.
    writeText(a, laterContent);
    QVERIFY2(team.handOver(twoShots(a, b), destination, QStringLiteral("Ani"), QString(), true, &file, &why),
             qPrintable(why));
    Project handed;
    QVERIFY2(readProjectFile(file, handed, why), qPrintable(why));
    QCOMPARE(handed.media[0].path, destination + QStringLiteral("/Media/") + laterName);
    QCOMPARE(readText(handed.media[0].path), QString::fromUtf8(laterContent));
    QCOMPARE(readText(handed.media[1].path), QStringLiteral("second"));
    QCOMPARE(readText(destination + QStringLiteral("/Media/shot.mp4")), QStringLiteral("first"));
}

void TstHandOver::withoutMediaNothingIsCopied()
{
    TempDataDir dir;
    const QString a = dir.filePath(QStringLiteral("one/shot.mp4"));
    writeText(a, "first");
    Project p = twoShots(a, dir.filePath(QStringLiteral("gone.mp4")));
    p.media[0].proxy = QStringLiteral("/proxies/a.mp4");
    Team team;
    team.setUser(QStringLiteral("Aram"));
    const QString destination = dir.filePath(QStringLiteral("out/film"));
    QString file;
    QString why;
    QList<QPair<int, int>> steps;
    QVERIFY(team.handOver(p, destination, QStringLiteral(" Ani "), QStringLiteral("  done  "), false, &file, &why,
                          [&steps](int done, int total) {
                              steps.append({done, total});
                              return true;
                          }));
    QCOMPARE(steps, (QList<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    QVERIFY(QDir(destination + QStringLiteral("/Media")).isEmpty());
    Project handed;
    QVERIFY(readProjectFile(file, handed, why));
    QCOMPARE(handed.media[0].path, a);
    QVERIFY(handed.media[0].proxy.isEmpty());
    const QStringList letter = readText(destination + QStringLiteral("/HANDOVER.txt")).split(QLatin1Char('\n'));
    QVERIFY(letter[0].startsWith(QStringLiteral("Project handed over by Aram to Ani on ")));
    QCOMPARE(letter.mid(1),
             (QStringList{QString(), QStringLiteral("done"), QString(),
                          QStringLiteral("Open the project: Project.jorvedit"), QString()}));
}

void TstHandOver::teamFolderUnderTheNewOwner_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QStringList>("members");
    QTest::newRow("an existing editor, other case and blanks")
        << "  lilit "
        << QStringList{QStringLiteral("Aram:editor"), QStringLiteral("Lilit:owner"), QStringLiteral("Cara:client")};
    QTest::newRow("a new name") << "Dara"
                                << QStringList{QStringLiteral("Aram:editor"), QStringLiteral("Lilit:editor"),
                                               QStringLiteral("Cara:client"), QStringLiteral("Dara:owner")};
}

void TstHandOver::teamFolderUnderTheNewOwner()
{
    QFETCH(QString, recipient);
    QFETCH(QStringList, members);
    TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(film,
                                     {QStringLiteral("Aram"), QStringLiteral("owner"), QStringLiteral("Lilit"),
                                      QStringLiteral("editor"), QStringLiteral("Cara"), QStringLiteral("client")});
    Project p;
    put(p, addFile(p, 100), V1, 0, 50);
    Team team;
    team.setUser(QStringLiteral("Aram"));
    team.setProject(film);
    QVERIFY(team.isEditing());
    const QString open =
        team.addComment(40, p.sequenceId, QStringLiteral("Fix <this>"), QString(), QImage(8, 8, QImage::Format_RGB32));
    team.addComment(41, p.sequenceId, QStringLiteral("An answer"), open, QImage());
    const QString done = team.addComment(60, p.sequenceId, QStringLiteral("Done"), QString(), QImage());
    team.resolveComment(done, true);
    QVERIFY(!team.saveVersion(p, QStringLiteral("cut")).isEmpty());

    const QString destination = dir.filePath(QStringLiteral("out/film"));
    QString file;
    QString why;
    QVERIFY2(team.handOver(p, destination, recipient, QString(), true, &file, &why), qPrintable(why));
    const QString copied = destination + QStringLiteral("/film.jorvteam");
    QVERIFY(!QFileInfo::exists(copied + QStringLiteral("/lock.json")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/lock.json")));
    QVERIFY(QFileInfo::exists(copied + QStringLiteral("/comments/") + open + QStringLiteral(".jpg")));
    QStringList read;
    for (const QJsonValue &m :
         Team::readJsonFile(copied + QStringLiteral("/team.json")).value(QStringLiteral("members")).toArray())
        read.append(m.toObject().value(QStringLiteral("name")).toString() + QLatin1Char(':')
                    + m.toObject().value(QStringLiteral("role")).toString());
    QCOMPARE(read, members);
    // The hand-over line goes to the old folder's history only.
    Team later;
    later.setUser(recipient);
    later.setProject(file);
    QCOMPARE(later.role(), Team::Role::Owner);
    QCOMPARE(later.versions().size(), 1);
    for (const Team::HistoryEntry &e : later.history(100))
        QVERIFY(!e.what.startsWith(QStringLiteral("Handed the project over")));
    QStringList logged;
    for (const Team::HistoryEntry &e : team.history(100))
        logged.append(e.what);
    QVERIFY(logged.contains(QStringLiteral("Handed the project over to %1").arg(recipient.trimmed())));
    const QString letter = readText(destination + QStringLiteral("/HANDOVER.txt"));
    QVERIFY2(letter.contains(
                 QStringLiteral("Open the project: film.jorvedit\nVersion 1 waits for approval\n\nOpen comments:\n"
                                "  00:00:01:15  Aram: Fix <this>\n")),
             qPrintable(letter));
    QVERIFY(!letter.contains(QStringLiteral("Done")));
    QVERIFY(!letter.contains(QStringLiteral("An answer")));

    // No open comment of its own left: the list reads none.
    team.resolveComment(open, true);
    QVERIFY(team.handOver(p, dir.filePath(QStringLiteral("out2/film")), recipient, QString(), false, &file, &why));
    QVERIFY(readText(dir.filePath(QStringLiteral("out2/film/HANDOVER.txt")))
                .endsWith(QStringLiteral("Open comments:\n  none\n")));
}

QTEST_MAIN(TstHandOver)
#include "tst_handover.moc"
