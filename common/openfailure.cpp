#include "common/openfailure.h"

#include "common/avholders.h"

#include <cerrno>

QString OpenFailure::reason(int avError)
{
    switch (avError) {
    case AVERROR(ENOENT):
    case AVERROR(ENOTDIR):
        return tr("the file cannot be found");
    case AVERROR(EACCES):
    case AVERROR(EPERM):
        return tr("there is no permission to read it");
    case AVERROR_INVALIDDATA:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
        return tr("it is not a sound, picture or video file that can be read");
    case AVERROR(ETIMEDOUT):
        return tr("no answer came in time");
    case AVERROR(ECONNREFUSED):
        return tr("the connection was refused");
    default:
        return tr("it cannot be read (%1)").arg(av::errorText(avError));
    }
}
