#pragma once

#include "studio/ui/widgets/videocontrols.h"

#include <QString>
#include <QWidget>

#include <functional>

class CaptureHub;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
struct VideoPlayState;

// A slim bar over the bottom of the Preview monitor with play, pause, stop
// and the position of the Preview scene's video. It shows itself only while
// the hub has that video open and reads the player back five times a second.
class PreviewVideoBar : public QWidget
{
    Q_OBJECT
public:
    PreviewVideoBar(CaptureHub *hub, QWidget *monitor);

    // The capture id of the Preview scene's video; empty for none.
    std::function<QString()> videoId;
    // The owner's "a scene's video starts from its first frame on air"; unset reads true.
    std::function<bool()> fromStart;
    std::function<void(bool)> setFromStart;

    QString current() const { return m_current; }
    QString timeText() const;
    void refresh();

    static constexpr int kRefreshMs = 200;
    static constexpr int kHeight = 34;
    static constexpr int kMinWidth = 260;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_monitor = nullptr;
    QString m_current;
    VideoTransport m_transport;
    QCheckBox *m_fromStartBox = nullptr;
    QLabel *m_time = nullptr;
};
