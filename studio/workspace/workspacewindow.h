#pragma once

#include "studio/workspace/workspacestudio.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QComboBox;
class QMenu;
class QSplitter;
class QToolButton;
class WorkspacePanel;

// Named workspaces, each a grid of panels, on any monitor. Everything lives in
// "workspaces.json" in the data folder, written 800 ms after the last change.
class WorkspaceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WorkspaceWindow(QWidget *parent = nullptr);
    explicit WorkspaceWindow(WorkspaceStudio studio, QWidget *parent = nullptr);
    ~WorkspaceWindow() override;

    const WorkspaceStudio &studio() const { return m_studio; }
    static const QStringList &gridPresets();

    // Called before the studio moves a studio window elsewhere: the panel that
    // holds it lets it go. False when no panel holds it.
    bool giveBack(QWidget *widget);
    // The studio closes: saved, every content released, the record's folder
    // cleared so the destructor does not do it again.
    void saveOnClose();
    // A workspace object shown under the current name (the scripted "workspace=").
    void loadWorkspace(const QJsonObject &workspace);
    // The object last handed to loadWorkspace.
    QJsonObject currentWorkspace() const { return m_loaded; }

    void saveWorkspaces();
    void loadWorkspaces();
    void keepUnreadableFile();
    void workspaceJson();
    void switchTo(const QString &name);
    void setGrid(const QString &grid);
    void buildGrid();
    void toggleMaximized(WorkspacePanel *panel);
    void scheduleSave();

    void newWorkspace();
    void copyWorkspace();
    void renameWorkspace();
    void deleteWorkspace();

    QString currentName() const { return m_currentName; }
    QString grid() const { return m_grid; }
    QJsonArray workspaces() const { return m_workspaces; }
    QList<WorkspacePanel *> panels() const { return m_panels; }
    QList<QSplitter *> rows() const { return m_rows; }
    QSplitter *outerSplitter() const { return m_outer; }
    WorkspacePanel *maximizedPanel() const;
    QList<QToolButton *> gridButtons() const { return m_gridButtons; }
    QComboBox *chooser() const { return m_chooser; }
    bool isSavePending() const { return m_saveTimer.isActive(); }
    QString filePath() const { return m_filePath; }

    // Stand-ins for the name prompt and the delete question (tests); unset, the dialogs ask.
    using NameAsker = std::function<QString(const QString &title, const QString &proposal)>;
    using Confirmer = std::function<bool(const QString &title, const QString &text)>;
    void setDialogs(NameAsker asker, Confirmer confirmer);

signals:
    // True after every show, false after a hide that is not a minimise.
    void visibilityChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillWorkspaceMenu(QMenu *menu);
    void fillMonitorMenu(QMenu *menu);
    QString askName(const QString &title, const QString &proposal);
    void markGridButtons();
    void clearPanels();
    void releaseAll();
    void addWorkspace(const QJsonObject &entry);
    int currentIndex() const;
    void setContentsActive(bool active);

    WorkspaceStudio m_studio;
    QString m_filePath;
    QJsonArray m_workspaces;
    QString m_currentName;
    QString m_grid;
    QList<QJsonObject> m_panelList;
    QList<WorkspacePanel *> m_panels;
    QList<QSplitter *> m_rows;
    QSplitter *m_outer = nullptr;
    QPointer<WorkspacePanel> m_maximized;
    QList<QToolButton *> m_gridButtons;
    QComboBox *m_chooser = nullptr;
    QWidget *m_body = nullptr;
    QTimer m_saveTimer;
    QByteArray m_geometry;
    bool m_building = false;
    bool m_built = false;
    QJsonObject m_loaded;
    NameAsker m_nameAsker;
    Confirmer m_confirmer;
};

// The widget grabbed whole, children and all.
QImage widgetPicture(QWidget *widget);
