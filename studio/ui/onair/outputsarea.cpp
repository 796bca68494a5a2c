// The programme outputs: each network row of the Output window with an
// encoder of its own, and the full-screen picture on a monitor.
#include "studio/ui/onair/outputsarea.h"

#include "common/logevent.h"
#include "common/look.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/spoutsender.h"
#include "studio/sources/ndi.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/onair/programscreen.h"
#include "studio/ui/scenes/scenestatearea.h"

#include <QActionGroup>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Without this pause, a listener that ends as soon as it starts would be restarted in a tight
// loop.
constexpr int kListenerRestartMs = 1000;
constexpr int kSendScenesNoticeMs = 1500;

// Tells onOutputState which encoders to start again when they end. For RTMP the wildcard host is
// enough; an SRT address must also carry mode=listener, otherwise its end counts as final.
bool listensForReceiver(const QString &address)
{
    return address.startsWith(QLatin1String("rtmp://0.0.0.0"))
        || (address.startsWith(QLatin1String("srt://0.0.0.0")) && address.contains(QLatin1String("mode=listener")));
}

} // namespace

// Multiplies before dividing, because 16 / 9 in integers is 1. A height of 1080 gives 17280 / 9 =
// 1920.
QSize canvasOfHeight(int height)
{
    return {16 * height / 9, height};
}

// The functions in Host are called without a test, and an empty std::function throws, so the owner
// must set those used here. The button from outputKey and the scene from selectedScene may be
// null; both are tested.
OutputsArea::OutputsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// The dialog belongs to its Qt parent; the area keeps only a plain pointer to it.
OutputWindow *OutputsArea::makeOutputWindow(Database *database, QWidget *window)
{
    setOutputWindow(new OutputWindow(database, window));
    return m_outputWindow;
}

void OutputsArea::showOutputWindow()
{
    QList<SceneChoice> choices;
    for (const Scene &s : m_host.scenes())
        choices.append({qint32(s.id), s.name});
    m_outputWindow->setScenes(choices);
    m_host.openToolWindow(m_outputWindow);
}

// Must run once, before outputs start or a menu is filled: those paths use m_outputWindow without
// a null check, and a second call would connect the engine's frames twice.
void OutputsArea::setOutputWindow(OutputWindow *window)
{
    m_outputWindow = window;
    connect(m_outputWindow, &OutputWindow::toggleRequested, this,
            [this] { m_outputsRunning ? stopOutputs() : startOutputs(); });
    // The screen shows Program or Preview as its source says; a screen set to
    // anything else (a scene) gets neither.
    connect(m_services.engine, &LiveEngine::programFrameReady, this, [this](const QImage &frame) {
        // With no screen open the cast of null gives null and the frame is dropped. The source
        // compared here is the one read at the last start, not the one now chosen in the window.
        if (auto *screen = qobject_cast<ProgramScreen *>(m_programScreen);
            screen && m_outputScreenSource == QLatin1String("program"))
            screen->setPicture(frame);
    });
    connect(m_services.engine, &LiveEngine::previewFrameReady, this, [this](const QImage &frame) {
        if (auto *screen = qobject_cast<ProgramScreen *>(m_programScreen);
            screen && m_outputScreenSource == QLatin1String("preview"))
            screen->setPicture(frame);
    });
}

