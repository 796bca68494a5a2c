/*
 * Captures microphone audio into memory and writes it out as a WAV file. One timer serves both
 * phases: during the countdown its ticks count down and finally open the microphone, afterwards
 * they only refresh the running time. A non-null m_source marks a take in progress and a positive
 * m_countdown the wait before it, and the button, closing and the timer all decide by these two.
 * Bytes are converted to 16-bit as they arrive and gathered in m_samples until the stop, which
 * drains the device, ends the source and saves.
 */
#include "editor/ui/sound/voiceoverdialog.h"

#include "common/look.h"
#include "editor/audio/wavfile.h"
#include "editor/ui/widgets/timecode.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace editor {

namespace {
constexpr int kTickMs = 100;
// 30 ticks of 100 ms make the 3 seconds that the check box names and the first "3" shows; change
// them together.
constexpr int kCountdownTicks = 30;
constexpr int kRate = 48000;
// In microseconds: 48000 Hz 16-bit stereo gives 2400 frames, or 9600 bytes.
constexpr qint64 kBufferUs = 50000;
} // namespace

VoiceOverDialog::VoiceOverDialog(const QString &folder, int fps, QWidget *parent)
    : QDialog(parent),
      m_folder(folder),
      m_fps(std::max(fps, 1))
{
    setWindowTitle(tr("Record a voice-over"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_microphone = new QComboBox;
    const QAudioDevice defaultInput = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        // The device itself travels as item data, so startRecording() opens exactly the chosen one
        // without a lookup by its description.
        m_microphone->addItem(device.description(), QVariant::fromValue(device));
        if (device.id() == defaultInput.id())
            m_microphone->setCurrentIndex(m_microphone->count() - 1);
    }
    m_level = new QProgressBar;
    m_level->setRange(0, 100);
    m_level->setTextVisible(false);
    m_level->setFixedHeight(10);
    form->addRow(tr("Microphone"), m_microphone);
    form->addRow(tr("Level"), m_level);
    v->addLayout(form);
    m_playFilm = new QCheckBox(tr("Play the film while recording (use headphones)"));
    m_playFilm->setChecked(true);
    m_countdownBox = new QCheckBox(tr("Count down 3 seconds first"));
    m_countdownBox->setChecked(true);
    v->addWidget(m_playFilm);
    v->addWidget(m_countdownBox);
    m_time = new QLabel(timecodeText(0));
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setFont(uiFont(26, 600, 1));
    m_time->setObjectName(QStringLiteral("voiceOverTime"));
    v->addWidget(m_time);
    m_status = new QLabel(tr("The recording starts at the playhead and goes on a free audio track."));
    m_status->setWordWrap(true);
    m_status->setObjectName(QStringLiteral("status"));
    v->addWidget(m_status);
    auto *buttons = new QHBoxLayout;
    m_record = new QPushButton(tr("Record"));
    m_record->setObjectName(QStringLiteral("primary"));
    m_record->setMinimumHeight(34);
    auto *close = new QPushButton(tr("Close"));
    buttons->addWidget(m_record, 1);
    buttons->addWidget(close);
    v->addLayout(buttons);
    connect(m_record, &QPushButton::clicked, this, &VoiceOverDialog::toggleRecording);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    if (m_microphone->count() == 0) {
        m_record->setEnabled(false);
        m_status->setText(tr("No microphone was found. Connect one and open this window again."));
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &VoiceOverDialog::tick);
}

VoiceOverDialog::~VoiceOverDialog()
{
    // The source's own teardown runs pending events: it must end while this
    // dialog is still whole, not among the children a widget deletes last.
    if (m_source) {
        m_source->stop();
        delete m_source;
    }
}

QString VoiceOverDialog::timecodeText(qint64 frames) const
{
    return formatTimecode(frames, m_fps);
}

void VoiceOverDialog::toggleRecording()
{
    // Idle means neither a source nor a countdown, so a press during the countdown cancels it
    // instead of starting a second one.
    if (!m_source && m_countdown == 0) {
        m_record->setText(tr("Stop"));
        // The choice is read only when the countdown ends, so the box stays locked from the first
        // press.
        m_microphone->setEnabled(false);
        if (!m_countdownBox->isChecked()) {
            startRecording();
            return;
        }
        m_countdown = kCountdownTicks;
        m_time->setText(QStringLiteral("3"));
        m_timer->start();
        return;
    }
    stopRecording();
}

void VoiceOverDialog::stopTake()
{
    if (m_source || m_countdown > 0)
        stopRecording();
}

void VoiceOverDialog::tick()
{
    if (m_countdown > 0) {
        --m_countdown;
        // Rounds up to whole seconds: 21 to 29 ticks left show 3, 20 shows 2, 1 still shows 1.
        m_time->setText(QString::number((m_countdown + 9) / 10));
        if (m_countdown == 0)
            startRecording();
        return;
    }
    if (m_source) {
        // Milliseconds to whole frames, rounded down: 2500 ms at 25 fps is frame 62. The clock
        // gives the time, not the amount of audio received.
        m_time->setText(timecodeText(m_elapsed.elapsed() * m_fps / 1000));
    }
}

void VoiceOverDialog::startRecording()
{
    const QAudioDevice device = m_microphone->currentData().value<QAudioDevice>();
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(device.maximumChannelCount() >= 2 ? 2 : 1);
    // The preferred format may differ in rate, channels and sample type. m_format keeps what was
    // really used, for the conversion in appendCaptured() and the file header in save().
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    m_format = format;
    m_samples.clear();
    // Not parented: the backend hangs its own objects on the source's parent,
    // and their teardown runs events, so the source is ended by hand.
    m_source = new QAudioSource(device, format);
    // A short buffer, so that Stop finds the take's last words already
    // delivered instead of still held by the sound server.
    m_source->setBufferSize(format.bytesForDuration(kBufferUs));
    m_device = m_source->start();
    // Undoes what toggleRecording() set up. The timer may still be running from the countdown, and
    // a null m_source lets the next press start afresh.
    if (!m_device) {
        delete m_source;
        m_source = nullptr;
        m_timer->stop();
        m_record->setText(tr("Record"));
        m_microphone->setEnabled(true);
        m_status->setText(tr("The microphone could not be opened."));
        return;
    }
    connect(m_device, &QIODevice::readyRead, this, &VoiceOverDialog::readMicrophone);
    m_elapsed.start();
    m_timer->start();
    m_status->setText(tr("Recording..."));
    // Sent only once the microphone is open, so a failed start never sets the film playing.
    emit recordingStarted(m_playFilm->isChecked());
}

void VoiceOverDialog::readMicrophone()
{
    if (m_device)
        appendCaptured(m_device->readAll());
}

void VoiceOverDialog::appendCaptured(const QByteArray &bytes)
{
    // m_samples holds 16-bit samples whatever the device delivers; the level shows just the latest
    // chunk.
    const QByteArray pcm = toPcm16(bytes, m_format.sampleFormat());
    m_samples.append(pcm);
    m_level->setValue(pcm16LevelPercent(pcm));
}

void VoiceOverDialog::stopRecording()
{
    m_timer->stop();
    m_record->setText(tr("Record"));
    m_microphone->setEnabled(true);
    // Cancelled before the microphone opened: recordingStarted was not sent, so there is no stop
    // to announce and nothing to save.
    if (m_countdown > 0) {
        m_countdown = 0;
        m_time->setText(timecodeText(0));
        return;
    }
    if (!m_source)
        return;
    // Takes the bytes still waiting while the source runs; after stop() the end of the take could
    // be lost.
    readMicrophone();
    m_source->stop();
    m_source->deleteLater();
    // Deletion waits for the event loop, but clearing both pointers makes the dialog idle at once:
    // a late readyRead then finds no device and appends nothing.
    m_source = nullptr;
    m_device = nullptr;
    m_level->setValue(0);
    // Goes out before save(), whose warning box would hold the news back until it is closed.
    emit recordingStopped();
    save();
}

void VoiceOverDialog::save()
{
    if (m_samples.isEmpty()) {
        m_status->setText(tr("Nothing was recorded."));
        return;
    }
    // Never over another take: a free name, written beside as ".part" and
    // renamed once whole.
    QDir().mkpath(m_folder);
    const QString base = tr("Voice") + QDateTime::currentDateTime().toString(QStringLiteral(" yyyy-MM-dd HH-mm-ss"));
    const QString path = freeWavPath(m_folder, base);
    const QString part = path + QStringLiteral(".part");
    // The rename runs only after a complete write. QFile::rename does not replace an existing
    // file, so a name taken in the meantime counts as a failure too.
    const bool written =
        writeWavFile(part, m_samples, m_format.sampleRate(), m_format.channelCount()) && QFile::rename(part, path);
    if (!written) {
        QFile::remove(part);
        QMessageBox::warning(this, windowTitle(),
                             tr("The recording could not be saved in %1.").arg(QDir::toNativeSeparators(m_folder)));
        return;
    }
    m_status->setText(tr("Saved and placed on the timeline: %1").arg(QFileInfo(path).fileName()));
    m_time->setText(timecodeText(0));
    // Last, so that listeners find the finished file under its final name.
    emit recorded(path);
}

void VoiceOverDialog::done(int result)
{
    // Closing while recording keeps the take, as Stop would.
    if (m_source || m_countdown > 0)
        stopRecording();
    QDialog::done(result);
}

} // namespace editor
