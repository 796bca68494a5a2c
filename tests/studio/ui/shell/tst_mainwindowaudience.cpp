// The main window's audience wiring: the chats that go with the broadcast
// connect as it starts and let go after it ends unless the studio is still
// live, the chat column reaches the selected scene through the audience
// window, and the audience page's live data.
#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/audiencewindow.h"
#include "studio/audience/datahub.h"
#include "studio/audience/socialchatwindow.h"
#include "studio/captions/captionhub.h"
#include "studio/engine/streamencoder.h"
#include "studio/graphics/cgdesk.h"
#include "studio/graphics/cgwindow.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/ui/graphics/captionsarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/freeport.h"
#include "tests/support/tempdatadir.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

// Drives a real MainWindow over a temporary database and checks how its audience parts answer the
// broadcast, a key press and fresh data. Each test builds its own Studio, whose constructor stores
// the settings and a scene first and then creates the window. Encoder states are handed straight
// to the on-air area, so no stream has to run, and the results are read from the audience hub, the
// database and the graphics windows. The let-go tests depend on real time: their waits are
// fractions or multiples of this delay.
constexpr int kLetGoMs = 150;

// A studio whose Twitch account goes with the broadcast; Twitch points at a
// closed local port, where its socket still counts as connected.
struct Studio
{
    // Members are destroyed in reverse order: the window goes first, then the database it points
    // to, then the directory holding the data.
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<MainWindow> window;

    Studio()
    {
        QString why;
        if (!db.open(dir.path(), &why))
            qFatal("%s", qPrintable(why));
        db.setSetting(QStringLiteral("audience/services"), QStringLiteral(R"({"twitchChat":"127.0.0.1:1"})"));
        db.setSetting(QStringLiteral("social/twitch"), QStringLiteral("chan"));
        db.setSetting(QStringLiteral("social/twitchAir"), true);
        // A port free at this moment, so the audience page does not depend on a fixed one.
        db.setSetting(QStringLiteral("audience/pagePort"), testsupport::freeTcpPort());
        db.addScene(QStringLiteral("Studio"));
        window = std::make_unique<MainWindow>(&db);
        // The selected scene is the one the chat column is added to.
        window->sceneState()->selectRow(0);
        BroadcastSettings s = window->settingsArea()->settings();
        s.reconnect = false;
        window->settingsArea()->setSettings(s);
        chat()->setLetGoDelay(kLetGoMs);
    }
    SocialChatWindow *chat() const
    {
        return window->toolWindows()->made<SocialChatWindow>(QStringLiteral("socialChat"));
    }
    AudienceHub *hub() const { return window->findChild<AudienceHub *>(); }
    // Calls the on-air area's state handler with the window's own main encoder and an empty
    // message. The encoder itself is not started.
    void mainStream(StreamEncoder::State state)
    {
        window->onAir()->onEncoderState(window->mainEncoder(), state, QString());
    }
};

} // namespace

class TestMainWindowAudience : public QObject
{
    Q_OBJECT
private slots:
    void chatsFollowTheBroadcast_data();
    void chatsFollowTheBroadcast();
    void laterBroadcastKeepsTheChats();
    void chatColumnIntoTheScene();
    void liveDataOfThePage();
    void liveDataReachesGraphicsAndTicker();
};

// The end column picks the path from Live. With Live there, the stream goes straight to the after
// state; with Idle, it goes to Idle first and then to after. So "connecting again" runs Live,
// Idle, Connecting and must keep the chats, while "failed" runs Live, Failed and must lose them.
void TestMainWindowAudience::chatsFollowTheBroadcast_data()
{
    QTest::addColumn<StreamEncoder::State>("end");
    QTest::addColumn<StreamEncoder::State>("after");
    QTest::addColumn<bool>("extraEncoder");
    QTest::addColumn<bool>("kept");
    QTest::newRow("stopped") << StreamEncoder::Live << StreamEncoder::Idle << false << false;
    QTest::newRow("failed") << StreamEncoder::Live << StreamEncoder::Failed << false << false;
    QTest::newRow("connecting again") << StreamEncoder::Idle << StreamEncoder::Connecting << false << true;
    QTest::newRow("stopping") << StreamEncoder::Idle << StreamEncoder::Stopping << false << true;
    QTest::newRow("a destination's own encoder") << StreamEncoder::Live << StreamEncoder::Idle << true << true;
}

void TestMainWindowAudience::chatsFollowTheBroadcast()
{
    QFETCH(StreamEncoder::State, end);
    QFETCH(StreamEncoder::State, after);
    QFETCH(bool, extraEncoder);
    QFETCH(bool, kept);
    Studio studio;
    QVERIFY(studio.chat());
    QVERIFY(!studio.hub()->isConnected(2));
    studio.mainStream(StreamEncoder::Connecting);
    // Connecting alone must not open the chats; the step to Live does.
    QVERIFY(!studio.hub()->isConnected(2));
    studio.mainStream(StreamEncoder::Live);
    QVERIFY(studio.hub()->isConnected(2));
    QCOMPARE(studio.hub()->twitchChannel(), QStringLiteral("chan"));
    // This encoder is sent no state of its own. With it added, the main encoder going Idle must
    // not let the chats go.
    if (extraEncoder)
        studio.window->onAir()->addExtraEncoder(new StreamEncoder(nullptr, studio.window.get()));
    // The broadcast ends: off or failed; the rows that stay live go on to a state of their own.
    studio.mainStream(end == StreamEncoder::Live ? after : StreamEncoder::Idle);
    if (end == StreamEncoder::Idle)
        studio.mainStream(after);
    // Half the delay, 75 ms: the chats must still be there in every row, also in those that lose
    // them later.
    QTest::qWait(kLetGoMs / 2);
    QVERIFY(studio.hub()->isConnected(2));
    // Another 300 ms, at least 375 ms since the end and so well past the 150 ms delay.
    QTest::qWait(kLetGoMs * 2);
    QCOMPARE(studio.hub()->isConnected(2), kept);
}

