#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>

class Database;
class QHBoxLayout;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QWidget;
class SceneButtonsPanel;
class VideoLayoutPanel;

// The row under the monitors: the Program and Preview keys of the scenes, the
// layout keys beside them and the side keys. With the rows off the rundown
// rises into their place and the layout keys go up over the mixer.
class SceneKeysArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window's showing decides when the rundown can rise.
    struct Services
    {
        Database *database = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the shell and the other areas: the takes, the scene
    // menu, the layout on air and its keys' wiring, and the shell's layout.
    struct Host
    {
        std::function<void(int row)> previewRow;
        std::function<void(int row)> cutToRow;
        std::function<void(int row, const QPoint &globalPosition)> showSceneMenu;
        std::function<int()> videoLayout;
        // Called once, as soon as the layout keys are made.
        std::function<void(VideoLayoutPanel *panel)> layoutKeysMade;
        std::function<bool(QWidget *section)> sectionAtHome;
        std::function<void()> updateLowerSplitter;
    };
    // The shell's widgets the layout keys move between: the bar over the
    // mixer they rise into, the mixer's section and the splitter of the row.
    struct Panels
    {
        QWidget *mixerTopBar = nullptr;
        QWidget *mixerContainer = nullptr;
        QSplitter *inner = nullptr;
    };

    SceneKeysArea(Services services, Host host, QObject *parent = nullptr);

    // The row, made once around the divider the shell made, in the stored rows state.
    QWidget *buildSceneKeysRow(QSplitter *divider, Panels panels);
    QWidget *keysRow() const { return m_keysRow; }
    SceneButtonsPanel *sceneKeysPanel() const { return m_sceneKeysPanel; }
    VideoLayoutPanel *layoutKeysPanel() const { return m_layoutKeysPanel; }
    QSplitter *keysRowDivider() const { return m_keysRowDivider; }
    // The keys show the scenes and their tallies.
    void showScenes(const QStringList &names, int programRow, int previewRow);
    // Rows on: the Program and Preview keys are shown; off: the rundown rises.
    void setSceneRows(bool on);
    void showSceneRows(bool rise);
    bool rundownRisen() const { return m_rundownRisen; }
    // 0 the rows are shown, 1 they are off; -1 before the row is made.
    int sceneRowsPage() const;

private:
    Services m_services;
    Host m_host;
    Panels m_panels;
    QWidget *m_keysRow = nullptr;
    SceneButtonsPanel *m_sceneKeysPanel = nullptr;
    VideoLayoutPanel *m_layoutKeysPanel = nullptr;
    QStackedWidget *m_sceneRowsStack = nullptr;
    QSplitter *m_keysRowDivider = nullptr;
    QPushButton *m_rowsKeyButton = nullptr;
    QWidget *m_keysSideColumn = nullptr;
    QHBoxLayout *m_keysRowLayout = nullptr;
    bool m_rundownRisen = false;
    QList<int> m_keysRowSizes;
};
