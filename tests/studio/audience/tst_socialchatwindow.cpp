/*
 * Drives the Social Chat window through its widgets and public calls, and checks what reaches the
 * settings, the hub, the log and the screen. Most tests build in-memory settings, then a hub on
 * them, then the window on both, so the window is destroyed first and the settings last. The key
 * file's path in the environment is shared by the whole run: initTestCase sets it before any
 * secret is written, and the test that breaks it must put it back. Widgets are found by object
 * name, placeholder, title or text, so a change of wording in the window can fail a test here.
 */
#include "studio/audience/socialchatwindow.h"

#include "platform/secretstore.h"
#include "studio/audience/audiencehub.h"
#include "tests/support/englishforms.h"
#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using testsupport::MemorySettings;

class TestSocialChatWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keyMigration_data();
    void keyMigration();
    void secretsAreProtected();
    void secretThatCannotBeProtected();
    void connectAllAndWithBroadcast();
    void letGo_data();
    void letGo();
    void laterEndRestartsTheDelay();
    void statusAndButtons();
    void connectWaitsForTheAccount();
    void feed();
    void tabIsKept();
    void messengersPage();

private:
    // Removed with the test object, so a key file made here does not outlast the run.
    QTemporaryDir m_dir;
    // Finds the field by the start of its placeholder and returns null when there is none, so
    // callers check the result before using it.
    static QLineEdit *telegramToken(const SocialChatWindow &window)
    {
        for (QLineEdit *e : window.findChildren<QLineEdit *>())
            if (e->placeholderText().startsWith("Token of the broadcast's bot"))
                return e;
        return nullptr;
    }
    // Twitch is pointed at a closed local port: its socket exists, so it counts as connected.
    void pointAtClosedPort(MemorySettings *settings)
    {
        // Takes effect through the settings, so the tests call it before they build the hub.
        settings->values.insert("audience/services", R"({"twitchChat":"127.0.0.1:1"})");
    }
};

void TestSocialChatWindow::initTestCase()
{
    qputenv("JORV_SECRET_KEY_FILE", m_dir.filePath("secret.key").toLocal8Bit());
}

void TestSocialChatWindow::keyMigration_data()
{
    // "older" goes in under social/ytKey and "current" under social/youtubeSecret. "shown" is
    // expected twice: in the window's field, and as the unprotected form of what
    // social/youtubeSecret holds afterwards.
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("shown");
    // OLDKEY exists under the older name alone, so it must turn up in the field and, protected,
    // under the newer name.
    QTest::newRow("moved") << "OLDKEY" << "" << "OLDKEY";
    // With both present the older key must not overwrite the newer one.
    QTest::newRow("current wins") << "OLDKEY" << "NEWKEY" << "NEWKEY";
    QTest::newRow("none") << "" << "" << "";
}

void TestSocialChatWindow::keyMigration()
{
    QFETCH(QString, older);
    QFETCH(QString, current);
    QFETCH(QString, shown);
    MemorySettings settings;
    // An empty column leaves the entry out altogether instead of storing an empty text, so the
    // "none" row tests missing entries.
    if (!older.isEmpty())
        settings.values.insert("social/ytKey", older);
    if (!current.isEmpty())
        settings.values.insert("social/youtubeSecret", current); // a plain older value is still read
    // Nothing in this test asks for a save, so building the hub and the window must be enough to
    // move the key.
    AudienceHub hub(&settings);
    SocialChatWindow window(&hub, &settings);
    QLineEdit *secret = nullptr;
    for (QLineEdit *e : window.findChildren<QLineEdit *>())
        if (e->placeholderText() == "YouTube Data API key")
            secret = e;
    QVERIFY(secret);
    QCOMPARE(secret->text(), shown);
    QCOMPARE(secret->echoMode(), QLineEdit::Password);
    const QString stored = settings.values.value("social/youtubeSecret").toString();
    QCOMPARE(platform::SecretStore::unprotectText(stored), shown);
    // Checked for the "moved" row alone. In "current wins" the value was put in plain by the test,
    // and whether it gets rewritten is left open.
    if (current.isEmpty() && !older.isEmpty())
        QVERIFY(stored != older); // written protected
    // The move copies: the older entry stays as it was in each row, and "none" reads back as
    // empty.
    QCOMPARE(settings.values.value("social/ytKey").toString(), older);
}

