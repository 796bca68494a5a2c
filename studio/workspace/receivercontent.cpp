/*
 * Receives a network stream or an NDI source and shows its picture, levels and a caption, with its
 * sound played on request. The kind picks the input fields, and streamAddress() turns these into
 * the one text that start() hands to a NetworkInput or an NdiReceiver. Their handlers do not touch
 * the widgets: they leave picture, stream line, peaks and signal state in members, and refresh()
 * carries these to the view on a timer. m_lock guards the pending picture, the stream line and
 * m_sound, while the peaks are atomic. Receiving needs both an active panel and an address, so
 * setActive() and watch() each check for the other half.
 */
#include "studio/workspace/receivercontent.h"
#include "common/unittexts.h"

#include "common/logevent.h"
#include "platform/secretstore.h"
#include "studio/sources/ndi.h"
#include "studio/sources/networkinput.h"
#include "studio/sources/sourceids.h"
#include "studio/workspace/levelbars.h"
#include "studio/workspace/pictureview.h"
#include "studio/workspace/soundout.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStreamKind = 6;
constexpr int kRtspKind = 7;
constexpr int kSrtKind = 8;
constexpr int kNdiKind = 9;
// About 30 refreshes a second; the timer sets the pace of the view, not the rate of the stream.
constexpr int kRefreshMs = 33;
constexpr int kDefaultPort = 9000;
constexpr int kDefaultLatency = 200;
constexpr int kMinLatency = 20;
constexpr int kMaxLatency = 8000;
constexpr int kPassphraseWidth = 110;
constexpr int kNdiSearchMs = 2000;
// Share of its height a level bar keeps per refresh. After ten silent refreshes, about a third of
// a second, 0.85^10 or roughly 0.2 is left.
constexpr double kBarFall = 0.85;

// An atomic float raised to at least the value.
void raisePeak(std::atomic<float> &peak, float value)
{
    // A failed exchange puts the current value into seen, so the loop tests again and ends once
    // another thread has stored a peak at least as high.
    float seen = peak.load();
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {
    }
}

// Maps a linear peak to a bar height over a range of 60 dB: 1.0 is 0 dB and gives 1, 0.1 is -20 dB
// and gives 40/60 or 0.67, and 0.001 is -60 dB and gives 0. The early return keeps zero away from
// the logarithm.
double levelOf(float peak)
{
    if (peak <= 0.000001f)
        return 0;
    return std::clamp((20 * std::log10(double(peak)) + 60) / 60, 0.0, 1.0);
}

} // namespace

