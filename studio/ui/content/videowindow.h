#pragma once

#include <QWidget>

class CaptureHub;

// Play, pause, stop and repeat the video files of the show.
class VideoWindow : public QWidget
{
    Q_OBJECT
public:
    explicit VideoWindow(CaptureHub *hub, QWidget *parent = nullptr);
};
