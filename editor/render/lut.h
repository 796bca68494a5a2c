#pragma once

// Look files: 3D colour tables in the .cube text format, read once per run
// and mixed into pictures with trilinear interpolation.

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace editor {

struct Lut
{
    int size = 0;            // lattice points per axis
    std::vector<float> data; // size^3 entries of (r, g, b); red fastest, then green, then blue
    QString error;           // empty when the table is usable
};

// Largest file and lattice a look file may have: bigger ones are refused
// before anything is read, so a stray path cannot exhaust memory.
constexpr qint64 MaxLutFileBytes = 128ll * 1024 * 1024;
constexpr int kMaxLutSize = 129;

// The table for path, read on first use and kept (failures too) for the run; never null.
std::shared_ptr<const Lut> readCubeLut(const QString &path);
// Why the file cannot be used, or empty.
QString cubeLutError(const QString &path);
// Parses .cube text into a table (no cache, no file).
Lut parseCubeLut(const QByteArray &text);

// Mixes the table into an RGB32 picture in place; amount 0..1.
void applyLut(QImage &picture, const Lut &table, double amount);

} // namespace editor
