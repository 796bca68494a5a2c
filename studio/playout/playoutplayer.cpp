/*
 * Keeps one clip on air at a time, from the rundown or from a key, and moves on when it ends.
 * Every start goes through startClip, which resets the per-clip flags; the timer's tick then reads
 * the hub's state for that clip, detects its end, failure or silence, and hands over to endClip or
 * skip. Those tell the as-run log first and then go on to the next row or stop. The path of the
 * current clip is the central state: empty means nothing is on air, and the log texts are built
 * from it, so a clip's fate must be told before the path changes.
 */
#include "studio/playout/playoutplayer.h"

#include "common/logevent.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

const QString PlayoutPlayer::kAutoKey = QStringLiteral("playout/auto");
const QString PlayoutPlayer::kLoopKey = QStringLiteral("playout/loop");
const QString PlayoutPlayer::kPadsKey = QStringLiteral("playout/pads");

namespace {

constexpr int kRemoteNextRows = 8;
const QString kArea = QStringLiteral("playout");

QString baseName(const QString &path)
{
    // Cuts off only the last suffix: "news.part1.mp4" becomes "news.part1".
    return QFileInfo(path).completeBaseName();
}

// A file to play: also a pipe, which the hub reads in waits it can cut short.
bool fileThere(const QString &path)
{
    const QFileInfo file(path);
    return !path.isEmpty() && file.exists() && !file.isDir();
}

} // namespace

