#pragma once

#include <QString>
#include <QStringList>

namespace editor {

// The user's video tools: video or picture files, usually with see-through
// parts, kept in "video-tools" beside the My effects folder. The folder's
// content is the only state; names never reach outside it.
class VideoTools
{
public:
    // effectsFolder: the My effects folder; empty means no folder at all.
    explicit VideoTools(const QString &effectsFolder);

    QString folder() const { return m_folder; }
    // By the lower-cased last suffix; the file need not exist.
    static bool isVideoToolFile(const QString &path);
    // The display name: the file name without its last suffix.
    static QString displayName(const QString &name);
    // Copies a file in under a free name, never over an existing one; the new
    // file name, or empty with the reason in why.
    QString add(const QString &source, QString *why) const;
    QStringList list() const;
    // The full path of a tool that exists as a regular file; empty for names
    // that are empty, hidden, hold a separator or name anything else.
    QString path(const QString &name) const;
    bool remove(const QString &name) const;

private:
    QString m_folder;
};

} // namespace editor
