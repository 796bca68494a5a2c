#pragma once

#include "studio/model/scene.h"

#include <QObject>

class AudioCapture;
class Database;

// Captions of the programme sound: transcription, translation and delivery.
class CaptionHub : public QObject
{
    Q_OBJECT
public:
    CaptionHub(Database *database, AudioCapture *audio, QObject *parent = nullptr);
    bool isRunning() const { return m_running; }
    // The captions on air as an overlay layer; hidden until captions run.
    Source overlaySource() const { return m_overlay; }
    // Where the captions' delivery puts its layer; announces the change.
    void setOverlaySource(const Source &source);

signals:
    void airChanged();

private:
    bool m_running = false;
    Source m_overlay;
};
