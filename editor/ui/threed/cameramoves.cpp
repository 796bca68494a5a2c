/*
 * Works out keyframed camera movements from a starting pose. A table row gives a movement its
 * texts and key spacing, one function lists the frames that get keys, another calculates the pose
 * at such a frame, and the last draws the icon. A pose depends on nothing but the arguments, so no
 * state is kept between calls and frames may be asked for in whatever order suits. The table's
 * rows, the CameraMove values and kCameraMoveCount have to stay in step, because the same index
 * picks both the row and the case.
 */
#include "editor/ui/threed/cameramoves.h"

#include "common/look.h"
#include "editor/model/animation.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace editor {

// The place in this list is the channel number that poseChannel and setPoseChannel take, so the
// three must change together: channel 4 is RotY here and pan there.
const std::array<int, 7> kPoseParams = {PosX, PosY, PosZ, RotX, RotY, Rotation, CamZoom};

namespace {

constexpr double kPi = 3.14159265358979323846;
const QColor kAccent(245, 166, 35);

// The step is read just for stepped movements, so the zeros in the other rows never reach the loop
// in cameraMoveFrames, which would not end with them.
struct MoveRow
{
    const char *text;
    const char *tip;
    bool stepped;
    int step;
};

// Rows stand in the order of CameraMove. The strings are marked for translation but kept as source
// text, since the table is filled once while the language is chosen at run time.
const MoveRow kMoves[kCameraMoveCount] = {
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Push in"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel", "The camera goes forward towards the picture, slowly at first and last"),
     false, 0},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Pull out"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel", "The camera goes back from the picture"), false, 0},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Orbit left"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel",
                       "The camera goes round the middle of the picture to the left, still looking at it"),
     true, 2},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Orbit right"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel",
                       "The camera goes round the middle of the picture to the right, still looking at it"),
     true, 2},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Crane up"), QT_TRANSLATE_NOOP("editor::ThreeDPanel", "The camera rises"),
     false, 0},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Crane down"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel", "The camera sinks"), false, 0},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Pan left"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel", "The camera turns to the left where it stands"), false, 0},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Pan right"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel", "The camera turns to the right where it stands"), false, 0},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Dolly zoom"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel",
                       "The camera goes back while the lens zooms in: the middle stays the same "
                       "size and the depth around it stretches"),
     true, 2},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Fly through"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel", "The camera flies forward through the 3D layers"), false, 0},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Handheld shake"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel", "A camera held in the hand: a light shake, coming and going gently"),
     true, 1},
    {QT_TRANSLATE_NOOP("editor::ThreeDPanel", "Dutch tilt"),
     QT_TRANSLATE_NOOP("editor::ThreeDPanel", "The camera tilts about its line of sight"), false, 0},
};

// An index out of range falls to the nearest end instead of reading past the table: -1 gives the
// first row, 50 the last.
const MoveRow &row(int index)
{
    return kMoves[std::clamp(index, 0, kCameraMoveCount - 1)];
}

// Two sines of different frequency, t in seconds and the phases in radians. The weights 0.4 and
// 0.6 add up to 1, so the result stays between -1 and 1 and a caller's factor is the largest swing
// it can get.
double wobble(double t, double f1, double p1, double f2, double p2)
{
    return 0.4 * std::sin(2 * kPi * f1 * t + p1) + 0.6 * std::sin(2 * kPi * f2 * t + p2);
}

// Icon drawing in 44 x 44 units.
struct Ink
{
    // Borrowed from the caller. The drawing methods leave their own pen and brush set on it, so
    // code that draws directly afterwards has to set both first.
    QPainter &p;
    QColor faint;

