#pragma once

#include "editor/model/project.h"
#include <QImage>
#include <vector>

#include <QSet>
#include <QWidget>

namespace editor {

// The scopes: waveform, vectorscope, loudness and broadcast-safe checks.
class ScopesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ScopesPanel(QWidget *parent = nullptr);
    void checkBroadcastSafe(const QImage &picture) { m_lastPicture = picture; }
    const QImage &lastPicture() const { return m_lastPicture; }
    void setLoudness(double momentary, double shortTerm, double integrated, double truePeak);
    void setSound(const std::vector<float> &samples, int rate)
    {
        m_soundFrames = int(samples.size());
        m_rate = rate;
    }
    int soundFrames() const { return m_soundFrames; }
    double integrated() const { return m_integrated; }
    // The colour of the program position: the sequence's line and the clip's.
    void setColourInfo(const QString &sequence, const QString &clip);
    QStringList colourInfo() const { return {m_sequenceColour, m_clipColour}; }

private:
    QImage m_lastPicture;
    QString m_sequenceColour;
    QString m_clipColour;
    double m_integrated = -100;
    int m_soundFrames = 0;
    int m_rate = 48000;
};

} // namespace editor
