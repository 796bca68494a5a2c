#pragma once

// Look files: 3D colour tables in the .cube text format, and their mixing
// into pictures with trilinear interpolation. This is the one reader of the
// program: the look file of a clip and the "lut3d" grading tool both use it.

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace editor {

struct Lut
{
    int size = 0;            // lattice points per axis
    std::vector<float> data; // size^3 entries of (r, g, b); red fastest, then green, then blue
    // The input values the lattice spans per channel (DOMAIN_MIN / DOMAIN_MAX), in 0..1 units.
    std::array<float, 3> domainMin{0.f, 0.f, 0.f};
    std::array<float, 3> domainMax{1.f, 1.f, 1.f};
    QString error; // empty when the table is usable
};

// Largest file and lattice a look file may have: bigger ones are refused
// before anything is read, so a stray path cannot exhaust memory.
constexpr qint64 MaxLutFileBytes = 128ll * 1024 * 1024;
constexpr int kMaxLutSize = 129;

// The table for path; never null. A usable table is kept under the file's
// canonical path, time and size, so a file changed on disk is read again; a
// failure is not kept, so a mended file works at once. Only regular files are
// opened, outside the cache's lock: a slow read holds up only the threads
// that want that same file.
std::shared_ptr<const Lut> readCubeLut(const QString &path);
// Why the file cannot be used, or empty.
QString cubeLutError(const QString &path);
// Parses .cube text into a table (no cache, no file).
Lut parseCubeLut(const QByteArray &text);

// The lattice coordinate (0..size-1) of a channel value v (0..1 units) on axis.
inline float lutCoordinate(const Lut &table, int axis, float v)
{
    const float lo = table.domainMin[size_t(axis)];
    const float span = table.domainMax[size_t(axis)] - lo;
    float u = (v - lo) / span;
    if (!(u >= 0.f))
        u = 0.f;
    else if (u > 1.f)
        u = 1.f;
    return u * float(table.size - 1);
}

// Mixes the table into an RGB32 picture in place; amount 0..1.
void applyLut(QImage &picture, const Lut &table, double amount);

} // namespace editor
