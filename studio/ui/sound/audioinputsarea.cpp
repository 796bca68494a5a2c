// The audio inputs of the sound desk: the inputs the control window lists
// opened and watched, the microphone, the add-input menu and the strip menu.
#include "studio/ui/sound/audioinputsarea.h"

#include "common/logevent.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/control/controlwindow.h"

#include <QAudioDevice>
#include <QJsonObject>
#include <QMediaDevices>
#include <QMenu>
#include <QTimer>

namespace {

constexpr int kAudioMessageMs = 10000;
constexpr int kConnectedAgainMs = 8000;
// Below three channels fillAudioInputMenu offers no split choice at all; this is the bound on the
// other side.
constexpr int kMaxSplitChannels = 16;
// Passed to ControlWindow::showPage, so it has to follow that window's own page numbering.
constexpr int kControlAudioInputsPage = 3;

// The device id as text, the form in which the input list's "device" field and the microphone
// setting are compared with connected devices.
QString deviceIdText(const QAudioDevice &device)
{
    return QString::fromUtf8(device.id());
}

} // namespace

// Stores what it is given and starts nothing: wire() has to run before openStored(), which uses
// the control window. The Host functions are called without a check, so each one must be set.
AudioInputsArea::AudioInputsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_audio(services.audio),
      m_host(std::move(host))
{
}

// To be called once. Two timers lead to checkAudioInputs: a repeating one every kInputCheckMs, and
// a single shot after a device event. Menu choices go out to the control window and come back as
// audioInputsChanged, which applies the whole list.
void AudioInputsArea::wire(ControlWindow *control, QWidget *window)
{
    m_controlWindow = control;
    m_menuParent = window;
    m_inputCheckTimer = new QTimer(this);
    m_inputCheckTimer->setInterval(kInputCheckMs);
    connect(m_inputCheckTimer, &QTimer::timeout, this, &AudioInputsArea::checkAudioInputs);
    m_inputCheckTimer->start();
    // The sound server's device events: a check shortly after, once the list settled.
    m_inputChangeTimer = new QTimer(this);
    m_inputChangeTimer->setSingleShot(true);
    m_inputChangeTimer->setInterval(kInputChangeMs);
    connect(m_inputChangeTimer, &QTimer::timeout, this, &AudioInputsArea::checkAudioInputs);
    auto *devices = new QMediaDevices(this);
    // start() on a running timer begins the wait anew, so a burst of events ends in one check:
    // events at 0, 300 and 500 ms give a single check at 1200 ms.
    connect(devices, &QMediaDevices::audioInputsChanged, m_inputChangeTimer, qOverload<>(&QTimer::start));
    // The control window owns the input list; the window only applies it.
    connect(this, &AudioInputsArea::audioInputRequested, m_controlWindow, &ControlWindow::addAudioInput);
    connect(this, &AudioInputsArea::audioInputRemoveRequested, m_controlWindow, &ControlWindow::removeAudioInput);
    connect(m_controlWindow, &ControlWindow::audioInputsChanged, this, &AudioInputsArea::applyAudioInputs);
}

void AudioInputsArea::openStored()
{
    // An empty list needs no pass of its own, since applyMicrophone rebuilds the mixer in either
    // case.
    if (const QJsonArray inputs = m_controlWindow->audioInputList(); !inputs.isEmpty())
        applyAudioInputs(inputs);
    applyMicrophone();
}

