#pragma once

#include "studio/ui/workspace/updatesarea.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class CaptureHub;
class Database;
class LiveEngine;
class QSessionManager;
class QWidget;
class StreamEncoder;
class WorkspaceWindow;

// Closing the studio: the questions before the window closes (ending a
// broadcast, installing a ready update), what is saved then and when the
// session ends, and the fixed order in which the engines stop at the end.
// Every step of that order is told to the observer.
class ShutdownArea : public QObject
{
    Q_OBJECT
public:
    // The engines it stops and does not own; the questions stand over the window.
    struct Services
    {
        QWidget *window = nullptr;
        Database *database = nullptr;
        LiveEngine *engine = nullptr;
        StreamEncoder *mainEncoder = nullptr;
        CaptureHub *hub = nullptr;
    };
    // What closing asks of the other areas, then the steps of the shutdown they
    // take, in the order they run.
    struct Host
    {
        std::function<bool()> live;
        std::function<bool()> airIdle; // idle or failed: no broadcast to end
        std::function<bool()> recording;
        std::function<bool()> isoRecording;
        std::function<bool()> outputWindowRecording;
        std::function<bool()> unattended;
        std::function<bool(const UpdatesArea::CloseAnswer &answer)> offerInstallOnClose;
        std::function<WorkspaceWindow *()> workspaceWindow;
        // Every store whose save waits: the tool windows' fields being typed
        // in, the settings, the window state and the newsroom.
        std::function<void()> saveStores;
        std::function<void()> closeExtraScreens;

        std::function<void()> releaseWorkspace;
        std::function<void()> flushSourceEdits;
        std::function<void()> closeStudio3D;
        std::function<bool()> waitForSample; // true when a resource sample was still running
        std::function<void()> shutdownRecordings;
        std::function<QList<StreamEncoder *>()> extraEncoders;
        std::function<void(const std::function<void(const QString &step)> &note)> stopOutputEncoders;
        std::function<void()> deleteSceneSender;
        std::function<void()> closeScreen;
        std::function<void()> releaseScreens; // the Screen 3 pages and the extra screens
    };

    ShutdownArea(Services services, Host host, QObject *parent = nullptr);

    // The window asks to close: false when the operator kept it open;
    // otherwise everything is saved (saveAll) and the extra screens close.
    bool allowClose();
    // Writes what waits to be written, the workspaces and every store with a
    // delayed save: each clean stop (the window closed, a signal, the end of
    // an unattended run) calls it.
    void saveAll();
    // Once the close was accepted, for the parts that must not move sections then.
    bool windowClosing() const { return m_windowClosing; }
    // The session ends: cancelled while live or recording, else everything is saved.
    void onCommitDataRequest(QSessionManager &manager);
    // The answers (a QMessageBox::StandardButton) of the close questions;
    // without it, message boxes (an unattended run answers End and No).
    void setCloseAnswers(std::function<int(const QString &title, const QString &text)> answer)
    {
        m_closeAnswer = std::move(answer);
    }
    // The window goes: the jobs, the encoders, the scene sender, the engine and
    // the inputs stop in this order.
    void shutDown();
    // Told every step of the shutdown and every engine output list, in order.
    void setShutdownObserver(std::function<void(const QString &step)> observer);
    void note(const QString &step) const;

private:
    Services m_services;
    Host m_host;
    std::function<int(const QString &, const QString &)> m_closeAnswer;
    std::function<void(const QString &)> m_shutdownObserver;
    bool m_windowClosing = false; // the close was accepted
};
