/*
 * Makes a film with a known shake and measures the trackers against the formulas that shook it.
 * The same shake functions supply the keyframes of the texture clip and, through shakenPoint, the
 * expected positions, so errors come out in pixels without stored reference pictures. vfxTest
 * prepares the folder, exports the film, reads it back as a project and lets the tracking blocks
 * work on copies of that project. The attaching and planar blocks copy the project as screen
 * replacement left it, so they must stay after it. The blocks on background removal, lens
 * correction and saving draw their own input and need no film.
 */
#include "editor/selftest/vfxtest.h"

#include "editor/app/batchmodes.h"
#include "editor/effects/tracker.h"
#include "editor/effects/trackeroperations.h"
#include "editor/export/exporter.h"
#include "editor/model/animation.h"
#include "editor/model/project.h"
#include "editor/render/looks.h"
#include "editor/render/masks.h"
#include "editor/render/mediareader.h"
#include "editor/render/placement.h"
#include "editor/selftest/modefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace editor {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFrames = 50;
constexpr QSize kFrameSize(640, 360);
// Percent. The enlarged texture is 832 x 468, which leaves 96 px spare at the left and right and
// 54 px above and below. The shake moves by at most 13 and 10 px and turns by at most 1.2 degrees,
// so no empty border comes into the film.
constexpr double kTextureScale = 130;

QString tr(const char *text)
{
    return QCoreApplication::translate("VfxTest", text);
}

QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// Pixels, never beyond 13 either way. Frame 0 is not at rest: it gives 4 here and 7 in shakeY,
// with no turn, so expected positions have to go through shakenPoint even for the first frame.
double shakeX(int i)
{
    return 4 * std::cos(3.1 * i) + 9 * std::sin(1.7 * i);
}

double shakeY(int i)
{
    return 3 * std::sin(0.9 * i) + 7 * std::cos(2.3 * i);
}

