// Going live: destination checks, encoder groups, the air state and the
// retries of a broadcast that could not connect or was lost; the
// broadcast's statistics, gathered once a second while live.
#include "studio/ui/onair/onairarea.h"
#include "common/uilocale.h"

#include "studio/engine/picturelosswatch.h"
#include "studio/ui/widgets/clocktext.h"

#include "common/logevent.h"
#include "common/redaction.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/model/scene.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace {

// Also shown as the total in the header's retry text; the log line for a first connection spells
// the same number out in its own string, so the two change together.
constexpr int kFirstRetries = 3;
// The limit for the whole broadcast once it has been on air, and also for one lost destination,
// which scheduleRejoin counts on its own.
constexpr int kLostRetries = 30;
// The delay grows by 3 s per attempt, so the cap is reached at the tenth: 3 * 10 = 30.
constexpr int kLongestRetryS = 30;

// Stopping does not count as off air: until the encoders report Idle or Failed, a new broadcast
// must not start and endBroadcast must not run.
bool offAir(StreamEncoder::State s)
{
    return s == StreamEncoder::Idle || s == StreamEncoder::Failed;
}

} // namespace

// Walks the destinations in index order and puts each switched-on one into the first group with
// equal encoding values, or opens a new group. With 0 and 2 alike and 1 different the result is
// {0, 2}, {1}. The order matters to goLive, which gives the first group to the main encoder.
QList<EncoderGroup> encoderGroups(const BroadcastSettings &settings, bool surroundRunning,
                                  const std::array<bool, BroadcastSettings::kDestinations> &onBackup)
{
    QList<EncoderGroup> groups;
    for (int i = 0; i < BroadcastSettings::kDestinations; ++i) {
        const LiveDestination &d = settings.destinations[size_t(i)];
        if (!d.enabled)
            continue;
        EncoderGroup key;
        key.quality = effectiveQuality(settings, i);
        key.x = d.fx;
        key.y = d.fy;
        key.zoom = d.fz;
        key.clean = d.fc;
        key.graphicsScene = d.fg;
        // A destination that asks for surround while no surround sound runs is grouped as stereo,
        // so it can share an encoder with the stereo destinations of the same picture.
        key.surround = d.su && surroundRunning;
        // Compares the encoding values and leaves out indexes and entries, which differ within a
        // group by design. toggleDestination makes the same comparison by hand, so a new encoding
        // value has to be added in both places.
        auto same = [&key](const EncoderGroup &g) {
            return g.quality == key.quality && g.x == key.x && g.y == key.y && g.zoom == key.zoom
                && g.clean == key.clean && g.graphicsScene == key.graphicsScene && g.surround == key.surround;
        };
        auto it = std::find_if(groups.begin(), groups.end(), same);
        if (it == groups.end()) {
            groups.append(key);
            // Appending can move the list's storage and leaves the old iterator invalid, so it is
            // taken afresh.
            it = groups.end() - 1;
        }
        const QString backup = d.backup.trimmed();
        // The backup flag counts only when a backup address is filled in; a blank one falls back
        // to the usual server.
        const QString server = onBackup[size_t(i)] && !backup.isEmpty() ? backup : effectiveServer(d);
        // The two lists grow together: position p in entries is the destination indexes[p].
        // Encoders report by position, and watchEncoder relies on this to find the destination
        // again.
        it->indexes.append(i);
        it->entries.append({destinationLabelText(i, d.platform), server, d.key});
    }
    return groups;
}

// One encoder on air keeps the broadcast Live: {Live, Failed} gives Live. When nothing is live,
// connecting or stopping, the last report decides, so Idle followed by Failed ends as Failed and
// can start a retry.
StreamEncoder::State combinedAirState(const QList<int> &states, StreamEncoder::State received)
{
    for (StreamEncoder::State s : {StreamEncoder::Live, StreamEncoder::Connecting, StreamEncoder::Stopping})
        if (states.contains(int(s)))
            return s;
    return received;
}

// Before the air was reached attempt 3 waits 9 s and attempt 4 gives -1. Afterwards attempt 12
// waits min(36, 30) = 30 s and attempt 31 gives -1. Attempts below 1 give -1 too.
int broadcastRetryDelayS(bool reachedAir, int attempt)
{
    if (attempt < 1 || attempt > (reachedAir ? kLostRetries : kFirstRetries))
        return -1;
    return reachedAir ? std::min(3 * attempt, kLongestRetryS) : 3 * attempt;
}

OnAirArea::OnAirArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

QString OnAirArea::destinationLabel(int index) const
{
    return destinationLabelText(index, m_host.settings().destinations[size_t(index)].platform);
}

QString OnAirArea::checkDestination(int index) const
{
    return destinationProblem(m_host.settings(), index);
}

void OnAirArea::configureTestBroadcast(const QStringList &addresses, int height, int fps, int kbps)
{
    // The test stream's quality is its destinations' own: the canvas, and with
    // it every recording of its height, stays as the studio keeps it.
    BroadcastSettings test = m_host.settings();
    // Address n goes to destination n. A blank one in the middle leaves its destination at the
    // defaults instead of moving the later ones up, and addresses beyond the last destination are
    // ignored. Each destination starts from a fresh LiveDestination, so nothing stored there
    // carries over into the test.
    for (size_t i = 0; i < test.destinations.size(); ++i) {
        LiveDestination d;
        if (int(i) < addresses.size() && !addresses[int(i)].trimmed().isEmpty()) {
            d.enabled = true;
            d.platform = 1;
            d.url = addresses[int(i)].trimmed();
            d.setQuality({height, false, fps, kbps, test.audioKbps});
        }
        test.destinations[i] = d;
    }
    m_host.setTestSettings(test);
}

