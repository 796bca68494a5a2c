// Comments with pictures and answers, resolving, versions, decisions and the
// approval line, read back from the files a team folder holds.
#include "editor/model/document.h"
#include "editor/team/team.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/teamfolder.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// A team folder on disk with the Team under test already opened on it as Aram. The members are
// initialised in the order they are declared: film takes its path from dir, so dir has to stay
// first. They are destroyed in reverse, so team goes before the directory it works in.
struct Folder
{
    TempDataDir dir;
    QString film = dir.filePath(QStringLiteral("film.jorvedit"));
    QString folder;
    Team team;

    // The role applies to Aram alone; Lilit is a reviewer and Cara a client in each test that uses
    // this fixture. Team members are handed over as a flat list of name and role in turn. The
    // folder is written before setProject, so the team file is there when the project is opened.
    explicit Folder(const QString &role = QStringLiteral("owner"))
    {
        folder = writeTeam(film,
                           {QStringLiteral("Aram"), role, QStringLiteral("Lilit"), QStringLiteral("reviewer"),
                            QStringLiteral("Cara"), QStringLiteral("client")});
        team.setUser(QStringLiteral("Aram"));
        team.setProject(film);
    }
    // Puts a version straight into the folder, past saveVersion, so a test can choose its id and
    // time and needs no right to save. A version is two files under one id: the .json with author
    // and time, and the .jorvedit copy of the project. With withCopy false only the first exists,
    // as when a sync has delivered half of it. The method has to stay void, because QVERIFY
    // returns without a value on failure.
    void writeVersion(const QString &id, const QString &time, bool withCopy = true)
    {
        writeTeamJson(folder + QStringLiteral("/versions/") + id + QStringLiteral(".json"),
                      QJsonObject{{QStringLiteral("author"), QStringLiteral("x")}, {QStringLiteral("time"), time}});
        if (withCopy) {
            QFile copy(folder + QStringLiteral("/versions/") + id + QStringLiteral(".jorvedit"));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(Project().writeDocument());
        }
    }
};

// Gathers the texts of the comments, not their ids, in list order. One QCOMPARE against it then
// checks content, number and order together.
QStringList ids(const QList<Team::Comment> &list)
{
    QStringList out;
    for (const Team::Comment &c : list)
        out.append(c.text);
    return out;
}

} // namespace

class TstTeamReview : public QObject
{
    Q_OBJECT
private slots:
    void commentsAreWrittenAndReadBack();
    void commentRefusals_data();
    void commentRefusals();
    void outsideCommentFilesAreSkipped_data();
    void outsideCommentFilesAreSkipped();
    void latestResolutionWins();
    void deletingNeedsAuthorOrTeamBit();
    void versionsInOrderWithDecisions();
    void rolesDecideAndSaveVersions_data();
    void rolesDecideAndSaveVersions();
    void approvalLines();
    void aFloodOfChangesStillRefreshes();
    void readingAVersion();
};

void TstTeamReview::commentsAreWrittenAndReadBack()
{
    Folder f;
    QSignalSpy changed(&f.team, &Team::changed);
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    // The text goes in with two spaces at either end and is expected back as "Cut here", so
    // addComment trims it before storing.
    const QString first = f.team.addComment(40, 3, QStringLiteral("  Cut here  "), QString(), picture);
    QVERIFY(Team::isCommentId(first));
    QVERIFY(first.startsWith(QStringLiteral("c-")));
    QVERIFY(first.contains(QStringLiteral("-Aram-")));
    QCOMPARE(changed.size(), 1);
    const QJsonObject stored =
        Team::readJsonFile(f.folder + QStringLiteral("/comments/") + first + QStringLiteral(".json"));
    // The frame is stored as a string and the version as a number. QJsonValue::toString gives an
    // empty string for a number, so this fails if the frame is ever written as a plain 40.
    QCOMPARE(stored.value(QStringLiteral("frame")).toString(), QStringLiteral("40"));
    QCOMPARE(stored.value(QStringLiteral("text")).toString(), QStringLiteral("Cut here"));
    // No version has been saved yet, so the comment belongs to version 0. The answer written after
    // two saves carries 2 instead.
    QCOMPARE(stored.value(QStringLiteral("version")).toInt(), 0);
    const QImage read = f.team.commentPicture(first);
    QCOMPARE(read.size(), QSize(64, 36));
    // The picture is kept as a JPEG, which does not return exact colours: a red of 193 to 207
    // passes for the 200 that was painted.
    QVERIFY(qAbs(read.pixelColor(10, 10).red() - 200) < 8);

    QVERIFY(!f.team.saveVersion(Project(), QString()).isEmpty());
    // The time in an id goes down to whole seconds, as in v-20250314-093015-Aram, so 1100 ms is
    // certain to reach another one.
    QTest::qWait(1100); // the second version needs its own stamp
    QVERIFY(!f.team.saveVersion(Project(), QStringLiteral("grade")).isEmpty());
    const QString answer = f.team.addComment(40, 3, QStringLiteral("Yes"), first, QImage());
    const QString early = f.team.addComment(5, 3, QStringLiteral("Early"), QString(), QImage());
    QCOMPARE(Team::readJsonFile(f.folder + QStringLiteral("/comments/") + answer + QStringLiteral(".json"))
                 .value(QStringLiteral("version"))
                 .toInt(),
             2);
    QVERIFY(f.team.commentPicture(answer).isNull());
    const QList<Team::Comment> list = f.team.comments();
    // The comments were made in the order Cut here, Yes, Early. The list puts frame 5 ahead of
    // frame 40, and within frame 40 the question ahead of its answer.
    QCOMPARE(ids(list), (QStringList{QStringLiteral("Early"), QStringLiteral("Cut here"), QStringLiteral("Yes")}));
    QCOMPARE(list[2].parent, first);
    QCOMPARE(list[1].frame, 40);
    QCOMPARE(list[1].sequence, 3);
    QVERIFY(!list[1].resolved);
    Q_UNUSED(early);
}

