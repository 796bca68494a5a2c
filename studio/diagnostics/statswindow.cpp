/*
 * Shows the studio's live figures in eight tiles and eight labels and keeps a per-second history
 * that can be saved as CSV. The update calls and addSoundPeak push figures in as they come; the
 * update calls write tiles and labels at once and park the raw numbers in m_current. tick, run by
 * a one-second timer, pulls the rest through the provider functions, clears the broadcast figures
 * while off air, then stamps m_current and appends a copy to m_history. Figures that no call
 * renews stay in m_current and so repeat in the next row.
 */
#include "studio/diagnostics/statswindow.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "studio/diagnostics/monitorcolors.h"
#include "studio/diagnostics/reportfile.h"
#include "studio/diagnostics/stattile.h"

#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kDash = QStringLiteral("—");
const QString kOnAirStyle = QStringLiteral("color: #ff5a5a;");
constexpr double kGiB = 1073741824.0;
constexpr double kMiB = 1048576.0;
// As a linear peak this is -100 dB (20 * log10(0.00001)), the floor below which tick skips the
// logarithm, which has no finite value at 0.
constexpr double kSilentLinear = 0.00001;

// What one tile is built from; scale is the sample value that reaches the top of its graph until a
// larger sample stretches it.
struct TileSpec
{
    const char *title;
    QColor color;
    double scale;
};

QString colorStyle(const QColor &c)
{
    return QStringLiteral("color: %1;").arg(c.name());
}

// A negative figure becomes an empty cell, so a spreadsheet does not take "not measured" for a
// value.
QString cell(double v)
{
    return v < 0 ? QString() : figureText(v, 1);
}

} // namespace

QString statsPercentText(double percent)
{
    return percent < 0 ? kDash : QStringLiteral("%1 %").arg(std::lround(percent));
}

// Minutes and seconds wrap at 60, the hours do not: 3725000 ms gives 01:02:05, and 360000000 ms
// gives 100:00:00 because the field width of 2 is a minimum.
QString statsDurationText(qint64 ms)
{
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3").arg(two(ms / 3600000), two(ms / 60000 % 60), two(ms / 1000 % 60));
}

StatsWindow::StatsWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("statswindow"));
    setWindowTitle(tr("Statistics"));
    resize(1280, 820);
    // The running time counts from here; tick reads elapsed(), which means nothing on a timer
    // never started.
    m_running.start();

    // The rows must stand in the order of the Tile enum, since the index i picks both the spec and
    // the slot in m_tiles. QT_TR_NOOP only marks the titles for translation; tr() below translates
    // them.
    const TileSpec specs[TileCount] = {
        {QT_TR_NOOP("PROCESSOR"), QColor(120, 190, 255), 100},
        {QT_TR_NOOP("GRAPHICS CARD"), QColor(180, 140, 255), 100},
        {QT_TR_NOOP("MEMORY"), QColor(90, 210, 200), 1024},
        {QT_TR_NOOP("RECORDING DISK"), QColor(200, 200, 205), 1},
        {QT_TR_NOOP("BITRATE SENT"), monitorcolors::warning, 1000},
        {QT_TR_NOOP("FRAMES PER SECOND"), monitorcolors::good, 30},
        {QT_TR_NOOP("DROPPED FRAMES"), QColor(255, 120, 90), 1},
        {QT_TR_NOOP("SOUND ON AIR"), monitorcolors::good, 60},
    };
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < TileCount; ++i) {
        m_tiles[i] = new StatTile(tr(specs[i].title), specs[i].color, specs[i].scale, this);
        grid->addWidget(m_tiles[i], i / 4, i % 4);
    }
    layout->addLayout(grid, 1);

    auto *frame = new QFrame(this);
    // QLabel derives from QFrame, so the first rule would draw a border round each label inside as
    // well; the second takes it away.
    frame->setStyleSheet(QStringLiteral(
        "QFrame { background: #0a0a0c; border: 1px solid #2a2a2e; border-radius: 6px; } QLabel { border: none; }"));
    auto *figures = new QGridLayout(frame);
    figures->setHorizontalSpacing(28);
    figures->setVerticalSpacing(6);
    // Same order as the Figure enum, for the same reason as the tile specs.
    const char *captions[FigureCount] = {
        QT_TR_NOOP("STUDIO RUNNING"),   QT_TR_NOOP("ON AIR FOR"),  QT_TR_NOOP("RECORDING"),
        QT_TR_NOOP("TAKES THIS SESSION"), QT_TR_NOOP("BROADCAST HEALTH"), QT_TR_NOOP("SENT IN ALL"),
        QT_TR_NOOP("ENCODER"),          QT_TR_NOOP("RECONNECTIONS")};
    QFont valueFont(QStringLiteral("Consolas"));
    valueFont.setPixelSize(22);
    valueFont.setWeight(QFont::Bold);
    for (int i = 0; i < FigureCount; ++i) {
        const int row = i / 4, column = i % 4;
        auto *caption = new QLabel(tr(captions[i]), frame);
        caption->setFont(uiFont(11, 600, 1.2));
        caption->setStyleSheet(QStringLiteral("color: #8c8c92;"));
        // Each figure takes two grid rows, caption over value: index 5 (SentInAll) has row 1, so
        // its caption is in grid row 2 and its value in grid row 3.
        figures->addWidget(caption, 2 * row, column);
        m_figures[i] = new QLabel(kDash, frame);
        m_figures[i]->setFont(valueFont);
        figures->addWidget(m_figures[i], 2 * row + 1, column);
    }
    layout->addWidget(frame);

    auto *bottom = new QHBoxLayout;
    auto *note = new QLabel(tr("Each line shows the last ten minutes."), this);
    note->setStyleSheet(QStringLiteral("color: #8c8c92;"));
    bottom->addWidget(note);
    bottom->addStretch(1);
    auto *save = new QPushButton(tr("Save report..."), this);
    // Push buttons in a dialog are auto-default, so Enter could otherwise set off the save.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &StatsWindow::saveReport);
    bottom->addWidget(save);
    layout->addLayout(bottom);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &StatsWindow::tick);
    m_timer->start();
}

