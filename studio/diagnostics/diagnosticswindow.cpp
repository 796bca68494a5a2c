/*
 * Builds the tabbed monitoring dialog and keeps it current from three directions: feeds that other
 * code calls, a one-second timer and the signals of the event log. Feeds mostly store figures,
 * which the timer cycle turns into tiles, table rows and alerts. The same cycle starts a system
 * sample on a pool thread, whose result returns through a future watcher to updateSystemTiles.
 * Alerts go through addAlert, which applies the rules and holds back repeats before it fills the
 * list, the log and the signals. The loss state of the inputs lives in m_signalState between
 * cycles, and the studio check reads it too.
 */
#include "studio/diagnostics/diagnosticswindow.h"
#include "common/unittexts.h"
#include "common/headertitles.h"

#include "common/look.h"
#include "common/redaction.h"
#include "common/openaddress.h"
#include "studio/diagnostics/audiosignalspage.h"
#include "studio/diagnostics/monitorcolors.h"
#include "studio/diagnostics/monitorpicture.h"
#include "studio/diagnostics/peakmeter.h"
#include "studio/diagnostics/reportfile.h"
#include "studio/diagnostics/statswindow.h"
#include "studio/diagnostics/stattile.h"
#include "studio/diagnostics/videosignalspage.h"
#include "studio/sources/sourceids.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

const QColor &kGreen = monitorcolors::good;
const QColor &kAmber = monitorcolors::warning;
const QColor &kRed = monitorcolors::problem;
const QColor &kGrey = monitorcolors::notMeasured;
const QString kDash = QStringLiteral("—");
const QString kDot = QStringLiteral("● ");
constexpr double kGiB = 1073741824.0;
constexpr float kSilentLinear = 0.00001F;
constexpr int kProcessorHistory = 60;
// The load alert averages this many of the latest values. It must not exceed kProcessorHistory, or
// the history would be cut before it is long enough and the alert would never come.
constexpr int kProcessorWindow = 10;
constexpr int kDropHistory = 10;
constexpr int kLoggedSilenceS = 15;
constexpr int kMonitorWidth = 640;
constexpr qint64 kMonitorEveryMs = 100;
constexpr qint64 kFirstPictureGraceMs = 3000;

double peakDb(float linear)
{
    // The logarithm of 0 is minus infinity, so anything up to 0.00001 is given as -100 dB. That is
    // also what the formula yields at this very level, so the scale has no jump; 1.0 gives 0 dB
    // and 0.1 gives -20 dB.
    return linear > kSilentLinear ? 20.0 * std::log10(double(linear)) : -100.0;
}

QTableWidgetItem *item(const QString &text, const QColor &color = {})
{
    auto *i = new QTableWidgetItem(text);
    if (color.isValid())
        i->setForeground(color);
    return i;
}

// Text of a cell, reusing the item that is there.
void setCell(QTableWidget *table, int row, int column, const QString &text, const QColor &color = {})
{
    QTableWidgetItem *i = table->item(row, column);
    if (!i) {
        table->setItem(row, column, item(text, color));
        return;
    }
    i->setText(text);
    // Items are reused, so without a new colour the old one has to be cleared: an empty QVariant
    // returns the cell to the table's own text colour, and a red from an earlier loss does not
    // linger.
    i->setData(Qt::ForegroundRole, color.isValid() ? QVariant(color) : QVariant());
}

void applyReadOnly(QTableWidget *t)
{
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(false);
}

constexpr QSize kWindowSize(1320, 860); // made smaller to fit a smaller screen when shown

} // namespace

QTableWidget *makeReadOnlyTable(const QStringList &headers, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    applyReadOnly(t);
    keepHeaderTitlesWhole(t->horizontalHeader());
    return t;
}

QString mbpsText(double mbps)
{
    if (mbps < 0)
        return kDash;
    return mbps >= 100 ? figureText(double(std::lround(mbps)), 0) : figureText(mbps, 1);
}

DiagnosticsWindow::DiagnosticsWindow(StatsWindow *stats, const QString &dataFolder, QWidget *parent)
    : QDialog(parent), m_stats(stats), m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("diagnosticswindow"));
    setWindowTitle(tr("Monitoring and diagnostics"));
    resize(kWindowSize);
    // Defaults first, then the saved file over them. Without a data folder nothing is loaded here
    // and saveRules writes nothing, so changed rules last as long as the window.
    m_settings = defaultAlertSettings();
    if (!m_dataFolder.isEmpty())
        loadAlertSettings(m_dataFolder + QStringLiteral("/monitoring.json"), &m_settings);
    m_sampler = openSystemCounters();

    auto *layout = new QVBoxLayout(this);
    // The pages are told apart by index elsewhere (MonitoringTab, AlertsTab), so the order of the
    // addTab calls must match those numbers. For the same reason an empty page takes the place of
    // the statistics when there are none, instead of being left out.
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildMonitoringTab(), tr("Monitoring"));
    m_tabs->addTab(m_stats ? static_cast<QWidget *>(m_stats) : new QWidget, tr("Statistics"));
    m_tabs->addTab(buildAlertsTab(), tr("Alerts"));
    m_tabs->addTab(buildLogsTab(), tr("Logs"));
    m_tabs->addTab(buildDiagnosticsTab(), tr("Diagnostics"));
    m_soundPage = new AudioSignalsPage(m_dataFolder, this);
    m_soundPage->alertHook = [this](int code, const QString &text) {
        const AlertKind kind = code == 0 ? AlertKind::Loudness : code == 1 ? AlertKind::Silence : AlertKind::Peak;
        addAlert(int(kind), text, QStringLiteral("sound"));
    };
    m_tabs->addTab(m_soundPage, tr("Sound signal"));
    m_videoPage = new VideoSignalsPage(this);
    // One above the clock, like the marks in updateInputSignals, so a time never reads as 0. The
    // lambda looks at m_clock when it is called, so a clock given later through setClock counts
    // here as well.
    m_videoPage->setNow([this] { return m_clock->steadyMillis() + 1; });
    m_videoPage->alertHook = [this](int, const QString &text, const QString &key) {
        addAlert(int(AlertKind::Picture), text, key);
    };
    m_tabs->addTab(m_videoPage, tr("Video signals"));
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == AlertsTab)
            markSeen();
    });

    // The watcher reports in the thread of the window, so the tiles are never touched from the
    // pool thread that did the sampling. A job that ended without a result is passed over, because
    // result() needs one to return.
    connect(&m_sampleJob, &QFutureWatcher<SystemSample>::finished, this, [this] {
        if (m_sampleJob.future().resultCount() > 0)
            updateSystemTiles(m_sampleJob.future().result());
    });
    EventLog *log = EventLog::instance();
    connect(log, &EventLog::eventAdded, this, [this](const EventLog::Entry &e) { addLogRow(e, false); });
    connect(log, &EventLog::systemAdded, this, [this](const EventLog::Entry &e) { addLogRow(e, true); });

    m_secondTimer = new QTimer(this);
    m_secondTimer->setInterval(1000);
    connect(m_secondTimer, &QTimer::timeout, this, &DiagnosticsWindow::second);
    m_secondTimer->start();
    QTimer::singleShot(kFirstCheckMs, this, [this] { runChecks(true); });
}

