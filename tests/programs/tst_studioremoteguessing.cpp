// The real studio's web remote guessed at from 3,000 fresh addresses of
// 127.0.0.0/8: the guesses of a minute's budget are compared, no more; a
// right PIN from a fresh address right after is refused while the lock
// holds, and the phone that had shown its PIN keeps being served, also
// over IPv6 as over IPv4.
#include "studio/app/database.h"
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const QByteArray kPin = QByteArrayLiteral("482913");

QByteArray state(const QByteArray &pin)
{
    return "GET /api/state HTTP/1.1\r\nHost: x\r\nx-jorv-pin: " + pin + "\r\n\r\n";
}

} // namespace

class TestStudioRemoteGuessing : public QObject
{
    Q_OBJECT
private slots:
    void freshAddressesDuringGuessing();
};

void TestStudioRemoteGuessing::freshAddressesDuringGuessing()
{
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(home.filePath(QStringLiteral("config/jorv/secret.key"))));
    const quint16 port = testsupport::freeTcpPort();
    QVERIFY(port);
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.setSetting(QStringLiteral("control/remote"),
                      QJsonDocument(QJsonObject{{"enabled", true}, {"port", port}, {"pin", QString::fromLatin1(kPin)}})
                          .toJson(QJsonDocument::Compact));
    }
    testsupport::RunningProgram studio(QStringLiteral("Tremola"), {}, home);
    QVERIFY(studio.started());
    QVERIFY2(studio.untilListening({port}, 90000), "the web remote does not listen");

    testsupport::HttpPeer phone(port, QStringLiteral("127.0.0.2"));
    QCOMPARE(phone.ask(state(kPin)).status, 200);
    testsupport::HttpPeer tablet(port, QStringLiteral("::1"));
    QCOMPARE(tablet.ask(state(kPin)).status, 200);

    int compared = 0;
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        testsupport::HttpPeer guesser(port, QStringLiteral("127.40.%1.%2").arg(i / 250).arg(i % 250 + 1));
        const int status = guesser.ask(state(QByteArray::number(100000 + i))).status;
        compared += status == 401 ? 1 : 0;
        refused += status == 429 ? 1 : 0;
    }
    qInfo("of 3000 wrong PINs from fresh addresses, %d compared, %d refused unread", compared, refused);
    QCOMPARE(compared, 20);
    QCOMPARE(refused, 2980);
    QCOMPARE(testsupport::HttpPeer(port, QStringLiteral("127.50.0.1")).ask(state(kPin)).status, 429);
    QCOMPARE(phone.ask(state(kPin)).status, 200);
    QCOMPARE(tablet.ask(state(kPin)).status, 200);
    QVERIFY(studio.stop());
}

QTEST_MAIN(TestStudioRemoteGuessing)
#include "tst_studioremoteguessing.moc"
