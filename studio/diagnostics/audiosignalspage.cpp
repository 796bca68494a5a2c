/*
 * Measures the sound of the broadcast mix or of one sound input, judges it against a loudness
 * standard and shows, stores and reports the result. Mix frames are pulled by the refresh timer in
 * tick(), while input frames arrive through readInput(), which decodes them and puts them in
 * speaker order; both paths end in the one m_meter, from which the readouts, verdict and report
 * are taken. openInput() is the single place that switches source: it closes the old one, sets the
 * meter's layout, saves the choices and opens the new one. Pausing stops the feeding of the meter,
 * not the reading of the source.
 */
#include "studio/diagnostics/audiosignalspage.h"

#include "common/sounddevice.h"
#include "common/unittexts.h"
#include "common/headertitles.h"

#include "common/flowlayout.h"
#include "common/look.h"
#include "common/namelist.h"
#include "studio/audio/audiocapture.h"
#include "studio/diagnostics/channelmeters.h"
#include "studio/diagnostics/loudnesstarget.h"
#include "studio/diagnostics/monitorcolors.h"
#include "studio/diagnostics/phasescope.h"
#include "studio/diagnostics/reportfile.h"
#include "studio/diagnostics/spectrumview.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Upper bound for the stored layout index. A layout added beyond this number would come back as
// the last counted one after a restart, because the constructor clamps to kLayouts - 1.
constexpr int kLayouts = 4;
// The same bound for the stored index of the loudness standard.
constexpr int kStandards = 5;
constexpr int kMostFramesATick = SoundSignalMeter::kRate; // one second
// Milliseconds of measured sound that must pass before an off-target alert, since the integrated
// loudness of a short stretch still moves a lot.
constexpr qint64 kMeasuringFirstMs = 60000;
constexpr double kAlertLu = 3.0;

// Indexed by SoundFault::kind in tick(), so the order must follow the values of SoundFaultKind.
// The macro only marks the texts for translation under this class's context; the tr() call at the
// point of use looks them up.
const char *const kFaultNames[kSoundFaultKinds] = {
    QT_TRANSLATE_NOOP("AudioSignalsPage", "Clipping"),      QT_TRANSLATE_NOOP("AudioSignalsPage", "Silence"),
    QT_TRANSLATE_NOOP("AudioSignalsPage", "Dropout"),
    QT_TRANSLATE_NOOP("AudioSignalsPage", "Flattened peaks (distortion)"),
    QT_TRANSLATE_NOOP("AudioSignalsPage", "Out of phase"),  QT_TRANSLATE_NOOP("AudioSignalsPage", "DC offset")};

QString settingsPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("signal-monitor.json"));
}

} // namespace

// Rounds down to whole seconds: 3725900 ms gives 01:02:05. Minutes and seconds wrap at 60 but
// hours do not, so 100 hours show as 100:00:00.
QString soundFaultTime(qint64 ms)
{
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3").arg(two(ms / 3600000), two(ms / 60000 % 60), two(ms / 1000 % 60));
}

// With 16-bit stereo a frame is 4 bytes, so 10 pending bytes give 2 frames, 4 samples, and leave 2
// bytes behind. Samples are taken in the machine's own byte order. A channel count below 1 is
// treated as 1, which keeps the division valid.
int decodeInputFrames(QByteArray *pending, bool isFloat, int channels, std::vector<float> *samples)
{
    const int frameBytes = (isFloat ? 4 : 2) * std::max(1, channels);
    const int frames = int(pending->size() / frameBytes);
    // Also shrinks the vector, so its size is exactly what this call decoded; it is empty when no
    // whole frame was there.
    samples->resize(size_t(frames) * size_t(std::max(1, channels)));
    if (isFloat) {
        std::memcpy(samples->data(), pending->constData(), samples->size() * sizeof(float));
    } else {
        const auto *in = reinterpret_cast<const qint16 *>(pending->constData());
        // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0, the same range as
        // float input.
        for (size_t i = 0; i < samples->size(); ++i)
            (*samples)[i] = float(in[i]) / 32768.0F;
    }
    pending->remove(0, qsizetype(frames) * frameBytes);
    return frames;
}

