// What the main window feeds the statistics and diagnostics windows: each
// row emits one signal as its area would and checks what the windows show.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/diagnostics/audiosignalspage.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/peakmeter.h"
#include "studio/diagnostics/statswindow.h"
#include "studio/diagnostics/stattile.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "tests/support/tempdatadir.h"

#include <QLabel>
#include <QThread>
#include <QTest>

#include <functional>

namespace {

// One main window on a fresh database in its own temporary folder. Members are destroyed in
// reverse order: the window goes first, then the database it was given by pointer, then the
// folder. d and stats point into the window's children and are not owned here.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<MainWindow> w;
    DiagnosticsWindow *d = nullptr;
    StatsWindow *stats = nullptr;
    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.setSetting(QStringLiteral("output/height"), 360);
        db.addScene(QStringLiteral("S1"));
        w = std::make_unique<MainWindow>(&db);
        d = w->findChild<DiagnosticsWindow *>();
        stats = w->findChild<StatsWindow *>();
        QVERIFY(d && stats);
    }
    // Adds the comparison itself: true counts as 1, so n ends as the number of alerts of that
    // kind.
    int alertsOf(int kind) const
    {
        int n = 0;
        for (const DiagnosticsWindow::AlertEntry &a : d->alerts())
            n += a.kind == kind;
        return n;
    }
    // Counts in the event log of the whole process, which lives longer than one row's Studio.
    // Entries of earlier rows may be in it, so only the difference between two counts says
    // something.
    qsizetype automaticChecks() const
    {
        qsizetype n = 0;
        for (const EventLog::Entry &e : EventLog::instance()->eventEntries())
            n += e.area == QLatin1String("diagnostics") && e.text.startsWith(QLatin1String("Automatic check. "));
        return n;
    }
};

using Step = std::function<void(Studio &)>;
// feeds() runs act and check directly one after the other, with no event loop between them, so
// whatever a check reads must have arrived by the time act returns. A failed QCOMPARE leaves only
// the lambda it stands in; the failure still counts for the row.
struct Row
{
    const char *name;
    Step act;
    Step check;
};

