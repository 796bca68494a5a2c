// The programme outputs: each network row of the Output window with an
// encoder of its own, and the full-screen picture on a monitor.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "common/look.h"
#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/ui/outputswindow.h"
#include "studio/ui/programscreen.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSilentDbfs = -90.0;
constexpr double kSilentLevel = 0.000001;

// A linear meter level in dBFS for the charts, never below the silent floor.
double levelDbfs(double level)
{
    return level > kSilentLevel ? std::max(kSilentDbfs, 20.0 * std::log10(level)) : kSilentDbfs;
}

// A live-data text as a chart number: "12,5 %" reads 12.5; false for "n/a".
bool dataNumber(const QString &text, double *value)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char('%'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = t.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok && std::isfinite(*value);
}

constexpr int kListenerRestartMs = 1000;
constexpr int kSendScenesNoticeMs = 1500;

bool listensForReceiver(const QString &address)
{
    return address.startsWith(QLatin1String("rtmp://0.0.0.0"))
        || (address.startsWith(QLatin1String("srt://0.0.0.0")) && address.contains(QLatin1String("mode=listener")));
}

} // namespace

QString listenerUrl(bool srt, int port, const QString &streamName, const QString &passphrase)
{
    if (!srt)
        return QStringLiteral("rtmp://0.0.0.0:%1/live/%2")
            .arg(port)
            .arg(streamName.isEmpty() ? QStringLiteral("cam") : streamName);
    QString url = QStringLiteral("srt://0.0.0.0:%1?mode=listener").arg(port);
    if (!passphrase.isEmpty())
        url += QStringLiteral("&passphrase=") + QString::fromLatin1(QUrl::toPercentEncoding(passphrase))
            + QStringLiteral("&pbkeylen=16");
    return url;
}

QString listenerStreamName(const QString &address)
{
    if (address.startsWith(QLatin1String("srt://")))
        return {};
    return QUrl(address).path(QUrl::FullyDecoded).section(QLatin1Char('/'), 2, 2);
}

void MainWindow::wireOutputs()
{
    connect(m_outputWindow, &OutputWindow::toggleRequested, this,
            [this] { m_outputsRunning ? stopOutputs() : startOutputs(); });
    // The screen shows Program or Preview as its source says; a screen set to
    // anything else (a scene) gets neither.
    connect(m_engine, &LiveEngine::programFrameReady, this, [this](const QImage &frame) {
        if (auto *screen = qobject_cast<ProgramScreen *>(m_programScreen);
            screen && m_outputScreenSource == QLatin1String("program"))
            screen->setPicture(frame);
    });
    connect(m_engine, &LiveEngine::previewFrameReady, this, [this](const QImage &frame) {
        if (auto *screen = qobject_cast<ProgramScreen *>(m_programScreen);
            screen && m_outputScreenSource == QLatin1String("preview"))
            screen->setPicture(frame);
    });
}

