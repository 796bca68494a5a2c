// The diagnostics window: alerts by the operator's rules, the one-second
// cycle, the studio check, the error report, the logs and the input signals.
#include "common/translator.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/peakmeter.h"
#include "studio/diagnostics/stattile.h"
#include "studio/model/studioclock.h"
#include "studio/sources/sourceids.h"
#include "tests/support/smalldisk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr qint64 kGiB = 1073741824;

QTableWidget *table(const DiagnosticsWindow &w, const char *name)
{
    return w.findChild<QTableWidget *>(QLatin1String(name));
}

StatTile *tile(const DiagnosticsWindow &w, const QString &title)
{
    for (StatTile *t : w.findChildren<StatTile *>())
        if (t->title() == title)
            return t;
    return nullptr;
}

QString cellText(QTableWidget *t, int row, int column)
{
    const QTableWidgetItem *i = t->item(row, column);
    return i ? i->text() : QString();
}

// The window with a sampler that finds nothing on the machine.
struct Fixture
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    QTemporaryDir data;
    std::unique_ptr<DiagnosticsWindow> w;
    explicit Fixture(bool withData = false)
    {
        w = std::make_unique<DiagnosticsWindow>(nullptr, withData ? data.path() : QString());
        w->setClock(clock);
        w->setSampler(nullptr);
        w->setReachability([] { return DiagnosticsWindow::Reachability::Unknown; });
    }
    const DiagnosticsWindow::Check *check(const QList<DiagnosticsWindow::Check> &list, const QString &name) const
    {
        for (const DiagnosticsWindow::Check &c : list)
            if (c.name == name)
                return &c;
        return nullptr;
    }
};

QList<EventLog::Entry> entriesOfArea(const QString &area)
{
    QList<EventLog::Entry> found;
    for (const EventLog::Entry &e : EventLog::instance()->eventEntries())
        if (e.area == area)
            found.append(e);
    return found;
}

} // namespace

class TestDiagnosticsWindow : public QObject
{
    Q_OBJECT
private slots:
    void opensAtItsOwnSize();
    void repeatsDropped_data();
    void repeatsDropped();
    void alertsTabMarksThemSeen();
    void ruleOffChangesNothing();
    void alertListKeepsNewest500();
    void droppedFrames();
    void rulesFile();
    void silenceAndLoudness();
    void loudAlertTellsFigureFromLimit_data();
    void loudAlertTellsFigureFromLimit();
    void processorRule();
    void texts();
    void alertLimitsInWords_data();
    void alertLimitsInWords();
    void systemTiles();
    void spaceForRecording_data();
    void spaceForRecording();
    void notMeasuredLines();
    void onAirLines();
    void automaticRunAnnounces();
    void unwritableFolder();
    void diskThatTakesNothing_data();
    void diskThatTakesNothing();
    void writeTestFollowsNoLink();
    void errorReport();
    void logs();
    void inputSignals();
    void lossesTold_data();
    void lossesTold();
    void inputsNamedWithoutSecrets_data();
    void inputsNamedWithoutSecrets();
    void peakMeter();
    void sampleJob();
};

void TestDiagnosticsWindow::opensAtItsOwnSize()
{
    Fixture f;
    QCOMPARE(f.w->size(), QSize(1320, 860));
}

void TestDiagnosticsWindow::repeatsDropped_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("secondKey");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("kept");
    QTest::newRow("recording failure within 3 s") << 4 << "" << 2999 << false;
    QTest::newRow("recording failure after 3 s") << 4 << "" << 3000 << true;
    QTest::newRow("broadcast failures 2 s apart") << 3 << "" << 2000 << false;
    QTest::newRow("broadcast failures 3 s apart") << 3 << "" << 3000 << true;
    QTest::newRow("other kind within a minute") << 1 << "" << 59999 << false;
    QTest::newRow("other kind after a minute") << 1 << "" << 60000 << true;
    QTest::newRow("another key at once") << 4 << "cam2" << 0 << true;
}

void TestDiagnosticsWindow::repeatsDropped()
{
    QFETCH(int, kind);
    QFETCH(QString, secondKey);
    QFETCH(int, afterMs);
    QFETCH(bool, kept);
    Fixture f;
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    QSignalSpy unseen(f.w.get(), &DiagnosticsWindow::unseenChanged);
    f.w->addAlert(kind, QStringLiteral("first"), QStringLiteral(""));
    f.clock->advance(afterMs);
    f.clock->setLocalNow(QDateTime(QDate(2020, 1, 1), QTime(0, 0))); // the wall clock jumping back changes nothing
    f.w->addAlert(kind, QStringLiteral("again"), secondKey);
    QCOMPARE(alerted.size(), kept ? 2 : 1);
    QCOMPARE(f.w->unseen(), kept ? 2 : 1);
    QCOMPARE(unseen.last().at(0).toInt(), f.w->unseen());
    QCOMPARE(alerted.first().at(0).toString(), DiagnosticsWindow::alertLabel(kind) + QStringLiteral(": first"));
}

void TestDiagnosticsWindow::alertsTabMarksThemSeen()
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

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.addAlert(1, QStringLiteral("seen at once"), {}); // the Alerts tab is open in a visible window
    QCOMPARE(w.unseen(), 0);
}