// The static list is built at the first call and stays the same after it, so an index handed out
// in feeds_data() finds the same row in feeds().
const QList<Row> &rows()
{
    static const QList<Row> all = {
        {"master peaks reach both windows",
         [](Studio &s) {
             emit s.w->soundDesk()->channelLevel(QStringLiteral("bus:1"), 1.0F, 1.0F); // not the master
             // The louder channel counts: 20 * log10(0.5) = -6.02 dB, shown as -6.0. The 0.25
             // would give -12.04 dB, and the bus emitted before it 0 dB.
             emit s.w->soundDesk()->channelLevel(QStringLiteral("master"), 0.25F, 0.5F);
             s.stats->tick();
         },
         [](Studio &s) {
             QCOMPARE(s.stats->tile(StatsWindow::Sound)->value(), QStringLiteral("-6.0 dB"));
             // The peak is negative in dB, so adding 6.02 leaves nearly zero; the exact value is
             // -6.0206, hence the small tolerance.
             QVERIFY(std::abs(s.d->findChild<PeakMeter *>()->current() + 6.02) < 0.01);
         }},
        {"a resource sample reaches both windows",
         [](Studio &s) {
             ResourceUsage u;
             // The figure counts 100 for each core: on 8 cores 800 is the whole computer, and the
             // tile must show 100 %.
             u.processCpu = 100.0 * QThread::idealThreadCount(); // every core of the computer
             u.systemCpu = 95;
             u.processGpu = 12;
             u.systemGpu = 40;
             u.processMemoryMb = 512;
             u.systemMemoryPct = 50;
             // 50 % of 16384 MB is 8192 MB, which at 1024 MB to the GB gives the 8.0 of 16 GB
             // expected below.
             u.systemMemoryTotalMb = 16384;
             emit s.w->header()->resourcesSampled(u);
         },
         [](Studio &s) {
             QCOMPARE(s.stats->tile(StatsWindow::Processor)->value(), QStringLiteral("100 %"));
             QCOMPARE(s.stats->tile(StatsWindow::Processor)->detail(), QStringLiteral("computer 95 %"));
             QVERIFY(s.stats->tile(StatsWindow::Processor)->warning());
             QCOMPARE(s.stats->tile(StatsWindow::Memory)->detail(), QStringLiteral("computer 8.0 / 16 GB"));
             const QList<DiagnosticsWindow::Check> checks = s.d->runChecks(false);
             bool memory = false;
             // Name and result must match in the same check; any others in the list do not matter.
             for (const DiagnosticsWindow::Check &c : checks)
                 memory |= c.name == QLatin1String("Memory") && c.result == QLatin1String("8.0 of 16 GB in use (50 %).");
             QVERIFY(memory);
         }},
        {"the broadcast's figures each second",
         [](Studio &s) {
             // The sixth figure is in bytes: 3 * 2^29 is one and a half times 2^30, shown as 1.50
             // GB.
             emit s.w->onAir()->airFigures(30, 5800, 6000, 3, 900, qint64(3) << 29, QStringLiteral("libx264"));
         },
         [](Studio &s) {
             QCOMPARE(s.stats->tile(StatsWindow::Bitrate)->value(), QStringLiteral("5800"));
             QCOMPARE(s.stats->figure(StatsWindow::Encoder)->text(), QStringLiteral("libx264"));
             QCOMPARE(s.stats->figure(StatsWindow::SentInAll)->text(), QStringLiteral("1.50 GB"));
         }},
        {"connecting runs the check, a retry does not",
         [](Studio &s) {
             // The count from before is kept as a property of the window, because act and check
             // share nothing but the Studio.
             s.w->setProperty("checks", s.automaticChecks());
             emit s.w->onAir()->connecting(false);
             emit s.w->onAir()->connecting(true);
         },
         [](Studio &s) { QCOMPARE(s.automaticChecks(), s.w->property("checks").toLongLong() + 1); }},
        {"failures of the broadcast and the recordings are alerts",
         [](Studio &s) {
             emit s.w->onAir()->broadcastFailed(QStringLiteral("timeout"));
             emit s.w->onAir()->destinationLost(1, QStringLiteral("refused"));
             emit s.w->recordings()->recordingFailed(QStringLiteral("Recording problem: disk full"));
         },
         [](Studio &s) {
             // Three failures were emitted: the two of the broadcast are alerts of kind 3, the
             // recording's is of kind 4.
             QCOMPARE(s.alertsOf(3), 2);
             QCOMPARE(s.alertsOf(4), 1);
             // Newest first: the recording problem came last and leads the list with its text
             // unchanged, while the broadcast's reason gets words in front of it.
             QCOMPARE(s.d->alerts().first().text, QStringLiteral("Recording problem: disk full"));
             QCOMPARE(s.d->alerts().last().text, QStringLiteral("The broadcast failed: timeout"));
         }},
        {"the statistics window's providers",
         [](Studio &s) { s.stats->tick(); },
         [](Studio &s) {
             QCOMPARE(s.stats->figure(StatsWindow::OnAirFor)->text(), QStringLiteral("off air"));
             QCOMPARE(s.stats->figure(StatsWindow::Recording)->text(), QStringLiteral("no"));
             QCOMPARE(s.stats->figure(StatsWindow::Reconnections)->text(), QStringLiteral("0"));
             // The number depends on the disk of the computer running the test, so only the unit
             // is compared.
             QVERIFY(s.stats->tile(StatsWindow::RecordingDisk)->value().endsWith(QStringLiteral(" GB")));
         }},
        {"the sound page measures the studio's mix",
         [](Studio &s) { s.d->soundPage()->tick(); },
         [](Studio &s) {
             QCOMPARE(s.d->soundPage()->meter().layout().name, QStringLiteral("Stereo"));
             QCOMPARE(s.d->soundPage()->meter().samples(), qint64(0)); // nothing live: read and dropped
         }},
    };
    return all;
}

} // namespace

class TestMonitoringArea : public QObject
{
    Q_OBJECT
private slots:
    // Only the index goes through the test table; feeds() looks the row up again and gives it a
    // Studio of its own.
    void feeds_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << i;
    }
    void feeds()
    {
        QFETCH(int, row);
        Studio s;
        rows()[row].act(s);
        rows()[row].check(s);
    }
};

QTEST_MAIN(TestMonitoringArea)
#include "tst_monitoringarea.moc"
