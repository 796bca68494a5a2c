// A show with a camera on an RTMP key and one on an SRT passphrase in the
// real studio program, faders moved and muted from the web remote, older
// settings, rules and macros naming the cameras by their full addresses,
// the cameras' signals lost and back: neither secret is in any file the
// studio writes (its logs and an error report among them), nor in any answer
// of its listeners.
#include "studio/app/database.h"
#include "studio/model/sourcekind.h"
#include "tests/support/freeport.h"
#include "tests/support/loopbacksender.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace {

// Letters and digits only, so the secrets read the same in an address, in JSON and in a file, and
// a plain byte search finds them. The passphrase also keeps to SRT's length of 10 to 79
// characters.
const QByteArray kKey = QByteArrayLiteral("Kq7Zp2Lx9Wm4Rt8B");
const QByteArray kPassphrase = QByteArrayLiteral("Hq8sOh3De4Vo3Eu5");
const QByteArray kPin = QByteArrayLiteral("482913");

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One HTTP exchange on loopback; the whole answer, head and body.
QByteArray ask(quint16 port, const QByteArray &method, const QByteArray &target, const QByteArray &body = {})
{
    // Returns an empty answer when nothing connects; bodyOf turns that into an empty object, so a
    // caller that polls simply asks again.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    // "Connection: close" has the server end the connection after its answer, and that end is what
    // stops the reading loop below. The PIN must equal the one stored in control/remote.
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nX-Jorv-Pin: " + kPin + "\r\nConnection: close\r\n";
    if (!body.isEmpty())
        request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket.write(request + "\r\n" + body);
    QByteArray answer;
    // Reads until the server closes or 20 s have passed. Each wait is at most 500 ms, so the
    // deadline is looked at often, and the last readAll() picks up bytes that came along with the
    // close.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && socket.state() != QAbstractSocket::UnconnectedState)
        if (socket.waitForReadyRead(500))
            answer += socket.readAll();
    return answer + socket.readAll();
}

QJsonObject bodyOf(const QByteArray &answer)
{
    // The 4 skips the blank line's "\r\n\r\n" between head and body. A body that is not a JSON
    // object comes out as an empty object.
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
}

// Every file under the folder that holds one of the secrets.
QStringList holders(const QString &folder)
{
    // The test calls this twice: before the studio runs it must find a file, which shows that the
    // search works, and at the end it must find none.
    QStringList found;
    // Hidden has to be asked for, or files whose names start with a dot would be passed over.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Compared as raw bytes, so database files and text logs are searched alike.
        const QByteArray bytes = f.readAll();
        if (bytes.contains(kKey) || bytes.contains(kPassphrase))
            found << path;
    }
    return found;
}

} // namespace

class TestStudioSecretsInClear : public QObject
{
    Q_OBJECT
private slots:
    void showLeavesNoSecretInClear();
};

