/*
 * Describes live destinations and turns the broadcast, recording, clock and interface settings
 * into stored values and back. loadBroadcastSettings reads the settings with their defaults, and
 * saveBroadcastSettings writes the pairs that broadcastSettingsValues gathers. Stream keys are
 * plain text in the structures and go through mapKeys before they are stored; if one cannot be
 * protected, the destinations and saved sets are left out while the other settings are still
 * written. In between, the effective functions combine a destination with its platform row and the
 * broadcast quality, and destinationLack judges the result.
 */
#include "studio/engine/livedestination.h"

#include "platform/secretstore.h"
#include "studio/model/settingsstore.h"
#include "common/logevent.h"
#include "common/unittexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr char kYoutubeDomain[] = "youtube.com";

// Plain functions have no tr() of their own; the texts are looked up in the LiveWindow context and
// have to be listed under it to be translated.
QString tr(const char *text)
{
    return QCoreApplication::translate("LiveWindow", text);
}

// Strict on the type: a number or text under the key gives the fallback, not a converted value.
bool boolOf(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

int intOf(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt(fallback) : fallback;
}

QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Empty or broken JSON comes out as an empty array, which the callers take as nothing stored.
QJsonArray arrayOfBytes(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).array();
}

} // namespace

QSize pictureSize(const StreamQuality &q)
{
    // For a vertical picture the height is the long side: 1920 gives 1080x1920. Clearing the
    // lowest bit keeps the width even: 480 * 16 / 9 is 853, which becomes 852.
    const int h = q.height;
    const int w = (q.vertical ? h * 9 / 16 : h * 16 / 9) & ~1;
    return {w, h};
}

// Lets limits and tags treat an upright picture like a lying one: 1080x1920 counts as 1080.
int shortSide(const StreamQuality &q)
{
    return q.vertical ? pictureSize(q).width() : q.height;
}

QString qualityText(const StreamQuality &q)
{
    QString tag;
    // The highest class is tested first, since 3240 would pass the 2880 test as well. Upright
    // pictures can only get the 4K tag, from their width: 3840 high is 2160 wide.
    if (!q.vertical && q.height >= 3240)
        tag = QStringLiteral(" (6K)");
    else if (!q.vertical && q.height >= 2880)
        tag = QStringLiteral(" (5K)");
    else if (shortSide(q) >= 2160)
        tag = QStringLiteral(" (4K)");
    const QSize size = pictureSize(q);
    const QString resolution = q.vertical
        ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height())
        : QStringLiteral("%1p").arg(q.height);
    return QStringLiteral("%1%2 %3, %4, AAC %5")
        .arg(resolution, tag, frameRateText(q.fps), bitrateText(q.kbps), bitrateText(q.audioKbps));
}

void LiveDestination::setQuality(const StreamQuality &q)
{
    qh = q.height;
    qv = q.vertical;
    qf = q.fps;
    qk = q.kbps;
    qa = q.audioKbps;
}

// Has to cover each field destinationToJson writes; one left out would let a change to it pass as
// no change.
bool LiveDestination::operator==(const LiveDestination &o) const
{
    return enabled == o.enabled && platform == o.platform && url == o.url && key == o.key
        && quality() == o.quality() && backup == o.backup && fx == o.fx && fy == o.fy
        && fz == o.fz && fc == o.fc && fg == o.fg && su == o.su;
}

QJsonObject destinationToJson(const LiveDestination &d)
{
    // The key is still plain text here; mapKeys protects it before storage. fg is written as text
    // because a JSON number read as a double is exact only up to 2^53.
    return QJsonObject{
        {"enabled", d.enabled}, {"platform", d.platform}, {"url", d.url},
        {"key", d.key},         {"qh", d.qh},             {"qv", d.qv},
        {"qf", d.qf},           {"qk", d.qk},             {"qa", d.qa},
        {"backup", d.backup},   {"fx", d.fx},             {"fy", d.fy},
        {"fz", d.fz},           {"fc", d.fc},             {"fg", QString::number(d.fg)},
        {"su", d.su},
    };
}

