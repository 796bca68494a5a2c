#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>

class Newsroom;
class QWidget;

// What the workspace's panels may ask of the studio. The main window fills it
// once; each function may be empty, meaning the studio does not offer it.
struct WorkspaceStudio
{
    struct Input
    {
        QString captureId;
        QString name;
        bool onProgram = false;
        bool onPreview = false;
    };
    // One tile of the broadcast dashboard; state 0 (plain) to 3 (alarm).
    struct Tile
    {
        QString label;
        QString value;
        int state = 0;
    };

    // "program", "preview" or a capture id.
    std::function<QImage(const QString &name)> picture;
    std::function<QList<Input>()> inputs;
    // (key, title) of the studio windows a panel may hold.
    std::function<QList<QPair<QString, QString>>()> windows;
    // The window's widget once it stands in the workspace, else null.
    std::function<QWidget *(const QString &key)> takeWindow;
    std::function<void(const QString &key)> returnWindow;
    Newsroom *newsroom = nullptr;
    std::function<QString()> remoteAddress;
    std::function<QString()> remotePin;
    std::function<void()> openControl;
    std::function<QList<QString>()> widgetNames;
    std::function<QString(const QString &name)> widgetAddress;
    std::function<QList<Tile>()> tiles;
    std::function<QMap<QString, double>()> readings;
    // Empty once the studio has closed the workspace for good.
    QString dataFolder;
};
