#pragma once

#include "studio/captions/subtitletext.h"
#include "studio/model/scene.h"
#include "studio/model/subtitlelook.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class AudioCapture;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class SettingsStore;
class StudioClock;

// One caption language. Track 0 is the language spoken in the studio.
struct CaptionTrack
{
    QString name = QStringLiteral("English");
    QString code = QStringLiteral("en"); // lower case; names the language in requests, answers and files
    bool translate = true;               // always false for track 0
    QList<SubtitleCue> cues;             // an imported subtitle file; empty when none
    QString text;                        // what the track shows now
    qint64 generation = 0;               // of the last accepted change of text
};

// One line of the spoken language, with an entry per track.
struct CaptionLine
{
    qint64 start = 0; // ms of the hub's clock
    qint64 end = 0;
    QString speaker;
    QStringList texts; // exactly one per track; entry 0 recognised or typed
};

// The studio's one caption engine: languages, the lines said since start,
// their on-air texts, recognition of the programme sound, live translation,
// delivery on the picture and to YouTube, transcripts, imported subtitles and
// the language buses' sound beside recordings. GUI thread only.
class CaptionHub : public QObject
{
    Q_OBJECT
public:
    // The service settings the captions window edits before saveSettings().
    struct Settings
    {
        QString address;
        QString model = QStringLiteral("whisper-1");
        QString key;
        int chunk = 5; // seconds, 2..15
        bool identify = true;
        QHash<QString, QString> speakers; // audio input id to speaker name
        QString claudeKey;
        QString youTube;
        int youTubeTrack = 0;
        std::array<QString, 2> busLanguages;
        bool recordLanguages = true;
    };

    static constexpr int kMaxTracks = 8;
    static constexpr int kMaxLines = 20000;
    static constexpr qint64 kOverlayId = -70;
    static constexpr int kMaxInFlight = 3;
    static constexpr int kMinChunk = 2;
    static constexpr int kMaxChunk = 15;
    static constexpr int kMaxHold = 60;
    // The default transcription endpoint: a recognition server on this computer.
    static const char *const kDefaultAddress;
    // The translation endpoint; JORV_TRANSLATION_URL replaces it (tests).
    static const char *const kTranslationEndpoint;

    // settings may be null (nothing read or saved), audio null (no
    // recognition nor language audio).
    CaptionHub(SettingsStore *settings, AudioCapture *audio, QObject *parent = nullptr);
    ~CaptionHub() override;

    // Every time of the hub reads this clock; the machine's until set.
    void setClock(std::shared_ptr<const StudioClock> clock);
    qint64 now() const;

    // --- settings and tracks
    // The tracks of a studio with none stored, by the interface language
    // (the application's "uiLanguage"): its own language spoken, one translated.
    static QList<CaptionTrack> defaultTracks();
    void saveSettings();
    const Settings &settings() const { return m_settings; }
    // Edit, then saveSettings().
    Settings &editSettings() { return m_settings; }
    const QList<CaptionTrack> &tracks() const { return m_tracks; }
    // A track's name, code or translate flag as typed; then saveSettings().
    void setTrackInfo(int index, const QString &name, const QString &code, bool translate);
    void addTrack(const QString &name, const QString &code);
    void removeTrack(int index);
    int air() const { return m_air; }
    int air2() const { return m_air2; }
    void setAir(int first, int second);
    int hold() const { return m_hold; }
    void setHold(int seconds);
    SubtitleLook style() const { return m_style; }
    void setStyle(const SubtitleLook &look);

    // --- lines and on-air texts
    const QList<CaptionLine> &lines() const { return m_lines; }
    void addLine(const QString &text, const QString &speaker = QString());
    void addTrackLine(int index, const QString &text);
    void addLineIn(int index, const QString &text) { addTrackLine(index, text); }
    void setTrackText(int index, const QString &text, qint64 generation);
    void clearAir();
    qint64 generation() const { return m_generation; }
    // The 100 ms step: play by time, or the hold.
    void tick();

    // --- speakers
    void takeLevels(const QHash<QString, float> &levels);
    QString currentSpeaker();

    // --- recognition
    void start();
    void stop();
    bool isRunning() const { return m_partTimer != nullptr; }
    QString status() const { return m_status; }
    int inFlight() const { return m_inFlight; }
    void recognizePart();

