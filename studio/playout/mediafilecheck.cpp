/*
 * Sorts a file into picture, video, sound or none. The cheap road is the name: the ending is
 * looked up in one fixed table, which also feeds the patterns and filters of the file choosers.
 * Only a file whose ending is not in that table is opened, first as a picture and then through
 * FFmpeg. The yes-or-no answer for a wanted kind is built on that same check, so both give the
 * same reasons. No state is kept between calls apart from the constant lists.
 */
#include "studio/playout/mediafilecheck.h"

#include "common/avholders.h"

#include <QFileInfo>
#include <QImageReader>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Text-art "films" FFmpeg makes of any text file it is given.
bool textArt(AVCodecID id)
{
    return id == AV_CODEC_ID_ANSI || id == AV_CODEC_ID_BINTEXT || id == AV_CODEC_ID_XBIN || id == AV_CODEC_ID_IDF;
}

} // namespace

const QStringList &MediaFiles::endings(MediaFileKind kind)
{
    struct KindEndings
    {
        MediaFileKind kind;
        QStringList endings;
    };
    // Static, because callers get a reference into this table and it has to outlive the call. The
    // endings are lower case, which the lookup by suffix relies on.
    static const KindEndings table[] = {
        {MediaFileKind::Picture, {"png", "jpg", "jpeg", "bmp"}},
        {MediaFileKind::Video,
         {"mp4", "mov", "mkv", "avi", "mxf", "ts", "m2ts", "webm", "m4v", "wmv", "mpg", "mpeg", "flv", "mts"}},
        {MediaFileKind::Sound, {"mp3", "wav", "m4a", "aac", "flac", "ogg", "wma"}},
    };
    // Returned by reference for None, so it has to be static as well.
    static const QStringList none;
    for (const KindEndings &k : table)
        if (k.kind == kind)
            return k.endings;
    return none;
}

MediaFileKind MediaFiles::kindOfEnding(const QString &path)
{
    // Only the text after the last dot counts: "Show.v2.MP4" gives "mp4". A name without a dot has
    // an empty suffix and is None.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return MediaFileKind::None;
    for (MediaFileKind kind : {MediaFileKind::Picture, MediaFileKind::Video, MediaFileKind::Sound})
        if (endings(kind).contains(suffix))
            return kind;
    return MediaFileKind::None;
}

QString MediaFiles::patterns(MediaFileKind kind)
{
    QStringList out;
    for (const QString &e : endings(kind))
        out << QStringLiteral("*.") + e;
    return out.join(QLatin1Char(' '));
}

QString MediaFiles::chooserFilter(MediaFileKind kind)
{
    const QString first = kind == MediaFileKind::Picture ? tr("Pictures (%1)")
        : kind == MediaFileKind::Sound                   ? tr("Sound files (%1)")
                                                         : tr("Videos (%1)");
    // Two semicolons separate the entries of a Qt file dialog's filter list.
    return first.arg(patterns(kind)) + QStringLiteral(";;") + tr("All files (*)");
}

QString MediaFiles::notPlayedText(const QString &path, const QString &why)
{
    switch (kindOfEnding(path)) {
    case MediaFileKind::Sound:
        return tr("The sound file %1 cannot be played: %2").arg(path, why);
    case MediaFileKind::Picture:
        return tr("The picture %1 cannot be shown: %2").arg(path, why);
    default:
        return tr("The video file %1 cannot be played: %2").arg(path, why);
    }
}

bool MediaFiles::takes(const QString &path, MediaFileKind wanted, QString *why)
{
    const MediaFileCheck found = check(path);
    // A film passes where sound is wanted, but a sound file does not pass where a video is wanted.
    // The text behind why is written only when the answer is false, and the pointer must not be
    // null then.
    if (found.kind == wanted || (wanted == MediaFileKind::Sound && found.kind == MediaFileKind::Video))
        return true;
    *why = found.kind == MediaFileKind::None ? found.why
        : wanted == MediaFileKind::Sound     ? tr("it holds no sound")
                                             : tr("it holds no moving picture");
    return false;
}

MediaFileCheck MediaFiles::check(const QString &path)
{
    const QFileInfo file(path);
    // Comes before the look at the ending, or a folder named "day.mp4" would be taken as a video.
    if (file.isDir())
        return {MediaFileKind::None, tr("a folder")};
    // A known ending is taken as it stands, also of a file not there yet (a
    // rundown keeps clips that are still being copied).
    if (const MediaFileKind byEnding = kindOfEnding(path); byEnding != MediaFileKind::None)
        return {byEnding, {}};
    if (!file.isFile())
        return {MediaFileKind::None, tr("not found")};
    if (file.size() == 0)
        return {MediaFileKind::None, tr("the file is empty")};
    QImageReader picture(path);
    // The ending has told nothing by now, so the reader goes by the bytes of the file and not by
    // its name.
    picture.setDecideFormatFromContent(true);
    if (picture.canRead())
        return {MediaFileKind::Picture, {}};
    AVFormatContext *raw = nullptr;
    // An absolute path also keeps FFmpeg from reading a name such as "take:1" as a protocol
    // followed by an address.
    const QByteArray name = QFile::encodeName(file.absoluteFilePath());
    if (avformat_open_input(&raw, name.constData(), nullptr, nullptr) < 0)
        return {MediaFileKind::None, tr("not a picture, video or sound the studio can read")};
    // The holder takes the context only after a successful open; a failed open leaves nothing to
    // close.
    const av::Format format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return {MediaFileKind::None, tr("not a picture, video or sound the studio can read")};
    bool sound = false;
    // A video stream settles the kind at once, while sound is only remembered until every stream
    // has been seen, so a film whose sound stream comes first is still a video. Attached pictures
    // do not count: a song with cover art stays a sound. A stream without a decoder counts for
    // neither kind.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *s = format->streams[i];
        const AVCodecParameters *p = s->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)
            && !textArt(p->codec_id) && p->width > 0 && p->height > 0 && avcodec_find_decoder(p->codec_id))
            return {MediaFileKind::Video, {}};
        sound = sound || (p->codec_type == AVMEDIA_TYPE_AUDIO && avcodec_find_decoder(p->codec_id));
    }
    if (sound)
        return {MediaFileKind::Sound, {}};
    return {MediaFileKind::None, tr("it holds no picture or sound the studio can play")};
}
