/*
 * Fills the preset Builder with the animated presets of category 8 and the camera moves of
 * category 9. Each preset is an id, a translated name and a body, a lambda that takes its sizes,
 * frame range and frame rate from the PresetContext it is given and sets constants, ramps, cycles,
 * sweeps, masks or keys on it. Bodies capture plain values only, so nothing in them depends on
 * locals of the functions that register them. Presets in 3D take a detour through add3dIn, which
 * marks the animation before the body runs. Many bodies enlarge the picture first, so that moving
 * or turning it does not uncover the frame edge.
 */
#include "editor/presets/presetbuilder.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

using C = PresetContext;

// The tables below hold source text in QT_TRANSLATE_NOOP, which leaves the literal unchanged, so
// such text must still pass through here when a name is built.
QString t(const char *text)
{
    return presetText(text);
}

constexpr int kAnimate = 8;
constexpr int kCamera = 9;

// Category 8 and 9 keep their own numbers for their 3D members.
void add3dIn(Builder &b, int category, const QString &id, const QString &name, Builder::Body body)
{
    // The body is moved into a wrapper that sets is3d first, so a body may use RotX, RotY or PosZ
    // without setting the flag itself.
    b.add(id, category, name,
          [body = std::move(body)](C &c) {
              c.anim.is3d = true;
              body(c);
          },
          false);
}

// Registers presets that share a leading word in category 8. It keeps only a reference to the
// Builder, so it must not outlive it; the bodies do not refer to the Group, which can therefore be
// a short-lived local.
struct Group
{
    Builder &b;
    QString word;

    void add(const char *id, const char *item, Builder::Body body)
    {
        b.add(QLatin1String(id), kAnimate, joinPresetName({word, t(item)}), std::move(body), false);
    }
    // The group's word is not added here: wholeName has to contain it already, as in "Logo · 3D
    // flip in".
    void add3d(const char *id, const char *wholeName, Builder::Body body)
    {
        add3dIn(b, kAnimate, QLatin1String(id), t(wholeName), std::move(body));
    }
};

// Mask points are measured from the picture's centre, so a 1920 by 1080 picture gives corners at
// -960, -540 and 960, 540.
QList<QPointF> whole(const C &c)
{
    return rectPoints(-c.pictureWidth / 2, -c.pictureHeight / 2, c.pictureWidth / 2, c.pictureHeight / 2);
}