    // --- translation
    void translate(const QString &text, qint64 generation);
    QString translationStatus() const { return m_translationStatus; }

    // --- delivery
    Source overlaySource() const;
    QJsonObject liveState() const;
    QJsonObject captionsJson() const { return liveState(); }
    bool youTubeOn() const { return m_youTubeOn; }
    void setYouTubeOn(bool on) { m_youTubeOn = on; }
    QString youTubeStatus() const { return m_youTubeStatus; }
    quint32 youTubeSeq() const { return m_youTubeSeq; }
    void sendToYouTube(const QString &text);

    // --- transcripts, imported subtitles, language audio
    QString transcript(int track, const QString &format) const;
    bool saveTranscript(int track, const QString &path, QString *error) const;
    void markRecordingStart();
    qint64 transcriptStart() const { return m_transcriptStart; }
    void writeTranscripts(const QString &recordingPath);
    bool importSubtitles(int track, const QString &path, QString *error);
    void clearImported(int track);
    void stepImported(int delta);
    int cueIndex() const { return m_cueIndex; }
    void setPlaying(bool on);
    bool playing() const { return m_playing; }
    qint64 playPosition() const;
    void recordLanguageAudio(const QString &recordingPath);
    void pumpLanguageAudio();
    void stopLanguageAudio();
    bool recordingLanguages() const { return m_languageTimer != nullptr; }
    // A file name part made safe: no folder separators or reserved characters.
    static QString cleanFileCode(const QString &code);
    // The recording's first file without its last suffix.
    static QString recordingBase(const QString &recordingPath);
    // "hh:mm:ss<sep>mmm", hours at least two digits.
    static QString formatCaptionTime(qint64 ms, QChar separator);
    // The largest data size of a language file; beyond it the file stops growing.
    static qint64 languageDataLimit();
    // Lowers that limit (tests), 0 restores it.
    static void setLanguageDataLimitForTests(qint64 bytes);

signals:
    void linesChanged();
    void statusChanged();
    void airChanged();

private:
    void readSettings();
    qint64 newGeneration() { return ++m_generation; }
    // Reads the mix due by the hub's clock into the part being gathered.
    void gatherMix();
    void onRecognitionReply(QNetworkReply *reply, const QString &speaker);
    void onTranslationReply(QNetworkReply *reply, qint64 generation, const QList<int> &targets, const QString &text);
    void onYouTubeReply(QNetworkReply *reply);
    void appendLanguageSamples(int bus, const QVector<float> &samples);

    SettingsStore *m_database = nullptr;
    // The main window's sound capture, a sibling deleted before this at teardown.
    QPointer<AudioCapture> m_audio;
    QNetworkAccessManager *m_network = nullptr;
    QTimer *m_tickTimer = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    qint64 m_clockStart = 0;
    QList<CaptionTrack> m_tracks;
    QList<CaptionLine> m_lines;
    qint64 m_generation = 0;
    qint64 m_lastTextAt = -1; // ms of the clock of the last non-empty text; -1 none pending
    bool m_playing = false;
    qint64 m_playStart = 0; // clock reading when play by time last started
    qint64 m_playOffset = 0;
    int m_cueIndex = -1;
    int m_air = 0;
    int m_air2 = -1;
    SubtitleLook m_style;
    int m_hold = 6;
    Settings m_settings;
    QTimer *m_partTimer = nullptr;
    // The engine keeps less of the mix than a part lasts, so the part is
    // gathered in steps well inside that history.
    QTimer *m_gatherTimer = nullptr;
    int m_mixKey = -1;
    qint64 m_mixRead = 0;         // frames of the mix reckoned read since start
    std::vector<float> m_partMix; // stereo read since the last part
    qint64 m_lastPartAt = 0;
    qint64 m_partStart = 0;
    QString m_status;
    int m_inFlight = 0;
    QHash<QString, double> m_levelSums;
    QString m_translationStatus;
    QString m_youTubeStatus;
    bool m_youTubeOn = false;
    quint32 m_youTubeSeq = 1;
    qint64 m_transcriptStart = -1;
    std::array<QFile *, 2> m_languageFiles{};
    std::array<bool, 2> m_languageFull{};
    QTimer *m_languageTimer = nullptr;
    qint64 m_languageStart = 0;
    std::array<qint64, 2> m_renderedFrames{};
    std::vector<float> m_scratch;
    QByteArray m_pcm;
};