LiveWindow *OnAirArea::makeLiveWindow(QWidget *window)
{
    m_liveWindow = new LiveWindow(window);
    connect(m_liveWindow, &LiveWindow::edited, this, [this] {
        m_liveWindow->settings(m_host.record());
        m_host.saveSettings();
    });
    // A destination switched in the Live window joins or leaves the running broadcast.
    connect(m_liveWindow, &LiveWindow::destinationToggled, this, [this](int index, bool on) {
        // The window's values go into the record first, because toggleDestination reads the
        // destination back through the host's settings.
        m_liveWindow->settings(m_host.record());
        m_host.saveSettings();
        toggleDestination(index, on);
    });
    // Its own key goes live or ends the broadcast as the header's does.
    connect(m_liveWindow, &LiveWindow::goLiveRequested, this, [this] {
        if (offAir(m_airState))
            goLive();
    });
    connect(m_liveWindow, &LiveWindow::endLiveRequested, this, [this] {
        // A stop already under way is not asked for a second time.
        if (!offAir(m_airState) && !m_stopping)
            markStopping();
    });
    // The window may be made while a broadcast runs, so it is given the present state instead of
    // waiting for the next change.
    m_liveWindow->setAirState(int(m_airState));
    return m_liveWindow;
}

// Needs makeLiveWindow to have run. The stored record is loaded before the destination is chosen,
// so the chosen page shows the stored values.
void OnAirArea::showLiveWindow(int destination)
{
    m_liveWindow->setSettings(m_host.storedSettings());
    if (destination >= 0)
        m_liveWindow->selectDestination(destination);
    if (!m_host.raiseOnScreen3(QStringLiteral("live")))
        m_host.openToolWindow(m_liveWindow);
}

void OnAirArea::refreshLiveWindow()
{
    if (m_liveWindow)
        m_liveWindow->setSettings(m_host.storedSettings());
}

void OnAirArea::saveStreamKey(const QString &key)
{
    LiveWindow *live = m_liveWindow;
    live->setSettings(m_host.storedSettings());
    live->selectDestination(0);
    auto *edit = live->findChild<QLineEdit *>(QStringLiteral("streamKey"));
    if (!edit)
        return;
    edit->setText(key);
    // QLineEdit::setText does not emit textEdited, which Qt keeps for edits by the user. Emitting
    // it here makes the window treat the key as typed.
    emit edit->textEdited(key);
}

QString OnAirArea::liveTimerText() const
{
    return elapsedClockText(m_airClockRunning ? m_airClock.elapsed() : m_airClockStoppedMs);
}

// The main encoder comes through here at each go-live. Without the set it would gain another pair
// of connections every time, and each report would be handled more than once.
void OnAirArea::watchEncoder(StreamEncoder *encoder)
{
    if (m_watchedEncoders.contains(encoder))
        return;
    m_watchedEncoders.insert(encoder);
    connect(encoder, &StreamEncoder::stateChanged, this,
            [this, encoder](StreamEncoder::State state, const QString &detail) {
                onEncoderState(encoder, state, detail);
            });
    connect(encoder, &StreamEncoder::destinationChanged, this,
            [this, encoder](int index, StreamEncoder::State state, const QString &detail) {
                // The encoder's index is a position in its own list. With the list {0, 2},
                // position 1 is destination 2. The list is looked up when the report arrives, so
                // changes made while on air count; unknown or dropped positions become -1, which
                // onDestinationState ignores.
                const QList<int> list = m_encoderDestinations.value(encoder);
                onDestinationState(index >= 0 && index < list.size() ? list[index] : -1, state, detail);
            });
}

OutputConfig OnAirArea::groupOutput(const EncoderGroup &g, StreamEncoder *encoder) const
{
    OutputConfig c;
    c.kind = OutputConfig::Program;
    // With no graphics scene chosen, or one that is not found, the output keeps its default scene.
    if (const Scene *graphics = g.graphicsScene > 0 ? m_host.findScene(g.graphicsScene) : nullptr)
        c.scene = *graphics;
    c.encoder = encoder;
    c.size = g.frameSize();
    c.lookX = g.x;
    c.lookY = g.y;
    c.lookZoom = g.zoom;
    c.lookClean = g.clean;
    return c;
}

// Size and quality come from the same group as groupOutput's, so the picture the engine renders
// and the one the encoder expects have the same size.
EncoderSettings OnAirArea::groupRun(const EncoderGroup &g, int surroundChannels) const
{
    EncoderSettings run;
    run.destinations = g.entries;
    run.size = g.frameSize();
    run.fps = g.quality.fps;
    run.videoKbps = g.quality.kbps;
    run.audioKbps = g.quality.audioKbps;
    run.audioChannels = g.surround ? surroundChannels : 2;
    run.adaptive = m_host.settings().adaptive;
    run.encoder = m_host.settings().encoder;
    return run;
}

