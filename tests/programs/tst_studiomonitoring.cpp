// The studio program's monitoring windows driven by its timed window commands:
// an alert raised twice within a minute is listed once, a check by hand of a
// recording folder that refuses a file leads the error report, the report
// names the computer and holds the alert in its log, the statistics history
// is written as a table, and a fed test signal shows on the sound page.
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace {

QStringList readLines(const QString &path, QByteArray *head = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray bytes = f.readAll();
    if (head)
        *head = bytes.left(3);
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'));
}

// The lines of `lines` from the one after `heading` to the next empty one.
QStringList section(const QStringList &lines, const QString &heading)
{
    QStringList out;
    for (qsizetype i = lines.indexOf(heading) + 1; i > 0 && i < lines.size() && !lines[i].isEmpty(); ++i)
        out << lines[i];
    return out;
}

} // namespace

class TestStudioMonitoring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void errorReportLines_data();
    void errorReportLines();
    void alertListedOnceAndLogged();
    void statisticsTable();
    void soundPageShowsTheFedSignal();

private:
    testsupport::TempDataDir m_home;
    QString m_folder;
    QStringList m_report;
    QStringList m_csv;
    QByteArray m_reportHead;
    QByteArray m_csvHead;
};

void TestStudioMonitoring::initTestCase()
{
    // Root writes anywhere but into /proc, which exists and takes no new file.
    m_folder = geteuid() == 0 ? QStringLiteral("/proc") : m_home.subdir(QStringLiteral("locked"));
    if (geteuid() != 0)
        QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString report = m_home.filePath(QStringLiteral("error report.txt"));
    const QString csv = m_home.filePath(QStringLiteral("stats.csv"));
    const QStringList commands{
        QStringLiteral("recfolder=") + m_folder + QStringLiteral("@300"),
        QStringLiteral("diagalert=7,Busy, very busy@400"),
        QStringLiteral("diagalert=7,Busy, very busy@500"),
        QStringLiteral("diagrun@600"),
        QStringLiteral("diagpic=5,") + m_home.filePath(QStringLiteral("before.png")) + QStringLiteral("@700"),
        QStringLiteral("soundfeed=10@1500"),
        QStringLiteral("diagpic=5,") + m_home.filePath(QStringLiteral("after.png")) + QStringLiteral("@1600"),
        QStringLiteral("diagreport=") + report + QStringLiteral("@2500"),
        QStringLiteral("statsreport=") + csv + QStringLiteral("@4500"),
        QStringLiteral("quit@5000"),
    };
    const auto run =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--ui-test"), commands.join(QLatin1Char(';'))}, m_home, 90000);
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(run.code).arg(run.err)));
    m_report = readLines(report, &m_reportHead);
    m_csv = readLines(csv, &m_csvHead);
    QVERIFY2(!m_report.isEmpty(), "no error report");
}

void TestStudioMonitoring::cleanupTestCase()
{
    if (geteuid() != 0)
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestStudioMonitoring::errorReportLines_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("title") << R"(^JORV Tremola .+ - error report$)";
    QTest::newRow("made") << R"(^Made: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)";
    QTest::newRow("computer") << R"(^== Computer ==$)";
    QTest::newRow("system") << R"(^System: .+ \(.+, .+\)$)";
    QTest::newRow("qt") << R"(^Qt: 6\.)";
    QTest::newRow("processor") << R"(^Processor: -?\d+ %   Graphics: -?\d+ %   Memory: -?\d+ / -?\d+ MB$)";
    QTest::newRow("network") << R"(^Network: .* link -?[\d.]+ Mbps, up -?[\d.e+-]+ Mbps, down -?[\d.e+-]+ Mbps$)";
    QTest::newRow("disks") << R"(^Disks: write -?[\d.e+-]+ MB/s, busy -?[\d.e+-]+ %$)";
    QTest::newRow("temperature") << R"(^Temperature: computer -?[\d.]+ C, graphics -?[\d.]+ C$)";
    QTest::newRow("encoder off air") << R"(^Encoder:    on air: no, 0 / 0 kbps, 0 fps, dropped 0 of 0$)";
    QTest::newRow("upload not measured off air") << R"(^\[ -- \] Upload while on air: Measured while on air\.$)";
    QTest::newRow("sound on air") << R"(^\[ OK \] Sound on air: Normal\.$)";
    QTest::newRow("alerts heading") << R"(^== Alerts ==$)";
    QTest::newRow("event log heading") << R"(^== Event log \(last 400\) ==$)";
    QTest::newRow("system log heading") << R"(^== System log \(last 400\) ==$)";
    QTest::newRow("the check before the report") << R"(diagnostics\s+Check by hand\. \d+ checks: \d+ good, )";
}

