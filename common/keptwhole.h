#pragma once

#include <QString>

// A short run of words a wrapped line must never break, such as a figure and
// its unit ("6 Mbit/s"): its spaces do not break and no line ends after a
// slash or a hyphen within it.
QString keptWhole(const QString &words);
