/*
 * Registers the flat presets, the ones that move, scale, rotate, fade or crop a clip within the
 * frame plane. build2d runs four groups in turn, and their order, with the order of the loops
 * inside them, becomes the catalogue order because the Builder keeps insertion order. Nothing is
 * animated during that pass: a group stores an id, a name and a body, and the body runs later on a
 * PresetContext. Bodies therefore capture loop values by copy and read frame size, clip bounds and
 * ramp length from the context when they run.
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

// For display names only; ids take the raw d.word through QLatin1String, so they do not depend on
// what presetText returns.
QString dirWord(const Direction &d)
{
    return presetText(d.word);
}

// Splits on the sign of k, the same sign that multiplies the horizontal offset or the angle in the
// bodies, so the word and the movement stay in step. Zero would count as right, but callers pass
// -1 or 1.
QString lr(double k)
{
    return k < 0 ? t("left") : t("right");
}

QString degrees(double a)
{
    return QStringLiteral("%1°").arg(presetNumber(a));
}

// Lengthens the ramp to half the clip, at least 1 frame and at most two seconds. At 25 fps a span
// of 60 frames gives 30, while a span of 200 gives 100 and is cut to 50. It has to run before the
// rampIn or rampOut it is meant to stretch.
void slowRamp(C &c)
{
    c.ramp = std::min(std::max<int64_t>((c.last - c.first) / 2, 1), int64_t(2) * c.fps);
}

void entrances(Builder &b)
{
    for (const Direction &d : kDirections) {
        // The ease number is part of the id, as in slideIn-left-2, so changing a value in this
        // list renames presets as well as altering their motion.
        for (int e : {2, 6, 5}) {
            b.add2d(QStringLiteral("slideIn-%1-%2").arg(QLatin1String(d.word)).arg(e),
                    joinPresetName({t("Slide in"), dirWord(d), easeStyleName(e)}), [d, e](C &c) {
                        // A side direction has one zero component and gets one ramp; a corner has
                        // two non-zero ones and gets both, which makes the path diagonal. With dx
                        // at -1 in a 1920 wide frame, PosX runs from -1920 to 0. Skipping the zero
                        // axis leaves that parameter without pointless keys.
                        if (d.dx != 0)
                            c.rampIn(PosX, d.dx * c.width, 0, e);
                        if (d.dy != 0)
                            c.rampIn(PosY, d.dy * c.height, 0, e);
                    });
        }
    }
    for (const Direction &d : kDirections) {
        for (int e : {1, 3}) {
            b.add2d(QStringLiteral("slideOut-%1-%2").arg(QLatin1String(d.word)).arg(e),
                    joinPresetName({t("Slide out"), dirWord(d), e == 1 ? t("fast") : easeStyleName(e)}),
                    [d, e](C &c) {
                        // Mirrors slideIn: the picture starts at rest and ends one full frame size
                        // away on the side named by d.
                        if (d.dx != 0)
                            c.rampOut(PosX, 0, d.dx * c.width, e);
                        if (d.dy != 0)
                            c.rampOut(PosY, 0, d.dy * c.height, e);
                    });
        }
    }
    for (int e : {2, 5, 7, 6})
        b.add2d(QStringLiteral("popIn-%1").arg(e), joinPresetName({t("Pop in"), easeStyleName(e)}),
                [e](C &c) { c.rampIn(Scale, 0, 100, e); });
    for (int e : {2, 5})
        b.add2d(QStringLiteral("zoomDown-%1").arg(e), joinPresetName({t("Zoom down in"), easeStyleName(e)}),
                [e](C &c) {
                    c.rampIn(Scale, 300, 100, e);
                    // The fade stays on ease 2 in both variants; e shapes the scale alone.
                    c.rampIn(Opacity, 0, 100, 2);
                });
    for (int e : {1, 3})
        b.add2d(QStringLiteral("shrinkOut-%1").arg(e), joinPresetName({t("Shrink out"), easeStyleName(e)}),
                [e](C &c) { c.rampOut(Scale, 100, 0, e); });
    b.add2d(QStringLiteral("zoomUpOut"), t("Zoom up out"), [](C &c) {
        c.rampOut(Scale, 100, 300, 1);
        c.rampOut(Opacity, 100, 0, 1);
    });
    // Shared by the spinIn and spinOut loops below. The sign goes into the id through
    // presetNumber, so -180 and 180 give the distinct ids spinIn-180 and spinIn180.
    const double angles[] = {-180, 180, -360, 360, 720};
    for (double a : angles)
        b.add2d(QStringLiteral("spinIn%1").arg(presetNumber(a)), joinPresetName({t("Spin in"), degrees(a)}),
                [a](C &c) {
                    c.rampIn(Rotation, a, 0, 2);
                    c.rampIn(Scale, 0, 100, 2);
                });
    b.add2d(QStringLiteral("spinInBack"), joinPresetName({t("Spin in"), t("overshoot")}), [](C &c) {
        c.rampIn(Rotation, 360, 0, 5);
        c.rampIn(Scale, 0, 100, 5);
    });
    for (double a : angles)
        b.add2d(QStringLiteral("spinOut%1").arg(presetNumber(a)), joinPresetName({t("Spin out"), degrees(a)}),
                [a](C &c) {
                    c.rampOut(Rotation, 0, a, 1);
                    c.rampOut(Scale, 100, 0, 1);
                });
    b.add2d(QStringLiteral("fadeIn2"), t("Fade in"), [](C &c) { c.rampIn(Opacity, 0, 100, 0); });
    b.add2d(QStringLiteral("fadeOut2"), t("Fade out"), [](C &c) { c.rampOut(Opacity, 100, 0, 0); });
    b.add2d(QStringLiteral("fadeInSlow"), joinPresetName({t("Fade in"), t("slow")}), [](C &c) {
        // Must come first, because it changes the ramp length held in the context before the fade
        // is written.
        slowRamp(c);
        c.rampIn(Opacity, 0, 100, 3);
    });
    b.add2d(QStringLiteral("fadeOutSlow"), joinPresetName({t("Fade out"), t("slow")}), [](C &c) {
        slowRamp(c);
        c.rampOut(Opacity, 100, 0, 3);
    });
    b.add2d(QStringLiteral("fadeZoomIn"), t("Fade and settle in"), [](C &c) {
        c.rampIn(Opacity, 0, 100, 2);
        c.rampIn(Scale, 110, 100, 2);
    });
    b.add2d(QStringLiteral("fadeZoomOut"), t("Fade and sink out"), [](C &c) {
        c.rampOut(Opacity, 100, 0, 1);
        c.rampOut(Scale, 100, 90, 1);
    });
    // Same split by axis as slideIn, but the offset is 8 percent of the frame: 153.6 across and
    // 86.4 down at 1920 by 1080. The picture drifts into place instead of crossing the frame.
    for (const Direction &d : kDirections)
        b.add2d(QStringLiteral("fadeSlide-%1").arg(QLatin1String(d.word)),
                joinPresetName({t("Fade and drift in"), dirWord(d)}), [d](C &c) {
                    c.rampIn(Opacity, 0, 100, 2);
                    if (d.dx != 0)
                        c.rampIn(PosX, 0.08 * d.dx * c.width, 0, 2);
                    if (d.dy != 0)
                        c.rampIn(PosY, 0.08 * d.dy * c.height, 0, 2);
                });
    // Negative PosY is up, so the drops start one frame height above the resting place and
    // riseBack starts one below it.
    b.add2d(QStringLiteral("dropBounce"), joinPresetName({t("Drop in"), t("bounce")}),
            [](C &c) { c.rampIn(PosY, -c.height, 0, 6); });
    b.add2d(QStringLiteral("dropElastic"), joinPresetName({t("Drop in"), t("elastic")}),
            [](C &c) { c.rampIn(PosY, -c.height, 0, 7); });
    b.add2d(QStringLiteral("riseBack"), joinPresetName({t("Rise in"), t("overshoot")}),
            [](C &c) { c.rampIn(PosY, c.height, 0, 5); });
    b.add2d(QStringLiteral("launchOut"), t("Launch out"), [](C &c) { c.rampOut(PosY, 0, -1.2 * c.height, 1); });
}

void repeating(Builder &b)
{
    b.add2d(QStringLiteral("pulseSlow"), joinPresetName({t("Pulse"), t("slow")}),
            [](C &c) { c.cycle(Scale, {100, 108}, 2, 3); });
    b.add2d(QStringLiteral("pulseFast"), joinPresetName({t("Pulse"), t("fast")}),
            [](C &c) { c.cycle(Scale, {100, 106}, 0.6, 3); });
    b.add2d(QStringLiteral("heartbeat"), t("Heartbeat"),
            [](C &c) { c.cycle(Scale, {100, 112, 100, 108, 100, 100}, 1.2, 2); });
    b.add2d(QStringLiteral("shakeLight"), joinPresetName({t("Shake"), t("light")}), [](C &c) {
        // The two axes use different lengths, 0.4 and 0.45, a ratio of 8 to 9. They line up again
        // after nine rounds of X and eight of Y, which hides the repetition that equal lengths
        // would show.
        c.cycle(PosX, {0, 6, -5, 4, -6, 3}, 0.4, 0);
        c.cycle(PosY, {0, -4, 5, -3, 4, -2}, 0.45, 0);
    });
    b.add2d(QStringLiteral("shakeHard"), joinPresetName({t("Shake"), t("hard")}), [](C &c) {
        // The enlargement covers the shaking. A picture filling a 1920 by 1080 frame gains 57.6 on
        // the left and right and 32.4 at top and bottom, more than the largest offsets of 22 and
        // 18, so no frame edge is uncovered. Larger offsets need a larger scale.
        c.setConstant(Scale, 106);
        c.cycle(PosX, {0, 22, -18, 15, -20, 12}, 0.3, 0);
        c.cycle(PosY, {0, -15, 18, -12, 16, -9}, 0.33, 0);
    });
    b.add2d(QStringLiteral("wobble"), t("Wobble"), [](C &c) { c.cycle(Rotation, {-4, 4}, 0.8, 3); });
    b.add2d(QStringLiteral("swing"), t("Swing"), [](C &c) {
        // Anchor and position both move up by half the frame height, 540 at 1080, which cancels
        // out: the picture stays where it was but rotates about its top edge. Changing one without
        // the other would shift the picture.
        c.setConstant(AnchorY, -0.5 * c.height);
        c.setConstant(PosY, -0.5 * c.height);
        c.cycle(Rotation, {-8, 8}, 2, 3);
    });
    b.add2d(QStringLiteral("float"), t("Float"), [](C &c) { c.cycle(PosY, {-12, 12}, 3, 3); });
    b.add2d(QStringLiteral("breathe"), t("Breathe"), [](C &c) { c.cycle(Opacity, {100, 70}, 2.5, 3); });
    b.add2d(QStringLiteral("flash"), t("Flash"), [](C &c) { c.cycle(Opacity, {100, 15}, 0.5, 4); });
    b.add2d(QStringLiteral("tick"), t("Clock tick"), [](C &c) {
        // Twelve positions 30 degrees apart, from 0 to 330, like the hour marks of a dial.
        QList<double> values;
        for (int i = 0; i < 12; ++i)
            values.append(i * 30.0);
        c.cycle(Rotation, values, 12, 5);
    });
    b.add2d(QStringLiteral("orbit"), t("Small orbit"), [](C &c) {
        // The lists are a quarter round apart, so the picture visits (0, -20), (20, 0), (0, 20)
        // and (-20, 0) in turn. Both need the same number of values and the same length, or the
        // path stops being a loop.
        c.cycle(PosX, {0, 20, 0, -20}, 3, 3);
        c.cycle(PosY, {-20, 0, 20, 0}, 3, 3);
    });
}

void framing(Builder &b)
{
    // Entries 4 to 7 of kDirections are the corners, 0 to 3 the sides; the loops here depend on
    // that order.
    for (int i = 4; i < 8; ++i) {
        const Direction d = kDirections[i];
        for (int flag : {1, 0}) {
            b.add(QStringLiteral("kenBurns-%1-%2").arg(QLatin1String(d.word)).arg(flag), 1,
                  joinPresetName({t("Ken Burns"), dirWord(d), flag == 1 ? t("closer") : t("further")}),
                  [d, flag](C &c) {
                      // The offset is opposite to the named corner, which brings that corner
                      // towards the middle. At scale 125 a frame-filling picture overhangs by 12.5
                      // percent per side and the shift is 8 percent, 153.6 of 240 at a width of
                      // 1920, so the frame stays covered. Scale and position share one ease so
                      // that the overhang grows along with the shift; flag 0 plays the move
                      // backwards.
                      const double x = -0.08 * d.dx * c.width;
                      const double y = -0.08 * d.dy * c.height;
                      c.sweep(Scale, flag ? 105 : 125, flag ? 125 : 105, 3);
                      c.sweep(PosX, flag ? 0 : x, flag ? x : 0, 3);
                      c.sweep(PosY, flag ? 0 : y, flag ? y : 0, 3);
                  },
                  false);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const Direction d = kDirections[i];
        b.add2d(QStringLiteral("drift-%1").arg(QLatin1String(d.word)), joinPresetName({t("Drift"), dirWord(d)}),
                [d](C &c) {
                    // Scale 110 leaves 5 percent spare on each side and the sweep uses 4 percent
                    // each way: 76.8 of 96 at a width of 1920. The travel must stay below the
                    // spare part.
                    c.setConstant(Scale, 110);
                    if (d.dx != 0)
                        c.sweep(PosX, -0.04 * d.dx * c.width, 0.04 * d.dx * c.width, 0);
                    if (d.dy != 0)
                        c.sweep(PosY, -0.04 * d.dy * c.height, 0.04 * d.dy * c.height, 0);
                });
    }
    // Indexed in step with the first four directions, and holds the side opposite to each. For
    // left, CropRight falls from 100 to 0, so the picture appears from its left edge onwards;
    // wipeOut raises the same crop again.
    const int wipeCrop[4] = {CropRight, CropLeft, CropBottom, CropTop};
    for (int i = 0; i < 4; ++i) {
        const int p = wipeCrop[i];
        b.add2d(QStringLiteral("wipeIn-%1").arg(QLatin1String(kDirections[i].word)),
                joinPresetName({t("Wipe in"), dirWord(kDirections[i])}), [p](C &c) { c.rampIn(p, 100, 0, 3); });
    }
    for (int i = 0; i < 4; ++i) {
        const int p = wipeCrop[i];
        b.add2d(QStringLiteral("wipeOut-%1").arg(QLatin1String(kDirections[i].word)),
                joinPresetName({t("Wipe out"), dirWord(kDirections[i])}), [p](C &c) { c.rampOut(p, 0, 100, 3); });
    }
    b.add2d(QStringLiteral("revealH"), joinPresetName({t("Open from the middle"), t("sideways")}), [](C &c) {
        // Two crops of 50 percent meet in the middle and leave nothing visible. Opening both at
        // the same rate keeps the gap centred, and the close presets run the same pair the other
        // way.
        c.rampIn(CropLeft, 50, 0, 2);
        c.rampIn(CropRight, 50, 0, 2);
    });
    b.add2d(QStringLiteral("revealV"), joinPresetName({t("Open from the middle"), t("upright")}), [](C &c) {
        c.rampIn(CropTop, 50, 0, 2);
        c.rampIn(CropBottom, 50, 0, 2);
    });
    b.add2d(QStringLiteral("closeH"), joinPresetName({t("Close to the middle"), t("sideways")}), [](C &c) {
        c.rampOut(CropLeft, 0, 50, 1);
        c.rampOut(CropRight, 0, 50, 1);
    });
    b.add2d(QStringLiteral("closeV"), joinPresetName({t("Close to the middle"), t("upright")}), [](C &c) {
        c.rampOut(CropTop, 0, 50, 1);
        c.rampOut(CropBottom, 0, 50, 1);
    });
    for (int i = 4; i < 8; ++i) {
        const Direction d = kDirections[i];
        for (int flag : {0, 1}) {
            b.add2d(QStringLiteral("pip-%1-%2").arg(QLatin1String(d.word)).arg(flag),
                    joinPresetName({t("Picture in picture"), dirWord(d), flag ? t("sliding in") : QString()}),
                    [d, flag](C &c) {
                        // At 33 percent the picture reaches 16.5 percent of the frame either side
                        // of its centre. Centred at 30 percent across, its outer edge lies at
                        // 46.5, leaving 3.5 percent to the frame edge; 29 percent down leaves 4.5.
                        c.setConstant(Scale, 33);
                        c.setConstant(PosY, 0.29 * d.dy * c.height);
                        const double x = 0.3 * d.dx * c.width;
                        // The sliding variant starts at 75 percent, where the inner edge is at
                        // 58.5 percent and so beyond the frame edge at 50.
                        if (flag)
                            c.rampIn(PosX, 0.75 * d.dx * c.width, x, 5);
                        else
                            c.setConstant(PosX, x);
                    });
        }
    }
    for (int i = 0; i < 4; ++i) {
        const Direction d = kDirections[i];
        b.add2d(QStringLiteral("half-%1").arg(QLatin1String(d.word)), joinPresetName({t("Split screen"), dirWord(d)}),
                [d](C &c) {
                    if (d.dx != 0) {
                        // Cropping 25 percent from two opposite sides keeps the middle half, and a
                        // shift of a quarter frame puts it exactly on one half. In a 1920 wide
                        // frame the strip is 960 wide and moves by 480.
                        c.setConstant(CropLeft, 25);
                        c.setConstant(CropRight, 25);
                        c.setConstant(PosX, 0.25 * d.dx * c.width);
                    } else {
                        c.setConstant(CropTop, 25);
                        c.setConstant(CropBottom, 25);
                        c.setConstant(PosY, 0.25 * d.dy * c.height);
                    }
                });
    }
    // The words reach t through a variable, so the macro marks the literals for Qt's translation
    // tools, which collect literal text.
    const char *thirds[3] = {QT_TRANSLATE_NOOP("editor::Presets", "left third"),
                             QT_TRANSLATE_NOOP("editor::Presets", "middle third"),
                             QT_TRANSLATE_NOOP("editor::Presets", "right third")};
    // k is both the shift and, plus one, the index into thirds. The crops leave a strip of one
    // third, 640 at a width of 1920, placed at -640, 0 or 640.
    for (int k = -1; k <= 1; ++k)
        b.add2d(QStringLiteral("third-%1").arg(k), joinPresetName({t("Split screen"), t(thirds[k + 1])}), [k](C &c) {
            c.setConstant(CropLeft, 100.0 / 3);
            c.setConstant(CropRight, 100.0 / 3);
            c.setConstant(PosX, k * c.width / 3);
        });
}

void accents(Builder &b)
{
    for (double k : {-1.0, 1.0})
        b.add2d(QStringLiteral("whip%1").arg(presetNumber(k)), joinPresetName({t("Whip in"), lr(k)}), [k](C &c) {
            // Halves the ramp in the context before writing keys. The floor of 1 matters for a
            // ramp of 1, which integer division would turn into 0.
            c.ramp = std::max<int64_t>(c.ramp / 2, 1);
            c.rampIn(PosX, 1.2 * k * c.width, 0, 2);
        });
    b.add2d(QStringLiteral("punch"), t("Zoom punch"), [](C &c) {
        c.ramp = std::max<int64_t>(c.ramp / 2, 2);
        c.rampIn(Scale, 118, 100, 2);
    });
    b.add2d(QStringLiteral("slam"), t("Slam"), [](C &c) {
        c.ramp = std::max<int64_t>(c.ramp / 2, 2);
        c.rampIn(Scale, 220, 100, 1);
        c.rampIn(Opacity, 0, 100, 0);
    });
    for (double k : {-1.0, 1.0}) {
        b.add2d(QStringLiteral("pendulum%1").arg(presetNumber(k)), joinPresetName({t("Pendulum in"), lr(k)}),
                [k](C &c) {
                    c.setConstant(AnchorY, -0.5 * c.height);
                    c.setConstant(PosY, -0.5 * c.height);
                    c.rampIn(Rotation, 45 * k, 0, 7);
                });
        // Offset and angle share the sign of k, so the picture turns the way a wheel would roll:
        // from the left it moves right while the angle climbs from -360 to 0.
        b.add2d(QStringLiteral("rollIn%1").arg(presetNumber(k)), joinPresetName({t("Roll in"), lr(k)}), [k](C &c) {
            c.rampIn(PosX, k * c.width, 0, 2);
            c.rampIn(Rotation, 360 * k, 0, 2);
        });
        b.add2d(QStringLiteral("rollOut%1").arg(presetNumber(k)), joinPresetName({t("Roll out"), lr(k)}), [k](C &c) {
            c.rampOut(PosX, 0, k * c.width, 1);
            c.rampOut(Rotation, 0, 360 * k, 1);
        });
    }
    b.add2d(QStringLiteral("unfold"), t("Unfold"), [](C &c) {
        c.rampIn(CropTop, 50, 0, 2);
        c.rampIn(CropBottom, 50, 0, 2);
        c.rampIn(Scale, 90, 100, 2);
    });
    for (int i = 4; i < 8; ++i) {
        const Direction d = kDirections[i];
        b.add2d(QStringLiteral("cornerSwing-%1").arg(QLatin1String(d.word)),
                joinPresetName({t("Swing in from the corner"), dirWord(d)}), [d](C &c) {
                    // Anchor and position take the same corner offset, so the picture rests in its
                    // normal place and pivots on that corner. The product of dx and dy sets the
                    // turn: 90 for top left, where both are -1, and -90 for top right.
                    c.setConstant(AnchorX, 0.5 * d.dx * c.width);
                    c.setConstant(AnchorY, 0.5 * d.dy * c.height);
                    c.setConstant(PosX, 0.5 * d.dx * c.width);
                    c.setConstant(PosY, 0.5 * d.dy * c.height);
                    c.rampIn(Rotation, 90.0 * d.dx * d.dy, 0, 5);
                });
    }
    b.add2d(QStringLiteral("flicker"), t("Flicker in"), [](C &c) {
        // Spreads six keys over the ramp: a ramp of 12 gives a step of 2 and keys at offsets 0, 2,
        // 4, 6, 8 and 10. The last value is 100, so the picture stays fully visible afterwards. On
        // a very short clip the step of 1 can run past the end, where the context's bounds on keys
        // apply.
        const int64_t step = std::max<int64_t>(c.ramp / 6, 1);
        const double values[6] = {0, 80, 10, 100, 30, 100};
        QList<C::Key> keys;
        for (int i = 0; i < 6; ++i)
            keys.append({c.first + i * step, values[i], 4});
        c.replaceKeys(Opacity, keys);
    });
    for (double k : {1.0, -1.0})
        b.add2d(QStringLiteral("spiral%1").arg(presetNumber(k)),
                joinPresetName({t("Spiral in"), k > 0 ? t("clockwise") : t("anticlockwise")}), [k](C &c) {
                    c.rampIn(Rotation, -540 * k, 0, 2);
                    c.rampIn(Scale, 0, 100, 2);
                    c.rampIn(PosX, 0.3 * k * c.width, 0, 2);
                });
    for (double k : {-1.0, 1.0})
        b.add2d(QStringLiteral("fallOut%1").arg(presetNumber(k)), joinPresetName({t("Fall out"), lr(k)}), [k](C &c) {
            c.rampOut(PosY, 0, 1.2 * c.height, 1);
            c.rampOut(Rotation, 0, 35 * k, 1);
        });
    b.add2d(QStringLiteral("popOut"), t("Pop out"), [](C &c) {
        // Starts one ramp before the end, but not before the clip does. With last at 100 and a
        // ramp of 12 the keys fall on 88, 92 and 100: rest, swell to 120 a third of the way in,
        // then vanish. If fewer than 3 frames remain, the first two keys share a frame.
        const int64_t s = std::max(c.first, c.last - c.ramp);
        c.replaceKeys(Scale, {{s, 100, 2}, {s + (c.last - s) / 3, 120, 1}, {c.last, 0, 0}});
    });
}

} // namespace

// Moving a call moves a whole block of the catalogue.
void build2d(Builder &b)
{
    entrances(b);
    repeating(b);
    framing(b);
    accents(b);
}

} // namespace editor
