// The journalists' page over the newsroom: every "nr." action with its
// error words in the order they are checked, the notices, the cuts, the
// floated new stories of reporters, and the state for a stranger and a producer.
#include "studio/model/studioclock.h"
#include "studio/newsroom/newsroom.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

// A newsroom with a reporter Ann, a producer Pia and a video editor Vic, a
// show "Eve" holding Ann's draft "mine", Bo's package "other", an approved
// story of Ann, a breaking story of Bo and a story from a newsroom system,
// and a show "Ncs" from a newsroom system.
struct Desk
{
    // Declared before news, because members are initialised in the order they are declared and the
    // initialiser of news below uses this clock. Tests move it by hand with advance().
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The store tests pass a Database as the first argument; here it is null, so the desk holds
    // just what its constructor adds.
    Newsroom news{nullptr, clock};
    QString show, ncsShow;
    QHash<QString, QString> ids;
    Desk()
    {
        // Actions name their sender in words, and these names are what it is matched against. Bo
        // reports two of the stories below but is not on the staff.
        news.staff() << News::Person{"p1", "Ann Lee", "reporter", {}, {}, {}}
                     << News::Person{"p2", "Pia", "producer", {}, {}, {}}
                     << News::Person{"p3", "Vic", "videoEditor", {}, {}, {}};
        News::Rundown *r = news.addRundown(QStringLiteral("Eve"), {}, QTime(19, 0), 1800);
        show = r->id;
        // The -1 puts each story after the ones before it, so the calls below fix the positions
        // the state tests use: mine 0, other 1, approvedOne 2, breaking 3, fromNcs 4. A story
        // added in between would shift them.
        const auto add = [&](const char *slug, const char *reporter, const char *kind, const char *status) {
            News::Story *s = news.addStory(news.findRundown(show), -1, QLatin1String(slug), QStringLiteral("Desk"));
            // The fields are set directly, not through handleAction() or setStoryStatus(), so a
            // story starts with just the one version that stateForAStranger() counts.
            s->reporter = QLatin1String(reporter);
            s->kind = QLatin1String(kind);
            s->status = QLatin1String(status);
            if (s->status == QLatin1String("approved"))
                s->approvedBy = QStringLiteral("Pia");
            // Ids are made at run time, so the tables of rows name a story by its slug and the
            // tests look the id up here.
            ids.insert(QLatin1String(slug), s->id);
            return s;
        };
        // The reporter is in small letters while the staff has "Ann Lee", so every row where Ann
        // works on "mine" also checks that names match without regard to case.
        add("mine", "ann lee", "reader", "draft")->videoEditor = QStringLiteral("Vic");
        add("other", "Bo", "package", "draft");
        add("approvedOne", "Ann Lee", "reader", "approved");
        add("breaking", "Bo", "breaking", "draft");
        // A story with a mosStory counts as owned by a newsroom system: the rows below expect
        // saves and status changes to be refused, but updates to be taken.
        add("fromNcs", "Ann Lee", "reader", "draft")->mosStory = QStringLiteral("m1");
        News::Rundown *n = news.addRundown(QStringLiteral("Ncs"), {}, QTime(20, 0), 600);
        // A show with this member set takes no new stories from the page, not even from a
        // producer.
        n->mos = QStringLiteral("NCS1/1");
        ncsShow = n->id;
    }
};

} // namespace

class TestNewsroomRemote : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot whose name ends in _data to fill the table for the slot without that
    // ending, then runs that slot once per row.
    void actions_data();
    void actions();
    void newStories_data();
    void newStories();
    void saves();
    void savesNeverPutBackWhatWasSavedMeanwhile_data();
    void savesNeverPutBackWhatWasSavedMeanwhile();
    void stateForAStranger();
    void stateForAProducer();
};

