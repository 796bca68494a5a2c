#include "studio/audience/donationswindow.h"

#include "common/translator.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/donationhub.h"
#include "studio/engine/gfx/gfxsections.h"
#include "studio/model/studioclock.h"
#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tests/support/nosecretkey.h"
#include "tlspeers.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kStayMs = 4000;

// A GFX window stand-in that records what the donations window asks of it.
struct FakeGfx
{
    QStringList calls;
    bool effectOnAir = false;
    int effectType = -1;

    DonationsWindow::GfxDesk desk()
    {
        DonationsWindow::GfxDesk d;
        d.takeItemWithTexts = [this](int type, const QString &a, const QString &b, const QString &c) {
            calls << QStringLiteral("take %1 %2|%3|%4").arg(type).arg(a, b, c);
        };
        d.takeItem = [this](int type) {
            calls << QStringLiteral("effect %1").arg(type);
            effectOnAir = true;
            effectType = type;
        };
        d.takeOff = [this](int section) {
            calls << QStringLiteral("off %1").arg(section);
            effectOnAir = false;
        };
        d.isOnAir = [this](int section) { return section == 0 && effectOnAir; };
        d.onAirType = [this](int) { return effectType; };
        d.stayMs = [](int) { return kStayMs; };
        return d;
    }
};

// One window on a manual clock with its fake GFX window.
struct Desk
{
    explicit Desk(testsupport::MemorySettings *settings, AudienceHub *audience)
        : window(settings, audience, nullptr)
    {
        window.setClock(clock);
        window.setGfxDesk(gfx.desk());
        window.setGoalPublisher([this](const DonationGoal &g) { goal = g; });
    }
    void finish()
    {
        clock->advance(kStayMs + DonationsWindow::kAfterStayMs);
        window.finishDue();
    }
    QList<DonationState> states() const
    {
        QList<DonationState> out;
        for (const DonationRecord &r : window.queue())
            out << r.state;
        return out;
    }
    template <class T>
    T *child(const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }
    // Chooses the table row of the queue position.
    void choose(int position)
    {
        auto *table = child<QTableWidget>("donationQueue");
        table->setCurrentCell(int(window.queue().size()) - 1 - position, 0);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeGfx gfx;
    DonationsWindow window;
    DonationGoal goal;
};

} // namespace

class TestDonationsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keysGreyWithNothingToActOn();
    void duplicates_data();
    void duplicates();
    void blockedWords();
    void pauseAndAutomatic();
    void putOnAirAndSkip();
    void confetti_data();
    void confetti();
    void goalAndRecent();
    void entries();
    void linksThatCannotBeProtected();
    void fromTheServices();
    void savedStyle_data();
    void savedStyle();
    void countInWords_data();
    void countInWords();
    void closesByKeyAndEscape();

private:
    QTemporaryDir m_keys;
    // Made first: the clients trust the test authority from their first connection on.
    testpeers::TestAuthority m_authority;
    std::unique_ptr<testpeers::WsPeer> m_labs;
    std::unique_ptr<testpeers::WsPeer> m_elements;
};

void TestDonationsWindow::initTestCase()
{
    QVERIFY(m_keys.isValid());
    qputenv("JORV_SECRET_KEY_FILE", m_keys.filePath("secret.key").toLocal8Bit());
    QString why;
    m_labs = testpeers::makeTrustedPeer<testpeers::WsPeer>(m_authority, &why);
    QVERIFY2(m_labs, qPrintable(why));
    m_elements = std::make_unique<testpeers::WsPeer>(m_authority);
    QVERIFY(m_elements->start());
}

void TestDonationsWindow::duplicates_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<QString>("secondAmount");
    QTest::addColumn<int>("queued");
    QTest::newRow("14 s") << 14000 << "$5" << 1;
    QTest::newRow("15 s") << 15000 << "$5" << 2;
    QTest::newRow("other amount") << 1000 << "$6" << 2;
}

void TestDonationsWindow::duplicates()
{
    QFETCH(int, gap);
    QFETCH(QString, secondAmount);
    QFETCH(int, queued);
    testsupport::MemorySettings settings;
    Desk d(&settings, nullptr);
    d.window.addDonation("Streamlabs", "Ann", "$5", "hi", 5);
    d.clock->advance(gap);
    d.window.addDonation("YouTube", "Ann", secondAmount, "hi again", 5);
    QCOMPARE(int(d.window.queue().size()), queued);
    QCOMPARE(d.goal.raised, 5.0 * queued);
}