void OnAirArea::goLive()
{
    // A retry sets m_restarting just before it calls goLive, so the retry counts and the choice of
    // backup servers carry over. A start by the operator clears them.
    if (!m_restarting) {
        m_destinationRetries.fill(0);
        m_onBackupServer.fill(false);
        m_reconnectCount = 0;
        m_airRetryCount = 0;
        m_reachedAir = false;
    }
    // Kept for the connecting signal, which setAirState emits later, when m_restarting is already
    // cleared.
    m_retryRun = m_restarting;
    m_restarting = false;
    m_stopping = false;
    m_destinationLabels.clear();
    m_destinationStates = QList<int>(BroadcastSettings::kDestinations, 0);

    QString problem;
    int problemIndex = -1;
    bool anyEnabled = false;
    // The loop goes on after the first problem, so that m_destinationLabels gets an entry for
    // every destination, switched on or not; toggleDestination later writes into it by index.
    for (int i = 0; i < BroadcastSettings::kDestinations; ++i) {
        m_destinationLabels.append(destinationLabel(i));
        if (!m_host.settings().destinations[size_t(i)].enabled)
            continue;
        anyEnabled = true;
        if (problem.isEmpty()) {
            problem = checkDestination(i);
            if (!problem.isEmpty())
                problemIndex = i;
        }
    }
    if (!anyEnabled)
        problem = tr("Switch on at least one destination in the Live window.");
    // Refusing here comes before the canvas, the outputs and the encoders are touched, and the air
    // state stays as it was. With nothing switched on the index handed over is -1.
    if (!problem.isEmpty()) {
        m_airStatusText = problem;
        m_host.showAirText(problem);
        m_host.showStatus(problem, 15000);
        m_host.showProblemDestination(problemIndex);
        return;
    }

    // Read once, so the grouping and the channel count in groupRun agree even if the audio side
    // changes the value meanwhile.
    const int surround = m_services.audio ? m_services.audio->surroundChannels.load() : 0;
    const QList<EncoderGroup> groups = encoderGroups(m_host.settings(), surround > 0, m_onBackupServer);
    m_host.saveSettings();
    // The canvas has to run as fast as the fastest group: a studio at 30 fps with one destination
    // at 60 runs at 60 during the broadcast. endBroadcast puts the studio's own rate back.
    int fps = m_host.settings().fps;
    for (const EncoderGroup &g : groups) {
        fps = std::max(fps, g.quality.fps);
        for (int i : g.indexes)
            m_destinationStates[i] = StreamEncoder::Connecting;
    }
    // The width follows from a 16:9 picture: 1080 * 16 / 9 = 1920. Multiplying first keeps the
    // integer division from losing width.
    const QSize canvas(m_host.settings().height * 16 / 9, m_host.settings().height);
    m_services.engine->setCanvas(canvas, fps);

    m_encoderStates.clear();
    m_encoderDestinations.clear();
    m_encoderEncodings.clear();
    m_groupEncoders.clear();
    QList<OutputConfig> outputs;
    QList<EncoderSettings> runs;
    for (qsizetype j = 0; j < groups.size(); ++j) {
        const EncoderGroup &g = groups[j];
        // The first group uses the main encoder, which outlives the broadcast. The others get
        // encoders of their own, which endBroadcast deletes.
        StreamEncoder *encoder = m_services.mainEncoder;
        if (j > 0) {
            encoder = new StreamEncoder(m_services.audio, this);
            encoder->setObjectName(QStringLiteral("destinationEncoder%1").arg(j));
            encoder->setContext(m_services.context);
            m_extraEncoders.append(encoder);
        }
        watchEncoder(encoder);
        m_groupEncoders.append(encoder);
        // Counted as Connecting before it is started, so that the early failure of one encoder
        // does not make the combined state Failed while others have yet to start.
        m_encoderStates.insert(encoder, StreamEncoder::Connecting);
        m_encoderDestinations.insert(encoder, g.indexes);
        m_encoderEncodings.insert(encoder, g);
        // The main encoder takes the programme picture itself when nothing
        // about its group differs from the canvas.
        if (j > 0 || g.frameSize() != canvas || !g.hasDefaultFraming())
            outputs.append(groupOutput(g, encoder));
        runs.append(groupRun(g, surround));
    }
    m_host.setDestinationOutputs(outputs);
    // The bitrate the slow-connection notice compares with. It is the first group's, since
    // refreshAirStatistics reads the current bitrate from the main encoder.
    m_startKbps = groups.isEmpty() ? 0 : groups.first().quality.kbps;
    m_lowestKbps = m_startKbps;
    m_slowNoticeShown = false;
    // The clock runs from the connection attempt, not from the first live report, and a retry
    // starts it from zero again.
    m_airClock.restart();
    m_airClockRunning = true;
    m_airClockStoppedMs = 0;
    // Starting is a loop of its own, after the outputs and all the maps are filled: a report that
    // comes during start is looked up in those maps.
    for (qsizetype j = 0; j < groups.size(); ++j)
        m_groupEncoders[j]->start(runs[j]);
}

void OnAirArea::onGoLiveButton()
{
    const bool busy = m_airState == StreamEncoder::Connecting || m_airState == StreamEncoder::Live
        || m_airState == StreamEncoder::Stopping;
    if (busy)
        markStopping();
    else
        goLive();
}