DiagnosticsWindow::~DiagnosticsWindow()
{
    waitForSample(); // the job reads the sampler, which goes with the window
}

bool DiagnosticsWindow::waitForSample()
{
    if (!m_sampleJob.isRunning())
        return false;
    m_sampleJob.waitForFinished();
    return true;
}

// A running job holds a bare pointer to the present sampler, and the assignment destroys that
// sampler. Waiting first keeps the job from reading freed memory.
void DiagnosticsWindow::setSampler(std::unique_ptr<SystemSampler> sampler)
{
    waitForSample();
    m_sampler = std::move(sampler);
}

// This clock serves the measuring of stretches in which the studio did not run; the other times
// come from m_clock. A null pointer brings back the system clock, so m_turnClock can be used
// without a test.
void DiagnosticsWindow::setTurnClock(std::shared_ptr<const StudioClock> clock)
{
    m_turnClock = clock ? std::move(clock) : StudioClock::system();
}

void DiagnosticsWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
    const auto now = [this] { return m_clock->steadyMillis(); };
    m_programMonitor->setNow(now);
    m_previewMonitor->setNow(now);
    m_peakMeter->setNow(now);
}

QWidget *DiagnosticsWindow::buildMonitoringTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setSpacing(8);
    auto *pictures = new QHBoxLayout;
    m_programMonitor = new MonitorPicture(tr("PROGRAM"), kRed, page);
    m_previewMonitor = new MonitorPicture(tr("PREVIEW"), kGreen, page);
    m_peakMeter = new PeakMeter(page);
    const auto now = [this] { return m_clock->steadyMillis(); };
    m_programMonitor->setNow(now);
    m_previewMonitor->setNow(now);
    m_peakMeter->setNow(now);
    pictures->addWidget(m_programMonitor, 1);
    pictures->addWidget(m_previewMonitor, 1);
    pictures->addWidget(m_peakMeter, 0);
    m_peakMeter->start();
    v->addLayout(pictures, 3);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    const auto tile = [&](const QString &title, const QColor &color, double scale) {
        auto *t = new StatTile(title, color, scale, page);
        t->setMinimumSize(200, 130);
        tiles->addWidget(t);
        return t;
    };
    m_uploadTile = tile(tr("NETWORK UPLOAD"), QColor(120, 190, 255), 10);
    m_diskTile = tile(tr("DISK WRITING"), QColor(200, 200, 205), 10);
    m_computerHeatTile = tile(tr("COMPUTER TEMPERATURE"), QColor(255, 170, 90), 90);
    m_graphicsHeatTile = tile(tr("GRAPHICS CARD TEMPERATURE"), QColor(255, 130, 110), 90);
    m_encoderTile = tile(tr("ENCODER"), kAmber, 30);
    v->addLayout(tiles, 2);

    auto *strip = new QHBoxLayout;
    auto *heading = new QLabel(tr("INPUT SIGNALS"), page);
    heading->setFont(uiFont(11, 600, 1.4));
    strip->addWidget(heading);
    m_networkLabel = new QLabel(page);
    m_networkLabel->setStyleSheet(QStringLiteral("color: #8c8c92;"));
    m_networkLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    strip->addWidget(m_networkLabel, 1);
    auto *multiview = new QPushButton(tr("Open the multiview"), page);
    multiview->setAutoDefault(false);
    multiview->setToolTip(tr("Every scene at once on Screen 2"));
    connect(multiview, &QPushButton::clicked, this, [this] {
        if (openMultiview)
            openMultiview();
    });
    strip->addWidget(multiview);
    v->addLayout(strip, 0);

    m_inputTable = makeReadOnlyTable({tr("Input"), tr("Where"), tr("Signal"), tr("Pictures per second"),
                                      tr("Last picture")},
                                     page);
    m_inputTable->setObjectName(QStringLiteral("inputSignals"));
    m_inputTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Columns 1 to 4 take the width of their content and the name gets the rest. The number of
    // columns is repeated in updateInputSignals, which clears cells 1 to 4 and spans 5 for its
    // message, so a new column has to be added there too.
    for (int c = 1; c < 5; ++c)
        m_inputTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    v->addWidget(m_inputTable, 2);
    return page;
}

