#pragma once

// Why a file or stream did not open, in the user's language. The common
// causes (not there, no permission, not a media file, no answer) have words
// of their own; any other keeps the library's words after a translated lead.
#include <QCoreApplication>
#include <QString>

class OpenFailure
{
    Q_DECLARE_TR_FUNCTIONS(OpenFailure)
public:
    // An FFmpeg error code, or a system one as FFmpeg gives it (AVERROR(errno)).
    static QString reason(int avError);
};