void TestDonationsWindow::blockedWords()
{
    testsupport::MemorySettings settings;
    AudienceHub audience(&settings);
    audience.setBlockedWords({"", "badword"});
    Desk d(&settings, &audience);
    d.window.addDonation("Twitch", "xBADWORDx", "100 Bits", "  nice   stream  ", 1);
    d.window.addDonation("Kick", "Bob", "$2", "a  plain\n message", 2);
    QCOMPARE(d.window.queue().at(0).message, QString());
    QCOMPARE(d.window.queue().at(0).name, QStringLiteral("xBADWORDx"));
    QCOMPARE(d.window.queue().at(1).message, QStringLiteral("a plain message"));
    const QString type = QString::number(gfxTypesOfSection(DonationsWindow::kDonationsSection).value(0));
    QCOMPARE(d.gfx.calls, QStringList{"take " + type + " xBADWORDx|100 Bits| "});
}

void TestDonationsWindow::pauseAndAutomatic()
{
    testsupport::MemorySettings settings;
    Desk d(&settings, nullptr);
    auto *pause = d.child<QPushButton>("donationPause");
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Paused: press to go on"));
    d.window.addDonation("Streamlabs", "A", "$1", "", 1);
    d.window.addDonation("Streamlabs", "B", "$2", "", 2);
    QCOMPARE(d.states(), (QList<DonationState>{DonationState::Waiting, DonationState::Waiting}));
    QVERIFY(d.gfx.calls.isEmpty());
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    QCOMPARE(d.states(), (QList<DonationState>{DonationState::OnAir, DonationState::Waiting}));
    // Arrivals wait while one is on air; its end starts the next at once.
    d.window.addDonation("Streamlabs", "C", "$3", "", 3);
    d.clock->advance(kStayMs);
    d.window.finishDue();
    QCOMPARE(d.states().first(), DonationState::OnAir);
    d.clock->advance(DonationsWindow::kAfterStayMs);
    d.window.finishDue();
    QCOMPARE(d.states(), (QList<DonationState>{DonationState::Shown, DonationState::OnAir, DonationState::Waiting}));

    // Automatic showing off: nothing more goes on air by itself; on again, the oldest waiting goes.
    d.child<QCheckBox>("donationAuto")->setChecked(false);
    QCOMPARE(settings.values.value("donations/auto").toBool(), false);
    d.finish();
    QCOMPARE(d.states(), (QList<DonationState>{DonationState::Shown, DonationState::Shown, DonationState::Waiting}));
    d.child<QCheckBox>("donationAuto")->setChecked(true);
    QCOMPARE(d.states().last(), DonationState::OnAir);
    QCOMPARE(d.gfx.calls.size(), 3);
}

void TestDonationsWindow::keysGreyWithNothingToActOn()
{
    testsupport::MemorySettings settings;
    settings.values.insert("donations/auto", false);
    Desk d(&settings, nullptr);
    const auto on = [&d](const char *name) { return d.child<QPushButton>(name)->isEnabled(); };
    for (const char *name : {"donationAdd", "donationRemove", "donationPutOnAir", "donationSkip", "donationZero"})
        QVERIFY2(!on(name), name);
    d.child<QLineEdit>("donationEntry")->setText(QStringLiteral("not a channel"));
    QVERIFY(!on("donationAdd"));
    d.child<QLineEdit>("donationEntry")->setText(QStringLiteral("https://www.twitch.tv/someone"));
    QVERIFY(on("donationAdd"));
    d.window.addDonation("Streamlabs", "A", "$1", "", 1);
    QVERIFY(!on("donationPutOnAir")); // none chosen yet
    d.choose(0);
    QVERIFY(on("donationPutOnAir"));
    QVERIFY(on("donationSkip"));
    d.child<QDoubleSpinBox>("donationRaised")->setValue(5);
    QVERIFY(on("donationZero"));
    d.child<QPushButton>("donationZero")->click();
    QVERIFY(!on("donationZero"));
}