// Works in two passes: first it stops open inputs that left the list or changed, then it opens
// listed inputs that are not open. An unchanged input keeps its running stream, so the call can be
// repeated with the same list, as checkAudioInputs does.
void AudioInputsArea::applyAudioInputs(const QJsonArray &inputs)
{
    m_audioInputList = inputs;
    QHash<int, QJsonObject> wanted;
    for (const QJsonValue &v : inputs)
        wanted.insert(v.toObject().value(QLatin1String("id")).toInt(), v.toObject());
    for (auto it = m_openAudioInputs.begin(); it != m_openAudioInputs.end();) {
        const auto w = wanted.constFind(it.key());
        // A different device or split needs another stream, so the input is stopped here and
        // opened again under the same id in the second pass.
        if (w != wanted.cend() && w->value(QLatin1String("device")).toString() == it->device
            && w->value(QLatin1String("split")).toBool() == it->split) {
            ++it;
            continue;
        }
        m_audio->stopInput(it.key());
        it = m_openAudioInputs.erase(it);
    }
    // Collected in the order of the list, because m_openAudioInputs is a hash and has no order to
    // give the mixer.
    QList<QPair<QString, QString>> channels;
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    for (int k = 0; k < inputs.size(); ++k) {
        const QJsonObject input = inputs[k].toObject();
        const int id = input.value(QLatin1String("id")).toInt();
        if (const auto open = m_openAudioInputs.constFind(id); open != m_openAudioInputs.cend()) {
            channels += open->channels;
            continue;
        }
        const QString device = input.value(QLatin1String("device")).toString();
        const bool split = input.value(QLatin1String("split")).toBool();
        // The position in the list names the input until a connected device with the same id
        // supplies its description.
        QString label = tr("Audio input %1").arg(k + 1);
        for (const QAudioDevice &d : devices)
            if (deviceIdText(d) == device)
                label = d.description();
        QString error;
        const QList<QPair<QString, int>> opened = m_audio->startInput(id, device, split, &error);
        // Device and split are part of the key, so changing either one lets a new failure be
        // shown. Input 2 on device "mic", split, gives "2/mic/1".
        const QString failureKey = QStringLiteral("%1/%2/%3").arg(id).arg(device).arg(split);
        if (opened.isEmpty()) {
            if (!m_reportedInputFailures.contains(failureKey)) {
                m_reportedInputFailures.insert(failureKey);
                m_host.showStatus(QStringLiteral("%1: %2").arg(label, error), kAudioMessageMs);
            }
            continue;
        }
        // A success clears the mark, so a later failure of the same input is reported again.
        m_reportedInputFailures.remove(failureKey);
        OpenAudioInput entry{device, split, {}};
        // Number 0 stands for the input as a whole and takes the plain label; others add their
        // number, so "Desk" with number 3 becomes "Desk 3".
        for (const auto &[channelId, number] : opened)
            entry.channels.append({channelId, number == 0 ? label : QStringLiteral("%1 %2").arg(label).arg(number)});
        channels += entry.channels;
        m_openAudioInputs.insert(id, entry);
    }
    for (const auto &[key, label] : std::as_const(channels))
        m_host.playStoredGain(key);
    // Set before the rebuild, so that mixerInputLabels() already returns the new list while
    // rebuildMixer runs.
    m_mixerInputLabels = channels;
    m_host.rebuildMixer();
}

// Brings the microphone in line with the settings and rebuilds the mixer on every path, also when
// the start fails. checkAudioInputs watches only the listed inputs, so a failed microphone is
// tried again only by another call of this.
void AudioInputsArea::applyMicrophone()
{
    if (!m_host.settings().micOn) {
        m_audio->stopMicrophone();
        m_microphoneOnMixer = false;
        m_host.rebuildMixer();
        return;
    }
    QString error;
    m_microphoneOnMixer = m_audio->startMicrophone(m_host.settings().micDevice, &error);
    if (!m_microphoneOnMixer)
        m_host.showStatus(tr("Microphone: %1").arg(error), kAudioMessageMs);
    m_host.rebuildMixer();
}

// Fills the menu anew from the devices connected now, so it should run each time before the menu
// is shown. A device in use stays visible but disabled. Choosing an entry opens nothing here: it
// only emits the request for the control window's list.
void AudioInputsArea::fillAudioInputMenu(QMenu *menu)
{
    menu->clear();
    QSet<QString> inUse;
    for (const QJsonValue &v : std::as_const(m_audioInputList))
        inUse.insert(v.toObject().value(QLatin1String("device")).toString());
    // An empty micDevice means the system's default input, so that device is the one to mark as
    // used.
    if (m_host.settings().micOn)
        inUse.insert(m_host.settings().micDevice.isEmpty() ? deviceIdText(QMediaDevices::defaultAudioInput())
                                                           : m_host.settings().micDevice);
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    for (const QAudioDevice &d : devices) {
        const QString id = deviceIdText(d);
        const bool used = inUse.contains(id);
        // Offered split only with more than a stereo pair of its own.
        const int channels = deviceChannels(d);
        // A device with two channels gets one plain entry; one with eight gets a submenu offering
        // a stereo channel or "Every input separately (8)".
        if (channels < 3) {
            QAction *action = menu->addAction(d.description());
            action->setEnabled(!used);
            connect(action, &QAction::triggered, this, [this, id] { emit audioInputRequested(id, false); });
            continue;
        }
        QMenu *sub = menu->addMenu(d.description());
        sub->setEnabled(!used);
        connect(sub->addAction(tr("One stereo channel")), &QAction::triggered, this,
                [this, id] { emit audioInputRequested(id, false); });
        connect(sub->addAction(tr("Every input separately (%1)").arg(channels)), &QAction::triggered,
                this, [this, id] { emit audioInputRequested(id, true); });
    }
    if (devices.isEmpty())
        menu->addAction(tr("No microphone is connected"))->setEnabled(false);
    menu->addSeparator();
    connect(menu->addAction(tr("Audio inputs...")), &QAction::triggered, this, [this] {
        m_controlWindow->showPage(kControlAudioInputsPage);
        m_host.openToolWindow(m_controlWindow);
    });
}