void TstTeamReview::commentRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("text");
    QTest::newRow("only spaces") << "Aram"
                                 << "   ";
    QTest::newRow("empty") << "Aram"
                           << "";
}

// A refused comment must leave no trace: an empty id comes back, no file appears in the comments
// folder and no changed signal goes out. The user is the owner in both rows, so the blank text
// alone is the ground for refusal.
void TstTeamReview::commentRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, text);
    Folder f;
    f.team.setUser(user);
    QSignalSpy changed(&f.team, &Team::changed);
    QVERIFY(f.team.addComment(1, 0, text, QString(), QImage()).isEmpty());
    QVERIFY(QDir(f.folder + QStringLiteral("/comments")).isEmpty());
    QCOMPARE(changed.size(), 0);
    // A role without the comment bit is refused as well.
    const QString film = f.dir.filePath(QStringLiteral("mute.jorvedit"));
    // The third argument gives the role reviewer a set of bits of its own, here 0. That overrides
    // what a reviewer may do elsewhere in these tests, where Lilit comments in the same role.
    writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("reviewer")}, {{QStringLiteral("reviewer"), 0}});
    Team mute;
    mute.setUser(QStringLiteral("Aram"));
    mute.setProject(film);
    QVERIFY(mute.addComment(1, 0, QStringLiteral("hello"), QString(), QImage()).isEmpty());
    QVERIFY(!mute.resolveComment(QStringLiteral("c-20250314-093015-Aram-aaaaaa"), true));
}

// fileId names the file and storedId is what the file says about itself. A comment is listed when
// the two agree and the id has the proper form. The c-hello row agrees with its file name and
// still fails on form; the 000000 row has the form and fails on agreement.
void TstTeamReview::outsideCommentFilesAreSkipped_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<bool>("listed");
    QTest::newRow("well formed") << "c-20250314-093015-Ani-3f9a1c"
                                 << "c-20250314-093015-Ani-3f9a1c" << true;
    QTest::newRow("id of another file") << "c-20250314-093015-Ani-3f9a1c"
                                        << "c-20250314-093015-Ani-000000" << false;
    QTest::newRow("id leading out of the folder") << "c-x"
                                                  << "../../team" << false;
    QTest::newRow("id not of the form") << "c-hello"
                                        << "c-hello" << false;
    QTest::newRow("no id") << "c-20250314-093015-Ani-3f9a1c"
                           << "" << false;
}

