// The newsroom's word sets and its operations: timing by kind, kept versions,
// approval, headlines, live updates and the archive of shows and videos.
#include "studio/model/studioclock.h"
#include "studio/newsroom/newsroom.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Drives a Newsroom object through its public calls and checks the stories, rundowns, headlines
// and clips it leaves behind. Qt Test runs each private slot as a test, once per row where a
// matching _data slot supplies a table. The tests build their own data, so they can run singly;
// what they share is one manual clock, which stands still until a test moves it and makes exact
// time comparisons possible. Calls that should do nothing are checked by counting the changed
// signal, set up after the preparation so that earlier signals don't count.
class TestNewsroom : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the table by name: a slot called X_data runs ahead of X, and X is then called
    // once for each row. Renaming one of the pair without the other breaks the link.
    void wordSets_data();
    void wordSets();
    void editorRoles();
    void newIds();
    void defaults();
    void timings_data();
    void timings();
    void rundownTotal();
    void addStoryPosition_data();
    void addStoryPosition();
    void versionsMerge();
    void sixtyVersionsKept();
    void approval();
    void statusRefused_data();
    void statusRefused();
    void restoreVersion();
    void updatesAndHeadlines();
    void archiveAndRestore();
    void clipTitles();
    void archivedVideosByName_data();
    void archivedVideosByName();
    void lookups();

private:
    // One test object serves all slots, so time moved forward by approval, updatesAndHeadlines or
    // archiveAndRestore stays moved for the tests after them. Expected times are therefore read
    // from the clock or from nowMs(), not written as fixed numbers.
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
};

void TestNewsroom::wordSets_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("label");
    // Only rows of the set "kind" have their tag compared; the other sets leave it empty.
    QTest::addColumn<QString>("tag");
    QTest::newRow("reader") << "kind"
                            << "reader"
                            << "Reader: the anchor reads"
                            << "READ";
    QTest::newRow("vo") << "kind"
                        << "vo"
                        << "VO: voice over video"
                        << "VO";
    QTest::newRow("sot") << "kind"
                         << "sot"
                         << "SOT: sound bite"
                         << "SOT";
    QTest::newRow("package") << "kind"
                             << "package"
                             << "Package: a finished report"
                             << "PKG";
    QTest::newRow("live") << "kind"
                          << "live"
                          << "Live shot"
                          << "LIVE";
    QTest::newRow("phone") << "kind"
                           << "phone"
                           << "Phone or video call"
                           << "PHONE";
    QTest::newRow("break") << "kind"
                           << "break"
                           << "Break or advertising"
                           << "BREAK";
    QTest::newRow("breaking") << "kind"
                              << "breaking"
                              << "Breaking news"
                              << "BREAKING";
    // A word outside the set is not an error: the label is the word itself and the tag is the word
    // in capitals, here "interview" and "INTERVIEW".
    QTest::newRow("interview") << "kind"
                               << "interview"
                               << "interview"
                               << "INTERVIEW";
    QTest::newRow("draft") << "status"
                           << "draft"
                           << "Draft"
                           << "";
    QTest::newRow("ready") << "status"
                           << "ready"
                           << "Ready for editing"
                           << "";
    QTest::newRow("edited") << "status"
                            << "edited"
                            << "Edited"
                            << "";
    QTest::newRow("approved") << "status"
                              << "approved"
                              << "Approved"
                              << "";
    QTest::newRow("killed") << "status"
                            << "killed"
                            << "Dropped"
                            << "";
    // An unknown status likewise comes back as its own label, so a word that the set lacks can
    // still be shown.
    QTest::newRow("status other") << "status"
                                  << "held"
                                  << "held"
                                  << "";
    QTest::newRow("no video") << "video"
                              << "none"
                              << "No video"
                              << "";
    QTest::newRow("wanted") << "video"
                            << "wanted"
                            << "Video needed"
                            << "";
    QTest::newRow("editing") << "video"
                             << "editing"
                             << "Being edited"
                             << "";
    QTest::newRow("video ready") << "video"
                                 << "ready"
                                 << "Video ready"
                                 << "";
    QTest::newRow("reporter") << "role"
                              << "reporter"
                              << "Journalist"
                              << "";
    QTest::newRow("correspondent") << "role"
                                   << "correspondent"
                                   << "Correspondent"
                                   << "";
    QTest::newRow("editor") << "role"
                            << "editor"
                            << "Editor"
                            << "";
    QTest::newRow("producer") << "role"
                              << "producer"
                              << "Producer"
                              << "";
    QTest::newRow("videoEditor") << "role"
                                 << "videoEditor"
                                 << "Video editor"
                                 << "";
    QTest::newRow("anchor") << "role"
                            << "anchor"
                            << "Anchor"
                            << "";
    QTest::newRow("camera") << "role"
                            << "camera"
                            << "Camera operator"
                            << "";
    QTest::newRow("role other") << "role"
                                << "Editor"
                                << "Editor"
                                << "";
}

