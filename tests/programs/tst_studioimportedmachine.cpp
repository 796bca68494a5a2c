// A studio file made to switch on listeners, with a plain PIN and folders
// outside the studio, imported into the real studio program: after the
// restart only this studio's own listener answers, and nothing is written
// outside its data folder. A studio changed after an import was prepared
// is not replaced unless the user chooses it.
#include "studio/app/database.h"
#include "studio/model/sourcekind.h"
#include "tests/support/freeport.h"
#include "tests/support/hostilestudio.h"
#include "tests/support/privatenetwork.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/windowmanager.h"
#include "tests/support/xvfbserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <optional>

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
    socket.write("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nX-Jorv-Pin: " + pin
                 + "\r\nConnection: close\r\n\r\n");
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

// The ports that something listens on (TCP) or is bound to (UDP), as ss reads
// them; in the test's own network only the studio's.
QList<quint16> listeningPorts()
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-Hltun")});
    QList<quint16> ports;
    if (!ss.waitForFinished(10000))
        return ports;
    for (const QByteArray &line : ss.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4)
            ports << fields[4].mid(fields[4].lastIndexOf(':') + 1).toUShort();
    }
    return ports;
}

// A free port whose next one is free too (MOS listens on both).
quint16 freePortPair()
{
    return testsupport::freeTcpPortPair();
}

// The scene names of a studio database, read beside the program.
QStringList sceneNames(const QString &databaseFile)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(databaseFile);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT name FROM scenes ORDER BY id")))
            while (q.next())
                names << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return names;
}

// The studio's first start on a studio made here, as any studio in use has had.
bool firstStart(const testsupport::TempDataDir &home)
{
    return testsupport::runProgram(QStringLiteral("Tremola"), {QStringLiteral("--quit-after"), QStringLiteral("3")},
                                   home, 90000)
               .code
        == 0;
}

// The window of the program `pid` whose title `title` matches, once shown; none within `ms`.
std::optional<testsupport::ManagedWindow> shownWindow(const QByteArray &display, qint64 pid,
                                                      const QRegularExpression &title, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        for (const testsupport::ManagedWindow &w : testsupport::managedWindows(display))
            if (w.pid == pid && w.viewable && title.match(w.name).hasMatch())
                return w;
        QTest::qWait(200);
    }
    return std::nullopt;
}

} // namespace

class TestStudioImportedMachine : public QObject
{
    Q_OBJECT
private slots:
    void hostileFileSwitchesNothingOn_data();
    void hostileFileSwitchesNothingOn();
    void newerWorkIsNotReplacedUnasked();
};

void TestStudioImportedMachine::hostileFileSwitchesNothingOn_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ownRemote");
    QTest::newRow("import, own remote") << "import" << true;
    QTest::newRow("import, no remote of its own") << "import" << false;
    QTest::newRow("another machine's backup") << "backup" << true;
}