// Writes three tiles and the matching m_current fields. The samples and the history hold the
// process's own figures, while the warnings look at the whole computer. A negative process figure
// shows as a dash, and its sample is left out of the graph.
void StatsWindow::updateResources(double processPercent, double computerPercent, double processGraphicsPercent,
                                  double computerGraphicsPercent, qint64 processMemoryMB, qint64 computerMemoryUsedMB,
                                  qint64 computerMemoryTotalMB)
{
    m_tiles[Processor]->setValue(statsPercentText(processPercent),
                                 computerPercent >= 0 ? tr("computer %1").arg(statsPercentText(computerPercent))
                                                      : QString(),
                                 processPercent, computerPercent > 90);
    m_tiles[Graphics]->setValue(statsPercentText(processGraphicsPercent),
                                computerGraphicsPercent >= 0
                                    ? tr("computer %1").arg(statsPercentText(computerGraphicsPercent))
                                    : QString(),
                                processGraphicsPercent, computerGraphicsPercent > 95);
    const QString memory = processMemoryMB < 0 ? kDash
        : processMemoryMB < 1024               ? megabytesText(double(processMemoryMB), 0)
                                               : gigabytesText(double(processMemoryMB) / 1024.0, 1);
    QString detail;
    bool warn = false;
    if (computerMemoryTotalMB >= 1) {
        detail = tr("computer %1 / %2 GB")
                     .arg(figureText(double(computerMemoryUsedMB) / 1024.0, 1))
                     .arg(figureText(double(computerMemoryTotalMB) / 1024.0, 0));
        // With 16384 MB in all the limit is about 15073 MB, so 15360 MB in use warns.
        warn = double(computerMemoryUsedMB) > 0.92 * double(computerMemoryTotalMB);
    }
    m_tiles[Memory]->setValue(memory, detail, double(processMemoryMB), warn);
    m_current.processorPercent = processPercent;
    m_current.graphicsPercent = processGraphicsPercent;
    m_current.memoryMB = double(processMemoryMB);
}