void movementAndZoom(Builder &b)
{
    Group g{b, t("Movement")};
    g.add("an-float", "Float", [](C &c) {
        // At 104 percent a picture that fills the frame has 2 percent to spare on each side,
        // enough for a drift of 1.2 percent of the height. Raise the scale along with the
        // distance.
        c.setConstant(Scale, 104);
        c.cycle(PosY, {-0.012 * c.height, 0.012 * c.height}, 3, EaseInOut);
    });
    g.add("an-sway", "Sway", [](C &c) {
        c.setConstant(Scale, 106);
        c.cycle(PosX, {-0.015 * c.width, 0.015 * c.width}, 4, EaseInOut);
        c.cycle(Rotation, {-1.2, 1.2}, 4, EaseInOut);
    });
    g.add("an-orbit", "Orbit", [](C &c) {
        c.setConstant(Scale, 108);
        // PosX and PosY run a quarter turn apart: the pairs are top, right, bottom, left. Both
        // lists need four values and the same period, or the path stops being a loop around the
        // centre.
        c.cycle(PosX, {0, 0.02 * c.width, 0, -0.02 * c.width}, 6, EaseInOut);
        c.cycle(PosY, {-0.02 * c.height, 0, 0.02 * c.height, 0}, 6, EaseInOut);
    });
    g.add("an-shake", "Camera shake", [](C &c) {
        c.setConstant(Scale, 106);
        // The periods differ on purpose of the path: 0.5 and 0.45 meet again only after 4.5, nine
        // turns of one and ten of the other, before any rounding to frames. Equal periods would
        // make the shake visibly repeat.
        c.cycle(PosX, {0, 0.006 * c.width, -0.004 * c.width, 0.003 * c.width, -0.006 * c.width}, 0.5, EaseLinear);
        c.cycle(PosY, {0, -0.005 * c.height, 0.006 * c.height, -0.003 * c.height}, 0.45, EaseLinear);
    });
    g.add("an-rise", "Rise and settle", [](C &c) {
        c.rampIn(PosY, 0.12 * c.height, 0, EaseBack);
        c.rampIn(Opacity, 0, 100, EaseOut);
    });
    g.add("an-slideAcross", "Slide across", [](C &c) {
        // At 60 percent the picture reaches 0.3 of the width from its centre. With the centre at
        // 0.85 its nearer edge is at 0.55, past the frame edge at 0.5, so it starts and ends out
        // of sight.
        c.setConstant(Scale, 60);
        c.sweep(PosX, -0.85 * c.width, 0.85 * c.width, EaseLinear);
    });

    Group z{b, t("Zoom")};
    z.add("an-punch", "Punch in", [](C &c) {
        // The ramp length is in frames and has to be set before the rampIn it is meant for. The
        // division is on whole numbers: 30 fps gives 7 frames, and 3 fps would give 0 without the
        // lower bound of 1.
        c.ramp = std::max(c.fps / 4, 1);
        c.rampIn(Scale, 100, 125, EaseOut);
    });
    z.add("an-crash", "Crash zoom out", [](C &c) {
        c.ramp = std::max(c.fps / 3, 1);
        c.rampIn(Scale, 180, 100, EaseOut);
    });
    z.add("an-pulse", "Pulse", [](C &c) { c.cycle(Scale, {100, 106}, 1, EaseInOut); });
    // Two beats, the second weaker, then a rest: the repeated 100 at the end holds the size still
    // before the next round.
    z.add("an-heartbeat", "Heartbeat", [](C &c) { c.cycle(Scale, {100, 108, 100, 104, 100, 100}, 1.2, EaseOut); });
    z.add("an-inOut", "In and back out", [](C &c) {
        // The turning point is the middle frame, rounded to a whole number: a clip from 0 to 99
        // peaks at frame 49.
        c.replaceKeys(Scale, {{c.first, 100, EaseInOut}, {(c.first + c.last) / 2, 130, EaseInOut}, {c.last, 100, 0}});
        // Hand-written keys leave the parameter's plain value to be set separately. Each
        // replaceKeys call here is followed by a line that sets it to the resting value.
        c.param(Scale).value = 100;
    });
    z.add("an-zoomBlurIn", "Zoom in from far", [](C &c) {
        c.rampIn(Scale, 10, 100, EaseOut);
        c.rampIn(Opacity, 0, 100, EaseOut);
    });
    z.add("an-zoomOutAway", "Zoom away at the end", [](C &c) {
        c.rampOut(Scale, 100, 10, EaseIn);
        c.rampOut(Opacity, 100, 0, EaseIn);
    });
}