void TestNewsroomRemote::actions_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("story"); // a slug of the desk's stories, "show", "ncs" or a raw id
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("answer");
    // Empty means that no notice may be sent at all, not that its words go unchecked.
    QTest::addColumn<QString>("notice");
    const QJsonObject none;
    // Zed is refused before the action's name is looked at; otherwise "nr.nothing" would give
    // "unknown-action".
    QTest::newRow("a stranger, even with no action") << "Zed"
                                                     << "nr.nothing"
                                                     << "mine" << none << "not-on-staff"
                                                     << "";
    // The empty story makes actions() send an empty "story" and no "rundown" key, which is what is
    // refused here.
    QTest::newRow("new without a show") << "Ann Lee"
                                        << "nr.new"
                                        << "" << QJsonObject{{"slug", "x"}} << "bad-request"
                                        << "";
    // Spaces alone count as no slug for a new story, whereas nr.save turns the same slug into
    // "Story" (see saves()).
    QTest::newRow("new with an empty slug") << "Ann Lee"
                                            << "nr.new"
                                            << "show" << QJsonObject{{"slug", "   "}} << "bad-request"
                                            << "";
    // A number is not turned into the text "5"; a slug of the wrong JSON type is treated like a
    // missing one.
    QTest::newRow("new with a slug not a string") << "Ann Lee"
                                                  << "nr.new"
                                                  << "show" << QJsonObject{{"slug", 5}} << "bad-request"
                                                  << "";
    // Being a producer does not help: where the show comes from is decisive.
    QTest::newRow("new into a system's show") << "Pia"
                                              << "nr.new"
                                              << "ncs" << QJsonObject{{"slug", "x"}} << "from-nrcs"
                                              << "";
    // Both the story and the action are wrong here, and the answer shows that the story is looked
    // up first. "zzz" is no slug of the desk, so it is sent as a raw id.
    QTest::newRow("no story before the action's name") << "Ann Lee"
                                                       << "nr.delete"
                                                       << "zzz" << none << "no-story"
                                                       << "";
    QTest::newRow("update of another's package") << "Ann Lee"
                                                 << "nr.update"
                                                 << "other" << QJsonObject{{"text", "x"}} << "not-yours"
                                                 << "";
    // Bo's breaking story takes an update from Ann, while his package in the row above does not.
    // Spaces at the ends are dropped and runs inside become one, so "  Fire   spreads " is
    // announced as "Fire spreads".
    QTest::newRow("update of another's breaking story")
        << "Ann Lee"
        << "nr.update"
        << "breaking" << QJsonObject{{"text", "  Fire   spreads "}} << ""
        << "Update from Ann Lee for \"breaking\": Fire spreads";
    // The sender is given as "ann lee", but the notice has the spelling of the staff list.
    QTest::newRow("update of a system's story by its reporter") << "ann lee"
                                                                << "nr.update"
                                                                << "fromNcs" << QJsonObject{{"text", "on scene"}} << ""
                                                                << "Update from Ann Lee for \"fromNcs\": on scene";
    // Nothing is left once the spaces are dropped. That is no error, so the answer is empty, yet
    // no line is added and no notice sent; actions() treats this case like a refusal.
    QTest::newRow("update of only spaces") << "Ann Lee"
                                           << "nr.update"
                                           << "mine" << QJsonObject{{"text", "   "}} << ""
                                           << "";
    QTest::newRow("save of another's") << "Ann Lee"
                                       << "nr.save"
                                       << "other" << QJsonObject{{"script", "x"}} << "not-yours"
                                       << "";
    QTest::newRow("save of a system's story") << "Pia"
                                              << "nr.save"
                                              << "fromNcs" << QJsonObject{{"script", "x"}} << "from-nrcs"
                                              << "";
    // Approval locks the script for the story's own reporter. A producer may still save it, which
    // takes the approval away (see saves()).
    QTest::newRow("save of an approved one by its reporter")
        << "Ann Lee"
        << "nr.save"
        << "approvedOne" << QJsonObject{{"script", "x"}} << "approved"
        << "";
    // Status words must match exactly, capitals included, unlike the names of people.
    QTest::newRow("status outside the words") << "Ann Lee"
                                              << "nr.status"
                                              << "mine" << QJsonObject{{"status", "Ready"}} << "bad-request"
                                              << "";
    // Ann owns this story, so the refusal comes from her role and not from whose story it is.
    QTest::newRow("status approved by a reporter") << "Ann Lee"
                                                   << "nr.status"
                                                   << "mine" << QJsonObject{{"status", "approved"}} << "editors-only"
                                                   << "";
    // A reporter cannot take an approved story back by sending it for editing again.
    QTest::newRow("status ready of an approved one by a reporter")
        << "Ann Lee"
        << "nr.status"
        << "approvedOne" << QJsonObject{{"status", "ready"}} << "approved"
        << "";
    QTest::newRow("status ready of own") << "Ann Lee"
                                         << "nr.status"
                                         << "mine" << QJsonObject{{"status", "ready"}} << ""
                                         << "Ann Lee sent \"mine\" for editing.";
    // The story is Bo's, so this also shows that a producer is not held to the "not-yours" rule.
    QTest::newRow("status approved by a producer") << "Pia"
                                                   << "nr.status"
                                                   << "other" << QJsonObject{{"status", "approved"}} << ""
                                                   << "Pia approved \"other\".";
    QTest::newRow("status of a system's story") << "Pia"
                                                << "nr.status"
                                                << "fromNcs" << QJsonObject{{"status", "ready"}} << "from-nrcs"
                                                << "";
    // Vic is the video editor of this story, so the word alone is the reason for the refusal.
    QTest::newRow("video word outside") << "Vic"
                                        << "nr.video"
                                        << "mine" << QJsonObject{{"videoStatus", "done"}} << "bad-request"
                                        << "";
    QTest::newRow("video ready by its video editor") << "Vic"
                                                     << "nr.video"
                                                     << "mine" << QJsonObject{{"videoStatus", "ready"}} << ""
                                                     << "Vic: the video of \"mine\" is ready.";
    // The desk gives "other" no video editor, so Vic's role by itself does not let him set its
    // video.
    QTest::newRow("video of another's") << "Vic"
                                        << "nr.video"
                                        << "other" << QJsonObject{{"videoStatus", "ready"}} << "not-yours"
                                        << "";
    // Ann may work on this story, so nothing earlier stops the request and the unknown name is
    // reached at last.
    QTest::newRow("an unknown action on own story") << "Ann Lee"
                                                    << "nr.delete"
                                                    << "mine" << none << "unknown-action"
                                                    << "";
}