QWidget *DiagnosticsWindow::buildAlertsTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("card"));
    auto *grid = new QGridLayout(card);
    grid->setHorizontalSpacing(16);
    // The number k is at once the alert kind, the index into the rules and both arrays of boxes,
    // and the row in the grid. A kind without a unit has no limit to set: it gets no spin box,
    // which is why the connections below test m_limitBoxes.
    for (int k = 0; k < kAlertKinds; ++k) {
        const AlertKindInfo &info = alertKinds()[k];
        auto *box = new QCheckBox(alertLabel(k), card);
        box->setObjectName(QStringLiteral("alert:%1").arg(QLatin1String(info.key)));
        box->setChecked(m_settings.rules[k].on);
        m_ruleBoxes[k] = box;
        grid->addWidget(box, k, 0);
        auto *text = new QLabel(tr(info.ruleText), card);
        text->setStyleSheet(QStringLiteral("color: #a0a0a8;"));
        grid->addWidget(text, k, 1);
        if (info.unit) {
            auto *spin = new QDoubleSpinBox(card);
            // Range and decimals go in before the value, since a QDoubleSpinBox fits a value to
            // the range and rounds it to the decimals it has at that moment.
            spin->setRange(info.minimum, info.maximum);
            spin->setSingleStep(info.step);
            spin->setDecimals(info.decimals);
            spin->setValue(m_settings.rules[k].limit);
            spin->setSuffix(QLatin1Char(' ') + tr(info.unit));
            spin->setMinimumWidth(140);
            m_limitBoxes[k] = spin;
            grid->addWidget(spin, k, 2);
        }
    }
    grid->setColumnStretch(3, 1);
    v->addWidget(card);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("On an alert:"), page));
    m_beepBox = new QCheckBox(tr("Sound a signal"), page);
    m_beepBox->setChecked(m_settings.beep);
    m_showBox = new QCheckBox(tr("Show in the main window"), page);
    m_showBox->setChecked(m_settings.show);
    row->addWidget(m_beepBox);
    row->addWidget(m_showBox);
    row->addStretch(1);
    auto *clear = new QPushButton(tr("Clear the list"), page);
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &DiagnosticsWindow::clearAlerts);
    row->addWidget(clear);
    v->addLayout(row);

    m_alertTable = makeReadOnlyTable({tr("Time"), tr("Alert"), tr("What happened")}, page);
    m_alertTable->setObjectName(QStringLiteral("alertTable"));
    m_alertTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_alertTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    v->addWidget(m_alertTable, 1);

    // Connected after the values are in, so building the tab writes nothing.
    for (int k = 0; k < kAlertKinds; ++k) {
        connect(m_ruleBoxes[k], &QCheckBox::toggled, this, [this, k](bool on) {
            m_settings.rules[k].on = on;
            saveRules();
        });
        if (m_limitBoxes[k])
            connect(m_limitBoxes[k], &QDoubleSpinBox::valueChanged, this, [this, k](double value) {
                m_settings.rules[k].limit = value;
                saveRules();
            });
    }
    connect(m_beepBox, &QCheckBox::toggled, this, &DiagnosticsWindow::saveRules);
    connect(m_showBox, &QCheckBox::toggled, this, &DiagnosticsWindow::saveRules);
    return page;
}

QWidget *DiagnosticsWindow::buildLogsTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    // The positions in both lists carry meaning. Index 1 here stands for the system log in
    // addLogRow, refillLog and saveLogAs, and the index of the level list is the lowest level
    // number shown, so entries must not be reordered or translated into another order.
    m_logChoice = new QComboBox(page);
    m_logChoice->addItems({tr("Event log: what happened in the studio"), tr("System log: what the program reported")});
    m_logChoice->setObjectName(QStringLiteral("logChoice"));
    m_logLevel = new QComboBox(page);
    m_logLevel->setObjectName(QStringLiteral("logLevel"));
    m_logLevel->addItems({tr("Everything"), tr("Warnings and errors"), tr("Errors only")});
    m_logFind = new QLineEdit(page);
    m_logFind->setObjectName(QStringLiteral("logFind"));
    m_logFind->setPlaceholderText(tr("Find in the log"));
    m_logFind->setClearButtonEnabled(true);
    auto *save = new QPushButton(tr("Save log..."), page);
    save->setAutoDefault(false);
    auto *folder = new QPushButton(tr("Open the logs folder"), page);
    folder->setAutoDefault(false);
    row->addWidget(m_logChoice);
    row->addWidget(m_logLevel);
    row->addWidget(m_logFind, 1);
    row->addWidget(save);
    row->addWidget(folder);
    v->addLayout(row);
    m_logTable = makeReadOnlyTable({tr("Time"), tr("Level"), tr("Area"), tr("What")}, page);
    m_logTable->setObjectName(QStringLiteral("logTable"));
    for (int c = 0; c < 3; ++c)
        m_logTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    v->addWidget(m_logTable, 1);

    connect(m_logChoice, &QComboBox::currentIndexChanged, this, &DiagnosticsWindow::refillLog);
    connect(m_logLevel, &QComboBox::currentIndexChanged, this, &DiagnosticsWindow::refillLog);
    connect(m_logFind, &QLineEdit::textChanged, this, &DiagnosticsWindow::refillLog);
    connect(save, &QPushButton::clicked, this, &DiagnosticsWindow::saveLogAs);
    connect(folder, &QPushButton::clicked, this,
            [this] { openAddress(QUrl::fromLocalFile(EventLog::instance()->folder()), this); });
    QTimer::singleShot(0, this, &DiagnosticsWindow::refillLog);
    return page;
}

