#pragma once

#include <QColor>

// The colours that carry meaning in the monitoring windows: good (and
// Preview), warning (and waiting), problem (loss and Program), not measured.
namespace monitorcolors {
inline const QColor good{20, 200, 90};
inline const QColor warning{245, 166, 35};
inline const QColor problem{232, 32, 46};
inline const QColor notMeasured{140, 140, 148};
} // namespace monitorcolors