void TestNewsroomRemote::actions()
{
    QFETCH(QString, by);
    QFETCH(QString, action);
    QFETCH(QString, story);
    QFETCH(QJsonObject, fields);
    QFETCH(QString, answer);
    QFETCH(QString, notice);
    Desk d;
    // The row's fields are the body of the request; the sender and action go in as well, besides
    // being passed as arguments.
    QJsonObject request = fields;
    request.insert("action", action);
    request.insert("by", by);
    // Two words stand for shows and go under "rundown"; anything else goes under "story", as the
    // id of a known slug or else as it is.
    if (story == QLatin1String("show"))
        request.insert("rundown", d.show);
    else if (story == QLatin1String("ncs"))
        request.insert("rundown", d.ncsShow);
    else
        request.insert("story", d.ids.value(story, story));
    // A copy of the whole list taken before the action, so that a refused one can be compared in
    // every story and not just in the one it named.
    const QList<News::Rundown> before = d.news.rundowns();
    // The spies start after the desk is built, so that the signals of building it are not counted.
    QSignalSpy changed(&d.news, &Newsroom::changed);
    QSignalSpy notices(&d.news, &Newsroom::notice);
    // A minute passes so that a time written by the action differs from the times the desk was
    // built with.
    d.clock->advance(60000);
    QCOMPARE(d.news.handleAction(by, action, request), answer);
    QCOMPARE(notices.size(), notice.isEmpty() ? 0 : 1);
    if (!notice.isEmpty())
        QCOMPARE(notices.first().first().toString(), notice);
    // True for an accepted action that also announced something, which in this table are the rows
    // that alter a story.
    const bool changes = answer.isEmpty() && !notice.isEmpty();
    // A blank update is accepted but must leave as little behind as a refusal.
    if (!answer.isEmpty() || (action == QLatin1String("nr.update") && notice.isEmpty())) {
        QCOMPARE(d.news.rundowns(), before); // refused: nothing changed, nothing said
        QCOMPARE(changed.size(), 0);
    } else if (changes) {
        // At least one, because the number of signals an action sends is not part of what is
        // promised.
        QVERIFY(changed.size() >= 1);
    }
    // The one accepted nr.video row is on "mine". It records who changed the story last, but the
    // count stays at the one version from addStory(): a video status keeps no version.
    if (action == QLatin1String("nr.video") && answer.isEmpty()) {
        const News::Story *s = d.news.findStory(d.ids["mine"]);
        QCOMPARE(s->videoStatus, QStringLiteral("ready"));
        QCOMPARE(s->modifiedBy, QStringLiteral("Vic"));
        QCOMPARE(s->versions.size(), 1);
    }
}

