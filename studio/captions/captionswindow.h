#pragma once

#include <QWidget>

class CaptionHub;

// Captions and on-air subtitles.
class CaptionsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CaptionsWindow(CaptionHub *hub, QWidget *parent = nullptr);
};
