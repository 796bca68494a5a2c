// The studio check and the error report of the diagnostics window.

#include "common/redaction.h"
#include "common/unittexts.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/monitorcolors.h"

#include "studio/app/studiooptions.h"
#include "studio/diagnostics/reportfile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkInformation>
#include <QScreen>
#include <QSysInfo>
#include <QTableWidget>
#include <QTextStream>

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double kGiB = 1073741824.0;
constexpr int kDefaultKbps = 15000;
// Floor under the rate that the recordingKbps hook gives. The hours left are found by dividing by
// the rate, so an answer of 0 becomes 1000 instead of a division by zero.
constexpr int kLeastKbps = 1000;
constexpr int kReportLogLines = 400;
// A fixed name, so a probe left behind by an earlier check is met again and removed by the next
// one; changing names would let such files pile up in the recording folder.
const char kProbeName[] = ".jorv-write-test";

QColor stateColor(int state)
{
    switch (state) {
    case DiagnosticsWindow::Ok:
        return monitorcolors::good;
    case DiagnosticsWindow::Warning:
        return monitorcolors::warning;
    case DiagnosticsWindow::Problem:
        return monitorcolors::problem;
    default:
        return monitorcolors::notMeasured;
    }
}

// The state is used as the index, so the tags must stand in the numeric order of the states, with
// NotMeasured last. The clamp keeps an unknown number inside the array: 7 gives the last tag.
QString stateTag(int state)
{
    static const QString tags[] = {QStringLiteral("[ OK ] "), QStringLiteral("[WARN] "), QStringLiteral("[FAIL] "),
                                   QStringLiteral("[ -- ] ")};
    return tags[std::clamp(state, 0, 3)];
}

// ok below the first bound, warning below the second, else problem.
int byBounds(double value, double warnFrom, double failFrom)
{
    // A value on a bound already belongs to the worse side: with bounds 70 and 90, 69.9 is Ok, 70
    // is Warning and 90 is Problem.
    return value < warnFrom ? DiagnosticsWindow::Ok
        : value < failFrom  ? DiagnosticsWindow::Warning
                            : DiagnosticsWindow::Problem;
}

// Maps Qt's answer to the three that the network check knows. Local and Site count as Offline
// because they reach no further than the machine or its own network. Where no backend can be
// loaded the answer is Unknown, and runChecks then says nothing about the internet.
DiagnosticsWindow::Reachability systemReachability()
{
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return DiagnosticsWindow::Reachability::Unknown;
    switch (QNetworkInformation::instance()->reachability()) {
    case QNetworkInformation::Reachability::Online:
        return DiagnosticsWindow::Reachability::Online;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return DiagnosticsWindow::Reachability::Offline;
    default:
        return DiagnosticsWindow::Reachability::Unknown;
    }
}

// Writes and removes one byte: 0 when the byte went in, else the system's
// reason. Unbuffered, so a full disk refuses the byte here rather than at
// a close nobody reads.
int writeFailureIn(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QLatin1String(kProbeName)));
    // Made new (O_EXCL follows no link): whatever stands at the name is never written through.
    const auto make = [&] { return ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); };
    int fd = make();
    struct stat left = {};
    // A probe left by a check that ended before removing it; a link or anything else stays.
    if (fd < 0 && errno == EEXIST && ::lstat(probe.constData(), &left) == 0 && S_ISREG(left.st_mode)
        && ::unlink(probe.constData()) == 0)
        fd = make();
    if (fd < 0)
        return errno;
    // The unlink further down may change errno, so the reason is kept in a variable before it. The
    // failure of the write counts first; one at close is taken when the write itself succeeded,
    // since some file systems report a full disk or quota only then.
    int failure = ::write(fd, "x", 1) == 1 ? 0 : errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    ::unlink(probe.constData());
    return failure;
}

// What to do about a recording folder that takes no byte, by why.
QString writeAdvice(int failure)
{
    switch (failure) {
    case EROFS:
        // No permission would let anyone write there.
        return DiagnosticsWindow::tr("The disk is read-only: choose a folder on another disk in Record settings.");
    case ENOSPC:
    case EDQUOT:
        return DiagnosticsWindow::tr(
            "The disk is full: free some space on it, or choose a folder on another disk in Record settings.");
    default:
        return DiagnosticsWindow::tr("Choose another folder in Record settings, or give this one permission to write.");
    }
}

} // namespace