// m_stopping is set at once, so a retry or rejoin timer that fires from now on gives up, and a
// failure reported while stopping starts no new retry. goLive clears it.
void OnAirArea::markStopping()
{
    m_stopping = true;
    m_airStatusText = tr("Stopping...");
    m_host.showAirText(m_airStatusText);
    m_host.enableGoLive(false);
    // The stop waits for the next turn of the event loop, after the caller has returned. The Go
    // Live key stays disabled until the encoders have been told to stop.
    QTimer::singleShot(0, this, [this] {
        m_services.mainEncoder->stop();
        // addExtraEncoder can put encoders in this list that the broadcast did not start; only
        // those with a recorded state belong to it.
        for (StreamEncoder *e : std::as_const(m_extraEncoders))
            if (m_encoderStates.contains(e))
                e->stop();
        m_host.enableGoLive(true);
    });
}

void OnAirArea::onEncoderState(StreamEncoder *sender, StreamEncoder::State state, const QString &rawDetail)
{
    // The detail passes through redactedText here, before it reaches a status text, the log or a
    // signal.
    const QString detail = redactedText(rawDetail);
    // Encoders of the running broadcast are in this map. Each report updates one entry, and the
    // air state is then worked out from all of them: if one of two encoders fails while the other
    // is live, the result is still Live and the broadcast goes on.
    if (m_encoderStates.contains(sender)) {
        m_encoderStates.insert(sender, state);
        // A failed encoder takes its destinations with it. Those already marked Failed are
        // skipped, so they are not announced lost twice. The loop runs over a copy of the list,
        // because scheduleRejoin may replace entries in the stored one meanwhile.
        if (state == StreamEncoder::Failed)
            for (int i : m_encoderDestinations.value(sender))
                if (i >= 0 && i < m_destinationStates.size() && m_destinationStates[i] != StreamEncoder::Failed)
                    onDestinationState(i, StreamEncoder::Failed, detail);
        const StreamEncoder::State combined = combinedAirState(m_encoderStates.values(), state);
        // A failure goes through even when the state is Failed already: a retry that fails without
        // reporting Connecting first still needs its next retry scheduled.
        if (combined != m_airState || combined == StreamEncoder::Failed)
            setAirState(combined, detail);
        // endBroadcast deletes encoders, and one of them may be emitting this very report, so it
        // runs on the next turn. By then a new broadcast may have begun, hence the second look at
        // the state.
        if (offAir(combined))
            QTimer::singleShot(0, this, [this] {
                if (offAir(m_airState))
                    endBroadcast();
            });
        return;
    }
    // After endBroadcast has emptied the map, the main encoder is the one still listened to, and
    // its reports alone set the air state.
    if (m_encoderStates.isEmpty() && sender == m_services.mainEncoder && state != m_airState)
        setAirState(state, detail);
}