void MainWindow::startOutputs()
{
    if (m_outputsRunning)
        return;
    const ExternalOutputs outputs = m_outputWindow->outputs();
    bool wanted = outputs.screenOn;
    for (const NetworkOutput &row : outputs.network)
        wanted = wanted || (row.on && !row.address.trimmed().isEmpty());
    if (!wanted) {
        showStatus(tr("Add an address or switch on the screen in Output settings."), 10000);
        showOutputWindow();
        return;
    }
    const BroadcastSettings &settings = activeSettings();
    const int h = settings.height;
    QSize size = canvasOfHeight(h);
    if (outputs.height > 0 && outputs.height != h && h > 0)
        size = QSize((size.width() * outputs.height / h) & ~1, outputs.height);

    QList<OutputConfig> engineOutputs;
    QList<QPair<StreamEncoder *, EncoderSettings>> runs;
    m_outputRows.clear();
    for (int r = 0; r < outputs.network.size(); ++r) {
        const NetworkOutput &row = outputs.network[r];
        const QString address = row.address.trimmed();
        if (!row.on || address.isEmpty())
            continue;
        OutputConfig c;
        c.size = size;
        if (row.source == QLatin1String("preview") && selectedScene()) {
            c.kind = OutputConfig::Preview;
            c.scene = *selectedScene();
        } else if (row.source.startsWith(QLatin1String("scene:"))) {
            const qint64 id = row.source.mid(6).toLongLong();
            const auto it =
                std::find_if(m_scenes.cbegin(), m_scenes.cend(), [id](const Scene &s) { return s.id == id; });
            if (it == m_scenes.cend()) {
                m_outputWindow->setRowState(r, StreamEncoder::Failed, tr("The scene of this output was removed."));
                continue;
            }
            c.kind = OutputConfig::OwnScene;
            c.scene = *it;
        }
        auto *encoder = new StreamEncoder(m_audio, this);
        encoder->setObjectName(QStringLiteral("outputEncoder%1").arg(r + 1));
        encoder->setContext(m_context);
        const bool listener = listensForReceiver(address);
        connect(encoder, &StreamEncoder::stateChanged, this,
                [this, encoder, r, listener](StreamEncoder::State state, const QString &detail) {
                    onOutputState(encoder, r, listener, state, detail);
                });
        m_outputStates.insert(encoder, StreamEncoder::Connecting);
        c.encoder = encoder;
        engineOutputs.append(c);
        m_outputEncoders.append(encoder);
        m_outputRows.append(r);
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
    if (!engineOutputs.isEmpty())
        m_recordings->adoptJob(RecordingsArea::OutputJob::OutputWindow, engineOutputs);

    if (outputs.screenOn) {
        m_outputScreenSource = outputs.screenSource;
        auto *screen = new ProgramScreen;
        const QList<QScreen *> monitors = QGuiApplication::screens();
        QScreen *monitor = nullptr;
        for (QScreen *s : monitors)
            if (s->name() == outputs.screen)
                monitor = s;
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
    if (auto *key = findChild<QPushButton *>(QStringLiteral("output"))) {
        key->setText(tr("Stop output"));
        setLit(key, true);
    }
    updateOutputStatus();
    m_recordings->updateBusyState();
}

void MainWindow::onOutputState(StreamEncoder *encoder, int row, bool listener, StreamEncoder::State state,
                               const QString &detail)
{
    if (!m_outputStates.contains(encoder))
        return;
    if (listener && m_outputsRunning && (state == StreamEncoder::Idle || state == StreamEncoder::Failed)) {
        // A listener waits again for its next receiver.
        m_outputStates.insert(encoder, StreamEncoder::Connecting);
        m_outputWindow->setRowState(row, StreamEncoder::Connecting, QString());
        QTimer::singleShot(kListenerRestartMs, this, [this, encoder] {
            if (m_outputsRunning && m_outputEncoders.contains(encoder) && m_outputSettings.contains(encoder))
                encoder->start(m_outputSettings.value(encoder));
        });
        updateOutputStatus();
        return;
    }
    m_outputStates.insert(encoder, state);
    m_outputWindow->setRowState(row, state, redactedAddress(detail));
    if (state == StreamEncoder::Failed)
        showStatus(tr("Output %1: %2").arg(row + 1).arg(redactedAddress(detail)), 15000);
    updateOutputStatus();
}

void MainWindow::updateOutputStatus()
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

void MainWindow::stopOutputs()
{
    if (!m_outputsRunning)
        return;
    m_outputsRunning = false;
    m_recordings->stopJobOutputs(RecordingsArea::OutputJob::OutputWindow);
    const QList<StreamEncoder *> encoders = std::exchange(m_outputEncoders, {});
    m_outputRows.clear();
    m_outputStates.clear();
    m_outputSettings.clear();
    for (StreamEncoder *encoder : encoders) {
        disconnect(encoder, nullptr, this, nullptr);
        encoder->stop();
        delete encoder;
    }
    delete m_programScreen;
    m_programScreen = nullptr;
    m_outputStatus = tr("Output is off.");
    m_outputWindow->setRunning(false);
    m_outputWindow->setStatusText(m_outputStatus);
    if (auto *key = findChild<QPushButton *>(QStringLiteral("output"))) {
        key->setText(tr("Output"));
        setLit(key, false);
    }
    refreshInputs();
    m_recordings->updateBusyState();
}

void MainWindow::setSendScenes(bool on)
{
    const BroadcastSettings &settings = activeSettings();
    m_sceneSender->setFormat(canvasOfHeight(settings.height), settings.fps);
    m_sceneSender->setEnabled(on);
    if (on)
        m_sceneSender->setScenes(m_scenes.mid(0, kSenderScenes));
    m_database->setSetting(QStringLiteral("jorv3d/sendScenes"), on);
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             on ? QStringLiteral("Scenes 1-6 are sent to JORV 3D")
                : QStringLiteral("Scenes are no longer sent to JORV 3D"));
    if (on)
        QTimer::singleShot(kSendScenesNoticeMs, this, [this] {
            const QString notice = m_sceneSender->lastError();
            if (!notice.isEmpty() && m_sceneSender->isEnabled())
                showStatus(tr("Scenes go to JORV 3D on this computer only: %1").arg(notice), 12000);
        });
}

QMap<QString, double> MainWindow::studioValues() const
{
    QMap<QString, double> values;
    if (m_lastSample.processCpu >= 0)
        values.insert(tr("Studio.Processor %"), m_lastSample.processCpu);
    if (m_lastSample.processGpu >= 0)
        values.insert(tr("Studio.Graphics card %"), m_lastSample.processGpu);
    if (m_lastSample.processMemoryMb >= 0)
        values.insert(tr("Studio.Memory MB"), m_lastSample.processMemoryMb);
    if (m_airState == StreamEncoder::Live) {
        values.insert(tr("Studio.Stream kbps"), double(m_sentKbps));
        values.insert(tr("Studio.Stream fps"), double(m_sentFps));
        values.insert(tr("Studio.Dropped frames"), double(m_droppedFrames));
    }
    // Each meter of the last tick under the mixer's name for it, else its key.
    QHash<QString, QString> names;
    for (const MixerChannel &c : std::as_const(m_mixerChannels))
        names.insert(c.key, c.name);
    for (auto it = m_currentLevels.cbegin(); it != m_currentLevels.cend(); ++it) {
        const QString name = names.value(it.key());
        values.insert(tr("Sound.%1 dBFS").arg(name.isEmpty() ? it.key() : name), levelDbfs(it.value()));
    }
    if (m_audienceHub) {
        const QStringList options = m_audienceHub->pollOptions();
        const QList<int> votes = m_audienceHub->pollVotes();
        for (int i = 0; i < options.size(); ++i)
            values.insert(tr("Poll.%1").arg(options[i]), double(votes.value(i, 0)));
    }
    if (m_dataHub) {
        const QMap<QString, QString> data = m_dataHub->values();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            if (double number = 0; dataNumber(it.value(), &number)) {
                QString name = it.key();
                name.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
                values.insert(QStringLiteral("Data.") + name, number);
            }
    }
    return values;
}

void MainWindow::fillOutputSourceMenu(QMenu *menu, int row, const QString &current, bool allowScenes)
{
    QList<QPair<QString, QString>> entries{{tr("Program"), QStringLiteral("program")},
                                           {tr("Preview"), QStringLiteral("preview")}};
    if (allowScenes)
        for (const Scene &scene : std::as_const(m_scenes))
            entries.append({tr("Scene: %1").arg(scene.name), QStringLiteral("scene:%1").arg(scene.id)});
    for (const auto &[text, key] : std::as_const(entries)) {
        QAction *a = menu->addAction(text);
        a->setCheckable(true);
        a->setChecked(key == current);
        connect(a, &QAction::triggered, this, [this, row, key = key] {
            m_outputWindow->setRowSource(row, key);
            if (m_outputsRunning) { // the row sends its new source at once
                stopOutputs();
                startOutputs();
            }
        });
    }
}

void MainWindow::fillOutputMenu(QMenu *menu)
{
    menu->clear();
    QList<SceneChoice> choices;
    for (const Scene &s : std::as_const(m_scenes))
        choices.append({qint32(s.id), s.name});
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
    fillOutputSourceMenu(menu->addMenu(screen), -1, outputs.screenSource, false);
    menu->addSeparator();
    menu->setToolTipsVisible(true);
    QAction *send = menu->addAction(tr("Send scenes 1-6 to JORV 3D (Spout and NDI\u00ae)"));
    send->setCheckable(true);
    send->setChecked(m_sceneSender->isEnabled());
    send->setToolTip(tr("Each of the first six scenes goes out as its own picture with transparency, so a keyed "
                        "presenter stays cut out: over Spout to this computer and over NDI\u00ae to the local network, "
                        "named JORV Tremola Scene 1 to 6. NDI\u00ae is a registered trademark of Vizrt NDI AB."));
    connect(send, &QAction::toggled, this, &MainWindow::setSendScenes);
    menu->addSeparator();
    menu->addAction(tr("Output settings..."), this, &MainWindow::showOutputWindow);
}
