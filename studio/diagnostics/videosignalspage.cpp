/*
 * Lists the video inputs in a table with two output rows below, raises alerts for black and frozen
 * pictures, and measures how far a camera's sound is from its picture. Program pictures and
 * encoder figures are pushed in and kept until refresh(), which judges everything against one time
 * and rewrites the cells, holding state per input id between calls. The lip-sync check runs apart
 * on its own timer: it collects samples for ten seconds, then gives a result that may offer a
 * sound delay. The report is copied from the table, so it shows the last refresh.
 */
#include "studio/diagnostics/videosignalspage.h"
#include "common/unittexts.h"
#include "common/headertitles.h"

#include "common/look.h"
#include "common/namelist.h"
#include "studio/diagnostics/monitorcolors.h"
#include "studio/diagnostics/reportfile.h"
#include "studio/model/studioclock.h"

#include <QCameraDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor &kRed = monitorcolors::problem;
const QColor &kOrange = monitorcolors::warning;
const QColor &kGreen = monitorcolors::good;
const QColor kLightBlue(120, 180, 255);
const QString kDash = QStringLiteral("—");
// Must match the number of header labels and the highest column that refresh fills, 12.
constexpr int kColumns = 13;
constexpr qint64 kLipSyncMs = 10000;
// In milliseconds and either way: an offset of 25 still counts as together.
constexpr int kTogetherMs = 25;
// The smallest jump in level between two neighbouring samples that can pass for a clap.
constexpr double kLeastRise = 0.1;
// The strongest motion must reach this many times the mean: with a mean of 1200, at least 3000.
constexpr double kClearMotion = 2.5;

} // namespace

