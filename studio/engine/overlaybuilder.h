#pragma once

#include "studio/model/scene.h"

#include <QDateTime>
#include <QHash>

#include <array>
#include <optional>

// The on-air clock's settings ("clock/..."); the size is per cent of the height.
struct OverlayClock
{
    bool onAir = false;
    int corner = 1; // 0 top left, 1 top right, 2 bottom left, 3 bottom right
    bool seconds = false;
    bool date = false;
    int size = 6;

    // The clock's box in fractions of the picture; the size is clamped to 2..20.
    QRectF rect() const;
    int clampedSize() const;
};

// What lies over Program in every scene, gathered from its contributors.
struct OverlayInputs
{
    static constexpr int kGfxSections = 11;
    Scene base; // the user's overlay sources
    std::optional<Source> ticker;
    std::optional<Source> strap;
    std::optional<Source> nameTitle;
    std::optional<Source> qrCode;
    std::optional<Source> subtitles;
    std::array<std::optional<Source>, kGfxSections> gfx; // each section's on-air item
    QList<Source> pages;   // captions, CG page, audience page, in that order
    // Where a page draws in the lower half, by its id, in fractions of its
    // rectangle: such a page is a band, lifted onto the bands below it.
    QHash<qint64, QRectF> pageBands;
    QList<Source> playout; // drawn first
    OverlayClock clock;
    QDateTime now; // the clock's text
};

// Builds the overlay scene: lower-half bands stack upward in a fixed order,
// and a band that just left the air keeps its place while it animates out.
class OverlayBuilder
{
public:
    static constexpr qint64 kKeepMs = 900;
    static constexpr qint64 kRebuildMs = 920;
    // The height of a GFX section's band.
    static double bandHeight(int section);

    struct Result
    {
        Scene scene;
        double lowerLine = 1.0;
        // A layer left the air: build again after kRebuildMs.
        bool rebuildLater = false;
    };
    Result build(const OverlayInputs &inputs, qint64 nowMs);

private:
    void track(const Source &source, qint64 nowMs, Result *result);

    QHash<qint64, bool> m_wasVisible;
    QHash<qint64, qint64> m_hiddenAt;
};
