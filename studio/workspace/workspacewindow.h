#pragma once

#include "studio/workspace/workspacestudio.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QTabWidget;

// Workspaces of panels on extra monitors. It reaches the studio only through
// its WorkspaceStudio record.
class WorkspaceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WorkspaceWindow(QWidget *parent = nullptr);
    explicit WorkspaceWindow(WorkspaceStudio studio, QWidget *parent = nullptr);
    ~WorkspaceWindow() override;

    const WorkspaceStudio &studio() const { return m_studio; }

    // Moves a main-window section into a panel of its own; null when the
    // studio does not hand it over.
    QWidget *holdSection(const QString &name);
    QStringList heldSections() const;
    // Called before the studio moves a section elsewhere: the panel that
    // holds the widget lets it go. False when no panel holds it.
    bool giveBack(QWidget *widget);
    // The studio closes: every held section goes back and the record's
    // folder is cleared, so the destructor does not do it again.
    void saveOnClose();
    // A workspace object as the workspaces file holds it becomes the current one.
    void loadWorkspace(const QJsonObject &workspace);
    QJsonObject currentWorkspace() const { return m_current; }

signals:
    // True after every show, false after a hide that is not a minimise.
    void visibilityChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Held
    {
        QString name;
        QPointer<QWidget> widget;
        QWidget *panel = nullptr;
    };
    void releaseAll();

    WorkspaceStudio m_studio;
    QTabWidget *m_panels = nullptr;
    QList<Held> m_held;
    QJsonObject m_current;
};