// Fields that are missing or of the wrong type get the defaults given here, so an entry without
// some of them still loads.
LiveDestination destinationFromJson(const QJsonObject &o)
{
    LiveDestination d;
    d.enabled = boolOf(o, "enabled", false);
    d.platform = intOf(o, "platform", 0);
    d.url = textOf(o, "url");
    d.key = textOf(o, "key");
    d.qh = intOf(o, "qh", 0);
    d.qv = boolOf(o, "qv", false);
    d.qf = intOf(o, "qf", 0);
    d.qk = intOf(o, "qk", 0);
    d.qa = intOf(o, "qa", 0);
    d.backup = textOf(o, "backup");
    d.fx = intOf(o, "fx", 50);
    d.fy = intOf(o, "fy", 50);
    d.fz = intOf(o, "fz", 100);
    d.fc = boolOf(o, "fc", false);
    bool ok = false;
    const qint64 fg = textOf(o, "fg").toLongLong(&ok, 10);
    d.fg = ok ? fg : 0;
    d.su = boolOf(o, "su", false);
    return d;
}

// Destinations store the id, which is independent of the position, so rows can move but ids cannot
// change. A null server means the user's own address is used, and a highest height of 0 means no
// limit. The custom row must stay last, and the count must match the rows: a larger count would
// end the array in a blank row, and the last row is the one platformPreset falls back to.
const std::array<PlatformPreset, 31> platformPresets = {{
    {0, "YouTube", "rtmps://a.rtmps.youtube.com/live2", false, 2160},
    {30, "YouTube (RTMP)", "rtmp://a.rtmp.youtube.com/live2", false, 2160},
    {2, "Facebook Live", "rtmps://live-api-s.facebook.com:443/rtmp", false, 1080},
    {3, "Twitch", "rtmp://live.twitch.tv/app", false, 1080},
    {4, "Kick", nullptr, false, 0},
    {5, "TikTok LIVE", nullptr, true, 0},
    {6, "Instagram Live", nullptr, true, 0},
    {7, "X (Twitter)", nullptr, false, 0},
    {8, "LinkedIn Live", nullptr, false, 0},
    {9, "Rumble", nullptr, false, 0},
    {10, "VK Video", nullptr, false, 0},
    {11, "Rutube.ru", nullptr, false, 0},
    {12, "Telegram", nullptr, false, 0},
    {13, "Dailymotion", nullptr, false, 0},
    {14, "Trovo", nullptr, false, 0},
    {15, "Bilibili", nullptr, false, 0},
    {16, "Vimeo", nullptr, false, 0},
    {17, "Restream", "rtmp://live.restream.io/live", false, 0},
    {18, "Castr", nullptr, false, 0},
    {19, "Dacast", nullptr, false, 0},
    {20, "Wowza Video", nullptr, false, 0},
    {21, "IBM Video Streaming (Ustream)", nullptr, false, 0},
    {22, "ScaleEngine", nullptr, false, 0},
    {23, "StreamShark", nullptr, false, 0},
    {24, "Lightcast", nullptr, false, 0},
    {25, "Meridix", nullptr, false, 0},
    {26, "LiveLAN", nullptr, false, 0},
    {27, "ESPxCloud", nullptr, false, 0},
    {28, "ministerioTV", nullptr, false, 0},
    {29, "StreamingChurch.tv", nullptr, false, 0},
    {1, "Custom server", nullptr, false, 0},
}};

// An id that is not in the table gets the last row, so callers always have a valid reference.
const PlatformPreset &platformPreset(int id)
{
    for (const PlatformPreset &p : platformPresets)
        if (p.id == id)
            return p;
    return platformPresets.back();
}

QString platformDisplayName(int id)
{
    const PlatformPreset &p = platformPreset(id);
    if (id == 1)
        return tr("Custom server");
    return QString::fromLatin1(p.name);
}

// An address typed for another platform stays in d.url but has no effect while the platform has a
// fixed server.
QString effectiveServer(const LiveDestination &d)
{
    const PlatformPreset &p = platformPreset(d.platform);
    return p.fixedServer ? QString::fromLatin1(p.fixedServer) : d.url;
}

