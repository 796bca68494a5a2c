#pragma once

// The matte machinery shared by the wipe, pattern and space families.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace editor::transitions {

// Field values in 0..1, row-major at a working size.
using Field = std::vector<float>;

QSize workingSize(QSize size);
bool isShapeKind(const QString &kind);
bool reversesWithDirection(const QString &kind, int d);

QImage wipeMatte(QSize size, double dx, double dy, double x, double softness);
// Null when the path names no regular file that reads as a picture.
QImage lumaMatte(QSize size, const QString &path, double x, double softness);
double patternField(const QString &kind, int d, double u, double v, double a);
// Shared and cached by kind, direction and working size (at most 97 kept).
std::shared_ptr<const Field> patternFieldCached(const QString &kind, int d, QSize ws);
QImage matteFromField(const Field &field, QSize fieldSize, QSize frameSize, double x, double softness);
// composeWithMatte(a, b, matteFromField(...)) in one pass, without the
// frame-sized matte; b null: the colour instead.
QImage composeWithField(const QImage &a, const QImage &b, const QColor &colour, const Field &field, QSize fieldSize,
                        double x, double softness);

double fbmNoise(double x, double y, int seed);
// The fields of the space family and its translated word; the kind is
// looked up once with kosmosKindOf.
enum class KosmosKind {
    Other,
    KosmosBands,
    KosmosBars,
    KosmosBubbles,
    KosmosChain,
    KosmosEclipse,
    KosmosNebula,
    KosmosRings,
    KosmosSlab,
    KosmosStairs,
    KosmosTeeth,
};
KosmosKind kosmosKindOf(const QString &kind);
double kosmosFieldAt(KosmosKind kind, int d, double u, double v, double a);
double kosmosField(const QString &kind, int d, double u, double v, double a);
QString kosmosFamilyName();

// Entries held by the two caches, for tests of their bounds.
int lumaPictureCount();
int patternFieldCount();

} // namespace editor::transitions
