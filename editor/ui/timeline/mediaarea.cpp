// Media into the project: import, placing, removing and proxies.
#include "editor/ui/timeline/mediaarea.h"

#include "editor/export/proxymaker.h"
#include "editor/model/editsupport.h"
#include "editor/render/mediareader.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/undoarea.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>

namespace editor {

namespace {

// Seconds a placed still lasts. placeMedia multiplies this by the project's rate, so a still takes
// 125 frames at 25 fps and 150 at 30.
constexpr int kStillSeconds = 5;
constexpr int kFrameRates[] = {24, 25, 30, 50, 60, 120, 240};

} // namespace

// Of the host's callbacks only showMediaNotice and showImported are tested before they are called;
// the others have to be set, since calling an empty std::function throws.
MediaArea::MediaArea(Services services, Host host)
    : m_services(std::move(services)),
      m_host(std::move(host))
{
}

const Project &MediaArea::project() const
{
    return m_services.undo->project();
}

// Does nothing once the project holds a clip: clip positions are counted in frames, so a new rate
// would shift them in time. Sound, stills and pictures without a valid size leave the format alone
// too.
void MediaArea::matchFormatToMedia(const Media &media, Project &project)
{
    if (!project.clips.isEmpty() || !media.hasVideo || media.still || !media.size.isValid())
        return;
    // Clearing the lowest bit makes both sides even: 1921 by 1081 becomes 1920 by 1080.
    project.size = QSize(media.size.width() & ~1, media.size.height() & ~1);
    // With no known rate the size is still taken, and the project keeps its own rate.
    if (media.fps <= 0)
        return;
    // Only a strictly closer rate replaces the best so far, so a tie keeps the earlier one: 29.97
    // gives 30, 23.976 gives 24, and 40 gives 30 rather than 50.
    int best = 25;
    for (int rate : kFrameRates)
        if (std::abs(rate - media.fps) < std::abs(best - media.fps))
            best = rate;
    project.fps = best;
}

// Reads each file on the calling thread and returns only when all are read. The ids are those of
// media entries; a project or design opened on the way adds none.
QList<int> MediaArea::importFiles(const QStringList &paths)
{
    QStringList media;
    QList<MediaInfo> infos;
    infos.reserve(paths.size());
    for (const QString &path : paths) {
        // Projects, designs, scenes and packs come in as File > Open brings
        // them; a project takes the open one's place.
        if (FilesArea::opensAsProject(path)) {
            // A design opens without the save question. For the others a refusal skips that one
            // file and the loop goes on.
            if (m_services.files && (FilesArea::isDesignFile(path) || m_services.files->askSave()))
                m_services.files->openProject(path);
            continue;
        }
        media.append(path);
        infos.append(openMediaFile(path));
    }
    // Added after the loop, so media named before a project file still goes into the project that
    // file opened.
    return addProbedMedia(media, infos);
}

// The two lists run in parallel, infos[i] belonging to paths[i]; the loop stops at the end of the
// shorter one.
QList<int> MediaArea::addProbedMedia(const QStringList &paths, const QList<MediaInfo> &infos)
{
    Project copy = project();
    QList<int> ids;
    for (qsizetype i = 0; i < paths.size() && i < infos.size(); ++i) {
        const QString &path = paths.at(i);
        const MediaInfo &info = infos.at(i);
        // A failed file gives no id, so the result can be shorter than paths. revealImported and
        // openFileArguments compare the two counts to learn whether everything came in.
        if (!info.ok) {
            m_host.showStatus(info.error);
            continue;
        }
        ids.append(copy.addMedia(mediaFromInfo(path, info)));
        // Said where it stays until read: the status line would cut it and let it go.
        if (info.hdr) {
            const QString notice = tr("%1 is HDR: SDR films show it mapped to SDR.").arg(QFileInfo(path).fileName());
            if (m_host.showMediaNotice)
                m_host.showMediaNotice(notice);
            else
                m_host.showStatus(notice);
        }
        // After several files the folder of the last one added is kept, and importMediaDialog
        // starts there next time.
        m_services.settings->setValue(QStringLiteral("lastMediaFolder"), QFileInfo(path).absolutePath());
    }
    // When no file came in nothing is committed, which keeps an empty step out of the undo
    // history.
    if (!ids.isEmpty())
        m_services.undo->commit(copy, tr("Import"));
    return ids;
}

// Each entry is a label with its patterns in parentheses, and the entries are joined by two
// semicolons, the form Qt's file dialogs split into separate filters.
QString MediaArea::importFilters()
{
    const QString video = QStringLiteral("*.mp4 *.mov *.mkv *.avi *.webm *.mxf *.m4v *.mts *.ts");
    const QString sound = QStringLiteral("*.wav *.mp3 *.aac *.m4a *.flac *.ogg *.opus");
    const QString pictures = QStringLiteral("*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp");
    const QString own = QStringLiteral("*.jorvedit *.jvbps *.jvcode *.jvpxf *.jvscene");
    return QStringList{tr("Everything JORV Editor opens")
                           + QStringLiteral(" (%1 %2 %3 %4)").arg(video, sound, pictures, own),
                       tr("Video") + QStringLiteral(" (%1)").arg(video),
                       tr("Sound") + QStringLiteral(" (%1)").arg(sound),
                       tr("Pictures") + QStringLiteral(" (%1)").arg(pictures),
                       tr("JORV files: projects, text designs, design code, effect packs")
                           + QStringLiteral(" (%1)").arg(own),
                       tr("All files") + QStringLiteral(" (*)")}
        .join(QStringLiteral(";;"));
}

void MediaArea::importMediaDialog()
{
    const QString start =
        m_services.settings
            ->value(QStringLiteral("lastMediaFolder"), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation))
            .toString();
    const QStringList chosen = m_host.chooseFiles(tr("Import media"), start, importFilters(), true);
    if (!chosen.isEmpty())
        importInBackground(chosen);
}

