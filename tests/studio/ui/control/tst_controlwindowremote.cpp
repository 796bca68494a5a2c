// The control window's web remote settings: stored PIN, start, restart and stop.
#include "platform/secretstore.h"
#include "studio/app/database.h"
#include "studio/control/remoteserver.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include "tests/support/loglines.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// The port was free when probed, but nothing holds it until the server listens.
int freePort()
{
    return testsupport::freeTcpPort();
}

} // namespace

// Follows the web remote's settings from the page to the running server and into the database.
// Each test, and each data row, gets its own directory, key file and database from init(). A test
// then builds a ControlWindow on that database, and some build a second one after the first is
// gone, which stands for the next start of the studio. stored() reads what was really written, so
// the window's memory and the database can be compared.
class TestControlWindowRemote : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void offByDefault();
    void storedPin_data();
    void storedPin();
    void startRestartStop();
    void secretThatCannotBeProtected_data();
    void secretThatCannotBeProtected();
    void guessingIsShown();
    void stationPins();

private:
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(m_db->setting(QStringLiteral("control/remote")).toString().toUtf8()).object();
    }
    // Declared before the database, so that the directory outlives the file opened in it.
    std::unique_ptr<testsupport::TempDataDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void TestControlWindowRemote::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
    // Set before any window is built or secret protected, so that no test uses the key of the
    // computer it runs on.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir->filePath("secret.key")));
    m_db = std::make_unique<Database>();
    QVERIFY(m_db->open(m_dir->path(), nullptr));
}

void TestControlWindowRemote::cleanup()
{
    // The database closes before its directory is removed.
    m_db.reset();
    m_dir.reset();
    qunsetenv("JORV_SECRET_KEY_FILE");
}

void TestControlWindowRemote::offByDefault()
{
    ControlWindow window(m_db.get());
    // Gives the event loop a few turns, so a server that starts late would be noticed by the
    // checks below.
    QTest::qWait(20);
    QVERIFY(!window.remoteEnabled());
    QCOMPARE(window.remotePort(), 8740);
    // toInt() gives 0 for text that is not a number, so the lower bound rejects that as well.
    QVERIFY(window.remotePin().toInt() >= 100000 && window.remotePin().toInt() <= 999999);
    QVERIFY(!window.remoteServer()->isListening());
    QVERIFY(!window.remoteServer()->isListening());
    // Stored at start-up with its defaults, the fresh PIN protected.
    QCOMPARE(stored().value("enabled"), QJsonValue(false));
    QCOMPARE(stored().value("port").toInt(), 8740);
    QCOMPARE(platform::SecretStore::unprotectText(stored().value("pin").toString()), window.remotePin());
    QVERIFY(stored().value("pin").toString() != window.remotePin());
}

// Six digits are kept whether they were stored in clear or protected. Five or seven are not a PIN,
// and the window makes a new one.
void TestControlWindowRemote::storedPin_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("protect");
    QTest::addColumn<bool>("kept");
    QTest::newRow("in clear") << "123456" << false << true;
    QTest::newRow("protected") << "654321" << true << true;
    QTest::newRow("too short") << "12345" << false << false;
    QTest::newRow("too long") << "1234567" << false << false;
}

void TestControlWindowRemote::storedPin()
{
    QFETCH(QString, pin);
    QFETCH(bool, protect);
    QFETCH(bool, kept);
    const QString plain = pin;
    // protectText() writes its result over pin, which is why plain was copied first for the
    // comparison later.
    if (protect) // the key file is the test's own only from init() on
        QVERIFY(platform::SecretStore::protectText(plain, &pin, nullptr));
    const int port = freePort();
    m_db->setSetting(QStringLiteral("control/remote"),
                     QString::fromUtf8(QJsonDocument(QJsonObject{{"enabled", true}, {"port", port}, {"pin", pin}})
                                           .toJson(QJsonDocument::Compact)));
    ControlWindow window(m_db.get());
    // The stored "enabled" is enough to start the server, but it may take until the event loop
    // runs.
    QTRY_VERIFY(window.remoteServer()->isListening());
    QCOMPARE(window.remoteServer()->port(), port);
    QCOMPARE(window.remoteServer()->pin(), window.remotePin());
    // Holds for the replaced PINs too: whatever was stored, the window ends up with six
    // characters.
    QCOMPARE(window.remotePin().size(), 6);
    if (kept)
        QCOMPARE(window.remotePin(), plain);
    // Written back protected, never in clear.
    const QString written = stored().value(QLatin1String("pin")).toString();
    // Also true of the row that was stored in clear, so loading an old setting converts it.
    QVERIFY(written != window.remotePin());
    QCOMPARE(platform::SecretStore::unprotectText(written), window.remotePin());
    QCOMPARE(stored().value(QLatin1String("port")).toInt(), port);
    QVERIFY(stored().value(QLatin1String("enabled")).toBool());
}

