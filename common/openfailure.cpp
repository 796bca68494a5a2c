/*
 * Turns a failed open, read, write or encode into a phrase for the user. The overload for a Qt
 * file looks at the disk, picks the matching system code and passes it to the overload for codes,
 * so both share one set of words. What neither recognises falls through to a general phrase
 * carrying the library's own text.
 */
#include "common/openfailure.h"

#include "common/avholders.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

// The checks run from the most specific cause to the least, and the first match wins. Those on the
// disk apply only to a failed open; a failure later on goes straight to the resource check or the
// general phrase.
QString OpenFailure::reason(const QFileDevice &file, Way way)
{
    const QFileInfo place(file.fileName());
    const bool opening = file.error() == QFileDevice::OpenError;
    // A file still to be created need not exist, so for writing it is the folder that counts.
    if (opening && way == Way::Write && !place.absoluteDir().exists())
        return reason(AVERROR(ENOENT), way);
    if (opening && way != Way::Write && !place.exists())
        return reason(AVERROR(ENOENT), way);
    // A write-protected card or a disk mounted read-only refuses everyone
    // alike: no permission would let the user write there.
    if (opening && way == Way::Write
        && QStorageInfo(place.exists() ? place.absoluteFilePath() : place.absolutePath()).isReadOnly())
        return reason(AVERROR(EROFS), way);
    if (opening && place.exists() && !(way == Way::Write ? place.isWritable() : place.isReadable()))
        return reason(AVERROR(EACCES), way);
    // Creating a new file needs write permission on its folder.
    if (opening && way == Way::Write && !place.exists() && !QFileInfo(place.absolutePath()).isWritable())
        return reason(AVERROR(EACCES), way);
    if (file.error() == QFileDevice::ResourceError && way == Way::Write)
        return reason(AVERROR(ENOSPC), way);
    return way == Way::Write ? tr("it cannot be written (%1)").arg(file.errorString())
                             : tr("it cannot be read (%1)").arg(file.errorString());
}

QString OpenFailure::reason(int avError, Way way)
{
    switch (avError) {
    case AVERROR(ENOENT):
    case AVERROR(ENOTDIR):
        return way == Way::Write ? tr("its folder cannot be found") : tr("the file cannot be found");
    case AVERROR(EACCES):
    case AVERROR(EPERM):
        return way == Way::Write ? tr("there is no permission to write there") : tr("there is no permission to read it");
    case AVERROR(EROFS):
        return tr("the disk is read-only");
    case AVERROR(ENOSPC):
        return tr("the disk is full");
    case AVERROR_INVALIDDATA:
        // The same code means different things: bad input to an encoder, or an unrecognised file
        // when reading. Write and Connect leave the switch for the general phrase.
        if (way == Way::Encode)
            return tr("the encoder was given data it cannot take");
        [[fallthrough]];
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
        if (way == Way::Read)
            return tr("it is not a sound, picture or video file that can be read");
        break;
    case AVERROR_ENCODER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
        return tr("this build has no encoder or container for it");
    case AVERROR(EINVAL):
        if (way == Way::Encode)
            return tr("these settings are not accepted");
        break;
    case AVERROR(ENOMEM):
        return tr("there is not enough memory");
    case AVERROR_EOF:
        return way == Way::Encode ? tr("the encoder had already finished") : tr("the data ended too soon");
    case AVERROR(ENOSYS):
    case AVERROR_PATCHWELCOME:
        return tr("this is not supported");
    case AVERROR_EXPERIMENTAL:
        return tr("the encoder is experimental and is not used");
    case AVERROR_EXTERNAL:
        if (way == Way::Encode)
            return tr("the encoder's own library failed");
        break;
    case AVERROR_BUG:
    case AVERROR_BUG2:
        return tr("the media library met an internal fault");
    case AVERROR(ETIMEDOUT):
        return tr("no answer came in time");
    case AVERROR(ECONNREFUSED):
        return tr("the connection was refused");
    case AVERROR(ECONNRESET):
    case AVERROR(EPIPE):
        return tr("the connection was broken off");
    default:
        break;
    }
    // Reached by unlisted codes and by listed ones whose words do not suit this way, such as
    // EINVAL when reading.
    const QString words = av::errorText(avError);
    if (way == Way::Encode)
        return words;
    return way == Way::Write ? tr("it cannot be written (%1)").arg(words)
        : way == Way::Connect ? tr("the connection failed (%1)").arg(words)
                              : tr("it cannot be read (%1)").arg(words);
}
