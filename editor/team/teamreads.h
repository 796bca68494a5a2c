#pragma once

// The team folder as this editor reads it: other members write into it, so
// each file goes through the bounded reader, at most its cap; the files of
// one listing come to at most a total between them, a file under a second
// name is taken once, and a file is read again only when its stamp changed.
#include "common/boundedread.h"
#include "editor/team/team.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>
#include <utility>

namespace editor {

class TeamFolderReads
{
public:
    // What one listing has taken so far.
    struct Listing
    {
        explicit Listing(qint64 total) : total(total) {}
        qint64 total;
        qint64 taken = 0;
        QSet<QPair<quint64, quint64>> files;
        QSet<QString> seen;
    };
    template <class T>
    struct Cached
    {
        FileStamp stamp;
        T value;
    };
    // Told once per file and reason, until the file is taken again.
    using Refused = std::function<void(const QString &path, FileRefusal why)>;

    void setRefused(Refused refused) { m_refused = std::move(refused); }
    void forget() { m_told.clear(); }
    // Whether the listing may take the file; its stamp when it may.
    bool look(const QString &path, qint64 maxBytes, Listing &listing, FileStamp *stamp);
    // The file's bytes, told when refused; no listing.
    bool read(const QString &path, qint64 maxBytes, QByteArray *bytes);
    void tell(const QString &path, FileRefusal why);

    // What parse(bytes) makes of the file, from the cache while its stamp stays.
    template <class T, class Parse>
    bool take(QHash<QString, Cached<T>> &cache, const QString &path, qint64 maxBytes, Listing &listing, Parse parse,
              T *out)
    {
        FileStamp stamp;
        if (!look(path, maxBytes, listing, &stamp)) {
            cache.remove(path);
            return false;
        }
        listing.seen.insert(path);
        const auto it = cache.constFind(path);
        if (it != cache.cend() && it->stamp == stamp) {
            *out = it->value;
            return true;
        }
        QByteArray bytes;
        FileRefusal why = FileRefusal::None;
        if (!readFolderFile(path, maxBytes, &bytes, &why, &stamp)) {
            cache.remove(path);
            tell(path, why);
            return false;
        }
        T value = parse(bytes);
        cache.insert(path, {stamp, value});
        *out = std::move(value);
        return true;
    }
    // Drops what the listing no longer found.
    template <class T>
    static void prune(QHash<QString, Cached<T>> &cache, const Listing &listing)
    {
        for (auto it = cache.begin(); it != cache.end();)
            it = listing.seen.contains(it.key()) ? std::next(it) : cache.erase(it);
    }

private:
    Refused m_refused;
    QHash<QString, FileRefusal> m_told;
};

// What a Team keeps of the files it read, by kind.
struct Team::Reads
{
    struct CommentFile
    {
        bool marker = false;
        bool valid = false;
        Comment comment;
        QString markerFor;
        QDateTime time;
        bool resolved = false;
        QString by;
    };
    struct Decision
    {
        QString version;
        QString status;
        QString note;
        QString by;
        QDateTime time;
    };
    struct Line
    {
        qint64 msecs;
        QString user;
        QString what;
    };
    // A history file's newest lines, as many as the listing asked for.
    struct HistoryFile
    {
        int limit = 0;
        std::vector<Line> lines;
    };
    TeamFolderReads files;
    QHash<QString, TeamFolderReads::Cached<CommentFile>> comments;
    QHash<QString, TeamFolderReads::Cached<Version>> versions;
    QHash<QString, TeamFolderReads::Cached<Decision>> decisions;
    QHash<QString, TeamFolderReads::Cached<HistoryFile>> history;
    // The project file as last looked at for another member's save.
    FileStamp project;
    void clear()
    {
        project = {};
        files.forget();
        comments.clear();
        versions.clear();
        decisions.clear();
        history.clear();
    }
};

} // namespace editor