// Off air the three tiles get samples of 0 but m_current gets -1, so the graphs run along the
// bottom while the table cells stay empty. The early return leaves the sent, encoder and health
// labels at the last broadcast's figures.
void StatsWindow::updateBroadcast(bool onAir, qint64 framesPerSecond, qint64 bitrateKbps, int targetKbps,
                                  qint64 droppedTotal, qint64 encodedTotal, qint64 bytesSent, const QString &encoderName)
{
    m_onAir = onAir;
    if (!onAir) {
        m_tiles[Bitrate]->setValue(kDash, tr("off air"), 0, false);
        m_tiles[Fps]->setValue(kDash, tr("off air"), 0, false);
        m_tiles[Dropped]->setValue(QString::number(m_lastDroppedTotal), tr("last broadcast"), 0, false);
        m_current.bitrateKbps = -1;
        m_current.framesPerSecond = -1;
        m_current.droppedFrames = -1;
        return;
    }
    // The totals are running counts, so the difference is what came since the last call. A new
    // broadcast that restarts its count gives a negative difference, such as 3 - 120, which counts
    // as 0; the next call then compares with 3.
    qint64 newDrops = droppedTotal - m_lastDroppedTotal;
    if (newDrops < 1)
        newDrops = 0;
    m_lastDroppedTotal = droppedTotal;
    const qint64 all = droppedTotal + encodedTotal;
    // Guards against dividing by zero before the first frame. 30 dropped and 2970 encoded give 1
    // %.
    const double share = all < 1 ? 0.0 : double(droppedTotal) * 100.0 / double(all);

    // A target of 0 or less turns the warning off; with 6000 the tile warns below 3600 kbps.
    m_tiles[Bitrate]->setValue(QString::number(bitrateKbps), tr("kbps · target %1").arg(targetKbps), double(bitrateKbps),
                               targetKbps > 0 && double(bitrateKbps) < 0.6 * targetKbps);
    m_tiles[Fps]->setValue(QString::number(framesPerSecond), tr("fps"), double(framesPerSecond),
                           framesPerSecond >= 1 && framesPerSecond <= 19);
    m_tiles[Dropped]->setValue(QString::number(droppedTotal), QStringLiteral("%1 %").arg(figureText(share, 2)),
                               double(newDrops), newDrops > 0);
    m_figures[SentInAll]->setText(double(bytesSent) < kGiB
                                      ? megabytesText(double(bytesSent) / kMiB, 1)
                                      : gigabytesText(double(bytesSent) / kGiB, 2));
    m_figures[Encoder]->setText(encoderName.isEmpty() ? kDash : encoderName);
    // Good needs under 1 % dropped and, when there is a target, at least 80 % of it: 4800 kbps of
    // 6000. With few drops a lower bitrate reads Unsteady, since the next test looks at the share
    // alone.
    const bool good = share < 1 && (targetKbps < 1 || double(bitrateKbps) >= 0.8 * targetKbps);
    m_figures[Health]->setText(good ? tr("Good") : share < 5 ? tr("Unsteady") : tr("Poor"));
    const QColor color = share < 1 ? monitorcolors::good : share < 5 ? monitorcolors::warning : monitorcolors::problem;
    m_figures[Health]->setStyleSheet(colorStyle(color));
    m_current.bitrateKbps = double(bitrateKbps);
    m_current.framesPerSecond = double(framesPerSecond);
    m_current.droppedFrames = double(newDrops);
}

// Keeps the loudest peak since the last tick, which reads and clears it, so many calls in a second
// still make one sample.
void StatsWindow::addSoundPeak(float peak)
{
    m_soundPeak = std::max(m_soundPeak, peak);
}

// Needs recordingFolder to be set, since calling an empty std::function throws; tick checks it
// first.
void StatsWindow::showRecordingDisk()
{
    const VolumeLookup lookup = m_volumeOf ? m_volumeOf : VolumeLookup(systemVolumeOf);
    VolumeInfo volume = lookup(recordingFolder());
    if (!volume.valid) // a folder not made yet still shows a volume
        volume = lookup(QStorageInfo::root().rootPath());
    const double free = double(volume.available) / kGiB;
    const double total = double(volume.total) / kGiB;
    // Warns under 10 GiB free. The sample is the free share, 0.25 for 250 of 1000, to suit the
    // tile's scale of 1; a total of 0 gives -1, which the graph skips.
    m_tiles[RecordingDisk]->setValue(gigabytesText(free, free < 100 ? 1 : 0),
                                     tr("free of %1 GB · %2").arg(figureText(total, 0)).arg(volume.rootPath),
                                     total > 0 ? free / total : -1, free < 10);
}