ReceiverContent::ReceiverContent(int kindNumber, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent)
{
    kind = kindNumber;
    QVBoxLayout *column = flatColumn(this);
    QHBoxLayout *head = headRow(this, column);
    if (kind == kSrtKind) {
        m_hostEdit = new QLineEdit(settings.value(QStringLiteral("host")).toString(), this);
        m_hostEdit->setPlaceholderText(tr("Address (empty: wait for the sender)"));
        head->addWidget(m_hostEdit, 1);
        m_portBox = new QSpinBox(this);
        m_portBox->setRange(1, 65535);
        m_portBox->setValue(settings.value(QStringLiteral("port")).toInt(kDefaultPort));
        head->addWidget(m_portBox);
        m_modeBox = new QComboBox(this);
        m_modeBox->addItem(tr("Caller"), QStringLiteral("caller"));
        m_modeBox->addItem(tr("Listener"), QStringLiteral("listener"));
        m_modeBox->setToolTip(tr("Caller: this computer calls the sender. Listener: the sender calls this computer."));
        // Anything but "listener", a missing value included, selects Caller.
        m_modeBox->setCurrentIndex(settings.value(QStringLiteral("mode")).toString() == QLatin1String("listener") ? 1 : 0);
        head->addWidget(m_modeBox);
        m_latencyBox = new QSpinBox(this);
        m_latencyBox->setRange(kMinLatency, kMaxLatency);
        m_latencyBox->setSuffix(tr(" ms"));
        m_latencyBox->setToolTip(tr("Latency: more is safer over a poor network"));
        m_latencyBox->setValue(settings.value(QStringLiteral("latency")).toInt(kDefaultLatency));
        head->addWidget(m_latencyBox);
        m_passphraseEdit = new QLineEdit(this);
        m_passphraseEdit->setPlaceholderText(tr("Passphrase"));
        m_passphraseEdit->setEchoMode(QLineEdit::Password);
        m_passphraseEdit->setMaximumWidth(kPassphraseWidth);
        // Stored protected; a value that is not (older, or typed into the file) is read as itself.
        const QString stored = settings.value(QStringLiteral("passphrase")).toString();
        // Kept in its stored form, as settings() falls back on it when protecting the text fails.
        m_storedPassphrase = stored;
        bool failed = false;
        const QString plain = platform::SecretStore::unprotectText(stored, &failed);
        m_passphraseEdit->setText(failed ? stored : plain);
        head->addWidget(m_passphraseEdit);
    } else if (kind == kNdiKind) {
        m_sourceBox = new QComboBox(this);
        m_sourceBox->setEditable(true);
        m_sourceBox->setToolTip(tr("NDI® sources of this network"));
        m_sourceBox->setCurrentText(settings.value(QStringLiteral("source")).toString());
        head->addWidget(m_sourceBox, 1);
        QToolButton *find = smallToolButton(QStringLiteral("⟳"), tr("Look for NDI® sources"));
        find->setParent(this);
        connect(find, &QToolButton::clicked, this, &ReceiverContent::findNdi);
        head->addWidget(find);
    } else {
        m_addressEdit = new QLineEdit(settings.value(QStringLiteral("address")).toString(), this);
        m_addressEdit->setPlaceholderText(kind == kRtspKind ? tr("rtsp://camera/stream")
                                                            : tr("HLS, RTMP, HTTP, UDP or RTP address"));
        connect(m_addressEdit, &QLineEdit::returnPressed, this, &ReceiverContent::watch);
        head->addWidget(m_addressEdit, 1);
    }
    auto *watchButton = new QPushButton(tr("Watch"), this);
    connect(watchButton, &QPushButton::clicked, this, &ReceiverContent::watch);
    head->addWidget(watchButton);
    m_listenButton = smallToolButton(QStringLiteral("🔈"), tr("Listen on this computer"));
    m_listenButton->setParent(this);
    m_listenButton->setCheckable(true);
    connect(m_listenButton, &QToolButton::toggled, this, &ReceiverContent::setListening);
    head->addWidget(m_listenButton);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_view = new PictureView(this);
    body->addWidget(m_view, 1);
    m_levels = new LevelBars(this);
    body->addWidget(m_levels);
    column->addLayout(body, 1);

    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ReceiverContent::refresh);

    // Must come before showIdle(), which reads it. Nothing is received yet: that begins with
    // setActive(true).
    m_hasAddress = !streamAddress().isEmpty();
    showIdle();
    // Comes after showIdle(), which would wipe these messages. The search runs by itself only when
    // no source was saved.
    if (kind == kNdiKind) {
        QString reason;
        if (!ndiAvailable(&reason))
            setMessage(reason);
        else if (m_sourceBox->currentText().isEmpty())
            findNdi();
    }
}

ReceiverContent::~ReceiverContent()
{
    // The handlers capture this, so the receiver is ended before the members they write to are
    // destroyed.
    stop();
    const QMutexLocker locker(&m_lock);
    m_sound.reset();
}

QJsonObject ReceiverContent::settings() const
{
    if (kind == kSrtKind) {
        // A passphrase that cannot be protected is not stored empty: the one stored before stays.
        QString stored;
        QString why;
        if (platform::SecretStore::protectText(m_passphraseEdit->text(), &stored, &why)) {
            // The newest protected form becomes the fallback for a later failure, in place of the
            // one loaded by the constructor.
            m_storedPassphrase = stored;
        } else {
            stored = m_storedPassphrase;
            setMessage(tr("Not stored, so it lasts only until the studio closes: %1").arg(why));
            logEvent(LogLevel::Error, QStringLiteral("Workspace"),
                     QStringLiteral("The passphrase of a receiver was not stored, the one stored before is kept: %1")
                         .arg(why));
        }
        // The fields are saved as they stand. An empty host is saved with the mode shown in the
        // box, although streamAddress() then listens whatever the mode says.
        return {{QStringLiteral("host"), m_hostEdit->text()},
                {QStringLiteral("port"), m_portBox->value()},
                {QStringLiteral("mode"), m_modeBox->currentData().toString()},
                {QStringLiteral("latency"), m_latencyBox->value()},
                {QStringLiteral("passphrase"), stored}};
    }
    if (kind == kNdiKind)
        return {{QStringLiteral("source"), m_sourceBox->currentText()}};
    return {{QStringLiteral("address"), m_addressEdit->text()}};
}