QJsonObject SignalMonitor::loadSettings(const QString &folder)
{
    QFile f(settingsPath(folder));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Broken JSON gives a null document whose object is empty, so callers then fall back to their
    // defaults just as they do without a file.
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Example with 2 input channels, 3 speakers and order {1}: speaker 0 reads channel 1, speaker 1 is
// past the end of the order and reads channel 1 as well, and speaker 2 would read channel 2, which
// does not exist, so it stays silent.
void mapInputChannels(const float *in, int inputFrames, int inputChannels, const std::vector<int> &order,
                      int speakers, std::vector<float> *out)
{
    // Filling with zeros first is what makes a skipped speaker silent; otherwise the reused buffer
    // would still hold samples of the previous read.
    out->assign(size_t(inputFrames) * size_t(speakers), 0.0F);
    for (int j = 0; j < speakers; ++j) {
        const int c = j < int(order.size()) ? order[size_t(j)] : j;
        if (c < 0 || c >= inputChannels) // silence, and never outside the frame
            continue;
        for (int i = 0; i < inputFrames; ++i)
            (*out)[size_t(i) * size_t(speakers) + size_t(j)] = in[size_t(i) * size_t(inputChannels) + size_t(c)];
    }
}

// Builds the widgets, restores the stored choices into them, connects the signals and only then
// opens the source. openInput() uses the lists, the verdict label and the fault table, so all of
// them must exist before it runs.
AudioSignalsPage::AudioSignalsPage(const QString &folder, QWidget *parent)
    : QWidget(parent), m_folder(folder)
{
    const QJsonObject stored = SignalMonitor::loadSettings(folder);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);

    // The keys go on in a second row where the window has no room for them in one.
    auto *top = new FlowLayout;
    m_sourceList = new QComboBox(this);
    m_sourceList->setObjectName(QStringLiteral("soundSource"));
    keepNamesShort(m_sourceList, 24);
    // The empty item data marks the mix; mixChosen() tests for exactly that. Sound inputs carry
    // their device id instead.
    m_sourceList->addItem(tr("On air (the broadcast mix)"), QString());
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        m_sourceList->addItem(tr("Sound input: %1").arg(d.description()), QString::fromUtf8(d.id()));
    // findData() gives -1 when the stored input is no longer present, and max() turns that into 0,
    // the broadcast mix.
    m_sourceList->setCurrentIndex(std::max(0, m_sourceList->findData(stored.value(QLatin1String("source")).toString())));
    m_layoutList = new QComboBox(this);
    m_layoutList->setObjectName(QStringLiteral("speakerLayout"));
    // Items keep the order of speakerLayoutChannels(), because openInput() uses the list index to
    // pick the layout from it.
    for (const SpeakerLayout &l : speakerLayoutChannels())
        m_layoutList->addItem(l.name == QLatin1String("Stereo")  ? tr("Stereo")
                              : l.name == QLatin1String("7.1.4") ? tr("7.1.4 (Atmos bed)")
                                                                 : l.name);
    // A stored index out of range is pulled to the nearest end, so 9 becomes 3 and -2 becomes 0.
    m_layoutList->setCurrentIndex(std::clamp(stored.value(QLatin1String("layout")).toInt(0), 0, kLayouts - 1));
    m_orderButton = new QPushButton(tr("Channel order..."), this);
    m_standardList = new QComboBox(this);
    m_standardList->setObjectName(QStringLiteral("loudnessStandard"));
    // The index here is what updateLoudness() passes to loudnessTargetAt() and what is saved, so
    // the two must list the standards in the same order.
    for (const LoudnessTarget &t : loudnessTargets())
        m_standardList->addItem(tr(t.name.toUtf8().constData()));
    m_standardList->setCurrentIndex(std::clamp(stored.value(QLatin1String("standard")).toInt(0), 0, kStandards - 1));
    for (const QJsonValue &e : stored.value(QLatin1String("order")).toArray())
        m_channelOrder.push_back(e.toInt(0));
    m_pauseButton = new QPushButton(tr("Pause"), this);
    auto *again = new QPushButton(tr("Start again"), this);
    again->setToolTip(tr("Clears the integrated loudness, the maximums and the faults, and measures from now"));
    auto *report = new QPushButton(tr("Save a report..."), this);
    for (QWidget *key : QList<QWidget *>{m_sourceList, m_layoutList, m_orderButton, m_standardList, m_pauseButton,
                                         again, report})
        top->addWidget(key);
    v->addLayout(top, 0);

    auto *middle = new QHBoxLayout;
    m_meters = new ChannelMeters(this);
    m_phase = new PhaseScope(this);
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setVerticalSpacing(2);
    const QString captionStyle = QStringLiteral("color: %1; font-size: 11px;").arg(LookColors::muted.name());
    const QString valueStyle =
        QStringLiteral("font: 600 24px 'Bahnschrift', 'Segoe UI'; color: %1;").arg(LookColors::text.name());
    // Each readout takes two grid rows, the caption in 2r and the value in 2r + 1. Both labels are
    // returned because the integrated readout gives each an object name.
    const auto addReadout = [&](int r, int c, const QString &caption) {
        auto *cap = new QLabel(caption, panel);
        cap->setStyleSheet(captionStyle);
        auto *value = new QLabel(QStringLiteral("—"), panel);
        value->setStyleSheet(valueStyle);
        grid->addWidget(cap, 2 * r, c);
        grid->addWidget(value, 2 * r + 1, c);
        return std::pair{cap, value};
    };
    m_momentary = addReadout(0, 0, tr("Momentary, LUFS")).second;
    m_shortTerm = addReadout(0, 1, tr("Short-term, LUFS")).second;
    const auto integrated = addReadout(1, 0, tr("Integrated, LUFS"));
    integrated.first->setObjectName(QStringLiteral("integratedCaption"));
    integrated.second->setObjectName(QStringLiteral("integrated"));
    m_integrated = integrated.second;
    m_range = addReadout(1, 1, tr("Loudness range, LU")).second;
    m_truePeak = addReadout(2, 0, tr("True peak max, dBTP")).second;
    m_samplePeak = addReadout(2, 1, tr("Sample peak max, dBFS")).second;
    m_targetLine = new QLabel(panel);
    m_targetLine->setWordWrap(true);
    // Row 6 is the first free one: the three rows of readouts fill grid rows 0 to 5.
    grid->addWidget(m_targetLine, 6, 0, 1, 2);
    middle->addWidget(m_meters, 3);
    middle->addWidget(panel, 3);
    middle->addWidget(m_phase, 2);
    v->addLayout(middle, 3);

    auto *bottom = new QHBoxLayout;
    auto *spectrumColumn = new QVBoxLayout;
    auto *spectrumCaption = new QLabel(tr("Frequencies (third octaves)"), this);
    spectrumCaption->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    m_spectrum = new SpectrumView(this);
    spectrumColumn->addWidget(spectrumCaption);
    spectrumColumn->addWidget(m_spectrum, 1);
    auto *verdictColumn = new QVBoxLayout;
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("soundVerdict"));
    m_verdict->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
    m_detail = new QLabel(this);
    // updateLoudness() joins its lines with <br>, which plain text would show literally.
    m_detail->setTextFormat(Qt::RichText);
    m_detail->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    verdictColumn->addWidget(m_verdict);
    verdictColumn->addWidget(m_detail, 1);
    m_faults = new QTableWidget(0, 3, this);
    m_faults->setObjectName(QStringLiteral("soundFaults"));
    m_faults->setHorizontalHeaderLabels({tr("Time"), tr("Fault"), tr("Where")});
    m_faults->horizontalHeader()->setStretchLastSection(true);
    m_faults->verticalHeader()->hide();
    m_faults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_faults->setColumnWidth(0, 70);
    m_faults->setColumnWidth(1, 150);
    keepHeaderTitlesWhole(m_faults->horizontalHeader());
    bottom->addLayout(spectrumColumn, 3);
    bottom->addLayout(verdictColumn, 3);
    bottom->addWidget(m_faults, 3);
    v->addLayout(bottom, 2);

    // Connected after the stored choices are set, so restoring them does not trigger openInput()
    // on a half-built page.
    connect(m_sourceList, &QComboBox::currentIndexChanged, this, &AudioSignalsPage::openInput);
    connect(m_layoutList, &QComboBox::currentIndexChanged, this, [this] {
        // The order belongs to the speakers of the previous layout. An empty order means speaker j
        // reads channel j.
        m_channelOrder.clear();
        openInput();
    });
    connect(m_standardList, &QComboBox::currentIndexChanged, this, [this] {
        saveSettings();
        updateLoudness();
    });
    connect(m_orderButton, &QPushButton::clicked, this, &AudioSignalsPage::chooseChannelOrder);
    connect(m_pauseButton, &QPushButton::clicked, this, [this] { setMeasuring(!m_measuring); });
    connect(again, &QPushButton::clicked, this, &AudioSignalsPage::startAgain);
    connect(report, &QPushButton::clicked, this, &AudioSignalsPage::saveReport);
    m_refresh = new QTimer(this);
    // Milliseconds. The fall of the bars in ChannelMeters is counted per refresh, so another
    // interval also changes how fast they drop.
    m_refresh->setInterval(50);
    connect(m_refresh, &QTimer::timeout, this, &AudioSignalsPage::tick);
    // Nothing has fired for the restored selection, so the first source is opened by hand.
    openInput();
}