void TestDiagnosticsWindow::ruleOffChangesNothing()
{
    Fixture f;
    f.w->findChild<QCheckBox *>(QStringLiteral("alert:heat"))->setChecked(false);
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    const qsizetype logged = EventLog::instance()->eventEntries().size();
    f.w->addAlert(5, QStringLiteral("hot"), QStringLiteral("cpu"));
    f.w->addAlert(11, QStringLiteral("no such kind"), {});
    f.w->addAlert(-1, QStringLiteral("no such kind"), {});
    QCOMPARE(alerted.size(), 0);
    QCOMPARE(f.w->unseen(), 0);
    QCOMPARE(table(*f.w, "alertTable")->rowCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(EventLog::instance()->eventEntries().size(), logged);
}

void TestDiagnosticsWindow::alertListKeepsNewest500()
{
    Fixture f;
    for (int i = 0; i < 501; ++i)
        f.w->addAlert(2, QStringLiteral("No signal %1").arg(i), QString::number(i));
    QCOMPARE(f.w->alerts().size(), 500);
    QCOMPARE(f.w->alerts().first().text, QStringLiteral("No signal 500"));
    QCOMPARE(f.w->alerts().last().text, QStringLiteral("No signal 1"));
    QTableWidget *t = table(*f.w, "alertTable");
    QCOMPARE(t->rowCount(), 500);
    QCOMPARE(cellText(t, 0, 1), QStringLiteral("● Signal lost"));
    QCOMPARE(t->item(0, 1)->foreground().color(), QColor(232, 32, 46));
    QCOMPARE(cellText(t, 499, 2), QStringLiteral("No signal 1"));
    const QList<EventLog::Entry> logged = entriesOfArea(QStringLiteral("alert"));
    QCOMPARE(logged.last().text, QStringLiteral("Signal lost: No signal 500"));
    QCOMPARE(logged.last().level, LogLevel::Error);

    f.w->clearAlerts();
    QCOMPARE(f.w->unseen(), 0);
    QCOMPARE(t->rowCount(), 0);
    f.w->addAlert(2, QStringLiteral("again"), QStringLiteral("3")); // the guard outlives the list
    QCOMPARE(t->rowCount(), 0);
}

void TestDiagnosticsWindow::droppedFrames()
{
    Fixture f;
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    f.w->updateEncoder(true, 30, 5000, 6000, 0, 0, QStringLiteral("x264"));
    f.w->updateEncoder(true, 30, 5000, 6000, 10, 490, {});
    QCOMPARE(alerted.size(), 0); // two pairs only
    f.w->updateEncoder(true, 30, 5000, 6000, 20, 980, {});
    QCOMPARE(alerted.size(), 1);
    QCOMPARE(alerted.first().at(0).toString(),
             QStringLiteral("Dropped frames: 20 frames dropped in the last seconds (2.0 %)."));
    QCOMPARE(recentDropShare({{0, 0}, {10, 490}, {20, 980}}).percent, 2.0);
    QCOMPARE(recentDropShare({{0, 0}, {0, 0}, {0, 0}}).percent, 0.0);
}

void TestDiagnosticsWindow::rulesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("monitoring.json"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"rules": {"heat": {"limit": 70}, "dropped": {"on": "yes", "limit": 0.05}}})");
    }
    const QDateTime written = QFileInfo(path).lastModified();
    {
        DiagnosticsWindow w(nullptr, dir.path());
        QCOMPARE(w.alertSettings().rules[int(AlertKind::Heat)].limit, 70.0);
        QVERIFY(w.alertSettings().rules[int(AlertKind::Heat)].on);
        QCOMPARE(w.alertSettings().rules[int(AlertKind::Disk)].limit, 20.0);
        QCOMPARE(w.alertSettings().rules[int(AlertKind::Dropped)].limit, 0.05); // used as stored
        QVERIFY(w.alertSettings().rules[int(AlertKind::Dropped)].on);           // a wrong type keeps it
        QVERIFY(w.alertSettings().beep && w.alertSettings().show);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("\"limit\": 70")); // building the tab wrote nothing
        QCOMPARE(QFileInfo(path).lastModified(), written);

        w.findChild<QCheckBox *>(QStringLiteral("alert:load"))->setChecked(false);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject rules = root.value(QStringLiteral("rules")).toObject();
    QCOMPARE(rules.size(), kAlertKinds);
    QCOMPARE(rules.value(QStringLiteral("heat")).toObject().value(QStringLiteral("limit")).toDouble(), 70.0);
    QCOMPARE(rules.value(QStringLiteral("load")).toObject().value(QStringLiteral("on")).toBool(true), false);
    QCOMPARE(rules.value(QStringLiteral("stream")).toObject().size(), 2);
    QVERIFY(root.value(QStringLiteral("beep")).toBool(false));
    QVERIFY(root.value(QStringLiteral("show")).toBool(false));
}

void TestDiagnosticsWindow::silenceAndLoudness()
{
    Fixture f;
    bool onAir = true;
    f.w->isOnAir = [&onAir] { return onAir; };
    const qsizetype before = entriesOfArea(QStringLiteral("sound")).size();
    for (int s = 1; s <= 14; ++s) {
        f.w->addSoundLevel(0.00001F);
        f.w->second();
    }
    QCOMPARE(f.w->silentSeconds(), 14);
    QCOMPARE(entriesOfArea(QStringLiteral("sound")).size(), before);
    f.w->second();
    f.w->second();
    QCOMPARE(entriesOfArea(QStringLiteral("sound")).size(), before + 1); // the 15th only
    QCOMPARE(entriesOfArea(QStringLiteral("sound")).last().text, QStringLiteral("No sound on air for 15 seconds."));
    f.w->addSoundLevel(0.001F); // exactly -60 dB ends the silence
    f.w->second();
    QCOMPARE(f.w->silentSeconds(), 0);
    f.w->second();
    onAir = false;
    f.w->second();
    QCOMPARE(f.w->silentSeconds(), 0);

    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    for (int s = 0; s < 3; ++s) {
        f.w->addSoundLevel(0.944F); // -0.5 dB over the -1 dB limit
        f.w->second();
    }
    QCOMPARE(f.w->loudSeconds(), 3);
    QCOMPARE(alerted.size(), 1);
    QVERIFY(alerted.first().at(0).toString().contains(QStringLiteral("reached -0.5 dB, above -1.0 dB")));
    f.w->addSoundLevel(0.79F);
    f.w->second();
    QCOMPARE(f.w->loudSeconds(), 0);
}

void TestDiagnosticsWindow::loudAlertTellsFigureFromLimit_data()
{
    QTest::addColumn<float>("level"); // the loudest sample of the second
    QTest::addColumn<QString>("said");
    QTest::newRow("half a dB over") << 0.944F << "reached -0.5 dB, above -1.0 dB";
    QTest::newRow("0.04 dB over") << 0.8954F << "reached -0.96 dB, above -1.00 dB";
    QTest::newRow("0.0002 dB over") << 0.891274F << "reached -0.999 dB, above -1.000 dB";
}

