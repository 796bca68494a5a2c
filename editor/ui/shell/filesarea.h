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
        // Another editor on this data folder, started on that project (none: untitled).
        std::function<bool(const QString &)> openInNewEditor;
        // Whether the project file at that path may be written now; a refusal was told.
        std::function<bool(const QString &)> mayWrite;
        // A project just read from that path, before it is shown: the media
        // it may name kept where it may name them; what the user is told of
        // those kept out, empty when none were.
        std::function<QString(Project &, const QString &)> keepMedia;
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
    // Offers first the recovery copy a crashed run left of that project.
    bool openProject(const QString &path);
    // Design code, scene, effect pack and text design files.
    static bool isDesignFile(const QString &path);
    // Projects and designs: what openProject opens rather than imports.
    static bool opensAsProject(const QString &path);
    // The project in place of the current one, with no history, at that path.
    void replaceProject(const Project &project, const QString &path);
    // Offers each recovery copy crashed runs left, when it holds work newer
    // than the project it was made from: the first to open here, the others
    // each in an editor of its own.
    void recoverAutosave();
    void autosave();
    // The work as a crash would leave it, for an editor the system ends:
    // the recovery copy written now; whether it holds unsaved work. From
    // then on closing asks nothing.
    bool keepForEnd();
    bool endedBySystem() const { return m_endedBySystem; }
    // This editor's recovery copy.
    QString autosavePath() const;
    void recentMenu(QMenu *menu);
    // Reports the first low folder of cache, project and exports, if any.
    void warnLowDiskSpace();

private:
    enum class Offered { Declined, Here, Elsewhere };
    struct LeftCopy;

    void rememberRecent(const QString &path);
    // Every way a project file comes in passes here before it is shown.
    QString keepMedia(Project &project, const QString &path) const;
    // Takes the first copy number that no running editor holds and no crashed one left a copy in.
    void claimCopy();
    // Whether copy number n holds a copy no running editor holds: one a
    // crashed run left. Its lock, where one can be made, is then this run's.
    bool takeLeftCopy(int n, std::unique_ptr<QLockFile> *lock) const;
    LeftCopy readLeftCopy(int n) const;
    // A left copy: offered when it is newer than its project, else set aside;
    // `elsewhere` hands it to an editor of its own, which offers it.
    Offered offerLeftCopy(const LeftCopy &left, std::unique_ptr<QLockFile> lock, bool elsewhere);
    void dropCopy(int n);

    Services m_services;
    Host m_host;
    QString m_filePath;
    // 1 is "autosave.jorvedit", as a single editor has always kept it; 0
    // while every number holds a crashed run's copy.
    int m_copy = 1;
    // Whether the copy under m_copy is this run's own work.
    bool m_wroteCopy = false;
    bool m_endedBySystem = false;
    std::unique_ptr<QLockFile> m_copyLock;
};

// Another editor program on this data folder, on that project (none: untitled).
bool openInNewEditor(const QString &dataFolder, const QString &project);

} // namespace editor