QWidget *DiagnosticsWindow::buildDiagnosticsTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    auto *run = new QPushButton(tr("Check the studio now"), page);
    run->setObjectName(QStringLiteral("runDiagnostics"));
    run->setAutoDefault(false);
    run->setMinimumHeight(34);
    connect(run, &QPushButton::clicked, this, [this] { runChecks(false); });
    m_checkNote = new QLabel(tr("The studio is checked by itself a little after start and each time before going live."),
                             page);
    m_checkNote->setWordWrap(true);
    auto *report = new QPushButton(tr("Save error report..."), page);
    report->setAutoDefault(false);
    report->setToolTip(
        tr("One file with the version, the computer, the checks, the alerts and both logs, to send to Quennic"));
    connect(report, &QPushButton::clicked, this, &DiagnosticsWindow::saveErrorReportAs);
    row->addWidget(run);
    row->addWidget(m_checkNote, 1);
    row->addWidget(report);
    v->addLayout(row);
    m_checkTable = makeReadOnlyTable({tr("Check"), tr("Result"), tr("What to do")}, page);
    m_checkTable->setObjectName(QStringLiteral("checks"));
    m_checkTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_checkTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    m_checkTable->setColumnWidth(1, 420);
    m_checkTable->setWordWrap(true);
    v->addWidget(m_checkTable, 1);
    return page;
}

// -- feeds --

void DiagnosticsWindow::addSoundLevel(float linearPeak)
{
    // Keeps the loudest level since the last cycle, whatever the number of calls in between;
    // second() judges that peak and sets it back to 0. The meter gets the levels one by one, so it
    // moves faster than the alerts do.
    m_soundMaxLinear = std::max(m_soundMaxLinear, linearPeak);
    m_peakMeter->addLevel(peakDb(linearPeak));
}

void DiagnosticsWindow::setResources(double processorPercent, double graphicsPercent, qint64 memoryUsedMB,
                                     qint64 memoryTotalMB)
{
    m_processorPercent = processorPercent;
    m_graphicsPercent = graphicsPercent;
    m_memoryUsedMB = memoryUsedMB;
    m_memoryTotalMB = memoryTotalMB;
    if (processorPercent >= 0) {
        m_processorHistory.append(processorPercent);
        while (m_processorHistory.size() > kProcessorHistory)
            m_processorHistory.removeFirst();
    }
}

void DiagnosticsWindow::updateEncoder(bool onAir, qint64 fps, qint64 kbps, int targetKbps, qint64 droppedTotal,
                                      qint64 framesTotal, const QString &encoderText)
{
    m_encoderOnAir = onAir;
    m_encoderFps = fps;
    m_encoderKbps = kbps;
    m_targetKbps = targetKbps;
    m_droppedTotal = droppedTotal;
    m_framesTotal = framesTotal;
    // An empty text leaves the last known encoder in place, so its name is still shown in the tile
    // and the checks after the broadcast has ended.
    if (!encoderText.isEmpty())
        m_encoderText = encoderText;
    m_videoPage->setEncoderState(onAir, fps, kbps, droppedTotal, m_encoderText);
    // The totals are noted even while the rule is off, so switching it on finds a history ready.
    // At least three entries are needed, and old ones fall out after ten, so drops from early in
    // the broadcast do not keep the alert going.
    m_dropHistory.append({droppedTotal, framesTotal});
    while (m_dropHistory.size() > kDropHistory)
        m_dropHistory.removeFirst();
    if (!ruleOn(AlertKind::Dropped) || m_dropHistory.size() < 3)
        return;
    const DropShare share = recentDropShare(m_dropHistory);
    if (share.dropped > 0 && share.percent >= ruleLimit(AlertKind::Dropped))
        addAlert(int(AlertKind::Dropped),
                 tr("%1 frames dropped in the last seconds (%2 %).").arg(share.dropped).arg(figureText(share.percent, 1)),
                 {});
}

void DiagnosticsWindow::showPicture(MonitorPicture *monitor, qint64 *shownMs, const QImage &picture)
{
    if (!isVisible() || m_tabs->currentIndex() != MonitoringTab)
        return;
    const qint64 now = steadyNow();
    // A negative mark means nothing has been shown yet. Otherwise pictures closer than 100 ms to
    // the last one shown are left out: at 25 a second they come at 0, 40, 80 and 120 ms, and the
    // ones at 0 and 120 are shown. The mark moves with shown pictures, not with skipped ones.
    if (*shownMs >= 0 && now - *shownMs < kMonitorEveryMs)
        return;
    *shownMs = now;
    monitor->setPicture(picture.width() > kMonitorWidth ? picture.scaledToWidth(kMonitorWidth, Qt::FastTransformation)
                                                        : picture,
                        now);
}

void DiagnosticsWindow::setProgramPicture(const QImage &picture)
{
    m_videoPage->setProgramPicture(picture);
    showPicture(m_programMonitor, &m_programShownMs, picture);
}

void DiagnosticsWindow::setPreviewPicture(const QImage &picture)
{
    showPicture(m_previewMonitor, &m_previewShownMs, picture);
}

QImage DiagnosticsWindow::programPicture() const
{
    return m_programMonitor->image();
}

QImage DiagnosticsWindow::previewPicture() const
{
    return m_previewMonitor->image();
}

// -- alerts --

QString DiagnosticsWindow::alertLabel(int kind)
{
    return kind >= 0 && kind < kAlertKinds ? tr(alertKinds()[kind].label) : QString();
}

