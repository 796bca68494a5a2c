#pragma once

#include "common/montagesidecar.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QSet>
#include <QString>

class Database;

// The editor project a recording for montage leaves beside its file: one
// medium, a video and a sound track and two linked clips of its whole length.
QJsonObject montageProject(const QString &recording, const QString &title, const QSize &size, int fps,
                           qint64 durationUs);
// Writes it as "<recording's base name>.jorvedit" beside the recording, whole
// or not at all; the project's path, or empty when it could not be written.
// A team project of that name is never written over while a member edits it.
QString writeMontageProject(const QString &recording, const QString &title, const QSize &size, int fps,
                            qint64 durationUs, QString *why = nullptr);
class QFileSystemWatcher;
class QTimer;

// The studio's end of the hand-off from JORV Editor: the editor writes a
// film into the inbox (as "<film>.part" until complete) and a sidecar JSON
// file beside it ("format" "jorv-montage-1": "title", "file", "duration",
// "width", "height", "created"). The link announces each whole film (it opens
// and lasts as its sidecar says) once, when it is newer than the last one seen
// in that inbox (the link entry's "Seen/<inbox>"; else the data folder's
// "editor/last", where it was kept before). A film not yet whole is named in
// the event log and looked at again while it changes.
class EditorLink : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxSidecarBytes = MontageSidecar::kMaxBytes;

    explicit EditorLink(Database *db, QObject *parent = nullptr);

    // JORV_STUDIO_INBOX, else the published link entry, else
    // "<documents>/JORV/To Tremola".
    static QString defaultInbox();

    // Creates and watches the inbox, publishes it in the link entry
    // (QSettings "Quennic"/"JORV Tremola", group "Link": "Inbox", "Program")
    // and looks once at what is already there.
    void attach(const QString &inbox);
    QString inbox() const { return m_inbox; }

    // Looks through the inbox now; also run on every change of it.
    void scan();

signals:
    void montageArrived(const QString &title, const QString &video, const QDateTime &sent);

private:
    Database *m_db;
    QString m_inbox;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
    QTimer *m_recheck = nullptr;
    QSet<QString> m_announced;
    // Films found not whole, by how they were then: looked at again once changed.
    using FilmState = QPair<qint64, QDateTime>;
    QHash<QString, FilmState> m_unfinished;
};
