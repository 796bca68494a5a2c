#pragma once

#include "studio/model/scene.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class ControlWindow;
class EqualizerDialog;
class LiveEngine;
class LiveWindow;
class QShortcut;
class QWidget;
class SceneSender;
class SettingsArea;
struct BroadcastSettings;

// The settings dialog and what its Save changes; restarting the program for
// what only a new start can change, and the questions and notices on the way
// (answered by handlers or by an unattended run's safe answers).
class RestartArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the dialogs
    // and closes for a restart.
    struct Services
    {
        QWidget *window = nullptr;
        SettingsArea *settings = nullptr;
        LiveEngine *engine = nullptr;
        SceneSender *sceneSender = nullptr;
    };
    // What it needs of the studio and the other areas.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<bool()> studioIdle;
        std::function<bool()> recording;
        std::function<ControlWindow *()> controlWindow;
        std::function<void(QWidget *window)> openToolWindow;
        std::function<LiveWindow *()> liveWindow;
        std::function<void()> showPanelClocks;
        std::function<void()> applyShortcuts;
        // The sound desk's own ways in: each opens or closes its device from
        // the stored record and shows the mixer that follows.
        std::function<void()> applyHeadphones;
        std::function<void()> applyMicrophone;
        std::function<void(const QString &, int)> showStatus;
        // The windows pictured beside the settings pages; each may be null.
        std::function<QWidget *()> console;
        std::function<QWidget *()> effectsDialog;
        std::function<EqualizerDialog *()> equalizer;
    };

    RestartArea(Services services, Host host, QObject *parent = nullptr);

    // The settings dialog on the current record, at a page (-1: the first);
    // Save applies what it returns.
    void openSettings(int page = -1);
    // The header's settings keys and the settings command open the dialog
    // (the record key's at its Recording page); either may be null.
    void wireSettingsKeys(const QWidget *header, QShortcut *settingsCommand);
    // Stores the record and brings the canvas, the scene sender, the keys,
    // the headphones and the microphone in line; a new language or look
    // offers to reopen the program.
    void applySettings(const BroadcastSettings &settings);
    // A settings dialog at the page, sized to its contents, as a picture; no dialog stays behind.
    QPixmap grabSettingsPage(int row);
    // Writes every settings page as "<base>.page<row>.png" and the tool
    // windows' pictures beside them; false with why when a file cannot be written.
    bool writeSettingsScreenshots(const QString &path, QString *why);
    // Closes and starts the program again with the kept options.
    void restartProgram();
    void restartWithOptions(const QString &message);
    // An unattended run: the close, install and reopen questions take their
    // safe answers without being shown.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    bool unattended() const { return m_unattended; }
    // Runs before a restart's new copy starts (the single-instance server closes).
    void setRestartPreparation(std::function<void()> prepare) { m_prepareRestart = std::move(prepare); }
    // Yes/no questions and notices of this block; without them, message boxes.
    void setQuestionHandlers(std::function<bool(const QString &title, const QString &text)> ask,
                             std::function<void(const QString &title, const QString &text)> inform);
    bool askQuestion(const QString &title, const QString &text);
    void inform(const QString &title, const QString &text);
    // Notices reach a handler or the status line instead of a box.
    bool informsWithoutBoxes() const { return m_inform || m_unattended; }

private:
    void restartKeeping(const QStringList &kept);

    Services m_services;
    Host m_host;
    bool m_unattended = false;
    std::function<void()> m_prepareRestart;
    std::function<bool(const QString &, const QString &)> m_ask;
    std::function<void(const QString &, const QString &)> m_inform;
};

// The arguments a restarted copy gets: each kept option with its value, from
// the separate ("--name", "value") and the joined ("--name=value") form alike.
QStringList restartArguments(const QStringList &arguments, const QStringList &kept);