void TestMainWindowAudience::laterBroadcastKeepsTheChats()
{
    Studio studio;
    studio.mainStream(StreamEncoder::Live);
    studio.mainStream(StreamEncoder::Idle);
    QTest::qWait(kLetGoMs / 2);
    // A new broadcast and its end: only the later end lets go, a whole delay after itself.
    studio.mainStream(StreamEncoder::Live);
    studio.mainStream(StreamEncoder::Idle);
    // At least 75 + 112 = 187 ms after the first end, but 112 ms after the second. A countdown
    // left over from the first end would have run out at 150 ms; the second is due at about 225
    // ms. A slow machine eats into that margin of some 38 ms.
    QTest::qWait(kLetGoMs * 3 / 4);
    QVERIFY(studio.hub()->isConnected(2));
    QTRY_VERIFY_WITH_TIMEOUT(!studio.hub()->isConnected(2), kLetGoMs * 4);
}

void TestMainWindowAudience::chatColumnIntoTheScene()
{
    Studio studio;
    AudienceHub *hub = studio.hub();
    auto *audience = studio.window->toolWindows()->made<AudienceWindow>(QStringLiteral("audience"));
    QVERIFY(audience);
    QVERIFY(audience->addToScene);
    QPushButton *key = nullptr;
    // The key is found by its label, so a change of the wording must be made here too.
    for (QPushButton *b : studio.chat()->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Chat column into the scene"))
            key = b;
    QVERIFY(key);
    const int before = int(studio.db.loadScenes().first().sources.size());
    key->click();
    // Read again from the database, which shows that the new layer was stored and not just
    // displayed.
    const QList<Source> layers = studio.db.loadScenes().first().sources;
    QCOMPARE(layers.size(), before + 1);
    const Source &page = layers.last();
    QCOMPARE(page.kind, int(SourceKind::WebPage));
    QCOMPARE(page.name, QStringLiteral("Chat column"));
    QCOMPARE(page.path, hub->widgetUrl(QStringLiteral("comments")));
    QCOMPARE(page.text, QStringLiteral("transparent"));
    QCOMPARE(studio.window->statusBar()->currentMessage(), QStringLiteral("Chat column added to the scene Studio."));
    // The widget is served from the audience page, started for it on its own port.
    QVERIFY(hub->isPageRunning());
    QCOMPARE(page.path, QStringLiteral("http://127.0.0.1:%1/widgets/comments.html").arg(hub->pagePort()));
    hub->stopAudiencePage();
}

void TestMainWindowAudience::liveDataOfThePage()
{
    Studio studio;
    // The comment goes directly into the hub, so no chat has to be connected.
    studio.hub()->addComment(2, QStringLiteral("Ann"), QStringLiteral("hello"));
    const QJsonObject data = studio.hub()->liveData();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical.
    QCOMPARE(data.keys(), QStringList({"audience", "captions", "data", "fields", "time"}));
    QVERIFY(data.value("captions").isObject());
    // The captions are the caption hub's live state as it is when asked.
    CaptionHub *captions = studio.window->captions()->hub();
    QVERIFY(captions);
    captions->addLine(QStringLiteral("Good evening"), QStringLiteral("Anna"));
    // A second call is needed: the data object above was taken before the caption line was added.
    const QJsonObject later = studio.hub()->liveData().value("captions").toObject();
    QCOMPARE(later, captions->liveState());
    QCOMPARE(later.value("speaker").toString(), QStringLiteral("Anna"));
    QVERIFY(QDateTime::fromString(data.value("time").toString(), Qt::ISODate).isValid());
    // Searches the whole JSON text, so the check holds wherever the comment sits inside the
    // audience object.
    QVERIFY(QJsonDocument(data.value("audience").toObject()).toJson().contains("hello"));
}

void TestMainWindowAudience::liveDataReachesGraphicsAndTicker()
{
    Studio studio;
    DataHub *data = studio.window->workspace()->dataHub();
    DataSource s;
    s.name = QStringLiteral("Desk");
    s.kind = DataKind::Table;
    s.address = QStringLiteral("inline");
    s.ticker = true;
    // The source is added to the hub's own list, and applyData then addresses it by its index
    // there, the last one.
    data->sources().append(s);
    // The first line gives the column names, the other two are rows. Single values come from the
    // first row, so Score is 3 and Desk.Team is Lions, while items holds both rows.
    data->applyData(int(data->sources().size()) - 1, "Team,Score\nLions,3\nBears,1\n");
    const QJsonObject live = studio.hub()->liveData();
    const QJsonObject desk = live.value("data").toObject().value("Desk").toObject();
    QCOMPARE(desk.value("values").toObject().value("Score").toString(), QStringLiteral("3"));
    QCOMPARE(desk.value("items").toArray().size(), 2);
    QCOMPARE(live.value("fields").toObject().value("Desk.Team").toString(), QStringLiteral("Lions"));
    // The graphics desk gets the same value under the source's name, a dot and the column.
    QCOMPARE(studio.window->graphics()->cgWindow()->desk().mergedFields().value("Desk.Score"), QStringLiteral("3"));
    auto *ticker = studio.window->graphics()->tickerWindow()->findChild<QPlainTextEdit *>();
    QVERIFY(ticker);
    // The ticker takes each row as a line, its cells joined by " | ", without the column names.
    QCOMPARE(ticker->toPlainText(), QStringLiteral("Lions | 3\nBears | 1"));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestMainWindowAudience)
#include "tst_mainwindowaudience.moc"