// Runs the checks in a fixed order, shows them in the table, logs one summary line and returns the
// list for the error report. Most figures are what the feeds and the one-second cycle stored last,
// while the folder probe, the free space and the network are asked on the spot. Hooks such as
// recordingFolder may be unset, hence the tests before the calls. With automatic set, problems are
// also announced through alerted().
QList<DiagnosticsWindow::Check> DiagnosticsWindow::runChecks(bool automatic)
{
    QList<Check> list;
    const QString folder = recordingFolder ? recordingFolder() : QString();
    const QString shown = QDir::toNativeSeparators(folder);
    const bool folderExists = !folder.isEmpty() && QFileInfo(folder).isDir();
    // The probe comes last in this chain, once an empty and a missing folder are ruled out: with
    // an empty path it would be made in the current directory. The failure code stays in scope for
    // the final else, which turns it into advice.
    if (folder.isEmpty())
        list.append({tr("Recording folder"), Problem, tr("No folder is chosen."), tr("Choose one in Record settings.")});
    else if (!folderExists)
        list.append({tr("Recording folder"), Warning, tr("%1 does not exist yet.").arg(shown),
                     tr("It is made at the first recording; check that the disk is connected.")});
    else if (const int failure = writeFailureIn(folder); failure == 0)
        list.append({tr("Recording folder"), Ok, shown, {}});
    else
        list.append({tr("Recording folder"), Problem, tr("%1 cannot be written to.").arg(shown), writeAdvice(failure)});

    if (folderExists) {
        const Volume v = volumeOf(folder);
        if (v.valid) {
            const int kbps = recordingKbps ? std::max(kLeastKbps, recordingKbps()) : kDefaultKbps;
            // Kilobits count 1000 bits and 0.125 turns bits into bytes: at 15000 kbps a second
            // takes 1,875,000 bytes, so 27,000,000,000 free bytes last 14,400 seconds, exactly the
            // 4 hours that still count as Ok.
            const double hours = double(v.available) / (kbps * 1000.0 * 0.125) / 3600.0;
            const int state = hours >= 4 ? Ok : hours >= 1 ? Warning : Problem;
            list.append({tr("Space for recording"), state,
                         tr("%1 GB free on %2: about %3 hours at %4 kbps.")
                             .arg(figureText(double(v.available) / kGiB, 1))
                             .arg(v.rootPath)
                             .arg(figureText(hours, 1))
                             .arg(kbps),
                         state == Ok ? QString() : tr("Free some space or record to another disk.")});
        }
    }

    if (m_processorHistory.isEmpty()) {
        list.append({tr("Processor"), NotMeasured, tr("Not measured yet."), {}});
    } else {
        double sum = 0;
        for (double v : std::as_const(m_processorHistory))
            sum += v;
        const double mean = sum / double(m_processorHistory.size());
        const int state = byBounds(mean, 70, 90);
        list.append({tr("Processor"), state, tr("%1 % on average over the last minute.").arg(std::lround(mean)),
                     state == Ok ? QString()
                                 : tr("Close other programs, use fewer web pages and 4K sources, or a lower quality.")});
    }
    // A negative figure means not measured. Unlike the processor, the graphics card then gets no
    // row at all, so the number of checks can differ from one computer to the next.
    if (m_graphicsPercent >= 0) {
        const int state = byBounds(m_graphicsPercent, 85, 95);
        list.append({tr("Graphics card"), state, tr("%1 % in use.").arg(std::lround(m_graphicsPercent)),
                     state == Ok ? QString() : tr("Use fewer effects and video sources at once.")});
    }
    if (m_memoryTotalMB > 0) {
        const double share = double(m_memoryUsedMB) * 100.0 / double(m_memoryTotalMB);
        const int state = byBounds(share, 85, 95);
        list.append({tr("Memory"), state,
                     tr("%1 of %2 GB in use (%3 %).")
                         .arg(figureText(double(m_memoryUsedMB) / 1024.0, 1))
                         .arg(figureText(double(m_memoryTotalMB) / 1024.0, 0))
                         .arg(std::lround(share)),
                     state == Ok ? QString() : tr("Close other programs.")});
    }
    // A sensor that does not report gives a negative value, so the larger of the two is the
    // reading that exists: -1 and 62 give 62. With both missing the result stays below 0.
    const double hottest = std::max(m_lastSample.graphicsCelsius, m_lastSample.computerCelsius);
    if (hottest < 0) {
        list.append({tr("Temperature"), NotMeasured, tr("This computer does not report its temperature."), {}});
    } else {
        const int state = byBounds(hottest, 80, 90);
        list.append({tr("Temperature"), state, tr("The hottest part is at %1 °C.").arg(std::lround(hottest)),
                     state == Ok ? QString() : tr("Check the fans and the air around the computer.")});
    }

    if (m_lastSample.adapters > 0) {
        Check c{tr("Network"), Ok,
                tr("%1, link %2 Mbps.").arg(m_lastSample.adapterName).arg(m_lastSample.linkMbps), {}};
        // When m_reachability is set, it answers in place of the system. Unknown changes neither
        // state nor text, because a missing answer does not prove a missing connection.
        const Reachability reach = m_reachability ? m_reachability() : systemReachability();
        if (reach == Reachability::Online) {
            c.result += QLatin1Char(' ') + tr("Internet is reachable.");
        } else if (reach == Reachability::Offline) {
            c.result += QLatin1Char(' ') + tr("The system reports no internet.");
            c.state = Problem;
            c.advice = tr("Check the router and the internet connection.");
        }
        list.append(c);
    } else {
        list.append({tr("Network"), Problem, tr("No network adapter is connected."),
                     tr("Connect the cable or Wi-Fi before going live.")});
    }

    // Without a target the comparison below means nothing: a rate of 0 would be at least 0.9 times
    // 0 and pass as Ok. Such a broadcast is listed as not measured instead.
    const bool onAir = isOnAir && isOnAir() && m_targetKbps > 0;
    if (onAir) {
        const int state = m_encoderKbps >= 0.9 * m_targetKbps ? Ok : m_encoderKbps >= 0.6 * m_targetKbps ? Warning : Problem;
        list.append({tr("Upload while on air"), state,
                     tr("%1 of %2 kbps reach the server.").arg(m_encoderKbps).arg(m_targetKbps),
                     state == Ok ? QString()
                                 : tr("Lower the broadcast quality in Live settings, or use a cable instead of Wi-Fi.")});
        // Dropped frames are counted apart from the frames total, so the share is taken of the
        // sum: 30 dropped beside 2970 make 30 of 3000, 1 %, which is already a Warning. A sum of 0
        // gives a share of 0 instead of a division by zero.
        const qint64 all = m_droppedTotal + m_framesTotal;
        const double share = all < 1 ? 0.0 : double(m_droppedTotal) * 100.0 / double(all);
        const int dropState = byBounds(share, 1, 5);
        list.append({tr("Dropped frames"), dropState,
                     tr("%1 dropped (%2 %).").arg(m_droppedTotal).arg(figureText(share, 2)),
                     dropState == Ok ? QString() : tr("The network or the encoder cannot keep up: lower the quality.")});
    } else {
        list.append({tr("Upload while on air"), NotMeasured, tr("Measured while on air."), {}});
    }
    if (m_encoderText.isEmpty())
        list.append({tr("Encoder"), NotMeasured, tr("Chosen when the broadcast starts."), {}});
    else
        list.append({tr("Encoder"), Ok, m_encoderText, {}});

    if (inputSignals) {
        const QHash<QString, Input> known = inputsByPublicId(inputs ? inputs() : QList<Input>());
        QStringList names;
        int lost = 0;
        for (const InputSignal &s : inputSignals()) {
            // A value above 0 in m_signalState marks an input whose loss updateInputSignals has
            // found. A negative one still waits for its first picture, and 0 means nothing is
            // noted. This row therefore agrees with the table of the Monitoring tab as of its last
            // pass.
            if (m_signalState.value(s.id, 0) <= 0)
                continue;
            ++lost;
            names.append(inputOf(known, s.id).name);
        }
        int running = 0;
        // With no input running the table holds one row whose message spans all its columns; that
        // row must not be counted as an input.
        for (int r = 0; r < m_inputTable->rowCount(); ++r)
            if (m_inputTable->columnSpan(r, 0) < m_inputTable->columnCount())
                ++running;
        if (lost > 0)
            list.append({tr("Input signals"), Problem, tr("No signal from: %1.").arg(names.join(QStringLiteral(", "))),
                         tr("Check the cable and the power of the camera, or choose it again in its source.")});
        else
            list.append({tr("Input signals"), Ok, tr("%n input(s) running, all with a picture.", nullptr, running), {}});
    }

    if (m_silentSeconds >= 10)
        list.append({tr("Sound on air"), Warning, tr("Silence on air."), tr("Check the mixer: a channel may be silenced with M.")});
    else if (m_loudSeconds >= 1)
        list.append({tr("Sound on air"), Warning, tr("The sound is too loud."), tr("Lower the loudest channel.")});
    else
        list.append({tr("Sound on air"), Ok, tr("Normal."), {}});

    if (extraChecks)
        list.append(extraChecks());

    const QDateTime now = m_clock->localNow();
    const QDateTime hourAgo = now.addSecs(-3600);
    int errors = 0;
    // Counted before this check logs its own summary. That line is a Warning at most, so it does
    // not raise the error count of the next check, while alerts of a severe kind are logged as
    // errors and do count.
    for (const auto &entries : {EventLog::instance()->eventEntries(), EventLog::instance()->systemEntries()})
        for (const EventLog::Entry &e : entries)
            if (e.level == LogLevel::Error && e.time >= hourAgo)
                ++errors;
    list.append({tr("Errors in the logs"), errors > 0 ? Warning : Ok, tr("%n error(s) in the last hour.", nullptr, errors),
                 errors > 0 ? tr("Look at the Logs page.") : QString()});

    // Set before showChecks, which prints this time in its note.
    m_lastCheck = now;
    showChecks(list);
    int problems = 0, warnings = 0, notMeasured = 0;
    QStringList problemNames;
    for (const Check &c : std::as_const(list)) {
        if (c.state == Problem) {
            ++problems;
            problemNames.append(c.name);
        } else if (c.state == Warning) {
            ++warnings;
        } else if (c.state == NotMeasured) {
            ++notMeasured;
        }
    }
    // What is left after the other three: 12 rows with 1 problem, 2 warnings and 3 not measured
    // leave 6 good. The summary does not name the rows not measured, so its figures may add up to
    // less than the number of checks.
    const int good = int(list.size()) - problems - warnings - notMeasured;
    const QString summary = (automatic ? tr("Automatic check. ") : tr("Check by hand. "))
        + tr("%1 checks: %2 good, %3 warnings, %4 problems.").arg(list.size()).arg(good).arg(warnings).arg(problems);
    logEvent(problems > 0 ? LogLevel::Warning : LogLevel::Info, QStringLiteral("diagnostics"), summary);
    if (automatic && problems > 0)
        emit alerted(tr("The studio check found problems: %1. See Monitoring > Diagnostics.")
                         .arg(problemNames.join(QStringLiteral(", "))));
    return list;
}

