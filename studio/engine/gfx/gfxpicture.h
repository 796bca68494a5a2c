#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// One GFX still asked for on the command line as "type:in:out[:outms]@ms=path":
// the template type, the entrance and exit motions, how long the exit has
// run (-1: not begun; when left out, worked out from the item), the time on
// air and the picture file.
struct GfxPicRequest
{
    int type = 17;
    int entrance = 0;
    int exit = 0;
    std::optional<double> exitMs;
    double timeMs = 0;
    QString path;

    static bool parse(const QString &text, GfxPicRequest *out, QString *why);
};

// How long the item has been leaving at the request's time: the given exit
// time; else, for an item of section 1, the time past its duration; else
// -1 (other sections stay until taken off).
double gfxPicExitMs(const GfxPicRequest &request);

// The still on a transparent picture (alpha kept), with the default texts of its type.
QImage renderGfxPicture(const GfxPicRequest &request, const QSize &size);