void TestDiagnosticsWindow::loudAlertTellsFigureFromLimit()
{
    QFETCH(float, level);
    QFETCH(QString, said);
    Fixture f;
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    f.w->addSoundLevel(level);
    f.w->second();
    QCOMPARE(alerted.size(), 1);
    const QString text = alerted.first().at(0).toString();
    QVERIFY2(text.contains(said), qPrintable(text));
}

void TestDiagnosticsWindow::processorRule()
{
    Fixture f;
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    for (int i = 0; i < 9; ++i)
        f.w->setResources(100, -1, -1, -1);
    f.w->setResources(-1, -1, -1, -1); // not measured: the history is unchanged
    f.w->second();
    QCOMPARE(alerted.size(), 0);
    f.w->setResources(100, -1, -1, -1);
    f.w->second();
    QCOMPARE(alerted.size(), 1);
    QCOMPARE(alerted.first().at(0).toString(),
             QStringLiteral("Processor overloaded: The processor has been at 100 % for ten seconds: pictures may stutter."));
}

void TestDiagnosticsWindow::texts()
{
    QCOMPARE(mbpsText(123.4), QStringLiteral("123"));
    QCOMPARE(mbpsText(12.34), QStringLiteral("12.3"));
    QCOMPARE(mbpsText(-1), QStringLiteral("—"));
    QCOMPARE(DiagnosticsWindow::alertLabel(11), QString());
    QCOMPARE(DiagnosticsWindow::alertLabel(6), QStringLiteral("Little disk space"));
}

void TestDiagnosticsWindow::alertLimitsInWords_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("signalLimit");
    QTest::newRow("en") << "en" << QStringLiteral("2 s");
    QTest::newRow("ru") << "ru" << QStringLiteral("2 с");
    QTest::newRow("hy") << "hy" << QStringLiteral("2 վ");
}

// A limit's unit reads right whatever the number: a unit word after a number
// would need the language's count forms, which a spin box cannot give.
void TestDiagnosticsWindow::alertLimitsInWords()
{
    QFETCH(QString, code);
    QFETCH(QString, signalLimit);
    Translator translator;
    QVERIFY(translator.load(code));
    QCoreApplication::installTranslator(&translator);
    Fixture f;
    QCoreApplication::removeTranslator(&translator);
    QStringList limits;
    for (const QDoubleSpinBox *spin : f.w->findChildren<QDoubleSpinBox *>())
        limits << spin->text();
    QVERIFY2(limits.contains(signalLimit), qPrintable(limits.join(" | ")));
}

void TestDiagnosticsWindow::systemTiles()
{
    Fixture f;
    f.w->recordingFolder = [] { return QStringLiteral("/rec"); };
    f.w->setVolumeLookup([](const QString &) { return VolumeInfo{true, QStringLiteral("/"), 300 * kGiB, 900 * kGiB}; });
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    SystemSample s;
    s.uploadMbps = 123.4;
    s.downloadMbps = 12.34;
    s.adapters = 1;
    s.adapterName = QStringLiteral("Studio LAN");
    s.linkMbps = 1000;
    s.diskWriteMBps = 3.24;
    s.diskBusyPercent = 49.6;
    s.computerCelsius = 85;
    f.w->updateSystemTiles(s);
    QCOMPARE(tile(*f.w, QStringLiteral("NETWORK UPLOAD"))->value(), QStringLiteral("123 Mbps"));
    QCOMPARE(tile(*f.w, QStringLiteral("NETWORK UPLOAD"))->detail(), QStringLiteral("down 12.3 Mbps"));
    QCOMPARE(tile(*f.w, QStringLiteral("DISK WRITING"))->detail(), QStringLiteral("300 GB free"));
    QCOMPARE(tile(*f.w, QStringLiteral("DISK WRITING"))->value(), QStringLiteral("3.2 MB/s"));
    StatTile *heat = tile(*f.w, QStringLiteral("COMPUTER TEMPERATURE"));
    QCOMPARE(heat->value(), QStringLiteral("85 °C"));
    QVERIFY(heat->warning());
    QCOMPARE(tile(*f.w, QStringLiteral("GRAPHICS CARD TEMPERATURE"))->detail(),
             QStringLiteral("not reported by this computer"));
    QCOMPARE(alerted.size(), 1);
    QCOMPARE(f.w->alerts().first().text, QStringLiteral("The computer is at 85 °C."));
    QCOMPARE(f.w->findChildren<QLabel *>().size() > 0, true);

    s.diskBusyPercent = 50;
    s.adapters = 0;
    s.uploadMbps = -1;
    f.w->updateSystemTiles(s);
    QCOMPARE(tile(*f.w, QStringLiteral("DISK WRITING"))->detail(), QStringLiteral("busy 50 % · 300 GB free"));
    QCOMPARE(tile(*f.w, QStringLiteral("NETWORK UPLOAD"))->value(), QStringLiteral("— Mbps"));
    QVERIFY(tile(*f.w, QStringLiteral("NETWORK UPLOAD"))->warning());
    QCOMPARE(f.w->lastSample().diskBusyPercent, 50.0);

    // The strip's network line: with a link speed, without one (a virtual adapter), and none.
    const auto networkLine = [&f] {
        for (QLabel *label : f.w->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("Network")) || label->text().startsWith(QStringLiteral("No net")))
                return label->text();
        return QString();
    };
    QCOMPARE(networkLine(), QStringLiteral("No network connected"));
    s.adapters = 1;
    f.w->updateSystemTiles(s);
    QCOMPARE(networkLine(), QStringLiteral("Network: Studio LAN · 1000 Mbps link"));
    s.linkMbps = -1;
    f.w->updateSystemTiles(s);
    QCOMPARE(networkLine(), QStringLiteral("Network: Studio LAN"));
}

void TestDiagnosticsWindow::spaceForRecording_data()
{
    QTest::addColumn<double>("freeGb");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("result");
    QTest::newRow("40 GB at 15000 kbps") << 40.0 << 15000 << int(DiagnosticsWindow::Ok)
                                         << "40.0 GB free on /: about 6.4 hours at 15000 kbps.";
    QTest::newRow("5 GB") << 5.0 << 15000 << int(DiagnosticsWindow::Problem)
                          << "5.0 GB free on /: about 0.8 hours at 15000 kbps.";
    QTest::newRow("10 GB") << 10.0 << 15000 << int(DiagnosticsWindow::Warning)
                           << "10.0 GB free on /: about 1.6 hours at 15000 kbps.";
    QTest::newRow("500 kbps counts as 1000") << 10.0 << 500 << int(DiagnosticsWindow::Ok)
                                             << "10.0 GB free on /: about 23.9 hours at 1000 kbps.";
}