// Central entry for alerts: checks the rule, holds back repeats, then records the alert in the
// list, the table and the log. Returns true when the alert was really recorded; updateInputSignals
// relies on that to know whether a loss has a line in the log. The text is redacted first, so the
// places it goes to all receive the same redacted form.
bool DiagnosticsWindow::addAlert(int kind, const QString &alertText, const QString &key)
{
    const QString text = redactedText(alertText);
    if (kind < 0 || kind >= kAlertKinds || !m_settings.rules[kind].on)
        return false;
    // Repeats are held back by kind and key together: the computer and the graphics card use the
    // keys cpu and gpu, so the heat of one does not silence the other. An empty key treats all
    // alerts of the kind as the same one.
    const QString repeatKey = QStringLiteral("%1|%2").arg(kind).arg(key);
    const qint64 now = steadyNow();
    const qint64 window = kind == int(AlertKind::Stream) || kind == int(AlertKind::Record) ? kQuickRepeatMs : kRepeatMs;
    const auto last = m_lastRaised.constFind(repeatKey);
    // A held-back alert does not move the stored time. A condition that goes on is therefore told
    // again once the window has passed, instead of being put off by its own repeats.
    if (last != m_lastRaised.cend() && now - *last < window)
        return false;
    m_lastRaised.insert(repeatKey, now);

    const QDateTime time = m_clock->localNow();
    // List and table are both newest first and cut to the same length, so the oldest alerts drop
    // off the end of each.
    m_alerts.prepend({time, kind, text});
    while (m_alerts.size() > kMaxAlerts)
        m_alerts.removeLast();
    const bool severe = alertKinds()[kind].severe;
    const QString label = alertLabel(kind);
    m_alertTable->insertRow(0);
    m_alertTable->setItem(0, 0, item(time.toString(QStringLiteral("HH:mm:ss"))));
    m_alertTable->setItem(0, 1, item(kDot + label, severe ? kRed : kAmber));
    m_alertTable->setItem(0, 2, item(text));
    if (m_alertTable->rowCount() > kMaxAlerts)
        m_alertTable->setRowCount(kMaxAlerts);
    logEvent(severe ? LogLevel::Error : LogLevel::Warning, QStringLiteral("alert"), label + QStringLiteral(": ") + text);
    if (!isVisible() || m_tabs->currentIndex() != AlertsTab) {
        ++m_unseen;
        emit unseenChanged(m_unseen);
    }
    if (m_beepBox->isChecked())
        QApplication::beep();
    if (m_showBox->isChecked())
        emit alerted(label + QStringLiteral(": ") + text);
    return true;
}

// Empties the list and the table but leaves m_lastRaised alone, so clearing does not let an alert
// through again before its repeat time is over. The signal is sent when the count really changes.
void DiagnosticsWindow::clearAlerts()
{
    m_alerts.clear();
    m_alertTable->setRowCount(0);
    if (m_unseen != 0) {
        m_unseen = 0;
        emit unseenChanged(0);
    }
}

// Copies the two general boxes into the settings, then writes the whole set. Rules and limits have
// to be in m_settings before the call, which is why the lambdas in buildAlertsTab store their
// value first.
void DiagnosticsWindow::saveRules()
{
    m_settings.beep = m_beepBox->isChecked();
    m_settings.show = m_showBox->isChecked();
    if (!m_dataFolder.isEmpty())
        saveAlertSettings(m_dataFolder + QStringLiteral("/monitoring.json"), m_settings);
}

void DiagnosticsWindow::markSeen()
{
    if (m_unseen != 0) {
        m_unseen = 0;
        emit unseenChanged(0);
    }
}

void DiagnosticsWindow::showTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
    if (tab == AlertsTab)
        markSeen(); // also when it was current already
}

int DiagnosticsWindow::currentTab() const
{
    return m_tabs->currentIndex();
}

void DiagnosticsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_tabs->currentIndex() == AlertsTab)
        markSeen();
}

void DiagnosticsWindow::hideEvent(QHideEvent *event)
{
    m_programMonitor->clear(); // nothing held while nobody looks
    m_previewMonitor->clear();
    QDialog::hideEvent(event);
}

// -- logs --

void DiagnosticsWindow::addLogRow(const EventLog::Entry &entry, bool isSystem)
{
    if (isSystem != (m_logChoice->currentIndex() == 1))
        return;
    const int level = logLevelNumber(entry.level);
    // The chosen index is the lowest level that passes: with index 1, Warnings and errors, an
    // information line of level 0 is left out while levels 1 and 2 stay.
    if (level < m_logLevel->currentIndex())
        return;
    const QString find = m_logFind->text().trimmed();
    if (!find.isEmpty() && !entry.text.contains(find, Qt::CaseInsensitive)
        && !entry.area.contains(find, Qt::CaseInsensitive))
        return;
    // New rows go on top, so refillLog, which feeds the entries in their stored order, ends with
    // the last one first. When the table grows too long, the row cut at the bottom is the one that
    // was added earliest.
    m_logTable->insertRow(0);
    m_logTable->setItem(0, 0, item(entry.time.toString(QStringLiteral("dd.MM HH:mm:ss"))));
    m_logTable->setItem(0, 1,
                        level == 2   ? item(tr("Error"), kRed)
                            : level == 1 ? item(tr("Warning"), kAmber)
                                         : item(tr("Info"), QColor(160, 160, 168)));
    m_logTable->setItem(0, 2, item(entry.area));
    m_logTable->setItem(0, 3, item(entry.text));
    if (m_logTable->rowCount() > kMaxLogRows)
        m_logTable->setRowCount(kMaxLogRows);
}

void DiagnosticsWindow::refillLog()
{
    m_logTable->setRowCount(0);
    const bool system = m_logChoice->currentIndex() == 1;
    const QList<EventLog::Entry> entries =
        system ? EventLog::instance()->systemEntries() : EventLog::instance()->eventEntries();
    m_logTable->setUpdatesEnabled(false);
    for (const EventLog::Entry &e : entries)
        addLogRow(e, system);
    m_logTable->setUpdatesEnabled(true);
}

