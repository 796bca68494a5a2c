#include "studio/engine/receiver.h"
#include "studio/ui/cameras/serverwindow.h"
#include "tests/support/memorysettings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

struct Rig
{
    testsupport::MemorySettings settings;
    ServerWindow window{&settings};
    QList<ServerWindow::Camera> cameras;
    QList<QPair<QString, QString>> added;
    bool refuse = false;
    QList<QPair<qint64, int>> opened;
    Rig()
    {
        window.cameras = [this] { return cameras; };
        window.previewSceneName = [] { return QStringLiteral("Studio"); };
        window.addAddressCamera = [this](const QString &name, const QString &address, QString *why) {
            if (refuse) {
                *why = QStringLiteral("the studio is on air");
                return false;
            }
            added.append({name, address});
            return true;
        };
        window.openCameraSettings = [this](qint64 scene, int index) { opened.append({scene, index}); };
    }
    QTableWidget *table() { return window.findChild<QTableWidget *>("serverCameras"); }
    QString cell(int row, int column) { return table()->item(row, column)->text(); }
    QString status() { return window.findChild<QLabel *>("serverStatus")->text(); }
};

} // namespace

class TestServerWindow : public QObject
{
    Q_OBJECT
private slots:
    void ipCameraAddresses_data();
    void ipCameraAddresses();
    void addedOnlyWhenTheOwnerSaysSo();
    void protocolSetsThePort();
    void tableMasksAndCopyIsClear();
    void whatToTypeOverTheInternet();
    void internetDialogClosedOrLeftOpen();
};

void TestServerWindow::ipCameraAddresses_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("masked");
    QTest::newRow("rtsp") << "RTSP" << 554 << "stream1"
                          << "admin"
                          << "secret"
                          << "rtsp://admin:secret@192.168.1.64:554/stream1"
                          << "rtsp://admin:****@192.168.1.64:554/stream1";
    QTest::newRow("awkward password") << "RTSP" << 554 << "/a b"
                                      << "ops"
                                      << "p@ss:w/rd"
                                      << "rtsp://ops:p%40ss:w%2Frd@192.168.1.64:554/a%20b"
                                      << "rtsp://ops:****@192.168.1.64:554/a b";
    QTest::newRow("rtmp, empty path") << "RTMP" << 1935 << ""
                                      << ""
                                      << ""
                                      << "rtmp://192.168.1.64:1935/live"
                                      << "rtmp://192.168.1.64:1935/live";
    QTest::newRow("srt caller") << "SRT" << 9000 << "/ignored"
                                << "ignored"
                                << "pass phrase&1"
                                << "srt://192.168.1.64:9000?mode=caller&passphrase=pass%20phrase%261&pbkeylen=16"
                                << "srt://192.168.1.64:9000?mode=caller&passphrase=****&pbkeylen=16";
    QTest::newRow("http") << "HTTP" << 80 << "video.mjpg"
                          << ""
                          << ""
                          << "http://192.168.1.64:80/video.mjpg"
                          << "http://192.168.1.64:80/video.mjpg";
}

void TestServerWindow::ipCameraAddresses()
{
    QFETCH(QString, protocol);
    QFETCH(int, port);
    QFETCH(QString, path);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, address);
    QFETCH(QString, masked);
    Rig rig;
    QVERIFY(rig.window.addIpCamera(protocol, "  192.168.1.64 ", port, path, user, password, QString()));
    QCOMPARE(rig.added.size(), 1);
    QCOMPARE(rig.added.first().first, QStringLiteral("IP camera 192.168.1.64"));
    QCOMPARE(rig.added.first().second, address);
    if (!password.isEmpty() && protocol != QLatin1String("SRT"))
        QCOMPARE(QUrl(address).password(), password); // still parses
    QCOMPARE(ServerWindow::maskAddress(address), masked);
    rig.cameras = {{3, 1, "Studio", "Door", address, -1}};
    rig.window.refresh();
    QCOMPARE(rig.cell(0, 3), masked);
    QCOMPARE(rig.cell(0, 2), QStringLiteral("Taken by its address"));
    QCOMPARE(rig.cell(0, 4), QStringLiteral("No picture"));
}

void TestServerWindow::addedOnlyWhenTheOwnerSaysSo()
{
    Rig rig;
    auto *host = rig.window.findChild<QLineEdit *>("serverHost");
    host->setText("10.0.0.7");
    rig.window.findChild<QLineEdit *>("serverPassword")->setText("pw");
    rig.refuse = true;
    rig.window.findChild<QPushButton *>("serverAddAddress")->click();
    QVERIFY(rig.added.isEmpty());
    QVERIFY(!rig.status().contains(QLatin1String("is added")));
    QVERIFY(rig.status().contains(QLatin1String("the studio is on air")));
    QCOMPARE(host->text(), QStringLiteral("10.0.0.7")); // kept for another try
    rig.refuse = false;
    rig.window.findChild<QPushButton *>("serverAddAddress")->click();
    QCOMPARE(rig.added.size(), 1);
    QVERIFY(rig.status().startsWith(QLatin1String("IP camera 10.0.0.7 is added.")));
    QVERIFY(host->text().isEmpty());
    QVERIFY(rig.window.findChild<QLineEdit *>("serverPassword")->text().isEmpty());
    QVERIFY(!rig.window.addIpCamera("RTSP", "10.0.0 .7", 554, {}, {}, {}, {}));
    QCOMPARE(rig.status(), QStringLiteral("Type the camera's IP address, for example 192.168.1.64."));
    QCOMPARE(rig.added.size(), 1);
}