void TstTeamReview::outsideCommentFilesAreSkipped()
{
    QFETCH(QString, fileId);
    QFETCH(QString, storedId);
    QFETCH(bool, listed);
    Folder f;
    // The author is written with tags in it and differs from the Ani in the id. comments() is
    // expected to hand the field back as stored, tags included, so whoever shows it has to treat
    // it as plain text.
    writeTeamJson(f.folder + QStringLiteral("/comments/") + fileId + QStringLiteral(".json"),
                  QJsonObject{{QStringLiteral("id"), storedId},
                              {QStringLiteral("author"), QStringLiteral("<b>Ani</b>")},
                              {QStringLiteral("frame"), QStringLiteral("12")},
                              {QStringLiteral("text"), QStringLiteral("x")},
                              {QStringLiteral("time"), isoTime(5)}});
    const QList<Team::Comment> list = f.team.comments();
    QCOMPARE(list.size(), listed ? 1 : 0);
    if (listed)
        QCOMPARE(list.first().author, QStringLiteral("<b>Ani</b>"));
    // A file grown past the cap is not read at all.
    writeTeamJson(f.folder + QStringLiteral("/comments/c-20250314-093015-Big-3f9a1c.json"),
                  QJsonObject{{QStringLiteral("id"), QStringLiteral("c-20250314-093015-Big-3f9a1c")},
                              {QStringLiteral("text"), QString(int(Team::kMaxJsonBytes), QLatin1Char('x'))}});
    // The text alone is as long as the cap, so with the id and the braces around it the file is
    // larger. In the well formed row the count stays at 1: the oversized file is passed over
    // without losing its neighbour.
    QCOMPARE(f.team.comments().size(), listed ? 1 : 0);
    // These ids come from the caller rather than from a file, and they hold path steps. Deleting
    // and resolving answer false and the picture is null.
    QVERIFY(!f.team.deleteComment(QStringLiteral("../../team")));
    QVERIFY(!f.team.resolveComment(QStringLiteral("../x"), true));
    QVERIFY(f.team.commentPicture(QStringLiteral("../x")).isNull());
    QVERIFY(QFileInfo::exists(f.folder + QStringLiteral("/team.json")));
}

// Members resolve a comment in files of their own, so two answers can lie side by side and the
// later time decides. The last argument is an age in seconds: Aram's yes is 300 s old and Lilit's
// no is new, so the comment counts as open and carries her name.
void TstTeamReview::latestResolutionWins()
{
    Folder f;
    const QString id = QStringLiteral("c-20250314-093015-Aram-3f9a1c");
    writeCommentFile(f.folder, id, QStringLiteral("Aram"), 10, 0, QStringLiteral("x"));
    writeResolution(f.folder, id, QStringLiteral("Aram"), true, 300);
    writeResolution(f.folder, id, QStringLiteral("Lilit"), false, 0);
    QList<Team::Comment> list = f.team.comments();
    QVERIFY(!list.first().resolved);
    QCOMPARE(list.first().resolvedBy, QStringLiteral("Lilit"));
    // Aram's next answer has to carry a later time than Lilit's, which was written a moment ago.
    QTest::qWait(1100);
    QVERIFY(f.team.resolveComment(id, true));
    list = f.team.comments();
    QVERIFY(list.first().resolved);
    QCOMPARE(list.first().resolvedBy, QStringLiteral("Aram"));
    // Resolving again goes to the file named after the comment and the member, so Aram's earlier
    // answer is replaced and Lilit's file is left alone.
    QVERIFY(QFileInfo::exists(f.folder + QStringLiteral("/comments/") + id + QStringLiteral(".resolved-Aram.json")));
}

// Runs as an editor, who may delete his own comment but not Lilit's, and then as an owner, who may
// delete hers. An id that has the right form but no file gives false as well.
void TstTeamReview::deletingNeedsAuthorOrTeamBit()
{
    Folder f(QStringLiteral("editor"));
    const QString mine =
        f.team.addComment(10, 0, QStringLiteral("mine"), QString(), QImage(8, 8, QImage::Format_RGB32));
    const QString theirs = QStringLiteral("c-20250314-093015-Lilit-3f9a1c");
    writeCommentFile(f.folder, theirs, QStringLiteral("Lilit"), 20, 0, QStringLiteral("theirs"));
    // This is Lilit's answer to Aram's comment, on the same frame 10. Deleting the question does
    // not take the answer along: it stays listed, ahead of her other comment on frame 20.
    writeCommentFile(f.folder, QStringLiteral("c-20250314-093016-Lilit-000001"), QStringLiteral("Lilit"), 10, 0,
                     QStringLiteral("answer"), mine);
    QVERIFY(!f.team.deleteComment(theirs));
    QVERIFY(!f.team.deleteComment(QStringLiteral("c-20250314-093015-Nobody-3f9a1c")));
    QVERIFY(f.team.deleteComment(mine));
    QVERIFY(!QFileInfo::exists(f.folder + QStringLiteral("/comments/") + mine + QStringLiteral(".jpg")));
    QCOMPARE(ids(f.team.comments()), (QStringList{QStringLiteral("answer"), QStringLiteral("theirs")}));
    // The owner may delete anyone's.
    writeTeam(f.film, {QStringLiteral("Aram"), QStringLiteral("owner")});
    // The team file was rewritten with Aram as owner; opening the project again makes the Team
    // take up the new role.
    f.team.setProject(f.film);
    QVERIFY(f.team.deleteComment(theirs));
    QCOMPARE(ids(f.team.comments()), QStringList{QStringLiteral("answer")});
}