void rotationPipAndLogo(Builder &b)
{
    Group r{b, t("Rotation")};
    r.add("an-tiltIn", "Tilt in", [](C &c) {
        c.rampIn(Rotation, -15, 0, EaseBack);
        c.rampIn(Scale, 80, 100, EaseOut);
    });
    r.add("an-spinIn", "Spin in", [](C &c) {
        c.rampIn(Rotation, -360, 0, EaseOut);
        c.rampIn(Scale, 0, 100, EaseOut);
    });
    r.add("an-spinOut", "Spin out", [](C &c) {
        c.rampOut(Rotation, 0, 360, EaseIn);
        c.rampOut(Scale, 100, 0, EaseIn);
    });
    r.add("an-wobble", "Wobble", [](C &c) {
        c.setConstant(Scale, 106);
        c.cycle(Rotation, {-3, 3}, 1.6, EaseInOut);
    });
    r.add("an-slowTurn", "Slow turn", [](C &c) {
        // A 16:9 picture turned by 4 degrees needs cos 4° + 16/9 · sin 4°, about 1.12, to keep
        // covering the frame. A wider turn needs a larger scale.
        c.setConstant(Scale, 112);
        c.sweep(Rotation, -4, 4, EaseInOut);
    });
    r.add("an-pendulum", "Pendulum", [](C &c) {
        // Anchor and position both move up by half the frame height, which puts the pivot at the
        // middle of the top edge. Change them together, since one alone would shift the picture
        // instead of hanging it there.
        c.setConstant(AnchorY, -c.height / 2);
        c.setConstant(PosY, -c.height / 2);
        c.setConstant(Scale, 60);
        c.cycle(Rotation, {-12, 12}, 2, EaseInOut);
    });

    Group p{b, t("Picture in picture")};
    p.add("an-pipPop", "pop in", [](C &c) {
        // At 33 percent the picture reaches 0.165 from its centre, so its outer edge lies at 0.465
        // of the width and 0.455 of the height, inside the frame edge at 0.5.
        c.setConstant(PosX, 0.3 * c.width);
        c.setConstant(PosY, -0.29 * c.height);
        c.rampIn(Scale, 0, 33, EaseBack);
    });
    p.add("an-pipGrow", "grows to full screen", [](C &c) {
        // Size and position share one ease and so stay in step: the outer edge goes from 0.3 +
        // 0.165 = 0.465 of the width to 0.5 and does not cross the frame edge on the way.
        c.sweep(Scale, 33, 100, EaseInOut);
        c.sweep(PosX, 0.3 * c.width, 0, EaseInOut);
        c.sweep(PosY, -0.29 * c.height, 0, EaseInOut);
    });
    p.add("an-pipShrink", "shrinks into the corner", [](C &c) {
        c.rampIn(Scale, 100, 33, EaseInOut);
        c.rampIn(PosX, 0, 0.3 * c.width, EaseInOut);
        c.rampIn(PosY, 0, 0.29 * c.height, EaseInOut);
    });
    p.add("an-pipHop", "hops between corners", [](C &c) {
        c.setConstant(Scale, 30);
        // The two lists are read as pairs: top right, bottom right, bottom left, top left. They
        // need the same length, period and ease, or the picture would cut across instead of
        // hopping along the sides.
        c.cycle(PosX, {0.3 * c.width, 0.3 * c.width, -0.3 * c.width, -0.3 * c.width}, 8, EaseBack);
        c.cycle(PosY, {-0.29 * c.height, 0.29 * c.height, 0.29 * c.height, -0.29 * c.height}, 8, EaseBack);
    });
    p.add("an-pipFloat", "floating, turned", [](C &c) {
        c.setConstant(Scale, 38);
        c.setConstant(PosX, 0.26 * c.width);
        c.setConstant(Rotation, -4);
        c.cycle(PosY, {-0.02 * c.height, 0.02 * c.height}, 3, EaseInOut);
    });
    p.add3d("an-pipCard", QT_TRANSLATE_NOOP("editor::Presets", "Picture in picture · 3D card turning in"), [](C &c) {
        c.setConstant(Scale, 40);
        c.setConstant(PosX, 0.26 * c.width);
        // At -90 degrees the card is edge-on and cannot be seen, so it needs no fade; it comes to
        // rest still turned by 18 degrees.
        c.rampIn(RotY, -90, -18, EaseOut);
    });

    Group l{b, t("Logo")};
    l.add("an-logoPop", "pop", [](C &c) {
        c.rampIn(Scale, 0, 100, EaseElastic);
        c.rampIn(Opacity, 0, 100, EaseOut);
    });
    l.add("an-logoDrop", "drop and bounce", [](C &c) { c.rampIn(PosY, -0.7 * c.height, 0, EaseBounce); });
    l.add("an-logoSpin", "spin in", [](C &c) {
        c.rampIn(Rotation, 270, 0, EaseBack);
        c.rampIn(Scale, 20, 100, EaseBack);
        c.rampIn(Opacity, 0, 100, EaseLinear);
    });
    l.add("an-logoBug", "corner bug", [](C &c) {
        c.setConstant(Scale, 16);
        c.setConstant(PosX, 0.4 * c.width);
        c.setConstant(PosY, -0.39 * c.height);
        // Half a second in whole frames, at least one. At 30 fps this is 15, so a clip from 0 to
        // 99 holds an opacity of 85 from frame 15 to 84.
        const int64_t g = std::max(c.fps / 2, 1);
        // Sorted by frame, so a clip shorter than two fades keeps a valid list.
        c.replaceKeys(Opacity, {{c.first, 0, EaseOut},
                                {std::min(c.first + g, c.last), 85, EaseLinear},
                                {std::max(c.first, c.last - g), 85, EaseIn},
                                {c.last, 0, EaseLinear}});
        c.param(Opacity).value = 85;
    });
    l.add("an-logoPulse", "breathing", [](C &c) {
        c.cycle(Scale, {100, 104}, 2, EaseInOut);
        c.cycle(Opacity, {100, 88}, 2, EaseInOut);
    });
    l.add("an-logoSlide", "slide in and out", [](C &c) {
        c.rampIn(PosX, -0.7 * c.width, 0, EaseOut);
        c.rampOut(PosX, 0, 0.7 * c.width, EaseIn);
    });
    l.add3d("an-logoFlip", QT_TRANSLATE_NOOP("editor::Presets", "Logo · 3D flip in"), [](C &c) {
        c.rampIn(RotY, -90, 0, EaseBack);
        c.rampIn(Opacity, 0, 100, EaseOut);
    });
    l.add("an-logoReveal", "wipe reveal", [](C &c) {
        const double a = c.pictureWidth / 2, h = c.pictureHeight / 2;
        // Both shapes list their corners in the same order and share the left edge, so only the
        // right edge travels.
        c.maskRamp(rectPoints(-a, -h, 1 - a, h), rectPoints(-a, -h, a, h), false, false, EaseInOut);
    });
}