    void frame(QRectF r, bool accent)
    {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent ? kAccent : faint, 1.3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawRect(r);
    }
    void arrow(QPointF a, QPointF b)
    {
        p.setPen(QPen(kAccent, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(a, b);
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        // A line shorter than one unit gets no head; this also keeps the division below away from
        // zero.
        if (len < 1)
            return;
        // u points along the line and n across it. For an arrow from (34, 34) to (34, 9), u is (0,
        // -1) and n is (1, 0), so the head has its tip at y 9 and its base at y 14, from x 30.8 to
        // 37.2.
        const QPointF u = d / len, n(-u.y(), u.x());
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawPolygon(QPolygonF({b, b - 5 * u + 3.2 * n, b - 5 * u - 3.2 * n}));
    }
    QPen accentPen(double width, Qt::PenStyle style = Qt::SolidLine)
    {
        return QPen(kAccent, width, style, Qt::SquareCap, Qt::BevelJoin);
    }
};

} // namespace

double poseChannel(const CameraPose &pose, int channel)
{
    switch (channel) {
    case 0:
        return pose.x;
    case 1:
        return pose.y;
    case 2:
        return pose.z;
    case 3:
        return pose.tilt;
    case 4:
        return pose.pan;
    case 5:
        return pose.roll;
    // Channel 6 is the zoom, and it is read through the default branch.
    default:
        return pose.zoom;
    }
}

void setPoseChannel(CameraPose &pose, int channel, double value)
{
    // Pointers in channel order, so that the number picks the field to write; the clamp keeps it
    // inside the seven entries.
    double *channels[] = {&pose.x, &pose.y, &pose.z, &pose.tilt, &pose.pan, &pose.roll, &pose.zoom};
    *channels[std::clamp(channel, 0, 6)] = value;
}

const char *cameraMoveText(int index)
{
    return row(index).text;
}
const char *cameraMoveTip(int index)
{
    return row(index).tip;
}
bool cameraMoveIsStepped(int index)
{
    return row(index).stepped;
}

// Stepped movements get a key at start and then every step frames, the others one at start; end
// closes the list in both cases. From 0 to 5 with step 2 the keys fall on 0, 2, 4 and 5.
QList<int64_t> cameraMoveFrames(int index, int64_t start, int64_t end)
{
    QList<int64_t> frames;
    const MoveRow &r = row(index);
    if (r.stepped)
        for (int64_t f = start; f < end; f += r.step)
            frames.append(f);
    else
        frames.append(start);
    // Added outside the loop, which stops short of end: the last key is there even when the span
    // is no multiple of the step, and is not doubled when it is.
    frames.append(end);
    return frames;
}

CameraPose cameraMovePose(int index, const CameraPose &p0, int64_t f, int64_t start, int64_t end, int fps,
                          double distance)
{
    // The share of the movement done, 0 at start and 1 at end. An empty span counts as 0, which
    // avoids dividing by zero.
    const double J = end > start ? double(f - start) / double(end - start) : 0;
    // Stepped movements carry their easing in the key values: a quarter of the way in time gives
    // (3 - 0.5) * 0.0625, about 0.16 of the way in space, and half gives half. The others have
    // keys just at 0 and 1, where easing would change nothing.
    const double a = cameraMoveIsStepped(index) ? (3 - 2 * J) * J * J : J;
    // Forward is (sin, cos) of the heading in x and z: heading 0 faces along z, heading 90 along
    // x.
    const double theta = p0.pan * kPi / 180;
    // Channels a movement does not touch keep their starting value.
    CameraPose p = p0;
    switch (CameraMove(std::clamp(index, 0, kCameraMoveCount - 1))) {
    case CameraMove::PushIn:
    case CameraMove::PullOut:
    case CameraMove::FlyThrough: {
        // Distance covered along the heading, negative for going back. The tilt is left out, so
        // the camera stays at its height even when it looks up or down.
        const double reach = index == int(CameraMove::FlyThrough) ? 1600
            : index == int(CameraMove::PullOut)                   ? -500
                                                                  : 500;
        p.x = p0.x + std::sin(theta) * reach * a;
        p.z = p0.z + std::cos(theta) * reach * a;
        break;
    }
    case CameraMove::OrbitLeft:
    case CameraMove::OrbitRight: {
        // The point circled lies R ahead of the starting pose. The lower limit keeps a usable
        // circle when the camera is near or past the picture: distance 1000 and z 900 give 200,
        // not 100.
        const double R = std::max(distance - p0.z, 200.0);
        p.pan = p0.pan + (index == int(CameraMove::OrbitLeft) ? 40 * a : -40 * a);
        const double phi = p.pan * kPi / 180;
        // The camera is set R behind the circled point on its new heading, so it keeps both its
        // distance and its aim. From x 0, z 0, heading 0 and distance 1000, a full orbit left ends
        // at heading 40, x about -643 and z about 234.
        p.x = p0.x + std::sin(theta) * R - std::sin(phi) * R;
        p.z = p0.z + std::cos(theta) * R - std::cos(phi) * R;
        break;
    }
    case CameraMove::CraneUp:
        // y grows downwards, so rising takes away.
        p.y = p0.y - 350 * a;
        break;
    case CameraMove::CraneDown:
        p.y = p0.y + 350 * a;
        break;
    case CameraMove::PanLeft:
        p.pan = p0.pan - 35 * a;
        break;
    case CameraMove::PanRight:
        p.pan = p0.pan + 35 * a;
        break;
    case CameraMove::DollyZoom: {
        // R divides below, so it is kept well above zero.
        const double R = std::max(distance - p0.z, 100.0);
        p.x = p0.x - std::sin(theta) * 600 * a;
        p.z = p0.z - std::cos(theta) * 600 * a;
        // Size on screen goes with zoom over distance, so the zoom grows as the distance does:
        // with R 600 and zoom 100, going back 600 needs zoom 200. Where the limit of 1000 cuts in,
        // the middle no longer keeps its size.
        p.zoom = std::clamp((600 * a + R) * p0.zoom / R, 10.0, 1000.0);
        break;
    }
    case CameraMove::HandheldShake: {
        // Seconds since the start, so the shake keeps its pace whatever the length of the
        // movement.
        const double t = double(end - start) * J / std::max(fps, 1);
        // Fades the shake in over the first fifth and out over the last: a tenth of the way in it
        // has half its strength. At both ends it is 0, so the first and last keys equal the
        // starting pose.
        const double m = std::min({1.0, 5 * J, 5 * (1 - J)});
        p.x = p0.x + 10 * m * wobble(t, 3.1, 0.68, 1.3, 0.4);
        p.y = p0.y + 8 * m * wobble(t, 2.6, 3.23, 1.7, 1.9);
        p.roll = p0.roll + 0.8 * m * wobble(t, 2.2, 5.27, 0.9, 3.1);
        p.tilt = p0.tilt + 0.5 * m * wobble(t, 2.9, 7.48, 1.1, 4.4);
        break;
    }
    case CameraMove::DutchTilt:
        p.roll = p0.roll + 12 * a;
        break;
    }
    return p;
}

QIcon cameraMoveIcon(int index)
{
    QPixmap pixmap(88, 88);
    // 88 pixels at ratio 2 give the 44 by 44 units that the coordinates below are written in.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor faint(lookTokenValue(QStringLiteral("@text")));
    if (!faint.isValid())
        faint = QColor(236, 237, 240);
    faint.setAlpha(110);
    Ink ink{p, faint};
    // Clamped as in row, so an index out of range gets the icon that belongs to its texts.
    switch (CameraMove(std::clamp(index, 0, kCameraMoveCount - 1))) {
    case CameraMove::PushIn:
        ink.frame({8, 12, 28, 20}, false);
        ink.frame({16, 17, 12, 10}, true);
        ink.arrow({9, 13}, {15, 17});
        ink.arrow({35, 31}, {29, 27});
        break;
    case CameraMove::PullOut:
        ink.frame({8, 12, 28, 20}, true);
        ink.frame({16, 17, 12, 10}, false);
        ink.arrow({15, 17}, {9, 13});
        ink.arrow({29, 27}, {35, 31});
        break;
    case CameraMove::OrbitLeft:
    case CameraMove::OrbitRight:
        ink.frame({18, 16, 8, 10}, false);
        p.setBrush(Qt::NoBrush);
        // Set after the frame, which leaves its faint pen on the painter.
        p.setPen(ink.accentPen(1.6, Qt::DashLine));
        p.drawEllipse(QRectF(5, 15, 34, 16));
        if (index == int(CameraMove::OrbitLeft))
            ink.arrow({26, 31}, {12, 30});
        else
            ink.arrow({18, 31}, {32, 30});
        break;
    case CameraMove::CraneUp:
    case CameraMove::CraneDown:
        ink.frame({6, 14, 20, 16}, false);
        if (index == int(CameraMove::CraneUp))
            ink.arrow({34, 34}, {34, 9});
        else
            ink.arrow({34, 9}, {34, 34});
        break;
    case CameraMove::PanLeft:
    case CameraMove::PanRight: {
        ink.frame({12, 14, 20, 15}, false);
        QPainterPath curve(QPointF(8, 35));
        curve.quadTo(QPointF(22, 40), QPointF(36, 35));
        p.setBrush(Qt::NoBrush);
        p.setPen(ink.accentPen(1.6));
        p.drawPath(curve);
        if (index == int(CameraMove::PanLeft))
            ink.arrow({14, 37.5}, {7, 35});
        else
            ink.arrow({30, 37.5}, {37, 35});
        break;
    }
    case CameraMove::DollyZoom:
        ink.frame({8, 12, 28, 20}, false);
        ink.frame({17, 18, 10, 8}, true);
        ink.arrow({22, 36}, {22, 41});
        ink.arrow({4, 22}, {8, 22});
        ink.arrow({40, 22}, {36, 22});
        break;
    case CameraMove::FlyThrough:
        ink.frame({6, 9, 32, 26}, false);
        ink.frame({12, 14, 20, 16}, false);
        ink.frame({17, 18, 10, 8}, false);
        ink.arrow({22, 40}, {22, 21});
        break;
    case CameraMove::HandheldShake: {
        ink.frame({8, 12, 28, 20}, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kAccent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{8, 38}, {12, 34}, {16, 40}, {20, 34}, {24, 40}, {28, 34}, {32, 40}, {36, 34}}));
        break;
    }
    case CameraMove::DutchTilt:
        // The frame is drawn around the origin so that it turns about the icon's middle; the state
        // is restored first so that the dashed line stays level.
        p.save();
        p.translate(22, 22);
        p.rotate(-14);
        ink.frame({-14, -10, 28, 20}, true);
        p.restore();
        p.setPen(QPen(faint, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawLine(QPointF(4, 22), QPointF(40, 22));
        break;
    }
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

} // namespace editor
