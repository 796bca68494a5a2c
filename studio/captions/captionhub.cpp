/*
 * Holds the caption tracks, the spoken lines and the settings, and decides which text each track
 * shows. Speech, typed text, imported cues and clearing all end in setTrackText, where a
 * generation number turns away results that arrive late, and from where texts go to YouTube and
 * the picture is told to change. A timer calls tick to follow timed cues or clear old text. Track
 * 0 is the spoken language, and the texts of each line are indexed like the tracks, so adding or
 * removing a track has to change both. Times come from now(), which counts from the hub's
 * creation.
 */
#include "studio/captions/captionhub.h"

#include "common/boundedread.h"
#include "common/logevent.h"
#include "platform/secretstore.h"
#include "studio/audio/audiocapture.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTimer>

#include <algorithm>

namespace {

const QString kSettingsKey = QStringLiteral("captions/settings");
// Where a stored value that is no JSON object is kept before defaults replace it.
const QString kUnreadableKey = QStringLiteral("captions/settings-unreadable");
const QString kArea = QStringLiteral("Captions");
constexpr int kTickMs = 100;
// Speaking time is estimated from the length: 40 characters last 2800 ms, while 10 would give 700
// and are raised to kMinLineMs.
constexpr qint64 kMsPerCharacter = 70;
constexpr qint64 kMinLineMs = 1500;
constexpr double kMinSpeakerSum = 0.05;

QString unprotect(const QJsonValue &stored)
{
    return platform::SecretStore::unprotectText(stored.toString());
}

} // namespace

const char *const CaptionHub::kDefaultAddress = "http://127.0.0.1:8080/v1/audio/transcriptions";

CaptionHub::CaptionHub(SettingsStore *settings, AudioCapture *audio, QObject *parent)
    : QObject(parent),
      m_database(settings),
      m_audio(audio),
      m_network(new BoundedNetworkAccess(this)),
      m_tickTimer(new QTimer(this)),
      m_clock(StudioClock::system())
{
    // Set before anything can call now(), so the hub's time begins at 0.
    m_clockStart = m_clock->steadyMillis();
    // Must come before readSettings, which keeps this address when none is stored.
    m_settings.address = QString::fromLatin1(kDefaultAddress);
    readSettings();
    connect(m_tickTimer, &QTimer::timeout, this, &CaptionHub::tick);
    m_tickTimer->start(kTickMs);
}

CaptionHub::~CaptionHub()
{
    stop();
    // Recordings still running get their final header here.
    stopLanguageAudio();
}

// Changes the clock without a jump in now(): with 5000 ms gone and a new clock standing at 100,
// the start becomes -4900. Stored line, hold and play times stay comparable. A null clock means
// the system's.
void CaptionHub::setClock(std::shared_ptr<const StudioClock> clock)
{
    const qint64 elapsed = now();
    m_clock = clock ? std::move(clock) : StudioClock::system();
    m_clockStart = m_clock->steadyMillis() - elapsed;
}

qint64 CaptionHub::now() const
{
    return m_clock->steadyMillis() - m_clockStart;
}