void ReceiverContent::setActive(bool active)
{
    // Remembered for watch(), which starts receiving only in an active panel.
    m_active = active;
    // stop() leaves the view alone, so the last picture stays on it while the panel is inactive.
    if (!active)
        stop();
    else if (m_hasAddress)
        start();
}

QString ReceiverContent::title() const
{
    const QString t = kind == kNdiKind ? m_sourceBox->currentText()
        : kind == kSrtKind             ? m_hostEdit->text()
                                       : streamShortName(m_addressEdit->text());
    return t.isEmpty() ? kindName(kind) : kindName(kind) + QStringLiteral(": ") + t;
}

void ReceiverContent::release()
{
    stop();
}

QString ReceiverContent::streamShortName(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return text.section(QLatin1Char('?'), 0, 0);
    return url.port() >= 1 ? host + QLatin1Char(':') + QString::number(url.port()) : host;
}

QString ReceiverContent::streamAddress() const
{
    if (kind == kNdiKind)
        return m_sourceBox->currentText().trimmed();
    if (kind != kSrtKind)
        return m_addressEdit->text().trimmed();
    bool listener = m_modeBox->currentData().toString() == QLatin1String("listener");
    QString host = m_hostEdit->text().trimmed();
    // There is nobody to call without a host, so the mode box is overruled.
    if (host.isEmpty())
        listener = true;
    // A listener binds to all IPv4 addresses of this computer; a host that was typed is not used.
    if (listener)
        host = QStringLiteral("0.0.0.0");
    QUrl url;
    url.setScheme(QStringLiteral("srt"));
    url.setHost(host, QUrl::DecodedMode);
    url.setPort(m_portBox->value());
    // The box counts milliseconds and the address takes a thousand times that, so 200 becomes
    // 200000.
    QString query = QStringLiteral("mode=%1&latency=%2")
                        .arg(listener ? QStringLiteral("listener") : QStringLiteral("caller"))
                        .arg(qint64(m_latencyBox->value()) * 1000);
    // Percent encoding keeps signs such as & or # from ending the parameter early: "a&b" is sent
    // as "a%26b".
    if (const QString passphrase = m_passphraseEdit->text(); !passphrase.isEmpty())
        query += QStringLiteral("&passphrase=") + QString::fromLatin1(passphrase.toUtf8().toPercentEncoding());
    url.setQuery(query, QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

void ReceiverContent::watch()
{
    stop();
    const QString address = streamAddress();
    m_hasAddress = !address.isEmpty();
    // Emitted before the address is checked, so a refused address is announced as a change too.
    emit changed();
    // An NDI source is a name and not an address, so it skips this check.
    if (kind != kNdiKind && m_hasAddress && !isSupportedNetworkAddress(address)) {
        setMessage(tr("This address cannot be watched. Check how it is written."));
        // Keeps setActive(true) from starting an address that was just refused.
        m_hasAddress = false;
        return;
    }
    if (m_active && m_hasAddress)
        start();
    else
        showIdle();
}

void ReceiverContent::start()
{
    // Ends a receiver that is still running, so there is one at most, and sets the signal state
    // back before the new one can report.
    stop();
    const QString address = streamAddress();
    if (address.isEmpty())
        return;
    // Lets refresh() tell a signal that was lost from one that never came.
    m_sawPicture = false;
    setMessage(tr("Connecting..."));
    if (kind == kNdiKind) {
        NdiReceiver::Handlers h;
        h.onPicture = [this](const QImage &picture) { onPicture(picture); };
        h.onSound = [this](const float *stereo, int frames, const float *) { onSound(stereo, frames); };
        h.onState = [this](bool present) { onState(present); };
        m_ndi = std::make_unique<NdiReceiver>(address, std::move(h));
    } else {
        NetworkInput::Handlers h;
        h.onPicture = [this](const QImage &picture) { onPicture(picture); };
        h.onStreamInfo = [this](const NetworkInput::StreamInfo &info) {
            onStreamLine(streamLineOf(info.protocol, info.width, info.height, info.interlaced, info.frameRate,
                                      info.videoCodec, info.kbps, info.audio));
        };
        h.onSound = [this](const float *stereo, int frames, const float *) { onSound(stereo, frames); };
        h.onConnection = [this](bool present) { onState(present); };
        m_input = startNetworkInput(address, std::move(h));
    }
    // Without this timer the handlers would still collect data, but none of it would reach the
    // view.
    m_refreshTimer.start();
}

// Ends whichever receiver runs, and does no harm when there is none. Each is told to stop before
// its object is released.
void ReceiverContent::stop()
{
    m_refreshTimer.stop();
    if (m_input) {
        stopNetworkInput(m_input.get());
        m_input.reset();
    }
    if (m_ndi) {
        m_ndi->stop();
        m_ndi.reset();
    }
    // Cleared last, so a state reported while the receiver was ending does not remain.
    m_signalState = 0;
}

bool ReceiverContent::isReceiving() const
{
    // True from the moment a receiver exists, even before its first picture.
    return m_input || m_ndi;
}

void ReceiverContent::setMessage(const QString &text) const
{
    // refresh() sets the same text at each tick while the signal is missing; this test spares the
    // repaint. The method is const because settings() reports through it.
    if (m_view->message == text)
        return;
    m_view->message = text;
    m_view->update();
}

void ReceiverContent::showIdle()
{
    m_view->image = QImage();
    m_view->update();
    setMessage(QString());
    // With NDI unavailable the prompt is left out, as pressing Watch would not help.
    if (!m_hasAddress && (kind != kNdiKind || ndiAvailable()))
        setMessage(tr("Enter the address and press Watch"));
}

void ReceiverContent::onPicture(const QImage &picture)
{
    // Just the latest picture is kept: one that arrives before the next refresh() replaces the one
    // waiting.
    const QMutexLocker locker(&m_lock);
    m_pendingPicture = picture;
    m_hasPendingPicture = true;
}

void ReceiverContent::onSound(const float *stereo, int frames)
{
    float left = 0;
    float right = 0;
    // Samples alternate left and right. Two frames of 0.1, -0.5, -0.3, 0.2 give peaks of 0.3 on
    // the left and 0.5 on the right.
    for (int i = 0; i < frames; ++i) {
        left = std::max(left, std::abs(stereo[2 * i]));
        right = std::max(right, std::abs(stereo[2 * i + 1]));
    }
    raisePeak(m_peakLeft, left);
    raisePeak(m_peakRight, right);
    // Held through append(), so setListening() cannot take the output away in the middle of it.
    const QMutexLocker locker(&m_lock);
    if (m_sound)
        m_sound->append(stereo, frames);
}

void ReceiverContent::onState(bool present)
{
    // 1 is a signal, 2 is none; 0, set by stop(), means nothing has been reported yet.
    m_signalState = present ? 1 : 2;
}

void ReceiverContent::onStreamLine(const QString &line)
{
    const QMutexLocker locker(&m_lock);
    m_streamLine = line;
}

QString ReceiverContent::streamLineOf(const QString &protocol, int width, int height, bool interlaced, double fps,
                                      const QString &codec, qint64 kbps, const QString &sound)
{
    // Whole rates are shown without decimals and others with two: 25 against 29.97. The small
    // tolerance absorbs rounding in the double.
    const bool whole = std::abs(fps - std::round(fps)) < 1e-9;
    QString line = QStringLiteral("%1 · %2×%3%4 · %5 fps · %6 · %7 kb/s")
                       .arg(protocol)
                       .arg(width)
                       .arg(height)
                       .arg(interlaced ? QStringLiteral("i") : QString())
                       .arg(figureText(fps, whole ? 0 : 2))
                       .arg(codec)
                       .arg(kbps);
    if (!sound.isEmpty())
        line += QStringLiteral(" · ") + sound;
    return line;
}

void ReceiverContent::refresh()
{
    QImage picture;
    bool taken = false;
    QString caption;
    {
        // The lock covers just the taking over, so the handlers do not wait while the view is
        // updated.
        const QMutexLocker locker(&m_lock);
        if (m_hasPendingPicture) {
            picture = std::exchange(m_pendingPicture, QImage());
            m_hasPendingPicture = false;
            taken = true;
        }
        caption = m_streamLine;
    }
    if (taken) {
        m_sawPicture = true;
        setMessage(QString());
        m_view->image = picture;
        m_view->update();
    }
    // Comes after the picture has cleared the message, so a missing signal has the last word. When
    // the signal is back, the text stays until the next picture arrives.
    if (m_signalState == 2)
        setMessage(m_sawPicture ? tr("The signal was lost. Waiting for it to come back...")
                                : tr("No signal yet. Waiting..."));
    // Streams describe themselves through onStreamLine(); for NDI the caption is made from the
    // size of the picture just taken.
    if (kind != kNdiKind) {
        if (m_view->caption != caption) {
            m_view->caption = caption;
            m_view->update();
        }
    } else if (taken) {
        const QString ndiCaption = tr("NDI® · %1×%2").arg(picture.width()).arg(picture.height());
        if (m_view->caption != ndiCaption) {
            m_view->caption = ndiCaption;
            m_view->update();
        }
    }
    // exchange(0) takes the loudest sample since the last refresh and starts a new measurement. A
    // bar rises at once but falls step by step: from 1.0 in silence to 0.85, then 0.72.
    m_levels->left = std::max(m_levels->left * kBarFall, levelOf(m_peakLeft.exchange(0)));
    m_levels->right = std::max(m_levels->right * kBarFall, levelOf(m_peakRight.exchange(0)));
    m_levels->update();
}

void ReceiverContent::setListening(bool on)
{
    m_listenButton->setText(on ? QStringLiteral("🔊") : QStringLiteral("🔈"));
    // Declared outside the locked block, so the old output is destroyed after the lock is released
    // and does not hold up onSound().
    std::shared_ptr<SoundOut> gone;
    {
        const QMutexLocker locker(&m_lock);
        gone = std::exchange(m_sound, on ? std::make_shared<SoundOut>() : nullptr);
    }
}

bool ReceiverContent::hasSoundOut() const
{
    const QMutexLocker locker(&m_lock);
    return bool(m_sound);
}

// The content keeps ownership. The pointer is null while not listening, and the lock no longer
// protects it after the return, so it must not be used once listening is switched off.
SoundOut *ReceiverContent::soundOut() const
{
    const QMutexLocker locker(&m_lock);
    return m_sound.get();
}

void ReceiverContent::findNdi()
{
    QString reason;
    if (!ndiAvailable(&reason)) {
        setMessage(reason);
        return;
    }
    setMessage(tr("Looking for NDI® sources..."));
    auto *watcher = new QFutureWatcher<QStringList>(this);
    // Connected before setFuture(), so a quick end is not missed. With this as context, the
    // handler is not called once the panel is gone.
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        // Deletion waits for the event loop, so the result can still be read on the next line.
        watcher->deleteLater();
        ndiSearchFinished(watcher->result());
    });
    // The search takes its time on a pool thread instead of blocking the window, and captures
    // nothing, so it may outlast the panel.
    watcher->setFuture(QtConcurrent::run([] { return findNdiSources(kNdiSearchMs); }));
}

void ReceiverContent::ndiSearchFinished(const QStringList &names)
{
    // Read when the search ends, so text typed meanwhile counts too. It must be put back because
    // clear() empties the edit field; if it was empty, the first source found is shown instead.
    const QString typed = m_sourceBox->currentText();
    m_sourceBox->clear();
    m_sourceBox->addItems(names);
    if (!typed.isEmpty())
        m_sourceBox->setCurrentText(typed);
    if (names.isEmpty())
        setMessage(tr("No NDI® source was found on this network"));
    else
        setMessage(m_hasAddress ? QString() : tr("Choose a source and press Watch"));
}

// Serves all receiver kinds, as the constructor picks fields by the kind it is given; the studio
// is not needed.
WorkspaceContent *makeReceiverContent(int kind, WorkspaceStudio *, const QJsonObject &settings, QWidget *parent)
{
    return new ReceiverContent(kind, settings, parent);
}
