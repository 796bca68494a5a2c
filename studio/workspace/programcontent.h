#pragma once

#include "studio/workspace/workspacecontent.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include "platform/x11windows.h"

class QLabel;
class QMenu;
class QVBoxLayout;
class QWindow;

// Another program's top-level window shown inside a panel, working as usual,
// and handed back to the desktop as a window of its own.
class ProgramContent : public WorkspaceContent
{
    Q_OBJECT
public:
    ProgramContent(const QJsonObject &settings, QWidget *parent);
    ~ProgramContent() override;

    QJsonObject settings() const override;
    QString title() const override;
    void release() override;

    // The windows that may be embedded; nothing off an X11 desktop.
    static QList<platform::CandidateWindow> candidates();
    void fillWindowMenu(QMenu *menu);
    void embed(quint32 handle);
    void startProgram();
    // The "Let go" button: handed back, and the program forgotten.
    void letGoProgram();

    quint32 windowHandle() const { return m_windowHandle; }
    QWidget *container() const { return m_container; }
    QString hintText() const;
    QString windowTitleText() const;
    QMenu *windowMenu() const { return m_windowMenu; }

private:
    void checkWindow();
    void waitForWindow(const QSet<quint32> &earlier, QTimer *timer);
    void resume();
    void showHint(const QString &text);

    QString m_programPath;
    QString m_arguments;
    bool m_startsProgram = false;
    quint32 m_windowHandle = 0;
    QPointer<QWindow> m_foreignWindow;
    QPointer<QWidget> m_container;
    QVBoxLayout *m_body = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_titleLabel = nullptr;
    QMenu *m_windowMenu = nullptr;
    QTimer m_watchTimer;
    int m_waited = 0;
};

WorkspaceContent *makeProgramContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
