#include "studio/guests/pelmoserver.h"
#include "tests/studio/guests/guestbrowser.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/tempdatadir.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

using namespace guestpeers;

// The guest page in headless Chromium with a fake camera and microphone: it
// picks its language, joins by itself with "#join", posts its offer and
// shows the studio's refusal after its own words.
class TestGuestPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void joinsAndShowsTheRefusal_data();
    void joinsAndShowsTheRefusal();
    void joinsBesideIdleHolders();

private:
    testsupport::TempDataDir m_data;
    quint16 m_port = 0;
    QString m_chromium;
    std::atomic<int> m_offers{0};
};

void TestGuestPages::initTestCase()
{
    m_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (m_chromium.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty())
        QSKIP("chromium and chromedriver are not installed");
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    const QString folder = m_data.filePath(QStringLiteral("pelmo"));
    Pelmo::setFolder(folder);
    m_port = freePort();
    writeLinks(folder, QJsonObject{{QStringLiteral("port"), int(m_port)}});
    QString error;
    QVERIFY2(Pelmo::start(&error), qPrintable(error));
    Pelmo::setOfferHandler([this](int, const std::string &offer, QString *why) -> std::string {
        if (offer.find("m=video") != std::string::npos && offer.find("H264") != std::string::npos)
            ++m_offers;
        *why = QStringLiteral("no answer");
        return {};
    });
}

void TestGuestPages::cleanupTestCase()
{
    Pelmo::setOfferHandler({});
    Pelmo::stop();
}

void TestGuestPages::joinsAndShowsTheRefusal_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("note");
    QTest::newRow("ru-RU") << "ru-RU" << QByteArray("ru") << QStringLiteral("Студия не ответила: no answer");
    QTest::newRow("de") << "de" << QByteArray("en") << QStringLiteral("The studio did not answer: no answer");
}

void TestGuestPages::joinsAndShowsTheRefusal()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, lang);
    QFETCH(QString, note);
    Browser browser;
    QVERIFY2(browser.start(m_chromium, language), "the browser did not start");
    const int before = m_offers;
    const QString token = pelmo::server().guest(1).token;
    browser.open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(m_port).arg(token));
    QCOMPARE(browser.script(QStringLiteral("return document.documentElement.lang;")), QString::fromLatin1(lang));
    // Joined without a click once the devices opened; the refusal follows the page's own words.
    QTRY_COMPARE_WITH_TIMEOUT(browser.script(QStringLiteral("return document.getElementById('note').textContent;")),
                              note, 30000);
    QCOMPARE(browser.script(QStringLiteral("return document.getElementById('note').className;")),
             QStringLiteral("problem"));
    QCOMPARE(browser.script(QStringLiteral("return document.getElementById('join').style.display;")),
             QStringLiteral("none"));
    QVERIFY(m_offers > before); // an H.264 offer, posted by the page itself
    // It tries again 3 s later.
    const int first = m_offers;
    QTRY_VERIFY_WITH_TIMEOUT(m_offers > first, 20000);
}

void TestGuestPages::joinsBesideIdleHolders()
{
    Browser browser;
    QVERIFY2(browser.start(m_chromium, QStringLiteral("en")), "the browser did not start");
    // Idle connections from many addresses, as many as the places, come back
    // as soon as the server closes one, as a peer holding the server would;
    // they hold no place.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    int host = 0;
    const auto refill = [&] {
        for (auto &socket : held)
            if (socket->state() == QAbstractSocket::UnconnectedState) {
                socket = std::make_unique<QTcpSocket>();
                socket->bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + host / 200).arg(2 + host % 200)));
                ++host;
                socket->connectToHost(QHostAddress::LocalHost, m_port);
            }
    };
    for (int i = 0; i < pelmo::kMaxConnections; ++i)
        held.push_back(std::make_unique<QTcpSocket>());
    QElapsedTimer since;
    since.start();
    refill();
    for (auto &socket : held)
        QVERIFY(socket->waitForConnected(5000));
    QTest::qWait(200);
    QCOMPARE(pelmo::server().places.held(), 0);
    QTimer refiller;
    QObject::connect(&refiller, &QTimer::timeout, &refiller, refill);
    refiller.start(100);
    const int before = m_offers;
    browser.open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(m_port).arg(pelmo::server().guest(1).token));
    QTRY_COMPARE_WITH_TIMEOUT(browser.script(QStringLiteral("return document.getElementById('note').textContent;")),
                              QStringLiteral("The studio did not answer: no answer"), 30000);
    QVERIFY(m_offers > before); // the page and its offer both got a place
    // Closed at their deadline, the holders came back.
    QTest::qWait(int(std::max<qint64>(0, pelmo::kConnectionDeadlineMs + 1500 - since.elapsed())));
    QVERIFY(host > pelmo::kMaxConnections);
    refiller.stop();
    held.clear();
}

QTEST_GUILESS_MAIN(TestGuestPages)
#include "tst_guestpages.moc"
