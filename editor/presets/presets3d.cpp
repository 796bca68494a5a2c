/*
 * Registers the presets that turn a clip about its horizontal or vertical axis or move it in
 * depth, all through add3d, which has the clip made a 3D layer before the body runs. build3d calls
 * five groups in order, and that order is kept in the catalogue. Many groups walk a small local
 * table of words, parameters and signs, copying the row into the stored body because the table is
 * gone by the time the body runs. Sizes are worked out inside the bodies, since the frame is known
 * only from the context. Positive PosZ leads away from the viewer, negative towards it, and
 * positive PosY is down.
 */
#include "editor/presets/presetbuilder.h"

#include <algorithm>

namespace editor {

namespace {

using C = PresetContext;

QString t(const char *text)
{
    return presetText(text);
}

// Ease 1 is shown as fast, other eases by their own style name. Used for the leaving presets,
// which come in eases 1 and 3.
QString fastOrSmooth(int e)
{
    return e == 1 ? t("fast") : easeStyleName(e);
}

// Gives the whole number, not just its sign: 1.0 becomes 1 and -1.0 becomes -1, which yields ids
// such as foldIn1 and foldIn-1.
QString sign(double s)
{
    return presetNumber(s);
}

// One turn per second of source when fast, at least one.
double turns(const C &c, bool fast)
{
    // A span of 250 frames at 25 fps gives 10 turns, 30 frames give 1.2, and 10 frames give 0.4,
    // raised to 1. Dividing as doubles keeps the fraction, so the speed holds but a fast turn may
    // end partway round. The angle made from it is still clamped to the parameter's range.
    return fast ? std::max(double(c.last - c.first) / double(c.fps), 1.0) : 1.0;
}

// The angle is where an entering flip starts; the leaving flip ends at its negative.
struct Turner
{
    const char *word;
    int param;
    double angle;
};

// Adds the hinge to a turn: pivot is the anchor parameter to move and s the side it moves to, -1
// for left or top and 1 for right or bottom. The pivot must lie across the rotation axis, so RotY
// goes with AnchorX and RotX with AnchorY.
struct Door
{
    const char *word;
    int param;
    double angle;
    int pivot;
    double s;
};

// Unlike the eight directions, a row may have both components zero, for a straight flight with no
// sideways ramp.
struct Depth
{
    const char *word;
    int dx;
    int dy;
};

void flipsAndDoors(Builder &b)
{
    // At 90 degrees the picture is edge on and so invisible, which is why these need no fade. The
    // words serve both the id and, through t, the name.
    const Turner flips[] = {{"top", RotX, 90}, {"bottom", RotX, -90}, {"left", RotY, -90}, {"right", RotY, 90}};
    for (const Turner &f : flips) {
        for (int e : {2, 5, 7})
            b.add3d(QStringLiteral("flipIn-%1-%2").arg(QLatin1String(f.word)).arg(e),
                    joinPresetName({t("Flip in"), t(f.word), easeStyleName(e)}),
                    [f, e](C &c) { c.rampIn(f.param, f.angle, 0, e); });
    }
    for (const Turner &f : flips) {
        for (int e : {1, 3})
            b.add3d(QStringLiteral("flipOut-%1-%2").arg(QLatin1String(f.word)).arg(e),
                    joinPresetName({t("Flip out"), t(f.word), fastOrSmooth(e)}),
                    [f, e](C &c) { c.rampOut(f.param, 0, -f.angle, e); });
    }
    const Door doors[] = {{"left", RotY, 90, AnchorX, -1},
                          {"right", RotY, -90, AnchorX, 1},
                          {"top", RotX, -90, AnchorY, -1},
                          {"bottom", RotX, 90, AnchorY, 1}};
    // The pivot and the position move by the same half frame, so the
    // picture keeps its place and turns about its edge.
    auto hinge = [](C &c, const Door &d) {
        // The frame size follows the pivot: the right door gets 0.5 * 1920 = 960, the top door
        // -0.5 * 1080 = -540.
        const double x = d.s * 0.5 * (d.pivot == AnchorX ? c.width : c.height);
        c.setConstant(d.pivot, x);
        c.setConstant(d.pivot == AnchorX ? PosX : PosY, x);
    };
    for (const Door &d : doors) {
        for (int e : {2, 6})
            b.add3d(QStringLiteral("doorIn-%1-%2").arg(QLatin1String(d.word)).arg(e),
                    joinPresetName({t("Door opens in"), t(d.word), easeStyleName(e)}), [d, e, hinge](C &c) {
                        hinge(c, d);
                        c.rampIn(d.param, d.angle, 0, e);
                    });
    }
    for (const Door &d : doors) {
        for (int e : {1, 3})
            b.add3d(QStringLiteral("doorOut-%1-%2").arg(QLatin1String(d.word)).arg(e),
                    joinPresetName({t("Door closes out"), t(d.word), fastOrSmooth(e)}), [d, e, hinge](C &c) {
                        hinge(c, d);
                        // Here the angle keeps its sign, so a door closes back along the way it
                        // opened, unlike the flips.
                        c.rampOut(d.param, 0, d.angle, e);
                    });
    }
}

void depthAndTurns(Builder &b)
{
    const Depth depths[] = {{"straight", 0, 0}, {"left", -1, 0}, {"right", 1, 0}, {"top", 0, -1}, {"bottom", 0, 1}};
    for (const Depth &d : depths) {
        for (int e : {2, 5})
            b.add3d(QStringLiteral("depthIn-%1-%2").arg(QLatin1String(d.word)).arg(e),
                    joinPresetName({t("Fly in from the depth"), t(d.word), easeStyleName(e)}), [d, e](C &c) {
                        // Starts 4000 deep. The sideways start is two frame sizes, 3840 at a width
                        // of 1920, because perspective draws distant offsets smaller; the straight
                        // row skips both ramps. The fade keeps EaseOut whichever e shapes the
                        // flight.
                        c.rampIn(PosZ, 4000, 0, e);
                        if (d.dx != 0)
                            c.rampIn(PosX, 2.0 * d.dx * c.width, 0, e);
                        if (d.dy != 0)
                            c.rampIn(PosY, 2.0 * d.dy * c.height, 0, e);
                        c.rampIn(Opacity, 0, 100, EaseOut);
                    });
    }
    for (const Depth &d : depths)
        b.add3d(QStringLiteral("depthOut-%1").arg(QLatin1String(d.word)),
                joinPresetName({t("Fly away into the depth"), t(d.word)}), [d](C &c) {
                    c.rampOut(PosZ, 0, 4000, EaseIn);
                    if (d.dx != 0)
                        c.rampOut(PosX, 0, 2.0 * d.dx * c.width, EaseIn);
                    if (d.dy != 0)
                        c.rampOut(PosY, 0, 2.0 * d.dy * c.height, EaseIn);
                    c.rampOut(Opacity, 100, 0, EaseIn);
                });
    b.add3d(QStringLiteral("throughOut"), t("Fly through the camera"), [](C &c) {
        // Negative depth carries the picture towards the viewer, and the fade takes it to nothing
        // by the end of the move.
        c.rampOut(PosZ, 0, -1500, EaseIn);
        c.rampOut(Opacity, 100, 0, EaseIn);
    });
    b.add3d(QStringLiteral("throughIn"), t("Come from behind the camera"), [](C &c) {
        c.rampIn(PosZ, -1500, 0, EaseOut);
        c.rampIn(Opacity, 0, 100, EaseOut);
    });
    const struct
    {
        const char *id;
        const char *title;
        int param;
        bool fast;
    } turnRows[] = {{"turnY", "Turn around", RotY, false},
                    {"turnYFast", "Turn around", RotY, true},
                    {"turnX", "Roll over", RotX, false},
                    {"turnXFast", "Roll over", RotX, true}};
    for (const auto &r : turnRows) {
        const int param = r.param;
        const bool fast = r.fast;
        b.add3d(QLatin1String(r.id), joinPresetName({t(r.title), fast ? t("fast") : t("slow")}),
                [param, fast](C &c) { c.sweep(param, 0, 360 * turns(c, fast), EaseLinear); });
    }
    for (int flag : {0, 1})
        b.add3d(QStringLiteral("tumble%1").arg(flag), joinPresetName({t("Tumble"), flag ? t("fast") : t("slow")}),
                [flag](C &c) {
                    // Both axes scale by the same n but in the ratio 4 to 3, so they tumble out of
                    // step. At n = 1 they end on 360 and 270; the first n at which both angles are
                    // whole turns is 4, with 1440 and 1080.
                    const double n = turns(c, flag == 1);
                    c.sweep(RotX, 0, 360 * n, EaseLinear);
                    c.sweep(RotY, 0, 270 * n, EaseLinear);
                });
    const struct
    {
        const char *word;
        int turn;
        int move;
        double s;
    } sides[] = {{"left", RotY, PosX, -1}, {"right", RotY, PosX, 1}, {"top", RotX, PosY, -1}, {"bottom", RotX, PosY, 1}};
    for (const auto &side : sides) {
        const int r = side.turn, p = side.move;
        const double s = side.s;
        // Works out half the frame size along the movement and the starting angle. It takes the
        // context as an argument because the size is unknown while the catalogue is built. The
        // sign flips between the axes, giving left 90, right -90, top -90 and bottom 90, the same
        // angles as the doors table.
        auto amounts = [r, p, s](const C &c) {
            const double d = 0.5 * (p == PosX ? c.width : c.height);
            const double b = r == RotX ? 90 * s : -90 * s;
            return std::pair{d, b};
        };
        b.add3d(QStringLiteral("cubeIn-%1").arg(QLatin1String(side.word)),
                joinPresetName({t("Cube turns in"), t(side.word)}), [=](C &c) {
                    // For the right side at a width of 1920 the picture starts at RotY -90, PosX
                    // 960 and PosZ 960. Angle, shift and depth must share one ease, or the face
                    // drifts away from the edge it turns on.
                    const auto [d, a] = amounts(c);
                    c.rampIn(r, a, 0, EaseInOut);
                    c.rampIn(p, s * d, 0, EaseInOut);
                    c.rampIn(PosZ, d, 0, EaseInOut);
                });
        b.add3d(QStringLiteral("cubeOut-%1").arg(QLatin1String(side.word)),
                joinPresetName({t("Cube turns out"), t(side.word)}), [=](C &c) {
                    const auto [d, a] = amounts(c);
                    // The offsets match cubeIn but the angle is negated, so the rotation goes on
                    // in the same sense through zero.
                    c.rampOut(r, 0, -a, EaseInOut);
                    c.rampOut(p, 0, s * d, EaseInOut);
                    c.rampOut(PosZ, 0, d, EaseInOut);
                });
    }
}

void loopsAndPages(Builder &b)
{
    b.add3d(QStringLiteral("rockX"), t("Rock forward and back"), [](C &c) { c.cycle(RotX, {-15, 15}, 2.4, EaseInOut); });
    b.add3d(QStringLiteral("rockY"), t("Rock side to side"), [](C &c) { c.cycle(RotY, {-20, 20}, 2.4, EaseInOut); });
    b.add3d(QStringLiteral("float3d"), t("Float in space"), [](C &c) {
        // The lengths 3.5, 4.5 and 3 stand as 7 to 9 to 6, so the combined motion takes 18, 14 and
        // 21 rounds to line up again and does not look like a short loop.
        c.cycle(PosZ, {-80, 80}, 3.5, EaseInOut);
        c.cycle(RotY, {-10, 10}, 4.5, EaseInOut);
        c.cycle(RotX, {6, -6}, 3, EaseInOut);
    });
    b.add3d(QStringLiteral("breatheDepth"), t("Breathe in depth"), [](C &c) { c.cycle(PosZ, {0, -120}, 2.5, EaseInOut); });
    b.add3d(QStringLiteral("wave"), t("Wave"), [](C &c) {
        c.cycle(RotX, {-12, 12}, 1.6, EaseInOut);
        c.cycle(RotY, {12, -12}, 2.1, EaseInOut);
    });
    b.add3d(QStringLiteral("orbit3d"), t("Orbit"), [](C &c) {
        // The constant depth pushes the picture back for the whole turn. Going from 0 to 360 ends
        // on the view it started with.
        c.setConstant(PosZ, 300);
        c.sweep(RotY, 0, 360, EaseLinear);
    });
    b.add3d(QStringLiteral("cardReveal"), t("Card reveal"), [](C &c) {
        // Starting at 180 shows the back first; the front comes into view after the turn passes
        // 90.
        c.rampIn(RotY, 180, 0, EaseOut);
        c.rampIn(Scale, 80, 100, EaseOut);
    });
    b.add3d(QStringLiteral("coinFlip"), t("Coin flip in"), [](C &c) {
        c.rampIn(RotX, 720, 0, EaseOut);
        c.rampIn(Scale, 40, 100, EaseOut);
    });
    // Anchors the page on its left edge, at -960 for a width of 1920, and moves the position to
    // match so that it does not jump. Both page presets use the angle -180, so turning in is
    // turning out reversed.
    auto page = [](C &c) {
        c.setConstant(AnchorX, -c.width / 2);
        c.setConstant(PosX, -c.width / 2);
    };
    b.add3d(QStringLiteral("pageOut"), t("Page turns out"), [page](C &c) {
        page(c);
        c.rampOut(RotY, 0, -180, EaseInOut);
    });
    b.add3d(QStringLiteral("pageIn"), t("Page turns in"), [page](C &c) {
        page(c);
        c.rampIn(RotY, -180, 0, EaseInOut);
    });
    for (double s : {-1.0, 1.0}) {
        const QString side = s < 0 ? t("top") : t("bottom");
        // Hinges on the top edge for s = -1 and the bottom edge for s = 1. The angle is -90 * s,
        // so the top edge folds from 90 while the top door opens from -90: same hinge, opposite
        // sense.
        auto fold = [s](C &c) {
            c.setConstant(AnchorY, s * c.height / 2);
            c.setConstant(PosY, s * c.height / 2);
        };
        b.add3d(QStringLiteral("foldIn%1").arg(sign(s)), joinPresetName({t("Fold in"), side}), [s, fold](C &c) {
            fold(c);
            c.rampIn(RotX, -90 * s, 0, EaseOut);
        });
        b.add3d(QStringLiteral("foldOut%1").arg(sign(s)), joinPresetName({t("Fold out"), side}), [s, fold](C &c) {
            fold(c);
            c.rampOut(RotX, 0, -90 * s, EaseIn);
        });
    }
    for (double s : {1.0, -1.0}) {
        for (int e : {2, 5})
            b.add3d(QStringLiteral("rise3d%1-%2").arg(sign(s)).arg(e),
                    joinPresetName({t("Rise in tilted"), s > 0 ? t("bottom") : t("top"), easeStyleName(e)}),
                    [s, e](C &c) {
                        // With s = 1 the picture starts 0.6 of the height below its place, 648 at
                        // 1080, tilted by 60 degrees. sink3d leaves towards the same side but
                        // tilts to -60 * s, so the lean carries on instead of reversing.
                        c.rampIn(PosY, 0.6 * s * c.height, 0, e);
                        c.rampIn(RotX, 60 * s, 0, e);
                        c.rampIn(Opacity, 0, 100, EaseOut);
                    });
    }
    for (double s : {1.0, -1.0})
        b.add3d(QStringLiteral("sink3d%1").arg(sign(s)),
                joinPresetName({t("Sink out tilted"), s > 0 ? t("bottom") : t("top")}), [s](C &c) {
                    c.rampOut(PosY, 0, 0.6 * s * c.height, EaseIn);
                    c.rampOut(RotX, 0, -60 * s, EaseIn);
                    c.rampOut(Opacity, 100, 0, EaseIn);
                });
    for (const Direction &d : kDirections) {
        for (int e : {2, 5})
            b.add3d(QStringLiteral("lean-%1-%2").arg(QLatin1String(d.word)).arg(e),
                    joinPresetName({t("Swing in with perspective"), t(d.word), easeStyleName(e)}), [d, e](C &c) {
                        // The tilt signs differ between the axes: moving along X gives -50 * dx on
                        // RotY, moving along Y gives 50 * dy on RotX. A corner gets both pairs.
                        // leanOut negates the tilts, so the rotation continues in the same sense
                        // on the way out.
                        if (d.dx != 0) {
                            c.rampIn(PosX, d.dx * c.width, 0, e);
                            c.rampIn(RotY, -50.0 * d.dx, 0, e);
                        }
                        if (d.dy != 0) {
                            c.rampIn(PosY, d.dy * c.height, 0, e);
                            c.rampIn(RotX, 50.0 * d.dy, 0, e);
                        }
                    });
    }
    for (const Direction &d : kDirections)
        b.add3d(QStringLiteral("leanOut-%1").arg(QLatin1String(d.word)),
                joinPresetName({t("Swing out with perspective"), t(d.word)}), [d](C &c) {
                    if (d.dx != 0) {
                        c.rampOut(PosX, 0, d.dx * c.width, EaseIn);
                        c.rampOut(RotY, 0, 50.0 * d.dx, EaseIn);
                    }
                    if (d.dy != 0) {
                        c.rampOut(PosY, 0, d.dy * c.height, EaseIn);
                        c.rampOut(RotX, 0, -50.0 * d.dy, EaseIn);
                    }
                });
}

void depthMovesAndViews(Builder &b)
{
    // Differs from throughOut only in stopping at -1100 instead of -1500, and the entering presets
    // differ in the same way.
    b.add3d(QStringLiteral("zoomThroughOut"), t("Zoom through out"), [](C &c) {
        c.rampOut(PosZ, 0, -1100, EaseIn);
        c.rampOut(Opacity, 100, 0, EaseIn);
    });
    b.add3d(QStringLiteral("zoomThroughIn"), t("Zoom through in"), [](C &c) {
        c.rampIn(PosZ, -1100, 0, EaseOut);
        c.rampIn(Opacity, 0, 100, EaseOut);
    });
    b.add3d(QStringLiteral("punch3d"), t("Punch in from depth"), [](C &c) { c.rampIn(PosZ, 800, 0, EaseElastic); });
    b.add3d(QStringLiteral("dollyIn"), t("Dolly in"), [](C &c) { c.sweep(PosZ, 0, -250, EaseInOut); });
    // Begins at -250, the depth where dollyIn ends, and pulls back past the resting plane to 300.
    b.add3d(QStringLiteral("dollyOut"), t("Dolly out"), [](C &c) { c.sweep(PosZ, -250, 300, EaseInOut); });
    for (double s : {1.0, -1.0}) {
        const QString word = s > 0 ? t("clockwise") : t("anticlockwise");
        b.add3d(QStringLiteral("spiral3dIn%1").arg(sign(s)), joinPresetName({t("Spiral in from the depth"), word}),
                [s](C &c) {
                    // RotY covers a full turn and shows the front at both ends, while Rotation
                    // covers half a turn, so the picture starts upside down and rights itself on
                    // the way in.
                    c.rampIn(PosZ, 2500, 0, EaseOut);
                    c.rampIn(RotY, 360 * s, 0, EaseOut);
                    c.rampIn(Rotation, 180 * s, 0, EaseOut);
                });
        b.add3d(QStringLiteral("spiral3dOut%1").arg(sign(s)), joinPresetName({t("Spiral out into the depth"), word}),
                [s](C &c) {
                    c.rampOut(PosZ, 0, 2500, EaseIn);
                    c.rampOut(RotY, 0, 360 * s, EaseIn);
                    c.rampOut(Rotation, 0, 180 * s, EaseIn);
                });
    }
    for (double s : {-1.0, 1.0}) {
        b.add3d(QStringLiteral("swivel%1").arg(sign(s)), joinPresetName({t("Swivel in"), s < 0 ? t("left") : t("right")}),
                [s](C &c) { c.rampIn(RotY, 60 * s, 0, EaseOut); });
        b.add3d(QStringLiteral("tiltReveal%1").arg(sign(s)),
                joinPresetName({t("Tilt reveal"), s < 0 ? t("top") : t("bottom")}),
                [s](C &c) { c.rampIn(RotX, -60 * s, 0, EaseOut); });
        b.add3d(QStringLiteral("domino%1").arg(sign(s)),
                joinPresetName({t("Domino falls"), s < 0 ? t("forward") : t("backward")}), [s](C &c) {
                    // The pivot is the bottom edge for either sign; s chooses only which way the
                    // picture falls, to -90 for forward or 90 for backward.
                    c.setConstant(AnchorY, c.height / 2);
                    c.setConstant(PosY, c.height / 2);
                    c.rampOut(RotX, 0, 90 * s, EaseIn);
                });
        b.add3d(QStringLiteral("hingeDrop%1").arg(sign(s)),
                joinPresetName({t("Hinge drop"), s < 0 ? t("left") : t("right")}), [s](C &c) {
                    // Pins one upper corner: the right one, at (960, -540) in a 1920 by 1080
                    // frame, for s = 1. All four constants are needed, two anchors and the two
                    // matching positions, or the picture would hang away from its place.
                    c.setConstant(AnchorX, s * c.width / 2);
                    c.setConstant(AnchorY, -c.height / 2);
                    c.setConstant(PosX, s * c.width / 2);
                    c.setConstant(PosY, -c.height / 2);
                    c.rampIn(Rotation, -80 * s, 0, EaseBounce);
                    c.rampIn(RotX, 45, 0, EaseBounce);
                });
    }
    b.add3d(QStringLiteral("turntable"), t("Turntable"), [](C &c) { c.sweep(RotY, -30, 30, EaseInOut); });
    b.add3d(QStringLiteral("heroTilt"), t("Hero angle"), [](C &c) {
        // A fixed pose with no ramp, like the wall, floor, ceiling and angled views that follow.
        c.setConstant(RotX, 10);
        c.setConstant(RotY, -20);
    });
    for (double s : {-1.0, 1.0})
        b.add3d(QStringLiteral("wall%1").arg(sign(s)), joinPresetName({t("Side wall"), s < 0 ? t("left") : t("right")}),
                [s](C &c) {
                    // The angle opposes the side: the left wall stands at -480 in a 1920 wide
                    // frame with RotY 35, the right wall at 480 with -35.
                    c.setConstant(RotY, -35 * s);
                    c.setConstant(Scale, 60);
                    c.setConstant(PosX, 0.25 * s * c.width);
                });
    b.add3d(QStringLiteral("floor"), t("Floor"), [](C &c) {
        c.setConstant(RotX, 65);
        c.setConstant(PosY, 0.25 * c.height);
    });
    b.add3d(QStringLiteral("ceiling"), t("Ceiling"), [](C &c) {
        c.setConstant(RotX, -65);
        c.setConstant(PosY, -0.25 * c.height);
    });
    // These words contain a space and go into the id unchanged, as in view-top left, so a lookup
    // has to spell them the same way.
    const struct
    {
        const char *word;
        double rotY;
        double rotX;
    } views[] = {{"top left", 25, 15}, {"top right", -25, 15}, {"bottom left", 25, -15}, {"bottom right", -25, -15}};
    for (const auto &v : views) {
        const double y = v.rotY, x = v.rotX;
        b.add3d(QStringLiteral("view-%1").arg(QLatin1String(v.word)), joinPresetName({t("Angled view"), t(v.word)}),
                [y, x](C &c) {
                    c.setConstant(RotY, y);
                    c.setConstant(RotX, x);
                    c.setConstant(Scale, 85);
                });
    }
}

void springsAndTurns(Builder &b)
{
    b.add3d(QStringLiteral("bounce3d"), joinPresetName({t("Fly in from the depth"), t("bounce")}),
            [](C &c) { c.rampIn(PosZ, 2500, 0, EaseBounce); });
    b.add3d(QStringLiteral("elasticSpin"), joinPresetName({t("Spin in"), t("elastic")}),
            [](C &c) { c.rampIn(RotY, 180, 0, EaseElastic); });
    b.add3d(QStringLiteral("elasticFlip"), joinPresetName({t("Flip in"), t("elastic"), t("upright")}),
            [](C &c) { c.rampIn(RotX, 120, 0, EaseElastic); });
    b.add3d(QStringLiteral("pendulum3d"), t("Pendulum in depth"), [](C &c) {
        // Hangs the picture from its top edge, then swings it in depth from -90, the angle the top
        // door also starts at.
        c.setConstant(AnchorY, -c.height / 2);
        c.setConstant(PosY, -c.height / 2);
        c.rampIn(RotX, -90, 0, EaseElastic);
    });
    b.add3d(QStringLiteral("roll3d"), t("Roll in over the top"), [](C &c) {
        // A whole turn, so the picture is upright both where it enters, one frame height above,
        // and where it stops.
        c.rampIn(RotX, 360, 0, EaseOut);
        c.rampIn(PosY, -c.height, 0, EaseOut);
    });
    b.add3d(QStringLiteral("twistIn"), t("Twist in"), [](C &c) {
        c.rampIn(RotY, 180, 0, EaseOut);
        c.rampIn(Rotation, 180, 0, EaseOut);
        c.rampIn(Scale, 0, 100, EaseOut);
    });
    b.add3d(QStringLiteral("twistOut"), t("Twist out"), [](C &c) {
        // Ends at -180 where twistIn starts at 180, so the twist goes on in one sense when both
        // are used on a clip.
        c.rampOut(RotY, 0, -180, EaseIn);
        c.rampOut(Rotation, 0, -180, EaseIn);
        c.rampOut(Scale, 100, 0, EaseIn);
    });
    b.add3d(QStringLiteral("unfold3d"), t("Unfold in depth"), [](C &c) {
        c.rampIn(RotX, 90, 0, EaseOut);
        c.rampIn(Scale, 50, 100, EaseOut);
    });
    b.add3d(QStringLiteral("portal"), t("Portal"), [](C &c) {
        // A negative start brings the picture in from nearer than its resting plane, so it recedes
        // into place as it fades in.
        c.rampIn(PosZ, -600, 0, EaseOut);
        c.rampIn(Rotation, 90, 0, EaseOut);
        c.rampIn(Opacity, 0, 100, EaseOut);
    });
    for (double s : {-1.0, 1.0})
        b.add3d(QStringLiteral("swoosh%1").arg(sign(s)), joinPresetName({t("Swoosh"), s < 0 ? t("left") : t("right")}),
                [s](C &c) {
                    c.rampIn(PosX, s * c.width, 0, EaseOut);
                    // The turn has the same sign as the side it comes from, opposite to the lean
                    // presets, which use -50 * dx.
                    c.rampIn(RotY, 70 * s, 0, EaseOut);
                    c.rampIn(PosZ, 1000, 0, EaseOut);
                });
    b.add3d(QStringLiteral("spinOut3d"), t("Spin away"), [](C &c) {
        // Two whole turns, so the front would face the viewer again at the end, by which time the
        // fade has reached 0.
        c.rampOut(RotY, 0, 720, EaseIn);
        c.rampOut(PosZ, 0, 3000, EaseIn);
        c.rampOut(Opacity, 100, 0, EaseIn);
    });
}

} // namespace

// Moving a call here reorders the catalogue, and a new group has to be called from this list to
// appear in it.
void build3d(Builder &b)
{
    flipsAndDoors(b);
    depthAndTurns(b);
    loopsAndPages(b);
    depthMovesAndViews(b);
    springsAndTurns(b);
}

} // namespace editor