AudioSignalsPage::~AudioSignalsPage()
{
    // m_audio is a QPointer and turns null if the engine is destroyed first, in which case there
    // is no reader left to close.
    if (m_mixReader >= 0 && m_audio)
        m_audio->closeMix(m_mixReader);
    // The source is created without a parent, so the object tree does not delete it with the page.
    releaseSoundDevice(m_source);
}

void AudioSignalsPage::setAudioCapture(AudioCapture *audio)
{
    m_audio = audio;
    openInput();
}

bool AudioSignalsPage::mixChosen() const
{
    return m_sourceList->currentData().toString().isEmpty();
}

// Runs at start-up, when the engine is set and at each change of source or layout. The old source
// is let go before the choice is looked at, so the mix reader and a sound input are not open
// together.
void AudioSignalsPage::openInput()
{
    if (m_mixReader >= 0 && m_audio)
        m_audio->closeMix(m_mixReader);
    // A value of -1 also tells tick() and updateLoudness() that the mix is not being measured,
    // which keeps broadcast alerts from being raised for a sound input.
    m_mixReader = -1;
    releaseSoundDevice(m_source);
    // The device returned by start() belongs to the source, so the pointer must not outlive it.
    // readInput() checks for null.
    m_sourceDevice = nullptr;
    // Left-over bytes are in the old format; put before the new data they would shift each sample
    // and channel after them.
    m_pending.clear();
    const bool mix = mixChosen();
    m_layoutList->setEnabled(!mix);
    m_orderButton->setEnabled(!mix);
    const QList<SpeakerLayout> layouts = speakerLayoutChannels();
    // The mix is read as two floats a frame in tick(), so the first layout has to be a two-speaker
    // one.
    m_meter.setLayout(mix ? layouts[0] : layouts.value(m_layoutList->currentIndex()));
    m_faults->setRowCount(0);
    // Done before opening, so the choice is kept even if the device fails to open.
    saveSettings();
    if (mix) {
        if (m_audio) {
            m_mixReader = m_audio->openMix();
        }
    } else {
        // The device is looked up afresh by id; it stays null when the input was unplugged after
        // the list was filled.
        const QByteArray id = m_sourceList->currentData().toString().toUtf8();
        QAudioDevice device;
        for (const QAudioDevice &d : QMediaDevices::audioInputs())
            if (d.id() == id)
                device = d;
        bool opened = false;
        if (!device.isNull()) {
            QAudioFormat format;
            format.setSampleRate(SoundSignalMeter::kRate);
            // Asks for one channel per speaker, at least 2, but not more than the device has. A
            // 12-speaker layout on an 8-channel device opens 8, and with the default order
            // mapInputChannels() leaves speakers 8 to 11 silent.
            format.setChannelCount(std::min(std::max(int(m_meter.layout().channels.size()), 2), device.maximumChannelCount()));
            format.setSampleFormat(QAudioFormat::Float);
            // Float is preferred and 16-bit is the fallback. The format is tested again
            // afterwards, since the rate or channel count may be what the device refuses.
            if (!device.isFormatSupported(format))
                format.setSampleFormat(QAudioFormat::Int16);
            if (device.isFormatSupported(format)) {
                // Taken from the format actually opened; readInput() cuts frames by these two
                // values, so they must be set before data arrives.
                m_inputChannels = format.channelCount();
                m_inputIsFloat = format.sampleFormat() == QAudioFormat::Float;
                m_source = new QAudioSource(device, format);
                m_sourceDevice = m_source->start();
                if (m_sourceDevice) {
                    connect(m_sourceDevice, &QIODevice::readyRead, this, &AudioSignalsPage::readInput);
                    opened = true;
                }
            }
        }
        if (!opened)
            m_verdict->setText(tr("This sound input cannot be measured at 48 kHz."));
    }
    // The timer runs for sound inputs too, because tick() collects the faults and refreshes the
    // readouts for both kinds of source.
    m_refresh->start();
}