void TestSocialChatWindow::secretsAreProtected()
{
    MemorySettings settings;
    AudienceHub hub(&settings);
    SocialChatWindow window(&hub, &settings);
    QLineEdit *telegram = telegramToken(window);
    QVERIFY(telegram);
    QCOMPARE(telegram->echoMode(), QLineEdit::Password);
    // The spaces around the token must be gone from the stored value: " 123:ABC " is kept as
    // "123:ABC".
    telegram->setText(" 123:ABC ");
    window.saveAccounts();
    const QString stored = settings.values.value("social/telegram").toString();
    QVERIFY(!stored.contains("123:ABC"));
    // Needed beside the check above, which an empty stored text would pass too.
    QCOMPARE(platform::SecretStore::unprotectText(stored), QStringLiteral("123:ABC"));
    // Every account is written each time.
    QCOMPARE(settings.writes.value("social/twitch"), 1);
    QCOMPARE(settings.writes.value("social/youtubeSecret"), 1);
    QCOMPARE(settings.writes.value("social/discordAir"), 1);
}

void TestSocialChatWindow::secretThatCannotBeProtected()
{
    MemorySettings settings;
    AudienceHub hub(&settings);
    SocialChatWindow window(&hub, &settings);
    QLineEdit *telegram = telegramToken(window);
    QVERIFY(telegram);
    telegram->setText("123:ABC");
    window.saveAccounts();
    // Taken as stored, in its protected form, so the comparison after the failed save shows that
    // the entry itself was left alone.
    const QString before = settings.values.value("social/telegram").toString();
    QCOMPARE(platform::SecretStore::unprotectText(before), QStringLiteral("123:ABC"));
    // No key file can be made (its folder would be under a plain file).
    QFile plain(m_dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    qputenv("JORV_SECRET_KEY_FILE", m_dir.filePath("plain/secret.key").toLocal8Bit());
    testsupport::LogLines log;
    telegram->setText("456:DEF");
    window.saveAccounts();
    // Put back before the checks: a failing QCOMPARE returns from the test at once, and the tests
    // after it would then run with the unusable path.
    qputenv("JORV_SECRET_KEY_FILE", m_dir.filePath("secret.key").toLocal8Bit());
    QCOMPARE(settings.values.value("social/telegram").toString(), before);
    // Keeps the lines that name this account, whatever else the save logs.
    const QStringList lines = log.taken().filter("social/telegram");
    QCOMPARE(lines.size(), 1);
    // The cause follows the colon and is not compared, just as with the status text below.
    QVERIFY2(lines.first().startsWith(
                 "Social Chat: The secret social/telegram was not stored, the one stored before is kept: "),
             qPrintable(lines.first()));
    QLabel *status = nullptr;
    // The status line is recognised by its word wrap among the labels of the box that holds the
    // token field.
    for (QLabel *l : telegram->parentWidget()->findChildren<QLabel *>())
        if (l->wordWrap())
            status = l;
    QVERIFY(status);
    QVERIFY2(status->text().startsWith("Not stored, so it lasts only until the studio closes: "),
             qPrintable(status->text()));
}

void TestSocialChatWindow::connectAllAndWithBroadcast()
{
    MemorySettings settings;
    pointAtClosedPort(&settings);
    // Nothing is typed in this test: the channel and its "with the broadcast" check reach the
    // window through the settings.
    settings.values.insert("social/twitch", "chan");
    settings.values.insert("social/twitchAir", true);
    testsupport::LogLines log;
    // taken() hands over the lines so far and empties the log, so each later call shows just what
    // came since the one before.
    log.taken();
    {
        // The block ends this hub and window before the settings change, so the second pair below
        // starts from the new values.
        AudienceHub hub(&settings);
        SocialChatWindow window(&hub, &settings);
        window.connectWithBroadcast();
        // Index 2 is Twitch, as the log line and the channel checked below bear out.
        QVERIFY(hub.isConnected(2));
        QCOMPARE(log.taken(), QStringList{"Social Chat: Connected with the broadcast: Twitch"});
        // Already connected: nothing more, nothing logged.
        window.connectWithBroadcast();
        QVERIFY(log.taken().isEmpty());
        // This goes through the hub and past the window, and connectAll must still connect the
        // account again.
        hub.disconnectAll();
        window.connectAll();
        QVERIFY(hub.isConnected(2));
        QCOMPARE(hub.twitchChannel(), QStringLiteral("chan"));
    }
    // No checked account with a field: nothing connects, nothing is logged.
    settings.values.insert("social/twitch", "   ");
    AudienceHub hub(&settings);
    SocialChatWindow window(&hub, &settings);
    window.connectWithBroadcast();
    QVERIFY(!hub.isConnected(2));
    const QStringList lines = log.taken();
    // Other lines may be logged here, for instance as the first pair ended, so just the
    // announcement is ruled out.
    QVERIFY(!lines.join('\n').contains("Connected with the broadcast"));
}

void TestSocialChatWindow::letGo_data()
{
    // "live" is what the window's isLive callback answers, and "connected" is whether Twitch
    // should still be connected once the delay has run out.
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("connected");
    QTest::newRow("not live") << false << false;
    QTest::newRow("live again") << true << true;
}

void TestSocialChatWindow::letGo()
{
    QFETCH(bool, live);
    QFETCH(bool, connected);
    MemorySettings settings;
    pointAtClosedPort(&settings);
    settings.values.insert("social/twitch", "chan");
    settings.values.insert("social/twitchAir", true);
    AudienceHub hub(&settings);
    SocialChatWindow window(&hub, &settings);
    window.isLive = [live] { return live; };
    // The wait of 250 ms below leaves 150 ms of slack after this delay. A longer delay needs a
    // longer wait, or the "not live" row fails.
    window.setLetGoDelay(100);
    window.connectWithBroadcast();
    window.scheduleLetGo();
    // Scheduling by itself must not disconnect; that comes when the delay runs out.
    QVERIFY(hub.isConnected(2));
    QTest::qWait(250);
    QCOMPARE(hub.isConnected(2), connected);
}

void TestSocialChatWindow::laterEndRestartsTheDelay()
{
    MemorySettings settings;
    pointAtClosedPort(&settings);
    settings.values.insert("social/twitch", "chan");
    settings.values.insert("social/twitchAir", true);
    AudienceHub hub(&settings);
    SocialChatWindow window(&hub, &settings);
    // isLive is left unset here, and the chats are still expected to be let go at the end of the
    // delay.
    window.setLetGoDelay(300);
    window.connectWithBroadcast();
    window.scheduleLetGo(); // the first broadcast ends
    QTest::qWait(150);
    window.connectWithBroadcast(); // a new one starts
    QTest::qWait(50);
    window.scheduleLetGo(); // and ends soon after
    // Counted from the first end, this is about 150 + 50 + 200 = 400 ms. The first delay would
    // have run out at 300, the second does so at 200 + 300 = 500, so the check falls between the
    // two.
    QTest::qWait(200);
    // The first end would have let go by now; only the later one counts.
    QVERIFY(hub.isConnected(2));
    // The 1000 ms are an upper limit: the macro returns as soon as the chat is gone, normally
    // after some 100 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!hub.isConnected(2), 1000);
    // A start while the delay runs keeps the chats.
    window.connectWithBroadcast();
    window.scheduleLetGo();
    window.connectWithBroadcast();
    // Outlasts the 300 ms delay by 150 ms, so an end that was still pending would have shown.
    QTest::qWait(450);
    QVERIFY(hub.isConnected(2));
}

// An account's Connect, and Connect all, are greyed until there is something typed to connect to.
void TestSocialChatWindow::connectWaitsForTheAccount()
{
    MemorySettings settings;
    pointAtClosedPort(&settings);
    AudienceHub hub(&settings);
    SocialChatWindow window(&hub, &settings);
    auto *twitch = window.findChild<QPushButton *>("social_twitch");
    auto *all = window.findChild<QPushButton *>("socialConnectAll");
    QVERIFY(twitch && all);
    QPushButton *none = nullptr;
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == "Disconnect all")
            none = b;
    QVERIFY(none);
    QVERIFY(!twitch->isEnabled());
    QVERIFY(!all->isEnabled() && !none->isEnabled());
    QLineEdit *channel = nullptr;
    // The placeholder alone does not decide; the box's title must be Twitch as well. The cast
    // relies on a field with this placeholder sitting directly in a QGroupBox.
    for (QLineEdit *e : window.findChildren<QLineEdit *>())
        if (e->placeholderText() == "Channel name" && qobject_cast<QGroupBox *>(e->parentWidget())->title() == "Twitch")
            channel = e;
    QVERIFY(channel);
    channel->setText("chan");
    QVERIFY(twitch->isEnabled() && all->isEnabled());
    all->click();
    QCOMPARE(twitch->text(), QStringLiteral("Disconnect"));
    // The one filled account is connected, so Connect all has nothing left to do and greys, while
    // Disconnect all comes alive.
    QVERIFY(!all->isEnabled() && none->isEnabled());
    // Connected, it can always be let go, even with its name wiped.
    channel->clear();
    QVERIFY(twitch->isEnabled());
    none->click();
    QCOMPARE(twitch->text(), QStringLiteral("Connect"));
    // The name was wiped while connected, so after the disconnect the rule for an empty account
    // applies again.
    QVERIFY(!twitch->isEnabled() && !none->isEnabled());
}