void MediaArea::importInBackground(const QStringList &paths)
{
    auto *watcher = new QFutureWatcher<QList<MediaInfo>>(m_services.window);
    // A count and not a flag, because imports can overlap: with two running, isImporting stays
    // true until the second has finished.
    ++m_importsRunning;
    // Connected before setFuture, so that the end of a very quick job is not missed. With the
    // window as context the handler runs on the window's thread, where the project may be changed.
    QObject::connect(watcher, &QFutureWatcher<QList<MediaInfo>>::finished, m_services.window, [this, watcher, paths] {
        const QList<MediaInfo> infos = watcher->result();
        // The watcher is still emitting its signal here, so it is deleted later and not at once.
        watcher->deleteLater();
        --m_importsRunning;
        revealImported(addProbedMedia(paths, infos), paths);
    });
    // The worker touches only its own copy of the paths and hands the results back as a value; the
    // project itself is left to the finished handler.
    watcher->setFuture(QtConcurrent::run([paths] {
        QList<MediaInfo> infos;
        infos.reserve(paths.size());
        for (const QString &path : paths)
            infos.append(openMediaFile(path));
        return infos;
    }));
}

bool MediaArea::openFileArgument(const QString &path)
{
    return openFileArguments({path});
}

bool MediaArea::openFileArguments(const QStringList &paths)
{
    // Projects and designs open first, in their order; every media file then
    // comes into the project they leave, as one import.
    bool ok = true;
    QStringList media;
    QList<MediaInfo> infos;
    for (const QString &path : paths) {
        const MediaInfo info = FilesArea::opensAsProject(path) ? MediaInfo() : openMediaFile(path);
        if (info.ok) {
            media.append(path);
            infos.append(info);
        } else {
            // openProject stands before the && so that it runs even when an earlier file has
            // failed. Files that could not be read as media end up here too.
            ok = m_services.files->openProject(path) && ok;
        }
    }
    if (!media.isEmpty()) {
        const QList<int> ids = addProbedMedia(media, infos);
        revealImported(ids, media);
        ok = ok && ids.size() == media.size();
    }
    return ok;
}