void TestDiagnosticsWindow::spaceForRecording()
{
    QFETCH(double, freeGb);
    QFETCH(int, kbps);
    QFETCH(int, state);
    QFETCH(QString, result);
    Fixture f;
    QTemporaryDir folder;
    f.w->recordingFolder = [&folder] { return folder.path(); };
    f.w->recordingKbps = [kbps] { return kbps; };
    f.w->setVolumeLookup(
        [freeGb](const QString &) { return VolumeInfo{true, QStringLiteral("/"), qint64(freeGb * kGiB), 100 * kGiB}; });
    const QList<DiagnosticsWindow::Check> list = f.w->runChecks(false);
    QCOMPARE(list[0].name, QStringLiteral("Recording folder"));
    QCOMPARE(list[0].state, int(DiagnosticsWindow::Ok));
    QCOMPARE(list[1].name, QStringLiteral("Space for recording"));
    QCOMPARE(list[1].state, state);
    QCOMPARE(list[1].result, result);
    QCOMPARE(list[1].advice.isEmpty(), state == DiagnosticsWindow::Ok);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral(".jorv-write-test"))));
}

void TestDiagnosticsWindow::notMeasuredLines()
{
    Fixture f;
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    const QList<DiagnosticsWindow::Check> list = f.w->runChecks(false);
    QStringList names;
    for (const DiagnosticsWindow::Check &c : list)
        names << c.name;
    // No folder, graphics, memory, space, drops or input lines; the network is not connected.
    QCOMPARE(names, QStringList({"Recording folder", "Processor", "Temperature", "Network", "Upload while on air",
                                 "Encoder", "Sound on air", "Errors in the logs"}));
    QCOMPARE(f.check(list, QStringLiteral("Processor"))->state, int(DiagnosticsWindow::NotMeasured));
    QCOMPARE(f.check(list, QStringLiteral("Processor"))->result, QStringLiteral("Not measured yet."));
    QCOMPARE(f.check(list, QStringLiteral("Temperature"))->result,
             QStringLiteral("This computer does not report its temperature."));
    QCOMPARE(f.check(list, QStringLiteral("Upload while on air"))->result, QStringLiteral("Measured while on air."));
    QCOMPARE(f.check(list, QStringLiteral("Encoder"))->result, QStringLiteral("Chosen when the broadcast starts."));
    QCOMPARE(alerted.size(), 0); // problems by hand announce nothing
    const QList<EventLog::Entry> logged = entriesOfArea(QStringLiteral("diagnostics"));
    const int warnings = f.check(list, QStringLiteral("Errors in the logs"))->state == DiagnosticsWindow::Warning;
    // Four lines not measured count in neither good, warnings nor problems.
    QCOMPARE(logged.last().text, QStringLiteral("Check by hand. 8 checks: %1 good, %2 warnings, 2 problems.")
                                     .arg(2 - warnings)
                                     .arg(warnings));
    QCOMPARE(logged.last().level, LogLevel::Warning);
    QTableWidget *t = table(*f.w, "checks");
    QCOMPARE(t->rowCount(), 8);
    QCOMPARE(cellText(t, 0, 0), QStringLiteral("● Recording folder"));
    QCOMPARE(t->item(1, 0)->foreground().color(), QColor(140, 140, 148));
}

void TestDiagnosticsWindow::onAirLines()
{
    Fixture f;
    f.w->isOnAir = [] { return true; };
    f.w->setResources(50, 90, 8192, 16384);
    f.w->updateEncoder(true, 30, 0, 6000, 0, 0, QStringLiteral("x264"));
    for (int s = 0; s < 10; ++s)
        f.w->second(); // ten silent seconds on air
    SystemSample sample;
    sample.graphicsCelsius = 82;
    sample.adapters = 1;
    sample.adapterName = QStringLiteral("eth0");
    sample.linkMbps = 1000;
    f.w->updateSystemTiles(sample);
    f.w->setReachability([] { return DiagnosticsWindow::Reachability::Offline; });
    f.w->extraChecks = [] {
        return QList<DiagnosticsWindow::Check>{{QStringLiteral("Scenes"), DiagnosticsWindow::Ok, QStringLiteral("2 scenes"), {}}};
    };
    const QList<DiagnosticsWindow::Check> list = f.w->runChecks(false);
    QCOMPARE(f.check(list, QStringLiteral("Processor"))->result, QStringLiteral("50 % on average over the last minute."));
    QCOMPARE(f.check(list, QStringLiteral("Graphics card"))->state, int(DiagnosticsWindow::Warning));
    QCOMPARE(f.check(list, QStringLiteral("Memory"))->result, QStringLiteral("8.0 of 16 GB in use (50 %)."));
    QCOMPARE(f.check(list, QStringLiteral("Temperature"))->state, int(DiagnosticsWindow::Warning));
    QCOMPARE(f.check(list, QStringLiteral("Temperature"))->result, QStringLiteral("The hottest part is at 82 °C."));
    const DiagnosticsWindow::Check *net = f.check(list, QStringLiteral("Network"));
    QCOMPARE(net->result, QStringLiteral("eth0, link 1000 Mbps. The system reports no internet."));
    QCOMPARE(net->state, int(DiagnosticsWindow::Problem));
    QCOMPARE(f.check(list, QStringLiteral("Upload while on air"))->state, int(DiagnosticsWindow::Problem));
    QCOMPARE(f.check(list, QStringLiteral("Dropped frames"))->result, QStringLiteral("0 dropped (0.00 %)."));
    QCOMPARE(f.check(list, QStringLiteral("Dropped frames"))->state, int(DiagnosticsWindow::Ok));
    QCOMPARE(f.check(list, QStringLiteral("Sound on air"))->result, QStringLiteral("Silence on air."));
    // The main window's lines come after the sound, before the logs.
    QCOMPARE(list[list.size() - 2].name, QStringLiteral("Scenes"));
    QCOMPARE(list.last().name, QStringLiteral("Errors in the logs"));
}

