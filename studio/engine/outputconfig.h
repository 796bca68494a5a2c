#pragma once

#include "studio/model/scene.h"

#include <QSize>

class StreamEncoder;

// One programme output besides the main feed: its kind, scene, encoder and framing.
struct OutputConfig
{
    enum Kind { Program = 0, Preview = 1, OwnScene = 2 };

    int kind = Program;
    Scene scene;                      // Program: own graphics over it; Preview: the preview; OwnScene: the scene
    StreamEncoder *encoder = nullptr; // not owned
    QSize size{1920, 1080};
    int lookX = 50;
    int lookY = 50;
    int lookZoom = 100;
    bool lookClean = false;

    bool hasDefaultLook() const { return lookX == 50 && lookY == 50 && lookZoom == 100 && !lookClean; }
};

// The landscape frame a Program output is cut from: portrait sizes take the
// 16:9 frame of their height (even width).
QSize outputFrameSize(const QSize &size);
// The part of the frame picture an output shows, in frame pixels.
QRectF outputSourceRect(const OutputConfig &config, const QSize &frame);
