// The team self-test run by the real editor program: its lines, its files,
// a second run in the same folder, and a folder it does not own.
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace testsupport;

namespace {

// A file that is missing or is not JSON gives an empty object, so the caller sees an empty member
// list and its comparison fails.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

} // namespace

class TstTeamTest : public QObject
{
    Q_OBJECT
private slots:
    void allChecksPassTwice();
    void aFolderOfOtherFilesIsRefused();
};

void TstTeamTest::allChecksPassTwice()
{
    TempDataDir home;
    const QString folder = home.filePath(QStringLiteral("team/run"));
    // Both runs use the same home and folder, so the second one meets the files of the first. The
    // checks after the loop see what is there after both.
    for (int run = 0; run < 2; ++run) {
        const ProgramRun r = runProgram(QStringLiteral("JorvEditor"), {QStringLiteral("--teamtest"), folder}, home);
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ok   "))).size(), 37);
        QVERIFY2(lines.filter(QStringLiteral("FAIL")).isEmpty(), qPrintable(r.out));
        QCOMPARE(lines.last(), QStringLiteral("all team checks passed"));
    }
    const QString team = folder + QStringLiteral("/film.jorvteam");
    for (const char *sub : {"comments", "versions", "decisions", "history"})
        QVERIFY(QFileInfo(team + QLatin1Char('/') + QLatin1String(sub)).isDir());
    // No lock may be left behind when the program has ended.
    QVERIFY(!QFileInfo::exists(team + QStringLiteral("/lock.json")));
    QCOMPARE(QDir(team + QStringLiteral("/versions")).entryList({QStringLiteral("v-*-Anna.jorvedit")}).size(), 2);
    const QStringList comments = QDir(team + QStringLiteral("/comments")).entryList(QDir::Files);
    // One picture and one resolved mark after two runs: the second run does not pile its comments
    // on top of those of the first. The name is made of date, time, author and six hex digits.
    QCOMPARE(comments.filter(QRegularExpression(QStringLiteral("^c-\\d{8}-\\d{6}-Ben-[0-9a-f]{6}\\.jpg$"))).size(), 1);
    QCOMPARE(comments.filter(QStringLiteral(".resolved-Anna.json")).size(), 1);
    QCOMPARE(QDir(team + QStringLiteral("/decisions")).entryList(QDir::Files).size(), 2);
    QFile history(team + QStringLiteral("/history/Anna.jsonl"));
    QVERIFY(history.open(QIODevice::ReadOnly));
    // The history holds one JSON object a line. The split leaves an empty piece after the last
    // line end, which is skipped. A broken line parses to an empty object, has no "what" and so
    // fails.
    for (const QByteArray &line : history.readAll().split('\n')) {
        if (!line.isEmpty())
            QVERIFY(!QJsonDocument::fromJson(line).object().value(QStringLiteral("what")).toString().isEmpty());
    }

    const QString handed = folder + QStringLiteral("/out/film");
    QVERIFY(QFileInfo::exists(handed + QStringLiteral("/film.jorvedit")));
    QVERIFY(QFileInfo::exists(handed + QStringLiteral("/Media/shot.mp4")));
    // The folder handed over has the film, its media and the team data, but no lock.
    QVERIFY(!QFileInfo::exists(handed + QStringLiteral("/film.jorvteam/lock.json")));
    QStringList members;
    for (const QJsonValue &m :
         readJson(handed + QStringLiteral("/film.jorvteam/team.json")).value(QStringLiteral("members")).toArray())
        members.append(m.toObject().value(QStringLiteral("name")).toString() + QLatin1Char(':')
                       + m.toObject().value(QStringLiteral("role")).toString());
    // The order of the members is compared too. The inner brackets are needed because the macro
    // would otherwise split its arguments at the commas inside the braces.
    QCOMPARE(members,
             (QStringList{QStringLiteral("Anna:editor"), QStringLiteral("Ben:editor"), QStringLiteral("Cleo:client"),
                          QStringLiteral("Dara:owner")}));
}

void TstTeamTest::aFolderOfOtherFilesIsRefused()
{
    TempDataDir home;
    // This folder exists before the run and holds a film that the self-test did not make.
    const QString folder = home.subdir(QStringLiteral("mine"));
    QFile other(folder + QStringLiteral("/film.jorvedit"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("my own film");
    // Closing writes the bytes out, so the program finds the complete file.
    other.close();
    const ProgramRun r = runProgram(QStringLiteral("JorvEditor"), {QStringLiteral("--teamtest"), folder}, home);
    QCOMPARE(r.code, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A single line means that the run gave up without reporting any check.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("FAIL ")));
    // Opened again on the same object, which reads from the start. The film must be unchanged to
    // the byte.
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("my own film"));
}

QTEST_GUILESS_MAIN(TstTeamTest)
#include "tst_teamtest.moc"
