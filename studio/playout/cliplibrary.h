#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

#include "studio/playout/probevideo.h"

class QMimeData;
class SettingsStore;
class StudioContext;

// The video endings the studio knows (MediaFiles), as patterns in their fixed order ("*.mp4", ...).
const QStringList &videoPatterns();
// By name alone: the last suffix, in any case, is one of the patterns'.
bool isVideoFile(const QString &path);
// The local files of dragged data that are video files, in order.
QStringList videoPathsFromMime(const QMimeData *data);

// What is known about one clip.
struct MediaInfo
{
    static const QString kUnderWay; // "…": a measurement is running
    qint64 ms = -1;                 // -1: not measured; 0: measuring found no length
    QString pic;                    // the picture file; empty: none taken
};

// The playout's folders of clips, the files found in them and the measured
// length and picture of every clip met. Measurements run on a small pool of
// low-priority threads and come back on the owner's thread; the stored
// measurements are written once a batch of them is done, not per result.
class ClipLibrary : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 5000;
    static constexpr int kPictureQuality = 85;
    static const QString kFoldersKey; // "playout/folders"
    static const QString kMediaKey;   // "playout/media"

    // Reads the stored folders and measurements. The settings must outlive the library.
    ClipLibrary(const StudioContext &context, SettingsStore &settings, QObject *parent = nullptr);
    ~ClipLibrary() override;

    QString picturesFolder() const { return m_picturesFolder; }
    QString pictureFileFor(const QString &path) const;

    QStringList folders() const { return m_folders; }
    // False when the folder is already listed (compared without a trailing separator).
    bool addFolder(const QString &folder);
    bool removeFolder(int index);

    // Walks the folders again: each file once, at most kMaxFiles, sorted by
    // file name ignoring case; asks for every file's measurement.
    void rescan();
    const QStringList &files() const { return m_files; }
    // The files whose base name holds search (ignoring case) and which lie
    // inside folder (empty: any).
    QStringList filtered(const QString &search, const QString &folder) const;

    // Shown in place of the list when no folder is listed.
    static const char *const kEmptyHint;
    // The list's text of a file: its base name, then its length ("reading..."
    // until measured) and the name of its folder.
    QString itemText(const QString &path) const;
    // The clip's picture, or a dark grey 96 x 54 plate when it has none.
    QImage thumbnail(const QString &path) const;

    MediaInfo info(const QString &path) const { return m_media.value(path); }
    // The measured length when above 0, else 0.
    qint64 lengthOf(const QString &path) const;

    // Measures the clip unless it is measured or being measured.
    void requestProbe(const QString &path);
    int pendingProbes() const { return m_pending; }
    // Writes the measurements now when any are not stored yet.
    void flush();
    // For tests and for a quiet shutdown: waits for the running measurements.
    bool waitForProbes(int timeoutMs);
    void setProbeLimits(const ProbeLimits &limits) { m_limits = limits; }

    QByteArray mediaJson() const;
    void readMediaJson(const QByteArray &json);

signals:
    // One measurement has arrived; its length and picture are in info().
    void mediaChanged(const QString &path);
    // No measurement is left running and the results are stored.
    void probesDone();

private:
    void takeResult(const QString &path, const QString &pictureFile, const VideoProbe &probe);

    SettingsStore &m_settings;
    QString m_picturesFolder;
    // Holds the pictures of a studio without a data folder, never the working folder.
    std::unique_ptr<class QTemporaryDir> m_scratchPictures;
    QStringList m_folders;
    QStringList m_files;
    QHash<QString, MediaInfo> m_media;
    ProbeLimits m_limits;
    int m_pending = 0;
    bool m_dirty = false;
    QThreadPool m_pool;
};
