#pragma once

// Particle clips: the built-in kinds and the painter that draws a clip's
// particles at any frame from its parameters alone.

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>

namespace editor {

class Animation;
struct Clip;

enum class ParticleShape { Glow, Disc, Streak, Confetti, Star, Heart, Leaf, Ring };

struct ParticleKind
{
    const char *name = "";
    ParticleShape shape = ParticleShape::Glow;
    QList<QRgb> colours;
    bool additive = false;
    double direction = 0;              // degrees: 0 right, 90 down
    std::array<double, 12> defaults{}; // the particle parameters, in id order
    int sizeOverLife = 0;              // 0 constant, 1 grows, 2 shrinks
    bool spin = false;
    bool twinkle = false;
    bool burst = false; // born in the first 0.25 s only
    double opacity = 1;
};

const QList<ParticleKind> &particlePresets();
int particleKindCount();
// The kind's translated name; the index is clamped to the table.
QString particleKindName(int kind);

namespace Particles {
// Makes the clip that kind: its index and the kind's parameter values, unkeyed.
void applyPreset(Animation &animation, int kind);
} // namespace Particles

// The number in [0, 1) of stream k for birth slot n.
float particleRandom(uint32_t n, uint32_t k);
// The 64 x 64 glow of a colour (its alpha plays no part), made once.
QImage particleSprite(QRgb colour);

// The sequence frame a preview of the kind is drawn at (its clip starting at
// frame 0): 2.4 s in, or for a burst, while its particles are still alive.
double particlePreviewFrame(int kind, int fps);

// Paints the clip's particles at the sequence frame onto a cleared picture;
// scale is the picture width over the project frame width.
void drawParticles(QImage &picture, const Clip &clip, double frame, int fps, double scale);

} // namespace editor