// Each missing value falls back to what the member already holds, so an empty store leaves the
// defaults in place.
void CaptionHub::readSettings()
{
    QJsonObject o;
    if (m_database) {
        const QByteArray stored = m_database->setting(kSettingsKey, QString()).toByteArray();
        const QJsonDocument doc = QJsonDocument::fromJson(stored);
        if (doc.isObject()) {
            o = doc.object();
        } else if (!stored.trimmed().isEmpty()) {
            // Kept aside because the next saveSettings replaces the stored value.
            m_database->setSetting(kUnreadableKey, stored);
            logEvent(LogLevel::Warning, kArea,
                     tr("The caption settings could not be read; they were kept under %1 and the defaults are used")
                         .arg(kUnreadableKey));
        }
    }
    for (const QJsonValue &v : o.value(QStringLiteral("tracks")).toArray()) {
        const QJsonObject t = v.toObject();
        CaptionTrack track;
        track.name = t.value(QStringLiteral("language")).toString(track.name);
        track.code = t.value(QStringLiteral("code")).toString(track.code);
        track.translate = t.value(QStringLiteral("translate")).toBool(track.translate);
        m_tracks.append(track);
    }
    m_style = SubtitleLook::parse(o.value(QStringLiteral("style")).toString());
    m_hold = o.value(QStringLiteral("hold")).toInt(m_hold);
    m_air = o.value(QStringLiteral("air")).toInt(m_air);
    m_air2 = o.value(QStringLiteral("air2")).toInt(m_air2);
    const QJsonObject asr = o.value(QStringLiteral("asr")).toObject();
    Settings &s = m_settings;
    s.address = asr.value(QStringLiteral("address")).toString(s.address);
    s.model = asr.value(QStringLiteral("model")).toString(s.model);
    s.key = unprotect(asr.value(QStringLiteral("key")));
    // Stored values get the same bounds here, whatever was written to the store.
    s.chunk = std::clamp(asr.value(QStringLiteral("chunk")).toInt(s.chunk), kMinChunk, kMaxChunk);
    s.claudeKey = unprotect(o.value(QStringLiteral("claudeKey")));
    s.youTube = unprotect(o.value(QStringLiteral("youTube")));
    s.youTubeTrack = o.value(QStringLiteral("youTubeTrack")).toInt(s.youTubeTrack);
    s.identify = o.value(QStringLiteral("identify")).toBool(s.identify);
    const QJsonObject speakers = o.value(QStringLiteral("speakers")).toObject();
    for (auto it = speakers.begin(); it != speakers.end(); ++it)
        s.speakers.insert(it.key(), it.value().toString());
    const QJsonArray buses = o.value(QStringLiteral("busLanguages")).toArray();
    // at() past the end of the array gives an undefined value and so an empty code, with which the
    // bus is not recorded.
    for (int i = 0; i < 2; ++i)
        s.busLanguages[i] = buses.at(i).toString();
    s.recordLanguages = o.value(QStringLiteral("recordLanguages")).toBool(s.recordLanguages);

    if (m_tracks.isEmpty())
        m_tracks = defaultTracks();
    // The first track is the speech itself and so is never a translation, even if the store says
    // so.
    m_tracks.first().translate = false;
    // Only indexes past the end are corrected: the first slot goes to track 0, the second to none.
    // A stored -1 stays and means that the slot shows nothing.
    if (m_air >= m_tracks.size())
        m_air = 0;
    if (m_air2 >= m_tracks.size())
        m_air2 = -1;
}

QList<CaptionTrack> CaptionHub::defaultTracks()
{
    // The studio speaks the language of its interface: Armenian, then English
    // translated; in a Russian or English studio its own language first, so
    // that captions and their files are not tagged with a language nobody spoke.
    CaptionTrack armenian;
    armenian.name = QStringLiteral("Հայերեն");
    armenian.code = QStringLiteral("hy");
    CaptionTrack russian;
    russian.name = QStringLiteral("Русский");
    russian.code = QStringLiteral("ru");
    const CaptionTrack english;
    // Two letters are enough to tell the language: ru_RU counts as ru. Without an application
    // object the text is empty and English comes first.
    const QString ui = qApp ? qApp->property("uiLanguage").toString().left(2) : QString();
    QList<CaptionTrack> tracks;
    if (ui == QLatin1String("hy"))
        tracks = {armenian, english};
    else if (ui == QLatin1String("ru"))
        tracks = {russian, english};
    else
        tracks = {english, armenian};
    tracks.first().translate = false;
    return tracks;
}

