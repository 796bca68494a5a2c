#pragma once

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

private:
    bool m_running = false;
};