void TestNewsroom::wordSets()
{
    QFETCH(QString, set);
    QFETCH(QString, word);
    QFETCH(QString, label);
    QFETCH(QString, tag);
    if (set == QLatin1String("kind")) {
        QCOMPARE(Newsroom::kindLabel(word), label);
        QCOMPARE(Newsroom::kindTag(word), tag);
    } else if (set == QLatin1String("status")) {
        QCOMPARE(Newsroom::statusLabel(word), label);
    } else if (set == QLatin1String("video")) {
        QCOMPARE(Newsroom::videoStatusLabel(word), label);
    } else {
        QCOMPARE(Newsroom::roleLabel(word), label);
    }
    // The four lists are compared whole, so order counts as well as content. Adding, removing or
    // moving a word in the newsroom means changing the list here and, for a labelled word, its row
    // in the table.
    QCOMPARE(Newsroom::kinds(), (QStringList{"reader", "vo", "sot", "package", "live", "phone", "break", "breaking"}));
    QCOMPARE(Newsroom::statuses(), (QStringList{"draft", "ready", "edited", "approved", "killed"}));
    QCOMPARE(Newsroom::videoStatuses(), (QStringList{"none", "wanted", "editing", "ready"}));
    QCOMPARE(Newsroom::roles(),
             (QStringList{"reporter", "correspondent", "editor", "producer", "videoEditor", "anchor", "camera"}));
}

void TestNewsroom::editorRoles()
{
    QVERIFY(Newsroom::isEditorRole(QStringLiteral("editor")));
    QVERIFY(Newsroom::isEditorRole(QStringLiteral("producer")));
    // Role words are case-sensitive: "Editor" is the label shown for the role "editor", and
    // passing the label instead of the word gives no editor rights.
    QVERIFY(!Newsroom::isEditorRole(QStringLiteral("Editor")));
    QVERIFY(!Newsroom::isEditorRole(QStringLiteral("reporter")));
}

void TestNewsroom::newIds()
{
    const QString a = Newsroom::newId();
    const QString b = Newsroom::newId();
    QVERIFY(a != b);
    // An id is exactly twelve lowercase hexadecimal digits; the anchors in the pattern rule out
    // anything longer or shorter.
    for (const QString &id : {a, b})
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(id).hasMatch(), qPrintable(id));
}

void TestNewsroom::defaults()
{
    const News::Story s;
    QVERIFY(s.id.isEmpty());
    QCOMPARE(s.kind, QStringLiteral("reader"));
    QCOMPARE(s.status, QStringLiteral("draft"));
    QCOMPARE(s.videoStatus, QStringLiteral("none"));
    QCOMPARE(s.planned, 0);
    QVERIFY(!s.floated && s.versions.isEmpty() && s.updates.isEmpty());
    const News::Rundown r;
    QVERIFY(r.id.isEmpty() && r.day.isNull());
    // A rundown made without arguments starts at 19:00 and lasts 1800 seconds, which is half an
    // hour.
    QCOMPARE(r.start, QTime(19, 0, 0));
    QCOMPARE(r.length, 1800);
    Newsroom news(nullptr, m_clock);
    QCOMPARE(news.wpm(), 150);
    QCOMPARE(news.mosPort(), 10540);
    QVERIFY(!news.mosOn());
    // With no name set, myName() falls back to "Studio". A name that is set is trimmed first, so "
    // Ann " becomes "Ann".
    QCOMPARE(news.myName(), QStringLiteral("Studio"));
    news.setMe(QStringLiteral("  Ann "));
    QCOMPARE(news.myName(), QStringLiteral("Ann"));
}

