#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace editor {

struct GifSettings
{
    int delay = 7;      // hundredths of a second a frame; written within 2..65535
    bool loop = true;   // the file carries the looping block
    bool dither = true; // error diffusion over each frame's palette
};

// Told (frames written, frames in all) after every frame; false stops.
using GifProgress = std::function<bool(int done, int total)>;

// Writes an animated GIF89a of all frames at the size of the first (each made
// 32-bit RGB and scaled where its size differs), each frame with a palette
// of its own, through a save file so a failed or stopped write leaves no
// half file. Errors: "There are no frames", "The picture is too large for a
// GIF", "Could not write %1", "Stopped".
bool writeGif(const QString &path, const QList<QImage> &frames, const GifSettings &settings = {},
              QString *error = nullptr, const GifProgress &progress = {});

} // namespace editor