// All five values come from one side: a destination with its own height never mixes in the
// broadcast's frame rate or bitrates.
StreamQuality effectiveQuality(const LiveDestination &d, const StreamQuality &broadcast)
{
    return d.qh != 0 ? d.quality() : broadcast;
}

// The index is used as it is and must be a slot of the destinations array, 0 to 7.
StreamQuality effectiveQuality(const BroadcastSettings &settings, int index)
{
    return effectiveQuality(settings.destinations[size_t(index)], settings.broadcastQuality());
}

QString destinationLabelText(int index, int platform)
{
    return QStringLiteral("%1 (%2)").arg(index + 1).arg(platformDisplayName(platform));
}

// Gives the first lack in this order, so a destination with several shows the next one once the
// first is settled.
DestinationLack destinationLack(const LiveDestination &d, const StreamQuality &broadcast)
{
    const PlatformPreset &platform = platformPreset(d.platform);
    // Only platforms with a fixed server demand a key; with the user's own address an empty key is
    // accepted.
    if (platform.fixedServer && d.key.isEmpty())
        return DestinationLack::StreamKey;
    // Compared by the short side, so on Twitch 1080x1920 passes the limit of 1080 while 2560x1440
    // is refused.
    if (platform.highestHeight > 0 && shortSide(effectiveQuality(d, broadcast)) > platform.highestHeight)
        return DestinationLack::LowerQuality;
    if (effectiveServer(d).trimmed().isEmpty())
        return DestinationLack::ServerAddress;
    return DestinationLack::Nothing;
}

QString destinationProblem(const LiveDestination &d, int index, const StreamQuality &broadcast)
{
    const PlatformPreset &platform = platformPreset(d.platform);
    const QString label = destinationLabelText(index, d.platform);
    switch (destinationLack(d, broadcast)) {
    case DestinationLack::StreamKey:
        return tr("Destination %1 needs a stream key in the Live window.").arg(label);
    case DestinationLack::LowerQuality:
        return tr("%1 accepts up to %2p. Choose a lower quality in the Live window.")
            .arg(QString::fromLatin1(platform.name))
            .arg(platform.highestHeight);
    case DestinationLack::ServerAddress:
        return tr("Destination %1 needs a server address in the Live window.").arg(label);
    case DestinationLack::Nothing:
        break;
    }
    return {};
}

QString destinationProblem(const BroadcastSettings &settings, int index)
{
    return destinationProblem(settings.destinations[size_t(index)], index, settings.broadcastQuality());
}

