#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVariant>

#include <array>

class SettingsStore;

// The picture quality of a destination or of the broadcast.
struct StreamQuality
{
    int height = 0;
    bool vertical = false;
    int fps = 0;
    int kbps = 0;
    int audioKbps = 0;
    bool operator==(const StreamQuality &o) const
    {
        return height == o.height && vertical == o.vertical && fps == o.fps && kbps == o.kbps
            && audioKbps == o.audioKbps;
    }
};

// Even sides: a 480-line picture is 852 wide, so 4:2:0 encoders open.
QSize pictureSize(const StreamQuality &quality);
int shortSide(const StreamQuality &quality);
QString qualityText(const StreamQuality &quality);

// One place the broadcast goes to. Members are named as their JSON keys.
struct LiveDestination
{
    bool enabled = false;
    int platform = 0;
    QString url;
    QString key;
    int qh = 0;
    bool qv = false;
    int qf = 0;
    int qk = 0;
    int qa = 0;
    QString backup;
    int fx = 50;
    int fy = 50;
    int fz = 100;
    bool fc = false;
    qint64 fg = 0;
    bool su = false;

    StreamQuality quality() const { return {qh, qv, qf, qk, qa}; }
    void setQuality(const StreamQuality &q);
    bool ownPicture() const { return fx != 50 || fy != 50 || fz != 100 || fc || fg != 0; }
    bool operator==(const LiveDestination &o) const;
};

// The JSON object with all 16 keys; the key as it is (callers protect it for storage).
QJsonObject destinationToJson(const LiveDestination &destination);
LiveDestination destinationFromJson(const QJsonObject &object);

struct PlatformPreset
{
    int id;
    const char *name;
    const char *fixedServer; // nullptr: the operator's address
    bool newAddressEachBroadcast;
    int highestHeight;       // 0: no limit
};
extern const std::array<PlatformPreset, 31> platformPresets;
const PlatformPreset &platformPreset(int id); // unknown ids give "Custom server"
QString platformDisplayName(int id);
QString effectiveServer(const LiveDestination &destination);
// A destination's own quality when it sets a height, else the broadcast's.
StreamQuality effectiveQuality(const LiveDestination &destination, const StreamQuality &broadcast);
// "2 (YouTube)": the destination's number from 1 and its platform's name.
QString destinationLabelText(int index, int platform);

// What a destination still lacks to go live; the first missing thing decides.
enum class DestinationLack { Nothing, StreamKey, LowerQuality, ServerAddress };
DestinationLack destinationLack(const LiveDestination &destination, const StreamQuality &broadcast);
// The operator's message for that lack; empty when the destination can go live.
QString destinationProblem(const LiveDestination &destination, int index, const StreamQuality &broadcast);

struct QualityPreset
{
    const char *tag;
    StreamQuality quality;
};
extern const std::array<QualityPreset, 56> qualityPresets;
QString qualityPresetLabel(int row);

struct DestinationSet
{
    QString name;
    QJsonArray destinations;
};

// The studio settings record: destinations, broadcast, interface,
// microphone, recording, scene recording and clock fields. The settings
// windows work on copies; the main window keeps the one in use.
struct BroadcastSettings
{
    static constexpr int kDestinations = 8;
    std::array<LiveDestination, kDestinations> destinations{};
    int height = 1080;
    int fps = 30;
    int kbps = 6000;
    int audioKbps = 160;
    bool adaptive = true;
    QString encoder = QStringLiteral("auto");
    bool reconnect = true;
    QList<DestinationSet> profiles;
    QString language;
    QString theme;
    bool touch = false;
    QMap<QString, QString> shortcuts; // command id to key text, sorted by command
    bool micOn = false;
    QString micDevice;
    QString headphones;
    QString recordFolder;             // empty: "JORV Tremola" in the user's Videos folder
    QString recordFormat = QStringLiteral("mp4");
    int recordHeight = 0;
    int recordKbps = 15000;
    bool recordProgram = true;
    bool recordPreview = false;
    QSet<qint64> recordScenes;
    int recordSceneSound = 1;
    int recordPreviewSound = 1;
    int recordAudioKbps = 0;
    bool recordMultitrack = false;
    QString sceneRecFolder;
    QString sceneRecFormat = QStringLiteral("mp4");
    int sceneRecHeight = 0;
    int sceneRecKbps = 15000;
    int sceneRecSound = 1;
    bool clockOnAir = false;
    int clockCorner = 1;
    bool clockSeconds = false;
    bool clockDate = false;
    int clockSize = 6;

    StreamQuality broadcastQuality() const { return {height, false, fps, kbps, audioKbps}; }
};

// The same for destination index of the record, against its broadcast quality.
StreamQuality effectiveQuality(const BroadcastSettings &settings, int index);
QString destinationProblem(const BroadcastSettings &settings, int index);

// The folder recordings go to when none is set: "JORV Tremola" in Videos.
QString defaultRecordFolder();

// Stream keys are stored protected for the user; older clear keys still load.
// Empty, with why, when a key cannot be protected (no usable user key).
QByteArray destinationsStorageJson(const std::array<LiveDestination, 8> &destinations, QString *why = nullptr);
QByteArray profilesStorageJson(const QList<DestinationSet> &profiles, QString *why = nullptr);
// Reads the stored arrays, unprotecting keys ("key" fields of every object).
QJsonArray unprotectDestinationArray(const QJsonArray &stored);
QJsonArray protectDestinationArray(const QJsonArray &plain);

void loadBroadcastSettings(const SettingsStore &db, BroadcastSettings &settings);
// The settings keys and values of the record, in the order they are stored;
// false with why (and no destination or profile keys, and an error entry)
// when the stream keys could not be protected.
bool broadcastSettingsValues(const BroadcastSettings &settings, QList<QPair<QString, QVariant>> *values,
                             QString *why = nullptr);
// False with why when the keys could not be protected: the destinations and
// saved sets then keep what was stored before (an error entry says so); the
// rest is saved.
bool saveBroadcastSettings(SettingsStore &db, const BroadcastSettings &settings, QString *why = nullptr);