namespace {

// Builds a script of exactly n countable words, so the reading time in a row follows directly: at
// 150 words a minute, each word takes 0.4 seconds.
QString words(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("word");
    return list.join(QLatin1Char(' '));
}

} // namespace

// Each row gives a story's kind, script, video length and planned seconds, and the whole seconds
// expected from them. The rows rely on the default rate of 150 words a minute, which the defaults
// test pins down.
void TestNewsroom::timings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("script");
    QTest::addColumn<qint64>("videoMs");
    QTest::addColumn<int>("planned");
    QTest::addColumn<int>("seconds");
    QTest::newRow("reader of 150 words") << "reader" << words(150) << qint64(0) << 0 << 60;
    // Voice over video runs side by side, so the longer one counts: 90 words take 36 s, the video
    // 40.2 s, and a part of a second is rounded up, giving 41.
    QTest::newRow("vo of 90 words, 40.2 s of video") << "vo" << words(90) << qint64(40200) << 0 << 41;
    // A sound bite follows the reading instead of lying under it, so the same numbers are added:
    // 36 s of words plus 41 s of video make 77.
    QTest::newRow("sot of the same") << "sot" << words(90) << qint64(40200) << 0 << 77;
    // For a live shot the planned time comes on top of the reading: 30 words are 12 s, plus 120
    // planned, makes 132.
    QTest::newRow("live of 30 words, 120 planned") << "live" << words(30) << qint64(0) << 120 << 132;
    // The planned time stands in when a reader has no words to measure. In the first row, with
    // words present, the reading time is used instead.
    QTest::newRow("empty reader, 45 planned") << "reader"
                                              << "" << qint64(0) << 45 << 45;
    // Text in square brackets is an instruction and not read aloud. Two words remain, 0.8 s,
    // rounded up to 1.
    QTest::newRow("bracketed words not counted") << "reader"
                                                 << "[Look at camera two] Good evening" << qint64(0) << 0 << 1;
    // With neither words nor video there is nothing to measure, so the plan of 20 s is used; the
    // package row below falls back in the same way.
    QTest::newRow("vo without words or video") << "vo"
                                               << "" << qint64(0) << 20 << 20;
    QTest::newRow("package without anything") << "package"
                                              << "" << qint64(0) << 7 << 7;
    // A break adds reading and plan, 2 s + 60 s = 62, and ignores the 9 s of video given here.
    QTest::newRow("break reads and plans") << "break" << words(5) << qint64(9000) << 60 << 62;
    // An unknown kind is timed as a reader: 75 words give 30 s, while the video length and the
    // plan have no effect.
    QTest::newRow("unknown kind reads") << "interview" << words(75) << qint64(5000) << 9 << 30;
}

void TestNewsroom::timings()
{
    QFETCH(QString, kind);
    QFETCH(QString, script);
    QFETCH(qint64, videoMs);
    QFETCH(int, planned);
    QFETCH(int, seconds);
    Newsroom news(nullptr, m_clock);
    News::Story s;
    s.kind = kind;
    s.script = script;
    s.videoMs = videoMs;
    s.planned = planned;
    QCOMPARE(news.storySeconds(s), seconds);
    // Counting is checked apart from timing, because rounding up to whole seconds could hide a
    // miscount of a word or two.
    QCOMPARE(Newsroom::wordCount(QStringLiteral("[an instruction] two words")), 2);
    QCOMPARE(Newsroom::wordCount(QStringLiteral("  [only this]  ")), 0);
}

void TestNewsroom::rundownTotal()
{
    Newsroom news(nullptr, m_clock);
    News::Rundown r;
    for (int i = 0; i < 4; ++i) {
        News::Story s;
        // The shift gives 10, 20, 40 and 80, whose sums are all different, so a wrong total shows
        // which stories were counted. The stories have no script, so their time is the planned
        // one.
        s.planned = 10 << i;
        r.stories << s;
    }
    r.stories[1].floated = true;
    r.stories[2].status = QStringLiteral("killed");
    // Floated and killed stories stay in the rundown but take no airtime: 20 and 40 drop out and
    // 90 seconds remain.
    QCOMPARE(news.rundownSeconds(r), 10 + 80);
}