void TestNewsroomRemote::newStories_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("floated");
    QTest::addColumn<QString>("storedKind");
    // The name has outer spaces and mixed capitals, yet must be found on the staff and stored as
    // "Ann Lee". A reporter's new story arrives floated, a producer's does not.
    QTest::newRow("a reporter's waits outside the show") << " ann LEE "
                                                         << "package" << true << "package";
    QTest::newRow("a producer's is in it") << "pia"
                                           << "vo" << false << "vo";
    // An unknown kind is replaced by "reader" instead of being refused, unlike an unknown status
    // or video word.
    QTest::newRow("a kind outside the words") << "Pia"
                                              << "interview" << false << "reader";
}

void TestNewsroomRemote::newStories()
{
    QFETCH(QString, by);
    QFETCH(QString, kind);
    QFETCH(bool, floated);
    QFETCH(QString, storedKind);
    Desk d;
    // Taken before the action, as the length that a floated story must not change.
    const int total = d.news.rundownSeconds(*d.news.findRundown(d.show));
    QSignalSpy notices(&d.news, &Newsroom::notice);
    // Sent with a space at each end this is 132 characters. Spaces go first and the cut comes
    // second: 132 becomes 130, then 120. Cutting first would leave a space and 119 letters, and
    // the check on the slug would fail.
    const QString slug = QString(130, QLatin1Char('s'));
    QCOMPARE(d.news.handleAction(by, "nr.new",
                                 {{"rundown", d.show}, {"slug", QString(" " + slug + " ")}, {"kind", kind}}),
             QString());
    // The new story is expected at the end of the show, after the desk's five.
    const News::Story &s = d.news.findRundown(d.show)->stories.last();
    const QString name =
        by.trimmed().toLower() == QLatin1String("pia") ? QStringLiteral("Pia") : QStringLiteral("Ann Lee");
    QCOMPARE(s.slug, slug.left(120));
    QCOMPARE(s.kind, storedKind);
    QCOMPARE(s.floated, floated);
    QCOMPARE(s.reporter, name);
    QCOMPARE(s.modifiedBy, name);
    QCOMPARE(s.versions.first().by, name);
    // The notice carries the cut slug, not the longer one that was sent.
    QCOMPARE(notices.first().first().toString(),
             QStringLiteral("%1 added the story \"%2\" to Eve.").arg(name, slug.left(120)));
    if (floated) {
        // A floated story adds nothing to the show's length, although it is in the show's list.
        QCOMPARE(d.news.rundownSeconds(*d.news.findRundown(d.show)), total);
        // Index 5 is the new story, since the desk's own take 0 to 4. The page is still told its
        // length, even though the show does not count it.
        QVERIFY(!d.news.remoteState(name)["rundowns"][0]["stories"][5]["seconds"].isUndefined());
    }
}

void TestNewsroomRemote::saves()
{
    Desk d;
    const QString approved = d.ids["approvedOne"];
    // An editor's changed script: edited, approval cleared, a version kept.
    const int versions = int(d.news.findStory(approved)->versions.size());
    // Pia is an approver, so the approval does not stop her. The script is cut to 20000 characters
    // without an error.
    QCOMPARE(d.news.handleAction("Pia", "nr.save", {{"story", approved}, {"script", QString(25000, 'w')}}), QString());
    News::Story *s = d.news.findStory(approved);
    QCOMPARE(s->script.size(), 20000);
    QCOMPARE(s->status, QStringLiteral("edited"));
    QVERIFY(s->approvedBy.isEmpty());
    // One save with a changed script keeps one version, under the name of the person who saved.
    QCOMPARE(s->versions.size(), versions + 1);
    QCOMPARE(s->versions.last().by, QStringLiteral("Pia"));
    // Notes alone keep the approval and keep no version.
    d.news.setStoryStatus(s, "approved", "Pia");
    // Counted after the approval above, so that a version kept by the status change is not blamed
    // on the save of the notes.
    const int kept = int(s->versions.size());
    // Without this step the time of the approval would equal the present one, and the check of
    // s->modified below would pass even if the save stamped nothing.
    d.clock->advance(1000);
    QCOMPARE(d.news.handleAction("Pia", "nr.save", {{"story", approved}, {"notes", "call"}}), QString());
    QCOMPARE(s->status, QStringLiteral("approved"));
    QCOMPARE(s->versions.size(), kept);
    QCOMPARE(s->modified, d.news.nowMs());
    // A blank slug becomes "Story"; keys that are missing stay.
    QCOMPARE(d.news.handleAction("Ann Lee", "nr.save", {{"story", d.ids["mine"]}, {"slug", "   "}}), QString());
    QCOMPARE(d.news.findStory(d.ids["mine"])->slug, QStringLiteral("Story"));
    QCOMPARE(d.news.findStory(d.ids["mine"])->notes, QString());
    // Ready twice: the notice again, no version.
    const int mineVersions = int(d.news.findStory(d.ids["mine"])->versions.size());
    // Started here so that notices from the saves above are not among the two expected.
    QSignalSpy notices(&d.news, &Newsroom::notice);
    d.news.handleAction("Ann Lee", "nr.status", {{"story", d.ids["mine"]}, {"status", "ready"}});
    d.news.handleAction("Ann Lee", "nr.status", {{"story", d.ids["mine"]}, {"status", "ready"}});
    QCOMPARE(notices.size(), 2);
    // The first "ready" changes the status and keeps a version; the second finds it already set,
    // so it adds none although it is announced again.
    QCOMPARE(d.news.findStory(d.ids["mine"])->versions.size(), mineVersions + 1);
}