void TestDonationsWindow::putOnAirAndSkip()
{
    testsupport::MemorySettings settings;
    settings.values.insert("donations/auto", false);
    Desk d(&settings, nullptr);
    d.window.addDonation("Streamlabs", "A", "$1", "", 1);
    d.window.addDonation("Streamlabs", "B", "$2", "", 2);
    auto *put = d.child<QPushButton>("donationPutOnAir");
    auto *skip = d.child<QPushButton>("donationSkip");
    d.choose(1);
    skip->click();
    QCOMPARE(d.states(), (QList<DonationState>{DonationState::Waiting, DonationState::Skipped}));
    // A skipped one is shown again on request; nothing else while it is on air.
    put->click();
    QCOMPARE(d.states().last(), DonationState::OnAir);
    d.choose(0);
    put->click();
    QCOMPARE(d.states(), (QList<DonationState>{DonationState::Waiting, DonationState::OnAir}));
    d.choose(1);
    skip->click();
    QCOMPARE(d.states(), (QList<DonationState>{DonationState::Waiting, DonationState::OnAir}));
    d.child<QPushButton>("donationClear")->click();
    QCOMPARE(d.window.queue().size(), 2);
    d.finish();
    d.choose(1);
    skip->click();
    QCOMPARE(d.states(), (QList<DonationState>{DonationState::Waiting, DonationState::Shown}));
    put->click();
    QCOMPARE(d.states().last(), DonationState::OnAir);
    d.finish();
    d.child<QPushButton>("donationClear")->click();
    QVERIFY(d.window.queue().isEmpty());
    QCOMPARE(d.goal.recent.size(), 2);
}

void TestDonationsWindow::confetti_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("effectOnAir");
    QTest::addColumn<bool>("confetti");
    QTest::newRow("20 from 20") << 20.0 << 20.0 << false << true;
    QTest::newRow("19.99 from 20") << 20.0 << 19.99 << false << false;
    QTest::newRow("threshold 0") << 0.0 << 50.0 << false << false;
    QTest::newRow("another effect on air") << 20.0 << 50.0 << true << false;
}

void TestDonationsWindow::confetti()
{
    QFETCH(double, threshold);
    QFETCH(double, value);
    QFETCH(bool, effectOnAir);
    QFETCH(bool, confetti);
    testsupport::MemorySettings settings;
    settings.values.insert("donations/bigFrom", threshold);
    Desk d(&settings, nullptr);
    d.gfx.effectOnAir = effectOnAir;
    d.gfx.effectType = 5;
    d.window.addDonation("Streamlabs", "A", "x", "", value);
    QCOMPARE(d.gfx.calls.contains("effect 2"), confetti);
    d.finish();
    // Only the window's own confetti is taken off.
    QCOMPARE(d.gfx.calls.contains("off 0"), confetti);
    QCOMPARE(d.gfx.effectOnAir, effectOnAir);
}

void TestDonationsWindow::goalAndRecent()
{
    testsupport::LogLines log;
    testsupport::MemorySettings settings;
    settings.values.insert("donations/auto", false);
    Desk d(&settings, nullptr);
    QCOMPARE(d.goal.title, QStringLiteral("Our goal"));
    QCOMPARE(d.goal.target, 500.0);
    d.window.addDonation("Streamlabs", "A", "$5", "", 5);
    d.window.addDonation("Twitch", "B", "250 Bits", "", 2.5);
    d.window.addDonation("StreamElements", "C", "10 EUR", "", 10);
    d.window.addDonation("YouTube", "D", "New member", "", 0);
    d.window.addDonation("Test", "E", "$5", "", 5);
    QCOMPARE(d.goal.raised, 17.5);
    d.window.addDonation("Kick", "F", "$1", "", 1);
    QCOMPARE(d.goal.raised, 18.5);
    QCOMPARE(d.goal.recent.size(), 5);
    QCOMPARE(d.goal.recent.first(), (QPair<QString, QString>{"F", "$1"}));
    QCOMPARE(d.goal.recent.last(), (QPair<QString, QString>{"B", "250 Bits"}));
    QCOMPARE(settings.values.value("donations/raised").toDouble(), 18.5);
    QCOMPARE(settings.values.value("donations/recent").toString(),
             QStringLiteral(R"([["F","$1"],["E","$5"],["D","New member"],["C","10 EUR"],["B","250 Bits"]])"));
    QVERIFY(log.taken().contains("Donations: Donation: E, $5 (Test)"));
    // The goal and the recent list come back with the next window.
    Desk again(&settings, nullptr);
    QCOMPARE(again.goal.raised, 18.5);
    QCOMPARE(again.goal.recent, d.goal.recent);
    again.child<QDoubleSpinBox>("donationTarget")->setValue(1000);
    QCOMPARE(again.goal.target, 1000.0);
}

