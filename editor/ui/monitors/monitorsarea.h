#pragma once

#include <QObject>

class QSettings;
class QTimer;
class QWidget;

namespace editor {

class MonitorPanel;
class OutputWindow;
class UndoArea;

// What the two monitors share: which of them the transport commands act on,
// the shuttle that steps it frame by frame, their guides, frame strip and
// motion path as stored in the settings, and the program full screen.
class MonitorsArea : public QObject
{
    Q_OBJECT
public:
    static constexpr int kShuttleMs = 40;
    // Frames per tick of the fastest shuttle; each further press doubles the rate.
    static constexpr int kShuttleMaxRate = 8;

    // Not owned: the monitors (made by the shell), the window's settings, the
    // window (whose screen the program output avoids) and the undo area.
    struct Services
    {
        MonitorPanel *source = nullptr;
        MonitorPanel *program = nullptr;
        QSettings *settings = nullptr;
        QWidget *window = nullptr;
        UndoArea *undo = nullptr;
    };

    explicit MonitorsArea(Services services, QObject *parent = nullptr);

    // Stores the guides and the frame strip as they change, shows the stored
    // ones, and follows which monitor was used last.
    void connectMonitors();
    bool isSourceActive() const { return m_sourceActive; }
    void setSourceActive(bool on) { m_sourceActive = on; }
    // The monitor that transport commands act on.
    MonitorPanel *activeMonitor() const;
    void shuttle(int rate);
    int shuttleRate() const { return m_shuttleRate; }
    bool isShuttling() const;
    void setFrameStripChecked(bool on);
    void setShowMotionPath(bool on);
    // The program full screen on the editor's screen or on another one; made on first use.
    void showOutput(bool otherScreen);
    OutputWindow *outputWindow() const { return m_output; }

private:
    void shuttleTick();

    Services m_services;
    bool m_sourceActive = false;
    QTimer *m_shuttleTimer = nullptr;
    int m_shuttleRate = 0;
    MonitorPanel *m_shuttleMonitor = nullptr;
    OutputWindow *m_output = nullptr;
};

} // namespace editor
