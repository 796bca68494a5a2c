#pragma once

#include "studio/model/scene.h"

#include <QObject>
#include <QStringList>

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

    // Lines as typed or given by the studio's commands, until the captions module fills them.
    void addLine(const QString &text, const QString &speaker);
    // One language until the module adds the others: every line is an ordinary line.
    void addLineIn(int language, const QString &text)
    {
        Q_UNUSED(language)
        addLine(text, QString());
    }
    QStringList lines() const { return m_lines; }

signals:
    void airChanged();

private:
    bool m_running = false;
    Source m_overlay;
    QStringList m_lines;
};