void TstTeamReview::versionsInOrderWithDecisions()
{
    Folder f;
    const QString same = isoTime(100);
    // Two versions share one time, and the one that sorts later by id is written first. The id
    // breaks the tie, so Aram's comes before Lilit's whatever the order of writing.
    f.writeVersion(QStringLiteral("v-20250314-093015-Lilit"), same);
    f.writeVersion(QStringLiteral("v-20250314-093015-Aram"), same);
    f.writeVersion(QStringLiteral("v-20250314-090000-Cara"), isoTime(500));
    f.writeVersion(QStringLiteral("v-20250314-100000-Cara"), isoTime(10), false); // copy still on its way
    writeTeamJson(f.folder + QStringLiteral("/decisions/v-20250314-093015-Aram-Lilit-1.json"),
                  QJsonObject{{QStringLiteral("version"), QStringLiteral("v-20250314-093015-Aram")},
                              {QStringLiteral("status"), QStringLiteral("changes")},
                              {QStringLiteral("by"), QStringLiteral("Lilit")},
                              {QStringLiteral("time"), isoTime(50)}});
    // The second decision on the same version is 20 s old against 50 s for the first, so it is the
    // one that counts: status, note and name all come from Cara's file.
    writeTeamJson(f.folder + QStringLiteral("/decisions/v-20250314-093015-Aram-Cara-2.json"),
                  QJsonObject{{QStringLiteral("version"), QStringLiteral("v-20250314-093015-Aram")},
                              {QStringLiteral("status"), QStringLiteral("approved")},
                              {QStringLiteral("note"), QStringLiteral("fine")},
                              {QStringLiteral("by"), QStringLiteral("Cara")},
                              {QStringLiteral("time"), isoTime(20)}});
    const QList<Team::Version> list = f.team.versions();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].id, QStringLiteral("v-20250314-090000-Cara"));
    QCOMPARE(list[1].id, QStringLiteral("v-20250314-093015-Aram"));
    QCOMPARE(list[2].id, QStringLiteral("v-20250314-093015-Lilit"));
    // Numbers count from 1 along the sorted list, so index 1 is version 2. The version still
    // lacking its copy is left out and takes no number.
    QCOMPARE(list[1].number, 2);
    QCOMPARE(list[1].status, QStringLiteral("approved"));
    QCOMPARE(list[1].decidedBy, QStringLiteral("Cara"));
    QCOMPARE(list[1].decisionNote, QStringLiteral("fine"));
    QVERIFY(list[2].status.isEmpty());
    QVERIFY(!list[2].decidedAt.isValid());
}

void TstTeamReview::rolesDecideAndSaveVersions_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("decides");
    QTest::addColumn<bool>("comments");
    QTest::newRow("owner") << "Aram" << true << true << true;
    QTest::newRow("reviewer") << "Lilit" << false << false << true;
    QTest::newRow("client") << "Cara" << false << true << true;
}

// The version to decide on is written by hand, so decide() has something to work on even for a
// user who may not save. The user is changed after the project was opened, and the rights must
// follow without opening it again.
void TstTeamReview::rolesDecideAndSaveVersions()
{
    QFETCH(QString, user);
    QFETCH(bool, saves);
    QFETCH(bool, decides);
    QFETCH(bool, comments);
    Folder f;
    const QString id = QStringLiteral("v-20250314-093015-Aram");
    f.writeVersion(id, isoTime(100));
    f.team.setUser(user);
    QCOMPARE(!f.team.saveVersion(Project(), QString()).isEmpty(), saves);
    QCOMPARE(f.team.decide(id, QStringLiteral("approved"), QString()), decides);
    QCOMPARE(!f.team.addComment(1, 0, QStringLiteral("a"), QString(), QImage()).isEmpty(), comments);
}