void CaptionHub::saveSettings()
{
    if (!m_database)
        return;
    QJsonArray tracks;
    for (const CaptionTrack &t : std::as_const(m_tracks))
        tracks.append(QJsonObject{{QStringLiteral("language"), t.name},
                                  {QStringLiteral("code"), t.code},
                                  {QStringLiteral("translate"), t.translate}});
    const Settings &s = m_settings;
    // Read before the value is replaced, since protect may need the old form of a key.
    const QJsonObject before =
        QJsonDocument::fromJson(m_database->setting(kSettingsKey, QString()).toByteArray()).object();
    // A key that cannot be protected is not stored empty: the one stored before stays.
    const auto protect = [this](const QString &plain, const QJsonValue &stored, const QString &name,
                                QString *status) -> QJsonValue {
        QString text;
        QString why;
        if (platform::SecretStore::protectText(plain, &text, &why))
            return text;
        *status = tr("Not stored, so it lasts only until the studio closes: %1").arg(why);
        logEvent(LogLevel::Error, kArea,
                 QStringLiteral("The %1 was not stored, the one stored before is kept: %2").arg(name, why));
        emit statusChanged();
        // The plain key stays in m_settings and works until the studio closes; only the store
        // keeps the earlier one.
        return stored;
    };
    // Speakers with a blank name are not stored, though they stay in m_settings for now.
    QJsonObject speakers;
    for (auto it = s.speakers.begin(); it != s.speakers.end(); ++it)
        if (!it.value().trimmed().isEmpty())
            speakers.insert(it.key(), it.value());
    // protect runs while this object is being built, so a failed key sets its status and signals
    // before anything is stored.
    const QJsonObject o{
        {QStringLiteral("tracks"), tracks},
        {QStringLiteral("style"), m_style.key()},
        {QStringLiteral("hold"), m_hold},
        {QStringLiteral("air"), m_air},
        {QStringLiteral("air2"), m_air2},
        {QStringLiteral("asr"),
         QJsonObject{{QStringLiteral("address"), s.address},
                     {QStringLiteral("model"), s.model},
                     {QStringLiteral("key"),
                      protect(s.key, before.value(QStringLiteral("asr")).toObject().value(QStringLiteral("key")),
                              QStringLiteral("speech service key"), &m_status)},
                     {QStringLiteral("chunk"), s.chunk}}},
        {QStringLiteral("claudeKey"),
         protect(s.claudeKey, before.value(QStringLiteral("claudeKey")), QStringLiteral("translation key"),
                 &m_translationStatus)},
        {QStringLiteral("youTube"),
         protect(s.youTube, before.value(QStringLiteral("youTube")), QStringLiteral("YouTube caption key"),
                 &m_youTubeStatus)},
        {QStringLiteral("youTubeTrack"), s.youTubeTrack},
        {QStringLiteral("identify"), s.identify},
        {QStringLiteral("speakers"), speakers},
        {QStringLiteral("busLanguages"), QJsonArray{s.busLanguages[0], s.busLanguages[1]}},
        {QStringLiteral("recordLanguages"), s.recordLanguages},
    };
    m_database->setSetting(kSettingsKey, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Neither saves nor signals by itself; the change reaches the store with the next saveSettings.
void CaptionHub::setTrackInfo(int index, const QString &name, const QString &code, bool translate)
{
    if (index < 0 || index >= m_tracks.size())
        return;
    CaptionTrack &t = m_tracks[index];
    t.name = name;
    t.code = code;
    t.translate = index > 0 && translate;
}

void CaptionHub::addTrack(const QString &name, const QString &code)
{
    if (m_tracks.size() >= kMaxTracks)
        return;
    CaptionTrack t;
    // A blank name is replaced by the code as it was passed in.
    t.name = name.trimmed().isEmpty() ? code : name.trimmed();
    t.code = code.trimmed().toLower();
    t.translate = true;
    m_tracks.append(t);
    // Each earlier line gets an empty text, so that a text's index remains its track's index.
    for (CaptionLine &line : m_lines)
        line.texts.append(QString());
    saveSettings();
    emit linesChanged();
}

void CaptionHub::removeTrack(int index)
{
    // Track 0 carries the speech and cannot be removed, so the list never becomes empty here.
    if (index < 1 || index >= m_tracks.size())
        return;
    m_tracks.removeAt(index);
    for (CaptionLine &line : m_lines)
        if (index < line.texts.size())
            line.texts.removeAt(index);
    // Keeps the air slots on the tracks they showed. With slots 2 and 3, removing track 2 sends
    // the first to 0 and moves the second down to 2.
    auto follow = [index](int &slot, int gone) {
        if (slot == index)
            slot = gone;
        else if (slot > index)
            --slot;
    };
    follow(m_air, 0);
    follow(m_air2, -1);
    if (m_settings.youTubeTrack >= m_tracks.size())
        m_settings.youTubeTrack = 0;
    saveSettings();
    emit linesChanged();
    emit airChanged();
}

// An invalid index empties its slot, and a second slot equal to the first is emptied so that the
// text is not shown twice: 1 and 1 become 1 and -1.
void CaptionHub::setAir(int first, int second)
{
    const auto valid = [this](int i) { return i >= 0 && i < m_tracks.size(); };
    if (!valid(first))
        first = -1;
    if (!valid(second) || second == first)
        second = -1;
    m_air = first;
    m_air2 = second;
    saveSettings();
    emit airChanged();
}

void CaptionHub::setHold(int seconds)
{
    // 0 switches the timed clearing in tick off.
    m_hold = std::clamp(seconds, 0, kMaxHold);
    saveSettings();
}

void CaptionHub::setStyle(const SubtitleLook &look)
{
    m_style = look;
    saveSettings();
    emit airChanged();
}

// The one place where a track's text changes. A result with an older generation than the track's
// is dropped, so a translation asked for under 7 cannot return after the air was cleared under 8.
// An equal generation passes, which lets one line update its track more than once.
void CaptionHub::setTrackText(int index, const QString &text, qint64 generation)
{
    if (index < 0 || index >= m_tracks.size())
        return;
    CaptionTrack &t = m_tracks[index];
    if (generation < t.generation)
        return;
    // Raised even when the text stays the same, or an older result could still replace it.
    t.generation = generation;
    // The same text again neither restarts the hold time nor goes to YouTube twice.
    if (text == t.text)
        return;
    t.text = text;
    // Only real text starts the hold time; clearing leaves it alone.
    if (!text.isEmpty())
        m_lastTextAt = now();
    if (m_youTubeOn && index == m_settings.youTubeTrack && !text.isEmpty())
        sendToYouTube(text);
    if (index == m_air || index == m_air2)
        emit airChanged();
}

// Records a spoken line, shows it on track 0 and asks for its translations. All of this runs under
// one generation, so a later line makes this one's late results outdated.
void CaptionHub::addLine(const QString &text, const QString &speaker)
{
    const QString said = text.simplified();
    if (said.isEmpty())
        return;
    const qint64 gen = newGeneration();
    CaptionLine line;
    line.start = now();
    line.end = line.start + std::max(kMsPerCharacter * said.size(), kMinLineMs);
    line.speaker = speaker;
    line.texts.append(said);
    // Leaves an empty place for each other track, so the texts stay aligned with m_tracks.
    for (int i = 1; i < m_tracks.size(); ++i)
        line.texts.append(QString());
    // The estimated end of the line before gives way to the new start: one running from 0 to 2800
    // ends at 2000 if the next begins then.
    if (!m_lines.isEmpty() && m_lines.last().end > line.start)
        m_lines.last().end = line.start;
    m_lines.append(line);
    // One line is added at a time, so dropping the oldest is enough to keep the limit.
    if (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
    // The name goes to the screen only; the stored line and the translation get the bare words.
    setTrackText(0, speaker.isEmpty() ? said : speaker + QStringLiteral(": ") + said, gen);
    translate(said, gen);
    emit linesChanged();
}

void CaptionHub::addTrackLine(int index, const QString &text)
{
    const QString typed = text.simplified();
    // Track 0, an unknown track or blank text goes to addLine, which ignores blank text itself.
    if (index <= 0 || index >= m_tracks.size() || typed.isEmpty()) {
        addLine(text);
        return;
    }
    // Typed text fills the last line's gap but never replaces a text already there. It goes on air
    // either way.
    if (!m_lines.isEmpty() && index < m_lines.last().texts.size() && m_lines.last().texts.at(index).isEmpty())
        m_lines.last().texts[index] = typed;
    setTrackText(index, typed, newGeneration());
    emit linesChanged();
}

void CaptionHub::clearAir()
{
    // A fresh generation keeps results for earlier lines from reappearing on the cleared tracks.
    const qint64 gen = newGeneration();
    for (int i = 0; i < m_tracks.size(); ++i)
        setTrackText(i, QString(), gen);
}

// While imported cues play, their times rule the tracks and the hold time is not looked at;
// otherwise text older than the hold time is cleared.
void CaptionHub::tick()
{
    if (m_playing) {
        const qint64 position = playPosition();
        const qint64 gen = newGeneration();
        for (int i = 0; i < m_tracks.size(); ++i) {
            const QList<SubtitleCue> &cues = m_tracks.at(i).cues;
            // Cues without times cannot follow the clock and change only through stepImported.
            if (!cuesAreTimed(cues))
                continue;
            const int at = cueIndexAt(cues, position);
            // No cue at this position, as in a pause between two, empties the track.
            setTrackText(i, at >= 0 ? cues.at(at).text : QString(), gen);
        }
        return;
    }
    // With a hold of 5 seconds and the last text at 10000, the first tick after 15000 clears it.
    if (m_hold > 0 && m_lastTextAt >= 0 && now() - m_lastTextAt > m_hold * 1000LL) {
        // Makes the clearing happen once; the next new text sets the time again.
        m_lastTextAt = -1;
        const qint64 gen = newGeneration();
        for (int i = 0; i < m_tracks.size(); ++i)
            if (m_tracks.at(i).cues.isEmpty())
                setTrackText(i, QString(), gen);
    }
}

// Adds up the level of each listed channel until currentSpeaker takes the sums, so a long stretch
// of speech outweighs a short loud noise. A channel missing from levels adds 0.
void CaptionHub::takeLevels(const QHash<QString, float> &levels)
{
    if (!isRunning() || !m_settings.identify)
        return;
    for (auto it = m_settings.speakers.begin(); it != m_settings.speakers.end(); ++it)
        m_levelSums[it.key()] += levels.value(it.key(), 0.0f);
}

// Names the channel with the largest sum since the last call. Sums of 0.9 and 2.4 pick the second,
// while a best sum of 0.03 is too quiet to name anyone.
QString CaptionHub::currentSpeaker()
{
    double best = 0;
    QString name;
    for (auto it = m_levelSums.begin(); it != m_levelSums.end(); ++it) {
        const QString speaker = m_settings.speakers.value(it.key()).trimmed();
        // A channel without a name is passed over, so even if it is the loudest it does not hide a
        // named one.
        if (it.value() > best && !speaker.isEmpty()) {
            best = it.value();
            name = speaker;
        }
    }
    // Cleared even when nobody is named, so each call judges only the sound since the one before.
    m_levelSums.clear();
    return best > kMinSpeakerSum ? name : QString();
}