// The choice of log is read when the button is pressed and carried into the callback, so the name
// offered and the content saved belong together. The level and search filters do not apply:
// saveLog writes the complete log.
void DiagnosticsWindow::saveLogAs()
{
    const bool system = m_logChoice->currentIndex() == 1;
    askWhereToSave(this, tr("Save log"), datedFileName(system ? tr("System log %1.txt") : tr("Event log %1.txt")),
                   tr("Text (*.txt)"), [this, system](const QString &path) { saveLog(path, system); });
}

bool DiagnosticsWindow::saveLog(const QString &path, bool isSystem) const
{
    // Declared before the stream and so destroyed after it. The last text leaves the buffer when
    // the QTextStream is destroyed, which needs the file to be alive still.
    QFile file(path);
    QTextStream out;
    if (!openReportFile(&file, &out))
        return false;
    const QList<EventLog::Entry> entries =
        isSystem ? EventLog::instance()->systemEntries() : EventLog::instance()->eventEntries();
    for (const EventLog::Entry &e : entries)
        out << EventLog::formatLine(e) << '\n';
    return true;
}

// -- the one-second cycle --

DiagnosticsWindow::Volume DiagnosticsWindow::volumeOf(const QString &folder) const
{
    return m_volumeOf ? m_volumeOf(folder) : systemVolumeOf(folder);
}

// One pass of the cycle: starts the next system sample, judges the sound of the past second,
// refreshes the encoder tile, looks at load and disk space, and ends with the inputs. The counters
// of loud and silent seconds count passes, so they hold true as long as this runs once a second.
void DiagnosticsWindow::second()
{
    // A sample that takes longer than a second is left to finish and this pass starts none, so the
    // sampler is never used by two threads at once. The job gets a bare pointer; waitForSample
    // protects it when the sampler is replaced or the window goes.
    if (!m_sampleJob.isRunning() && m_sampler) {
        SystemSampler *sampler = m_sampler.get();
        m_sampleJob.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [sampler] { return sampler->sample(); }));
    }

    const double db = peakDb(m_soundMaxLinear);
    // Set back so that the next pass sees its own second. If no level arrives by then, the peak is
    // 0, which peakDb gives as -100 dB: a feed that stops counts as silence.
    m_soundMaxLinear = 0;
    const double peakLimit = ruleLimit(AlertKind::Peak);
    // The count grows while the peak stays above the limit and falls to 0 at the first quieter
    // second. The alert is tried at 1, so a long loud stretch raises it at its start and not once
    // a second.
    m_loudSeconds = db > peakLimit ? m_loudSeconds + 1 : 0;
    if (ruleOn(AlertKind::Peak) && m_loudSeconds == 1) {
        const FigureAgainstLimit figures = figureAgainstLimit(db, peakLimit, 1);
        addAlert(int(AlertKind::Peak),
                 tr("The sound on air reached %1 dB, above %2 dB: lower the loudest channel.")
                     .arg(figures.value, figures.limit),
                 {});
    }

    const bool onAir = isOnAir && isOnAir();
    // Silence is a peak below -60 dB, a linear level under 0.001, and counts on air alone. The log
    // line is written when the count is exactly 15, so one silent stretch gives one line however
    // long it lasts.
    m_silentSeconds = onAir ? (db < -60 ? m_silentSeconds + 1 : 0) : 0;
    if (m_silentSeconds == kLoggedSilenceS)
        logEvent(LogLevel::Warning, QStringLiteral("sound"), tr("No sound on air for 15 seconds."));

    if (m_encoderOnAir && onAir) {
        // Warns at 1 to 19 frames a second, or when less than 60 % of the target goes out: below
        // 3600 kbps for a target of 6000. A rate of 0 frames does not warn by the first test, and
        // without a target the second is skipped.
        const bool warn = (m_encoderFps >= 1 && m_encoderFps <= 19)
            || (m_targetKbps > 0 && double(m_encoderKbps) < 0.6 * m_targetKbps);
        m_encoderTile->setValue(
            tr("%1 fps").arg(m_encoderFps),
            tr("%1 · %2 of %3 kbps").arg(m_encoderText).arg(m_encoderKbps).arg(m_targetKbps), double(m_encoderFps),
            warn);
    } else {
        m_encoderTile->setValue(kDash, m_encoderText.isEmpty() ? tr("off air") : m_encoderText, 0, false);
        // Forgets the last report of the encoder, so the figures of the old broadcast do not show
        // at the start of the next one; updateEncoder sets the flag again.
        if (!onAir)
            m_encoderOnAir = false;
    }

    if (ruleOn(AlertKind::Load) && m_processorHistory.size() >= kProcessorWindow) {
        double sum = 0;
        for (qsizetype i = m_processorHistory.size() - kProcessorWindow; i < m_processorHistory.size(); ++i)
            sum += m_processorHistory[i];
        const double mean = sum / kProcessorWindow;
        if (mean >= ruleLimit(AlertKind::Load))
            addAlert(int(AlertKind::Load),
                     tr("The processor has been at %1 % for ten seconds: pictures may stutter.").arg(std::lround(mean)),
                     {});
    }

    if (recordingFolder && ruleOn(AlertKind::Disk)) {
        const Volume v = volumeOf(recordingFolder());
        if (v.valid && v.available >= 0) {
            const double free = double(v.available) / kGiB;
            if (free < ruleLimit(AlertKind::Disk))
                addAlert(int(AlertKind::Disk),
                         tr("Only %1 GB free on %2 for recording.").arg(figureText(free, 1)).arg(v.rootPath), v.rootPath);
        }
    }
    updateInputSignals();
}