void TestDonationsWindow::entries()
{
    testsupport::MemorySettings settings;
    settings.values.insert("audience/services", R"({"streamlabs":"wss://127.0.0.1:9","twitchChat":"127.0.0.1:9"})");
    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJpc3MiOiJ4In0.c2lnbmF0dXJlX2VuZA");
    // A plain older list still reads; an unrecognised entry is dropped.
    settings.values.insert("donations/links", R"(["https://streamlabs.com/alert-box/v3/AB","nonsense"])");
    AudienceHub audience(&settings);
    Desk d(&settings, &audience);
    QCOMPARE(d.window.links(), QStringList{"https://streamlabs.com/alert-box/v3/AB"});
    d.window.addLink(" " + token + " ");
    d.window.addLink(token);
    d.window.addLink("https://twitch.tv/SomeOne");
    QCOMPARE(d.window.links(),
             (QStringList{"https://streamlabs.com/alert-box/v3/AB", token, "https://twitch.tv/SomeOne"}));
    QCOMPARE(audience.twitchChannel(), QStringLiteral("someone"));
    QVERIFY(d.window.donationHub()->streamlabsStatus() != "Not connected");
    const QString stored = settings.values.value("donations/links").toString();
    QVERIFY(!stored.contains(token));
    QVERIFY(!stored.contains("twitch"));
    auto *list = d.child<QListWidget>("donationLinks");
    QCOMPARE(list->count(), 3);
    QVERIFY(list->item(1)->text().startsWith(QStringLiteral("Streamlabs   \u2022\u2022\u2022\u2022") + token.right(4)
                                             + "   —   "));
    QVERIFY(list->item(0)->text().endsWith("(Streamlabs > Settings > API Tokens)."));
    for (int i = 0; i < list->count(); ++i)
        QVERIFY(!list->item(i)->text().contains("eyJ"));
    // Removing the token lets its service go; removing the chat leaves it connected.
    list->setCurrentRow(1);
    d.child<QPushButton>("donationRemove")->click();
    QCOMPARE(d.window.donationHub()->streamlabsStatus(), QStringLiteral("Not connected"));
    list->setCurrentRow(1);
    d.child<QPushButton>("donationRemove")->click();
    QCOMPARE(audience.twitchChannel(), QStringLiteral("someone"));
    QCOMPARE(d.window.links(), QStringList{"https://streamlabs.com/alert-box/v3/AB"});
    Desk again(&settings, nullptr);
    QCOMPARE(again.window.links(), QStringList{"https://streamlabs.com/alert-box/v3/AB"});
}

void TestDonationsWindow::linksThatCannotBeProtected()
{
    testsupport::MemorySettings settings;
    settings.values.insert("audience/services", R"({"streamlabs":"wss://127.0.0.1:9","twitchChat":"127.0.0.1:9"})");
    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJpc3MiOiJ4In0.c2lnbmF0dXJlX2VuZA");
    {
        Desk d(&settings, nullptr);
        d.window.addLink(token);
        const QString before = settings.values.value("donations/links").toString();
        QVERIFY(!before.isEmpty());
        testsupport::NoSecretKey noKey;
        QVERIFY(noKey.isValid());
        testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
        log.taken(); // what was logged before the test
        d.window.addLink("https://twitch.tv/SomeOne");
        // Refused: the links stored before stay, and the window and the event log say why.
        QCOMPARE(settings.values.value("donations/links").toString(), before);
        QCOMPARE(d.window.links(), (QStringList{token, "https://twitch.tv/SomeOne"}));
        QStringList told;
        for (const QLabel *label : d.window.findChildren<QLabel *>())
            if (label->text().startsWith("Not stored, so it lasts only until the studio closes: "))
                told << label->text();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(noKey.folder()), qPrintable(told.first()));
        const QStringList lines = log.taken().filter("Donations: The donation links");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("2 Donations: The donation links were not stored, the ones stored before "
                                          "are kept: "),
                 qPrintable(lines.first()));
        QVERIFY(!lines.first().contains(token));
    }
    // The next start has the links stored before.
    Desk again(&settings, nullptr);
    QCOMPARE(again.window.links(), QStringList{token});
}

void TestDonationsWindow::fromTheServices()
{
    using testpeers::WsPeer;
    testsupport::MemorySettings settings;
    settings.values.insert("audience/services",
                           QStringLiteral(
                               R"({"streamlabs":"wss://127.0.0.1:%1","streamelements":"wss://127.0.0.1:%2"})")
                               .arg(m_labs->serverPort())
                               .arg(m_elements->serverPort()));
    Desk d(&settings, nullptr);
    d.window.addLink(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJpc3MiOiJ4In0.c2ln"));
    d.window.addLink(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJjaGFubmVsIjoiYyJ9.c2ln"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_labs->connections.size() == 1 && m_elements->connections.size() == 1
                && !m_labs->connections.first()->head.isEmpty() && !m_elements->connections.first()->head.isEmpty();
        },
        10000));
    WsPeer::Connection *l = m_labs->connections.first().get();
    WsPeer::Connection *e = m_elements->connections.first().get();
    QVERIFY(e->waitTexts(1));
    const QByteArray five =
        R"(42["event",{"type":"donation","message":[{"name":"Ann","amount":5,"formatted_amount":"$5.00"}]}])";
    l->sendText(five);
    l->sendText(R"(42["event",{"type":"bits","message":[{"name":"Bob","amount":250}]}])");
    QVERIFY(QTest::qWaitFor([&] { return d.window.queue().size() == 2; }, 5000));
    e->sendText(R"({"type":"message","data":{"type":"tip","data":{"username":"Cy","amount":10,"currency":"eur"}}})");
    QVERIFY(QTest::qWaitFor([&] { return d.window.queue().size() == 3; }, 5000));
    d.clock->advance(14000);
    l->sendText(five);
    l->sendText("2");
    QVERIFY(l->waitTexts(1));
    QCOMPARE(d.window.queue().size(), 3);
    QCOMPARE(d.goal.raised, 17.5);
    d.window.addTestDonation();
    QCOMPARE(d.goal.raised, 17.5);
    for (int i = 0; i < 4; ++i)
        d.finish();
    const QString type = QString::number(gfxTypesOfSection(DonationsWindow::kDonationsSection).value(0));
    QCOMPARE(d.gfx.calls,
             (QStringList{"take " + type + " Ann|$5.00| ", "take " + type + " Bob|250 Bits| ",
                          "take " + type + " Cy|10 EUR| ",
                          "take " + type + " Test viewer|$5|This is a test donation"}));
}

void TestDonationsWindow::savedStyle_data()
{
    const QList<int> designs = gfxTypesOfSection(DonationsWindow::kDonationsSection);
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("used");
    QTest::newRow("a design") << designs.value(3) << designs.value(3);
    QTest::newRow("no longer a design") << 17 << designs.value(0);
}

void TestDonationsWindow::savedStyle()
{
    QFETCH(int, saved);
    QFETCH(int, used);
    testsupport::MemorySettings settings;
    settings.values.insert("donations/style", saved);
    Desk d(&settings, nullptr);
    d.window.addDonation("Streamlabs", "A", "$1", "m", 1);
    QCOMPARE(d.gfx.calls, QStringList{QStringLiteral("take %1 A|$1|m").arg(used)});
}

void TestDonationsWindow::countInWords_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("donations");
    QTest::addColumn<QString>("text");
    QTest::newRow("en one") << "en" << 1 << QStringLiteral("1 donation, 0 shown");
    QTest::newRow("en two") << "en" << 2 << QStringLiteral("2 donations, 0 shown");
    QTest::newRow("ru") << "ru" << 2 << QStringLiteral("Пожертвований: 2, показано: 0");
    QTest::newRow("hy") << "hy" << 1 << QStringLiteral("1 նվիրատվություն, ցուցադրված՝ 0");
}