// Reads the window's settings once, makes an encoder for each usable row, starts them and then
// passes their configs to the host. While outputs run it returns at once, so new settings need
// stopOutputs first.
void OutputsArea::startOutputs()
{
    if (m_outputsRunning)
        return;
    const ExternalOutputs outputs = m_outputWindow->outputs();
    // A row that is on but has a blank address does not count as something to send.
    bool wanted = outputs.screenOn;
    for (const NetworkOutput &row : outputs.network)
        wanted = wanted || (row.on && !row.address.trimmed().isEmpty());
    if (!wanted) {
        m_host.showStatus(tr("Add an address or switch on the screen in Output settings."), 10000);
        showOutputWindow();
        return;
    }
    const BroadcastSettings &settings = m_host.settings();
    const int h = settings.height;
    QSize size = canvasOfHeight(h);
    // The width follows the output height and loses its lowest bit to stay even: from 1920 x 1080
    // to a height of 480, 1920 * 480 / 1080 = 853 becomes 852.
    if (outputs.height > 0 && outputs.height != h && h > 0)
        size = QSize((size.width() * outputs.height / h) & ~1, outputs.height);

    QList<OutputConfig> engineOutputs;
    QList<QPair<StreamEncoder *, EncoderSettings>> runs;
    m_outputRows.clear();
    // r stays the row number of the window even when rows are skipped: with rows 0 and 2 on,
    // m_outputRows is {0, 2} and the encoders are outputEncoder1 and outputEncoder3.
    for (int r = 0; r < outputs.network.size(); ++r) {
        const NetworkOutput &row = outputs.network[r];
        const QString address = row.address.trimmed();
        if (!row.on || address.isEmpty())
            continue;
        OutputConfig c;
        c.size = size;
        // With no scene selected, a preview row passes both branches and keeps the kind
        // OutputConfig starts with, as a program row does.
        if (row.source == QLatin1String("preview") && m_host.selectedScene()) {
            c.kind = OutputConfig::Preview;
            c.scene = *m_host.selectedScene();
        } else if (row.source.startsWith(QLatin1String("scene:"))) {
            // The prefix "scene:" has six characters, so "scene:12" gives 12.
            const qint64 id = row.source.mid(6).toLongLong();
            const auto it = std::find_if(m_host.scenes().cbegin(), m_host.scenes().cend(),
                                         [id](const Scene &s) { return s.id == id; });
            if (it == m_host.scenes().cend()) {
                // Only this row fails; it gets no encoder and the loop goes on with the others.
                m_outputWindow->setRowState(r, StreamEncoder::Failed, tr("The scene of this output was removed."));
                continue;
            }
            c.kind = OutputConfig::OwnScene;
            c.scene = *it;
        }
        auto *encoder = new StreamEncoder(m_services.audio, this);
        encoder->setObjectName(QStringLiteral("outputEncoder%1").arg(r + 1));
        encoder->setContext(m_services.context);
        const bool listener = listensForReceiver(address);
        // The signal carries neither row nor listener flag, so the lambda keeps both by value.
        connect(encoder, &StreamEncoder::stateChanged, this,
                [this, encoder, r, listener](StreamEncoder::State state, const QString &detail) {
                    onOutputState(encoder, r, listener, state, detail);
                });
        // onOutputState ignores encoders that are not in this hash, so the entry has to exist
        // before the encoder starts.
        m_outputStates.insert(encoder, StreamEncoder::Connecting);
        c.encoder = encoder;
        engineOutputs.append(c);
        m_outputEncoders.append(encoder);
        m_outputRows.append(r);
        // Frame rate and encoder come from the broadcast settings, the bitrates from the Output
        // window. A copy stays in m_outputSettings, from which a listener is started again.
        EncoderSettings run;
        run.destinations = {{row.name.isEmpty() ? tr("Output %1").arg(r + 1) : row.name, address, QString()}};
        run.size = size;
        run.fps = settings.fps;
        run.videoKbps = outputs.videoKbps;
        run.audioKbps = outputs.audioKbps;
        run.encoder = settings.encoder;
        run.audioChannels = 2;
        run.adaptive = false;
        m_outputSettings.insert(encoder, run);
        m_outputWindow->setRowState(r, StreamEncoder::Connecting, QString());
        runs.append({encoder, run});
    }
    for (const auto &[encoder, run] : std::as_const(runs))
        encoder->start(run);
    m_outputsRunning = true;
    // With only the screen on there is nothing for the host to adopt.
    if (!engineOutputs.isEmpty())
        m_host.adoptOutputs(engineOutputs);

    if (outputs.screenOn) {
        m_outputScreenSource = outputs.screenSource;
        // The screen has no parent, so stopOutputs or closeScreen must delete it.
        auto *screen = new ProgramScreen;
        const QList<QScreen *> monitors = QGuiApplication::screens();
        QScreen *monitor = nullptr;
        for (QScreen *s : monitors)
            if (s->name() == outputs.screen)
                monitor = s;
        // If the chosen monitor is not connected, the second one is taken, or the first when it is
        // the only one.
        if (!monitor && !monitors.isEmpty())
            monitor = monitors.size() > 1 ? monitors[1] : monitors[0];
        if (monitor) {
            screen->setGeometry(monitor->geometry());
            screen->showFullScreen();
            screen->setGeometry(monitor->geometry());
        }
        m_programScreen = screen;
    }
    m_outputWindow->setRunning(true);
    if (QPushButton *key = m_host.outputKey()) {
        key->setText(tr("Stop output"));
        setLit(key, true);
    }
    // updateOutputStatus returns early until m_outputsRunning is set, so states reported during
    // the starts above are first summed up here.
    updateOutputStatus();
    m_host.updateBusyState();
}

