#pragma once

#include <QImage>
#include <QString>

// Animated pictures (APNG, GIF, WebM) decoded once in the background and
// kept for the whole process; still pictures are remembered as such.
class AnimatedImages
{
public:
    // False for a still picture. True for an animated one: `out` is the frame
    // shown at ms (modulo the animation's length), or null while decoding.
    static bool frameAt(const QString &path, qint64 ms, QImage &out);
    // The first frame of an animated picture, else the still picture; null
    // when the file cannot be read as a picture.
    static QImage firstFrame(const QString &path);
    // Whether the file is animated, judged from its name and first bytes.
    static bool looksAnimated(const QString &path);
    // The most memory the frames of one animation may take; a longer clip
    // ends with the last frame that fits. Applies to decodings started later.
    static constexpr qint64 kDefaultMemoryLimit = qint64(2) << 30;
    static void setMemoryLimit(qint64 bytes);
    // Forgets everything (for tests and when files change).
    static void clear();
};