// The rundown already holds two stories, so index 2 is the end. A negative position or one beyond
// the end appends instead of failing.
void TestNewsroom::addStoryPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("index");
    QTest::newRow("-1 appends") << -1 << 2;
    QTest::newRow("past the end appends") << 9 << 2;
    QTest::newRow("0 first") << 0 << 0;
    QTest::newRow("at the end") << 2 << 2;
}

void TestNewsroom::addStoryPosition()
{
    QFETCH(int, position);
    QFETCH(int, index);
    Newsroom news(nullptr, m_clock);
    News::Rundown *r = news.addRundown(QStringLiteral("Eve"), {}, QTime(19, 0), 1800);
    news.addStory(r, -1, QStringLiteral("a"), QStringLiteral("Ann"));
    news.addStory(r, -1, QStringLiteral("b"), QStringLiteral("Ann"));
    // Set up after the two preparing stories, so the single signal expected below belongs to the
    // third one alone.
    QSignalSpy changed(&news, &Newsroom::changed);
    News::Story *s = news.addStory(r, position, QStringLiteral("new"), QStringLiteral("Bo"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(news.savePending());
    // indexOf compares stories by value; the slug "new" is used once, so the index found can only
    // be that of the added story.
    QCOMPARE(r->stories.indexOf(*s), index);
    QCOMPARE(s->id.size(), 12);
    QCOMPARE(s->created, m_clock->localNow().toMSecsSinceEpoch());
    QCOMPARE(s->modified, s->created);
    QCOMPARE(s->modifiedBy, QStringLiteral("Bo"));
    // A new story starts with one version already recorded, in the name of whoever added it. That
    // first entry is what restoreVersion can later go back to as index 0.
    QCOMPARE(s->versions.size(), 1);
    const News::Version &v = s->versions.first();
    QCOMPARE(v.by, QStringLiteral("Bo"));
    QCOMPARE(v.status, QStringLiteral("draft"));
    QCOMPARE(v.slug, QStringLiteral("new"));
    QVERIFY(v.script.isEmpty());
}

// Works on a bare story, without a Newsroom, since recordVersion takes its author and time as
// arguments. A clock of its own keeps the large steps in time away from the other tests.
void TestNewsroom::versionsMerge()
{
    ManualClock clock;
    News::Story s;
    s.slug = QStringLiteral("a");
    const auto now = [&clock] { return clock.localNow().toMSecsSinceEpoch(); };
    s.recordVersion(QStringLiteral("Ann"), now());
    clock.advance(60000);
    s.script = QStringLiteral("one");
    s.recordVersion(QStringLiteral("Ann"), now());
    clock.advance(60000);
    s.script = QStringLiteral("two");
    s.recordVersion(QStringLiteral("Ann"), now());
    QCOMPARE(s.versions.size(), 1); // merged: same author within 3 minutes, same status
    QCOMPARE(s.versions.first().script, QStringLiteral("two"));
    // A merge overwrites the words and also moves the version's time forward, here to two minutes
    // after the first record.
    QCOMPARE(s.versions.first().at, now());
    s.script = QStringLiteral("three");
    s.recordVersion(QStringLiteral("Bo"), now());
    QCOMPARE(s.versions.size(), 2); // another author
    // Another author restoring exactly the last version keeps nothing new.
    s.recordVersion(QStringLiteral("Cy"), now());
    QCOMPARE(s.versions.size(), 2);
    // Moves on by exactly the merge window. The same author still gets a new version, so merging
    // needs a gap shorter than the window, not equal to it.
    clock.advance(News::Story::kVersionMergeMs);
    s.script = QStringLiteral("four");
    s.recordVersion(QStringLiteral("Bo"), now());
    QCOMPARE(s.versions.size(), 3); // three minutes later
}

void TestNewsroom::sixtyVersionsKept()
{
    News::Story s;
    for (int i = 0; i < 61; ++i) {
        s.script = QString::number(i);
        // The times lie one millisecond apart, well inside the merge window; it is the different
        // author on each pass that keeps the versions separate.
        s.recordVersion(QStringLiteral("A%1").arg(i), i);
    }
    // The 61st version pushes out the oldest: script "0" is gone, "1" is now first and "60" last.
    // The list runs from oldest to newest.
    QCOMPARE(s.versions.size(), 60);
    QCOMPARE(s.versions.first().script, QStringLiteral("1"));
    QCOMPARE(s.versions.last().script, QStringLiteral("60"));
}

void TestNewsroom::approval()
{
    Newsroom news(nullptr, m_clock);
    News::Rundown *r = news.addRundown(QStringLiteral("Eve"), {}, QTime(19, 0), 1800);
    News::Story *s = news.addStory(r, -1, QStringLiteral("storm"), QStringLiteral("Ann"));
    // Uneven spaces on purpose: approving puts the story's headline on the headline list with the
    // ends trimmed and inner runs of spaces reduced to one.
    s->headline = QStringLiteral("  Storm    warning ");
    news.setStoryStatus(s, QStringLiteral("approved"), QStringLiteral("Ed"));
    QCOMPARE(s->status, QStringLiteral("approved"));
    QCOMPARE(s->approvedBy, QStringLiteral("Ed"));
    // Equality holds because the manual clock does not move between the approval and this check.
    QCOMPARE(s->approvedAt, news.nowMs());
    QCOMPARE(news.headlines().size(), 1);
    QCOMPARE(news.headlines().first().text, QStringLiteral("Storm warning"));
    QVERIFY(news.headlines().first().category.isEmpty());
    QCOMPARE(s->versions.last().status, QStringLiteral("approved"));
    // Words unchanged: still approved, no version.
    const int versions = int(s->versions.size());
    // The last argument tells whether the words changed. With false the approval survives; with
    // true an approved story falls back to "edited", as checked further down, so a caller that
    // passes the wrong value either loses an approval or keeps one for words nobody approved.
    news.storyEdited(s, QStringLiteral("Ann"), false);
    QCOMPARE(s->status, QStringLiteral("approved"));
    QCOMPARE(s->versions.size(), versions);
    // Words changed: back to edited, approval cleared.
    s->script = QStringLiteral("New words");
    news.storyEdited(s, QStringLiteral("Ann"), true);
    QCOMPARE(s->status, QStringLiteral("edited"));
    QVERIFY(s->approvedBy.isEmpty());
    QCOMPARE(s->approvedAt, qint64(0));
    QCOMPARE(s->versions.size(), versions + 1);
    // Approved again later: the headline's time is renewed, not a second one added.
    news.headlines().prepend({QStringLiteral("x"), QStringLiteral("Other"), QString(), 1, 0});
    // Without this step the old and the new headline time would be equal, and the check for
    // renewal would pass even if nothing were renewed.
    m_clock->advance(5000);
    news.setStoryStatus(s, QStringLiteral("approved"), QStringLiteral("Ed"));
    QCOMPARE(news.headlines().size(), 2);
    QCOMPARE(news.headlines().at(1).text, QStringLiteral("Storm warning"));
    QCOMPARE(news.headlines().at(1).at, news.nowMs());
    // Leaving "approved" by any route must clear who approved and when; this covers a direct
    // change of status, the edit above the other.
    news.setStoryStatus(s, QStringLiteral("killed"), QStringLiteral("Ed"));
    QVERIFY(s->approvedBy.isEmpty());
    QCOMPARE(s->approvedAt, qint64(0));
}

void TestNewsroom::statusRefused_data()
{
    // Three requests that must leave the story alone: the status it already has, a word outside
    // the set, and a label passed in place of the word "approved".
    QTest::addColumn<QString>("status");
    QTest::newRow("the present one") << "draft";
    QTest::newRow("outside the set") << "held";
    QTest::newRow("capitalised") << "Approved";
}

void TestNewsroom::statusRefused()
{
    QFETCH(QString, status);
    Newsroom news(nullptr, m_clock);
    News::Rundown *r = news.addRundown(QStringLiteral("Eve"), {}, QTime(19, 0), 1800);
    News::Story *s = news.addStory(r, -1, QStringLiteral("storm"), QStringLiteral("Ann"));
    // A full copy, so the comparison at the end covers the whole story as its equality operator
    // sees it, including versions, modification and approval, not just the status.
    const News::Story before = *s;
    QSignalSpy changed(&news, &Newsroom::changed);
    news.setStoryStatus(s, status, QStringLiteral("Ed"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(*s, before);
}

void TestNewsroom::restoreVersion()
{
    Newsroom news(nullptr, m_clock);
    News::Rundown *r = news.addRundown(QStringLiteral("Eve"), {}, QTime(19, 0), 1800);
    News::Story *s = news.addStory(r, -1, QStringLiteral("first"), QStringLiteral("Ann"));
    s->slug = QStringLiteral("second");
    s->script = QStringLiteral("words");
    news.storyEdited(s, QStringLiteral("Bo"), true);
    news.setStoryStatus(s, QStringLiteral("approved"), QStringLiteral("Ed"));
    QSignalSpy changed(&news, &Newsroom::changed);
    // The story has three versions by now, from adding, editing and approving, so valid indexes
    // are 0 to 2. Anything outside is ignored without a signal.
    news.restoreVersion(s, 5, QStringLiteral("Bo"));
    news.restoreVersion(s, -1, QStringLiteral("Bo"));
    QCOMPARE(changed.size(), 0);
    news.restoreVersion(s, 0, QStringLiteral("Cy"));
    QCOMPARE(s->slug, QStringLiteral("first"));
    QVERIFY(s->script.isEmpty());
    // A restore brings back the words, not the old status: version 0 was a draft, yet the story
    // becomes "edited", because restored words count as changed and need approval again.
    QCOMPARE(s->status, QStringLiteral("edited"));
    QVERIFY(s->approvedBy.isEmpty());
    // The restore is itself recorded as a new version under the name of the person who did it, so
    // the history grows and is not cut back.
    QCOMPARE(s->versions.last().by, QStringLiteral("Cy"));
}

void TestNewsroom::updatesAndHeadlines()
{
    Newsroom news(nullptr, m_clock);
    News::Rundown *r = news.addRundown(QStringLiteral("Eve"), {}, QTime(19, 0), 1800);
    News::Story *s = news.addStory(r, -1, QStringLiteral("fire"), QStringLiteral("Ann"));
    // This story has no headline, so approving it adds nothing to the headline list; the count of
    // 2 further down depends on that.
    news.setStoryStatus(s, QStringLiteral("approved"), QStringLiteral("Ed"));
    QSignalSpy changed(&news, &Newsroom::changed);
    news.addUpdate(s, QStringLiteral("   "), QStringLiteral("Bo"));
    news.addHeadline(QStringLiteral(" \t "), QStringLiteral("x"));
    // Text made of blanks alone is dropped before anything changes, for updates and headlines
    // alike.
    QCOMPARE(changed.size(), 0);
    // An update is cut to 400 characters, so the last 100 of these are lost and the rest is kept.
    news.addUpdate(s, QString(500, QLatin1Char('a')), QStringLiteral("Bo"));
    QCOMPARE(s->updates.size(), 1);
    QCOMPARE(s->updates.first().text.size(), 400);
    QCOMPARE(s->status, QStringLiteral("approved")); // updates leave the approval
    QCOMPARE(s->modifiedBy, QStringLiteral("Bo"));
    news.addHeadline(QStringLiteral("Roads  open"), QStringLiteral("traffic"));
    news.addHeadline(QStringLiteral("Rain"), QString());
    m_clock->advance(1000);
    // Equal to the first headline once the spaces are tidied, so no third entry appears. The
    // existing one keeps its place and its category "traffic"; only its time is renewed.
    news.addHeadline(QStringLiteral(" Roads open "), QStringLiteral("other"));
    QCOMPARE(news.headlines().size(), 2);
    // New headlines go in front: "Rain" was added after "Roads open" and stands before it.
    QCOMPARE(news.headlines().at(0).text, QStringLiteral("Rain"));
    QCOMPARE(news.headlines().at(1).text, QStringLiteral("Roads open"));
    QCOMPARE(news.headlines().at(1).category, QStringLiteral("traffic"));
    QCOMPARE(news.headlines().at(1).at, news.nowMs());
    // One update and three headline calls. Renewing an existing headline also signals, while the
    // two blank texts did not.
    QCOMPARE(changed.size(), 4);
}

void TestNewsroom::archiveAndRestore()
{
    testsupport::TempDataDir dir;
    testsupport::VideoSpec spec;
    spec.frames = 50; // 2 s
    const QString a = dir.filePath(QStringLiteral("fire.mp4"));
    const QString b = dir.filePath(QStringLiteral("flood.mp4"));
    QString error;
    QVERIFY2(testsupport::makeVideo(a, spec, &error), qPrintable(error));
    QVERIFY2(testsupport::makeVideo(b, spec, &error), qPrintable(error));
    // The length read from an encoded file need not be exactly two seconds, so a tenth of a second
    // either way is accepted.
    QVERIFY(qAbs(Newsroom::mediaLengthMs(a) - 2000) <= 100);
    QCOMPARE(Newsroom::mediaLengthMs(dir.filePath(QStringLiteral("none.mp4"))), qint64(0));

    Newsroom news(nullptr, m_clock);
    // Entered ahead of the show, so that archiving meets a video it already knows. The story
    // "text" has no video and adds no clip either.
    news.addClip(b, QStringLiteral("Flood"), QString(), QString());
    News::Rundown *r = news.addRundown(QStringLiteral("Evening News"), {}, QTime(19, 0), 1800);
    for (const QString &slug : {QStringLiteral("fire"), QStringLiteral("text"), QStringLiteral("flood")})
        news.addStory(r, -1, slug, QStringLiteral("Ann"));
    r->stories[0].video = a;
    r->stories[2].video = b;
    r->current = r->stories[0].id;
    r->mos = QStringLiteral("NCS1/42");
    // The id is copied because the rundown is about to move from one list to another; from here on
    // the show is addressed by id and not through the pointer.
    const QString id = r->id;
    news.addRundown(QStringLiteral("Late"), {}, QTime(22, 0), 900);
    QSignalSpy changed(&news, &Newsroom::changed);
    news.archiveRundown(QStringLiteral("nothing"));
    QCOMPARE(changed.size(), 0);
    // Separates the time of archiving from the time the show was made, so archivedAt cannot match
    // by accident.
    m_clock->advance(1000);
    news.archiveRundown(id);
    QCOMPARE(news.rundowns().size(), 1);
    QCOMPARE(news.earlierShows().size(), 1);
    const News::Rundown &old = news.earlierShows().first();
    QCOMPARE(old.archivedAt, news.nowMs());
    // Archiving clears the marker of the current story but keeps the link in mos.
    QVERIFY(old.current.isEmpty());
    QCOMPARE(old.mos, QStringLiteral("NCS1/42"));
    QCOMPARE(old.stories.size(), 3);
    QCOMPARE(news.clips().size(), 2); // flood was in the archive already
    // Clips are newest first, so the one that archiving added stands before "Flood". It takes the
    // show's name as tags and the story's slug as story.
    const News::Clip &fire = news.clips().first();
    QCOMPARE(fire.path, a);
    QCOMPARE(fire.title, QStringLiteral("fire"));
    QCOMPARE(fire.tags, QStringLiteral("Evening News"));
    QCOMPARE(fire.story, QStringLiteral("fire"));
    QVERIFY(qAbs(fire.durationMs - 2000) <= 100);
    // A clip is dated by its file's last change, not by the moment of archiving.
    QCOMPARE(fire.at, QFileInfo(a).lastModified().toMSecsSinceEpoch());
    QVERIFY(!news.findStory(old.stories.first().id)); // earlier shows are not searched
    // The restored show goes to the end of the running list and leaves the earlier shows. Its
    // archive time returns to 0, but the current story cleared on archiving does not come back.
    // Reads through old must be finished before this call, which takes the show out of that list.
    news.restoreRundown(id);
    QCOMPARE(news.rundowns().size(), 2);
    QCOMPARE(news.rundowns().last().id, id);
    QCOMPARE(news.rundowns().last().archivedAt, qint64(0));
    QVERIFY(news.rundowns().last().current.isEmpty());
    QVERIFY(news.earlierShows().isEmpty());
}

void TestNewsroom::clipTitles()
{
    testsupport::TempDataDir dir;
    const QString path = dir.filePath(QStringLiteral("storm.final.mov"));
    QFile junk(path);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a video");
    // Closing writes out the buffered bytes, so the file has its content before addClip looks at
    // it.
    junk.close();
    Newsroom news(nullptr, m_clock);
    news.addClip(path, QString(), QStringLiteral("weather"), QStringLiteral("storm"));
    QCOMPARE(news.clips().size(), 1);
    // Without a title the file name is used minus its last suffix only, so the inner dot in
    // "storm.final" survives.
    QCOMPARE(news.clips().first().title, QStringLiteral("storm.final"));
    QCOMPARE(news.clips().first().durationMs, qint64(0)); // FFmpeg cannot read it: it still enters
    // The same file by another spelling: the "/./" must be resolved before comparing. The second
    // call adds nothing, even with a different title.
    news.addClip(dir.path() + QStringLiteral("/./storm.final.mov"), QStringLiteral("Again"), QString(), QString());
    QCOMPARE(news.clips().size(), 1);
    news.addClip(dir.filePath(QStringLiteral("gone.mp4")), QString(), QString(), QString());
    QCOMPARE(news.clips().first().at, news.nowMs()); // no file: the time of adding
}

void TestNewsroom::archivedVideosByName_data()
{
    // Paths inside a folder holding a.mp4 and b.mp4 (not videos) and nothing else.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("clips");
    // Missing files must stay distinct. QFileInfo::canonicalFilePath() returns an empty string for
    // a file that does not exist, so comparing by it alone would make these two equal and lose
    // one.
    QTest::newRow("two missing videos") << "gone-a.mp4"
                                        << "gone-b.mp4" << 2;
    // Spelling still has to be tidied when no file exists to resolve it: "sub/../gone.mp4" names
    // the same place as "gone.mp4", although there is no folder "sub".
    QTest::newRow("a missing video written twice") << "gone.mp4"
                                                   << "sub/../gone.mp4" << 1;
    QTest::newRow("a missing and a present video") << "gone.mp4"
                                                   << "a.mp4" << 2;
    QTest::newRow("two present videos") << "a.mp4"
                                        << "b.mp4" << 2;
    QTest::newRow("a present video written twice") << "a.mp4"
                                                   << "./a.mp4" << 1;
}

void TestNewsroom::archivedVideosByName()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, clips);
    testsupport::TempDataDir dir;
    for (const char *name : {"a.mp4", "b.mp4"}) {
        // The file object ends with each pass of the loop, which closes it and writes its content
        // before the show is archived.
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a video");
    }
    Newsroom news(nullptr, m_clock);
    News::Rundown *r = news.addRundown(QStringLiteral("Evening News"), {}, QTime(19, 0), 1800);
    news.addStory(r, -1, QStringLiteral("one"), QStringLiteral("Ann"));
    news.addStory(r, -1, QStringLiteral("two"), QStringLiteral("Ann"));
    r->stories[0].video = dir.filePath(first);
    r->stories[1].video = dir.filePath(second);
    news.archiveRundown(r->id);
    QCOMPARE(news.clips().size(), clips);
    // The first story's clip is added first and so ends up last. Where both stories name one
    // video, the clip keeps the path as the first story wrote it.
    QCOMPARE(news.clips().last().path, dir.filePath(first));
    if (clips == 2)
        QCOMPARE(news.clips().first().path, dir.filePath(second));
}

void TestNewsroom::lookups()
{
    Newsroom news(nullptr, m_clock);
    News::Rundown *a = news.addRundown(QStringLiteral("A"), {}, QTime(19, 0), 1800);
    // Both ids are copied before the second rundown is added, so the checks look things up afresh
    // instead of using the earlier pointers.
    const QString aId = a->id;
    News::Story *s = news.addStory(a, -1, QStringLiteral("s"), QStringLiteral("Ann"));
    const QString sId = s->id;
    news.addRundown(QStringLiteral("B"), {}, QTime(19, 0), 1800);
    News::Rundown *holder = nullptr;
    // The optional second argument receives the rundown that holds the story. With a second show
    // present, it must be the right one and not just the latest.
    QVERIFY(news.findStory(sId, &holder));
    QCOMPARE(holder->id, aId);
    QCOMPARE(news.findRundown(aId)->name, QStringLiteral("A"));
    QVERIFY(!news.findRundown(QStringLiteral("x")));
    news.staff().append({QStringLiteral("p"), QStringLiteral("Ann Lee"), QStringLiteral("editor"), {}, {}, {}});
    // Names match without regard to case or outer spaces. An empty name finds nobody.
    QVERIFY(news.personByName(QStringLiteral("  ann LEE ")));
    QVERIFY(!news.personByName(QString()));
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNewsroom)
#include "tst_newsroom.moc"