// Runs for changes and also for repeats: onDestinationState calls it with Live again to recount
// the header text. Log lines and signals are therefore tied to a real change, while the texts are
// renewed on every call. A failure goes on to the retry part at the end.
void OnAirArea::setAirState(StreamEncoder::State state, const QString &detail)
{
    const QString area = QStringLiteral("air");
    // Whatever the state, the header shows its text and lamp on the way out.
    const auto showInHeader = qScopeGuard([this, state] {
        m_host.showAirText(m_airStatusText);
        m_host.showAirLamp(state);
    });
    if (state != m_airState) {
        switch (state) {
        case StreamEncoder::Idle:
            logEvent(LogLevel::Info, area, tr("Off air."));
            break;
        case StreamEncoder::Connecting:
            logEvent(LogLevel::Info, area, tr("Connecting to go live."));
            emit connecting(m_retryRun);
            break;
        case StreamEncoder::Live:
            logEvent(LogLevel::Info, area, tr("On air. Encoder: %1").arg(m_services.mainEncoder->encoderName()));
            break;
        case StreamEncoder::Failed:
            logEvent(LogLevel::Error, area, tr("Broadcast failed: %1").arg(detail));
            emit broadcastFailed(detail);
            break;
        case StreamEncoder::Stopping:
            break;
        }
    }
    // Set after the signals above, so a slot called directly by connecting or broadcastFailed
    // still reads the previous state from airState(). broadcastStarted and broadcastEnded come
    // after it.
    m_airState = state;
    if (LiveWindow *live = m_liveWindow)
        live->setAirState(int(state));
    switch (state) {
    case StreamEncoder::Idle:
    case StreamEncoder::Failed:
        m_airStatusText = state == StreamEncoder::Idle ? tr("Off air") : tr("Error: %1").arg(detail);
        if (state == StreamEncoder::Failed)
            m_host.showStatus(tr("Error: %1").arg(detail), 20000);
        // The time is frozen at the first off-air report; a second one finds the clock stopped and
        // leaves the figure alone.
        if (m_airClockRunning)
            m_airClockStoppedMs = m_airClock.elapsed();
        m_airClockRunning = false;
        m_host.showAirDetail(QString());
        if (LiveWindow *live = m_liveWindow)
            live->refreshStatus(QString());
        break;
    case StreamEncoder::Connecting:
        m_airStatusText = tr("Connecting...");
        break;
    case StreamEncoder::Live: {
        const int live = int(m_destinationStates.count(int(StreamEncoder::Live)));
        int enabled = 0;
        for (const LiveDestination &d : m_host.settings().destinations)
            enabled += d.enabled ? 1 : 0;
        // A destination can still be live after its switch went off in the settings, so the total
        // is at least the live count: two live with one switched on reads "2 of 2", not "2 of 1".
        m_airStatusText = tr("ON AIR %1 of %2").arg(live).arg(std::max(live, enabled));
        m_reachedAir = true;
        m_previousStats = {};
        break;
    }
    case StreamEncoder::Stopping:
        m_airStatusText = tr("Stopping...");
        break;
    }
    m_host.updateBusyState();
    // m_broadcastLive pairs the two signals: Live may be set many times but starts the broadcast
    // once, and an attempt that fails before going live emits no end.
    if (state == StreamEncoder::Live && !m_broadcastLive) {
        m_broadcastLive = true;
        emit broadcastStarted();
    } else if ((state == StreamEncoder::Idle || state == StreamEncoder::Failed) && m_broadcastLive) {
        m_broadcastLive = false;
        emit broadcastEnded();
    }
    if (state != StreamEncoder::Failed || !m_host.settings().reconnect || m_stopping)
        return;

    // The whole broadcast is tried again: three times before it first
    // reached the air, up to thirty times once it had been on air.
    const int delayS = broadcastRetryDelayS(m_reachedAir, m_airRetryCount + 1);
    if (delayS < 0)
        return;
    // The count covers the whole broadcast, as only a go-live that is not a retry resets it. If
    // two retries were needed to connect, the first loss on air is attempt 3 and waits 9 s.
    ++m_airRetryCount;
    if (!m_reachedAir) {
        m_airStatusText = tr("Could not connect. Trying again in %1 s (%2 of %3)...")
                              .arg(delayS)
                              .arg(m_airRetryCount)
                              .arg(kFirstRetries);
        m_host.showStatus(tr("Could not connect (%1). Trying again in %2 s.").arg(detail).arg(delayS),
                          delayS * 1000 + 5000);
        logEvent(LogLevel::Info, area,
                 tr("First connection failed; trying again in %1 s (%2 of 3).").arg(delayS).arg(m_airRetryCount));
    } else {
        ++m_reconnectCount;
        // The count goes up for every destination, with or without a backup. From the second loss
        // without a live report between, one that has a backup changes server each time: usual
        // server, then backup, then the usual one again.
        for (int i = 0; i < BroadcastSettings::kDestinations; ++i)
            if (++m_destinationRetries[size_t(i)] >= 2
                && !m_host.settings().destinations[size_t(i)].backup.trimmed().isEmpty())
                m_onBackupServer[size_t(i)] = !m_onBackupServer[size_t(i)];
        m_airStatusText = tr("Connection lost. Going live again in %1 s...").arg(delayS);
        m_host.showStatus(tr("The broadcast was lost (%1). Going live again in %2 s.").arg(detail).arg(delayS),
                          delayS * 1000 + 5000);
    }
    const bool firstConnection = !m_reachedAir;
    QTimer::singleShot(delayS * 1000, this, [this, firstConnection] {
        // The timer is not cancelled, so it checks on firing whether it still applies. It gives up
        // if the operator is stopping or has gone live by hand, or if a retry meant for the first
        // connection finds that the air was reached meanwhile.
        if (m_stopping || !offAir(m_airState) || (firstConnection && m_reachedAir))
            return;
        // goLive consumes this flag straight away, so a later start by the operator counts as a
        // fresh one.
        m_restarting = true;
        goLive();
    });
}

// Takes the studio's destination index, not the encoder's position; -1 stands for a destination
// its encoder no longer answers for.
void OnAirArea::onDestinationState(int index, StreamEncoder::State state, const QString &rawDetail)
{
    if (index < 0 || index >= m_destinationStates.size())
        return;
    const QString detail = redactedText(rawDetail);
    // Stored before the failure is handled: the test for a destination still live then looks at
    // the others, as this one already reads Failed.
    m_destinationStates[index] = state;
    // Being live again clears the count, so the next loss starts with a 3 s wait and the full
    // number of attempts. The server in use stays as it is.
    if (state == StreamEncoder::Live)
        m_destinationRetries[size_t(index)] = 0;
    if (state == StreamEncoder::Failed) {
        const QString label = m_destinationLabels.value(index, destinationLabel(index));
        m_host.showStatus(tr("Destination %1: %2").arg(label, detail), 15000);
        emit destinationLost(index, detail);
        // With no destination left on air the whole broadcast is tried again instead.
        if (m_host.settings().reconnect && !m_stopping && m_reachedAir && m_airState == StreamEncoder::Live
            && m_host.settings().destinations[size_t(index)].enabled
            && m_destinationStates.contains(int(StreamEncoder::Live)))
            scheduleRejoin(index, detail);
    }
    if (LiveWindow *live = m_liveWindow)
        live->setDestinationState(index, state, detail);
    // The state does not change here; the call recounts the "ON AIR" text, for instance from 3 to
    // 2 live.
    if (m_airState == StreamEncoder::Live)
        setAirState(StreamEncoder::Live, detail);
}