PlayoutPlayer::PlayoutPlayer(const StudioClock &clock, SettingsStore &settings, Rundown::LengthOf lengthOf,
                             QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_settings(settings)
    , m_lengthOf(std::move(lengthOf))
{
    m_rundown.load(settings);
    m_pads = settings.setting(kPadsKey).toStringList();
    // A short list is filled up to every key of every bank; a longer one stays whole.
    while (m_pads.size() < kBanks * kKeys)
        m_pads.append(QString());
    // Without a stored value the rundown runs on by itself and does not start again at its end.
    m_auto = settings.setting(kAutoKey, true).toBool();
    m_loop = settings.setting(kLoopKey, false).toBool();
}

QString PlayoutPlayer::captureId(const QString &path)
{
    // The id a video-file layer of that path has, so a clip that is also in a
    // scene is one source of the hub, and the overlay's clip layer draws it.
    return path;
}

void PlayoutPlayer::setAutomatic(bool on)
{
    // Read only when a clip has ended, so a change also holds for the clip now on air.
    m_auto = on;
    m_settings.setSetting(kAutoKey, on);
}

void PlayoutPlayer::setLoopAtEnd(bool on)
{
    m_loop = on;
    m_settings.setSetting(kLoopKey, on);
}

int PlayoutPlayer::nextClipRow(int after) const
{
    const QList<Rundown::Item> &items = m_rundown.items();
    // With after at -1 the search begins at row 0, and lower values are raised to that too. If
    // rows 2 and 3 are blocks, a search after row 1 gives row 4. Past the last row the answer is
    // -1.
    for (int row = std::max(after + 1, 0); row < items.size(); ++row)
        if (!items[row].block)
            return row;
    return -1;
}

// The row must exist. The length in the rundown item wins over the measured one, and an unknown
// length counts as 0, so sums over such rows come out too short.
qint64 PlayoutPlayer::lengthOfRow(int row) const
{
    const Rundown::Item &item = m_rundown.items()[row];
    if (item.block)
        return 0;
    if (item.ms > 0)
        return item.ms;
    return m_lengthOf ? std::max<qint64>(m_lengthOf(item.path), 0) : 0;
}

bool PlayoutPlayer::startFromRow(int row)
{
    // Each row whose file is not there is logged by startClip and passed over. A row of -1 fails
    // at once.
    for (; row >= 0; row = nextClipRow(row)) {
        const int before = m_rundown.current();
        // Set before the start, because startClip emits its signals while it runs and listeners
        // may ask for the current row. A refused clip puts the old row back, so a complete failure
        // leaves rundown and clip on air as they were.
        m_rundown.setCurrent(row);
        if (startClip(m_rundown.items()[row].path, false))
            return true;
        m_rundown.setCurrent(before);
    }
    return false;
}

void PlayoutPlayer::playFrom(int index)
{
    const QList<Rundown::Item> &items = m_rundown.items();
    // A block row or a negative index leads to the first clip row after it; an index past the end
    // finds none, and nothing changes.
    const bool clipRow = index >= 0 && index < items.size() && !items[index].block;
    startFromRow(clipRow ? index : nextClipRow(index));
}

bool PlayoutPlayer::startClip(const QString &path, bool instant)
{
    // A missing file would only put the black plate over Program.
    if (!fileThere(path)) {
        logEvent(LogLevel::Warning, kArea, tr("Playout: %1 is not there; it does not go on air.").arg(path));
        emit asRun(tr("Clip skipped: %1 (%2)").arg(baseName(path), tr("the file is not there")));
        return false;
    }
    // Must come before the path is replaced, since the log line names the current path. It stays
    // silent if the old clip has already been told as ended or skipped.
    if (onAir())
        tellFate(Fate::TakenOff);
    const QString previous = m_currentPath;
    m_currentPath = path;
    m_instant = instant;
    m_paused = false;
    m_seenPlaying = false;
    // The dead-air limit in tick is counted from here, on the steady clock.
    m_startedSteady = m_clock.steadyMillis();
    m_fateTold = false;
    m_startTold = false;
    emit changed();
    const QString id = captureId(path);
    // Only a source the hub already has open is rewound and started here; for one that is not open
    // yet, no hook is called and tick follows it once it is present.
    if (m_hooks.videoState && m_hooks.videoState(id).present) {
        if (m_hooks.seekVideo)
            m_hooks.seekVideo(id, 0);
        if (m_hooks.playVideo)
            m_hooks.playVideo(id);
    }
    // Starting the same path again uses the same source, so pausing the previous one would halt
    // the clip just started.
    if (!previous.isEmpty() && previous != path && m_hooks.pauseVideo)
        m_hooks.pauseVideo(captureId(previous));
    emit refreshRequested();
    return true;
}

void PlayoutPlayer::goOn(bool wrap)
{
    // An instant clip leaves the rundown's current row alone, so that row marks the place to go
    // back to: with row 3 current, the rundown goes on at the first clip after row 3. Without a
    // current row, or with nothing left to play, playback stops. The loop setting is not used
    // here.
    if (m_instant) {
        if (!m_backToRundown || m_rundown.current() < 0 || !startFromRow(nextClipRow(m_rundown.current())))
            stop();
        return;
    }
    int row = nextClipRow(m_rundown.current());
    // A search from -1 starts again at the top. A skipped clip comes here with wrap false, so a
    // rundown of nothing but broken files runs out instead of going round without end.
    if (row < 0 && wrap && m_loop)
        row = nextClipRow(-1);
    if (!startFromRow(row))
        stop();
}

void PlayoutPlayer::next()
{
    goOn(true);
}

// Takes name and wording from the current path and the instant flag, so it has to be called while
// the clip in question is still the current one.
QString PlayoutPlayer::fateText(Fate fate, const QString &why) const
{
    const QString name = baseName(m_currentPath);
    switch (fate) {
    case Fate::Started:
        return (m_instant ? tr("Instant clip started: %1") : tr("Clip started: %1")).arg(name);
    case Fate::Ended:
        return (m_instant ? tr("Instant clip ended: %1") : tr("Clip ended: %1")).arg(name);
    case Fate::TakenOff:
        return (m_instant ? tr("Instant clip taken off: %1") : tr("Clip taken off: %1")).arg(name);
    case Fate::Skipped:
        break;
    }
    return (m_instant ? tr("Instant clip skipped: %1 (%2)") : tr("Clip skipped: %1 (%2)")).arg(name, why);
}

void PlayoutPlayer::tellStarted()
{
    // A start that shows up after the clip's fate was told is not logged any more.
    if (m_startTold || m_fateTold)
        return;
    m_startTold = true;
    emit asRun(fateText(Fate::Started));
}

void PlayoutPlayer::tellFate(Fate fate, const QString &why)
{
    // The first fate wins. A clip that ended is told as ended, and the startClip or stop that
    // follows cannot add that it was taken off.
    if (m_fateTold)
        return;
    m_fateTold = true;
    emit asRun(fateText(fate, why));
}

void PlayoutPlayer::skip(const QString &why)
{
    logEvent(LogLevel::Warning, kArea,
             tr("Playout: %1 %2; it was taken off air and the next item goes on.").arg(m_currentPath, why));
    // Note and log line are made before goOn, which puts another clip's path in place or clears
    // it.
    m_skipNote = tr("Skipped %1: it %2.").arg(baseName(m_currentPath), why);
    m_skipNoteUntil = m_clock.steadyMillis() + kSkipNoteMs;
    tellFate(Fate::Skipped, why);
    goOn(false);
}

void PlayoutPlayer::endClip(VideoEnd end, qint64 position, qint64 length)
{
    switch (end) {
    case VideoEnd::None:
        return;
    case VideoEnd::Whole:
        tellFate(Fate::Ended);
        // The automatic setting concerns rundown clips only; a finished instant clip goes on to
        // goOn either way, which decides between the rundown and a stop.
        if (m_instant || m_auto)
            next();
        else
            stop();
        return;
    case VideoEnd::Cut:
        skip(tr("breaks off after %1 of its %2").arg(Rundown::formatLength(position), Rundown::formatLength(length)));
        return;
    case VideoEnd::Failed:
        skip(tr("cannot be read"));
        return;
    case VideoEnd::Stalled:
        skip(tr("gave no new picture for %1 seconds").arg(kDeadAirMs / 1000));
        return;
    }
}

void PlayoutPlayer::stop()
{
    // Log line and pause both need the path, so they come before it is cleared.
    if (onAir())
        tellFate(Fate::TakenOff);
    if (onAir() && m_hooks.pauseVideo)
        m_hooks.pauseVideo(captureId(m_currentPath));
    m_currentPath.clear();
    m_instant = false;
    m_paused = false;
    // With no current row, a later next begins at the first clip of the rundown.
    m_rundown.setCurrent(-1);
    m_startedSteady = 0;
    emit changed();
    emit refreshRequested();
}

void PlayoutPlayer::play(int selectedRow)
{
    // Resuming keeps the clip's flags and start time and emits no signal. A clip that is running
    // is not resumed but replaced by the one from the chosen row.
    if (onAir() && m_paused) {
        m_paused = false;
        if (m_hooks.playVideo)
            m_hooks.playVideo(captureId(m_currentPath));
        return;
    }
    playFrom(selectedRow < 0 ? 0 : selectedRow);
}

void PlayoutPlayer::togglePause()
{
    if (!onAir())
        return;
    m_paused = !m_paused;
    const QString id = captureId(m_currentPath);
    if (m_paused && m_hooks.pauseVideo)
        m_hooks.pauseVideo(id);
    else if (!m_paused && m_hooks.playVideo)
        m_hooks.playVideo(id);
}

void PlayoutPlayer::setBank(int bank)
{
    // Out-of-range banks are pulled to the nearest one, 12 to 9, so the index built from bank and
    // key stays within the filled list.
    m_bank = std::clamp(bank, 0, kBanks - 1);
    emit refreshRequested();
}

QString PlayoutPlayer::padPath(int key) const
{
    // The keys of all banks lie in one list: bank 2, key 3 is entry 27.
    const int entry = m_bank * kKeys + key;
    return key >= 0 && key < kKeys && entry < m_pads.size() ? m_pads[entry] : QString();
}

void PlayoutPlayer::playPad(int key)
{
    const QString path = padPath(key);
    if (!path.isEmpty())
        startClip(path, true);
}

bool PlayoutPlayer::setPad(int key, const QString &path)
{
    if (key < 0 || key >= kKeys)
        return false;
    // Changes the list in memory only; savePads stores it.
    m_pads[m_bank * kKeys + key] = path;
    emit refreshRequested();
    return true;
}

void PlayoutPlayer::savePads()
{
    m_settings.setSetting(kPadsKey, m_pads);
}

bool PlayoutPlayer::padOnAir(int key) const
{
    const QString path = padPath(key);
    // Goes by path, so two keys holding the same file are both red, while the same file played
    // from the rundown turns none red.
    return m_instant && !path.isEmpty() && path == m_currentPath;
}

PlayoutPlayer::Readouts PlayoutPlayer::tick()
{
    Readouts r;
    const QDateTime now = m_clock.localNow();
    r.time = now.toString(QStringLiteral("HH:mm:ss"));
    qint64 left = 0;
    if (onAir() && m_hooks.videoState) {
        const QString id = captureId(m_currentPath);
        const VideoState state = m_hooks.videoState(id);
        if (state.present) {
            // A looping source would begin again instead of coming to its end. The order is
            // repeated on every tick while the source is open.
            if (m_hooks.setVideoLoop)
                m_hooks.setVideoLoop(id, false);
            // A source already running elsewhere starts again from the beginning.
            const bool restarted = !m_seenPlaying && state.position > kFirstReportMs && !m_paused;
            // A clip first seen at 42000 ms was already running, so it is sent back to 0. The
            // state read above still holds the old position, which is why no end is judged on this
            // tick.
            if (restarted) {
                if (m_hooks.seekVideo)
                    m_hooks.seekVideo(id, 0);
                if (m_hooks.playVideo)
                    m_hooks.playVideo(id);
            }
            // Stays set for the rest of the clip, so the limit for clips that never start no
            // longer applies; a later stall is reported through the state's end.
            if (state.playing)
                m_seenPlaying = true;
            // The as-run log says a clip started once its pictures move on
            // (the hub says playing as soon as it is asked to), so one that
            // never gives any is only told as skipped.
            if (state.position > 0)
                tellStarted();
            // The hub's own length comes first, then the measured one; -1 stands for unknown,
            // which gives 0 left and rules out an end by length.
            qint64 length = state.length;
            if (length <= 0) {
                const qint64 measured = m_lengthOf ? m_lengthOf(m_currentPath) : 0;
                length = measured > 0 ? measured : -1;
            }
            left = std::max<qint64>(length - state.position, 0);
            // The decoder's end, its failure or a stall ends the clip whatever
            // its known length and however long it played; the end by the
            // length stays for a hub that does not tell.
            VideoEnd end = m_paused || restarted ? VideoEnd::None : state.end;
            // With a length of 10000 ms, a clip still playing ends at 9881, when less than 120 ms
            // are left, and one that has stopped counts as whole from 9600 on. A stop at 9000 is
            // not taken as an end here.
            if (end == VideoEnd::None && m_seenPlaying && !m_paused && length > 0
                && (left < kEndLeftMs || (!state.playing && state.position >= length - kEndStoppedMs)))
                end = VideoEnd::Whole;
            if (end != VideoEnd::None) {
                // May already have put the next clip on air, so the state and the time left worked
                // out above belong to the old one; the tick returns without using them further.
                endClip(end, state.position, length);
                r.ended = true;
                return r;
            }
        }
        // A clip that never plays would leave the black plate over Program.
        if (!m_seenPlaying && !m_paused && m_clock.steadyMillis() - m_startedSteady >= kDeadAirMs) {
            // The test stands outside the check for an open source, so it also catches a clip the
            // hub never opened.
            skip(tr("did not start playing"));
            r.ended = true;
            return r;
        }
    }

    if (onAir()) {
        // Adding 999 rounds a started second up: 4200 ms become 5199, five whole seconds.
        r.clipLeft = Rundown::formatLength(left + 999);
        r.clipLeftBlink = left < kBlinkLastMs && now.time().msec() < 500;
    }
    qint64 total = left;
    const int current = m_rundown.current();
    // With nothing on air the total is the whole rundown, as if it started now. During an instant
    // clip it is only what is left of that clip.
    if (current < 0 || m_instant) {
        if (!onAir())
            for (int row = 0; row < m_rundown.size(); ++row)
                total += lengthOfRow(row);
    } else {
        // The block ends at the first block row after the current one. With 30 s left in row 1, 20
        // s in row 2, a block in row 3 and 40 s in row 4, the block has 50 s left and the rundown
        // 90 s.
        qint64 blockLeft = left;
        bool inBlock = true;
        for (int row = current + 1; row < m_rundown.size(); ++row) {
            if (m_rundown.items()[row].block)
                inBlock = false;
            total += lengthOfRow(row);
            if (inBlock)
                blockLeft += lengthOfRow(row);
        }
        if (onAir())
            r.blockLeft = Rundown::formatLength(blockLeft + 999);
    }
    // Counted from the present time on each tick, so the end moves later while a clip is paused.
    r.endsAt = now.addMSecs(total).toString(QStringLiteral("HH:mm:ss"));
    if (!onAir()) {
        r.status = tr("Nothing playing: Program shows through.");
    } else {
        r.status = (m_instant ? tr("INSTANT CLIP: %1") : tr("ON AIR: %1")).arg(baseName(m_currentPath));
        if (m_paused)
            r.status += tr("  (paused)");
        r.statusOnAir = true;
    }
    if (!m_skipNote.isEmpty() && m_clock.steadyMillis() < m_skipNoteUntil)
        r.status += QLatin1Char('\n') + m_skipNote;
    // Starts at -1, so the first tick to get here asks for a refresh. A tick that ended a clip
    // returned earlier and leaves this to the next one.
    if (now.time().second() != m_lastSecond) {
        m_lastSecond = now.time().second();
        r.refreshTable = true;
    }
    return r;
}

QString PlayoutPlayer::runAction(const QString &action, const QJsonObject &params)
{
    if (action == QLatin1String("po.play")) {
        // PLAY from the remote resumes or starts, but leaves a running clip alone.
        if (onAir() && m_paused)
            play(-1);
        else if (!onAir())
            playFrom(0);
    } else if (action == QLatin1String("po.pause")) {
        togglePause();
    } else if (action == QLatin1String("po.stop")) {
        stop();
    } else if (action == QLatin1String("po.next")) {
        next();
    } else if (action == QLatin1String("po.pad")) {
        // A missing or non-numeric index becomes -1 and is refused like any other key outside the
        // bank.
        const int index = params.value(QLatin1String("index")).toInt(-1);
        if (index < 0 || index >= kKeys)
            return QStringLiteral("bad-pad");
        playPad(index);
    } else if (action == QLatin1String("po.bank")) {
        // A missing bank means bank 0; setBank limits the others.
        setBank(params.value(QLatin1String("bank")).toInt(0));
    } else {
        return QStringLiteral("unknown-action");
    }
    // Also the answer when a known action had nothing to do, such as a pause with nothing on air.
    return {};
}

QJsonObject PlayoutPlayer::remoteState() const
{
    QString left;
    if (onAir() && m_hooks.videoState) {
        const VideoState state = m_hooks.videoState(captureId(m_currentPath));
        // Uses the hub's length alone, so the time left stays empty until the hub knows it, even
        // where tick falls back on the measured length.
        if (state.length > 0)
            left = Rundown::formatLength(state.length - state.position + 999);
    }
    QJsonArray pads;
    for (int key = 0; key < kKeys; ++key) {
        const QString path = padPath(key);
        pads.append(path.isEmpty() ? QString() : baseName(path));
    }
    QJsonArray next;
    // Lists clip rows after the current one, or from the top when there is none, without blocks
    // and without going round at the end. The length sent is the one in the rundown item.
    for (int row = nextClipRow(m_rundown.current()); row >= 0 && next.size() < kRemoteNextRows;
         row = nextClipRow(row)) {
        const Rundown::Item &item = m_rundown.items()[row];
        next.append(QJsonObject{{QStringLiteral("name"), item.name},
                                {QStringLiteral("length"), Rundown::formatLength(item.ms)}});
    }
    return {{QStringLiteral("onAir"), onAir()},
            {QStringLiteral("name"), onAir() ? baseName(m_currentPath) : QString()},
            {QStringLiteral("pad"), m_instant},
            {QStringLiteral("paused"), m_paused},
            {QStringLiteral("left"), left},
            {QStringLiteral("bank"), m_bank},
            {QStringLiteral("pads"), pads},
            {QStringLiteral("next"), next}};
}

QList<Source> PlayoutPlayer::overlaySource() const
{
    if (!onAir())
        return {};
    Source plate;
    plate.id = kOverlayPlateId;
    plate.kind = int(SourceKind::SolidColor);
    plate.name = tr("Playout");
    plate.color = Qt::black;
    // Copied from the plate, so whatever is not set below, such as the placement in the frame, is
    // the same for both.
    Source clip = plate;
    clip.id = kOverlayClipId;
    clip.kind = int(SourceKind::VideoFile);
    clip.color = Qt::white;
    clip.path = m_currentPath;
    return {plate, clip};
}

QString PlayoutPlayer::nextClip() const
{
    // An instant clip announces no next clip, even when the rundown will go on after it.
    if (!onAir() || m_instant)
        return {};
    const int row = nextClipRow(m_rundown.current());
    // A pipe cannot be rewound: opened ahead, it would be played off air.
    if (row < 0 || !QFileInfo(m_rundown.items()[row].path).isFile())
        return {};
    return captureId(m_rundown.items()[row].path);
}
