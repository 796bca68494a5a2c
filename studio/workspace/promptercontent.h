#pragma once

#include "studio/workspace/workspacecontent.h"

class Prompter;
class QComboBox;
class QToolButton;

// The studio's teleprompter in a panel, with the show read, run or stop,
// speed, letter size and mirror.
class PrompterContent : public WorkspaceContent
{
    Q_OBJECT
public:
    PrompterContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);

    QJsonObject settings() const override;
    void setActive(bool active) override;
    QString title() const override { return kindName(kind); }

    // The newsroom's rundowns again, the given one chosen (else the first); emits nothing.
    void fillRundowns(const QString &id);
    Prompter *prompter() const { return m_prompter; }
    QComboBox *rundownBox() const { return m_rundownBox; }
    QToolButton *runButton() const { return m_runButton; }

private:
    WorkspaceStudio *m_studio = nullptr;
    QComboBox *m_rundownBox = nullptr;
    QToolButton *m_runButton = nullptr;
    Prompter *m_prompter = nullptr;
};

WorkspaceContent *makePrompterContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