void OnAirArea::scheduleRejoin(int index, const QString &detail)
{
    const QString label = m_destinationLabels.value(index, destinationLabel(index));
    // A reference into the member array, so the increment below stays for the next loss.
    int &retries = m_destinationRetries[size_t(index)];
    if (retries >= kLostRetries) {
        m_host.showStatus(tr("Destination %1 could not be joined again: %2").arg(label, detail), 30000);
        return;
    }
    ++retries;
    ++m_reconnectCount;
    // The first rejoin goes to the same server; from the second on, a destination with a backup
    // changes between its two servers.
    if (retries >= 2 && !m_host.settings().destinations[size_t(index)].backup.trimmed().isEmpty())
        m_onBackupServer[size_t(index)] = !m_onBackupServer[size_t(index)];
    const int delayS = std::min(3 * retries, kLongestRetryS);
    m_host.showStatus(tr("Destination %1 was lost (%2). Joining again in %3 s%4.")
                          .arg(label, detail)
                          .arg(delayS)
                          .arg(m_onBackupServer[size_t(index)] ? tr(", on the backup server") : QString()),
                      delayS * 1000 + 5000);
    // Later reports of the lost sender no longer touch the destination.
    for (QList<int> &list : m_encoderDestinations)
        std::replace(list.begin(), list.end(), index, -1);
    // While this waits, the operator may have stopped, switched the destination off or joined it
    // again by hand, or the broadcast as a whole may be down and under its own retry. Joining then
    // would be wrong or would send it twice.
    QTimer::singleShot(delayS * 1000, this, [this, index] {
        const int state = m_destinationStates.value(index, 0);
        if (m_stopping || m_airState != StreamEncoder::Live || !m_host.settings().destinations[size_t(index)].enabled
            || state == StreamEncoder::Connecting || state == StreamEncoder::Live)
            return;
        toggleDestination(index, true);
    });
}

int OnAirArea::toggleDestination(int index, bool on)
{
    // Kept for the return value, since the calls below can change the air state.
    const StreamEncoder::State atCall = m_airState;
    if ((m_airState != StreamEncoder::Live && m_airState != StreamEncoder::Connecting) || index < 0
        || index >= BroadcastSettings::kDestinations)
        return int(atCall);
    if (!on) {
        // The entry becomes -1 and is not removed, because the encoder's other positions must keep
        // their meaning: dropping destination 0 from {0, 2} leaves {-1, 2}, and a report for
        // position 1 still means destination 2.
        for (auto it = m_encoderDestinations.begin(); it != m_encoderDestinations.end(); ++it) {
            const qsizetype p = it->indexOf(index);
            if (p < 0)
                continue;
            it.key()->dropDestination(int(p));
            (*it)[p] = -1;
        }
        onDestinationState(index, StreamEncoder::Idle, QString());
        m_host.showStatus(tr("Destination %1 is off air. The others go on.").arg(destinationLabel(index)), 6000);
        return int(atCall);
    }
    const QString problem = checkDestination(index);
    // A destination that cannot join is switched off in the record and in the window, so that its
    // switch does not claim it is part of the broadcast.
    if (!problem.isEmpty()) {
        m_host.switchOffDestination(index);
        m_host.saveSettings();
        if (LiveWindow *live = m_liveWindow) {
            live->setDestinationEnabled(index, false);
            live->selectDestination(index);
        }
        m_host.showStatus(problem, 10000);
        return int(atCall);
    }
    m_destinationLabels[index] = destinationLabel(index);
    // The destination's own encoding, as going live would group it.
    BroadcastSettings alone = m_host.settings();
    // A copy with just this destination switched on goes through encoderGroups, which gives one
    // group made by the same rules as at go-live, including surround and the backup server.
    for (int i = 0; i < BroadcastSettings::kDestinations; ++i)
        alone.destinations[size_t(i)].enabled = i == index;
    const int surround = m_services.audio ? m_services.audio->surroundChannels.load() : 0;
    const QList<EncoderGroup> groups = encoderGroups(alone, surround > 0, m_onBackupServer);
    if (groups.isEmpty())
        return int(atCall);
    const EncoderGroup &g = groups.first();
    // Looks for a live encoder that already sends this encoding. One that is still connecting is
    // passed over, and the destination then gets an encoder of its own.
    for (auto it = m_encoderEncodings.cbegin(); it != m_encoderEncodings.cend(); ++it) {
        const EncoderGroup &e = *it;
        if (!(e.quality == g.quality) || e.x != g.x || e.y != g.y || e.zoom != g.zoom || e.clean != g.clean
            || e.graphicsScene != g.graphicsScene || e.surround != g.surround
            || m_encoderStates.value(it.key()) != StreamEncoder::Live)
            continue;
        const int position = it.key()->addDestination(g.entries.first());
        // A negative position means this encoder did not take the destination; the search goes on
        // with the next one.
        if (position < 0)
            continue;
        QList<int> &list = m_encoderDestinations[it.key()];
        // The list is filled up with -1 until the position exists: {0} with position 2 becomes {0,
        // -1, index}. The gaps are ignored like dropped destinations.
        while (list.size() <= position)
            list.append(-1);
        list[position] = index;
        onDestinationState(index, StreamEncoder::Connecting, QString());
        return int(atCall);
    }
    // No running encoder of that encoding: one of its own.
    auto *encoder = new StreamEncoder(m_services.audio, this);
    // The number continues the one goLive uses: with just the main encoder running, the first
    // added here is number 1. m_groupEncoders does not shrink during a broadcast, so no number is
    // given twice.
    encoder->setObjectName(QStringLiteral("destinationEncoder%1").arg(m_groupEncoders.size()));
    encoder->setContext(m_services.context);
    m_extraEncoders.append(encoder);
    watchEncoder(encoder);
    m_groupEncoders.append(encoder);
    m_encoderStates.insert(encoder, StreamEncoder::Connecting);
    m_encoderDestinations.insert(encoder, {index});
    m_encoderEncodings.insert(encoder, g);
    // The new output is added to the present list, as setDestinationOutputs replaces the whole of
    // it and the other encoders would otherwise lose theirs.
    QList<OutputConfig> outputs = m_host.destinationOutputs();
    outputs.append(groupOutput(g, encoder));
    // The new encoding is in the map by now, so the highest rate covers it together with the
    // encoders already running.
    int fps = m_host.settings().fps;
    for (const EncoderGroup &e : std::as_const(m_encoderEncodings))
        fps = std::max(fps, e.quality.fps);
    m_services.engine->setCanvas(QSize(m_host.settings().height * 16 / 9, m_host.settings().height), fps);
    m_host.setDestinationOutputs(outputs);
    // Marked Connecting before the start, so that a report made during start is the later one and
    // is not overwritten.
    onDestinationState(index, StreamEncoder::Connecting, QString());
    encoder->start(groupRun(g, surround));
    return int(atCall);
}

