#pragma once

#include "editor/model/project.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QProgressDialog;
class QSettings;
class QSystemTrayIcon;
class QWidget;

namespace editor {

class EditorContext;
class ExportDialog;
class Exporter;
class FilesArea;
class GifDialog;
class RenderDialog;
class RenderQueue;
class RenderQueueWindow;
class UndoArea;

// Films out of the editor: the render queue and its window, the render,
// "Send to Tremola" and GIF dialogs, review copies, whole project files
// rendered in the queue, and the notices when a render ends.
class ExportArea : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRenderRestartMs = 3000;

    // Not owned: the window (parent of the queue, the dialogs and the tray
    // notice), its context and settings, and the undo and files areas whose
    // project is rendered.
    struct Services
    {
        QWidget *window = nullptr;
        std::shared_ptr<const EditorContext> context;
        QSettings *settings = nullptr;
        UndoArea *undo = nullptr;
        FilesArea *files = nullptr;
        QString dataFolder;
    };
    // What it needs of the shell: questions, the notice and its tool tip,
    // stopping the program monitor, the timeline's selection and the team's log.
    struct Host
    {
        std::function<int(const QString &, const QString &, int, int)> ask;
        std::function<void(const QString &)> showStatus;
        std::function<void(const QString &)> setStatusTip;
        std::function<void()> stopPlayback;
        std::function<QSet<int32_t>()> selection;
        std::function<void(const QString &)> log;
    };

    ExportArea(Services services, Host host, QObject *parent = nullptr);

    // Reads the saved queue once; interrupted films are offered again.
    void restoreRenderQueue();
    void renderFinished(const QString &id, bool ok, const QString &message);
    RenderQueue *renderQueue() const { return m_renderQueue; }
    // The render queue window, made on first use; shown, raised and activated.
    void showRenderQueue();
    RenderQueueWindow *renderQueueWindow() const;
    // The "Send to Tremola" and GIF dialogs while they are open.
    ExportDialog *exportDialog() const;
    GifDialog *gifDialog() const;
    // Renders whole project files in the queue without opening them, in a
    // format the user picks; the queue then starts.
    void addProjectFiles();
    void queueProjectFiles() { addProjectFiles(); }
    // The tray notice of a render; nothing when "render/notify" is off.
    void notifyRender(const QString &title, const QString &text, bool failure);
    void showFinishedNotice(const QString &title, const QString &text, bool failure)
    {
        notifyRender(title, text, failure);
    }
    void notify(const QString &title, const QString &text, bool failure) { notifyRender(title, text, failure); }
    void renderQueueDone(int ready, int failed);
    const QString &lastNotice() const { return m_lastNotice; }
    // A small MP4 of the sequence with the project and the label in its
    // corner, to a file the user chooses; one at a time.
    void makeReviewCopy(const QString &versionLabel);
    void reviewCopy(const QString &versionLabel) { makeReviewCopy(versionLabel); }
    // The end of a review copy: the history and the notice, or the reason.
    void reviewCopyFinished(bool ok, const QString &message);
    bool makingReviewCopy() const { return m_reviewExporter != nullptr; }
    // The review copy's frame: the sequence's fitted into 960 x 540, even sides.
    static QSize reviewCopySize(QSize frame);
    // Where exports are proposed (the last export's folder, else Videos) and the project's file name without suffix.
    QString lastExportFolder() const;
    QString projectBaseName() const;
    void openRenderDialog(const QString &presetId);
    void openExportDialog();
    // The export dialog on the current sequence as a film "Demo" in the home
    // folder, whatever the timeline holds: "<preset key>:<page>" picks the
    // preset (when given) and shows that page (0 when absent).
    void openDemoExportDialog(const QString &presetAndPage);
    void makeGif();

private:
    const Project &project() const;
    // An export dialog deleted when closed, wired to the queue and the video tools.
    RenderDialog *makeRenderDialog(const QString &filmName, const QString &output);

    Services m_services;
    Host m_host;
    RenderQueue *m_renderQueue = nullptr;
    // Guarded: a dialog it was lent to may take it down with it.
    QPointer<RenderQueueWindow> m_renderQueueWindow;
    QPointer<QDialog> m_exportDialog;
    QPointer<QDialog> m_gifDialog;
    Exporter *m_reviewExporter = nullptr;
    QProgressDialog *m_reviewProgress = nullptr;
    QString m_reviewPath;
    QString m_reviewLabel;
    QString m_lastNotice;
    QSystemTrayIcon *m_tray = nullptr;
};

} // namespace editor