void TestDiagnosticsWindow::automaticRunAnnounces()
{
    Fixture f;
    QTemporaryDir folder;
    f.w->recordingFolder = [&folder] { return folder.path(); };
    f.w->setVolumeLookup([](const QString &) { return VolumeInfo{true, QStringLiteral("/"), 400 * kGiB, 900 * kGiB}; });
    SystemSample sample;
    sample.adapters = 1;
    f.w->updateSystemTiles(sample);
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    f.w->runChecks(true); // warnings and not-measured lines only
    QCOMPARE(alerted.size(), 0);
    QCOMPARE(entriesOfArea(QStringLiteral("diagnostics")).last().level, LogLevel::Info);
    QVERIFY(entriesOfArea(QStringLiteral("diagnostics")).last().text.startsWith(QStringLiteral("Automatic check. ")));

    f.w->recordingFolder = [] { return QString(); };
    f.w->runChecks(true);
    QCOMPARE(alerted.size(), 1);
    QCOMPARE(alerted.first().at(0).toString(),
             QStringLiteral("The studio check found problems: Recording folder. See Monitoring > Diagnostics."));
}

void TestDiagnosticsWindow::unwritableFolder()
{
    Fixture f;
    QTemporaryDir own;
    // Root writes into any folder of a disk, but not into the kernel's.
    const QString folder = geteuid() == 0 ? QStringLiteral("/proc") : own.path();
    if (geteuid() != 0)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    f.w->recordingFolder = [folder] { return folder; };
    const QList<DiagnosticsWindow::Check> list = f.w->runChecks(false);
    QCOMPARE(list[0].state, int(DiagnosticsWindow::Problem));
    QCOMPARE(list[0].result, QStringLiteral("%1 cannot be written to.").arg(folder));
    QCOMPARE(list[0].advice,
             QStringLiteral("Choose another folder in Record settings, or give this one permission to write."));
    if (geteuid() != 0)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    f.w->recordingFolder = [&own] { return own.filePath(QStringLiteral("later")); };
    const QList<DiagnosticsWindow::Check> later = f.w->runChecks(false);
    QCOMPARE(later[0].state, int(DiagnosticsWindow::Warning));
    QCOMPARE(later[1].name, QStringLiteral("Processor")); // no space line for a folder not made yet
}

void TestDiagnosticsWindow::diskThatTakesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("advice");
    const int readOnly = testsupport::SmallDisk::ReadOnly;
    const int full = testsupport::SmallDisk::Fills;
    QTest::newRow("read-only, en") << readOnly << "en"
                                   << "The disk is read-only: choose a folder on another disk in Record settings.";
    QTest::newRow("read-only, ru") << readOnly << "ru"
                                   << "Диск доступен только для чтения: выберите папку на другом диске в настройках "
                                      "записи.";
    QTest::newRow("read-only, hy") << readOnly << "hy"
                                   << "Սկավառակը միայն կարդալու համար է. ընտրեք այլ սկավառակի թղթապանակ տեսագրման "
                                      "կարգավորումներում։";
    QTest::newRow("full, en") << full << "en"
                              << "The disk is full: free some space on it, or choose a folder on another disk in "
                                 "Record settings.";
    QTest::newRow("full, ru") << full << "ru"
                              << "Диск заполнен: освободите на нём место или выберите папку на другом диске в "
                                 "настройках записи.";
    QTest::newRow("full, hy") << full << "hy"
                              << "Սկավառակը լցված է. ազատեք դրա վրա տեղ կամ ընտրեք այլ սկավառակի թղթապանակ "
                                 "տեսագրման կարգավորումներում։";
}