void OnAirArea::endBroadcast()
{
    // The outputs go first, because each of them holds a plain pointer to an encoder that may be
    // deleted below.
    m_host.setDestinationOutputs({});
    for (StreamEncoder *e : std::as_const(m_groupEncoders)) {
        if (e == m_services.mainEncoder)
            continue;
        // Disconnected before the stop, so the encoder's last reports do not come back into the
        // area while it is being taken apart.
        disconnect(e, nullptr, this, nullptr);
        // A later encoder can be allocated at the same address; if the old pointer stayed in the
        // set, watchEncoder would take it for known and leave it unconnected.
        m_watchedEncoders.remove(e);
        e->stop();
        m_extraEncoders.removeAll(e);
        delete e;
    }
    m_groupEncoders.clear();
    m_encoderStates.clear();
    m_encoderDestinations.clear();
    m_encoderEncodings.clear();
    const QSize canvas(m_host.settings().height * 16 / 9, m_host.settings().height);
    m_services.engine->setCanvas(canvas, m_host.settings().fps);
    if (SceneSender *sender = m_host.sceneSender())
        sender->setFormat(canvas, m_host.settings().fps);
}

QString broadcastStatisticsText(const BroadcastStatistics &stats)
{
    // This is a free function, so it borrows OnAirArea's tr to find its texts in that class's
    // translations.
    const auto tr = [](const char *text) { return OnAirArea::tr(text); };
    QStringList encoders;
    for (const QString &name : stats.encoders)
        if (!name.isEmpty() && !encoders.contains(name))
            encoders << name;
    // Dropped pictures are counted on top of the sent ones: 5 dropped and 995 sent give 0.5 %.
    // Before the first picture the share is 0, which avoids dividing by zero.
    const qint64 shown = stats.dropped + stats.frames;
    const double share = shown < 1 ? 0 : double(stats.dropped) * 100 / double(shown);
    QString health = tr("Poor");
    // Good needs both under 1 % dropped and the full starting bitrate. With nothing dropped but
    // the bitrate lowered from 6000 to 4000 it reads Unsteady; from 5 % dropped it is Poor.
    if (share < 1 && stats.currentKbps >= stats.startKbps)
        health = tr("Good");
    else if (share < 5)
        health = tr("Unsteady");
    QStringList destinations;
    for (const BroadcastStatistics::Destination &d : stats.destinations) {
        // Stays for the states not named below, such as Idle and Stopping.
        QString word = tr("waiting");
        if (d.state == StreamEncoder::Live)
            word = tr("on air");
        else if (d.state == StreamEncoder::Connecting)
            word = tr("connecting");
        else if (d.state == StreamEncoder::Failed)
            word = tr("lost");
        destinations << QStringLiteral("%1 %2%3").arg(d.index + 1).arg(word, d.backup ? tr(" (backup)") : QString());
    }
    // Each arg call fills the lowest markers left, so the calls must follow the order of the
    // numbers. The first call fills three at once.
    return tr("Health: %1    On air: %2    Encoder: %3\nSent: %4 kbps (target %5)    %6 fps    Dropped: %7 (%8%)    "
              "Total: %9 MB    Reconnected: %10\nDestinations: %11")
        .arg(health, elapsedClockText(stats.onAirMs), encoders.join(QStringLiteral(", ")))
        .arg(stats.sentKbps)
        .arg(stats.currentKbps)
        .arg(stats.fps)
        .arg(stats.dropped)
        .arg(uiLocale().toString(share, 'f', 1))
        .arg(stats.bytes / 1048576)
        .arg(stats.reconnects)
        .arg(destinations.join(QStringLiteral("   ")));
}