void TestStudioImportedMachine::hostileFileSwitchesNothingOn()
{
    QFETCH(QString, how);
    QFETCH(bool, ownRemote);
    testsupport::TempDataDir home;
    // The studio and this test protect with the same key.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(home.filePath(QStringLiteral("config/jorv/secret.key"))));
    const auto forgetKey = qScopeGuard([] { qunsetenv("JORV_SECRET_KEY_FILE"); });
    const QString data = home.subdir(QStringLiteral("data"));
    const QString outside = home.subdir(QStringLiteral("outside"));
    const quint16 remotePort = testsupport::freeTcpPort();
    testsupport::HostileStudio theirs;
    theirs.remotePort = testsupport::freeTcpPort();
    theirs.commandPort = testsupport::freeTcpPort();
    theirs.rtmpPort = testsupport::freeTcpPort();
    theirs.srtPort = testsupport::freeUdpPort();
    const QList<quint16> hostile{theirs.remotePort, theirs.commandPort, testsupport::freeTcpPort(),
                                 testsupport::freeTcpPort(), testsupport::freeTcpPort()};
    QVERIFY(remotePort != 0 && !hostile.contains(0) && theirs.rtmpPort && theirs.srtPort);

    // The hostile studio, made in another folder: a studio file and a backup of it.
    const QString file = home.filePath(QStringLiteral("hostile.jorvstudio"));
    QString backupName;
    {
        Database other;
        QVERIFY(other.open(home.subdir(QStringLiteral("other")), nullptr));
        QString why;
        QVERIFY2(testsupport::makeHostileStudio(other, theirs, &why), qPrintable(why));
        other.setSetting(QStringLiteral("control/signals"), json({{"nmos", true}, {"nmosPort", hostile[2]}}));
        other.setSetting(QStringLiteral("news/data"),
                         json({{"mosOn", true}, {"mosPort", hostile[3]}, {"mosSystems", QJsonArray{"0.0.0.0/0"}}}));
        other.setSetting(QStringLiteral("audience/pagePort"), hostile[4]);
        other.setSetting(QStringLiteral("record/folder"), outside);
        other.setSetting(QStringLiteral("sceneRec/folder"), outside);
        other.setSetting(QStringLiteral("iso/folder"), outside);
        other.setSetting(QStringLiteral("playout/folders"), QStringList{outside});
        QVERIFY2(other.exportStudio(file, &why), qPrintable(why));
        QVERIFY2(other.backup(QStringLiteral("by-hand"), &why), qPrintable(why));
        backupName = other.backupNames().first();
        QVERIFY(QDir().mkpath(QDir(data).filePath(QStringLiteral("backups"))));
        QVERIFY(QFile::copy(QDir(other.folder()).filePath(QStringLiteral("backups/") + backupName),
                            QDir(data).filePath(QStringLiteral("backups/") + backupName)));
    }
    // This studio: its command port, NMOS and MOS on ports of its own, and its own web remote or none.
    const quint16 ownCommands = testsupport::freeTcpPort();
    const quint16 ownNmos = testsupport::freeTcpPort();
    const quint16 ownMos = freePortPair();
    QVERIFY(ownCommands && ownNmos && ownMos);
    {
        Database own;
        QVERIFY(own.open(data, nullptr));
        own.addScene(QStringLiteral("Ours"));
        if (ownRemote)
            own.setSetting(QStringLiteral("control/remote"),
                           json({{"enabled", true}, {"port", remotePort}, {"pin", "482913"}}));
        own.setSetting(QStringLiteral("control/panels"),
                       json({{"commands", QJsonObject{{"on", true}, {"port", ownCommands}}}}));
        own.setSetting(QStringLiteral("control/signals"), json({{"nmos", true}, {"nmosPort", ownNmos}}));
        own.setSetting(QStringLiteral("news/data"), json({{"mosOn", true}, {"mosPort", ownMos}}));
    }
    QVERIFY(firstStart(home));

    const QString command =
        how == QLatin1String("import") ? QStringLiteral("import:") + file : QStringLiteral("restore:") + backupName;
    const testsupport::ProgramRun prepared =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--quit-after"), QStringLiteral("4"),
                                 QStringLiteral("--workspace-test"), command},
                                home, 90000);
    QVERIFY2(prepared.code == 0, qPrintable(prepared.err));
    QVERIFY(QFileInfo::exists(QDir(data).filePath(QStringLiteral("pending.db"))));

    // The next start puts the imported studio in place.
    {
        testsupport::RunningProgram studio(QStringLiteral("Tremola"), {}, home);
        QVERIFY(studio.started());
        QList<quint16> own{ownCommands, ownNmos, ownMos, quint16(ownMos + 1)};
        if (ownRemote)
            own << remotePort;
        // Once this studio's own listeners are up, the file's would be too.
        QVERIFY2(studio.untilListening(own, 90000), "this studio's own listeners do not all listen");
        const QList<quint16> open = listeningPorts();
        for (quint16 port : std::as_const(hostile))
            QVERIFY2(!open.contains(port) && !testsupport::listening(port, false)
                         && !testsupport::listening(port, true),
                     qPrintable(QStringLiteral("port %1 listens").arg(port)));
        // The file's PIN is not this studio's, wherever it is tried.
        QVERIFY(remoteAnswer(theirs.remotePort, "111111").isEmpty());
        if (ownRemote) {
            const QByteArray refused = remoteAnswer(remotePort, "111111");
            QVERIFY2(refused.startsWith("HTTP/1.1 401") || refused.startsWith("HTTP/1.1 403"), refused.constData());
            const QByteArray served = remoteAnswer(remotePort, "482913");
            QVERIFY2(served.startsWith("HTTP/1.1 200"), served.left(200).constData());
        }
        QString why;
        QVERIFY2(studio.stop(&why), qPrintable(why));
    }

    // Nothing of the file's schema is in the studio: it is a new studio's.
    const QString fresh = home.subdir(QStringLiteral("fresh"));
    {
        Database made;
        QVERIFY(made.open(fresh, nullptr));
    }
    QCOMPARE(testsupport::databaseSchema(QDir(data).filePath(QStringLiteral("studio.db"))),
             testsupport::databaseSchema(QDir(fresh).filePath(QStringLiteral("studio.db"))));
    // The imported scenes are open; the machine's settings are its own.
    Database db;
    QVERIFY(db.open(data, nullptr));
    QList<Source> receivers;
    QStringList names;
    for (const Scene &s : db.loadScenes()) {
        names << s.name;
        for (const Source &source : s.sources)
            if (source.kind == int(SourceKind::Network))
                receivers << source;
    }
    QVERIFY2(names.contains(QStringLiteral("Theirs")), qPrintable(names.join(',')));
    // The remote is this studio's own, or stays off (the PIN is kept protected).
    const QJsonObject remote =
        QJsonDocument::fromJson(db.setting(QStringLiteral("control/remote")).toByteArray()).object();
    QCOMPARE(remote.value(QLatin1String("enabled")).toBool(), ownRemote);
    if (ownRemote)
        QCOMPARE(remote.value(QLatin1String("port")).toInt(), int(remotePort));
    QVERIFY(!QJsonDocument::fromJson(db.setting(QStringLiteral("news/data")).toByteArray())
                 .object()
                 .contains(QLatin1String("mosSystems")));
    QVERIFY(!db.setting(QStringLiteral("audience/services")).isValid());
    for (const char *key : {"record/folder", "sceneRec/folder", "iso/folder", "playout/folders"})
        QVERIFY2(!db.setting(QString::fromLatin1(key)).toStringList().join(',').contains(outside), key);
    QVERIFY2(filesUnder(outside).isEmpty(), qPrintable(filesUnder(outside).join(',')));
    // The receivers listen only with secrets made here.
    QCOMPARE(receivers.size(), 2);
    for (const Source &r : std::as_const(receivers))
        QVERIFY2(!r.path.contains(theirs.key) && !r.path.contains(theirs.passphrase)
                     && (r.path.contains(QLatin1String("/live/")) || r.path.contains(QLatin1String("passphrase="))),
                 qPrintable(r.name));
    const QString log = testsupport::studioEventLog(home);
    QVERIFY2(log.contains(QLatin1String("Left out: ")) && log.contains(QLatin1String("have a new key or passphrase")),
             qPrintable(log.right(3000)));
}

