#pragma once

#include "common/sceneeffects.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

// The kinds of scene layers, stored as small integers.
enum class SourceKind : int {
    TestPattern = 0,
    SolidColor = 1,
    Text = 2,
    Image = 3,
    Camera = 4,
    Screen = 5,
    VideoFile = 6,
    Network = 7,
    WebPage = 8,
    Ticker = 9,
    Clock = 10,
    ProgramWindow = 11,
    SoundFile = 12,
    Slideshow = 13,
    NameTitle = 14,
    TitleVariant = 15,
    Subtitles = 16,
    Gfx = 17,
    Weather = 18,
    VirtualStudio = 19,
    AudienceOverlay = 20,
    Studio3D = 21,
    Old3D = 22,
    SceneInScene = 23,
    QrCode = 24,
    Donations = 25,
    SceneMicrophone = 26,
};

// One layer of a scene: a row of the table "sources".
struct Source
{
    qint64 id = 0;
    int kind = 0;
    QString name;
    QRectF rect{0, 0, 1, 1};
    bool visible = true;
    QString text;
    QColor color = Qt::white;
    QString path;
    double fontPct = 8;
};

// A scene of the rundown with its layers in drawing order (last in front).
struct Scene
{
    qint64 id = 0;
    QString name;
    QList<Source> sources;
    SceneEffects effects; // kept under the setting "effects/<id>", not filled by
                          // loadScenes
};