// Fills the table from the list and keeps it as m_checks. setItem gives an item to the table,
// which deletes the one it replaces, so repeated checks do not pile up items.
void DiagnosticsWindow::showChecks(const QList<Check> &checks)
{
    m_checks = checks;
    m_checkTable->setRowCount(int(checks.size()));
    int problems = 0, warnings = 0;
    for (int r = 0; r < checks.size(); ++r) {
        const Check &c = checks[r];
        auto *name = new QTableWidgetItem(QStringLiteral("● ") + c.name);
        name->setForeground(stateColor(c.state));
        m_checkTable->setItem(r, 0, name);
        m_checkTable->setItem(r, 1, new QTableWidgetItem(c.result));
        m_checkTable->setItem(r, 2, new QTableWidgetItem(c.advice));
        problems += c.state == Problem;
        warnings += c.state == Warning;
    }
    m_checkTable->resizeRowsToContents();
    m_checkNote->setText(tr("Checked at %1: %2 warnings, %3 problems.")
                             .arg(m_lastCheck.toString(QStringLiteral("HH:mm:ss")))
                             .arg(warnings)
                             .arg(problems));
    m_checkNote->setStyleSheet(
        QStringLiteral("color: %1;").arg(stateColor(problems > 0 ? Problem : warnings > 0 ? Warning : Ok).name()));
}