double shakeDegrees(int i)
{
    return 1.2 * std::sin(1.3 * i);
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The largest distance of a point from the points' mean.
double spread(const QList<QPointF> &points)
{
    // Avoids dividing by zero. In the stabilisation check a missing clip leaves the lists empty,
    // and the resulting 0 fails the demand that the points move more than 10 px before.
    if (points.isEmpty())
        return 0;
    QPointF mean;
    for (const QPointF &p : points)
        mean += p;
    mean /= double(points.size());
    double worst = 0;
    for (const QPointF &p : points)
        worst = std::max(worst, distance(p, mean));
    return worst;
}

QRectF squareAround(QPointF centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// Corners run clockwise on screen from the top left, the same order as screenCorners.
QPolygonF square(QPointF centre, double side)
{
    const QRectF r = squareAround(centre, side);
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

// Textured with shapes from a fixed generator, so every run draws the same.
QImage texture()
{
    QImage picture(kFrameSize, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    uint32_t state = 7;
    auto draw = [&state] {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after a short period, so the lowest eight are
        // dropped.
        return state >> 8;
    };
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int shape = 0; shape < 260; ++shape) {
        // Separate declarators are evaluated from left to right, which fixes the order of the
        // draws. As arguments of one call their order would be up to the compiler, and the picture
        // could differ between builds.
        const int blue = int(draw() & 255), green = int(draw() & 255), red = int(draw() & 255);
        const int height = int(draw() % 60 + 10), width = int(draw() % 60 + 10);
        // The conversion to int comes before the subtraction: a draw of 5 gives -15, where
        // unsigned arithmetic would wrap to a huge number. Shapes may start up to 20 px outside
        // the picture.
        const int top = int(draw() % 360) - 20, left = int(draw() % 640) - 20;
        painter.setBrush(QColor(red, green, blue));
        const QRect box(left, top, width, height);
        if (shape % 2 == 0)
            painter.drawRect(box);
        else
            painter.drawEllipse(box);
    }
    return picture;
}

Project emptyProject()
{
    Project project;
    project.size = kFrameSize;
    project.fps = 25;
    return project;
}

Media stillPicture(const QString &path, QSize size)
{
    Media media;
    media.path = path;
    media.hasVideo = true;
    media.still = true;
    media.size = size;
    return media;
}

// Appends without sorting, so callers must go through the frames in rising order. Rounding can
// bring two timeline frames to one source frame; the later value then replaces the earlier one
// instead of leaving two keys on that frame.
void addLinearKey(Param &param, int64_t frame, double value)
{
    if (!param.keys.isEmpty() && param.keys.last().frame == frame) {
        param.keys.last().value = value;
        return;
    }
    Keyframe key;
    key.frame = frame;
    key.value = value;
    param.keys.append(key);
}

// Replaces whatever masks the clip had, so the new one has index 0, the index the tracking calls
// below pass. The shape is set at frame 0 in pixels from the frame's centre; finding the other
// frames is the tracker's work.
void setOnlyMask(Project &project, int32_t clipId, const QPolygonF &shape)
{
    Clip *clip = project.clip(clipId);
    if (!clip)
        return;
    Mask mask;
    mask.setShapeAt(0, shape, false, nullptr);
    clip->fx->masks = {mask};
}

QPolygonF shakenShape(const QList<QPointF> &points, int i)
{
    QPolygonF shape;
    for (const QPointF &p : points)
        shape << shakenPoint(p, i);
    return shape;
}

// One probe lies in the background near the corner, the other inside the subject of both test
// pictures, the disc around (100, 60) and the square from (80, 40) to (119, 79). Both must be
// exact, so a half transparent result fails.
bool keyedOut(const QImage &picture)
{
    return qAlpha(picture.pixel(5, 5)) == 0 && qAlpha(picture.pixel(100, 60)) == 255;
}

// Weighted brightness in whole numbers; the weights add up to 32, so black stays 0 and white 255.
int brightnessStep(QRgb c)
{
    return (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) / 32;
}

// White lines every 40 px on black, with none along the right and bottom edges. Rows 2 and 230,
// which the lens checks read, lie between the horizontal lines and so cross the vertical ones
// alone.
QImage grid()
{
    QImage picture(400, 240, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int x = 0; x <= 360; x += 40)
        painter.drawLine(x, 0, x, 240);
    for (int y = 0; y <= 200; y += 40)
        painter.drawLine(0, y, 400, y);
    return picture;
}

// applyLooks works in place, so it gets a copy and the source stays usable for comparison. The
// result goes back to RGB32, the grid's own format, so that pixel values can be compared directly.
QImage graded(const QImage &picture, const Animation &fx)
{
    QImage copy = picture;
    applyLooks(copy, fx, 0, 1);
    return copy.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Enlarges and turns about the centre, then shifts; with y down a positive angle turns clockwise.
// In frame 0 the point (60, -30) becomes (78, -39) by the 130 %, is not turned, and lands at (82,
// -32) after the shift by (4, 7).
QPointF shakenPoint(QPointF p, int i)
{
    const double a = shakeDegrees(i) * kPi / 180;
    const double k = kTextureScale / 100;
    return {shakeX(i) + k * (p.x() * std::cos(a) - p.y() * std::sin(a)),
            shakeY(i) + k * (p.x() * std::sin(a) + p.y() * std::cos(a))};
}

bool makeShakyFilm(const QString &folder, QString *why)
{
    const QDir dir(folder);
    const QString texturePath = dir.absoluteFilePath(QStringLiteral("texture.png"));
    if (!texture().save(texturePath)) {
        *why = tr("the texture cannot be saved to %1").arg(texturePath);
        return false;
    }
    Project shaking = emptyProject();
    const int32_t mediaId = shaking.addMedia(stillPicture(texturePath, kFrameSize));
    const int32_t clipId =
        shaking.placeMedia(mediaId, 0, kFrames, 0, shaking.trackIds(0).value(0), shaking.trackIds(1).value(0), false)
            .value(0);
    if (Clip *clip = shaking.clip(clipId)) {
        clip->fx->params[Scale].value = kTextureScale;
        for (int i = 0; i < kFrames; ++i) {
            // Keys are placed on frames of the source, not of the timeline, so the timeline frame
            // is converted first. Reading values back with valueAt below needs the same
            // conversion.
            const int64_t at = std::llround(clip->sourceFrameAt(i));
            addLinearKey(clip->fx->params[PosX], at, shakeX(i));
            addLinearKey(clip->fx->params[PosY], at, shakeY(i));
            addLinearKey(clip->fx->params[Rotation], at, shakeDegrees(i));
        }
    }
    EncodeSettings settings;
    settings.path = dir.absoluteFilePath(QStringLiteral("shaky.mp4"));
    settings.size = kFrameSize;
    settings.fps = 25;
    settings.rateMode = QStringLiteral("quality");
    settings.quality = 95;
    settings.audioCodec = QStringLiteral("none");
    QString message;
    const bool ok = exportRun(shaking, settings, nullptr, {}, &message);
    *why = ok ? QString() : message;
    return ok;
}

// The project is built even when the film's information could not be read, so callers have to look
// at read as well as at clipId.
Project shakyFilmProject(const QString &folder, int32_t *clipId, bool *read)
{
    const QString filmPath = QDir(folder).absoluteFilePath(QStringLiteral("shaky.mp4"));
    const MediaInfo info = openMediaFile(filmPath);
    Project film = emptyProject();
    Media media = mediaFromInfo(filmPath, info);
    media.hasAudio = false;
    const int32_t mediaId = film.addMedia(media);
    *clipId =
        film.placeMedia(mediaId, 0, kFrames, 0, film.trackIds(0).value(0), film.trackIds(1).value(0), false).value(0);
    *read = info.ok;
    return film;
}

// Apart from an unusable folder nothing ends the run early. A failed export or a missing clip is
// counted, and the later blocks test their clip pointers before using them.
int vfxTest(const QString &folder)
{
    int failures = 0;
    auto check = [&failures](bool ok, const QString &label) { checkLine(failures, ok, label); };
    const QStringList ownFiles{QStringLiteral("texture.png"), QStringLiteral("shaky.mp4"),
                               QStringLiteral("screen.jorvedit")};
    if (!prepareModeFolder(folder, ownFiles, failures)) {
        printLine(tr("vfx: %1 failed").arg(failures));
        return 1;
    }
    const QDir dir(folder);

    // The film and its project.
    QString exportError;
    const bool made = makeShakyFilm(folder, &exportError);
    check(made, tr("a shaking film is made to track: ") + exportError);

    int32_t filmClip = 0;
    bool read = false;
    const Project film = shakyFilmProject(folder, &filmClip, &read);
    check(read && filmClip != 0, tr("the film is read back"));

    // One point followed through the shake.
    {
        const QPointF point(60, -30);
        QList<QMap<qint64, QPointF>> tracks;
        if (const Clip *clip = film.clip(filmClip)) {
            QString why;
            // The tracker is given an 80 px square around the place where the point lies in frame
            // 0; one square should come back as one track.
            tracks = followPart(trackSource(film, *clip), {squareAround(shakenPoint(point, 0), 80)}, 0, 1, {}, &why);
        }
        double worst = 0;
        if (tracks.size() == 1) {
            for (int i = 0; i < kFrames; ++i)
                worst = std::max(worst, distance(tracks[0].value(i, QPointF(0, 0)), shakenPoint(point, i)));
        }
        const int frames = tracks.isEmpty() ? 0 : int(tracks[0].size());
        printLine(tr("     point track: worst error %1 px over %2 frames").arg(fixed(worst, 2)).arg(frames));
        // The error starts at 0 and would look perfect without any track, so the number of tracks
        // and of frames must hold too.
        check(tracks.size() == 1 && frames == kFrames && worst < 2.5,
              tr("a point is followed through the shake to a couple of pixels"));
    }

    // Stabilisation, plain and smoothed.
    double zoom = 0;
    {
        Project steady = film;
        QString why;
        const bool ok = trackSteady(steady, filmClip, -1, {0, true}, {}, &why, &zoom);
        double before = 0, after = 0;
        const Clip *clip = steady.clip(filmClip);
        // Two points on opposite sides of the centre: one alone could be held still by shifting
        // the picture, while both stay put only if turn and enlargement are right as well.
        for (const QPointF point : {QPointF(150, 80), QPointF(-170, -90)}) {
            QList<QPointF> shaken, steadied;
            for (int i = 0; i < kFrames && clip; ++i) {
                const QPointF b = shakenPoint(point, i);
                const double s = clip->sourceFrameAt(i);
                const double theta = clip->fx->param(Rotation).valueAt(s) * kPi / 180;
                const double k = clip->fx->param(Scale).valueAt(s) / 100;
                shaken << b;
                // Puts the point, where the film shows it, through the clip's own scale, rotation
                // and position, in the order shakenPoint uses. With a good stabilisation the
                // result hardly changes from frame to frame.
                steadied << QPointF(clip->fx->param(PosX).valueAt(s)
                                        + k * (b.x() * std::cos(theta) - b.y() * std::sin(theta)),
                                    clip->fx->param(PosY).valueAt(s)
                                        + k * (b.x() * std::sin(theta) + b.y() * std::cos(theta)));
            }
            before = std::max(before, spread(shaken));
            after = std::max(after, spread(steadied));
        }
        printLine(tr("     stabilization: points move %1 px before, %2 px after, enlarged %3%")
                      .arg(fixed(before, 1), fixed(after, 2), fixed((zoom - 1) * 100, 1)));
        check(ok && before > 10 && after < 2.5 && zoom > 1 && zoom < 1.6,
              tr("stabilization takes the shake out and enlarges just enough"));
    }
    {
        Project smoothed = film;
        QString why;
        double zoom2 = 0;
        trackSteady(smoothed, filmClip, -1, {1, true}, {}, &why, &zoom2);
        // Compares with the zoom of the plain run above, so that block must come first. The tiny
        // allowance lets equal zooms pass despite rounding.
        check(zoom2 > 1 && zoom2 <= zoom + 1e-9,
              tr("a smoothed stabilization keeps the slow movement and needs less enlarging"));
    }

    // Screen replacement onto a four-point mask.
    const QList<QPointF> screenCorners{{-110, -70}, {110, -70}, {110, 70}, {-110, 70}};
    Project screen = film;
    setOnlyMask(screen, filmClip, shakenShape(screenCorners, 0));
    const int32_t screenMediaId =
        screen.addMedia(stillPicture(dir.absoluteFilePath(QStringLiteral("texture.png")), QSize(320, 240)));
    const int32_t screenTrack = screen.addTrack(0);
    const int32_t screenClip = screen.placeMedia(screenMediaId, 0, kFrames, 0, screenTrack, 0, false).value(0);
    check(screenClip != 0 && clipAbove(screen, filmClip) == screenClip, tr("the clip on the track above is found"));
    {
        QString why;
        const bool ok = trackScreen(screen, filmClip, 0, screenClip, {}, &why);
        double worst = 0;
        const Clip *pinned = screen.clip(screenClip);
        const QSizeF size = pinned ? clipSourceSize(screen, *pinned) : QSizeF();
        const double w = size.width(), h = size.height();
        // clipTransform's results are measured from the frame's top left and shakenPoint's from
        // its centre, hence the shift by (320, 180).
        const QPointF half(kFrameSize.width() / 2.0, kFrameSize.height() / 2.0);
        for (int i = 0; i < kFrames; ++i) {
            QTransform transform;
            if (!pinned || !clipTransform(screen, *pinned, i, size, 1, transform)) {
                // Without this a missing clip or transform would leave the error at 0 and look
                // like a perfect fit.
                worst = 1e9;
                break;
            }
            const QPointF corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, distance(transform.map(corners[c]) - half, shakenPoint(screenCorners[c], i)));
        }
        printLine(tr("     screen replacement: corners off by at most %1 px").arg(fixed(worst, 2)));

        bool whole = false;
        if (const Clip *clip = screen.clip(filmClip); clip && !clip->fx->masks.isEmpty()) {
            QImage white(64, 36, QImage::Format_ARGB32_Premultiplied);
            white.fill(Qt::white);
            // The 64 x 36 picture is the frame at a tenth of its size. The mask's top left corner
            // lies near (18, 10) there, so a mask that cut the picture would clear the pixel at
            // (1, 1).
            applyMasks(white, clip->fx, 0, 0.1);
            whole = clip->fx->masks.first().modeKind() == MaskMode::TrackingOnly && qAlpha(white.pixel(1, 1)) == 255;
        }
        check(whole, tr("the mask that marked the screen only tracks and leaves the footage whole"));
        check(ok && worst < 3, tr("screen replacement pins the corners of the clip above onto the tracked screen"));
    }
    {
        QFile document(dir.absoluteFilePath(QStringLiteral("screen.jorvedit")));
        if (document.open(QIODevice::WriteOnly | QIODevice::Truncate))
            document.write(screen.writeDocument());
    }

    // The clip above attached to a tracked part, keeping its own offset.
    {
        const QPointF point(-60, 40);
        Project attach = screen;
        if (Clip *clip = attach.clip(screenClip)) {
            // The copied project still carries the corner pins from screen replacement, which are
            // reset before attaching. The loop relies on the ids from Pin1X to Pin4Y following one
            // another without others in between.
            for (int id = Pin1X; id <= Pin4Y; ++id)
                clip->fx->params[id] = Param();
            clip->fx->params[PosX].value = 25;
        }
        setOnlyMask(attach, filmClip, square(shakenPoint(point, 0), 80));
        QString why;
        const bool ok = trackAttach(attach, filmClip, 0, screenClip, {}, &why);
        double worst = 0;
        if (const Clip *clip = attach.clip(screenClip)) {
            for (int i = 0; i < kFrames; ++i) {
                const double s = clip->sourceFrameAt(i);
                const QPointF at(clip->fx->param(PosX).valueAt(s), clip->fx->param(PosY).valueAt(s));
                // The clip should move by the point's travel since frame 0, added to its own
                // offset. In frame 0 that is exactly (25, 0); losing the offset would show as an
                // error of 25 px.
                worst = std::max(worst, distance(at, shakenPoint(point, i) - shakenPoint(point, 0) + QPointF(25, 0)));
            }
        }
        printLine(tr("     motion tracking: the clip above is off by at most %1 px").arg(fixed(worst, 2)));
        check(ok && worst < 2.5, tr("motion tracking makes the clip above follow and keeps where it stood"));
    }

    // A planar track of a six-point mask.
    {
        const QList<QPointF> outline{{-110, -70}, {0, -90}, {110, -70}, {110, 70}, {0, 90}, {-110, 70}};
        Project planar = screen;
        setOnlyMask(planar, filmClip, shakenShape(outline, 0));
        QString why;
        const bool ok = trackMask(planar, filmClip, 0, 0, 1, {}, &why);
        double worst = 0;
        bool keyed = false;
        qsizetype keys = 0;
        if (const Clip *clip = planar.clip(filmClip); clip && !clip->fx->masks.isEmpty()) {
            const Mask &mask = clip->fx->masks.first();
            // The shape is measured at frame 40 of 50, late enough for small errors from frame to
            // frame to have added up. The check on the number of shapes makes sure that there is
            // one for each frame.
            const QPolygonF at40 = mask.pointsAt(40);
            for (qsizetype k = 0; k < std::min<qsizetype>(at40.size(), outline.size()); ++k)
                worst = std::max(worst, distance(at40[k], shakenPoint(outline[k], 40)));
            keyed = mask.keyed;
            keys = mask.shapes.size();
        }
        printLine(tr("     planar track: the mask is off by at most %1 px at frame 40").arg(fixed(worst, 2)));
        check(ok && keyed && keys == kFrames && worst < 3.5,
              tr("a planar track moves and turns the whole mask with the surface"));
    }

    // Background removal.
    {
        QImage plain(200, 120, QImage::Format_RGB32);
        plain.fill(qRgb(200, 200, 205));
        {
            // The inner block ends the painter before applyLooks changes the picture; a QImage
            // must not be altered or replaced while a painter is active on it.
            QPainter painter(&plain);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(200, 30, 30));
            painter.drawEllipse(QPointF(100, 60), 30, 30);
        }
        QImage dark(200, 120, QImage::Format_RGB32);
        dark.fill(Qt::black);
        {
            QPainter painter(&dark);
            painter.fillRect(QRect(80, 40, 40, 40), Qt::white);
        }
        Animation key;
        key.keyOn = true;
        key.keyMode = 1;
        // The picture starts as RGB32, whose pixels read as opaque, so keyedOut can hold only if
        // applyLooks gives it an alpha channel.
        applyLooks(plain, key, 0, 1);
        check(keyedOut(plain), tr("a plain background is taken out by the colour of its edges"));
        key.keyMode = 2;
        applyLooks(dark, key, 0, 1);
        check(keyedOut(dark), tr("a dark background is taken out by its light"));
    }

    // Lens correction and colour fringe.
    check(Animation().isColorNeutralAt(0), tr("no lens correction leaves the picture alone"));
    {
        const QImage lines = grid();
        Animation lens;
        lens.params[LensDistort].value = 60;
        const QImage bent = graded(lines, lens);
        int changed = 0;
        // Row 2 is close to the top edge, so pixels that differ there show the vertical lines
        // moving sideways. Each differing pixel adds 1.
        for (int x = 0; x < lines.width(); ++x)
            changed += bent.pixel(x, 2) != lines.pixel(x, 2);
        check(changed > 20 && brightnessStep(bent.pixel(0, 0)) == brightnessStep(lines.pixel(0, 0)),
              tr("lens correction bends the edges and keeps the corners"));
        // Distortion goes back to 0 so that the fringe is tested alone.
        lens.params[LensDistort].value = 0;
        lens.params[LensChroma].value = 8;
        const QImage fringed = graded(lines, lens);
        bool apart = false;
        // These columns hold the lines at 320 and 360, far from the centre. The grid is black and
        // white, so red and blue are equal until the fringe shifts them.
        for (int x = 300; x < 400 && !apart; ++x) {
            const QRgb c = fringed.pixel(x, 230);
            apart = std::abs(qRed(c) - qBlue(c)) > 60;
        }
        check(apart, tr("the colour fringe pulls red and blue apart at the edges"));
    }

    // Saving.
    {
        Animation pinned;
        pinned.params[Pin3X].value = 40;
        pinned.keyMode = 3;
        pinned.keyOn = true;
        const Animation back = readAnimation(writeAnimation(pinned));
        // 40 has an exact binary form, so the saved value can be compared without a tolerance. The
        // last condition makes sure that a clip with a moved pin does not count as plain.
        check(back.param(Pin3X).value == 40 && back.keyMode == 3 && !pinned.isPlainAt(0),
              tr("corner pin and the way of taking out are saved"));
    }

    printLine(failures ? tr("vfx: %1 failed").arg(failures) : tr("vfx: all ok"));
    return failures ? 1 : 0;
}

} // namespace editor
