#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

class CaptionHub;
class CaptionsWindow;
class DataHub;

// The studio's side of the captions: the recording hooks (transcripts and
// the language buses beside each recording), the microphones' levels that
// name the speaker, the captions in the live data and the mixer channels
// the captions window names speakers for.
class CaptionsArea : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        CaptionHub *hub = nullptr; // may be null: the area then does nothing
        DataHub *data = nullptr;   // may be null
    };
    struct Host
    {
        // (audio input id, name) of the studio microphone and the mixer's inputs, in order.
        std::function<QList<QPair<QString, QString>>()> channels;
    };

    CaptionsArea(Services services, Host host, QObject *parent = nullptr);

    CaptionHub *hub() const { return m_services.hub; }
    // Gives the window the channels its speakers table lists.
    void wireWindow(CaptionsWindow *window);

    // The programme recording's hooks, with the path of its first file.
    void recordingStarted(const QString &firstFile);
    void recordingStopped(const QString &firstFile);
    // One meter tick: each input's level by its id.
    void takeLevels(const QHash<QString, float> &levels);
    // The live state, under "captions." in the live data.
    void publishLiveState();
    // The captions indicator: recognition runs or captions are on the picture.
    bool indicatorOn() const;

    // The channels of the mixer's list as the captions window lists them:
    // the studio microphone first, then the audio inputs, in order.
    static QList<QPair<QString, QString>> captionChannels(const QList<QPair<QString, QString>> &mixer);

private:
    Services m_services;
    Host m_host;
    QStringList m_published;
};
