// Who the MOS ports take running orders from: the newsroom systems the
// newsroom names, or with none named the private network only; everyone
// else is closed unanswered and named in the MOS log. Run in a network
// namespace of the test's own, where a private and a public test network
// are this machine's.
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "tests/support/mospeer.h"
#include "tests/support/privatenetwork.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sched.h>
#include <unistd.h>

namespace {

const QString kPublic = QStringLiteral("198.51.100.7");
const QString kPrivate = QStringLiteral("10.1.2.3");

QString g_network = QStringLiteral("not set up");

// A heartbeat from the address to the MOS port; the reply, empty when closed unanswered.
QByteArray heartbeatFrom(const QString &from, int port)
{
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(from)))
        return "not bound";
    socket.connectToHost(QHostAddress(from), quint16(port));
    if (!socket.waitForConnected(3000))
        return {};
    socket.write("<mos><mosID>jorv.studio.mos</mosID><ncsID>NCS1</ncsID><messageID>1</messageID>"
                 "<heartbeat><time>2025-03-01T19:00:00</time></heartbeat></mos>");
    QByteArray reply;
    QTest::qWaitFor(
        [&] {
            reply += socket.readAll();
            return reply.contains("</mos>") || socket.state() != QAbstractSocket::ConnectedState;
        },
        3000);
    return reply + socket.readAll();
}

} // namespace

class TestMosNewsroomSystems : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (!g_network.isEmpty())
            QSKIP(qPrintable(g_network));
    }

    void whoIsAnswered_data()
    {
        QTest::addColumn<QStringList>("systems");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("answered");
        QTest::newRow("none named, loopback") << QStringList() << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("none named, the private network") << QStringList() << kPrivate << true;
        QTest::newRow("none named, a public address") << QStringList() << kPublic << false;
        QTest::newRow("the system named") << QStringList{kPublic} << kPublic << true;
        QTest::newRow("one named, another of the private network") << QStringList{kPublic} << kPrivate << false;
        QTest::newRow("a network named") << QStringList{QStringLiteral("198.51.100.0/24")}
                                         << QStringLiteral("198.51.100.9") << true;
    }
    void whoIsAnswered()
    {
        QFETCH(QStringList, systems);
        QFETCH(QString, from);
        QFETCH(bool, answered);
        Newsroom news(nullptr);
        news.setMosSystems(systems);
        MosServer mos(&news);
        const int port = testsupport::freeMosPortPair();
        QVERIFY(port > 0);
        QString why;
        QVERIFY2(mos.start(QString(), port, &why), qPrintable(why));
        const QByteArray reply = heartbeatFrom(from, port);
        QCOMPARE(reply.contains("<heartbeat>"), answered);
        bool logged = false;
        for (const MosServer::LogEntry &e : mos.log())
            logged = logged || (e.what == QLatin1String("refused") && e.peer == from && e.detail.contains(from));
        QCOMPARE(logged, !answered);
        // Knocking again within the minute is not logged again.
        if (!answered) {
            heartbeatFrom(from, port);
            int refusals = 0;
            for (const MosServer::LogEntry &e : mos.log())
                refusals += e.what == QLatin1String("refused");
            QCOMPARE(refusals, 1);
        }
    }
};

int main(int argc, char **argv)
{
    g_network = testsupport::enterPrivateNetwork({QStringLiteral("ip addr add 198.51.100.7/24 dev lo"),
                                                  QStringLiteral("ip addr add 10.1.2.3/24 dev lo"),
                                                  QStringLiteral("ip addr add 198.51.100.9/24 dev lo")});
    QCoreApplication app(argc, argv);
    TestMosNewsroomSystems test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mosnewsroomsystems.moc"