// Runs for each state change of a row's encoder and keeps the hash, the row's cell and the status
// line in step. After stopOutputs has cleared the hash, a late call ends at the first test.
void OutputsArea::onOutputState(StreamEncoder *encoder, int row, bool listener, StreamEncoder::State state,
                                const QString &detail)
{
    if (!m_outputStates.contains(encoder))
        return;
    if (listener && m_outputsRunning && (state == StreamEncoder::Idle || state == StreamEncoder::Failed)) {
        // A listener waits again for its next receiver.
        m_outputStates.insert(encoder, StreamEncoder::Connecting);
        m_outputWindow->setRowState(row, StreamEncoder::Connecting, QString());
        // stopOutputs does not cancel this timer and may have deleted the encoder meanwhile. The
        // pointer is therefore only compared with the lists first, and used only if they still
        // hold it.
        QTimer::singleShot(kListenerRestartMs, this, [this, encoder] {
            if (m_outputsRunning && m_outputEncoders.contains(encoder) && m_outputSettings.contains(encoder))
                encoder->start(m_outputSettings.value(encoder));
        });
        updateOutputStatus();
        return;
    }
    m_outputStates.insert(encoder, state);
    // The detail ends up in the row's tooltip and in the status line, both times through
    // redactedAddress.
    m_outputWindow->setRowState(row, state, redactedAddress(detail));
    if (state == StreamEncoder::Failed)
        m_host.showStatus(tr("Output %1: %2").arg(row + 1).arg(redactedAddress(detail)), 15000);
    updateOutputStatus();
}

// Each comparison adds 0 or 1. Two encoders, one live and one failed, with the screen open give
// "Output is on.  Network: 1 of 2 sending, 1 failed, Screen: on".
void OutputsArea::updateOutputStatus()
{
    if (!m_outputsRunning)
        return;
    QStringList parts;
    int live = 0;
    int failed = 0;
    for (auto it = m_outputStates.cbegin(); it != m_outputStates.cend(); ++it) {
        live += it.value() == StreamEncoder::Live;
        failed += it.value() == StreamEncoder::Failed;
    }
    if (!m_outputStates.isEmpty())
        parts << tr("Network: %1 of %2 sending").arg(live).arg(m_outputStates.size());
    if (failed > 0)
        parts << tr("%1 failed").arg(failed);
    if (m_programScreen)
        parts << tr("Screen: on");
    m_outputStatus = tr("Output is on.") + QStringLiteral("  ") + parts.join(QStringLiteral(", "));
    m_outputWindow->setStatusText(m_outputStatus);
}

