#pragma once

#include "editor/effects/scopes.h"
#include "editor/model/project.h"
#include <QImage>
#include <vector>

#include <QSet>
#include <QWidget>

class QComboBox;
class QLabel;

namespace editor {

class ScopeView;

// The widget is visible and some of it can be seen (not behind another tab, not scrolled away).
bool isShownOnScreen(const QWidget *widget);

// The scopes: two scope displays of a chosen kind, the output format and the
// broadcast-safe verdict of the program monitor's pictures.
class ScopesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ScopesPanel(QWidget *parent = nullptr);
    // The picture input: kept as given; measured while shown, at most one every 80 ms, at most 360 wide.
    void checkBroadcastSafe(const QImage &picture);
    const QImage &lastPicture() const { return m_lastPicture; }
    void setLoudness(double momentary, double shortTerm, double integrated, double truePeak);
    // The recent sound (interleaved stereo); reaches the views only while shown.
    void setSound(const std::vector<float> &samples, int rate);
    void setAudio(const std::vector<float> &samples, int rate) { setSound(samples, rate); }
    int soundFrames() const { return m_soundFrames; }
    double integrated() const { return m_integrated; }
    // The colour of the program position: the sequence's line and the clip's.
    void setColourInfo(const QString &sequence, const QString &clip);
    QStringList colourInfo() const { return {m_sequenceColour, m_clipColour}; }
    // Empty text shows the default output format.
    void setFormatText(const QString &text);

    ScopeView *view(int index) const { return m_views[index == 0 ? 0 : 1]; }
    QComboBox *modeList(int index) const { return m_lists[index == 0 ? 0 : 1]; }
    QString formatText() const;
    QString verdictText() const;
    // The verdict of the last measured picture (safe until one was measured).
    const GamutVerdict &verdict() const { return m_feed.verdict(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QImage m_lastPicture;
    QString m_sequenceColour;
    QString m_clipColour;
    double m_integrated = -100;
    int m_soundFrames = 0;
    int m_rate = 48000;
    ScopeFeed m_feed;
    ScopeView *m_views[2] = {nullptr, nullptr};
    QComboBox *m_lists[2] = {nullptr, nullptr};
    QLabel *m_format = nullptr;
    QLabel *m_verdict = nullptr;
};

} // namespace editor