// First closes what failed or vanished, then reopens only if a listed input that is not open has
// its device present. An unplugged device is closed by one check; once plugged in again, a later
// check finds it present but not open, and applyAudioInputs opens it.
void AudioInputsArea::checkAudioInputs()
{
    QSet<QString> present;
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        present.insert(deviceIdText(d));
    bool reopen = false;
    for (auto it = m_openAudioInputs.begin(); it != m_openAudioInputs.end();) {
        // The sound server moves the stream of a vanished device to another
        // one, which keeps it "healthy": an absent device counts as failed.
        if (!m_audio->inputFailed(it.key()) && present.contains(it->device)) {
            ++it;
            continue;
        }
        // A failed input whose device is still there can be retried at once; an absent one is only
        // closed.
        reopen = reopen || present.contains(it->device);
        m_audio->stopInput(it.key());
        it = m_openAudioInputs.erase(it);
    }
    // Also catches inputs closed by an earlier check and those that could not be opened before.
    for (const QJsonValue &v : std::as_const(m_audioInputList)) {
        const QJsonObject input = v.toObject();
        if (!m_openAudioInputs.contains(input.value(QLatin1String("id")).toInt(0))
            && present.contains(input.value(QLatin1String("device")).toString()))
            reopen = true;
    }
    if (!reopen)
        return;
    // Taken after the closing loop, so an input closed and reopened within this same check counts
    // as newly connected.
    const QList<int> before = m_openAudioInputs.keys();
    applyAudioInputs(m_audioInputList);
    for (const QJsonValue &v : std::as_const(m_audioInputList)) {
        const int id = v.toObject().value(QLatin1String("id")).toInt();
        // Skips inputs that ran all along and those that failed to open again; a split input
        // reports each of its channels.
        if (before.contains(id) || !m_openAudioInputs.contains(id))
            continue;
        for (const auto &[key, name] : std::as_const(m_openAudioInputs[id].channels)) {
            const QString text = tr("Audio input connected again: %1").arg(name);
            logEvent(LogLevel::Info, QStringLiteral("audio"), text);
            m_host.showStatus(text, kConnectedAgainMs);
        }
    }
}

void AudioInputsArea::showStripMenu(const QString &key, const QPoint &at)
{
    // The menu deletes itself on closing, so the pointer must not be used after exec().
    if (QMenu *menu = stripMenu(key))
        menu->exec(at);
}

// Returns null for keys without the "input:" prefix. The returned menu deletes itself when closed,
// so a caller must not keep it.
QMenu *AudioInputsArea::stripMenu(const QString &key)
{
    if (!key.startsWith(QLatin1String("input:")))
        return nullptr;
    auto *menu = new QMenu(m_menuParent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The second part of the key is the input's id: "input:3:1" gives 3, so the entry removes the
    // whole input, not one channel of a split one.
    const int input = key.section(QLatin1Char(':'), 1, 1).toInt();
    connect(menu->addAction(tr("Remove this microphone")), &QAction::triggered, this, [this, input] {
        // After the menu has closed, never inside its own handler.
        QMetaObject::invokeMethod(
            this, [this, input] { emit audioInputRemoveRequested(input); }, Qt::QueuedConnection);
    });
    return menu;
}