void TestSocialChatWindow::statusAndButtons()
{
    MemorySettings settings;
    pointAtClosedPort(&settings);
    AudienceHub hub(&settings);
    SocialChatWindow window(&hub, &settings);
    auto *twitch = window.findChild<QPushButton *>("social_twitch");
    QVERIFY(twitch);
    QCOMPARE(twitch->text(), QStringLiteral("Connect"));
    QVERIFY(window.findChild<QPushButton *>("social_youtube"));
    QVERIFY(window.findChild<QPushButton *>("social_vkMessages"));
    QVERIFY(window.findChild<QPushButton *>("socialConnectAll"));
    QVERIFY(window.findChild<QPushButton *>("socialLanOpen"));
    for (QLineEdit *e : window.findChildren<QLineEdit *>())
        if (e->placeholderText() == "Channel name" && qobject_cast<QGroupBox *>(e->parentWidget())->title() == "Twitch")
            e->setText("chan");
    twitch->click();
    QCOMPARE(twitch->text(), QStringLiteral("Disconnect"));
    // A property that was not set also reads as false, so this check for true is what gives the
    // later check for false its meaning.
    QCOMPARE(twitch->property("lit").toBool(), true);
    QList<QLabel *> labels;
    for (QLabel *l : twitch->parentWidget()->findChildren<QLabel *>())
        if (l->wordWrap())
            labels.append(l);
    // The box must hold exactly one wrapped label, its status line. The list is kept to read the
    // same label again after the second click.
    QCOMPARE(labels.size(), 1);
    // Read straight after the click with no event processing between, so the closed port has not
    // yet had a chance to change the text.
    QCOMPARE(labels.first()->text(), QStringLiteral("Connecting…"));
    twitch->click();
    QCOMPARE(twitch->text(), QStringLiteral("Connect"));
    QCOMPARE(twitch->property("lit").toBool(), false);
    QCOMPARE(labels.first()->text(), QStringLiteral("Not connected"));
}