// The shorthands exist only for the table and are undefined after it. Q_ makes an untagged,
// horizontal row; QT_ takes the tag and the orientation as well.
#define Q_(h, f, k, a) QualityPreset{"", {h, false, f, k, a}}
#define QT_(t, h, v, f, k, a) QualityPreset{t, {h, v, f, k, a}}
// qualityPresetLabel addresses the rows by position, so inserting one shifts the numbers of those
// after it. Vertical rows give the long side as height: 1280 stands for 720x1280. A count larger
// than the number of rows would compile and leave blank presets at the end.
const std::array<QualityPreset, 56> qualityPresets = {{
    Q_(240, 30, 300, 96), Q_(240, 30, 400, 96), Q_(360, 30, 400, 96), Q_(360, 30, 750, 96),
    Q_(480, 30, 500, 96), Q_(480, 30, 1000, 96), Q_(720, 30, 1500, 96), Q_(720, 30, 2500, 128),
    Q_(720, 30, 4000, 128), Q_(720, 60, 4500, 128), Q_(1080, 30, 3000, 128),
    Q_(1080, 30, 4500, 128), Q_(1080, 30, 6000, 128), Q_(1080, 60, 6000, 128),
    Q_(1080, 60, 9000, 160), Q_(1440, 30, 9000, 160), Q_(1440, 30, 13000, 160),
    Q_(1440, 60, 16000, 160), Q_(1440, 60, 24000, 192), Q_(2160, 30, 13000, 160),
    Q_(2160, 30, 20000, 192), Q_(2160, 30, 30000, 192), Q_(2160, 60, 30000, 192),
    Q_(2160, 60, 45000, 192), Q_(2880, 30, 40000, 192), Q_(2880, 60, 60000, 256),
    Q_(3240, 30, 50000, 256), Q_(3240, 30, 80000, 256), Q_(3240, 60, 100000, 320),
    QT_("YouTube", 1080, false, 30, 8000, 192), QT_("YouTube", 1080, false, 60, 12000, 192),
    QT_("YouTube", 1440, false, 30, 16000, 192), QT_("YouTube", 1440, false, 60, 24000, 192),
    QT_("YouTube", 2160, false, 30, 35000, 192), QT_("YouTube", 2160, false, 60, 51000, 192),
    QT_("Facebook", 720, false, 30, 2500, 128), QT_("Facebook", 720, false, 30, 3500, 128),
    QT_("Facebook", 1080, false, 30, 4500, 128), QT_("Facebook", 1080, false, 30, 6000, 128),
    QT_("Facebook", 1080, false, 60, 8000, 128), QT_("Twitch", 720, false, 30, 3500, 160),
    QT_("Twitch", 720, false, 60, 4500, 160), QT_("Twitch", 1080, false, 30, 4500, 160),
    QT_("Twitch", 1080, false, 60, 6000, 160), QT_("X", 720, false, 30, 900, 96),
    QT_("X", 720, false, 30, 2500, 128), QT_("X", 720, false, 30, 4000, 128),
    QT_("X", 1080, false, 30, 6000, 128), QT_("Vertical", 1280, true, 30, 2500, 128),
    QT_("Vertical", 1280, true, 30, 3500, 128), QT_("Vertical", 1920, true, 30, 4500, 128),
    QT_("Vertical", 1920, true, 30, 6000, 128), QT_("Vertical", 1920, true, 60, 8000, 128),
    QT_("Vertical", 2560, true, 30, 9000, 160), QT_("Vertical", 3840, true, 30, 20000, 192),
    QT_("Vertical", 3840, true, 30, 30000, 192),
}};
#undef Q_
#undef QT_

QString qualityPresetLabel(int row)
{
    if (row < 0 || row >= int(qualityPresets.size()))
        return {};
    const QualityPreset &p = qualityPresets[size_t(row)];
    const QString text = qualityText(p.quality);
    const QString tag = QString::fromLatin1(p.tag);
    if (tag.isEmpty())
        return text;
    // Vertical is a word to translate; the other tags are names of services.
    if (tag == QLatin1String("Vertical"))
        return tr("Vertical") + QLatin1Char(' ') + text;
    return tag + QLatin1Char(' ') + text;
}

namespace {
// A key that cannot be protected (no usable user key) sets *why, so the
// caller keeps what is stored instead of writing the key as empty.
QJsonArray mapKeys(const QJsonArray &in, bool protect, QString *why = nullptr)
{
    // Entries keep their order and number, because the position of an entry is its destination
    // slot.
    QJsonArray out;
    for (const QJsonValue &v : in) {
        QJsonObject o = v.toObject();
        if (o.contains(QLatin1String("key"))) {
            const QString key = o.value(QLatin1String("key")).toString();
            QString mapped;
            QString reason;
            // After several failures *why holds the last reason; a success does not clear it,
            // which profilesStorageJson relies on.
            if (!protect)
                mapped = platform::SecretStore::unprotectText(key);
            else if (!platform::SecretStore::protectText(key, &mapped, &reason) && why)
                *why = reason;
            o.insert(QLatin1String("key"), mapped);
        }
        out.append(v.isObject() ? QJsonValue(o) : v);
    }
    return out;
}
} // namespace

QJsonArray protectDestinationArray(const QJsonArray &plain)
{
    return mapKeys(plain, true);
}

QJsonArray unprotectDestinationArray(const QJsonArray &stored)
{
    return mapKeys(stored, false);
}

