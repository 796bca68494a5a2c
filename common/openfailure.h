#pragma once

// Why a file or stream did not open, or took no more, in the user's
// language. The common causes (not there, no permission, a full disk, not a
// media file, no answer, refused, broken off, an encoder missing or refusing
// its settings) have words of their own; any other keeps the library's words
// after a translated lead.
#include <QCoreApplication>
#include <QString>

class QFileDevice;

class OpenFailure
{
    Q_DECLARE_TR_FUNCTIONS(OpenFailure)
public:
    // What was asked of the file, address or codec the error answers. An
    // Encode reason goes after a lead that already says what failed, so a
    // code without words of its own is given in the library's words alone.
    enum class Way { Read, Write, Connect, Encode };
    // An FFmpeg error code, or a system one as FFmpeg gives it (AVERROR(errno)).
    static QString reason(int avError, Way way = Way::Read);
    // A file Qt did not open, read or write, told by what stands on the disk.
    static QString reason(const QFileDevice &file, Way way);
};