void TestSocialChatWindow::feed()
{
    // Both are built without settings, which the hub and the window have to accept.
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    hub.addComment(2, "Ann", "Is it live?");
    // Gives queued updates of the window a turn before the rows are counted.
    QCoreApplication::processEvents();
    hub.addComment(1, "Bob", "hello");
    QCoreApplication::processEvents();
    auto *list = window.findChild<QListWidget *>("socialFeed");
    QCOMPARE(list->count(), 2);
    // In English's forms as the studio starts: three comments, one of them a question.
    {
        // The English plural forms last until the end of this block, so both the comment that
        // renews the count and the check of its text are inside it. The question is Ann's "Is it
        // live?".
        const testsupport::EnglishForms english;
        hub.addComment(1, "Cy", "hi");
        QCoreApplication::processEvents();
        QCOMPARE(window.findChild<QLabel *>("socialCount")->text(), QStringLiteral("3 comments, 1 question"));
    }
    // Bob's comment is the second of three. Counted from 0 it is 1, both as the row chosen here
    // and as the hub's index on air.
    list->setCurrentRow(1);
    window.placeSelected();
    QCOMPARE(hub.airMode(), int(AirMode::Comment));
    QCOMPARE(hub.onAirIndex(), 1);
}

void TestSocialChatWindow::tabIsKept()
{
    MemorySettings settings;
    {
        SocialChatWindow window(nullptr, &settings);
        window.findChild<QTabWidget *>("socialPages")->setCurrentIndex(1);
    }
    // Read once the first window is gone, so the page may be stored at the change of tab or at the
    // window's end.
    QCOMPARE(settings.values.value("social/page").toInt(), 1);
    SocialChatWindow window(nullptr, &settings);
    QCOMPARE(window.findChild<QTabWidget *>("socialPages")->currentIndex(), 1);
}