// The same refusal is checked for two secrets. A row gives the command that sets the secret, the
// settings key and member it is stored under, and the label that reports the failure with the
// start of its text.
void TestControlWindowRemote::secretThatCannotBeProtected_data()
{
    // %1 is a free port, %2 the secret.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("status"); // the label that tells
    QTest::addColumn<QString>("told");
    QTest::newRow("remote PIN") << "remote %1 %2"
                                << "control/remote"
                                << "pin"
                                << "remoteStatus"
                                << "The PIN: Not stored, so it lasts only until the studio closes: ";
    QTest::newRow("switcher password") << "switcher 0 127.0.0.1 %1 0 %2"
                                       << "control/panels"
                                       << "switcherPassword"
                                       << "switcherStatus"
                                       << "The password: Not stored, so it lasts only until the studio closes: ";
}

void TestControlWindowRemote::secretThatCannotBeProtected()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QString, member);
    QFETCH(QString, status);
    QFETCH(QString, told);
    const QString port = QString::number(freePort());
    // Reads the database at each call, so it shows what is stored and not what the window holds in
    // memory.
    const auto storedSecret = [&] {
        return QJsonDocument::fromJson(m_db->setting(key).toString().toUtf8()).object().value(member).toString();
    };
    QString before;
    {
        ControlWindow window(m_db.get());
        // Stores a first secret while the key file still works; this is the one that must survive.
        window.testCommand(command.arg(port, QStringLiteral("111111")));
        before = storedSecret();
        QCOMPARE(platform::SecretStore::unprotectText(before), QStringLiteral("111111"));
        // The key file cannot be made: its folder would be under a plain file
        // (a folder without rights would not stop root).
        QFile plain(m_dir->filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString keyFile = m_dir->filePath("plain/jorv/secret.key");
        // Takes effect with the window already open, since the key file's path is looked up again
        // when the next secret is protected.
        qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(keyFile));
        // Begins after the first command, so the lines taken belong to the refused one.
        testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
        window.testCommand(command.arg(port, QStringLiteral("654321")));
        // Refused: the older secret stays stored, and the page and the event log say why.
        QCOMPARE(storedSecret(), before);
        // The label must name the key file as well, so that the user can see which path failed.
        const QString text = window.findChild<QLabel *>(status)->text();
        QVERIFY2(text.startsWith(told) && text.contains(keyFile), qPrintable(text));
        // Narrowed to this member's message, so that other log lines do not disturb the count of
        // one.
        const QStringList lines = log.taken().filter(QStringLiteral("control: The ") + member);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("2 control: The %1 of %2 was not stored, the one stored "
                                                         "before is kept: ")
                                              .arg(member, key)),
                 qPrintable(lines.first()));
        // The refused secret itself must not end up in the log.
        QVERIFY(!lines.first().contains(QStringLiteral("654321")));
    }
    // The next start has the older secret back.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir->filePath("secret.key")));
    ControlWindow again(m_db.get());
    // The PIN has an accessor; the password is read from its field, whose object name is the same
    // as the stored member.
    if (member == QLatin1String("pin"))
        QCOMPARE(again.remotePin(), QStringLiteral("111111"));
    else
        QCOMPARE(again.findChild<QLineEdit *>(member)->text(), QStringLiteral("111111"));
}

void TestControlWindowRemote::startRestartStop()
{
    ControlWindow window(m_db.get());
    const int first = freePort();
    // Setting and applying are separate steps: the server is checked after applyRemoteSettings()
    // has run.
    window.setRemoteSettings(true, first);
    window.applyRemoteSettings();
    QVERIFY(window.remoteServer()->isListening());
    QCOMPARE(window.remoteServer()->port(), first);
    QVERIFY(window.remoteError().isEmpty());
    // A new PIN reaches the running server when the settings are applied, and the port stays as it
    // was.
    window.newRemotePin();
    window.applyRemoteSettings();
    QCOMPARE(window.remoteServer()->pin(), window.remotePin());
    QCOMPARE(window.remoteServer()->port(), first);
    // Another port restarts; a taken one leaves it stopped with the reason.
    QTcpServer taken;
    // Holds the port until the end of the test, so the server cannot get it.
    QVERIFY(taken.listen(QHostAddress::AnyIPv4, 0));
    window.setRemoteSettings(true, taken.serverPort());
    window.applyRemoteSettings();
    QVERIFY(!window.remoteServer()->isListening());
    QCOMPARE(window.remoteError(),
             QStringLiteral("Port %1 is in use by another program. Choose another port.").arg(taken.serverPort()));
    const int second = freePort();
    window.setRemoteSettings(true, second);
    window.applyRemoteSettings();
    QVERIFY(window.remoteServer()->isListening());
    QCOMPARE(window.remoteServer()->port(), second);
    // A successful start clears the reason left by the failed one.
    QVERIFY(window.remoteError().isEmpty());
    window.setRemoteSettings(false, second);
    window.applyRemoteSettings();
    QVERIFY(!window.remoteServer()->isListening());
    // The fallback is true, so a missing "enabled" fails here as well; it has to be stored as
    // false.
    QVERIFY(!stored().value(QLatin1String("enabled")).toBool(true));
}