void masksSplitsAndParallax(Builder &b)
{
    Group m{b, t("Mask reveal")};
    m.add("an-maskCircle", "circle opening", [](C &c) {
        // A circle that covers the whole picture must reach its corners, so its radius is half the
        // diagonal: about 1101 for 1920 by 1080. Half the width would leave the corners hidden.
        const double d = std::hypot(c.pictureWidth, c.pictureHeight);
        c.maskRamp(ellipsePoints(1, 1, 24), ellipsePoints(d / 2, d / 2, 24), false, true, EaseInOut);
    });
    m.add("an-maskCircleOut", "circle closing at the end", [](C &c) {
        const double d = std::hypot(c.pictureWidth, c.pictureHeight);
        // The shapes are swapped against the opening circle, and the third argument is true only
        // in this call, the one that plays at the end. The fourth is true just for the ellipse
        // shapes.
        c.maskRamp(ellipsePoints(d / 2, d / 2, 24), ellipsePoints(1, 1, 24), true, true, EaseInOut);
    });
    m.add("an-maskBox", "box from the middle",
          [](C &c) { c.maskRamp(rectPoints(-1, -1, 1, 1), whole(c), false, false, EaseInOut); });
    // The start shape: a strip one pixel wide along one edge of the picture.
    using Strip = QList<QPointF> (*)(double a, double h);
    const struct
    {
        const char *id;
        const char *item;
        Strip strip;
    } wipes[] = {{"an-maskWipeL", QT_TRANSLATE_NOOP("editor::Presets", "from the left"),
                  [](double a, double h) { return rectPoints(-a, -h, 1 - a, h); }},
                 {"an-maskWipeR", QT_TRANSLATE_NOOP("editor::Presets", "from the right"),
                  [](double a, double h) { return rectPoints(a - 1, -h, a, h); }},
                 {"an-maskWipeT", QT_TRANSLATE_NOOP("editor::Presets", "from the top"),
                  [](double a, double h) { return rectPoints(-a, -h, a, 1 - h); }},
                 {"an-maskWipeB", QT_TRANSLATE_NOOP("editor::Presets", "from the bottom"),
                  [](double a, double h) { return rectPoints(-a, h - 1, a, h); }}};
    for (const auto &w : wipes) {
        // The pointer is copied because the body is kept by the Builder, while w and the table end
        // with this function. The strip functions capture nothing, which is what lets them be
        // plain function pointers.
        const Strip strip = w.strip;
        m.add(w.id, w.item, [strip](C &c) {
            const double a = c.pictureWidth / 2, h = c.pictureHeight / 2;
            c.maskRamp(strip(a, h), rectPoints(-a, -h, a, h), false, false, EaseInOut);
        });
    }
    m.add("an-maskDiagonal", "diagonal", [](C &c) {
        const double a = c.pictureWidth / 2, h = c.pictureHeight / 2;
        // A triangle grows from the top left corner. Its final legs are twice the picture's width
        // and height, so the slanted side passes exactly through the bottom right corner: the
        // midpoint of (3a, -h) and (-a, 3h) is (a, h). Shorter legs would leave that corner cut
        // off.
        c.maskRamp({{-a, -h}, {1 - a, -h}, {-a, 1 - h}}, {{-a, -h}, {3 * a, -h}, {-a, 3 * h}}, false, false, EaseInOut);
    });
    m.add("an-maskBlinds", "slit opening", [](C &c) {
        c.maskRamp(rectPoints(-c.pictureWidth / 2, -1, c.pictureWidth / 2, 1), whole(c), false, false, EaseOut);
    });

    const QString split = t("Split screen animated");
    const struct
    {
        const char *item;
        int cropA, cropB, axis;
        double s;
    } halves[] = {{QT_TRANSLATE_NOOP("editor::Presets", "left half sliding in"), CropLeft, CropRight, PosX, -1},
                  {QT_TRANSLATE_NOOP("editor::Presets", "right half sliding in"), CropLeft, CropRight, PosX, 1},
                  {QT_TRANSLATE_NOOP("editor::Presets", "top half sliding in"), CropTop, CropBottom, PosY, -1},
                  {QT_TRANSLATE_NOOP("editor::Presets", "bottom half sliding in"), CropTop, CropBottom, PosY, 1}};
    for (const auto &h : halves) {
        const int a = h.cropA, bb = h.cropB, axis = h.axis;
        const double s = h.s;
        // The id is built from the untranslated text, so it is the same in every language, but
        // editing the English wording changes the id too.
        b.add(QStringLiteral("an-split-%1").arg(QLatin1String(h.item)), kAnimate, joinPresetName({split, t(h.item)}),
              [a, bb, axis, s](C &c) {
                  // Cropping 25 percent from two opposite sides leaves the middle half of the
                  // picture. Centred at 0.25 of the frame it fills one half exactly; at 0.75 it
                  // spans 0.5 to 1 and is just out of view. For a width of 1920 the right half
                  // moves from 1440 to 480.
                  c.setConstant(a, 25);
                  c.setConstant(bb, 25);
                  const double x = s * (axis == PosX ? c.width : c.height);
                  c.rampIn(axis, 0.75 * x, 0.25 * x, EaseOut);
              },
              false);
    }
    const struct
    {
        const char *item;
        int sx, sy, index;
    } quarters[] = {{QT_TRANSLATE_NOOP("editor::Presets", "top left quarter"), -1, -1, 0},
                    {QT_TRANSLATE_NOOP("editor::Presets", "top right quarter"), 1, -1, 1},
                    {QT_TRANSLATE_NOOP("editor::Presets", "bottom left quarter"), -1, 1, 2},
                    {QT_TRANSLATE_NOOP("editor::Presets", "bottom right quarter"), 1, 1, 3}};
    for (const auto &q : quarters) {
        const int sx = q.sx, sy = q.sy, index = q.index;
        b.add(QStringLiteral("an-quad-%1").arg(QLatin1String(q.item)), kAnimate,
              joinPresetName({split, t(q.item), t("popping in")}),
              [sx, sy, index](C &c) {
                  // At half size, a centre 0.25 away from the middle in both directions fills
                  // exactly one quarter of the frame.
                  c.setConstant(PosX, 0.25 * sx * c.width);
                  c.setConstant(PosY, 0.25 * sy * c.height);
                  // The quarters appear one after another, a sixth of a second apart: at 30 fps
                  // the starts are 0, 5, 10 and 15 frames into the clip. Both times are held to
                  // the last frame, so t1 never comes before t0 or runs past the clip.
                  const int64_t t0 = std::min(c.first + std::max(c.fps / 6, 1) * index, c.last);
                  const int64_t t1 = std::min(t0 + std::max<int64_t>(c.ramp, 1), c.last);
                  c.replaceKeys(Scale, {{t0, 0, EaseBack}, {t1, 50, EaseLinear}});
                  c.param(Scale).value = 50;
              },
              false);
    }
    const char *thirds[] = {QT_TRANSLATE_NOOP("editor::Presets", "left third rising"),
                            QT_TRANSLATE_NOOP("editor::Presets", "middle third rising"),
                            QT_TRANSLATE_NOOP("editor::Presets", "right third rising")};
    // k is the column, -1, 0 or 1 from left to right, and k + 1 is its place in the table. The ids
    // use k and not the text, so the first one is "an-third--1".
    for (int k = -1; k <= 1; ++k)
        b.add(QStringLiteral("an-third-%1").arg(k), kAnimate, joinPresetName({split, t(thirds[k + 1])}),
              [k](C &c) {
                  // Taking a third off each side keeps the middle third of the picture, which is
                  // then moved by whole thirds of the frame width.
                  c.setConstant(CropLeft, 100.0 / 3);
                  c.setConstant(CropRight, 100.0 / 3);
                  c.setConstant(PosX, c.width * k / 3);
                  // Truncation comes after the multiplication, so rounding does not add up: at 29
                  // fps the third column starts 9 frames in, not twice 4. With no lower bound,
                  // columns can start together at very low frame rates.
                  const int64_t t0 = std::min(c.first + int64_t(std::trunc(double(c.fps) * (k + 1) / 6.0)), c.last);
                  const int64_t t1 = std::min(t0 + std::max<int64_t>(c.ramp, 1), c.last);
                  c.replaceKeys(PosY, {{t0, c.height, EaseOut}, {t1, 0, EaseLinear}});
                  c.param(PosY).value = 0;
              },
              false);
    b.add(QStringLiteral("an-splitOpen"), kAnimate, joinPresetName({split, t("opening from the middle")}),
          [](C &c) {
              // Crops of 50 and 50 leave nothing to see; ending at 25 and 25 shows the middle half
              // of the picture.
              c.rampIn(CropLeft, 50, 25, EaseOut);
              c.rampIn(CropRight, 50, 25, EaseOut);
          },
          false);

    const QString parallax = t("Parallax");
    // Depth comes from the differing distances: the near layer travels seven times as far as the
    // far one. The far layer's scale of 112 gives it 6 percent to spare on each side for a shift
    // of 2 percent.
    const struct
    {
        const char *item;
        double factor;
        double scale;
    } layers[] = {{QT_TRANSLATE_NOOP("editor::Presets", "far background"), 0.02, 112},
                  {QT_TRANSLATE_NOOP("editor::Presets", "middle layer"), 0.06, 100},
                  {QT_TRANSLATE_NOOP("editor::Presets", "near foreground"), 0.14, 100}};
    for (const auto &layer : layers) {
        // The sign of d is the direction of travel. With d = -1 and a width of 1920 the far layer
        // goes from 38.4 to -38.4, so to the left.
        for (double d : {-1.0, 1.0}) {
            const double factor = layer.factor, scale = layer.scale;
            b.add(QStringLiteral("an-parallax-%1-%2").arg(QLatin1String(layer.item), presetNumber(d)), kAnimate,
                  joinPresetName({parallax, t(layer.item), d < 0 ? t("left") : t("right")}),
                  [d, factor, scale](C &c) {
                      c.setConstant(Scale, scale);
                      c.sweep(PosX, -d * factor * c.width, d * factor * c.width, EaseInOut);
                  },
                  false);
        }
    }
    // Used only for add3d, so the group's word goes unused and both names spell out "Parallax"
    // themselves.
    Group px{b, parallax};
    px.add3d("an-parallax3dFar", QT_TRANSLATE_NOOP("editor::Presets", "Parallax · 3D depth, far"), [](C &c) {
        c.setConstant(PosZ, -900);
        c.setConstant(Scale, 150);
        c.sweep(PosX, -0.03 * c.width, 0.03 * c.width, EaseInOut);
    });
    px.add3d("an-parallax3dNear", QT_TRANSLATE_NOOP("editor::Presets", "Parallax · 3D depth, near"), [](C &c) {
        c.setConstant(PosZ, 300);
        c.setConstant(Scale, 70);
        c.sweep(PosX, -0.18 * c.width, 0.18 * c.width, EaseInOut);
    });
}

} // namespace