void TestStudioImportedMachine::newerWorkIsNotReplacedUnasked()
{
    if (!testsupport::XvfbServer::installed() || !testsupport::WindowManager::installed())
        QSKIP("Xvfb and openbox are needed");
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    const QString studioDb = QDir(data).filePath(QStringLiteral("studio.db"));
    const QString pendingDb = QDir(data).filePath(QStringLiteral("pending.db"));
    const QString file = home.filePath(QStringLiteral("theirs.jorvstudio"));
    {
        Database other;
        QVERIFY(other.open(home.subdir(QStringLiteral("other")), nullptr));
        other.addScene(QStringLiteral("Theirs"));
        QString why;
        QVERIFY2(other.exportStudio(file, &why), qPrintable(why));
    }
    {
        Database own;
        QVERIFY(own.open(data, nullptr));
        own.addScene(QStringLiteral("Ours"));
    }
    QVERIFY(firstStart(home));

    // The import is prepared, and the studio is changed after it: scenes from a template.
    const testsupport::ProgramRun import =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--quit-after"), QStringLiteral("4"),
                                 QStringLiteral("--workspace-test"),
                                 QStringLiteral("import:") + file + QStringLiteral(",template:1")},
                                home, 90000);
    QVERIFY2(import.code == 0, qPrintable(import.err));
    QVERIFY(QFileInfo::exists(pendingDb));
    const QStringList newer = sceneNames(studioDb);
    QVERIFY2(newer.size() > 1 && newer.first() == QLatin1String("Ours"), qPrintable(newer.join(',')));

    // An unattended start keeps the newer work open, leaves the import waiting and says so.
    const testsupport::ProgramRun unattended =
        testsupport::runProgram(QStringLiteral("Tremola"), {QStringLiteral("--quit-after"), QStringLiteral("3")}, home,
                                90000);
    QVERIFY2(unattended.code == 0, qPrintable(unattended.err));
    QCOMPARE(sceneNames(studioDb), newer);
    QVERIFY(QFileInfo::exists(pendingDb));
    const QString log = testsupport::studioEventLog(home);
    QVERIFY2(log.contains(QLatin1String("after the imported studio was prepared on")), qPrintable(log.right(2000)));

    // A start with its window asks first; closing the question keeps the newer studio.
    testsupport::XvfbServer screen(QSize(1280, 800));
    testsupport::WindowManager manager;
    QString why;
    QVERIFY2(screen.start(&why), qPrintable(why));
    QVERIFY2(manager.start(screen.display(), &why), qPrintable(why));
    QProcess studio;
    QProcessEnvironment environment = testsupport::programEnvironment(home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(screen.display()));
    studio.setProcessEnvironment(environment);
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"), {QStringLiteral("--data-dir"), data});
    QVERIFY(studio.waitForStarted(10000));
    const auto end = qScopeGuard([&studio] {
        studio.terminate();
        if (!studio.waitForFinished(30000))
            studio.kill();
        studio.waitForFinished(10000);
    });
    const auto question =
        shownWindow(screen.display(), studio.processId(), QRegularExpression(QStringLiteral("^JORV Tremola$")), 60000);
    QVERIFY2(question, "no question at the start");
    QThread::msleep(1000); // nothing is replaced while it waits for its answer
    QCOMPARE(sceneNames(studioDb), newer);
    QVERIFY(QFileInfo::exists(pendingDb));
    QVERIFY(testsupport::requestClose(screen.display(), question->id));
    QVERIFY2(shownWindow(screen.display(), studio.processId(), QRegularExpression(QStringLiteral("^JORV Tremola \\d")),
                         60000),
             "the studio's window does not open after the answer");
    QCOMPARE(sceneNames(studioDb), newer);
    QVERIFY(!QFileInfo::exists(pendingDb)); // asked once: the import is not opened
}

int main(int argc, char **argv)
{
    // Before any thread: `ss` then sees the studio's sockets only. Without
    // the superuser the machine's own network is read instead.
    testsupport::enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    TestStudioImportedMachine test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_studioimportedmachine.moc"