void AudioSignalsPage::readInput()
{
    if (!m_sourceDevice)
        return;
    // Read even while paused, so the device buffer does not fill up and old sound is not measured
    // on resuming.
    m_pending += m_sourceDevice->readAll();
    // A frame split between two reads waits for its rest, so later frames keep their channels.
    const int frames = decodeInputFrames(&m_pending, m_inputIsFloat, m_inputChannels, &m_samples);
    if (frames == 0)
        return;
    mapInputChannels(m_samples.data(), frames, m_inputChannels, m_channelOrder, m_meter.channels(), &m_buffer);
    if (m_measuring)
        m_meter.feed(m_buffer.data(), frames);
}

void AudioSignalsPage::feed(const float *frames, int count)
{
    m_meter.feed(frames, count);
}

// Only a gate before the meter in tick() and readInput(). Figures measured so far stay, and
// measuring on carries them forward. The button names what the next click does.
void AudioSignalsPage::setMeasuring(bool on)
{
    m_measuring = on;
    m_pauseButton->setText(on ? tr("Pause") : tr("Measure"));
}

void AudioSignalsPage::startAgain()
{
    m_meter.reset();
    m_faults->setRowCount(0);
    // The measured time goes back to 0 with the meter. With the old mark kept, the time since the
    // last alert would be negative and hold back new alerts.
    m_lastOffTargetAlertMs = -1;
    updateLoudness();
}

