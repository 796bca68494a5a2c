#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What a file brought into the studio is, decided here for every way in (a
// drop, the file choosers, the playout and the clip library): a file with an
// ending the studio knows is taken by its ending, any other by what the
// studio's reader finds in it, so nothing the reader plays is turned away
// for its name.
enum class MediaFileKind { None, Picture, Video, Sound };

struct MediaFileCheck
{
    MediaFileKind kind = MediaFileKind::None;
    QString why; // when None: why the file cannot come in, for the user
};

class MediaFiles
{
    Q_DECLARE_TR_FUNCTIONS(MediaFiles)
public:
    // Reads a file of another ending as far as its streams; any thread.
    static MediaFileCheck check(const QString &path);
    // Whether a source or list that plays the wanted kind takes the file (a
    // film's sound plays as a sound file does); else *why says why not.
    static bool takes(const QString &path, MediaFileKind wanted, QString *why);
    // The endings a kind is known by, lower case without the dot, in a fixed order.
    static const QStringList &endings(MediaFileKind kind);
    // The kind a file's ending alone tells; None for any other ending.
    static MediaFileKind kindOfEnding(const QString &path);
    // "*.mp4 *.mov ..." of a kind, for file choosers.
    static QString patterns(MediaFileKind kind);
    // A file chooser's filter: the kind's endings first, then every file (the
    // content decides when it is chosen).
    static QString chooserFilter(MediaFileKind kind);
    // A file that did not open, named by the kind its ending tells (a video
    // file where it tells none), with why.
    static QString notPlayedText(const QString &path, const QString &why);
};