void TestNewsroomRemote::savesNeverPutBackWhatWasSavedMeanwhile_data()
{
    // Ann's page opened "mine" with the script "first" and the notes "n0";
    // Pia has since saved the script "Pia's".
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("notes");
    // The words as they were when the page opened, sent back under "was". Each field can then be
    // judged on three values: what is sent, what was opened and what is stored now.
    const QJsonObject was{{"script", "first"}, {"notes", "n0"}};
    // The script sent equals the one opened, so Ann did not touch it and Pia's stays. The notes
    // differ from "n0", so they are stored.
    QTest::newRow("only the notes changed on the page")
        << QJsonObject{{"script", "first"}, {"notes", "mine"}, {"was", was}} << "" << "Pia's" << "mine";
    // Sent "Ann's", opened "first", stored "Pia's": all three differ, so the answer is "changed".
    // The whole save is refused, and the notes stay "n0" although nobody else had changed them.
    QTest::newRow("the script changed on both sides")
        << QJsonObject{{"script", "Ann's"}, {"notes", "mine"}, {"was", was}} << "changed" << "Pia's" << "n0";
    // With "over" set, the same clash is settled for the sender.
    QTest::newRow("saved over them by the user's choice")
        << QJsonObject{{"script", "Ann's"}, {"notes", "n0"}, {"was", was}, {"over", true}} << "" << "Ann's" << "n0";
    // Both sides came to the same script, so nothing would be lost and it is no clash, although
    // both differ from "first".
    QTest::newRow("the same words on both sides")
        << QJsonObject{{"script", "Pia's"}, {"notes", "n0"}, {"was", was}} << "" << "Pia's" << "n0";
    // Without "was" there is nothing to compare with, and the words sent replace the stored ones.
    QTest::newRow("a page that sends no words as opened")
        << QJsonObject{{"script", "Ann's"}, {"notes", "n0"}} << "" << "Ann's" << "n0";
}

void TestNewsroomRemote::savesNeverPutBackWhatWasSavedMeanwhile()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QString, answer);
    QFETCH(QString, script);
    QFETCH(QString, notes);
    Desk d;
    const QString mine = d.ids["mine"];
    News::Story *s = d.news.findStory(mine);
    // Set directly to give the state in which Ann's page was opened; Pia's save then goes through
    // handleAction() like a real one.
    s->script = QStringLiteral("first");
    s->notes = QStringLiteral("n0");
    QCOMPARE(d.news.handleAction("Pia", "nr.save", {{"story", mine}, {"script", "Pia's"}}), QString());
    const qint64 piaSaved = s->modified;
    const int versions = int(s->versions.size());
    // Ann's save comes at a later time than Pia's, so a refused save that still stamped the story
    // would show in s->modified.
    d.clock->advance(1000);
    // The id is not known when the table is filled, so it joins the fields here.
    fields.insert("story", mine);
    QCOMPARE(d.news.handleAction("Ann Lee", "nr.save", fields), answer);
    QCOMPARE(s->script, script);
    QCOMPARE(s->notes, notes);
    // A refused save changes nothing, not even who saved last.
    if (!answer.isEmpty()) {
        QCOMPARE(s->modified, piaSaved);
        QCOMPARE(s->modifiedBy, QStringLiteral("Pia"));
        QCOMPARE(s->versions.size(), versions);
    }
}