// The input need not be reopened, as readInput() applies the order at its next read. The meter is
// reset so that figures from two different channel assignments are not mixed.
void AudioSignalsPage::setChannelOrder(const std::vector<int> &order)
{
    m_channelOrder = order;
    saveSettings();
    m_meter.reset();
}

void AudioSignalsPage::tick()
{
    if (m_mixReader >= 0 && m_audio) {
        // Reckoned by the engine's clock and the reader's own place, so a late
        // tick neither skips sound nor asks for sound not played yet.
        const qint64 due = std::min<qint64>(m_audio->framesDue(m_mixReader), kMostFramesATick);
        if (due > 0) {
            // Two interleaved channels per frame; a full second at 48 kHz is 96000 floats.
            m_buffer.assign(size_t(due) * 2, 0.0F);
            // Read whether or not it will be measured, so the reader keeps its place and resuming
            // starts with current sound instead of a backlog.
            m_audio->readMix(m_mixReader, m_buffer.data(), int(due));
            // Frames that pass while no output is active are dropped here, so idle time does not
            // count towards the loudness or raise silence faults.
            if (m_measuring && m_audio->outputsActive.load())
                m_meter.feed(m_buffer.data(), int(due));
        }
    }
    // Faults are taken before the visibility check below, so the list and the silence alert keep
    // working while the page is hidden.
    for (const SoundFault &f : m_meter.takeFaults()) {
        // Newest on top. The row limit below therefore cuts off the oldest faults, and
        // writeSoundReport() walks the rows backwards.
        m_faults->insertRow(0);
        m_faults->setItem(0, 0, new QTableWidgetItem(soundFaultTime(f.timeMs)));
        // The clamp keeps an unknown kind within kFaultNames.
        auto *kind = new QTableWidgetItem(QStringLiteral("● ") + tr(kFaultNames[std::clamp(f.kind, 0, kSoundFaultKinds - 1)]));
        const bool mild = f.kind == int(SoundFaultKind::Silence) || f.kind == int(SoundFaultKind::DcOffset);
        kind->setForeground(mild ? monitorcolors::warning : monitorcolors::problem);
        m_faults->setItem(0, 1, kind);
        m_faults->setItem(0, 2, new QTableWidgetItem(f.where));
        // Only silence in the mix raises an alert; a quiet sound input is just listed. The hook
        // may be unset, and calling an empty std::function throws.
        if (f.kind == int(SoundFaultKind::Silence) && m_mixReader >= 0 && alertHook)
            alertHook(1, tr("No sound in the broadcast."));
    }
    if (m_faults->rowCount() > kMaxFaultRows)
        m_faults->setRowCount(kMaxFaultRows);
    const std::vector<SoundSignalMeter::Reading> readings = m_meter.readMeters();
    if (!isVisible())
        return;
    m_meters->setValues(m_meter.layout().channels, readings);
    m_phase->setCorrelation(m_meter.phase());
    m_phase->setPoints(m_meter.phasePoints());
    m_phase->update();
    m_spectrum->setBands(m_meter.bands());
    m_spectrum->update();
    m_momentary->setText(levelText(m_meter.momentary(), 1));
    m_shortTerm->setText(levelText(m_meter.shortTerm(), 1));
    m_integrated->setText(levelText(m_meter.integratedLufs(), 1));
    m_range->setText(figureText(m_meter.loudnessRange(), 1));
    m_truePeak->setText(levelText(m_meter.truePeakMaxDb(), 1));
    m_samplePeak->setText(levelText(m_meter.samplePeakMaxDb(), 1));
    updateLoudness();
}