void TestStudioMonitoring::errorReportLines()
{
    QFETCH(QString, pattern);
    const QRegularExpression re(pattern);
    QVERIFY2(!m_report.filter(re).isEmpty(), qPrintable(pattern + QLatin1Char('\n') + m_report.mid(0, 40).join('\n')));
}

void TestStudioMonitoring::alertListedOnceAndLogged()
{
    QCOMPARE(m_reportHead, QByteArray("\xEF\xBB\xBF"));
    // The first check is the recording folder, and it says why it fails.
    const QStringList checks = section(m_report, QStringLiteral("== Checks =="));
    QVERIFY(!checks.isEmpty());
    QCOMPARE(checks.first(),
             QStringLiteral("[FAIL] Recording folder: %1 cannot be written to. -> Choose another folder "
                            "in Record settings, or give this one permission to write.")
                 .arg(QDir::toNativeSeparators(m_folder)));

    // The second alert of the same kind and key came within the repeat window.
    // The folder's own disk may raise an alert of its own; this kind came from the commands alone.
    const QStringList alerts =
        section(m_report, QStringLiteral("== Alerts ==")).filter(QStringLiteral("Processor overloaded"));
    QVERIFY2(alerts.size() == 1, qPrintable(alerts.join('\n')));
    QVERIFY2(QRegularExpression(
                 QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Processor overloaded: Busy, very busy$)"))
                 .match(alerts.first())
                 .hasMatch(),
             qPrintable(alerts.first()));
    const QStringList events = section(m_report, QStringLiteral("== Event log (last 400) =="));
    QCOMPARE(events
                 .filter(
                     QRegularExpression(QStringLiteral(R"(WARNING\s+alert\s+Processor overloaded: Busy, very busy$)")))
                 .size(),
             1);
    // Two checks by hand: the command's and the report's own; a problem logs them as warnings.
    QCOMPARE(events.filter(QRegularExpression(QStringLiteral(R"(WARNING\s+diagnostics\s+Check by hand\. )"))).size(),
             2);
}

void TestStudioMonitoring::statisticsTable()
{
    QCOMPARE(m_csvHead, QByteArray("\xEF\xBB\xBF"));
    QVERIFY2(m_csv.size() >= 3, qPrintable(m_csv.join('\n')));
    QCOMPARE(m_csv[0],
             QStringLiteral("Time;Processor %;Graphics %;Memory MB;Bitrate kbps;Frames per second;"
                            "Dropped;Sound peak dB"));
    // Off air: the broadcast's cells stay empty; a row a second.
    const QRegularExpression row(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d;[\d.]*;[\d.]*;[\d.]*;;;;-?[\d.]*$)"));
    for (qsizetype i = 1; i < m_csv.size() - 1; ++i)
        QVERIFY2(row.match(m_csv[i]).hasMatch(), qPrintable(m_csv[i]));
    QCOMPARE(m_csv.last(), QString());
}

void TestStudioMonitoring::soundPageShowsTheFedSignal()
{
    const QImage before(m_home.filePath(QStringLiteral("before.png")));
    const QImage after(m_home.filePath(QStringLiteral("after.png")));
    QVERIFY(!before.isNull());
    QVERIFY(!after.isNull());
    QCOMPARE(after.size(), before.size());
    // Ten seconds of tone fill the readouts, the meters and the faults table.
    QVERIFY(after != before);
}

QTEST_MAIN(TestStudioMonitoring)
#include "tst_studiomonitoring.moc"
