#pragma once

#include "studio/sources/capturehub.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class StatsWindow;

// Monitoring and diagnostics: load, inputs, alerts and the event log. It
// learns about the studio only through the providers its owner installs;
// an unset provider reads as empty.
class DiagnosticsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DiagnosticsWindow(StatsWindow *stats, const QString &dataFolder, QWidget *parent = nullptr);

    // One input of the studio's scenes, listed once.
    struct Input
    {
        QString id; // the capture id
        QString name;
        bool onProgram = false;
        bool onPreview = false;
    };
    using InputSignal = InputStatus;
    // One line of the studio check; level 0 good, 1 warning, 2 problem.
    struct Check
    {
        QString name;
        int level = 0;
        QString text;
        QString advice;
    };

    std::function<QList<Input>()> inputList;
    std::function<QList<InputSignal>()> inputSignals;
    std::function<QString()> recordFolder;
    std::function<int()> recordKbps;
    std::function<bool()> isOnAir;
    std::function<bool()> isRecording;
    std::function<QList<Check>()> studioChecks;
    std::function<void()> openScreen2;
    // What the video-signal page's lip-sync check asks.
    std::function<QImage(const QString &id)> sourcePicture;
    std::function<float(const QString &key)> channelLevel;
    std::function<void(const QString &key, int deltaMs)> nudgeSyncDelay;
};
