#pragma once

#include "editor/model/project.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QMenu;
class QSettings;
class QWidget;

namespace editor {

class EditorContext;
class UndoArea;

// Project files: the open file's path, opening, saving, the recent files
// and the autosave copy that a crash leaves for the next start. Each editor
// running on a data folder keeps a recovery copy of its own.
class FilesArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::FilesArea)
public:
    static constexpr int kAutosaveMs = 60000;
    // The autosave timer's interval: kAutosaveMs, or what JORV_TEST_AUTOSAVE_MS
    // asks for, so that a test of the real program need not wait a minute.
    static int autosaveIntervalMs();

    // Not owned: the window (parent of the file dialogs and the recent
    // entries), its context and settings, and the undo area whose project
    // is read and written.
    struct Services
    {
        QWidget *window = nullptr;
        const EditorContext *context = nullptr;
        QSettings *settings = nullptr;
        UndoArea *undo = nullptr;
        QString dataFolder;
    };
    // What it needs of the shell: the questions, the notices, the title,
    // the panels' refresh and letting go of the old project's view.
    struct Host
    {
        std::function<int(const QString &, const QString &, int, int)> ask;
        std::function<void(const QString &)> showStatus;
        std::function<void(bool)> updateTitle;
        std::function<void()> projectChanged;
        std::function<void()> leaveProject;
        // Design code and text design files: (path, status text out) -> opened.
        std::function<bool(const QString &, QString *)> openDesign;
    };

    FilesArea(Services services, Host host);
    ~FilesArea();

    const QString &filePath() const { return m_filePath; }
    // The open file's folder, where its media and renders are looked for; empty while untitled.
    QString projectFolder() const;
    // Asks to save a modified project; false when the user cancels.
    bool askSave();
    bool save();
    bool saveAs();
    bool openProject(const QString &path);
    // Design code, scene, effect pack and text design files.
    static bool isDesignFile(const QString &path);
    // The project in place of the current one, with no history, at that path.
    void replaceProject(const Project &project, const QString &path);
    // Offers the recovery copy a crashed run left, when it holds work newer
    // than the project it was made from.
    void recoverAutosave();
    void autosave();
    // This editor's recovery copy.
    QString autosavePath() const;
    void recentMenu(QMenu *menu);
    // Reports the first low folder of cache, project and exports, if any.
    void warnLowDiskSpace();

private:
    void rememberRecent(const QString &path);
    // Takes the first copy number no running editor on the folder holds.
    void claimCopy();
    QString copyKey(const QString &name) const;
    void dropCopy();

    Services m_services;
    Host m_host;
    QString m_filePath;
    // 1 is "autosave.jorvedit", as a single editor has always kept it.
    int m_copy = 1;
    std::unique_ptr<QLockFile> m_copyLock;
};

} // namespace editor
