// The Output settings key's menu, the scenes sent to the 3D program, the
// figures the workspace charts draw, and the receive ports' addresses.
#include "studio/ui/mainwindow.h"
#include "studio/ui/headerarea.h"
#include "studio/ui/onairarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/engine/scenesender.h"
#include "studio/ui/outputswindow.h"
#include "studio/ui/workspacearea.h"

#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSilentDbfs = -90.0;
// Levels at or below this skip the logarithm, which has no finite value at 0.
constexpr double kSilentLevel = 0.000001;

// A linear meter level in dBFS for the charts, never below the silent floor.
double levelDbfs(double level)
{
    // A level of 0.5 gives about -6 dBFS. A level of 0.00001 passes the first test but works out
    // at -100, so max lifts it to -90.
    return level > kSilentLevel ? std::max(kSilentDbfs, 20.0 * std::log10(level)) : kSilentDbfs;
}

// A live-data text as a chart number: "12,5 %" reads 12.5; false for "n/a".
bool dataNumber(const QString &text, double *value)
{
    QString t = text.trimmed();
    // "12,5 %" turns into "12.5 " and the part before the first space is read. "7 goals" therefore
    // gives 7, while a number that follows a word is not found.
    t.remove(QLatin1Char('%'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = t.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok && std::isfinite(*value);
}

constexpr int kSendScenesNoticeMs = 1500;

} // namespace

// Builds the address of a receive port that listens on all network interfaces. RTMP uses the
// stream name, with cam for an empty one, and ignores the passphrase; SRT does the reverse.
QString listenerUrl(bool srt, int port, const QString &streamName, const QString &passphrase)
{
    if (!srt)
        return QStringLiteral("rtmp://0.0.0.0:%1/live/%2")
            .arg(port)
            .arg(streamName.isEmpty() ? QStringLiteral("cam") : streamName);
    QString url = QStringLiteral("srt://0.0.0.0:%1?mode=listener").arg(port);
    // Percent-encoding keeps the passphrase in one query value: a&b becomes a%26b and cannot begin
    // a new parameter. The key length of 16 bytes is added only together with a passphrase.
    if (!passphrase.isEmpty())
        url += QStringLiteral("&passphrase=") + QString::fromLatin1(QUrl::toPercentEncoding(passphrase))
            + QStringLiteral("&pbkeylen=16");
    return url;
}

QString listenerStreamName(const QString &address)
{
    if (address.startsWith(QLatin1String("srt://")))
        return {};
    // The path /live/cam splits at the slashes into an empty part, live and cam, and part 2 is
    // cam. This reads back the name listenerUrl wrote; a shorter path gives an empty text.
    return QUrl(address).path(QUrl::FullyDecoded).section(QLatin1Char('/'), 2, 2);
}

// Sets the sender's format before switching it on and hands over the scenes after that. The choice
// is saved both ways, on and off.
void MainWindow::setSendScenes(bool on)
{
    const BroadcastSettings &settings = m_settingsArea->activeSettings();
    m_sceneSender->setFormat(canvasOfHeight(settings.height), settings.fps);
    m_sceneSender->setEnabled(on);
    if (on)
        m_sceneSender->setScenes(m_sceneState->scenes().mid(0, kSenderScenes));
    m_database->setSetting(QStringLiteral("jorv3d/sendScenes"), on);
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             on ? QStringLiteral("Scenes 1-6 are sent to JORV 3D")
                : QStringLiteral("Scenes are no longer sent to JORV 3D"));
    // The sender is asked for its error 1.5 seconds later, and the notice is dropped if sending
    // has been switched off meanwhile.
    if (on)
        QTimer::singleShot(kSendScenesNoticeMs, this, [this] {
            const QString notice = m_sceneSender->lastError();
            if (!notice.isEmpty() && m_sceneSender->isEnabled())
                showStatus(tr("Scenes go to JORV 3D on this computer only: %1").arg(notice), 12000);
        });
}