VideoSignalsPage::VideoSignalsPage(QWidget *parent)
    : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    auto *top = new QHBoxLayout;
    m_warnBlack = new QCheckBox(tr("Warn about black pictures"), this);
    m_warnBlack->setChecked(true);
    m_warnFrozen = new QCheckBox(tr("Warn about frozen pictures"), this);
    m_warnFrozen->setChecked(true);
    auto *lipSync = new QPushButton(tr("Lip-sync check..."), this);
    lipSync->setObjectName(QStringLiteral("lipSync"));
    auto *reset = new QPushButton(tr("Reset the counters"), this);
    auto *report = new QPushButton(tr("Save a report..."), this);
    top->addWidget(m_warnBlack);
    top->addWidget(m_warnFrozen);
    top->addStretch(1);
    top->addWidget(lipSync);
    top->addWidget(reset);
    top->addWidget(report);
    v->addLayout(top);
    m_table = new QTableWidget(0, kColumns, this);
    m_table->setObjectName(QStringLiteral("videoSignals"));
    m_table->setHorizontalHeaderLabels({tr("Input"), tr("Where"), tr("Link"), tr("State"), tr("Format"), tr("Aspect"),
                                        tr("Frame rate"), tr("Dropped"), tr("Broken"), tr("Colour"), tr("Pixels"),
                                        tr("Sync"), tr("Bitrate")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    keepHeaderTitlesWhole(m_table->horizontalHeader());
    v->addWidget(m_table, 1);

    m_lipSyncGroup = new QGroupBox(tr("Lip-sync check"), this);
    auto *row = new QHBoxLayout(m_lipSyncGroup);
    m_lipSyncInputs = new QComboBox(m_lipSyncGroup);
    keepNamesShort(m_lipSyncInputs);
    m_startButton = new QPushButton(tr("Start (10 s)"), m_lipSyncGroup);
    m_lipSyncMessage = new QLabel(tr("Choose a camera with its sound, press Start, then clap once in front of it."),
                                  m_lipSyncGroup);
    m_lipSyncMessage->setWordWrap(true);
    m_delayButton = new QPushButton(m_lipSyncGroup);
    m_delayButton->hide();
    row->addWidget(m_lipSyncInputs, 1);
    row->addWidget(m_startButton, 0);
    row->addWidget(m_lipSyncMessage, 3);
    row->addWidget(m_delayButton);
    m_lipSyncGroup->hide();
    v->addWidget(m_lipSyncGroup);
    m_lipSyncTimer = new QTimer(this);
    // Shorter than the 20 ms between pictures at 50 a second, so that each of them can be caught.
    // It also sets how finely the clap can be placed in time.
    m_lipSyncTimer->setInterval(15);
    connect(m_lipSyncTimer, &QTimer::timeout, this, &VideoSignalsPage::lipSyncTick);
    connect(m_startButton, &QPushButton::clicked, this, &VideoSignalsPage::startLipSync);
    connect(m_delayButton, &QPushButton::clicked, this, &VideoSignalsPage::applyLipSyncDelay);
    // isHidden() asks for the group's own flag, whereas isVisible() is also false while the page
    // itself is not shown.
    connect(lipSync, &QPushButton::clicked, this, [this] { m_lipSyncGroup->setVisible(m_lipSyncGroup->isHidden()); });
    connect(report, &QPushButton::clicked, this, &VideoSignalsPage::saveReport);
    auto *note = new QLabel(
        tr("SDI, HDMI and other capture cards, NDI (through NDI Tools), SRT, RTMP, RTSP and ST 2110 streams are all "
           "listed here. Dropped: pictures that should have come but did not. Broken: damaged pictures in a stream. "
           "Sync: how unevenly the pictures arrive. Link shows the SDI class a format needs (3G-SDI for 1080p50)."),
        this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    v->addWidget(note);
    connect(reset, &QPushButton::clicked, this, &VideoSignalsPage::resetCounters);
}

// The one source of time for this page, so that all its stamps can be compared; m_now, when set,
// takes the place of the clock.
qint64 VideoSignalsPage::now() const
{
    return m_now ? m_now() : StudioClock::system()->steadyMillis() + 1; // never 0: 0 marks "no run"
}

// Creates the cell's item at first use and reuses it after that. An invalid colour clears the
// foreground, so a cell that was red goes back to the table's own text colour.
void VideoSignalsPage::setCell(int row, int column, const QString &text, const QColor &color)
{
    QTableWidgetItem *i = m_table->item(row, column);
    if (!i) {
        i = new QTableWidgetItem;
        m_table->setItem(row, column, i);
    }
    i->setText(text);
    i->setForeground(color.isValid() ? QBrush(color) : QBrush());
}

void VideoSignalsPage::setProgramPicture(const QImage &picture)
{
    const qint64 t = now();
    if (m_lastProgramMs > 0) {
        const double interval = double(t - m_lastProgramMs);
        // A moving mean in which the newest interval weighs one tenth: 40 ms so far and 60 ms now
        // give 42. The first interval is taken whole, as there is no mean to blend it with.
        m_programIntervalMs = m_programIntervalMs == 0 ? interval : 0.9 * m_programIntervalMs + 0.1 * interval;
    }
    m_lastProgramMs = t;
    m_programPicture = picture;
}

void VideoSignalsPage::setEncoderState(bool onAir, qint64 fps, qint64 kbps, qint64 droppedTotal,
                                       const QString &encoderText)
{
    m_encoderOnAir = onAir;
    m_encoderFps = fps;
    m_encoderKbps = kbps;
    // Must be tested before m_encoderDropped is overwritten. After a reset at 40, a total of 43
    // shows as 3; if the total then falls to 2, the old base would show -38, so the base goes back
    // to 0.
    if (droppedTotal < m_encoderDropped) // a new encoder run counts from its own start
        m_encoderDroppedBase = 0;
    m_encoderDropped = droppedTotal;
    m_encoderText = encoderText;
}

// Restarts the counts without touching the sources' totals: the next refresh takes each input's
// current broken total as its new baseline, and the encoder's total so far is subtracted from now
// on. Clearing the flags lets an input that is still black or frozen alert once more.
void VideoSignalsPage::resetCounters()
{
    m_droppedCounts.clear();
    m_brokenBaseline.clear();
    m_encoderDroppedBase = m_encoderDropped;
    for (VideoState &s : m_states) {
        s.blackAlerted = false;
        s.frozenAlerted = false;
    }
}

// Names how an input arrives, from its kind and the part of its id after the first colon. A kind
// that matches no test falls through to the web page text.
QString VideoSignalsPage::linkText(const QString &kind, const QString &address,
                                   const DiagnosticsWindow::InputSignal &s) const
{
    if (kind == QLatin1String("camera")) {
        QString description;
        if (cameraDescription) {
            description = cameraDescription(address);
        } else {
            for (const QCameraDevice &d : QMediaDevices::videoInputs())
                if (QString::fromUtf8(d.id()) == address)
                    description = d.description();
        }
        // The declared rate goes before the measured one, which varies and could change the SDI
        // class shown.
        const double rate = s.nominalRate > 0 ? s.nominalRate : s.measuredRate;
        // NDI is tested before the capture cards, so a description that would match both reads as
        // NDI; whatever matches neither counts as a USB camera.
        QString link = description.contains(QLatin1String("NDI"), Qt::CaseInsensitive) ? QStringLiteral("NDI")
            : isCaptureCard(description) ? tr("SDI/HDMI card, %1").arg(sdiLinkName(s.size, rate, s.interlaced))
                                         : tr("Camera (USB)");
        if (!description.isEmpty())
            link += QStringLiteral(" · ") + description;
        return link;
    }
    if (kind == QLatin1String("network")) {
        if (!s.linkText.isEmpty())
            return s.linkText;
        if (address.startsWith(QLatin1String("nmos:")))
            return tr("NMOS receiver %1").arg(address.section(QLatin1Char(':'), 1));
        if (address.endsWith(QLatin1String(".sdp"), Qt::CaseInsensitive))
            return tr("ST 2110 / AES67 (SDP)");
        // The scheme in capitals: an address that begins with "srt:" shows as SRT.
        return address.section(QLatin1Char(':'), 0, 0).toUpper();
    }
    if (kind == QLatin1String("screen"))
        return tr("Screen");
    if (kind == QLatin1String("window"))
        return tr("Window");
    if (kind == QLatin1String("video"))
        return tr("File");
    return tr("Web page");
}

// Writes one row per input in list order, then the Program and encoder rows. Each call adds
// missedSinceLast to the dropped counts, so the same signal list must not be passed twice.
void VideoSignalsPage::refresh(const QList<DiagnosticsWindow::InputSignal> &signalList,
                               const QHash<QString, DiagnosticsWindow::Input> &inputsById)
{
    const qint64 t = now();
    const int n = int(signalList.size());
    m_table->setRowCount(n + 2);
    QSet<QString> seen;
    QList<QPair<QString, QString>> candidates; // id, shown name
    for (int row = 0; row < n; ++row) {
        const DiagnosticsWindow::InputSignal &s = signalList[row];
        seen.insert(s.id);
        const DiagnosticsWindow::Input input = DiagnosticsWindow::inputOf(inputsById, s.id);
        // An id is the kind, a colon and the address; the address keeps any further colons.
        const QString kind = s.id.section(QLatin1Char(':'), 0, 0);
        const QString address = s.id.section(QLatin1Char(':'), 1);
        const QString name = input.name.left(40);
        if (kind == QLatin1String("camera") || kind == QLatin1String("network") || kind == QLatin1String("video"))
            candidates.append({s.id, name});
        m_droppedCounts[s.id] += s.missedSinceLast;
        // Pictures broken before the input was first seen here, or before a reset, are not
        // counted.
        if (!m_brokenBaseline.contains(s.id))
            m_brokenBaseline.insert(s.id, s.brokenTotal);
        VideoState &st = m_states[s.id];
        const qint64 ms = s.msSinceLastPicture;
        // Only a picture less than two seconds old is judged; a negative age means that none has
        // come yet.
        if (pictureSource && ms >= 0 && ms <= 1999 && s.size.isValid())
            analysePicture(st, pictureSource(s.id), t);

        // Sound with neither a codec nor a picture size: such a stream can be in order without
        // sending pictures.
        const bool soundOnly = !s.sound.isEmpty() && s.codec.isEmpty() && !s.size.isValid();
        const bool fresh = ms >= 0 && ms <= kSignalMs;
        // 0 in blackSinceMs means no black run. A run must last kBlackMs before it shows, so a
        // shorter dip to black is passed over.
        const bool black = fresh && st.blackSinceMs != 0 && t - st.blackSinceMs >= kBlackMs;
        // Screens, windows, files and web pages may rightly stand still, so they show "still
        // picture" where a camera or a stream shows FROZEN.
        const bool watched = kind == QLatin1String("camera") || kind == QLatin1String("network");
        const bool still = st.stillSinceMs != 0 && t - st.stillSinceMs >= kStillMs;
        const bool frozen = watched && fresh && still;
        const bool damaged = s.brokenTotal > m_brokenBaseline.value(s.id);
        QString state;
        QColor stateColor;
        // The first match decides. Black is tested before frozen because a black picture stands
        // still too, and damage before stillness so that it is not hidden by it.
        if (soundOnly && ms >= 0 && ms < kSignalMs) {
            state = tr("● sound only");
            stateColor = kGreen;
        } else if (ms < 0) {
            state = tr("● waiting");
            stateColor = kOrange;
        } else if (ms > kSignalMs) {
            state = tr("● NO SIGNAL");
            stateColor = kRed;
        } else if (black) {
            state = tr("● BLACK");
            stateColor = kRed;
        } else if (frozen) {
            state = tr("● FROZEN");
            stateColor = kRed;
        } else if (damaged) {
            state = tr("● damaged pictures");
            stateColor = kOrange;
        } else if (still) {
            state = tr("● still picture");
            stateColor = LookColors::muted;
        } else {
            state = tr("● good");
            stateColor = kGreen;
        }
        // An alert follows the state the row shows: a black camera that also stands still alerts as black.
        const bool shownBlack = state == tr("● BLACK");
        // Compared by the translated text, so a label changed in the chain above must be changed
        // here as well, or its alert stops.
        const bool shownFrozen = state == tr("● FROZEN");
        const bool onAir = input.onProgram || input.onPreview;
        // One alert for each black run, and only for an input on Program or Preview. The flag is
        // set only when an alert goes out, so an input that is already black still alerts when it
        // is put on air or when the box is ticked.
        if (shownBlack && m_warnBlack->isChecked() && !st.blackAlerted && alertHook && onAir) {
            st.blackAlerted = true;
            alertHook(0, tr("%1 sends a black picture.").arg(name), s.id);
        }
        if (shownFrozen && m_warnFrozen->isChecked() && !st.frozenAlerted && alertHook && onAir) {
            st.frozenAlerted = true;
            alertHook(1, tr("The picture of %1 does not move.").arg(name), s.id);
        }
        if (!shownBlack)
            st.blackAlerted = false;
        if (!frozen)
            st.frozenAlerted = false;

        const double rate = s.nominalRate > 0 ? s.nominalRate : s.measuredRate;
        setCell(row, 0, name);
        setCell(row, 1, input.onProgram ? tr("Program") : input.onPreview ? tr("Preview") : tr("ready"),
                input.onProgram ? kRed : input.onPreview ? kGreen : QColor());
        setCell(row, 2, linkText(kind, address, s));
        setCell(row, 3, state, stateColor);
        setCell(row, 4, soundOnly ? s.sound : videoFormatName(s.size, rate, s.interlaced));
        setCell(row, 5,
                soundOnly ? kDash
                          : aspectName(s.size)
                        + (s.size.isValid() ? QStringLiteral("  %1×%2").arg(s.size.width()).arg(s.size.height())
                                            : QString()));
        // More than 8 % off the declared rate: at 25 declared, 22.9 turns orange and 24 does not.
        const bool rateOff = s.measuredRate > 0 && s.nominalRate > 0
            && std::abs(s.measuredRate - s.nominalRate) > 0.08 * s.nominalRate;
        setCell(row, 6,
                s.measuredRate > 0 ? (s.nominalRate > 0 ? QStringLiteral("%1 / %2")
                                                              .arg(figureText(s.measuredRate, 2))
                                                              .arg(figureText(s.nominalRate, 2))
                                                        : figureText(s.measuredRate, 2))
                                   : kDash,
                rateOff ? kOrange : QColor());
        const qint64 dropped = m_droppedCounts.value(s.id);
        setCell(row, 7, QString::number(dropped), dropped != 0 ? kOrange : QColor());
        const int broken = s.brokenTotal - m_brokenBaseline.value(s.id);
        setCell(row, 8, QString::number(broken), broken != 0 ? kRed : QColor());
        setCell(row, 9, s.color.isEmpty() ? kDash : s.color,
                s.color.contains(QLatin1String("HDR")) ? kLightBlue : QColor());
        setCell(row, 10, s.codec.isEmpty() ? s.pixelFormat : QStringLiteral("%1 · %2").arg(s.codec, s.pixelFormat));
        // Uneven means jitter above a quarter of the picture interval: at 50 a second the interval
        // is 20 ms and the limit 5 ms.
        const bool uneven = s.measuredRate > 0 && s.jitterMs > 1000.0 / s.measuredRate / 4;
        setCell(row, 11, s.measuredRate > 0 ? QStringLiteral("±%1 ms").arg(figureText(s.jitterMs, 1)) : kDash,
                uneven ? kOrange : QColor());
        // 9999 is still shown in kbit/s, while 12500 is divided down to 12.5 Mbit/s.
        setCell(row, 12,
                s.kbps < 1       ? kDash
                    : s.kbps < 10000 ? tr("%1 kbit/s").arg(s.kbps)
                                     : tr("%1 Mbit/s").arg(figureText(double(s.kbps) / 1000.0, 1)));
    }

    // The stored Program picture is judged at each refresh, even when no new one has come;
    // notUpdating below keeps an old black picture from being reported as black.
    analysePicture(m_programState, m_programPicture, t);
    const bool scene = !sceneOnProgram || sceneOnProgram();
    // Black counts from the moment a scene is on Program.
    if (!scene)
        m_programState.blackSinceMs = 0;
    const bool notUpdating = m_lastProgramMs == 0 || t - m_lastProgramMs > kSignalMs;
    const bool black = !notUpdating && m_programState.blackSinceMs != 0 && t - m_programState.blackSinceMs >= kBlackMs;
    const bool still = m_programState.stillSinceMs != 0 && t - m_programState.stillSinceMs >= kStillMs;
    const double rate = m_programIntervalMs > 0 ? 1000.0 / m_programIntervalMs : 0;
    setCell(n, 0, tr("Program out"));
    setCell(n, 1, tr("Output"), kRed);
    setCell(n, 2, tr("Studio"));
    setCell(n, 3,
            !scene        ? tr("● no scene on Program")
                : notUpdating ? tr("● not updating")
                : black       ? tr("● BLACK")
                : still       ? tr("● still picture")
                              : tr("● good"),
            !scene ? LookColors::muted : notUpdating || black ? kRed : kGreen);
    setCell(n, 4, videoFormatName(m_programPicture.size(), rate, false));
    setCell(n, 5,
            aspectName(m_programPicture.size())
                + (m_programPicture.isNull()
                       ? QString()
                       : QStringLiteral("  %1×%2").arg(m_programPicture.width()).arg(m_programPicture.height())));
    setCell(n, 6, rate > 0 ? figureText(rate, 2) : kDash);
    // The dashes come first, since the colour cell among them is written over next.
    for (int c = 7; c < kColumns; ++c)
        setCell(n, c, kDash);
    setCell(n, 9, QStringLiteral("BT.709 SDR"));
    // Needs no on-air test, as Program is itself the output. With no scene the black run was set
    // to 0 above, so an empty Program does not alert.
    if (black && m_warnBlack->isChecked() && !m_programState.blackAlerted && alertHook) {
        m_programState.blackAlerted = true;
        alertHook(0, tr("Program is black."), QStringLiteral("program"));
    }
    if (!black)
        m_programState.blackAlerted = false;

    setCell(n + 1, 0, tr("Broadcast / recording"));
    setCell(n + 1, 1, tr("Output"), kRed);
    setCell(n + 1, 2, m_encoderText.isEmpty() ? tr("Encoder") : m_encoderText);
    setCell(n + 1, 3, m_encoderOnAir ? tr("● on air") : tr("● off"), m_encoderOnAir ? kGreen : LookColors::muted);
    // Filling in dashes first also clears the figures of a finished broadcast; they are written
    // over only while on air.
    for (int c = 4; c < kColumns; ++c)
        setCell(n + 1, c, kDash);
    if (m_encoderOnAir) {
        setCell(n + 1, 6, QString::number(m_encoderFps));
        const qint64 dropped = m_encoderDropped - m_encoderDroppedBase;
        setCell(n + 1, 7, QString::number(dropped), dropped != 0 ? kOrange : QColor());
        setCell(n + 1, 12, tr("%1 kbit/s").arg(m_encoderKbps));
    }
    // Forgets the state of inputs that left the list, so one that returns does not bring an old
    // black or still run with it. erase() gives the next entry, so the iterator must not be
    // advanced as well.
    for (auto it = m_states.begin(); it != m_states.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = m_states.erase(it);
    }
    updateLipSyncInputs(candidates);
}

// Rebuilds the list only when the ids or their order changed; doing so at each refresh would
// disturb a user who has it open. The chosen input is found again by its id, and the first one
// takes its place if it is gone.
void VideoSignalsPage::updateLipSyncInputs(const QList<QPair<QString, QString>> &candidates)
{
    bool same = candidates.size() == m_lipSyncInputs->count();
    for (int i = 0; same && i < candidates.size(); ++i)
        same = m_lipSyncInputs->itemData(i).toString() == candidates[i].first;
    if (same)
        return;
    const QSignalBlocker blocker(m_lipSyncInputs);
    const QString current = m_lipSyncInputs->currentData().toString();
    m_lipSyncInputs->clear();
    for (const auto &[id, name] : candidates)
        m_lipSyncInputs->addItem(name, id);
    m_lipSyncInputs->setCurrentIndex(std::max(0, m_lipSyncInputs->findData(current)));
}

QString VideoSignalsPage::lipSyncMessage() const
{
    return m_lipSyncMessage->text();
}

// Needs an input and both the picture and the sound hook. Clearing the stored thumbnail makes the
// first picture a baseline without motion, and the disabled button keeps a second run from wiping
// the samples of the first.
void VideoSignalsPage::startLipSync()
{
    if (m_lipSyncInputs->count() == 0 || !pictureSource || !soundLevel) {
        m_lipSyncMessage->setText(tr("No camera or stream with sound is running."));
        return;
    }
    m_motionSamples.clear();
    m_levelSamples.clear();
    m_lipSyncPicture = {};
    m_delayButton->hide();
    m_lipSyncStartMs = now();
    m_lipSyncTimer->start();
    m_startButton->setEnabled(false);
    m_lipSyncMessage->setText(tr("Listening... clap once, clearly, in front of the camera."));
}

void VideoSignalsPage::lipSyncTick()
{
    const QString id = m_lipSyncInputs->currentData().toString();
    const qint64 t = now() - m_lipSyncStartMs;
    const QImage picture = pictureSource ? pictureSource(id) : QImage();
    if (!picture.isNull()) {
        // A grey thumbnail of 24 by 14 keeps each comparison to 336 pixels, cheap enough for a 15
        // ms timer.
        const QImage thumb =
            picture.scaled(24, 14, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_Grayscale8);
        // The timer can outrun the pictures and meet the same one several times. Equal thumbnails
        // are left out, or their zeros would pull down the mean that the clap is measured against.
        if (!m_lipSyncPicture.isNull() && thumb != m_lipSyncPicture) {
            double motion = 0;
            for (int y = 0; y < 14; ++y) {
                const uchar *a = m_lipSyncPicture.constScanLine(y);
                const uchar *b = thumb.constScanLine(y);
                for (int x = 0; x < 24; ++x)
                    motion += std::abs(int(a[x]) - int(b[x]));
            }
            m_motionSamples.append({t, motion});
        }
        m_lipSyncPicture = thumb;
    }
    // The level is noted at each tick, also without a picture, so that a jump is timed to about
    // one tick.
    m_levelSamples.append({t, soundLevel ? double(soundLevel(id)) : 0.0});
    if (t >= kLipSyncMs)
        lipSyncResult();
}

// Takes the clap's picture time from the strongest motion and its sound time from the steepest
// rise in level, and accepts them only if both stand out. The comparisons are strict, so the
// earlier of two equal samples wins.
void VideoSignalsPage::lipSyncResult()
{
    m_lipSyncTimer->stop();
    m_startButton->setEnabled(true);
    qint64 pictureMs = -1, soundMs = -1;
    double peakMotion = 0, maxRise = 0, sum = 0;
    for (qsizetype i = 1; i < m_motionSamples.size(); ++i)
        if (m_motionSamples[i].second > peakMotion) {
            peakMotion = m_motionSamples[i].second;
            pictureMs = m_motionSamples[i].first;
        }
    for (qsizetype i = 1; i < m_levelSamples.size(); ++i) {
        // The rise, not the loudest level, marks where the clap begins: going from 0.05 to 0.60 is
        // a rise of 0.55.
        const double rise = m_levelSamples[i].second - m_levelSamples[i - 1].second;
        if (rise > maxRise) {
            maxRise = rise;
            soundMs = m_levelSamples[i].first;
        }
    }
    for (const auto &m : std::as_const(m_motionSamples))
        sum += m.second;
    // Divides by at least 1, so a run without motion gives 0 and not NaN.
    const double meanMotion = sum / double(m_motionSamples.size() < 2 ? 1 : m_motionSamples.size());
    // A peak of 3000 over a mean of 1500 is only twice the mean and is turned down; 9000 over 1200
    // passes.
    if (pictureMs < 0 || soundMs < 0 || maxRise < kLeastRise || peakMotion < kClearMotion * meanMotion) {
        m_lipSyncMessage->setText(
            tr("No clear clap was found. Clap once, closer to the camera and the microphone, and try again."));
        return;
    }
    // Negative means that the sound came first: sound at 3045 ms and picture at 3120 ms give -75,
    // and the button offers a delay of 75 ms. Sound that is late cannot be helped by delaying it
    // further, so that case gets advice only.
    m_lipSyncOffsetMs = int(soundMs - pictureMs);
    if (std::abs(m_lipSyncOffsetMs) <= kTogetherMs) {
        m_lipSyncMessage->setText(tr("Picture and sound are together (%1 ms).").arg(m_lipSyncOffsetMs));
    } else if (m_lipSyncOffsetMs < 0) {
        m_lipSyncMessage->setText(tr("The sound comes %1 ms before the picture.").arg(-m_lipSyncOffsetMs));
        m_delayButton->setText(tr("Delay the sound by %1 ms").arg(-m_lipSyncOffsetMs));
        m_delayButton->show();
    } else {
        m_lipSyncMessage->setText(tr("The sound comes %1 ms after the picture: delay the other sources' sound, or "
                                     "check the camera's own delay.")
                                      .arg(m_lipSyncOffsetMs));
    }
}

// Hides the button afterwards, so that one measurement is not applied twice.
void VideoSignalsPage::applyLipSyncDelay()
{
    if (addSoundDelay && m_lipSyncOffsetMs < 0)
        addSoundDelay(m_lipSyncInputs->currentData().toString(), -m_lipSyncOffsetMs);
    m_delayButton->hide();
    m_lipSyncMessage->setText(tr("The sound of this input now waits %1 ms longer.").arg(-m_lipSyncOffsetMs));
}

void VideoSignalsPage::saveReport()
{
    askWhereToSave(this, tr("Video report"), QDir::home().filePath(datedFileName(tr("video %1.txt"))),
                   tr("Text (*.txt)"), [this](const QString &path) { writeReport(path); });
}

// Copies the header and the cells as the last refresh left them. An existing file is replaced, and
// false means that it could not be opened. The stream, declared after the file, is destroyed
// first, so its text is flushed while the file is still open.
bool VideoSignalsPage::writeReport(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "JORV Tremola - " << tr("Video report") << '\n';
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "\n\n";
    QStringList header;
    for (int c = 0; c < m_table->columnCount(); ++c)
        header << m_table->horizontalHeaderItem(c)->text();
    out << header.join(QStringLiteral(" | ")) << '\n';
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QStringList cells;
        // A cell without an item gives an empty text, which keeps the columns in line.
        for (int c = 0; c < m_table->columnCount(); ++c)
            cells << (m_table->item(r, c) ? m_table->item(r, c)->text() : QString());
        out << cells.join(QStringLiteral(" | ")) << '\n';
    }
    return true;
}
