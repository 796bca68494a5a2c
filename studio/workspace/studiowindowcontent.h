#pragma once

#include "studio/workspace/workspacecontent.h"

#include <QPointer>

class QComboBox;
class QLabel;

// One of the studio's own windows placed in a panel, working as in its own place.
class StudioWindowContent : public WorkspaceContent
{
    Q_OBJECT
public:
    StudioWindowContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);

    QJsonObject settings() const override;
    QString title() const override;
    bool letGo(QWidget *window) override;
    void release() override;

    QWidget *held() const { return m_held; }
    // Shows the studio window of that key; an empty key shows none.
    void showWindow(const QString &key);
    // The window goes back to its own place; the key stays for the next build.
    void giveBack();

private:
    void unhold();

    WorkspaceStudio *m_studio = nullptr;
    QComboBox *m_windowBox = nullptr;
    QString m_key;
    QPointer<QWidget> m_held;
    class QVBoxLayout *m_body = nullptr;
    QLabel *m_hint = nullptr;
};

WorkspaceContent *makeStudioWindowContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings,
                                          QWidget *parent);
