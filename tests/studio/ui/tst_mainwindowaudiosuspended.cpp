// The main window with an audio input whose source is suspended on the test
// sound server: opening it and the reconnect check that retries it keep the
// window answering and the sound engine mixing.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaDevices>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

QString pactl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestMainWindowAudioSuspended : public QObject
{
    Q_OBJECT
private slots:
    void reconnectCheckKeepsTheWindowAnswering()
    {
        if (qgetenv("JORV_TEST_PULSE") != "1" || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
        const QString device = QStringLiteral("jorv_dozing");
        const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                      QStringLiteral("source_name=") + device});
        QVERIFY(!module.isEmpty());
        auto unload = qScopeGuard([&] {
            pactl({QStringLiteral("suspend-source"), device, QStringLiteral("0")});
            pactl({QStringLiteral("unload-module"), module});
        });
        auto listed = [&device] {
            const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
            return std::any_of(inputs.cbegin(), inputs.cend(),
                               [&](const QAudioDevice &d) { return QString::fromUtf8(d.id()) == device; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 5000);
        pactl({QStringLiteral("suspend-source"), device, QStringLiteral("1")});

        testsupport::TempDataDir dir;
        Database db;
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        MainWindow w(&db);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();

        QElapsedTimer took;
        took.start();
        w.applyAudioInputs({QJsonObject{{"id", 6}, {"device", device}, {"split", false}}});
        QVERIFY2(took.elapsed() < 4000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!w.openAudioInputs().contains(6));
        QVERIFY2(w.statusBar()->currentMessage().endsWith(QStringLiteral("The audio input could not be opened.")),
                 qPrintable(w.statusBar()->currentMessage()));

        // Two rounds of the reconnect check while the open is still pending.
        const qint64 mixed = w.audio()->mixPosition();
        const int before = ticks;
        QTest::qWait(MainWindow::kInputCheckMs * 2 + 500);
        took.restart();
        w.checkAudioInputs();
        QVERIFY2(took.elapsed() < 500, qPrintable(QString::number(took.elapsed())));
        const qint64 waited = MainWindow::kInputCheckMs * 2 + 500;
        QVERIFY2(ticks - before >= waited / 50 / 2, qPrintable(QString::number(ticks - before)));
        QVERIFY(w.audio()->mixPosition() - mixed >= waited * AudioCapture::kRate / 1000 / 2);
        QVERIFY(!w.openAudioInputs().contains(6));
    }
};

QTEST_MAIN(TestMainWindowAudioSuspended)
#include "tst_mainwindowaudiosuspended.moc"
