// The web remote answers what every studio server answers alike before its
// routes (see tests/support/sharedanswers.h).
#include "studio/control/remoteserver.h"
#include "tests/support/httppeer.h"
#include "tests/support/sharedanswers.h"

#include <QTest>

class TestRemoteSharedAnswers : public QObject
{
    Q_OBJECT
private slots:
    void sharedAnswers_data() { testsupport::addSharedAnswerRows(); }
    void sharedAnswers()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(bool, allow);
        RemoteServer server;
        server.setPin(QStringLiteral("482913"));
        server.listen(0);
        QVERIFY(server.port() > 0);
        testsupport::HttpPeer peer(quint16(server.port()));
        peer.send(request);
        // A refusal closes; an answer read keeps the connection.
        peer.closed(status == -1 ? 1000 : 3000);
        testsupport::checkSharedAnswer(peer.unread(), status, allow);
    }
};

QTEST_GUILESS_MAIN(TestRemoteSharedAnswers)
#include "tst_remotesharedanswers.moc"