void DiagnosticsWindow::saveErrorReportAs()
{
    askWhereToSave(this, tr("Save error report"), datedFileName(tr("JORV error report %1.txt")), tr("Text (*.txt)"),
                   [this](const QString &path) { writeErrorReport(path); });
}

// Runs a fresh check by hand, then writes the computer, the checks, the alerts and the ends of
// both logs as plain text. Returns false when the file cannot be opened; the table and the event
// log then already show the new check.
bool DiagnosticsWindow::writeErrorReport(const QString &path)
{
    const QList<Check> checks = runChecks(false);
    QFile file(path);
    QTextStream out;
    if (!openReportFile(&file, &out))
        return false;
    const SystemSample &s = m_lastSample;
    out << "JORV Tremola " << studioVersion() << " - error report\n";
    out << "Made for the support desk: the studio as it was when this file was saved.\n";
    out << "Made: " << QDateTime::currentDateTime().toString(Qt::ISODate) << "\n\n";
    out << "== Computer ==\n";
    out << "System: " << QSysInfo::prettyProductName() << " (" << QSysInfo::kernelVersion() << ", "
        << QSysInfo::currentCpuArchitecture() << ")\n";
    out << "Qt: " << qVersion() << '\n';
    for (const QScreen *screen : QGuiApplication::screens())
        out << "Screen: " << screen->name() << ' ' << screen->size().width() << 'x' << screen->size().height() << " @"
            << screen->refreshRate() << " Hz\n";
    out << "Processor: " << std::lround(m_processorPercent) << " %   Graphics: " << std::lround(m_graphicsPercent)
        << " %   Memory: " << m_memoryUsedMB << " / " << m_memoryTotalMB << " MB\n";
    out << "Network: " << s.adapterName << " link " << s.linkMbps << " Mbps, up " << s.uploadMbps << " Mbps, down "
        << s.downloadMbps << " Mbps\n";
    out << "Disks: write " << s.diskWriteMBps << " MB/s, busy " << s.diskBusyPercent << " %\n";
    out << "Temperature: computer " << s.computerCelsius << " C, graphics " << s.graphicsCelsius << " C\n";
    out << "Encoder: " << m_encoderText << "   on air: " << (isOnAir && isOnAir() ? "yes" : "no") << ", "
        << m_encoderKbps << " / " << m_targetKbps << " kbps, " << m_encoderFps << " fps, dropped " << m_droppedTotal
        << " of " << m_droppedTotal + m_framesTotal << "\n\n";
    out << "== Checks ==\n";
    for (const Check &c : checks) {
        // Checks name outside addresses (a destination, a camera) as they are set.
        out << stateTag(c.state) << redactedText(c.name) << ": " << redactedText(c.result);
        if (!c.advice.isEmpty())
            out << " -> " << redactedText(c.advice);
        out << '\n';
    }
    out << "\n== Alerts ==\n";
    // No redaction here, because addAlert stored the text redacted already.
    for (const AlertEntry &a : std::as_const(m_alerts))
        out << a.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "  " << alertLabel(a.kind) << ": " << a.text
            << '\n';
    const auto section = [&out](const char *title, const QList<EventLog::Entry> &entries) {
        out << "\n== " << title << " (last 400) ==\n";
        // Starts 400 entries before the end, or at the first when there are fewer: 1000 entries
        // start at index 600, while 120 give -280, which becomes 0. That needs the signed
        // qsizetype.
        for (qsizetype i = std::max<qsizetype>(0, entries.size() - kReportLogLines); i < entries.size(); ++i)
            out << EventLog::formatLine(entries[i]) << '\n';
    };
    section("Event log", EventLog::instance()->eventEntries());
    section("System log", EventLog::instance()->systemEntries());
    // The stream holds text in its own buffer, so it is flushed while the file is still open;
    // after close() there would be nowhere to write it.
    out.flush();
    file.close();
    // Logged after the sections are written, so this line is not part of the report it speaks of.
    logEvent(LogLevel::Info, QStringLiteral("diagnostics"),
             tr("Error report saved: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}