// Called by tick() and also directly after a change of standard or a restart, so the verdict does
// not wait for the next refresh.
void AudioSignalsPage::updateLoudness()
{
    const LoudnessTarget target = loudnessTargetAt(m_standardList->currentIndex());
    const SoundStatus status = judgeSound(m_meter, target);
    // Time in measured sound, not on the clock: 2928000 samples at 48 kHz are 61000 ms, and a
    // pause does not advance it.
    const qint64 t = m_meter.samples() * 1000 / SoundSignalMeter::kRate;
    // With the loudness 3.4 LU off target, the first alert comes once more than 60 s have been
    // measured. If that was at 61000, the next needs a time above 121000. A mark of -1 means no
    // alert has been given yet.
    if (status.loudnessMeasured && alertHook && m_mixReader >= 0 && std::abs(status.offTargetLu) > kAlertLu
        && t > kMeasuringFirstMs && (m_lastOffTargetAlertMs < 0 || t - m_lastOffTargetAlertMs > kAlertEveryMs)) {
        m_lastOffTargetAlertMs = t;
        alertHook(0, tr("The broadcast is at %1 LUFS; the target is %2.")
                         .arg(figureText(m_meter.integratedLufs(), 1))
                         .arg(shortNumber(target.target)));
    }
    m_detail->setText(status.lines.join(QStringLiteral("<br>")));
    // Applies only until the first sound is measured. Once there are figures, the normal verdict
    // stays up even after the outputs stop.
    if (m_mixReader >= 0 && m_audio && !m_audio->outputsActive.load() && t == 0) {
        m_verdict->setText(tr("● The broadcast mix is measured while the studio is live, recording or sending an "
                              "output. Until then, choose a sound input above."));
        m_verdict->setWordWrap(true);
        m_verdict->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13px; color: #f5a623;"));
        return;
    }
    static const char *const verdicts[] = {QT_TR_NOOP("● Sound quality: good"), QT_TR_NOOP("● Sound quality: check"),
                                           QT_TR_NOOP("● Sound quality: fault")};
    static const char *const colors[] = {"#14c85a", "#f5a623", "#e8202e"};
    // Keeps the severity within the two three-entry tables above: 0 good, 1 check, 2 fault.
    const int worst = std::clamp(status.worst, 0, 2);
    m_verdict->setText(tr(verdicts[worst]));
    m_verdict->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: %1;").arg(QLatin1String(colors[worst])));
    m_targetLine->setText(tr("Target %1 LUFS ±%2, true peak at most %3 dBTP")
                              .arg(shortNumber(target.target), shortNumber(target.tolerance),
                                   shortNumber(target.truePeakLimit)));
}

void AudioSignalsPage::saveSettings() const
{
    QJsonArray order;
    for (int c : m_channelOrder)
        order.append(c);
    // The source is stored by device id and so survives a changed device order, while layout and
    // standard are stored as list positions and change meaning if those lists are rearranged.
    const QJsonObject root{{QStringLiteral("source"), m_sourceList->currentData().toString()},
                           {QStringLiteral("layout"), m_layoutList->currentIndex()},
                           {QStringLiteral("standard"), m_standardList->currentIndex()},
                           {QStringLiteral("order"), order}};
    // Without a folder the page works but remembers nothing.
    if (m_folder.isEmpty())
        return;
    QSaveFile f(settingsPath(m_folder)); // a failed write keeps the old choices whole
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    f.commit();
}

