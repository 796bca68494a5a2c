#pragma once

#include <QString>

namespace editor {

// Reads a typed timecode: "HH:MM:SS:FF" (";", "." and "," read as ":"; fewer
// groups are padded in front), up to 8 bare digits as HHMMSSFF, a frame count
// ending in "f" or seconds ending in "s"; a leading "+" or "-" moves from
// `current` and never below 0. The frame, or -1 when the text is unreadable,
// the rate is not above 0, or the result lies beyond the model's frame range.
qint64 parseTimecode(const QString &text, int rate, qint64 current);

} // namespace editor
