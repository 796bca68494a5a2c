#pragma once

// Colour statistics in CIE L*a*b* (D65) for the colour match tool, and the
// statistics of reference pictures read from disk.

#include <QImage>
#include <QString>

namespace editor::afx {

struct LabStats
{
    float meanL = 0, meanA = 0, meanB = 0;
    float devL = 1, devA = 1, devB = 1; // a negative devL marks a reference that could not be read
};

void rgbToLab(float r, float g, float b, float &L, float &A, float &B);
// The same from linear light (the sRGB decode already done).
void linearToLab(float r, float g, float b, float &L, float &A, float &B);
// The statistics of a 64 x 36 copy (pixels of alpha 128 and more); neutral when none qualifies.
LabStats labStats(const QImage &picture);
// The statistics of a picture file. Kept under the file's canonical path,
// time and size, read outside the cache's lock (one reader per file
// version); a failure is not kept, so a mended file works at once.
LabStats referenceStats(const QString &path);

} // namespace editor::afx