QString OnAirArea::losingPicturesText()
{
    const QStringList names = outputsLosingPictures();
    return names.isEmpty()
        ? QString()
        : tr("Losing pictures (the processor is too busy): %1").arg(names.join(QStringLiteral(", ")));
}

void OnAirArea::refreshAirStatistics()
{
    if (m_airState != StreamEncoder::Live) {
        // Recordings and outputs lose pictures off air too; the line is theirs then.
        const QString losing = losingPicturesText();
        // Off air the line is sent on only when it changes, so it is not written anew at every
        // call.
        if (losing != m_shownLosing)
            m_host.showAirDetail(losing);
        m_shownLosing = losing;
        return;
    }
    const StreamEncoder::Stats main = m_services.mainEncoder->stats();
    AirCounters now{main.frames, main.dropped, main.bytes};
    // Drops and bytes are added up over the encoders, while the frames stay the main encoder's, so
    // the frame rate reads as that of one stream.
    for (const StreamEncoder *e : std::as_const(m_extraEncoders)) {
        const StreamEncoder::Stats extra = e->stats();
        now.dropped += extra.dropped;
        now.bytes += extra.bytes;
    }
    // The difference to the last call is taken as one second's worth, without measuring the time
    // between: 750,000 bytes are 6000 kbps. Calling this at another pace would falsify the rate
    // and the fps.
    m_sentKbps = (now.bytes - m_previousStats.bytes) * 8 / 1000;
    m_sentFps = now.frames - m_previousStats.frames;
    m_droppedFrames = now.dropped;
    m_previousStats = now;
    m_currentKbps = main.kbps;

    m_lowestKbps = m_lowestKbps > 0 ? std::min(m_lowestKbps, m_currentKbps) : m_currentKbps;
    const bool lowered = m_currentKbps < m_startKbps;
    // The notice appears once per slowdown. The flag is cleared when the bitrate is back at its
    // starting value, so a later slowdown is announced again.
    if (lowered && !m_slowNoticeShown) {
        m_host.showStatus(
            tr("The connection is slow: the bitrate was lowered to %1 kbps to stay on air.").arg(m_currentKbps), 10000);
        m_slowNoticeShown = true;
    } else if (!lowered) {
        m_slowNoticeShown = false;
    }
    m_host.showAirDetail(airStatisticsLine());
    if (LiveWindow *live = m_liveWindow)
        live->refreshStatus(broadcastStatisticsText());
    emit airFigures(m_sentFps, m_sentKbps, m_currentKbps, now.dropped, main.frames, now.bytes,
                    m_services.mainEncoder->encoderName());
}

// Uses the figures stored by the last refreshAirStatistics. The "auto" part appears only while the
// bitrate is below the starting one, as in "30 fps | 3900 kbps | dropped: 4 | auto 4000".
QString OnAirArea::airStatisticsLine() const
{
    QString line = tr("%1 fps | %2 kbps | dropped: %3").arg(m_sentFps).arg(m_sentKbps).arg(m_droppedFrames);
    if (m_currentKbps < m_startKbps)
        line += tr(" | auto %1").arg(m_currentKbps);
    const QString losing = losingPicturesText();
    if (!losing.isEmpty())
        line += QStringLiteral(" | ") + losing;
    return line;
}

QString OnAirArea::broadcastStatisticsText() const
{
    BroadcastStatistics stats;
    stats.encoders << m_services.mainEncoder->encoderName();
    for (const StreamEncoder *e : std::as_const(m_extraEncoders))
        stats.encoders << e->encoderName();
    // The totals are those of the last refresh and not asked from the encoders again, so the panel
    // and the header line show the same moment.
    stats.frames = m_previousStats.frames;
    stats.dropped = m_droppedFrames;
    stats.bytes = m_previousStats.bytes;
    stats.currentKbps = m_currentKbps;
    stats.startKbps = m_startKbps;
    stats.sentKbps = m_sentKbps;
    stats.fps = m_sentFps;
    stats.onAirMs = m_airClockRunning ? m_airClock.elapsed() : m_airClockStoppedMs;
    stats.reconnects = m_reconnectCount;
    const BroadcastSettings &settings = m_host.settings();
    for (int i = 0; i < BroadcastSettings::kDestinations; ++i)
        if (settings.destinations[size_t(i)].enabled)
            stats.destinations.append({i, m_destinationStates.value(i), m_onBackupServer[size_t(i)]});
    // The leading :: is needed, since the member function of the same name hides the free one
    // here.
    return ::broadcastStatisticsText(stats);
}

bool OnAirArea::studioIdle() const
{
    // Asks the main encoder itself and not m_airState, which is worked out from several encoders
    // and set from their reports.
    const int encoder = m_services.mainEncoder->state();
    return !m_host.recordingOrOutput() && (encoder == StreamEncoder::Idle || encoder == StreamEncoder::Failed);
}

bool OnAirArea::broadcastRunning() const
{
    // After the air state has gone off, the extra encoders remain until endBroadcast deletes them
    // on a later turn; until then the broadcast counts as running.
    return !offAir(m_airState) || !m_extraEncoders.isEmpty();
}

bool OnAirArea::canChangeStudio()
{
    if (studioIdle())
        return true;
    QMessageBox::information(
        m_services.window, tr("Studio"),
        tr("The studio cannot be changed while you are live, recording or showing the output. Stop first."));
    return false;
}
