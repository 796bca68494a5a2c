#pragma once

#include <QString>
#include <QWidget>

class CaptureHub;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
struct VideoPlayState;

// "MM:SS" below an hour, "H:MM:SS" from an hour on; negative times are 0.
QString videoTime(qint64 ms);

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
    VideoPlayState state() const;

    CaptureHub *m_hub = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_stop = nullptr;
    QCheckBox *m_repeat = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_time = nullptr;
    QString m_id;
};