void OutputsArea::stopOutputs()
{
    if (!m_outputsRunning)
        return;
    // Cleared first, so that a waiting listener restart or a status update finds the outputs off.
    m_outputsRunning = false;
    // The adopted configs hold plain pointers to the encoders, so they must be released before the
    // encoders are deleted.
    m_host.releaseOutputs();
    const QList<StreamEncoder *> encoders = std::exchange(m_outputEncoders, {});
    m_outputRows.clear();
    m_outputStates.clear();
    m_outputSettings.clear();
    for (StreamEncoder *encoder : encoders) {
        // Disconnected before stop(), so that the states of stopping do not come back to
        // onOutputState.
        disconnect(encoder, nullptr, this, nullptr);
        encoder->stop();
        delete encoder;
    }
    delete m_programScreen;
    m_programScreen = nullptr;
    m_outputStatus = tr("Output is off.");
    m_outputWindow->setRunning(false);
    m_outputWindow->setStatusText(m_outputStatus);
    if (QPushButton *key = m_host.outputKey()) {
        key->setText(tr("Output"));
        setLit(key, false);
    }
    m_host.refreshInputs();
    m_host.updateBusyState();
}

void OutputsArea::fillOutputSourceMenu(QMenu *menu, int row, const QString &current, bool allowScenes)
{
    QList<QPair<QString, QString>> entries{{tr("Program"), QStringLiteral("program")},
                                           {tr("Preview"), QStringLiteral("preview")}};
    if (allowScenes)
        for (const Scene &scene : std::as_const(m_host.scenes()))
            entries.append({tr("Scene: %1").arg(scene.name), QStringLiteral("scene:%1").arg(scene.id)});
    // One source at a time: the one sent now reads as the choice in force.
    auto *choice = new QActionGroup(menu);
    for (const auto &[text, key] : std::as_const(entries)) {
        QAction *a = menu->addAction(text);
        a->setCheckable(true);
        // If the row's scene was removed, no key matches and no entry is checked.
        a->setChecked(key == current);
        choice->addAction(a);
        // The key is copied into the lambda because entries is gone by the time the action fires.
        connect(a, &QAction::triggered, this, [this, row, key = key] {
            m_outputWindow->setRowSource(row, key);
            if (m_outputsRunning) { // the row sends its new source at once
                // Sources are read only in startOutputs, so all rows and the screen restart, not
                // just the changed one.
                stopOutputs();
                startOutputs();
            }
        });
    }
}

// Unlike stopOutputs this keeps the encoders in the list and deletes nothing; those made in
// startOutputs go with the area, their parent. The note comes before each stop, so the last one
// names the encoder being stopped.
void OutputsArea::stopEncodersForShutdown(const std::function<void(const QString &)> &note)
{
    for (StreamEncoder *e : std::as_const(m_outputEncoders)) {
        disconnect(e, nullptr, this, nullptr);
        note(QStringLiteral("stop encoder %1").arg(e->objectName()));
        e->stop();
    }
}

void OutputsArea::closeScreen()
{
    delete m_programScreen;
    // Frames that still arrive find null here and are dropped, and a later stopOutputs deletes
    // null, which does nothing.
    m_programScreen = nullptr;
}