void MediaArea::revealImported(const QList<int> &ids, const QStringList &paths)
{
    if (ids.isEmpty())
        return;
    if (m_host.showImported)
        m_host.showImported(ids);
    // A file that failed keeps its own notice in the status bar.
    if (ids.size() == paths.size()) {
        QStringList names;
        for (const QString &path : paths)
            names.append(QFileInfo(path).fileName());
        m_host.showStatus(tr("Imported: %1").arg(names.join(QStringLiteral(", "))));
    }
}

// All changes are made on a copy that is committed only once clips were placed, so each early
// return leaves the project as it was, its format included.
void MediaArea::placeMedia(int mediaId, qint64 frame, int trackId)
{
    Project copy = project();
    const Media *media = copy.mediaById(mediaId);
    if (!media)
        return;
    if (media->generator == QLatin1String("sequence")) {
        // Refuses the open sequence itself and also one that holds it deeper down: if A contains
        // B, A cannot be placed while B is open.
        if (media->sequence == copy.sequenceId || copy.nests(media->sequence, copy.sequenceId)) {
            m_host.showStatus(tr("A sequence cannot be put inside itself"));
            return;
        }
        if (copy.sequenceLength(media->sequence) <= 0) {
            m_host.showStatus(tr("This sequence is empty"));
            return;
        }
    }
    matchFormatToMedia(*media, copy);
    media = copy.mediaById(mediaId);
    const int64_t length = media->still ? int64_t(copy.fps) * kStillSeconds : copy.mediaFrames(*media);
    const int64_t start = std::max<qint64>(0, frame);
    // An unknown trackId falls back to the first track that suits the media: picture for anything
    // with video, sound otherwise. Without such a track nothing is placed.
    const Track *target = copy.track(trackId);
    if (!target) {
        const QList<int32_t> first = copy.trackIds(media->hasVideo ? 0 : 1);
        target = copy.track(first.value(0));
    }
    if (!target)
        return;
    // Kind and id are copied out of target now, since partnerTrack may add a track to the same
    // project and so move the tracks in memory.
    const int32_t kind = target->kind;
    const int32_t dropped = target->id;
    // Kind 0 is a picture track. Film with sound dropped on a sound track uses that as a and looks
    // for a picture track as v; without a second half the partner stays 0.
    const bool partnered = kind == 0 ? media->hasAudio : media->hasVideo;
    const int32_t partner = partnered ? partnerTrack(copy, dropped, start, start + length) : 0;
    const int32_t v = kind == 0 ? dropped : partner;
    const int32_t a = kind == 0 ? partner : dropped;
    const QList<int32_t> placed = copy.placeMedia(mediaId, 0, length, start, v, a, false);
    if (placed.isEmpty())
        return;
    m_services.undo->commit(copy, tr("Place"));
    m_host.select(QSet<int32_t>(placed.begin(), placed.end()));
}

int32_t MediaArea::partnerTrack(Project &project, int32_t trackId, int64_t from, int64_t to)
{
    const Track *dropped = project.track(trackId);
    if (!dropped)
        return 0;
    const int32_t kind = dropped->kind == 0 ? 1 : 0;
    const QList<int32_t> others = project.trackIds(kind);
    // The search begins at the same place in the other kind and never looks before it: dropped on
    // V2 with A2 taken, it tries A3 and does not go back to a free A1. With only A1 present the
    // loop is skipped and a track is made.
    const qsizetype place = std::max<qsizetype>(0, project.trackIds(dropped->kind).indexOf(trackId));
    // Only the track the user dropped onto may be overwritten: a paired track
    // that is locked or already holds something there gives way to the next
    // free one, and past the last a new track is made.
    for (qsizetype i = place; i < others.size(); ++i) {
        const int32_t id = others.at(i);
        if (!edit::editableTrack(project, id))
            continue;
        const QList<const Clip *> on = project.clipsOnTrack(id);
        // Both ranges leave out their end, so a clip ending at frame 100 does not stand in the way
        // of one starting at 100.
        if (std::none_of(on.cbegin(), on.cend(),
                         [&](const Clip *c) { return c->start < to && from < edit::clipEnd(*c); }))
            return id;
    }
    return project.addTrack(kind);
}

