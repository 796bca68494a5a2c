#pragma once

#include "editor/model/project.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;
class QWidget;

namespace editor {

class FilesArea;
class ProxyMaker;
class UndoArea;
struct MediaInfo;

// Media into the project: importing (read on a worker thread, so a slow disk
// never stalls playback), placing on the timeline, removing, and proxies.
class MediaArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::MediaArea)
public:
    // Not owned: the window (parent of the import's worker watcher), the
    // settings, the undo and files areas and the proxy maker.
    struct Services
    {
        QWidget *window = nullptr;
        QSettings *settings = nullptr;
        UndoArea *undo = nullptr;
        FilesArea *files = nullptr;
        ProxyMaker *proxyMaker = nullptr;
        QString dataFolder;
    };
    // What it needs of the shell: questions, notices, the title and the
    // panels' refresh, the file chooser, the timeline's selection, and the
    // source monitor letting go of a removed file.
    struct Host
    {
        std::function<int(const QString &, const QString &, int, int)> ask;
        std::function<void(const QString &)> showStatus;
        std::function<void(bool)> updateTitle;
        std::function<void()> projectChanged;
        std::function<QStringList(const QString &, const QString &, const QString &, bool)> chooseFiles;
        std::function<QSet<int32_t>()> selection;
        std::function<void(const QSet<int32_t> &)> select;
        std::function<void(int, const Project &)> removingMedia;
        // Brings the media panel forward with the first of the new entries
        // current, so an import is seen even when the panel was closed.
        std::function<void(const QList<int> &)> showImported;
        // A notice that stays where the media is, until the user closes it.
        std::function<void(const QString &)> showMediaNotice;
    };

    MediaArea(Services services, Host host);

    QList<int> importFiles(const QStringList &paths);
    // Media of files already read, as one step; the ids of the new entries.
    QList<int> addProbedMedia(const QStringList &paths, const QList<MediaInfo> &infos);
    // Reads the files on a worker thread, then adds them as importFiles does.
    void importInBackground(const QStringList &paths);
    bool isImporting() const { return m_importsRunning > 0; }
    void importMediaDialog();
    // A file named on the command line: media start the new project with
    // the file imported; anything else is opened as a project.
    bool openFileArgument(const QString &path);
    // Every file named on the command line, as openFileArgument does each;
    // true when all of them came in.
    bool openFileArguments(const QStringList &paths);
    static QString importFilters();
    void placeMedia(int mediaId, qint64 frame, int trackId);
    void placeDroppedFiles(const QStringList &paths, qint64 frame, int trackId);
    // The track of the other kind that goes with trackId for [from, to): the
    // one paired with it by place (V2 with A2) when it is free there, else the
    // next free one, else a new one.
    static int32_t partnerTrack(Project &project, int32_t trackId, int64_t from, int64_t to);
    // Lets an empty sequence take the frame size and rate of its first video.
    static void matchFormatToMedia(const Media &media, Project &project);
    void removeMedia(int mediaId);
    void requestProxy(int mediaId, bool make);
    void proxyFinished(int mediaId, const QString &path, bool ok, const QString &message);
    // Proxies of the entries that are plain files with moving pictures.
    void makeProxies(const QList<int> &mediaIds);

private:
    const Project &project() const;
    void revealImported(const QList<int> &ids, const QStringList &paths);

    Services m_services;
    Host m_host;
    int m_importsRunning = 0;
    // HDR notices of files taken in and not yet shown beside the import.
};

} // namespace editor
