// A studio file made to switch on listeners, with a plain PIN and folders
// outside the studio, imported into the real studio program: after the
// restart only this studio's own listener answers, and nothing is written
// outside its data folder.
#include "studio/app/database.h"
#include "tests/support/freeport.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace {

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The answer of the web remote to a state request with the PIN.
QByteArray remoteAnswer(quint16 port, const QByteArray &pin)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Jorv-Pin: " + pin + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && socket.state() != QAbstractSocket::UnconnectedState) {
        if (socket.waitForReadyRead(500))
            answer += socket.readAll();
        if (answer.contains("\r\n\r\n") && answer.startsWith("HTTP/1.1 4"))
            break;
    }
    return answer + socket.readAll();
}

// A free port whose next one is free too (MOS listens on both).
quint16 freePortPair()
{
    for (int i = 0; i < 50; ++i) {
        QTcpServer first;
        QTcpServer second;
        if (first.listen(QHostAddress::Any, 0) && first.serverPort() < 65535
            && second.listen(QHostAddress::Any, first.serverPort() + 1))
            return first.serverPort();
    }
    return 0;
}

} // namespace

class TestStudioImportedMachine : public QObject
{
    Q_OBJECT
private slots:
    void hostileFileSwitchesNothingOn();
};

void TestStudioImportedMachine::hostileFileSwitchesNothingOn()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const QString outside = home.subdir(QStringLiteral("outside"));
    const quint16 ownRemote = testsupport::freeTcpPort();
    QList<quint16> hostile;
    for (int i = 0; i < 5; ++i)
        hostile << testsupport::freeTcpPort();
    QVERIFY(ownRemote != 0 && !hostile.contains(0));

    // The hostile studio, exported from another folder.
    const QString file = home.filePath(QStringLiteral("hostile.jorvstudio"));
    {
        Database other;
        QVERIFY(other.open(home.subdir(QStringLiteral("other")), nullptr));
        other.addScene(QStringLiteral("Theirs"));
        other.setSetting(QStringLiteral("control/remote"),
                         json({{"enabled", true}, {"port", hostile[0]}, {"pin", "111111"}}));
        other.setSetting(QStringLiteral("control/panels"),
                         json({{"commands", QJsonObject{{"on", true}, {"port", hostile[1]}}},
                               {"ross", QJsonObject{{"on", true}, {"port", hostile[4]}}}}));
        other.setSetting(QStringLiteral("control/signals"), json({{"nmos", true}, {"nmosPort", hostile[2]}}));
        other.setSetting(QStringLiteral("news/data"), json({{"mosOn", true}, {"mosPort", hostile[3]}}));
        other.setSetting(QStringLiteral("record/folder"), outside);
        other.setSetting(QStringLiteral("sceneRec/folder"), outside);
        other.setSetting(QStringLiteral("iso/folder"), outside);
        other.setSetting(QStringLiteral("playout/folders"), QStringList{outside});
        QString why;
        QVERIFY2(other.exportStudio(file, &why), qPrintable(why));
    }
    // This studio: its own web remote, command port, NMOS and MOS on ports of its own.
    const quint16 ownCommands = testsupport::freeTcpPort();
    const quint16 ownNmos = testsupport::freeTcpPort();
    const quint16 ownMos = freePortPair();
    QVERIFY(ownCommands && ownNmos && ownMos);
    {
        Database own;
        QVERIFY(own.open(data, nullptr));
        own.addScene(QStringLiteral("Ours"));
        own.setSetting(QStringLiteral("control/remote"),
                       json({{"enabled", true}, {"port", ownRemote}, {"pin", "482913"}}));
        own.setSetting(QStringLiteral("control/panels"),
                       json({{"commands", QJsonObject{{"on", true}, {"port", ownCommands}}}}));
        own.setSetting(QStringLiteral("control/signals"), json({{"nmos", true}, {"nmosPort", ownNmos}}));
        own.setSetting(QStringLiteral("news/data"), json({{"mosOn", true}, {"mosPort", ownMos}}));
    }

    const testsupport::ProgramRun import =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--quit-after"), QStringLiteral("4"),
                                 QStringLiteral("--workspace-test"), QStringLiteral("import:") + file},
                                home, 90000);
    QVERIFY2(import.code == 0, qPrintable(import.err));
    QVERIFY(QFileInfo::exists(QDir(data).filePath(QStringLiteral("pending.db"))));

    // The next start puts the imported studio in place.
    {
        testsupport::RunningProgram studio(QStringLiteral("Tremola"), {}, home);
        QVERIFY(studio.started());
        // Once this studio's own listeners are up, the file's would be too.
        QVERIFY2(studio.untilListening({ownRemote, ownCommands, ownNmos, ownMos, quint16(ownMos + 1)}, 90000),
                 "this studio's own listeners do not all listen");
        for (quint16 port : std::as_const(hostile))
            QVERIFY2(!testsupport::listening(port, false) && !testsupport::listening(port, true),
                     qPrintable(QStringLiteral("port %1 listens").arg(port)));
        // The file's PIN is not this studio's.
        const QByteArray refused = remoteAnswer(ownRemote, "111111");
        QVERIFY2(refused.startsWith("HTTP/1.1 401") || refused.startsWith("HTTP/1.1 403"), refused.constData());
        const QByteArray served = remoteAnswer(ownRemote, "482913");
        QVERIFY2(served.startsWith("HTTP/1.1 200"), served.left(200).constData());
    }

    // The imported scenes are open; the machine's settings are its own.
    Database db;
    QVERIFY(db.open(data, nullptr));
    QStringList names;
    for (const Scene &s : db.loadScenes())
        names << s.name;
    QVERIFY2(names.contains(QStringLiteral("Theirs")), qPrintable(names.join(',')));
    for (const char *key : {"record/folder", "sceneRec/folder", "iso/folder", "playout/folders"})
        QVERIFY2(!db.setting(QString::fromLatin1(key)).toStringList().join(',').contains(outside), key);
    QVERIFY2(filesUnder(outside).isEmpty(), qPrintable(filesUnder(outside).join(',')));
}

QTEST_MAIN(TestStudioImportedMachine)
#include "tst_studioimportedmachine.moc"
