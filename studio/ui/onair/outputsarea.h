#pragma once

#include "studio/engine/livedestination.h"
#include "studio/engine/outputconfig.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/scene.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class AudioCapture;
class Database;
class LiveEngine;
class OutputWindow;
class QMenu;
class QPushButton;
class QWidget;
class SceneSender;
class StudioContext;

// The programme outputs: each network row of the Output window with an
// encoder of its own, and the full-screen picture on a monitor, with or
// without a broadcast, the Output key's menu and the scenes sent to the 3D
// program. Their engine outputs are a job of the recordings area.
class OutputsArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own.
    struct Services
    {
        std::shared_ptr<const StudioContext> context;
        AudioCapture *audio = nullptr;
        LiveEngine *engine = nullptr;
        SceneSender *sceneSender = nullptr; // the scenes to the 3D program
        Database *database = nullptr;
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        std::function<const BroadcastSettings &()> settings;
        std::function<const QList<Scene> &()> scenes;
        std::function<const Scene *()> selectedScene;
        std::function<void(const QString &text, int ms)> showStatus;
        std::function<void(QWidget *)> openToolWindow;
        std::function<void()> refreshInputs;
        // The header's Output key, when there is one.
        std::function<QPushButton *()> outputKey;
        // The engine outputs of the started rows join the jobs, or leave them.
        std::function<void(const QList<OutputConfig> &outputs)> adoptOutputs;
        std::function<void()> releaseOutputs;
        std::function<void()> updateBusyState;
    };

    OutputsArea(Services services, Host host, QObject *parent = nullptr);

    // The Output window the rows come from, a tool window of the window.
    OutputWindow *makeOutputWindow(Database *database, QWidget *window);
    // The area wires the Output window and the screen's pictures.
    void setOutputWindow(OutputWindow *window);
    OutputWindow *outputWindow() const { return m_outputWindow; }
    // The Output window with the current scenes.
    void showOutputWindow();
    // Every switched-on network row of the Output window with an encoder of
    // its own, and the screen; with or without a broadcast.
    void startOutputs();
    void stopOutputs();
    bool outputsRunning() const { return m_outputsRunning; }
    // The encoders of the started rows and their rows in the Output window.
    QList<StreamEncoder *> outputEncoders() const { return m_outputEncoders; }
    void addOutputEncoder(StreamEncoder *encoder) { m_outputEncoders.append(encoder); }
    QList<int> outputRows() const { return m_outputRows; }
    QString outputStatusText() const { return m_outputStatus; }
    // The full-screen output while the outputs run with the screen on, else null.
    QWidget *outputScreen() const { return m_programScreen; }
    void updateOutputStatus();
    // Program, Preview and (when allowed) every scene as the row's choices;
    // row -1 is the screen. A choice while the outputs run restarts them.
    void fillOutputSourceMenu(QMenu *menu, int row, const QString &current, bool allowScenes);
    // The Output settings key's menu: what each network row and the screen
    // send, the scenes to the 3D program, the Output window.
    void fillOutputMenu(QMenu *menu);
    // Scenes 1-6 to the 3D program through the scene sender, at the broadcast's format.
    void setSendScenes(bool on);
    // The header's Output key starts and stops the outputs instead of what
    // its owner gave it; the Output settings key's menu is filled as it opens.
    void wireOutputKeys(const QWidget *header, QObject *headerOwner);
    // The window closes: every encoder stops without telling the area, then the screen goes.
    void stopEncodersForShutdown(const std::function<void(const QString &step)> &note);
    void closeScreen();

private:
    void onOutputState(StreamEncoder *encoder, int row, bool listener, StreamEncoder::State state,
                       const QString &detail);

    Services m_services;
    Host m_host;
    OutputWindow *m_outputWindow = nullptr;
    QList<StreamEncoder *> m_outputEncoders;
    QWidget *m_programScreen = nullptr;
    bool m_outputsRunning = false;
    QList<int> m_outputRows;
    QHash<StreamEncoder *, int> m_outputStates;
    QHash<StreamEncoder *, EncoderSettings> m_outputSettings;
    QString m_outputScreenSource;
    QString m_outputStatus;
};

// The canvas of an output height: 16/9 of it wide, cut down to a whole pixel.
QSize canvasOfHeight(int height);