// All eight slots are written, used or not, so positions survive. A given *why is set on each
// call, to an empty text on success.
QByteArray destinationsStorageJson(const std::array<LiveDestination, 8> &destinations, QString *why)
{
    QJsonArray a;
    for (const LiveDestination &d : destinations)
        a.append(destinationToJson(d));
    QString reason;
    const QJsonArray stored = mapKeys(a, true, &reason);
    if (why)
        *why = reason;
    // One failed key withholds the whole list, since the caller would otherwise overwrite a good
    // stored key with an empty one.
    return reason.isEmpty() ? QJsonDocument(stored).toJson(QJsonDocument::Compact) : QByteArray();
}

QByteArray profilesStorageJson(const QList<DestinationSet> &profiles, QString *why)
{
    QJsonArray a;
    QString reason;
    // One reason is shared by all sets, so a failure in an early set is not hidden by later ones
    // that succeed.
    for (const DestinationSet &set : profiles)
        a.append(QJsonObject{{"name", set.name}, {"destinations", mapKeys(set.destinations, true, &reason)}});
    if (why)
        *why = reason;
    return reason.isEmpty() ? QJsonDocument(a).toJson(QJsonDocument::Compact) : QByteArray();
}

void loadBroadcastSettings(const SettingsStore &db, BroadcastSettings &s)
{
    // Cleared first, since a stored list with fewer than eight entries fills only the first slots.
    s.destinations = {};
    const QJsonArray stored = unprotectDestinationArray(
        arrayOfBytes(db.setting(QStringLiteral("output/destinations")).toByteArray()));
    // broadcastSettingsValues stores eight entries, so after a save that includes the keys this
    // branch is taken and the older settings below are no longer read.
    if (!stored.isEmpty()) {
        for (int i = 0; i < std::min<int>(int(stored.size()), BroadcastSettings::kDestinations); ++i)
            s.destinations[size_t(i)] = destinationFromJson(stored.at(i).toObject());
    } else {
        // Older data kept one destination under single keys.
        const QString url = db.setting(QStringLiteral("output/url"), QString()).toString();
        const QString key = platform::SecretStore::unprotectText(
            db.setting(QStringLiteral("output/key"), QString()).toString());
        const bool youtube = url.contains(QLatin1String(kYoutubeDomain), Qt::CaseInsensitive);
        // Without a YouTube key of its own, the general key stands in, but only if the address was
        // YouTube's.
        const QString youtubeKey = platform::SecretStore::unprotectText(
            db.setting(QStringLiteral("output/youtubeKey"), youtube ? key : QString()).toString());
        // With no platform stored, a non-empty address outside YouTube means a custom server (1);
        // otherwise YouTube (0).
        const int platformId =
            db.setting(QStringLiteral("output/platform"), (!url.isEmpty() && !youtube) ? 1 : 0).toInt();
        // Both a YouTube and a custom destination are made, so the data of both survives. Only the
        // one whose platform was stored is enabled.
        LiveDestination a;
        a.enabled = platformId == 0;
        a.platform = 0;
        a.key = youtubeKey;
        LiveDestination b;
        b.enabled = platformId == 1;
        b.platform = 1;
        // A YouTube address and its key belong to the YouTube destination alone, so the custom one
        // stays blank.
        if (!youtube) {
            b.url = url;
            b.key = key;
        }
        s.destinations[0] = platformId != 0 ? b : a;
        s.destinations[1] = platformId != 0 ? a : b;
    }
    s.height = db.setting(QStringLiteral("output/height"), 1080).toInt();
    s.fps = db.setting(QStringLiteral("output/fps"), 30).toInt();
    s.kbps = db.setting(QStringLiteral("output/kbps"), 6000).toInt();
    s.audioKbps = db.setting(QStringLiteral("output/audioKbps"), 160).toInt();
    s.adaptive = db.setting(QStringLiteral("output/adaptive"), true).toBool();
    s.encoder = db.setting(QStringLiteral("output/encoder"), QStringLiteral("auto")).toString();
    s.reconnect = db.setting(QStringLiteral("output/reconnect"), true).toBool();
    // The loop below appends, so a second load into the same object would double the sets without
    // this.
    s.profiles.clear();
    for (const QJsonValue &v : arrayOfBytes(db.setting(QStringLiteral("output/profiles")).toByteArray())) {
        const QJsonObject o = v.toObject();
        s.profiles.append({o.value(QLatin1String("name")).toString(),
                           unprotectDestinationArray(o.value(QLatin1String("destinations")).toArray())});
    }
    s.clockOnAir = db.setting(QStringLiteral("clock/onAir"), false).toBool();
    s.clockCorner = db.setting(QStringLiteral("clock/corner"), 1).toInt();
    s.clockSeconds = db.setting(QStringLiteral("clock/seconds"), false).toBool();
    s.clockDate = db.setting(QStringLiteral("clock/date"), false).toBool();
    s.clockSize = db.setting(QStringLiteral("clock/size"), 6).toInt();

    s.language = db.setting(QStringLiteral("ui/language"), QString()).toString();
    s.theme = db.setting(QStringLiteral("ui/theme"), QString()).toString();
    s.touch = db.setting(QStringLiteral("ui/touch"), false).toBool();
    s.shortcuts.clear();
    const QJsonObject keys =
        QJsonDocument::fromJson(db.setting(QStringLiteral("ui/shortcuts")).toByteArray()).object();
    for (auto it = keys.begin(); it != keys.end(); ++it)
        s.shortcuts.insert(it.key(), it.value().toString());
    s.micOn = db.setting(QStringLiteral("output/mic"), false).toBool();
    s.micDevice = db.setting(QStringLiteral("output/micDevice"), QString()).toString();
    s.headphones = db.setting(QStringLiteral("audio/headphones"), QString()).toString();

    s.recordFolder = db.setting(QStringLiteral("record/folder"), QString()).toString();
    if (s.recordFolder.isEmpty())
        s.recordFolder = defaultRecordFolder();
    s.recordFormat = db.setting(QStringLiteral("record/format"), QStringLiteral("mp4")).toString();
    s.recordHeight = db.setting(QStringLiteral("record/height"), 0).toInt();
    s.recordKbps = db.setting(QStringLiteral("record/kbps"), 15000).toInt();
    s.recordProgram = db.setting(QStringLiteral("record/program"), true).toBool();
    s.recordPreview = db.setting(QStringLiteral("record/preview"), false).toBool();
    s.recordScenes.clear();
    for (const QJsonValue &v : arrayOfBytes(db.setting(QStringLiteral("record/scenes")).toByteArray()))
        s.recordScenes.insert(qint64(v.toDouble()));
    s.recordSceneSound = db.setting(QStringLiteral("record/sceneSound"), 1).toInt();
    s.recordPreviewSound = db.setting(QStringLiteral("record/previewSound"), 1).toInt();
    s.recordAudioKbps = db.setting(QStringLiteral("record/audioKbps"), 0).toInt();
    s.recordMultitrack = db.setting(QStringLiteral("record/multitrack"), false).toBool();
    s.sceneRecFolder = db.setting(QStringLiteral("sceneRec/folder"), QString()).toString();
    // Falls back to the record settings just read, so those lines have to come first: with no
    // scene height stored, a record height of 720 is used here too.
    s.sceneRecFormat = db.setting(QStringLiteral("sceneRec/format"), s.recordFormat).toString();
    s.sceneRecHeight = db.setting(QStringLiteral("sceneRec/height"), s.recordHeight).toInt();
    s.sceneRecKbps = db.setting(QStringLiteral("sceneRec/kbps"), s.recordKbps).toInt();
    s.sceneRecSound = db.setting(QStringLiteral("sceneRec/sound"), 1).toInt();
}

