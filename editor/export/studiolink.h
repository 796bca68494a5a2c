#pragma once

#include "editor/export/encodesettings.h"
#include "editor/model/project.h"

#include <QString>

namespace editor {

// The editor's end of the hand-off to the studio: films go into the
// studio's inbox with a sidecar the studio reads.
class StudioLink
{
public:
    struct InboxNames
    {
        QString base;    // full path without suffix
        QString film;    // base + ".mp4"
        QString part;    // film + ".part", while it is written
        QString sidecar; // base + ".json"
    };

    // The inbox folder, made when missing.
    static QString inbox();
    // One file-name component made from a title: no separators, no "..",
    // no control characters, at most 120 characters; never empty.
    static QString safeTitle(const QString &title);
    // Names inside the inbox that no file has yet (a counter when taken).
    static InboxNames inboxNames(const QString &inbox, const QString &title);
    // What a film sent to the studio is written with: an MP4 at the
    // project's size and rate, whatever else `base` asks, into names.film.
    static EncodeSettings sendSettings(EncodeSettings base, const Project &project, const InboxNames &names);
    // The film is whole: gives it its name when still partial and writes
    // the sidecar atomically. Never replaces an existing file.
    static bool publish(const InboxNames &names, const QString &title, const Project &project, QString *why);
    // The studio's program file name on this system.
    static QString studioProgramName();
    // True when the studio program stands in the given program folder (the
    // editor's own folder by default): the programs sit side by side.
    static bool isStudioInstalled(const QString &programFolder = {});
};

} // namespace editor
