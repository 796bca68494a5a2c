#pragma once

#include "studio/model/scene.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Database;
class EditorLink;
class QAction;
class QMenu;
class QWidget;

// The editor program and its films: starting it (on a project), the menu of
// what to record for montage, and the finished films that come back into the
// "JORV Editor" scene.
class EditorLinkArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the montage menu.
    struct Services
    {
        Database *database = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the scene state, the recordings and the shell: the
    // scenes, reloading them with a film's scene received into Preview (never
    // put on air by itself) and the scene panels, whether a scene is on air
    // (on Program, in a take to it, or shown there), the montage recording,
    // the status line and the notice when the editor is missing.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<void(qint64 sceneId)> receiveScene;
        std::function<void()> refreshScenePanels;
        std::function<bool(qint64 sceneId)> sceneOnAir;
        std::function<bool()> montageRecording;
        std::function<void(qint64 sceneId)> startMontageRecording; // 0: the air
        std::function<void()> stopMontageAndEdit;
        std::function<void(const QString &text, int ms)> showStatus;
        std::function<void(const QString &title, const QString &text)> inform;
    };

    EditorLinkArea(Services services, Host host, QObject *parent = nullptr);

    // A film from the editor replaces the one in the "JORV Editor" scene, which
    // goes to Preview; while that scene is on air the film goes to Preview in
    // a scene of its own, which takes the next films.
    void acceptMontage(const QString &title, const QString &file);
    void attachEditorLink(EditorLink *link);
    // The folder the editor's films arrive in; empty while no link is attached.
    QString montageFolder() const;
    // Opens that folder in the file browser; false without a link.
    bool openMontageFolder() const;
    // Starts the editor program, with a project when given; false (after
    // the notice) when it is not there or does not start.
    bool openEditorProgram(const QString &project = QString());
    // The editor program to start; empty: the one beside the studio.
    void setEditorProgram(const QString &path) { m_editorProgram = path; }
    // "The air (Program)" (data 0) and one entry per scene (data: its id).
    QMenu *montageMenu();
    // "editorRec": a running montage recording stops, else its menu offers what to record.
    void startEditorRecording();

private:
    void onMontageChoice(QAction *action);

    Services m_services;
    Host m_host;
    QString m_editorProgram;
    QPointer<EditorLink> m_link;
};
