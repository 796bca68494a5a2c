// The diagnostics window's alerts: repeats dropped by kind and key, the
// unseen count and the alerts tab.
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/model/studioclock.h"

#include <QSignalSpy>
#include <QTest>

class TestDiagnosticsWindow : public QObject
{
    Q_OBJECT
private slots:
    void repeatsDropped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("secondKey");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("recording failure within 3 s") << 4 << "" << 2999 << false;
        QTest::newRow("recording failure after 3 s") << 4 << "" << 3000 << true;
        QTest::newRow("kind 3 within 3 s") << 3 << "" << 2000 << false;
        QTest::newRow("other kind within a minute") << 1 << "" << 59999 << false;
        QTest::newRow("other kind after a minute") << 1 << "" << 60000 << true;
        QTest::newRow("another key at once") << 4 << "cam2" << 0 << true;
    }
    void repeatsDropped()
    {
        QFETCH(int, kind);
        QFETCH(QString, secondKey);
        QFETCH(int, afterMs);
        QFETCH(bool, kept);
        auto clock = std::make_shared<ManualClock>(1000);
        DiagnosticsWindow w(nullptr, QString());
        w.setClock(clock);
        QSignalSpy alerted(&w, &DiagnosticsWindow::alerted);
        QSignalSpy unseen(&w, &DiagnosticsWindow::unseenChanged);
        w.addAlert(kind, QStringLiteral("first"), QStringLiteral(""));
        clock->advance(afterMs);
        w.addAlert(kind, QStringLiteral("again"), secondKey);
        QCOMPARE(alerted.size(), kept ? 2 : 1);
        QCOMPARE(w.unseen(), kept ? 2 : 1);
        QCOMPARE(unseen.last().at(0).toInt(), w.unseen());
    }

    void alertsTabMarksThemSeen()
    {
        DiagnosticsWindow w(nullptr, QString());
        w.addAlert(4, QStringLiteral("JORV ISO: Cam stopped"), {});
        w.showTab(1);
        QCOMPARE(w.unseen(), 1);
        QSignalSpy unseen(&w, &DiagnosticsWindow::unseenChanged);
        w.showTab(DiagnosticsWindow::kAlertsTab);
        QCOMPARE(w.unseen(), 0);
        QCOMPARE(unseen.size(), 1);
        QCOMPARE(w.currentTab(), DiagnosticsWindow::kAlertsTab);
    }
};

QTEST_MAIN(TestDiagnosticsWindow)
#include "tst_diagnosticswindow.moc"