// Follows the approval line from an empty folder through waiting, changes asked for and approved.
// The versions are written with falling ages, 300, 200 and 100 s, so they are numbered 1, 2 and 3
// in the order written.
void TstTeamReview::approvalLines()
{
    Folder f;
    QCOMPARE(f.team.approvalStatus(), QStringLiteral("No versions yet"));
    f.writeVersion(QStringLiteral("v-20250314-090000-Aram"), isoTime(300));
    f.writeVersion(QStringLiteral("v-20250314-091000-Aram"), isoTime(200));
    QCOMPARE(f.team.approvalStatus(), QStringLiteral("Version 2 waits for approval"));
    QVERIFY(
        f.team.decide(QStringLiteral("v-20250314-091000-Aram"), QStringLiteral("changes"), QStringLiteral("darker")));
    QCOMPARE(f.team.approvalStatus(), QStringLiteral("Changes asked for in version 2 by Aram"));
    // The same member decides on the same version twice, and the approval needs a later time than
    // the request for changes to win over it.
    QTest::qWait(1100);
    QVERIFY(f.team.decide(QStringLiteral("v-20250314-091000-Aram"), QStringLiteral("approved"), QString()));
    // A third version without a decision does not push the approval aside: the line goes on naming
    // version 2.
    f.writeVersion(QStringLiteral("v-20250314-092000-Aram"), isoTime(100));
    // The expected text is built from the stored time in the local zone and locale, so the test
    // holds on a machine set to another language.
    const Team::Version v2 = f.team.versions()[1];
    QCOMPARE(f.team.approvalStatus(),
             QStringLiteral("Version 2 approved by Aram on %1")
                 .arg(QLocale().toString(v2.decidedAt.toLocalTime(), QLocale::ShortFormat)));
    QStringList logged;
    for (const Team::HistoryEntry &e : f.team.history(10))
        logged.append(e.what);
    QVERIFY(logged.contains(QStringLiteral("Asked for changes to version 2")));
    QVERIFY(logged.contains(QStringLiteral("Approved version 2")));
    QVERIFY(!f.team.decide(QStringLiteral("../v"), QStringLiteral("approved"), QString()));
}

void TstTeamReview::readingAVersion()
{
    Folder f;
    Project p;
    put(p, addFile(p, 100), V1, 0, 50);
    const QString id = f.team.saveVersion(p, QStringLiteral("first cut"));
    QVERIFY(Team::isVersionId(id));
    Project read;
    QString error;
    QVERIFY2(f.team.readVersion(id, read, error), qPrintable(error));
    QCOMPARE(read.clips.size(), 1);
    // Only the project copy goes; the .json stays. Reading then fails with a message and
    // versions() drops the entry, while the history still tells that the version was saved.
    QVERIFY(QFile::remove(f.folder + QStringLiteral("/versions/") + id + QStringLiteral(".jorvedit")));
    QVERIFY(!f.team.readVersion(id, read, error));
    QCOMPARE(error, QStringLiteral("The version could not be read."));
    QVERIFY(f.team.versions().isEmpty());
    QCOMPARE(f.team.history(1).first().what, QStringLiteral("Saved a version: first cut"));
}

// A member who writes into the folder without pause gets the others' panels
// refreshed all the same, once per interval and no more, each refresh
// showing what arrived.
void TstTeamReview::aFloodOfChangesStillRefreshes()
{
    Folder f;
    QSignalSpy changed(&f.team, &Team::changed);
    QProcess flood;
    flood.setWorkingDirectory(f.folder + QStringLiteral("/comments"));
    // Writes a new file about every 20 ms until killed. Each holds {} and so no id, which keeps it
    // out of comments() while it still counts as a change in the folder.
    flood.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                       QStringLiteral("i=0; while :; do i=$((i+1)); echo {} > c-flood-$i.json; "
                                                      "sleep 0.02; done")});
    QVERIFY(flood.waitForStarted());
    QElapsedTimer running;
    running.start();
    writeCommentFile(f.folder, QStringLiteral("c-20260101-100000-Lilit-abcdef"), QStringLiteral("Lilit"), 40, 1,
                     QStringLiteral("Arrived in the flood"));
    // Two signals must come while the writing goes on. A refresh put off anew by each change would
    // not come at all here, as the folder is never quiet.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 2, 20000);
    const qint64 ms = running.elapsed();
    // The upper bound is the number of whole intervals passed, plus two for the signals at either
    // end. After three and a half intervals up to 3 + 2 = 5 are allowed.
    QVERIFY2(changed.count() <= ms / Team::kRefreshMs + 2, qPrintable(QStringLiteral("%1 in %2 ms").arg(changed.count()).arg(ms)));
    QCOMPARE(ids(f.team.comments()), QStringList{QStringLiteral("Arrived in the flood")});
    // The loop has no end of its own. Waiting for the process makes sure nothing writes into the
    // folder while the fixture is taken down.
    flood.kill();
    flood.waitForFinished();
}

QTEST_MAIN(TstTeamReview)
#include "tst_teamreview.moc"