void buildAnimate(Builder &b)
{
    movementAndZoom(b);
    rotationPipAndLogo(b);
    masksSplitsAndParallax(b);
}

void buildCamera(Builder &b)
{
    // Camera names stand alone, without a group word. Ids start with "cam-", which keeps
    // "cam-orbit" and "cam-shake" apart from "an-orbit" and "an-shake".
    auto add = [&b](const char *id, const char *name, Builder::Body body) {
        b.add(QLatin1String(id), kCamera, t(name), std::move(body), false);
    };
    auto add3d = [&b](const char *id, const char *name, Builder::Body body) {
        add3dIn(b, kCamera, QLatin1String(id), t(name), std::move(body));
    };
    add("cam-pushIn", "Slow push in", [](C &c) { c.sweep(Scale, 100, 118, EaseInOut); });
    add("cam-pullOut", "Slow pull out", [](C &c) { c.sweep(Scale, 118, 100, EaseInOut); });
    add("cam-crashZoom", "Crash zoom", [](C &c) {
        c.rampIn(Scale, 100, 160, EaseIn);
        c.rampIn(Blur, 0, 0, EaseLinear);
    });
    add("cam-crashOut", "Crash zoom out", [](C &c) { c.rampIn(Scale, 170, 100, EaseOut); });
    add("cam-panLeft", "Pan left", [](C &c) {
        // A scale of 120 leaves 10 percent on each side for a pan of 8 percent; the crane moves
        // use the same figures vertically.
        c.setConstant(Scale, 120);
        c.sweep(PosX, 0.08 * c.width, -0.08 * c.width, EaseInOut);
    });
    add("cam-panRight", "Pan right", [](C &c) {
        c.setConstant(Scale, 120);
        c.sweep(PosX, -0.08 * c.width, 0.08 * c.width, EaseInOut);
    });
    add("cam-craneUp", "Crane up", [](C &c) {
        c.setConstant(Scale, 120);
        // The picture moves down, since positive PosY points to the bottom, and this makes the
        // view seem to rise.
        c.sweep(PosY, -0.08 * c.height, 0.08 * c.height, EaseInOut);
    });
    add("cam-craneDown", "Crane down", [](C &c) {
        c.setConstant(Scale, 120);
        c.sweep(PosY, 0.08 * c.height, -0.08 * c.height, EaseInOut);
    });
    add("cam-whipIn", "Whip pan in", [](C &c) {
        c.setConstant(Scale, 110);
        // At 110 percent the picture reaches 0.55 from its centre, so a start at 1.1 widths puts
        // its near edge at 0.55, outside the frame. The blur clears with the same ease as the
        // move.
        c.rampIn(PosX, 1.1 * c.width, 0, EaseOut);
        c.rampIn(Blur, 40, 0, EaseOut);
    });
    add("cam-whipOut", "Whip pan out", [](C &c) {
        c.setConstant(Scale, 110);
        c.rampOut(PosX, 0, -1.1 * c.width, EaseIn);
        c.rampOut(Blur, 0, 40, EaseIn);
    });
    add("cam-handheld", "Handheld", [](C &c) {
        c.setConstant(Scale, 108);
        // Three unequal periods, 2.2, 1.9 and 2.6, keep the drift and the roll from falling into
        // one visible rhythm.
        c.cycle(PosX, {0, 0.006 * c.width, -0.003 * c.width, 0.004 * c.width, -0.005 * c.width}, 2.2, EaseInOut);
        c.cycle(PosY, {0, -0.005 * c.height, 0.004 * c.height, -0.002 * c.height}, 1.9, EaseInOut);
        c.cycle(Rotation, {-0.4, 0.5, -0.2, 0.3}, 2.6, EaseInOut);
    });
    add("cam-shake", "Impact shake", [](C &c) {
        c.setConstant(Scale, 110);
        c.cycle(PosX, {0, 0.012 * c.width, -0.01 * c.width, 0.008 * c.width, -0.012 * c.width}, 0.35, EaseLinear);
        c.cycle(PosY, {0, -0.01 * c.height, 0.012 * c.height, -0.006 * c.height}, 0.3, EaseLinear);
    });
    add("cam-dutch", "Dutch roll", [](C &c) {
        // For a 16:9 picture, 6 degrees needs cos 6° + 16/9 · sin 6°, about 1.18, to cover the
        // frame, so the angle and this scale belong together.
        c.setConstant(Scale, 118);
        c.sweep(Rotation, -6, 6, EaseInOut);
    });
    add("cam-rackFocus", "Rack focus in", [](C &c) { c.rampIn(Blur, 30, 0, EaseInOut); });
    add("cam-defocus", "Rack focus out", [](C &c) { c.rampOut(Blur, 0, 30, EaseInOut); });
    add("cam-drone", "Drone rise", [](C &c) {
        // The end values just fit: 104 percent leaves 2 percent on each side, and PosY ends
        // exactly 2 percent off centre.
        c.sweep(Scale, 125, 104, EaseInOut);
        c.sweep(PosY, 0.06 * c.height, -0.02 * c.height, EaseInOut);
    });
    add3d("cam-orbit", "Orbit", [](C &c) {
        c.setConstant(Scale, 125);
        c.sweep(RotY, -14, 14, EaseInOut);
    });
    add3d("cam-dollyZoom", "Dolly zoom (vertigo)", [](C &c) {
        // Depth and size must change over the same time with the same ease, as the effect lies in
        // the two working together.
        c.sweep(PosZ, -600, 400, EaseInOut);
        c.sweep(Scale, 100, 140, EaseInOut);
    });
    add3d("cam-tiltReveal", "Tilt reveal", [](C &c) {
        c.setConstant(Scale, 120);
        c.rampIn(RotX, 35, 0, EaseOut);
    });
    add3d("cam-flyIn", "Fly in", [](C &c) {
        c.rampIn(PosZ, 3000, 0, EaseOut);
        c.rampIn(RotY, -25, 0, EaseOut);
    });
    add3d("cam-flyOut", "Fly out", [](C &c) {
        c.rampOut(PosZ, 0, 3000, EaseIn);
        // The turn goes on to +25 rather than back to -25, so a clip flying out keeps turning the
        // way it did when flying in.
        c.rampOut(RotY, 0, 25, EaseIn);
    });
    add3d("cam-truck3d", "Truck past", [](C &c) {
        c.setConstant(Scale, 125);
        // Turn and shift are both linear, so the pass keeps a steady speed without slowing at
        // either end.
        c.sweep(RotY, 10, -10, EaseLinear);
        c.sweep(PosX, -0.05 * c.width, 0.05 * c.width, EaseLinear);
    });
}

} // namespace editor