void DiagnosticsWindow::showTemperature(StatTile *tile, double celsius)
{
    const bool warn = celsius >= ruleLimit(AlertKind::Heat);
    if (celsius < 0)
        tile->setValue(kDash, tr("not reported by this computer"), celsius, warn);
    else
        tile->setValue(tr("%1 °C").arg(std::lround(celsius)), QString(), celsius, warn);
}

void DiagnosticsWindow::updateSystemTiles(const SystemSample &sample)
{
    m_lastSample = sample;
    m_uploadTile->setValue(tr("%1 Mbps").arg(mbpsText(sample.uploadMbps)),
                           tr("down %1 Mbps").arg(mbpsText(sample.downloadMbps)), sample.uploadMbps,
                           sample.adapters == 0);
    QString freeText;
    if (recordingFolder) {
        const Volume v = volumeOf(recordingFolder());
        if (v.valid)
            freeText = tr("%1 GB free").arg(figureText(double(v.available) / kGiB, 0));
    }
    const QString detail = sample.diskBusyPercent >= 50
        ? tr("busy %1 % · ").arg(std::lround(sample.diskBusyPercent)) + freeText
        : freeText;
    m_diskTile->setValue(sample.diskWriteMBps < 0 ? kDash : tr("%1 MB/s").arg(figureText(sample.diskWriteMBps, 1)), detail,
                         sample.diskWriteMBps, sample.diskBusyPercent > 90);
    showTemperature(m_computerHeatTile, sample.computerCelsius);
    showTemperature(m_graphicsHeatTile, sample.graphicsCelsius);
    // A virtual adapter reports no link speed.
    m_networkLabel->setText(sample.adapters <= 0 ? tr("No network connected")
                                : sample.linkMbps < 0
                                ? tr("Network: %1").arg(sample.adapterName)
                                : tr("Network: %1 · %2 Mbps link").arg(sample.adapterName).arg(sample.linkMbps));
    if (ruleOn(AlertKind::Heat)) {
        const double limit = ruleLimit(AlertKind::Heat);
        // A negative temperature means there is no reading, and the first test keeps it from
        // counting as heat whatever the limit is. The two parts have keys of their own, so both
        // can be reported within the same repeat time.
        if (sample.computerCelsius >= 0 && sample.computerCelsius >= limit)
            addAlert(int(AlertKind::Heat), tr("The computer is at %1 °C.").arg(std::lround(sample.computerCelsius)),
                     QStringLiteral("cpu"));
        if (sample.graphicsCelsius >= 0 && sample.graphicsCelsius >= limit)
            addAlert(int(AlertKind::Heat),
                     tr("The graphics card is at %1 °C.").arg(std::lround(sample.graphicsCelsius)),
                     QStringLiteral("gpu"));
    }
}

QHash<QString, DiagnosticsWindow::Input> DiagnosticsWindow::inputsByPublicId(const QList<Input> &inputs)
{
    QHash<QString, Input> byId;
    for (const Input &i : inputs)
        byId.insert(publicCaptureId(i.id), i);
    return byId;
}

DiagnosticsWindow::Input DiagnosticsWindow::inputOf(const QHash<QString, Input> &byPublicId, const QString &captureId)
{
    const QString publicId = publicCaptureId(captureId);
    Input input = byPublicId.value(publicId);
    input.id = publicId;
    // An input that is not in the hash still needs a name to show. The part after the first colon
    // serves: a public id of camera:usb:2 gives usb:2, later colons included.
    if (input.name.isEmpty())
        input.name = publicId.section(QLatin1Char(':'), 1);
    return input;
}