void TestSocialChatWindow::messengersPage()
{
    SocialChatWindow window(nullptr, nullptr);
    auto *pages = window.findChild<QTabWidget *>("socialPages");
    QCOMPARE(pages->tabText(1), QStringLiteral("Messengers"));
    auto *scroll = qobject_cast<QScrollArea *>(pages->widget(1));
    QVERIFY(scroll);
    QLayout *layout = scroll->widget()->layout();
    // Each item of the page in order: a box by its title and whether it can be used, a label by its first line.
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        // A stretch has no widget, so this is null. qobject_cast passes null through, and the item
        // ends up as "stretch".
        QWidget *w = layout->itemAt(i)->widget();
        if (auto *box = qobject_cast<QGroupBox *>(w))
            items << box->title() + (box->isEnabled() ? "" : " (off)");
        else if (auto *label = qobject_cast<QLabel *>(w))
            items << label->text().section('\n', 0, 0);
        else
            items << "stretch";
    }
    // The positions used below rest on this order: the introduction is 0, Telegram's box 1, its
    // hint 2 and Viber's box 8. If the order differs the test stops here, before they are used.
    QCOMPARE(items,
             QStringList({"Viewers write to the broadcast privately, from their messenger. Their messages come "
                          "into the same list, marked with the messenger's name, and go on air like any comment.",
                          "Telegram", "1. In Telegram write to @BotFather and send /newbot.", "VK",
                          "1. In your VK community: Manage > Messages: on.", "Discord",
                          "1. https://discord.com/developers/applications: New Application, then the Bot page: "
                          "Reset Token and copy it.",
                          "WhatsApp (off)", "Viber (off)", "Facebook Messenger (off)", "stretch"}));
    // A hint has four lines; a box that cannot be used says why.
    auto *hint = qobject_cast<QLabel *>(layout->itemAt(2)->widget());
    QCOMPARE(hint->text().split('\n').size(), 4);
    QCOMPARE(hint->text().split('\n').last(), QStringLiteral("4. Tell the viewers the bot's @name: they write to it."));
    QCOMPARE(hint->styleSheet(), QStringLiteral("color: #929298; margin-bottom: 6px;"));
    auto *viber = qobject_cast<QGroupBox *>(layout->itemAt(8)->widget());
    QCOMPARE(viber->findChild<QLabel *>()->text(),
             QStringLiteral("Not yet: it delivers messages only to a server on the internet (a webhook), which this "
                            "studio is not."));
}

// The .moc include after this is needed because the class with Q_OBJECT is defined in a .cpp file
// and not in a header.
QTEST_MAIN(TestSocialChatWindow)
#include "tst_socialchatwindow.moc"
