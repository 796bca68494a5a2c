#pragma once

#include <QFrame>
#include <QJsonObject>

class QToolButton;
class QVBoxLayout;
class WorkspaceContent;
struct WorkspaceStudio;

// One cell of a workspace grid: a slim head with the kind menu, maximise and
// empty buttons, and one content below it.
class WorkspacePanel : public QFrame
{
    Q_OBJECT
public:
    explicit WorkspacePanel(WorkspaceStudio *studio, QWidget *parent = nullptr);
    ~WorkspacePanel() override;

    // Replaces the content; the old one is released first.
    void build(int kind, const QJsonObject &settings);
    // A kind chosen by the user: made anew from empty settings unless it shows already.
    void chooseKind(int kind);
    QJsonObject panelJson() const;
    void updateHead();

    WorkspaceContent *content() const { return m_content; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QToolButton *kindButton() const { return m_kindButton; }

signals:
    void changed();
    void maximizeRequested(WorkspacePanel *panel);

private:
    WorkspaceStudio *m_studio = nullptr;
    QToolButton *m_kindButton = nullptr;
    QToolButton *m_maximizeButton = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    WorkspaceContent *m_content = nullptr;
    bool m_active = false;
};
