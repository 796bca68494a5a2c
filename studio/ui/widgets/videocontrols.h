#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class CaptureHub;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
struct VideoPlayState;

// "MM:SS" below an hour, "H:MM:SS" from an hour on; negative times are 0.
QString videoTime(qint64 ms);

// The transport keys of one video of the hub: play, pause, stop and a seek
// slider wired to the capture id `id` gives, and their look for a state.
struct VideoTransport
{
    CaptureHub *hub = nullptr;
    std::function<QString()> id;
    QPushButton *play = nullptr;
    QPushButton *pause = nullptr;
    QPushButton *stop = nullptr;
    QSlider *slider = nullptr;

    // Steps the slider by seconds, seeks on release only and wires the keys
    // and the slider to the hub; the slider's moves call `moved`.
    void wire(QObject *owner, const std::function<void()> &moved);
    VideoPlayState state() const;
    // Play lit while playing, pause while paused inside the video; the slider
    // follows unless it is held.
    void show(const VideoPlayState &s, bool bold);
    // The position shown: the held slider's while it is dragged.
    qint64 shownPosition(const VideoPlayState &s) const;
};

// Play, pause, stop, repeat and seek one video source of the hub by its
// capture id; the panel reads the player's state back five times a second.
class VideoControls : public QWidget
{
    Q_OBJECT
public:
    VideoControls(CaptureHub *hub, QWidget *parent = nullptr);

    void setVideo(const QString &captureId);
    void setSource(const QString &captureId) { setVideo(captureId); }
    QString video() const { return m_id; }
    void refresh();
    QString timeText() const;

    static constexpr int kRefreshMs = 200;

protected:
    void showEvent(QShowEvent *event) override;

private:
    CaptureHub *m_hub = nullptr;
    VideoTransport m_transport;
    QCheckBox *m_repeat = nullptr;
    QLabel *m_time = nullptr;
    QString m_id;
};