// Only builds the path below the user's movies folder; it does not create it.
QString defaultRecordFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation))
        .filePath(QStringLiteral("JORV Tremola"));
}

// Gathers the pairs without touching the store and appends to *values, so a list already holding
// pairs keeps them. Returns false when the destinations and sets are left out; the rest is in the
// list either way.
bool broadcastSettingsValues(const BroadcastSettings &s, QList<QPair<QString, QVariant>> *values, QString *why)
{
    QString reason;
    const QByteArray destinations = destinationsStorageJson(s.destinations, &reason);
    // Not tried once the destinations have failed, which also keeps the first reason from being
    // overwritten.
    const QByteArray profiles = reason.isEmpty() ? profilesStorageJson(s.profiles, &reason) : QByteArray();
    const bool keysSaved = reason.isEmpty();
    if (!keysSaved) {
        // Writing the keys as empty would lose them; what is stored stays.
        logEvent(LogLevel::Error, QStringLiteral("studio"),
                 tr("The stream keys could not be protected, so the destinations and saved sets "
                    "were not saved: %1")
                     .arg(reason));
        // Set only on failure, unlike in the two helpers, so a caller's text stays as it was on
        // success.
        if (why)
            *why = reason;
    }
    auto put = [values](const char *key, const QVariant &value) {
        values->append({QString::fromLatin1(key), value});
    };
    // Both entries hold keys, so they are listed or left out as a pair and never mix new with old.
    if (keysSaved) {
        put("output/destinations", QString::fromUtf8(destinations));
        put("output/profiles", QString::fromUtf8(profiles));
    }
    put("output/encoder", s.encoder);
    put("output/reconnect", s.reconnect);
    put("record/folder", s.recordFolder);
    put("record/format", s.recordFormat);
    put("record/height", s.recordHeight);
    put("record/kbps", s.recordKbps);
    put("record/program", s.recordProgram);
    put("record/preview", s.recordPreview);
    QList<qint64> scenes(s.recordScenes.begin(), s.recordScenes.end());
    std::sort(scenes.begin(), scenes.end()); // a stable text, so an unchanged set is not written again
    QJsonArray sceneArray;
    for (qint64 id : scenes)
        sceneArray.append(double(id));
    put("record/scenes", QString::fromUtf8(QJsonDocument(sceneArray).toJson(QJsonDocument::Compact)));
    put("record/sceneSound", s.recordSceneSound);
    put("record/previewSound", s.recordPreviewSound);
    put("record/audioKbps", s.recordAudioKbps);
    put("record/multitrack", s.recordMultitrack);
    put("sceneRec/folder", s.sceneRecFolder);
    put("sceneRec/format", s.sceneRecFormat);
    put("sceneRec/height", s.sceneRecHeight);
    put("sceneRec/kbps", s.sceneRecKbps);
    put("sceneRec/sound", s.sceneRecSound);
    put("output/height", s.height);
    put("output/fps", s.fps);
    put("output/kbps", s.kbps);
    put("output/audioKbps", s.audioKbps);
    put("output/mic", s.micOn);
    put("output/micDevice", s.micDevice);
    put("audio/headphones", s.headphones);
    put("output/adaptive", s.adaptive);
    put("clock/onAir", s.clockOnAir);
    put("clock/corner", s.clockCorner);
    put("clock/seconds", s.clockSeconds);
    put("clock/date", s.clockDate);
    put("clock/size", s.clockSize);
    put("ui/language", s.language);
    put("ui/theme", s.theme);
    put("ui/touch", s.touch);
    QJsonObject keys; // QMap order: sorted by command
    for (auto it = s.shortcuts.begin(); it != s.shortcuts.end(); ++it)
        keys.insert(it.key(), it.value());
    // The whole map goes out as one setting, so a shortcut removed from it also disappears from
    // the store.
    put("ui/shortcuts", QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact)));
    return keysSaved;
}

// A false result does not mean nothing was saved: the settings other than the destinations and
// sets have been handed to the store, and *why, if given, says why those two were not.
bool saveBroadcastSettings(SettingsStore &db, const BroadcastSettings &s, QString *why)
{
    QList<QPair<QString, QVariant>> values;
    const bool keysSaved = broadcastSettingsValues(s, &values, why);
    for (const auto &v : values)
        db.setSetting(v.first, v.second);
    return keysSaved;
}

