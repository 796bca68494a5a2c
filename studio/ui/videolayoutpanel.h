#pragma once

#include "studio/engine/videolayout.h"

#include <QWidget>

// The layout keys beside the scene rows: which multi-video layout is on
// air and which scenes join it. A thin panel: it carries the signals the
// main window answers and a row of keys for the layouts.
class VideoLayoutPanel : public QWidget
{
    Q_OBJECT
public:
    explicit VideoLayoutPanel(QWidget *parent = nullptr);
    void setCurrentLayout(int layout);
    int currentLayout() const { return m_layout; }

signals:
    void layoutChosen(int layout);
    void secondSceneChosen(int row);
    void videoSceneChosen(int video, int row);
    void placesChosen(int layout, const VideoLayout::Places &places);
    void shapeEditWanted(int layout);
    void animationChosen(int ms);
    void blackBackgroundChosen();
    void colorBackgroundWanted();
    void imageBackgroundWanted();
    void videoColorWanted();
    void videoBackgroundChosen(const QString &path);

private:
    int m_layout = 0;
};
