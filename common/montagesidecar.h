#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The file the editor writes beside a film it sends to the studio's inbox,
// and the studio reads to announce the film. One definition for both ends.
struct MontageSidecar
{
    static constexpr const char *kFormat = "jorv-montage-1";
    static constexpr qint64 kMaxBytes = 64 * 1024;

    QString title;
    QString file;        // the film's file name inside the inbox
    double duration = 0; // seconds
    int width = 0;
    int height = 0;
    QDateTime created;

    QByteArray toBytes() const;
    // False when the bytes are not a sidecar of this format or name no film.
    static bool fromBytes(const QByteArray &bytes, MontageSidecar *out);
};

// The inbox folder: JORV_STUDIO_INBOX, else the studio's published link
// entry ("Quennic"/"JORV Tremola", "Link/Inbox"), else Documents/JORV/To Tremola.
QString montageInbox();