// A recording folder on a disk of its own that takes no byte: no permission
// would help, so the check says what would.
void TestDiagnosticsWindow::diskThatTakesNothing()
{
    QFETCH(int, kind);
    QFETCH(QString, language);
    QFETCH(QString, advice);
    testsupport::SmallDisk disk{testsupport::SmallDisk::Kind(kind)};
    if (!disk.why().isEmpty())
        QSKIP(qPrintable(disk.why()));
    if (!disk.mounted())
        QSKIP("a disk of its own needs a mount, which is refused here");
    if (kind == testsupport::SmallDisk::Fills) {
        QFile filler(QDir(disk.path()).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        for (int i = 0; i < 64 && filler.write(block) == block.size(); ++i) {
        }
        QCOMPARE(filler.error(), QFileDevice::ResourceError); // the disk is full now
    }
    Translator catalogue;
    if (language != QLatin1String("en")) {
        QVERIFY(catalogue.load(language, QStringLiteral("studio")));
        QCoreApplication::installTranslator(&catalogue);
    }
    Fixture f;
    f.w->recordingFolder = [&disk] { return disk.path(); };
    const QList<DiagnosticsWindow::Check> list = f.w->runChecks(false);
    QCoreApplication::removeTranslator(&catalogue);
    QCOMPARE(list[0].state, int(DiagnosticsWindow::Problem));
    QCOMPARE(list[0].advice, advice);
    QVERIFY(!QFile::exists(QDir(disk.path()).filePath(QStringLiteral(".jorv-write-test"))));
}

// A link planted at the write test's name in the recording folder is never
// written through, and a test file left by an earlier check is no fault.
void TestDiagnosticsWindow::writeTestFollowsNoLink()
{
    QTemporaryDir own;
    const QString folder = own.filePath(QStringLiteral("recordings"));
    QVERIFY(QDir().mkpath(folder));
    const QString probe = QDir(folder).filePath(QStringLiteral(".jorv-write-test"));
    const QString target = own.filePath(QStringLiteral("precious.txt"));
    QFile precious(target);
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    QVERIFY(QFile::link(target, probe));
    Fixture f;
    f.w->recordingFolder = [folder] { return folder; };
    QCOMPARE(f.w->runChecks(false).first().state, int(DiagnosticsWindow::Problem));
    QVERIFY(precious.open(QIODevice::ReadOnly));
    QCOMPARE(precious.readAll(), QByteArray("keep me"));
    precious.close();
    QVERIFY(QFileInfo(probe).isSymLink()); // left for the user to see

    QVERIFY(QFile::remove(probe));
    QFile left(probe);
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.close();
    QCOMPARE(f.w->runChecks(false).first().state, int(DiagnosticsWindow::Ok));
    QVERIFY(!QFile::exists(probe));
}

void TestDiagnosticsWindow::errorReport()
{
    Fixture f;
    for (int i = 1; i <= 1000; ++i)
        EventLog::instance()->addEvent(LogLevel::Info, QStringLiteral("report"), QStringLiteral("entry %1").arg(i));
    f.w->addAlert(3, QStringLiteral("The broadcast failed: timeout"), {});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    QVERIFY(f.w->writeErrorReport(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QLatin1Char('\n'));
    QVERIFY(lines[0].startsWith(QStringLiteral("JORV Tremola ")));
    QVERIFY(lines[0].endsWith(QStringLiteral(" - error report")));
    QVERIFY(lines[2].startsWith(QStringLiteral("Made: ")));
    QCOMPARE(lines[4], QStringLiteral("== Computer =="));
    QVERIFY(lines[5].startsWith(QStringLiteral("System: ")));
    QVERIFY(lines.contains(QStringLiteral("Network:  link -1 Mbps, up -1 Mbps, down -1 Mbps")));
    QVERIFY(lines.contains(QStringLiteral("Disks: write -1 MB/s, busy -1 %")));
    QVERIFY(lines.contains(QStringLiteral("Temperature: computer -1 C, graphics -1 C")));
    QVERIFY(lines.contains(QStringLiteral("Encoder:    on air: no, 0 / 0 kbps, 0 fps, dropped 0 of 0")));
    QVERIFY(lines.contains(QStringLiteral("[ -- ] Processor: Not measured yet.")));
    QVERIFY(lines.contains(QStringLiteral("[FAIL] Recording folder: No folder is chosen. -> Choose one in Record settings.")));
    QVERIFY(lines.contains(QStringLiteral("[ OK ] Sound on air: Normal.")));
    const int alerts = int(lines.indexOf(QStringLiteral("== Alerts ==")));
    QVERIFY(lines[alerts + 1].endsWith(QStringLiteral("  Broadcast failure: The broadcast failed: timeout")));
    const int events = int(lines.indexOf(QStringLiteral("== Event log (last 400) ==")));
    const int system = int(lines.indexOf(QStringLiteral("== System log (last 400) ==")));
    QVERIFY(events > alerts && system > events);
    QCOMPARE(system - events - 2, 400);
    const QList<EventLog::Entry> all = EventLog::instance()->eventEntries();
    QCOMPARE(lines[system - 2], EventLog::formatLine(all[all.size() - 2])); // the report's own line follows it
    QCOMPARE(entriesOfArea(QStringLiteral("diagnostics")).last().text,
             QStringLiteral("Error report saved: %1").arg(QDir::toNativeSeparators(path)));
    QVERIFY(!f.w->writeErrorReport(dir.filePath(QStringLiteral("no/such/report.txt"))));
}

void TestDiagnosticsWindow::logs()
{
    Fixture f;
    QCoreApplication::processEvents();
    QTableWidget *t = table(*f.w, "logTable");
    auto *choice = f.w->findChild<QComboBox *>(QStringLiteral("logChoice"));
    auto *level = f.w->findChild<QComboBox *>(QStringLiteral("logLevel"));
    auto *find = f.w->findChild<QLineEdit *>(QStringLiteral("logFind"));
    find->setText(QStringLiteral("FLOOD"));
    for (int i = 0; i < 5001; ++i)
        EventLog::instance()->addEvent(LogLevel::Info, QStringLiteral("flood"), QStringLiteral("line %1").arg(i));
    QCoreApplication::processEvents();
    QCOMPARE(t->rowCount(), 5000);
    QCOMPARE(cellText(t, 0, 3), QStringLiteral("line 5000"));
    QCOMPARE(cellText(t, 0, 1), QStringLiteral("Info"));

    level->setCurrentIndex(1); // warnings and errors
    QCOMPARE(t->rowCount(), 0);
    EventLog::instance()->addEvent(LogLevel::Info, QStringLiteral("flood"), QStringLiteral("info meanwhile"));
    EventLog::instance()->addEvent(LogLevel::Error, QStringLiteral("flood"), QStringLiteral("broke"));
    QCoreApplication::processEvents();
    QCOMPARE(t->rowCount(), 1);
    QCOMPARE(cellText(t, 0, 1), QStringLiteral("Error"));
    find->setText(QStringLiteral("   "));
    QVERIFY(t->rowCount() >= 1);

    choice->setCurrentIndex(1); // the system log
    level->setCurrentIndex(0);
    find->setText(QStringLiteral("flood"));
    QCOMPARE(t->rowCount(), 0);
    EventLog::instance()->addSystem(LogLevel::Warning, QStringLiteral("qt"), QStringLiteral("flood of the system"));
    EventLog::instance()->addEvent(LogLevel::Error, QStringLiteral("flood"), QStringLiteral("event while system"));
    QCoreApplication::processEvents();
    QCOMPARE(t->rowCount(), 1);
    QCOMPARE(cellText(t, 0, 3), QStringLiteral("flood of the system"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    level->setCurrentIndex(2);
    QVERIFY(f.w->saveLog(path, false)); // the filters do not apply
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith('\n'));
    QCOMPARE(bytes.count('\n'), EventLog::instance()->eventEntries().size());
    QVERIFY(!f.w->saveLog(dir.filePath(QStringLiteral("no/such/log.txt")), true));
}

void TestDiagnosticsWindow::inputSignals()
{
    Fixture f;
    qint64 camAge = 2000;
    qint64 netAge = -1;
    QList<DiagnosticsWindow::InputSignal> list;
    f.w->inputs = [] {
        return QList<DiagnosticsWindow::Input>{{QStringLiteral("camera:cam1"), QStringLiteral("Cam A"), true, false},
                                               {QStringLiteral("network:srt"), QString(), false, true}};
    };
    f.w->inputSignals = [&] {
        DiagnosticsWindow::InputSignal cam;
        cam.id = QStringLiteral("camera:cam1");
        cam.msSinceLastPicture = camAge;
        cam.frames = 25;
        DiagnosticsWindow::InputSignal net;
        net.id = QStringLiteral("network:srt");
        net.msSinceLastPicture = netAge;
        DiagnosticsWindow::InputSignal screen;
        screen.id = QStringLiteral("screen:1");
        screen.msSinceLastPicture = -1;
        return QList<DiagnosticsWindow::InputSignal>{cam, net, screen};
    };
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    QTableWidget *t = table(*f.w, "inputSignals");
    f.w->updateInputSignals();
    QCOMPARE(alerted.size(), 0); // 2000 ms is not lost
    QCOMPARE(cellText(t, 0, 2), QStringLiteral("● picture"));
    QCOMPARE(cellText(t, 0, 4), QStringLiteral("2 s ago"));
    QCOMPARE(cellText(t, 1, 0), QStringLiteral("srt"));
    QCOMPARE(cellText(t, 1, 1), QStringLiteral("Preview"));
    QCOMPARE(cellText(t, 1, 2), QStringLiteral("● waiting"));
    QCOMPARE(cellText(t, 2, 1), QStringLiteral("ready"));

    camAge = 2001;
    f.w->updateInputSignals();
    QCOMPARE(alerted.size(), 1);
    QCOMPARE(alerted.last().at(0).toString(), QStringLiteral("Signal lost: No signal from Cam A (Program)."));
    QCOMPARE(cellText(t, 0, 2), QStringLiteral("● NO SIGNAL"));
    f.w->updateInputSignals();
    QCOMPARE(alerted.size(), 1); // once per loss

    f.clock->advance(5000); // the network input waited the limit plus 3 s
    f.w->updateInputSignals();
    QCOMPARE(alerted.size(), 1);
    f.clock->advance(1);
    f.w->updateInputSignals();
    QCOMPARE(alerted.size(), 2);
    QCOMPARE(alerted.last().at(0).toString(), QStringLiteral("Signal lost: No signal from srt (Preview)."));
    const QList<DiagnosticsWindow::Check> checks = f.w->runChecks(false);
    QCOMPARE(f.check(checks, QStringLiteral("Input signals"))->result, QStringLiteral("No signal from: Cam A, srt."));
    f.clock->advance(10000);
    f.w->updateInputSignals();
    QCOMPARE(cellText(t, 2, 2), QStringLiteral("● waiting")); // a screen is never lost

    camAge = 500;
    f.w->updateInputSignals();
    QCOMPARE(cellText(t, 0, 2), QStringLiteral("● picture"));
    QCOMPARE(cellText(t, 0, 4), QStringLiteral("now"));
    QCOMPARE(entriesOfArea(QStringLiteral("input")).last().text, QStringLiteral("The signal of Cam A is back."));

    f.w->inputSignals = [] { return QList<DiagnosticsWindow::InputSignal>{}; };
    f.w->updateInputSignals();
    QCOMPARE(t->rowCount(), 1);
    QCOMPARE(t->columnSpan(0, 0), 5);
}

void TestDiagnosticsWindow::lossesTold_data()
{
    // steps: one pass each, "advance:age" in ms (the age of the input's last
    // picture, or of its last sound for a sound input, as the hub tells it;
    // "-" for none yet); a pass 1000 ms after the one before is on time.
    // heard: what the log gains at each pass, "L" the loss, "B" the return,
    // "." nothing. The limit is 2 s, 5 s for a first picture.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<bool>("ruleOn");
    const QString minute = QStringList(60, QStringLiteral("1000:100")).join(QLatin1Char(' '));
    const struct
    {
        const char *name;
        QString steps, heard;
        bool ruleOn;
    } cases[] = {
        {"loss then back", QStringLiteral("0:500 1000:1500 1000:2500 1000:3500 1000:100"), QStringLiteral("..L.B"),
         true},
        {"a late turn after a stall", QStringLiteral("0:300 1000:300 11000:11000 1000:50 1000:40"),
         QStringLiteral("....."), true},
        {"pictures back before the late turn", QStringLiteral("0:300 11000:20 1000:40"), QStringLiteral("..."), true},
        {"a real loss during a stall", QStringLiteral("0:300 11000:11300 1000:12300 1000:13300 1000:14300 1000:100"),
         QStringLiteral("..L..B"), true},
        {"two stalls in one silence", QStringLiteral("0:0 11000:11000 11000:22000 1000:50"), QStringLiteral("...."),
         true},
        {"a waiting input through a stall", QStringLiteral("0:- 1000:- 11000:- 1000:- 1000:- 1000:- 1000:- 1000:100"),
         QStringLiteral("......LB"), true},
        // The second loss is within the alert's minute: told by no line, its end by none either.
        {"lost again within a minute",
         QStringLiteral("0:100 1000:2500 1000:100 1000:2500 1000:100 ") + minute + QStringLiteral(" 1000:2500 1000:100"),
         QStringLiteral(".LB..") + QString(60, QLatin1Char('.')) + QStringLiteral("LB"), true},
        {"lost while the rule is off", QStringLiteral("0:100 1000:2500 1000:3500 1000:100"), QStringLiteral("...."),
         false},
    };
    const struct
    {
        const char *kind, *id;
    } inputs[] = {{"camera", "camera:cam1"},
                  {"guest", "network:guest:1"},
                  {"network stream", "network:srt://127.0.0.1:9000?mode=listener"},
                  {"sound input", "network:udp://127.0.0.1:5004"}};
    for (const auto &c : cases)
        for (const auto &i : inputs)
            QTest::addRow("%s, %s", i.kind, c.name) << QString::fromLatin1(i.id) << c.steps << c.heard << c.ruleOn;
}

void TestDiagnosticsWindow::lossesTold()
{
    QFETCH(QString, id);
    QFETCH(QString, steps);
    QFETCH(QString, heard);
    QFETCH(bool, ruleOn);
    const bool soundOnly = id.startsWith(QLatin1String("network:udp"));
    Fixture f;
    // A pass is late on the clock the test moves.
    f.w->setTurnClock(f.clock);
    f.w->findChild<QCheckBox *>(QStringLiteral("alert:signal"))->setChecked(ruleOn);
    qint64 age = -1;
    // A name of the row's own: the log is shared by every row, and keeps its newest lines alone.
    const QString name = QStringLiteral("Far side %1").arg(QString::fromLatin1(QTest::currentDataTag()));
    f.w->inputs = [&] { return QList<DiagnosticsWindow::Input>{{id, name, true, false}}; };
    f.w->inputSignals = [&] {
        DiagnosticsWindow::InputSignal s;
        s.id = id;
        s.msSinceLastPicture = age;
        s.frames = age < 0 ? 0 : 25;
        if (soundOnly)
            s.sound = QStringLiteral("aac, 48000 Hz, stereo");
        else
            s.size = QSize(320, 180);
        return QList<DiagnosticsWindow::InputSignal>{s};
    };
    QString told;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        f.clock->advance(step.section(QLatin1Char(':'), 0, 0).toLongLong());
        const QString ageText = step.section(QLatin1Char(':'), 1);
        age = ageText == QLatin1String("-") ? -1 : ageText.toLongLong();
        const auto count = [](const QString &text) {
            const QList<EventLog::Entry> entries = EventLog::instance()->eventEntries();
            return std::count_if(entries.cbegin(), entries.cend(), [&](const EventLog::Entry &e) { return e.text == text; });
        };
        const QString loss = QStringLiteral("Signal lost: No signal from %1 (Program).").arg(name);
        const QString back = QStringLiteral("The signal of %1 is back.").arg(name);
        const auto losses = count(loss);
        const auto backs = count(back);
        f.w->updateInputSignals();
        told += QString(count(loss) - losses, QLatin1Char('L')) + QString(count(back) - backs, QLatin1Char('B'));
        if (count(loss) == losses && count(back) == backs)
            told += QLatin1Char('.');
    }
    QCOMPARE(told, heard);
}

void TestDiagnosticsWindow::inputsNamedWithoutSecrets_data()
{
    QTest::addColumn<QString>("captureId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("named rtmp receiver") << "network:rtmp://0.0.0.0:1935/live/Kq7Zp2Lx9Wm4Rt8B"
                                         << "Phone camera"
                                         << "Phone camera";
    QTest::newRow("unnamed srt receiver")
        << "network:srt://0.0.0.0:9001?mode=listener&passphrase=Hq8sLw2Zr5Tn1Vb7&pbkeylen=16"
        << ""
        << "srt://0.0.0.0:9001?mode=listener&passphrase=****&pbkeylen=16";
    QTest::newRow("unnamed camera with a password") << "network:rtsp://admin:hunter2@10.0.0.9/s"
                                                    << ""
                                                    << "rtsp://admin:****@10.0.0.9/s";
}

void TestDiagnosticsWindow::inputsNamedWithoutSecrets()
{
    QFETCH(QString, captureId);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    Fixture f;
    qint64 age = -1;
    // Panels list inputs by their public ids; the signals come by capture id.
    f.w->inputs = [&] { return QList<DiagnosticsWindow::Input>{{publicCaptureId(captureId), name, true, false}}; };
    f.w->inputSignals = [&] {
        DiagnosticsWindow::InputSignal s;
        s.id = captureId;
        s.msSinceLastPicture = age;
        s.frames = age < 0 ? 0 : 25;
        return QList<DiagnosticsWindow::InputSignal>{s};
    };
    QSignalSpy alerted(f.w.get(), &DiagnosticsWindow::alerted);
    f.w->updateInputSignals();
    f.clock->advance(60000);
    f.w->updateInputSignals();
    QCOMPARE(alerted.size(), 1);
    QCOMPARE(alerted.last().at(0).toString(), QStringLiteral("Signal lost: No signal from %1 (Program).").arg(shown));
    QCOMPARE(cellText(table(*f.w, "inputSignals"), 0, 0), shown);
    age = 100;
    f.w->updateInputSignals();
    QCOMPARE(entriesOfArea(QStringLiteral("input")).last().text,
             QStringLiteral("The signal of %1 is back.").arg(shown));
    const QString report = f.data.filePath(QStringLiteral("report.txt"));
    QVERIFY(f.w->writeErrorReport(report));
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.contains(shown.toUtf8()));
    for (const char *secret : {"Kq7Zp2Lx9Wm4Rt8B", "Hq8sLw2Zr5Tn1Vb7", "hunter2"})
        QVERIFY2(!written.contains(secret), secret);
}

void TestDiagnosticsWindow::peakMeter()
{
    Fixture f;
    auto *meter = f.w->findChild<PeakMeter *>();
    QVERIFY(meter);
    f.w->addSoundLevel(0.0F);
    QCOMPARE(meter->current(), -100.0);
    f.w->addSoundLevel(0.5011872F); // -6 dBFS
    meter->decay();
    QVERIFY(std::abs(meter->shown() + 6.0) < 1e-3);
    for (int tick = 1; tick <= 40; ++tick) { // two seconds of silence
        f.clock->advance(50);
        meter->decay();
        QVERIFY(std::abs(meter->shown() - (-6.0 - 1.2 * tick)) < 1e-3);
        QCOMPARE(meter->readout(), QStringLiteral("-6.0 dB"));
    }
    f.clock->advance(50);
    meter->decay();
    QCOMPARE(meter->hold(), meter->shown()); // then the read-out follows the bar
    f.w->addSoundLevel(1.0F);
    QCOMPARE(meter->readout(), QStringLiteral("0.0 dB"));
}

// The second's sample runs on the pool and reaches the tiles; a window that
// goes while its sample is being taken waits for it before the sampler goes.
void TestDiagnosticsWindow::sampleJob()
{
    DiagnosticsWindow w(nullptr, QString());
    w.second();
    QTRY_COMPARE(tile(w, QStringLiteral("NETWORK UPLOAD"))->history().size(), qsizetype(1));
    for (int i = 0; i < 20; ++i) {
        auto gone = std::make_unique<DiagnosticsWindow>(nullptr, QString());
        gone->second();
        gone.reset();
    }
}

QTEST_MAIN(TestDiagnosticsWindow)
#include "tst_diagnosticswindow.moc"