void TestDonationsWindow::countInWords()
{
    QFETCH(QString, code);
    QFETCH(int, donations);
    QFETCH(QString, text);
    Translator translator;
    QVERIFY(translator.load(code));
    QCoreApplication::installTranslator(&translator);
    testsupport::MemorySettings settings;
    settings.values.insert("donations/auto", false);
    Desk d(&settings, nullptr);
    for (int i = 0; i < donations; ++i)
        d.window.addDonation("Streamlabs", QString(QChar('A' + i)), "$1", "", 1);
    const QStringList shown = [&] {
        QStringList texts;
        for (const QLabel *label : d.window.findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }();
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(shown.contains(text), qPrintable(shown.join(" | ")));
}

void TestDonationsWindow::closesByKeyAndEscape()
{
    testsupport::MemorySettings settings;
    Desk d(&settings, nullptr);
    d.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.window));
    QTest::keyClick(&d.window, Qt::Key_Escape);
    QTRY_VERIFY(!d.window.isVisible());
    d.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d.window));
    auto *close = d.child<QPushButton>("donationClose");
    QVERIFY(close && close->isVisible());
    close->click();
    QVERIFY(!d.window.isVisible());
}

QTEST_MAIN(TestDonationsWindow)
#include "tst_donationswindow.moc"