// Writes a show with old-style settings, then runs the studio three times on the same home: a long
// run driven over HTTP, a start that writes an error report, and one that exports and backs up.
// The secrets are looked for in the collected answers, the printed output and the files, and
// finally the settings are read again to see that the cameras are still named, now by their public
// ids.
void TestStudioSecretsInClear::showLeavesNoSecretInClear()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    // The studio and this test protect with the same key.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(home.filePath(QStringLiteral("config/jorv/secret.key"))));
    const quint16 remote = testsupport::freeTcpPort();
    const quint16 nmos = testsupport::freeTcpPort();
    const quint16 rtmp = testsupport::freeTcpPort();
    // SRT runs over UDP, so this port is tried as UDP and the others as TCP.
    const quint16 srt = testsupport::freeUdpPort();
    QVERIFY(remote && nmos && rtmp && srt);
    {
        // Closed at the end of the scope, before the files are searched and the studio opens them.
        Database db;
        QVERIFY(db.open(data, nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Show"));
        Source camera;
        camera.kind = int(SourceKind::Network);
        camera.name = QStringLiteral("Phone camera");
        // The key is the last part of the address's path; the sender further down must use the
        // same one.
        camera.path = QStringLiteral("rtmp://0.0.0.0:%1/live/").arg(rtmp) + QString::fromLatin1(kKey);
        QVERIFY(db.addSource(scene, camera) > 0);
        Source field;
        field.kind = int(SourceKind::Network);
        field.name = QStringLiteral("Field camera");
        field.path =
            QStringLiteral("srt://0.0.0.0:%1?mode=listener&passphrase=").arg(srt) + QString::fromLatin1(kPassphrase);
        QVERIFY(db.addSource(scene, field) > 0);
        db.setSetting(QStringLiteral("control/remote"),
                      json({{"enabled", true}, {"port", remote}, {"pin", QString::fromLatin1(kPin)}}));
        db.setSetting(QStringLiteral("control/signals"), json({{"nmos", true}, {"nmosPort", nmos}}));
        // An older studio kept the field camera's fader under its full address,
        // and its director rules, macros, replay angles, routes, ISO choices
        // and mixer snapshots named the cameras so.
        db.setSetting(QStringLiteral("audio/channels"),
                      json(
                          {{QStringLiteral("network:") + field.path, QJsonObject{{"gain", -20.0}, {"muted", false}}}}));
        // The old form of an id: "network:" and the whole address, so each one carries its
        // camera's secret into the settings that follow.
        const QString cameraId = QStringLiteral("network:") + camera.path;
        const QString fieldId = QStringLiteral("network:") + field.path;
        // One rule for each camera, its id under "c". These are two of the four names checked at
        // the end; the macro's steps give the other two.
        db.setSetting(QStringLiteral("director/rules"),
                      QJsonDocument(QJsonArray{QJsonObject{{"c", cameraId},
                                                           {"s", QString::number(scene)}},
                                               QJsonObject{{"c", fieldId},
                                                           {"s", QString::number(scene)}}})
                          .toJson(QJsonDocument::Compact));
        // A step names its camera under "t".
        const QJsonArray steps{
            QJsonObject{{"k", 5}, {"t", cameraId}, {"v", -12.0}, {"s", 0}, {"w", 0}},
            QJsonObject{{"k", 6}, {"t", fieldId}, {"v", 1.0}, {"s", 0}, {"w", 0}}};
        db.setSetting(QStringLiteral("replay/angles"), QJsonDocument(QJsonArray{cameraId, fieldId}).toJson());
        db.setSetting(QStringLiteral("audio/routes"), json({{fieldId, 1}}));
        // A list with one choice to a line, where the camera's id stands behind "input:".
        db.setSetting(QStringLiteral("iso/chosen"), QString(QStringLiteral("program\ninput:") + fieldId));
        db.setSetting(QStringLiteral("audio/snapshots"),
                      json({{"Show", QJsonObject{{"gains", QJsonObject{{cameraId, QJsonArray{-6.0, false}}}},
                                                 {"routes", QJsonObject{{cameraId, 1}}}}}}));
        db.setSetting(QStringLiteral("macros"),
                      QJsonDocument(QJsonArray{QJsonObject{{"name", "Cameras down"}, {"key", ""}, {"steps", steps}}})
                          .toJson(QJsonDocument::Compact));
    }
    // Only that older setting holds a secret in clear now.
    QVERIFY(!holders(data).isEmpty());

    testsupport::RunningProgram studio(QStringLiteral("Tremola"), {}, home);
    QVERIFY(studio.started());
    QVERIFY2(studio.untilListening({remote, nmos}, 90000), "the web remote or NMOS does not listen");

    // Answers from both listeners are gathered here and searched together near the end, so a new
    // request in this test should add its answer too.
    QByteArrayList answers;
    QStringList networkKeys;
    QDeadlineTimer channelsDeadline(60000);
    // The listener may answer before both cameras have their channels, so this asks again every
    // half second for up to a minute. The keys are cleared each round, or one camera seen twice
    // would count as two.
    while (networkKeys.size() < 2 && !channelsDeadline.hasExpired()) {
        const QByteArray state = ask(remote, "GET", "/api/state");
        answers << state;
        networkKeys.clear();
        for (const QJsonValue &c : bodyOf(state).value(QLatin1String("channels")).toArray())
            if (c.toObject().value(QLatin1String("key")).toString().startsWith(QLatin1String("network:")))
                networkKeys << c.toObject().value(QLatin1String("key")).toString();
        if (networkKeys.size() < 2)
            QThread::msleep(500);
    }
    // These two keys are the cameras' public ids, used from here on to move the faders and to
    // check what was saved.
    QCOMPARE(networkKeys.size(), 2);
    // The older setting is read: the field camera's fader is where it was left.
    bool olderRead = false;
    // The -20 was stored under the field camera's full address, so finding it on the channel whose
    // key starts with "network:srt:" shows that the old entry was matched to its camera.
    for (const QJsonValue &c : bodyOf(answers.last()).value(QLatin1String("channels")).toArray())
        olderRead = olderRead
            || (c.toObject().value(QLatin1String("key")).toString().startsWith(QLatin1String("network:srt:"))
                && qFuzzyCompare(c.toObject().value(QLatin1String("db")).toDouble(), -20.0));
    QVERIFY(olderRead);
    // A show: each camera's fader moved, muted and back.
    for (const QString &key : std::as_const(networkKeys)) {
        // The order counts: the last step leaves the fader at -9, which differs from -3.5 and from
        // the stored -20, so later checks for -9 can pass only if this step took effect.
        for (const QJsonObject &step : {QJsonObject{{"action", "fader"}, {"key", key}, {"db", -3.5}},
                                        QJsonObject{{"action", "mute"}, {"key", key}, {"on", true}},
                                        QJsonObject{{"action", "mute"}, {"key", key}, {"on", false}},
                                        QJsonObject{{"action", "fader"}, {"key", key}, {"db", -9.0}}}) {
            const QByteArray answer = ask(remote, "POST", "/api/action", json(step));
            QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
            answers << answer;
        }
    }
    const QByteArray after = ask(remote, "GET", "/api/state");
    answers << after;
    // Counts the two cameras' channels alone; others in the answer are ignored. qFuzzyCompare
    // allows for rounding on the way through JSON and suits values that are not zero.
    int moved = 0;
    for (const QJsonValue &c : bodyOf(after).value(QLatin1String("channels")).toArray())
        if (networkKeys.contains(c.toObject().value(QLatin1String("key")).toString()))
            moved += qFuzzyCompare(c.toObject().value(QLatin1String("db")).toDouble(), -9.0) ? 1 : 0;
    QCOMPARE(moved, 2);
    for (const char *target : {"/x-nmos/node/v1.3/self", "/x-nmos/node/v1.3/devices", "/x-nmos/node/v1.3/sources",
                               "/x-nmos/node/v1.3/flows", "/x-nmos/node/v1.3/senders", "/x-nmos/node/v1.3/receivers"})
        answers << ask(nmos, "GET", target);
    // The cameras' signals are lost, come back from their senders and go again.
    const auto logged = [&home](const char *text) {
        return testsupport::studioEventLog(home).contains(QLatin1String(text));
    };
    // Both losses must be logged before the senders start, so that the signals have something to
    // come back from.
    QTRY_VERIFY_WITH_TIMEOUT(logged("No signal from Phone camera") && logged("No signal from Field camera"), 90000);
    // Sends to the address the phone camera listens on, with the same key in its path.
    std::unique_ptr<QProcess> phone =
        testsupport::startLoopbackSender(QStringLiteral("rtmp://127.0.0.1:%1/live/").arg(rtmp)
                                             + QString::fromLatin1(kKey),
                                         QStringLiteral("testsrc2=size=320x180:rate=15"), false, true);
    // The studio listens for this camera, so the sender is the caller. The passphrase must match
    // the listener's, and pbkeylen=16 asks for a 16-byte key, which is AES-128.
    std::unique_ptr<QProcess> fieldSender =
        testsupport::startLoopbackSender(QStringLiteral("srt://127.0.0.1:%1?mode=caller&pbkeylen=16&passphrase=")
                                                 .arg(srt)
                                             + QString::fromLatin1(kPassphrase),
                                         QStringLiteral("testsrc2=size=320x180:rate=15"), true, true);
    QTRY_VERIFY_WITH_TIMEOUT(logged("The signal of Phone camera is back.")
                                 && logged("The signal of Field camera is back."),
                             90000);
    testsupport::stopSender(phone);
    testsupport::stopSender(fieldSender);
    QThread::msleep(1500); // the settings are saved 400 ms after the last change
    QString why;
    // The studio must have ended before the next runs start on the same home.
    QVERIFY2(studio.stop(&why), qPrintable(why));

    // An error report of a start whose cameras send nothing.
    const QString report = home.filePath(QStringLiteral("error report.txt"));
    const testsupport::ProgramRun reported =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--ui-test"),
                                 QStringLiteral("diagreport=%1@15000;quit@16000").arg(report)},
                                home, 90000);
    QVERIFY2(reported.code == 0, qPrintable(reported.err));
    // Printed text lands in no file that the search would see, so it is checked here.
    for (const QString &printed : {reported.out, reported.err})
        QVERIFY2(!printed.contains(QLatin1String(kKey)) && !printed.contains(QLatin1String(kPassphrase)),
                 qPrintable(printed));
    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    // Makes sure the report really contains the log section; an empty report would hold no secret
    // either.
    QVERIFY(reportFile.readAll().contains("== Event log"));

    // The studio file and a backup of the show.
    const QString file = home.filePath(QStringLiteral("show.jorvstudio"));
    const testsupport::ProgramRun copies =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--quit-after"), QStringLiteral("4"),
                                 QStringLiteral("--workspace-test"),
                                 QStringLiteral("export:") + file + QStringLiteral(",backup")},
                                home, 90000);
    QVERIFY2(copies.code == 0, qPrintable(copies.err));
    // An export that wrote nothing must not count as one without secrets.
    QVERIFY(QFileInfo(file).size() > 0);

    // A failure shows the first 400 bytes of the answer, enough to tell which request it was.
    for (const QByteArray &answer : std::as_const(answers))
        QVERIFY2(!answer.contains(kKey) && !answer.contains(kPassphrase), answer.left(400).constData());
    // Searches the whole home rather than the data folder alone, after the last run, so the report
    // and the export are included. A failure lists the files found.
    QVERIFY2(holders(home.path()).isEmpty(), qPrintable(holders(home.path()).join(QLatin1Char('\n'))));
    // The faders were kept, by the cameras' public ids.
    Database db;
    // Opened again after the studio's runs, to read what they left in the settings.
    QVERIFY(db.open(data, nullptr));
    const QJsonObject channels =
        QJsonDocument::fromJson(db.setting(QStringLiteral("audio/channels")).toByteArray()).object();
    // The web remote calls the level "db" and the saved setting calls it "gain"; the key is the
    // same in both. The -9 is the last fader step of the first run, so it also has to outlast the
    // two later starts.
    for (const QString &key : std::as_const(networkKeys))
        QCOMPARE(channels.value(key).toObject().value(QLatin1String("gain")).toDouble(), -9.0);
    // The older rules and macro name the same cameras by those ids.
    QStringList named;
    // Collects the camera ids from the rules' "c" and the macro steps' "t".
    for (const QJsonValue &rule : QJsonDocument::fromJson(db.setting(QStringLiteral("director/rules")).toByteArray()).array())
        named << rule.toObject().value(QLatin1String("c")).toString();
    for (const QJsonValue &macro : QJsonDocument::fromJson(db.setting(QStringLiteral("macros")).toByteArray()).array())
        for (const QJsonValue &step : macro.toObject().value(QLatin1String("steps")).toArray())
            named << step.toObject().value(QLatin1String("t")).toString();
    // Two rules and two steps. The count catches an entry that was dropped rather than renamed,
    // which the loop below would not notice.
    QCOMPARE(named.size(), 4);
    // An old id with its full address is not among the keys the web remote gave, so a name left
    // unchanged fails here.
    for (const QString &name : std::as_const(named))
        QVERIFY2(networkKeys.contains(name), qPrintable(name));
    // The variable points into this test's temporary home, so it is not left set for whatever runs
    // later in the process.
    qunsetenv("JORV_SECRET_KEY_FILE");
}

QTEST_MAIN(TestStudioSecretsInClear)
#include "tst_studiosecretsinclear.moc"