// Decides for the running inputs whether a signal is there, waiting or lost, and reports the
// change. m_signalState carries this from pass to pass: no entry means nothing is amiss, a
// negative value is the negated time at which an input without a picture was first seen, and a
// positive one is the time its loss was found. The time away is noted before the hooks are tested,
// so no stretch is missed while they are unset.
void DiagnosticsWindow::updateInputSignals()
{
    // A pass that comes late because the studio did not run (it was stopped,
    // or starved) heard nothing of the inputs: the time away is taken off
    // each input's silence, where it lies within that silence.
    const qint64 turnMs = m_turnClock->steadyMillis();
    const qint64 awayMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_turns.turn(std::chrono::milliseconds(turnMs))).count();
    if (awayMs > 0)
        m_away.append({turnMs, awayMs});
    const qint64 limitMs = qint64(ruleLimit(AlertKind::Signal) * 1000.0);
    // Once the studio has run longer than any wait since a stretch ended, a
    // silence that spans it is a loss whatever is taken off.
    qint64 awayLater = 0;
    // Goes from the newest stretch to the oldest, with awayLater holding the length of the newer
    // ones, so the difference is the time the studio really ran since a stretch ended. With a
    // limit of 5000 ms the bound is 8000: a stretch that ended at 10000, seen at 20000 with 1000
    // ms away since, gives 9000 and is removed together with all older ones.
    for (qsizetype i = m_away.size() - 1; i >= 0; --i) {
        if (turnMs - m_away[i].endMs - awayLater > limitMs + kFirstPictureGraceMs) {
            m_away.remove(0, i + 1);
            break;
        }
        awayLater += m_away[i].lengthMs;
    }
    // Takes from a silence the part of each stretch that lies within it. At 60000 a silence of
    // 20000 began at 40000; a stretch from 35000 to 50000 overlaps it by 10000, so 10000 of
    // silence remain. A stretch that ended before the silence began gives a negative overlap,
    // which the clamp turns into 0.
    const auto runningSilence = [&](qint64 silentMs) {
        qint64 running = silentMs;
        for (const Away &a : std::as_const(m_away))
            running -= std::clamp(a.endMs - (turnMs - silentMs), qint64(0), a.lengthMs);
        return std::max<qint64>(running, 0);
    };
    if (!inputs || !inputSignals)
        return;
    const QHash<QString, Input> byId = inputsByPublicId(inputs());
    // Kept unchanged for the last column, which tells the user the true age of the picture, while
    // the loss is judged by the corrected copy in list.
    const QList<InputSignal> shown = inputSignals();
    // What the watch and the signal page judge by: the silences without the time away.
    QList<InputSignal> list = shown;
    for (InputSignal &s : list)
        if (s.msSinceLastPicture >= 0)
            s.msSinceLastPicture = runningSilence(s.msSinceLastPicture);
    const qint64 now = steadyNow();

    // The message for an empty list spans the whole first row; without this the first input to
    // appear would be shown across all columns.
    m_inputTable->clearSpans();
    if (list.isEmpty()) {
        m_inputTable->setRowCount(1);
        for (int c = 1; c < 5; ++c)
            delete m_inputTable->takeItem(0, c);
        setCell(m_inputTable, 0, 0,
                tr("No camera, screen, video or page is running now. Inputs show here while a scene with them is on "
                   "Program, in Preview or recorded."),
                kGrey);
        m_inputTable->setSpan(0, 0, 1, 5);
    } else {
        m_inputTable->setRowCount(int(list.size()));
    }
    QSet<QString> seen;
    for (int r = 0; r < list.size(); ++r) {
        const InputSignal &s = list[r];
        seen.insert(s.id);
        const Input input = inputOf(byId, s.id);
        const QString &name = input.name;
        const bool onProgram = input.onProgram;
        const bool onPreview = input.onPreview;
        const QString where = onProgram ? tr("Program") : onPreview ? tr("Preview") : tr("ready");
        // Losses are judged for cameras and network inputs alone. Other inputs may rightly stand
        // still, so they can show as waiting or still but never as NO SIGNAL.
        const bool watched = s.id.startsWith(QLatin1String("camera:")) || s.id.startsWith(QLatin1String("network:"));
        // Steady times are kept one above the clock's, so a mark is never 0.
        const qint64 mark = now + 1;
        if (!m_signalState.contains(s.id) && s.msSinceLastPicture < 0)
            m_signalState.insert(s.id, -mark);
        // For an input without a first picture, mark + stored is the time since it was first seen:
        // first marked at 1001, it has -1001 stored, and at 9501 it has waited 8500 ms. With a
        // limit of 5000 ms and the 3000 ms of grace that is a loss. A positive value keeps it lost
        // until a picture comes.
        const qint64 stored = m_signalState.value(s.id, 0);
        bool lost = false;
        if (watched)
            lost = s.msSinceLastPicture >= 0
                ? s.msSinceLastPicture > limitMs
                : (stored < 0 && runningSilence(mark + stored) > limitMs + kFirstPictureGraceMs)
                    || stored > 0; // still without a picture after its loss was reported
        // Acts on the change alone: once the positive mark is stored, later passes of the same
        // loss do not enter. The mark is set even when no alert results, because the table and the
        // studio check need it.
        if (lost && stored <= 0) {
            m_signalState.insert(s.id, mark);
            // The rule off, or the same loss told less than a minute ago:
            // the log has no line of this loss, so none of its end either.
            if (ruleOn(AlertKind::Signal)
                && addAlert(int(AlertKind::Signal), tr("No signal from %1 (%2).").arg(name, where), s.id))
                m_lossLogged.insert(s.id);
        } else if (!lost && s.msSinceLastPicture >= 0) {
            // The return is logged when the loss was, so the log does not tell of a signal coming
            // back that it never reported as gone. An input that gets its first picture while
            // still waiting just loses its mark.
            if (stored > 0) {
                m_signalState.remove(s.id);
                if (m_lossLogged.remove(s.id))
                    logEvent(LogLevel::Info, QStringLiteral("input"), tr("The signal of %1 is back.").arg(name));
            } else if (m_signalState.contains(s.id)) {
                m_signalState.remove(s.id);
            }
        }
        setCell(m_inputTable, r, 0, name);
        setCell(m_inputTable, r, 1, where, onProgram ? kRed : onPreview ? kGreen : QColor());
        // The order matters: a lost input may also lack a picture or have no new frames, and must
        // show as lost first. Still means a picture has come before but none counted in s.frames.
        if (lost)
            setCell(m_inputTable, r, 2, kDot + tr("NO SIGNAL"), kRed);
        else if (s.msSinceLastPicture < 0)
            setCell(m_inputTable, r, 2, kDot + tr("waiting"), kAmber);
        else if (s.frames < 1)
            setCell(m_inputTable, r, 2, kDot + tr("still"), QColor(160, 160, 168));
        else
            setCell(m_inputTable, r, 2, kDot + tr("picture"), kGreen);
        setCell(m_inputTable, r, 3, QString::number(s.frames));
        // Whole seconds, rounded down: 2700 ms reads as 2 s ago, anything up to 999 ms as now, and
        // a negative value, no picture yet, as a dash.
        const qint64 lastMs = shown[r].msSinceLastPicture;
        setCell(m_inputTable, r, 4, lastMs < 0 ? kDash : lastMs > 999 ? tr("%1 s ago").arg(lastMs / 1000) : tr("now"));
    }
    // Inputs that no longer run are forgotten, so one that comes back starts afresh with its full
    // grace time. erase returns the next position, hence no step forward in that branch.
    for (auto it = m_signalState.begin(); it != m_signalState.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = m_signalState.erase(it);
    }
    m_lossLogged.removeIf([&](const QString &id) { return !seen.contains(id); });
    // The signal page gets the corrected silences, so it judges the inputs by the same times as
    // this table.
    m_videoPage->refresh(list, byId);
}
