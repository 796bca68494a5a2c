/*
 * Splits a frame count into hours, minutes, seconds and leftover frames by whole-number division.
 */
#include "editor/ui/widgets/timecode.h"

#include <algorithm>

namespace editor {

QString formatTimecode(qint64 frames, int fps)
{
    const qint64 rate = std::max(1, fps);
    const qint64 f = std::max<qint64>(0, frames);
    const qint64 s = f / rate;
    const qint64 hh = s / 3600;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // At 25 fps, 90061 frames are 3602 seconds and 11 frames: "01:00:02:11".
    return QStringLiteral("%1:%2:%3:%4").arg(two(hh), two(s / 60 - hh * 60), two(s % 60), two(f % rate));
}

} // namespace editor