void TestControlWindowRemote::guessingIsShown()
{
    ControlWindow window(m_db.get());
    window.setRemoteSettings(true, freePort());
    window.applyRemoteSettings();
    QVERIFY(window.remoteServer()->isListening());
    auto *note = window.findChild<QLabel *>(QStringLiteral("remoteGuessing"));
    QVERIFY(note);
    QVERIFY(note->isHidden());
    // A wrong PIN whatever the real one is: 100000, or 100001 in the one case where 100000 is
    // right.
    const QByteArray wrong = window.remotePin() == QLatin1String("100000") ? "100001" : "100000";
    for (int host = 0; host < 20; ++host) {
        testsupport::HttpPeer guesser(quint16(window.remoteServer()->port()),
                                      QStringLiteral("127.0.1.%1").arg(host + 1));
        QCOMPARE(guesser.ask("GET /api/state HTTP/1.1\r\nHost: x\r\nx-jorv-pin: " + wrong + "\r\n\r\n").status, 401);
    }
    QTRY_VERIFY(!note->isHidden());
    QVERIFY2(note->text().startsWith(QLatin1String("Many wrong PINs were tried at ")), qPrintable(note->text()));
    // Hides the note at once, before the new PIN is applied.
    window.newRemotePin();
    QVERIFY(note->isHidden());
}

void TestControlWindowRemote::stationPins()
{
    // Declared outside the block, because it is needed after the first window has closed.
    QString pin;
    {
        ControlWindow window(m_db.get());
        window.setRemoteSettings(true, freePort());
        window.applyRemoteSettings();
        QVERIFY(window.remoteServer()->isListening());
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("remoteStationName"));
        auto *role = window.findChild<QComboBox *>(QStringLiteral("remoteStationRole"));
        auto *add = window.findChild<QPushButton *>(QStringLiteral("remoteStationAdd"));
        QVERIFY(name && role && add);
        name->setText(QStringLiteral("Cam op"));
        // Chosen by the role's stored value, so the text shown to the user can change without
        // breaking the test.
        role->setCurrentIndex(role->findData(QStringLiteral("camera")));
        add->click();
        const QList<RemoteStationPin> pins = window.remoteServer()->stationPins();
        QCOMPARE(pins.size(), 1);
        QCOMPARE(pins.first().name, QStringLiteral("Cam op"));
        QCOMPARE(pins.first().role, QStringLiteral("camera"));
        pin = pins.first().pin;
        QCOMPARE(pin.size(), 6);
        QVERIFY(pin != window.remotePin());
        // The station's PIN works only its own keys, whatever its page says it is.
        const quint16 port = quint16(window.remoteServer()->port());
        testsupport::HttpPeer phone(port, QStringLiteral("127.0.0.2"));
        const QByteArray cut = R"({"action":"key","id":"cut"})";
        // The header claims the director role, but the role that counts is the one stored with the
        // PIN. The answer is 403 and not 401: the PIN is known, the key is just not one of its
        // own.
        const testsupport::HttpReply refused =
            phone.ask("POST /api/action HTTP/1.1\r\nHost: x\r\nx-jorv-pin: " + pin.toLatin1()
                      + "\r\nx-jorv-station: Cam%20op|director\r\nContent-Length: " + QByteArray::number(cut.size())
                      + "\r\n\r\n" + cut);
        QCOMPARE(refused.status, 403);
        // The same PIN and the same claim may read the state, which reports the role as camera.
        const testsupport::HttpReply state =
            phone.ask("GET /api/state HTTP/1.1\r\nHost: x\r\nx-jorv-pin: " + pin.toLatin1()
                      + "\r\nx-jorv-station: Cam%20op|director\r\n\r\n");
        QCOMPARE(state.status, 200);
        QCOMPARE(state.json().value("station").toObject().value("role").toString(), QStringLiteral("camera"));
    }
    // Kept protected, never in clear, and back at the next start.
    QVERIFY(!m_db->setting(QStringLiteral("control/remote")).toString().contains(pin));
    const QJsonArray stations = stored().value(QLatin1String("stations")).toArray();
    QCOMPARE(stations.size(), 1);
    // The stored PIN is base64 text, so it is decoded before asking whether the bytes are
    // protected.
    QVERIFY(platform::SecretStore::isProtected(
        QByteArray::fromBase64(stations.first().toObject().value("pin").toString().toLatin1())));
    // Built after the first window's block has ended, so that window has already given up the
    // port.
    ControlWindow again(m_db.get());
    QCOMPARE(again.remoteServer()->stationPins().size(), 1);
    QCOMPARE(again.remoteServer()->stationPins().first().pin, pin);
    // Taking it back refuses it.
    auto *list = again.findChild<QTreeWidget *>(QStringLiteral("remoteStations"));
    QVERIFY(list && list->topLevelItemCount() == 1);
    // Remove acts on the selected row, so one has to be made current first.
    list->setCurrentItem(list->topLevelItem(0));
    again.findChild<QPushButton *>(QStringLiteral("remoteStationRemove"))->click();
    QVERIFY(again.remoteServer()->stationPins().isEmpty());
    // Removal is stored at once as well, so the PIN does not return at the next start.
    QCOMPARE(stored().value(QLatin1String("stations")).toArray().size(), 0);
}

QTEST_MAIN(TestControlWindowRemote)
#include "tst_controlwindowremote.moc"