void TestServerWindow::protocolSetsThePort()
{
    Rig rig;
    auto *protocol = rig.window.findChild<QComboBox *>("serverProtocol");
    auto *port = rig.window.findChild<QSpinBox *>("serverPort");
    QCOMPARE(port->value(), 554);
    protocol->setCurrentText("HTTP");
    QCOMPARE(port->value(), 80);
    port->setValue(8080);
    protocol->setCurrentText("SRT");
    QCOMPARE(port->value(), 9000);
    protocol->setCurrentText("RTMP");
    QCOMPARE(port->value(), 1935);
    protocol->setCurrentText("RTSP");
    QCOMPARE(port->value(), 554);
}

void TestServerWindow::tableMasksAndCopyIsClear()
{
    Rig rig;
    const QString lan = receiver::lanAddresses();
    const QString rtmp = receiver::listenerUrl(false, 1936, "cam2", QString());
    const QString srt = receiver::listenerUrl(true, 9003, QString(), "Secret-pass-42");
    const QString notListening = QStringLiteral("srt://0.0.0.0:9004?passphrase=abcdefghijk");
    rig.cameras = {{1, 0, "Studio", "Phone", rtmp, 120},
                   {1, 1, "Studio", "Drone", srt, 3000},
                   {2, 0, "Desk", "Odd", notListening, 2999}};
    rig.window.refresh();
    QCOMPARE(rig.cell(0, 2), QStringLiteral("Sends to this studio (RTMP, port 1936)"));
    QCOMPARE(rig.cell(0, 3), QStringLiteral("Server: rtmp://%1:1936/live   Key: ****").arg(lan));
    QCOMPARE(rig.cell(0, 4), QStringLiteral("\u25cf Comes"));
    QCOMPARE(rig.cell(1, 2), QStringLiteral("Sends to this studio (SRT, port 9003)"));
    QCOMPARE(rig.cell(1, 3), QStringLiteral("srt://%1:9003?passphrase=****").arg(lan));
    QCOMPARE(rig.cell(1, 4), QStringLiteral("Waiting for the camera"));
    QCOMPARE(rig.cell(2, 2), QStringLiteral("Taken by its address"));
    QCOMPARE(rig.cell(2, 3), QStringLiteral("srt://0.0.0.0:9004?passphrase=****"));
    QCOMPARE(rig.cell(2, 4), QStringLiteral("\u25cf Comes"));
    for (int r = 0; r < 3; ++r)
        QVERIFY(!rig.cell(r, 3).contains("Secret") && !rig.cell(r, 3).contains("cam2")
                && !rig.cell(r, 3).contains("abcdef"));

    auto *copy = rig.window.findChild<QPushButton *>("serverCopy");
    auto *settings = rig.window.findChild<QPushButton *>("serverSettings");
    QVERIFY(!copy->isEnabled() && !settings->isEnabled());
    rig.table()->selectRow(0);
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Server: rtmp://%1:1936/live   Key: cam2").arg(lan));
    rig.table()->selectRow(1);
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("srt://%1:9003?passphrase=Secret-pass-42").arg(lan));
    rig.table()->selectRow(2);
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), notListening);
    settings->click();
    QCOMPARE(rig.opened, (QList<QPair<qint64, int>>{{2, 0}}));
    rig.cameras.removeLast(); // the list shrank under the selection
    rig.window.refresh();
    QVERIFY(!copy->isEnabled() && !settings->isEnabled());
}

void TestServerWindow::whatToTypeOverTheInternet()
{
    Rig rig;
    const QString srt = receiver::listenerUrl(true, 9005, QString(), QString());
    rig.settings.values.insert("receiver/internet", true);
    QCOMPARE(rig.window.whatToType(srt), QStringLiteral("srt://%1:9005").arg(receiver::lanAddresses()));
    rig.settings.values.insert("receiver/publicHost", " studio.example.org ");
    QCOMPARE(rig.window.whatToType(srt), QStringLiteral("srt://studio.example.org:9005"));
    rig.window.refresh();
    QCOMPARE(rig.window.findChild<QLabel *>("serverInternetAddress")->text(), QStringLiteral("studio.example.org"));
    rig.settings.values.insert("receiver/internet", false);
    QCOMPARE(rig.window.whatToType(srt), QStringLiteral("srt://%1:9005").arg(receiver::lanAddresses()));
}

void TestServerWindow::internetDialogClosedOrLeftOpen()
{
    auto rig = std::make_unique<Rig>();
    rig->settings.values.insert("receiver/internet", true);
    rig->window.findChild<QPushButton *>("serverInternet")->click();
    auto *dialog = rig->window.findChild<QDialog *>("receiverInternetDialog");
    QVERIFY(dialog && dialog->isVisible());
    dialog->findChild<QLineEdit *>("publicHost")->setText(QStringLiteral("studio.example.org"));
    QVERIFY(dialog->close());
    QCOMPARE(rig->window.findChild<QLabel *>("serverInternetAddress")->text(), QStringLiteral("studio.example.org"));
    // Left open while the studio quits, it goes with the window and touches nothing of it.
    rig->window.findChild<QPushButton *>("serverInternet")->click();
    QVERIFY(rig->window.findChild<QDialog *>("receiverInternetDialog"));
    rig.reset();
}

QTEST_MAIN(TestServerWindow)
#include "tst_serverwindow.moc"