// Lays the files end to end from the drop point. Each placing is a commit of its own, after the
// one for the import.
void MediaArea::placeDroppedFiles(const QStringList &paths, qint64 frame, int trackId)
{
    // Local, existing files only: a drop may carry any address.
    QStringList local;
    for (const QString &path : paths) {
        if (!path.contains(QLatin1String("://")) && QFileInfo(path).isFile())
            local.append(path);
    }
    qint64 position = frame;
    for (int id : importFiles(local)) {
        placeMedia(id, position, trackId);
        // placeMedia selects what it placed, and the end is read from that selection, so the host
        // must apply select at once. Dropped at frame 100, files of 50 and 30 frames start at 100
        // and 150.
        for (int32_t clipId : m_host.selection())
            if (const Clip *c = project().clip(clipId))
                position = std::max<qint64>(position, c->start + c->length);
    }
}

// The question comes only when a clip uses the file, and any answer but Yes leaves everything in
// place.
void MediaArea::removeMedia(int mediaId)
{
    bool used = false;
    for (const Clip &c : project().clips)
        used = used || c.media == mediaId;
    if (used
        && m_host.ask(tr("Remove from project"), tr("This file is used on the timeline. Remove it and its clips?"),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
            != QMessageBox::Yes)
        return;
    Project copy = project();
    copy.removeClipsOfMedia(mediaId);
    // Called before the commit with the project as it is about to become, so the host can let go
    // of the file first.
    m_host.removingMedia(mediaId, copy);
    m_services.undo->commit(copy, tr("Remove from project"));
}

void MediaArea::requestProxy(int mediaId, bool make)
{
    if (make) {
        makeProxies({mediaId});
        return;
    }
    // Only the entry's proxy path is cleared, as a step that can be undone; the proxy file on disk
    // is not touched here.
    Project copy = project();
    for (Media &m : copy.media)
        if (m.id == mediaId)
            m.proxy.clear();
    m_services.undo->commit(copy, tr("Forget the proxy"));
}

void MediaArea::proxyFinished(int mediaId, const QString &path, bool ok, const QString &message)
{
    if (!ok) {
        m_host.showStatus(tr("The proxy was not made: %1").arg(message));
        return;
    }
    // This goes through setProxy and not commit, and the title and the panels are then refreshed
    // by hand.
    m_services.undo->setProxy(mediaId, path);
    m_host.updateTitle(true);
    m_host.projectChanged();
    const int n = m_services.proxyMaker->waiting();
    m_host.showStatus(n > 0 ? tr("Proxy ready, %n more to make", nullptr, n) : tr("Proxy ready"));
}

// Generated entries, sound and stills are passed over silently; the notice appears only when
// nothing is left. Of three entries with one still, two are made and the message says 2.
void MediaArea::makeProxies(const QList<int> &mediaIds)
{
    QList<Media> footage;
    for (int id : mediaIds) {
        const Media *m = project().mediaById(id);
        if (m && m->generator.isEmpty() && m->hasVideo && !m->still)
            footage.append(*m);
    }
    if (footage.isEmpty()) {
        m_host.showStatus(tr("There is no footage to make proxies of"));
        return;
    }
    m_services.proxyMaker->make(footage, project().fps, m_services.files->filePath(), m_services.dataFolder);
    m_host.showStatus(tr("Making %n proxy file(s) in the background", nullptr, int(footage.size())));
}

} // namespace editor