// The order matters: the sound and the on-air check must be settled before m_current is copied
// into the history, or the row would carry the previous second's figures.
void StatsWindow::tick()
{
    const double db = m_soundPeak > kSilentLinear ? 20.0 * std::log10(double(m_soundPeak)) : -100.0;
    m_soundPeak = 0;
    // The sample is shifted by 60, so -60 dB lies at the bottom and 0 dB at the top of the tile's
    // scale of 60: a peak of 0.5 is about -6 dB and gives 54. The warning starts above -0.5 dB, a
    // peak of about 0.94.
    m_tiles[Sound]->setValue(db > -99 ? tr("%1 dB").arg(figureText(db, 1)) : tr("silence"), tr("peak"),
                             std::max(0.0, db + 60), db > -0.5);
    m_current.soundPeakDb = db;

    if (recordingFolder)
        showRecordingDisk();
    if (programSceneId) {
        const qint64 scene = programSceneId();
        // 0 stands for no scene seen yet, so the first scene is not a take: the ids 0, 3, 3, 5
        // count one.
        if (m_lastProgramScene != 0 && scene != m_lastProgramScene)
            ++m_takes;
        m_lastProgramScene = scene;
    }
    m_figures[Running]->setText(statsDurationText(m_runningMsForTest >= 0 ? m_runningMsForTest : m_running.elapsed()));
    const QString airFor = onAirFor ? onAirFor() : QString();
    m_figures[OnAirFor]->setText(airFor.isEmpty() ? tr("off air") : airFor);
    m_figures[OnAirFor]->setStyleSheet(airFor.isEmpty() ? QString() : kOnAirStyle);
    const bool recording = isRecording && isRecording();
    m_figures[Recording]->setText(recording ? tr("yes") : tr("no"));
    m_figures[Recording]->setStyleSheet(recording ? kOnAirStyle : QString());
    m_figures[Takes]->setText(QString::number(m_takes));
    m_figures[Reconnections]->setText(reconnections ? QString::number(reconnections()) : kDash);

    // The live status only ever reports on air; a stopped on-air clock is what ends a broadcast here.
    if (onAirFor && airFor.isEmpty())
        m_onAir = false;
    // Gives the broadcast tiles a sample each second off air, so their graphs keep moving, and
    // blanks the broadcast columns of the row appended below.
    if (!m_onAir)
        updateBroadcast(false, 0, 0, 0, 0, 0, 0, QString());

    m_current.time = QDateTime::currentDateTime();
    m_history.append(m_current);
    while (m_history.size() > kMaxRows)
        m_history.removeFirst();
}

void StatsWindow::saveReport()
{
    askWhereToSave(this, tr("Save report"), datedFileName(tr("Statistics %1.csv")), tr("Table (*.csv)"),
                   [this](const QString &path) { writeCsv(path); });
}

// Writes one line per history row, oldest first, with semicolons between the cells so that a
// decimal comma could not split a figure. The stream is declared after the file and so is
// destroyed, and flushed, before the file closes. False means the file could not be opened.
bool StatsWindow::writeCsv(const QString &path) const
{
    QFile file(path);
    QTextStream out;
    if (!openReportFile(&file, &out))
        return false;
    const QStringList header = {tr("Time"), tr("Processor %"), tr("Graphics %"), tr("Memory MB"),
                                tr("Bitrate kbps"), tr("Frames per second"), tr("Dropped"), tr("Sound peak dB")};
    out << header.join(QLatin1Char(';')) << '\n';
    // The sound peak has its own test against -99, because real peaks are negative and cell()
    // would blank them.
    for (const StatsRow &r : m_history) {
        out << r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << ';' << cell(r.processorPercent) << ';'
            << cell(r.graphicsPercent) << ';' << cell(r.memoryMB) << ';' << cell(r.bitrateKbps) << ';'
            << cell(r.framesPerSecond) << ';' << cell(r.droppedFrames) << ';'
            << (r.soundPeakDb > -99 ? QString::number(r.soundPeakDb, 'f', 1) : QString()) << '\n';
    }
    return true;
}