void OutputsArea::fillOutputMenu(QMenu *menu)
{
    menu->clear();
    QList<SceneChoice> choices;
    for (const Scene &s : m_host.scenes())
        choices.append({qint32(s.id), s.name});
    // The window gets the current scenes first, so its lists and the labels below name the same
    // ones.
    m_outputWindow->setScenes(choices);
    const ExternalOutputs outputs = m_outputWindow->outputs();
    for (int i = 0; i < outputs.network.size(); ++i) {
        const NetworkOutput &row = outputs.network[i];
        const QString label = row.name.isEmpty() ? tr("Output %1").arg(i + 1) : row.name;
        fillOutputSourceMenu(menu->addMenu(QStringLiteral("%1  -  %2").arg(label, sourceLabel(row.source, choices))), i,
                             row.source, true);
    }
    QString screen = tr("Screen  -  %1").arg(sourceLabel(outputs.screenSource, choices));
    if (!outputs.screenOn)
        screen += tr(" (off)");
    // Row -1 stands for the screen. It gets no scene entries, because the frame handlers in
    // setOutputWindow only serve Program and Preview.
    fillOutputSourceMenu(menu->addMenu(screen), -1, outputs.screenSource, false);
    menu->addSeparator();
    menu->setToolTipsVisible(true);
    QAction *send = menu->addAction(tr("Send scenes 1-6 to JORV 3D (Spout and NDI\u00ae)"));
    send->setCheckable(true);
    // Set before toggled is connected below; otherwise filling the menu would itself call
    // setSendScenes.
    send->setChecked(m_services.sceneSender->isEnabled());
    send->setToolTip(tr("Each of the first six scenes goes out as its own picture with transparency, so a keyed "
                        "presenter stays cut out: over Spout to this computer and over NDI\u00ae to the local network, "
                        "named JORV Tremola Scene 1 to 6. NDI\u00ae is a registered trademark of Vizrt NDI AB."));
    connect(send, &QAction::toggled, this, &OutputsArea::setSendScenes);
    menu->addSeparator();
    menu->addAction(tr("Output settings..."), this, &OutputsArea::showOutputWindow);
}

void OutputsArea::setSendScenes(bool on)
{
    SceneSender *sender = m_services.sceneSender;
    QString noNdi;
    // NDI is asked only when Spout is not available, and switching off skips both tests.
    if (on && !SpoutSender::isAvailable() && !ndiAvailable(&noNdi)) {
        // Neither way can carry a picture here: no slot is started, and the
        // setting is cleared so that no later start claims to send.
        sender->setEnabled(false);
        m_services.database->setSetting(QStringLiteral("jorv3d/sendScenes"), false);
        const QString why = tr("Nothing can be sent to JORV 3D on this system: Spout needs Direct3D 11, which it does "
                               "not have, and NDI\u00ae cannot start. %1")
                                .arg(noNdi);
        logEvent(LogLevel::Warning, QStringLiteral("studio"), why);
        m_host.showStatus(why, 15000);
        return;
    }
    const BroadcastSettings &settings = m_host.settings();
    sender->setFormat(canvasOfHeight(settings.height), settings.fps);
    sender->setEnabled(on);
    // With fewer scenes than kSenderScenes, mid() returns those there are.
    if (on)
        sender->setScenes(m_host.scenes().mid(0, SceneStateArea::kSenderScenes));
    m_services.database->setSetting(QStringLiteral("jorv3d/sendScenes"), on);
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             on ? QStringLiteral("Scenes 1-6 are sent to JORV 3D")
                : QStringLiteral("Scenes are no longer sent to JORV 3D"));
    if (on)
        QTimer::singleShot(kSendScenesNoticeMs, this, [this] {
            // The error is read after a delay, and the sender may have been switched off in the
            // meantime, hence the second test.
            const QString notice = m_services.sceneSender->lastError();
            if (!notice.isEmpty() && m_services.sceneSender->isEnabled())
                m_host.showStatus(tr("Scenes go to JORV 3D on this computer only: %1").arg(notice), 12000);
        });
}

// Call once per header: a second call would add another click handler, and one click would then
// start and at once stop the outputs.
void OutputsArea::wireOutputKeys(const QWidget *header, QObject *headerOwner)
{
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("outputSettings")); key && key->menu())
        connect(key->menu(), &QMenu::aboutToShow, this, [this, menu = key->menu()] { fillOutputMenu(menu); });
    if (auto *key = header->findChild<QPushButton *>(QStringLiteral("output"))) {
        // Without this, a click would also run what the header's owner connected.
        disconnect(key, &QPushButton::clicked, headerOwner, nullptr);
        connect(key, &QPushButton::clicked, this, [this] { m_outputsRunning ? stopOutputs() : startOutputs(); });
    }
}
