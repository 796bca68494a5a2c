#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class Database;
class QMenu;
class QWidget;

// The studio's own entries of the layout menu: profiles, templates, studio
// files and backups, and the text commands that reach them without dialogs.
// What changes the whole studio waits until it is idle.
class ProfilesArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the dialogs.
    struct Services
    {
        Database *database = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the studio and its workspace.
    struct Host
    {
        std::function<bool()> studioIdle;
        std::function<bool(const QString &title, const QString &text)> askQuestion;
        std::function<void(const QString &title, const QString &text)> inform;
        // Warnings go to inform instead of a message box (answered notices, an unattended run).
        std::function<bool()> informsWarnings;
        std::function<void(const QString &, int)> showStatus;
        std::function<void(const QString &message)> restartWithOptions;
        // Adds a template's scenes at the end of the rundown.
        std::function<void(int number)> addSceneTemplate;
        // The workspace: layouts by name, the standard layout, the sound focus
        // and hiding a section by its object name.
        std::function<QJsonObject()> loadWorkspaces;
        std::function<void(const QString &name)> saveWorkspace;
        std::function<void(const QString &name)> deleteWorkspace;
        std::function<void(const QJsonObject &layout)> restoreWorkspace;
        std::function<void()> applyStandardLayout;
        std::function<void()> saveStandardLayout;
        std::function<void()> applyAudioFocus;
        std::function<void(const QString &name)> hideSection;
    };

    ProfilesArea(Services services, Host host, QObject *parent = nullptr);

    // The profiles, templates, studio file and backups entries of the layout menu.
    void addStudioMenus(QMenu *menu);
    // One command of "workspace-test" and the scripted commands: save:, delete:,
    // apply:, standard, standard-save, audio, template:, profile-save:,
    // profile:, export:, import:, backup, hide:. Commands that change the
    // studio are refused while it is busy.
    void profileCommand(const QString &command);
    // The words a backup's file name shows in the menu.
    static QString backupText(const QString &fileName);
    // The answers of the studio menus' dialogs: a line of text, a file to
    // save or open; without them, the dialogs themselves.
    void
    setStudioFileDialogs(std::function<bool(const QString &title, const QString &label, QString *text)> askText,
                         std::function<QString(const QString &title, const QString &proposed, bool save)> chooseFile);

    // The answer to a question with one choice to tick, off by default:
    // 0 for no, 1 for yes, 2 for yes with the choice ticked; without it, a
    // message box with a check box.
    void setChoiceDialog(std::function<int(const QString &title, const QString &text, const QString &choice)> ask);

private:
    bool studioMayChange();
    int askWithChoice(const QString &title, const QString &text, const QString &choice);
    void warn(const QString &title, const QString &text);

    Services m_services;
    Host m_host;
    std::function<bool(const QString &, const QString &, QString *)> m_askText;
    std::function<QString(const QString &, const QString &, bool)> m_chooseFile;
    std::function<int(const QString &, const QString &, const QString &)> m_askChoice;
};