// Collects one snapshot for the charts. A figure that is not known is left out rather than given
// as 0: negative resource samples, stream figures while not live, data that is no number. The map
// is keyed by name, so two meters with the same name leave one value.
QMap<QString, double> MainWindow::studioValues() const
{
    QMap<QString, double> values;
    const ResourceUsage sample = m_header->lastResourceSample();
    if (sample.processCpu >= 0)
        values.insert(tr("Studio.Processor %"), sample.processCpu);
    if (sample.processGpu >= 0)
        values.insert(tr("Studio.Graphics card %"), sample.processGpu);
    if (sample.processMemoryMb >= 0)
        values.insert(tr("Studio.Memory MB"), sample.processMemoryMb);
    if (m_onAir->airState() == StreamEncoder::Live) {
        values.insert(tr("Studio.Stream kbps"), double(m_onAir->sentKbps()));
        values.insert(tr("Studio.Stream fps"), double(m_onAir->sentFps()));
        values.insert(tr("Studio.Dropped frames"), double(m_onAir->droppedFrames()));
    }
    // Each meter of the last tick under the mixer's name for it, else its key.
    QHash<QString, QString> names;
    for (const SoundDeskArea::MixerChannel &c : m_soundDesk->mixerChannels())
        names.insert(c.key, c.name);
    const QHash<QString, float> levels = m_soundDesk->currentLevels();
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        const QString name = names.value(it.key());
        values.insert(tr("Sound.%1 dBFS").arg(name.isEmpty() ? it.key() : name), levelDbfs(it.value()));
    }
    if (m_audienceHub) {
        const QStringList options = m_audienceHub->pollOptions();
        const QList<int> votes = m_audienceHub->pollVotes();
        // value(i, 0) covers a vote list shorter than the options: the missing ones count as 0.
        for (int i = 0; i < options.size(); ++i)
            values.insert(tr("Poll.%1").arg(options[i]), double(votes.value(i, 0)));
    }
    if (const DataHub *hub = m_workspace->dataHub()) {
        const QMap<QString, QString> data = hub->values();
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            if (double number = 0; dataNumber(it.value(), &number)) {
                // The braces go, so a key "{score}" is charted as Data.score.
                QString name = it.key();
                name.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
                values.insert(QStringLiteral("Data.") + name, number);
            }
    }
    return values;
}

void MainWindow::fillOutputMenu(QMenu *menu)
{
    menu->clear();
    QList<SceneChoice> choices;
    for (const Scene &s : m_sceneState->scenes())
        choices.append({qint32(s.id), s.name});
    // The window gets the present scenes before its outputs are read, and the same choices name
    // the sources in the labels below.
    m_outputs->outputWindow()->setScenes(choices);
    const ExternalOutputs outputs = m_outputs->outputWindow()->outputs();
    for (int i = 0; i < outputs.network.size(); ++i) {
        const NetworkOutput &row = outputs.network[i];
        const QString label = row.name.isEmpty() ? tr("Output %1").arg(i + 1) : row.name;
        m_outputs->fillOutputSourceMenu(menu->addMenu(
                                            QStringLiteral("%1  -  %2").arg(label, sourceLabel(row.source, choices))),
                                        i, row.source, true);
    }
    QString screen = tr("Screen  -  %1").arg(sourceLabel(outputs.screenSource, choices));
    if (!outputs.screenOn)
        screen += tr(" (off)");
    // The screen has no row number and passes -1, where the network outputs pass their index.
    m_outputs->fillOutputSourceMenu(menu->addMenu(screen), -1, outputs.screenSource, false);
    menu->addSeparator();
    menu->setToolTipsVisible(true);
    QAction *send = menu->addAction(tr("Send scenes 1-6 to JORV 3D (Spout and NDI\u00ae)"));
    send->setCheckable(true);
    // Set before the connect, so filling the menu does not call setSendScenes and write the
    // setting again.
    send->setChecked(m_sceneSender->isEnabled());
    send->setToolTip(tr("Each of the first six scenes goes out as its own picture with transparency, so a keyed "
                        "presenter stays cut out: over Spout to this computer and over NDI\u00ae to the local network, "
                        "named JORV Tremola Scene 1 to 6. NDI\u00ae is a registered trademark of Vizrt NDI AB."));
    connect(send, &QAction::toggled, this, &MainWindow::setSendScenes);
    menu->addSeparator();
    menu->addAction(tr("Output settings..."), m_outputs, &OutputsArea::showOutputWindow);
}