void TestNewsroomRemote::stateForAStranger()
{
    Desk d;
    News::Story *s = d.news.findStory(d.ids["mine"]);
    s->video = QStringLiteral("D:/News/flood/cut.mp4");
    // Three more than the twelve that the page is given.
    for (int i = 0; i < 15; ++i)
        d.news.addUpdate(s, QStringLiteral("line %1").arg(i), QStringLiteral("Ann Lee"));
    // An empty name is nobody on the staff, but it still gets the full state to read, with no
    // rights in it.
    const QJsonObject state = d.news.remoteState(QString());
    // QJsonObject gives its keys in alphabetical order, so the list here must be in that order
    // too. A new key in the state fails this check until it is added.
    QCOMPARE(state.keys(), (QStringList{"kinds", "me", "rundowns", "staff", "statuses", "videoStatuses", "wpm"}));
    const QJsonObject me = state["me"].toObject();
    QVERIFY(!me["known"].toBool() && !me["approver"].toBool());
    QVERIFY(me["role"].toString().isEmpty() && me["roleName"].toString().isEmpty());
    QCOMPARE(state["kinds"][1].toObject(),
             (QJsonObject{{"id", "vo"}, {"name", "VO: voice over video"}, {"short", "VO"}}));
    // The whole object is compared: the role is shown as a word for people, "Journalist" for
    // "reporter", and the person's id and other members are not sent.
    QCOMPARE(state["staff"][0].toObject(), (QJsonObject{{"name", "Ann Lee"}, {"role", "Journalist"}}));
    QCOMPARE(state["videoStatuses"].toArray().size(), 4);
    QCOMPARE(state["wpm"].toInt(), 150);
    const QJsonObject show = state["rundowns"][0].toObject();
    QCOMPARE(show["day"].toString(), QString());
    QCOMPARE(show["start"].toString(), QStringLiteral("19:00"));
    const QJsonObject story = show["stories"][0].toObject();
    // Just the file name reaches the page, not the folders of the studio's computer.
    QCOMPARE(story["video"].toString(), QStringLiteral("cut.mp4"));
    QCOMPARE(story["updates"].toArray().size(), 12);
    QCOMPARE(story["updates"][0]["text"].toString(), QStringLiteral("line 3"));
    // The page gets the number of versions, not the versions themselves.
    QCOMPARE(story["versions"].toInt(), 1);
    QVERIFY(!story["mine"].toBool() && !story["editable"].toBool());
    // These members exist in the model but must stay out of what is sent.
    QVERIFY(!story.contains("mosStory") && !story.contains("videoMs") && !show.contains("mos"));
}

void TestNewsroomRemote::stateForAProducer()
{
    Desk d;
    // Makes "other", at position 1, the story on air.
    d.news.findRundown(d.show)->current = d.ids["other"];
    const QJsonObject state = d.news.remoteState(QStringLiteral(" PIA "));
    // Name and role come from the staff list, although the request said " PIA ".
    QCOMPARE(state["me"].toObject(),
             (QJsonObject{{"name", "Pia"},
                          {"known", true},
                          {"role", "producer"},
                          {"roleName", "Producer"},
                          {"approver", true}}));
    const QJsonArray stories = state["rundowns"][0]["stories"].toArray();
    QCOMPARE(stories.size(), 5);
    QVERIFY(stories[1]["onAir"].toBool());
    QVERIFY(stories[2]["editable"].toBool());  // approved, but an approver
    QVERIFY(!stories[4]["editable"].toBool()); // from a newsroom system
    // An approver may edit a story without it being "mine"; the two flags are separate.
    QVERIFY(!stories[0]["mine"].toBool());
    const QJsonObject ann = d.news.remoteState(QStringLiteral("ann lee"));
    QVERIFY(ann["rundowns"][0]["stories"][0]["mine"].toBool());
    QVERIFY(ann["rundowns"][0]["stories"][0]["editable"].toBool());
    QVERIFY(!ann["rundowns"][0]["stories"][2]["editable"].toBool()); // approved and not an approver
}

// Runs the test with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestNewsroomRemote)
#include "tst_newsroomremote.moc"