void AudioSignalsPage::chooseChannelOrder()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Channel order"));
    auto *form = new QFormLayout(&dialog);
    form->addRow(new QLabel(tr("Which channel of the sound input each speaker is on:"), &dialog));
    const QStringList speakers = m_meter.layout().channels;
    // Offers at least as many channels as there are speakers, so the default of speaker j on
    // channel j can be shown even on a smaller input. With 2 input channels and 6 speakers,
    // picking channel 5 gives silence.
    const int entries = std::max(m_inputChannels, int(speakers.size()));
    QList<QComboBox *> rows;
    for (int j = 0; j < speakers.size(); ++j) {
        auto *box = new QComboBox(&dialog);
        for (int i = 1; i <= entries; ++i)
            box->addItem(tr("Channel %1").arg(i));
        // The texts count from 1 but the index from 0: "Channel 3" is stored as 2, which is what
        // mapInputChannels() expects.
        box->setCurrentIndex(j < int(m_channelOrder.size()) ? m_channelOrder[size_t(j)] : j);
        form->addRow(speakers[j], box);
        rows.append(box);
    }
    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Changes only the boxes; the order is not stored until the dialog is accepted. Capturing rows
    // by reference works because exec() returns before it goes out of scope.
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, &dialog, [&rows] {
        for (int j = 0; j < rows.size(); ++j)
            rows[j]->setCurrentIndex(j);
    });
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<int> order;
    for (QComboBox *box : rows)
        order.push_back(box->currentIndex());
    setChannelOrder(order);
}

// Takes the verdict, details and faults from the widgets as last shown, but the figures straight
// from the meter.
QString AudioSignalsPage::writeSoundReport() const
{
    QStringList lines;
    lines << QStringLiteral("JORV Tremola - ") + tr("Sound report");
    lines << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    lines << tr("Source") + QStringLiteral(": ") + m_sourceList->currentText() + QStringLiteral(" (")
            + m_meter.layout().name + QLatin1Char(')');
    lines << tr("Standard") + QStringLiteral(": ") + m_standardList->currentText();
    // Whole seconds, rounded down.
    lines << tr("Measured") + QStringLiteral(": ") + QString::number(m_meter.samples() / SoundSignalMeter::kRate)
            + secondsSuffix();
    lines << QString();
    lines << tr("Integrated, LUFS") + QStringLiteral(": ") + levelText(m_meter.integratedLufs(), 1);
    lines << tr("Loudness range, LU") + QStringLiteral(": ") + figureText(m_meter.loudnessRange(), 1);
    lines << tr("Momentary max, LUFS") + QStringLiteral(": ") + levelText(m_meter.momentaryMax(), 1);
    lines << tr("Short-term max, LUFS") + QStringLiteral(": ") + levelText(m_meter.shortTermMax(), 1);
    lines << tr("True peak max, dBTP") + QStringLiteral(": ") + levelText(m_meter.truePeakMaxDb(), 1);
    lines << tr("Sample peak max, dBFS") + QStringLiteral(": ") + levelText(m_meter.samplePeakMaxDb(), 1);
    lines << tr("Lowest phase correlation") + QStringLiteral(": ") + figureText(m_meter.phaseLowest(), 2);
    lines << tr("DC offset") + QStringLiteral(": ") + figureText(m_meter.dcOffsetDb(), 0) + QStringLiteral(" dBFS");
    lines << QString();
    lines << m_verdict->text();
    QString detail = m_detail->text();
    // Line breaks are converted before the tags are stripped, otherwise the pattern below would
    // remove them and run the lines together.
    detail.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    detail.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    lines << detail;
    lines << QString();
    lines << tr("Faults") + QLatin1Char(':');
    // From the bottom row up, which lists the faults oldest first.
    for (int r = m_faults->rowCount() - 1; r >= 0; --r) {
        QString line = m_faults->item(r, 0)->text() + QStringLiteral("  ") + m_faults->item(r, 1)->text();
        const QString where = m_faults->item(r, 2) ? m_faults->item(r, 2)->text() : QString();
        if (!where.isEmpty())
            line += QStringLiteral("  ") + where;
        lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void AudioSignalsPage::saveReport()
{
    // The report is composed in the callback, so it holds the figures of the moment the path is
    // given, not of the click.
    askWhereToSave(this, tr("Sound report"), QDir::home().filePath(datedFileName(tr("sound %1.txt"))),
                   tr("Text (*.txt)"), [this](const QString &path) {
                       QFile f(path);
                       if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
                           f.write(writeSoundReport().toUtf8());
                   });
}
