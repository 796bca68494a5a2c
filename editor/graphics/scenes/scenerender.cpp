/*
 * Draws one moment of a scene onto a picture. SceneDesign::paint works out the camera and the
 * formula variables, then goes through the element list five times side by side, once for the base
 * and once for each of four depth layers. The blurred layers are summed, a glow is made from the
 * sum, and bands of rows add both to the base, then apply glitch, scanlines and the fade.
 * Placement comes from hashes of seed, item and channel, so separate runs agree and a frame
 * repeats exactly. Full-frame pictures, the last background and the last parsed scene are shared
 * between calls under mutexes.
 */
#include "editor/graphics/scenes/scenedesign.h"

#include "editor/graphics/motion/motiongeometry.h"
#include "editor/model/generators.h"
#include "editor/model/project.h"

#include "common/bands.h"
#include "common/smoothscale.h"

#include <QFont>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QRadialGradient>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace editor {

namespace {

QString k(const char *key)
{
    return QString::fromLatin1(key);
}

// Layer 0 stays sharp; layers 1, 2 and 3 are blurred by factors 4, 8 and 16 in paint.
constexpr int kLayers = 4;
constexpr int kBase = -1; // the run that draws the background and kinetic words
// Upper limits handed to Element::count, so a count given by a formula cannot make a frame take
// unbounded time.
constexpr int kMaxBokeh = 160;
constexpr int kMaxFlares = 24;
constexpr int kMaxStreaks = 160;
constexpr int kMaxEchoes = 40;
constexpr int kMaxHud = 160;

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// Scrambles the bits so that neighbouring inputs give unrelated outputs. Each step can be undone,
// so two different inputs never meet in one output. The unsigned products are meant to wrap, and
// changing a constant moves every randomly placed item in every scene.
quint32 mix(quint32 h)
{
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

int pixelSize(double size)
{
    const long long s = std::llround(std::clamp(size, -1e6, 1e6));
    return s < 5 ? 4 : int(s);
}

// Everything one element reads while it draws. The elements are run once for
// the base and once for each depth layer, each run on its own thread drawing
// only on its own picture, so every picture sees its drawing in the order of
// the elements.
struct Frame
{
    // Borrowed from the caller of paint, which waits for all runs before it returns.
    const SceneDesign *scene = nullptr;
    SceneCamera camera;
    FormulaVars vars;
    double t = 0.0;
    double length = 0.0;
    QColor bg, main, accent, text;
    QSize size;
    // Read once for every run: the logo cache gives nothing to a thread
    // while another reads the file.
    QImage logo;
    // kBase or a layer number from 0 to 3; layer() hands out a painter just for the layer equal to
    // it.
    int target = kBase;
    // The run's depth layer, made when first drawn on: a layer nothing is
    // drawn on costs neither a full-frame picture nor its blur.
    QImage layerPicture;
    // The painter points at layerPicture of this very Frame, so a Frame must not be copied or
    // moved once it exists. It is declared after the picture so that it is destroyed first, and
    // the shared pointer keeps the Frame copyable while it is still empty.
    std::shared_ptr<QPainter> layerPainter;
    // Effects on the whole frame, from here down. Elements set them while they run, in every run
    // alike, and paint reads them back from the base run.
    double glow = 0.9;
    double glitch = 0.0;
    quint32 glitchSeed = 0;
    double scanlines = 0.0;
};

// One element as its paint function sees it. Both pointers refer to objects that live for one turn
// of the loop in runElements, so an Element must not be kept. `v` is the strength from 0 to 1 that
// the element's time window gives at this moment.
struct Element
{
    const QJsonObject *o = nullptr;
    const Frame *frame = nullptr;
    quint32 seed = 11;
    double from = 0.0;
    double to = 0.0;
    double v = 0.0;

    // Reads a member with the frame's formula variables at hand, so the value may differ from one
    // frame to the next.
    double num(const char *name, double fallback) const { return sceneNumber(*o, k(name), fallback, frame->vars); }
    int count(double fallback, int hi) const { return sceneCount(num("count", fallback), 0, hi); }
    // The same item and channel give the same number in every run, which lets a run skip items of
    // other layers without shifting the rest. Each property of an item has its own channel;
    // reusing one would tie two properties together.
    double r(int item, int channel) const { return sceneRandom(seed, quint32(item), quint32(channel)); }
};

// Full-frame pictures kept from frame to frame: a new picture pays a page
// fault for every 4 KiB it first touches, far more than clearing a kept one.
constexpr qsizetype kKeptBytes = qsizetype(96) << 20;

// Shared by all threads that paint; the list is touched only with the mutex held.
struct KeptPictures
{
    QMutex mutex;
    std::vector<QImage> list;
};

KeptPictures &keptPictures()
{
    static KeptPictures kept;
    return kept;
}

// A kept or new picture of `size` whose pixels are left as they are.
QImage takePicture(const QSize &size)
{
    QImage picture;
    {
        KeptPictures &kept = keptPictures();
        QMutexLocker lock(&kept.mutex);
        for (QImage &candidate : kept.list) {
            if (candidate.size() == size) {
                // Swapping the match with the last entry lets pop_back remove it without moving
                // the others.
                std::swap(candidate, kept.list.back());
                picture = std::move(kept.list.back());
                kept.list.pop_back();
                break;
            }
        }
    }
    // Allocated after the lock is released, so other threads need not wait for it.
    if (picture.isNull())
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// For pictures that are composed onto: leftovers of an earlier frame would otherwise shine
// through.
QImage clearPicture(const QSize &size)
{
    QImage picture = takePicture(size);
    picture.fill(Qt::transparent);
    return picture;
}

// Gives a picture back for reuse and leaves the caller's variable null. A picture still shared
// with another QImage is dropped instead, as the next write to it would copy all its pixels
// anyway.
void keepPicture(QImage &picture)
{
    // Moved, not copied: a second reference would make isDetached() false and the picture would be
    // refused.
    QImage taken = std::move(picture);
    picture = QImage();
    if (taken.isNull() || !taken.isDetached() || taken.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    KeptPictures &kept = keptPictures();
    QMutexLocker lock(&kept.mutex);
    kept.list.push_back(std::move(taken));
    // The new picture counts too. One of 7680 by 4320 takes about 127 MiB, over the limit on its
    // own, so the loop then empties the list, the new picture included.
    qsizetype bytes = 0;
    for (const QImage &each : kept.list)
        bytes += each.sizeInBytes();
    // The oldest go first; pictures of another size soon find no use.
    while (bytes > kKeptBytes && !kept.list.empty()) {
        bytes -= kept.list.front().sizeInBytes();
        kept.list.erase(kept.list.begin());
    }
}

// The painter of depth layer `index` in the run that draws it, else null.
QPainter *layer(Frame &f, int index)
{
    const int i = std::clamp(index, 0, kLayers - 1);
    if (i != f.target)
        return nullptr;
    if (!f.layerPainter) {
        f.layerPicture = clearPicture(f.size);
        f.layerPainter = std::make_shared<QPainter>(&f.layerPicture);
        f.layerPainter->setRenderHint(QPainter::Antialiasing);
        f.layerPainter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    return f.layerPainter.get();
}

// Gives either a picture or a text outline, never both. A logo wins over the title text.
SceneTitleShape titleShapeWith(const SceneDesign &scene, double size, const QImage &logo)
{
    SceneTitleShape shape;
    shape.picture = logo;
    if (!shape.picture.isNull()) {
        // The height is 1.15 times the asked size and the width follows the picture's proportions:
        // a 400 by 200 logo at size 190 becomes 437 by 218.5.
        shape.size = QSizeF(shape.picture.width() * 1.15 * size / std::max(shape.picture.height(), 1), 1.15 * size);
        return shape;
    }
    QFont font(scene.font.isEmpty() ? k("Bahnschrift") : scene.font);
    font.setPixelSize(pixelSize(size));
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::PercentageSpacing, 104);
    QString text = scene.words.value(k("title"));
    if (text.isEmpty())
        text = k("LOGO");
    shape.path.addText(QPointF(0, 0), font, text);
    // addText starts at the baseline; centring the outline on the origin lets paintTitleShape move
    // and scale it about its middle.
    shape.path.translate(-shape.path.boundingRect().center());
    return shape;
}

SceneTitleShape shapeOf(const Frame &f, double size)
{
    return titleShapeWith(*f.scene, size, f.logo);
}

// Qt splits a translucent fill's spans over its global pool unless the
// painting thread is one of that pool's own; for the many small spans of
// strokes and text handing them out costs more than filling them. So the
// jobs run on the pool's threads. A job the pool has not started when the
// caller is itself a pool thread, or still has not a moment later, the caller
// runs itself: a pool busy with long work never stalls a frame.
void runOnQtPool(std::vector<std::function<void()>> &jobs)
{
    struct Job : QRunnable
    {
        // Points into the caller's vector, which must not change until all jobs are done.
        std::function<void()> *work = nullptr;
        std::shared_ptr<QSemaphore> done;
        void run() override
        {
            // The caller may free this job as soon as it is released.
            const std::shared_ptr<QSemaphore> finished = done;
            (*work)();
            finished->release();
        }
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const auto done = std::make_shared<QSemaphore>();
    std::vector<std::unique_ptr<Job>> list;
    for (std::function<void()> &work : jobs) {
        auto job = std::make_unique<Job>();
        // The list owns the jobs. Without this the pool would delete a job after running it, and
        // the list would delete it again.
        job->setAutoDelete(false);
        job->work = &work;
        job->done = done;
        pool->start(job.get());
        list.push_back(std::move(job));
    }
    const int n = int(list.size());
    // Waits at most 5 ms for all n releases. A pool thread skips the wait, since its jobs may be
    // queued behind threads that are waiting in the same way.
    if (!pool->contains(QThread::currentThread()) && done->tryAcquire(n, 5))
        return;
    // The pool starts from the front of its queue, so taking back from the end keeps clear of the
    // jobs it is about to start. tryTake succeeds only for a job that has not begun, so no job
    // runs twice.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (pool->tryTake(it->get()))
            (*it)->run();
    // Jobs run by the caller release the semaphore as well, and a timed-out tryAcquire takes
    // nothing, so the full n is always right here. It waits for those the pool had already begun.
    done->acquire(n);
}

// Qt's smooth scale of a premultiplied picture to `size`, its rows made side
// by side into a kept picture.
QImage smoothScaled(const QImage &picture, const QSize &size)
{
    // Equal or empty sizes and other formats go straight to Qt's own scaling below.
    if (picture.size() != size && !size.isEmpty() && picture.format() == QImage::Format_ARGB32_Premultiplied) {
        QImage out = takePicture(size);
        if (SmoothScale::scaleInto(picture, out))
            return out;
        // scaleInto did not make the rows, so the borrowed picture goes back before Qt's scaling
        // takes over.
        keepPicture(out);
    }
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The layer blur up to its last step: the picture shrunk by `factor`, halved
// and grown back to the shrunk size.
QImage blurCore(const QImage &picture, int factor)
{
    const QSize s1(std::max(picture.width() / factor, 1), std::max(picture.height() / factor, 1));
    const QSize s2(std::max(s1.width() / 2, 1), std::max(s1.height() / 2, 1));
    return SmoothScale::scaled(SmoothScale::scaled(SmoothScale::scaled(picture, s1), s2), s1);
}

// A blurred picture whose last step, growing it back to the frame, is made
// band by band where it is drawn: the frame-sized picture is never stored.
class Grown
{
public:
    Grown() = default;
    Grown(const QImage &picture, int factor)
        : m_core(blurCore(picture, factor)),
          m_scale(std::make_unique<SmoothScale>(m_core, picture.size()))
    {
        // Falls back to storing the whole blurred frame; rows() and rowsInto() then read from it.
        if (!m_scale->isValid()) {
            m_whole = m_core.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scale.reset();
        }
    }

    bool isNull() const { return !m_scale && m_whole.isNull(); }

    // Rows [y0, y1) as a picture of their own, valid until the next call on
    // this thread.
    QImage rows(int y0, int y1) const
    {
        if (!m_scale)
            return QImage(m_whole.constScanLine(y0), m_whole.width(), y1 - y0, m_whole.bytesPerLine(),
                          m_whole.format());
        // One buffer for each thread, shared by all Grown objects there. That is why paint draws
        // the rows of one blur before it asks for those of the next.
        thread_local QImage buffer;
        const QSize size = m_scale->size();
        // The width must match, but a taller buffer is kept, so bands of changing height do not
        // allocate each time.
        if (buffer.width() != size.width() || buffer.height() < y1 - y0)
            buffer = QImage(size.width(), std::max(y1 - y0, buffer.height()), QImage::Format_ARGB32_Premultiplied);
        m_scale->rows(y0, y1, buffer.bits(), buffer.bytesPerLine());
        // Wraps the raw bytes instead of returning the buffer itself: a shared buffer would be
        // copied at the next bits() call.
        return QImage(buffer.constBits(), size.width(), y1 - y0, buffer.bytesPerLine(), buffer.format());
    }

    // The same rows written over `out`, a premultiplied picture of them.
    void rowsInto(int y0, int y1, QImage &out) const
    {
        if (m_scale) {
            m_scale->rows(y0, y1, out.bits(), out.bytesPerLine());
            return;
        }
        QPainter p(&out);
        // Source replaces what is there. The target may be a kept picture with old pixels, which
        // blending would let through.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_whole, 0, y0, m_whole.width(), y1 - y0);
    }

private:
    QImage m_core;
    std::unique_ptr<SmoothScale> m_scale;
    QImage m_whole;
};

// What a background element draws with.
struct BackgroundLook
{
    QSize size;
    QColor bg, main;
    double glow = 1;
    double vignette = 0.7;

    bool operator==(const BackgroundLook &o) const
    {
        return size == o.size && bg == o.bg && main == o.main && glow == o.glow && vignette == o.vignette;
    }
};

// Works in coordinates of the whole frame, so a band can call it with a painter moved up by its
// first row and get exactly its own part.
void paintBackground(QPainter &p, const BackgroundLook &look)
{
    const double w = look.size.width();
    const double h = look.size.height();
    const QRectF all(0, 0, w, h);
    p.fillRect(all, look.bg);
    QRadialGradient glow(QPointF(0.5 * w, 0.48 * h), 0.55 * w);
    glow.setColorAt(0, sceneWithAlpha(look.main, 0.22 * look.glow));
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(all, glow);
    QRadialGradient vignette(QPointF(0.5 * w, 0.5 * h), 0.75 * w);
    // The darkening begins at 0.55 of a radius of 0.75 widths, which is 792 pixels from the centre
    // of a frame 1920 wide, and grows from there outwards.
    vignette.setColorAt(0.55, Qt::transparent);
    vignette.setColorAt(1, sceneWithAlpha(Qt::black, clamp01(look.vignette)));
    p.fillRect(all, vignette);
}

// Draws a floor at height `y`: 17 rails running away from the camera and cross lines that move
// towards it when the speed is positive. Each cross line goes to the layer of its own depth.
void paintGrid(Frame &f, const Element &e)
{
    const SceneCamera &c = f.camera;
    const double a = e.v * clamp01(e.num("opacity", 0.5));
    const double spacing = std::max(e.num("spacing", 220), 40.0);
    const double y = e.num("y", 280);
    // The rails start at distance 100 from the eye, not at 0, where project would divide by zero.
    const double nearZ = c.z - 900;
    const double farZ = c.z + 5200;
    // A rail spans many depths but is drawn in one layer, the sharper of its two ends. With focus
    // 1000 and blur 1 the near end gives 1.98, so layer 2, and the far end 11.44, held at 3; the
    // rails go to layer 2.
    if (QPainter *rails = layer(f, std::min(SceneDesign::layerOf(c, farZ), SceneDesign::layerOf(c, nearZ)))) {
        for (int i = -8; i <= 8; ++i) {
            if (i == 0)
                rails->setPen(QPen(sceneWithAlpha(sceneTowardWhite(f.main, 0.5), 0.9 * a), 4 * c.zoom));
            else
                rails->setPen(QPen(sceneWithAlpha(f.main, 0.35 * a), 1.2 * c.zoom));
            rails->drawLine(SceneDesign::project(c, i * spacing, y, nearZ),
                            SceneDesign::project(c, i * spacing, y, farZ));
        }
    }
    // The remainder keeps the offset below one spacing however long the scene runs. An infinite
    // speed makes it NaN, which counts as no scroll; otherwise z would be NaN and no line would be
    // drawn.
    const double scroll = std::fmod(f.t * e.num("speed", 400), spacing);
    double z = std::floor(nearZ / spacing) * spacing - (std::isfinite(scroll) ? scroll : 0.0);
    // A bounded walk: the step is at least 56 units over a 6100-unit span.
    for (int guard = 0; z < farZ && guard < 1000; ++guard) {
        // At c.z - 940 the distance from the eye is 60. Nearer lines would be blown up without
        // limit, and those behind the eye would come out mirrored.
        QPainter *p = z >= c.z - 940 ? layer(f, SceneDesign::layerOf(c, z)) : nullptr;
        if (p) {
            // Lines fade with depth and vanish 5200 units beyond the camera, where the walk ends.
            p->setPen(QPen(sceneWithAlpha(f.main, 0.3 * a * (1 - clamp01((z - c.z) / 5200))), c.zoom));
            p->drawLine(SceneDesign::project(c, -8 * spacing, y, z), SceneDesign::project(c, 8 * spacing, y, z));
        }
        z += 1.4 * spacing;
    }
}

// Soft discs scattered between z 600 and 4200, each in the layer of its depth. They stand still in
// the scene, so their motion on screen comes from the camera alone.
void paintBokeh(Frame &f, const Element &e)
{
    const SceneCamera &c = f.camera;
    const double a = clamp01(e.num("opacity", 0.5));
    const int n = e.count(40, kMaxBokeh);
    for (int i = 0; i < n; ++i) {
        const double z = e.r(i, 3) * 3600 + 600;
        // Distance from the eye, the divisor in project. Items at 60 or less are left out here, as
        // in the streaks and the hud.
        const double d = z + 1000 - c.z;
        if (d <= 60)
            continue;
        QPainter *p = layer(f, SceneDesign::layerOf(c, z));
        if (!p)
            continue;
        const QColor colour = e.r(i, 5) < 0.18 ? f.accent : f.main;
        const double twinkle = std::sin((e.r(i, 6) * 2 + 0.8) * f.t + i);
        const QPointF centre = SceneDesign::project(c, (e.r(i, 1) - 0.5) * 3600, (e.r(i, 2) - 0.5) * 1700, z);
        // Radii of 12 to 52 units shrink with distance: 32 units at distance 2000 and zoom 1 give
        // 16 pixels.
        const double radius = (e.r(i, 4) * 40 + 12) * 1000 / d * c.zoom;
        // The twinkle swings between 0.2 and 1 of the full strength, so a disc never goes quite
        // dark.
        const double kk = e.v * a * (0.4 * twinkle + 0.6);
        QRadialGradient g(centre, radius);
        g.setColorAt(0, sceneWithAlpha(colour, kk));
        g.setColorAt(0.7, sceneWithAlpha(colour, 0.5 * kk));
        g.setColorAt(1, Qt::transparent);
        p->setPen(Qt::NoPen);
        p->setBrush(g);
        p->drawEllipse(centre, radius, radius);
    }
}

// Flares are placed as shares of the frame, not projected, so the camera does not move them. They
// always go to layer 3, the most blurred one.
void paintFlares(Frame &f, const Element &e)
{
    const double w = f.camera.size.width();
    const double h = f.camera.size.height();
    const double a = clamp01(e.num("opacity", 0.8));
    const int n = e.count(3, kMaxFlares);
    QPainter *p = layer(f, 3);
    if (!p)
        return;
    for (int i = 0; i < n; ++i) {
        const QPointF centre(w * (0.7 * e.r(i, 1) + 0.15) + 0.08 * w * std::sin(i + 0.6 * f.t),
                             h * (0.4 * e.r(i, 2) + 0.05));
        const double radius = h * (0.1 * e.r(i, 3) + 0.06);
        // The pulse runs from 0.1 to 1, and 1.7 * i shifts it from flare to flare so that they do
        // not beat together.
        const double kk = e.v * a * (0.45 * std::sin(1.7 * i + 2.3 * f.t) + 0.55);
        QRadialGradient g(centre, radius);
        g.setColorAt(0, sceneWithAlpha(sceneTowardWhite(f.accent, 0.3), kk));
        g.setColorAt(0.4, sceneWithAlpha(f.accent, 0.6 * kk));
        g.setColorAt(1, Qt::transparent);
        p->setPen(Qt::NoPen);
        p->setBrush(g);
        p->drawEllipse(centre, radius, radius);
    }
}

// Light trails that cross the scene sideways, each at its own depth, height, length and pace.
void paintStreaks(Frame &f, const Element &e)
{
    const SceneCamera &c = f.camera;
    const double a = clamp01(e.num("opacity", 0.8));
    const double speed = e.num("speed", 900);
    const int n = e.count(6, kMaxStreaks);
    for (int i = 0; i < n; ++i) {
        const double z = e.r(i, 2) * 1800 - 300;
        const double d = z + 1000 - c.z;
        if (d <= 60)
            continue;
        QPainter *p = layer(f, SceneDesign::layerOf(c, z));
        if (!p)
            continue;
        // Each trail runs along a track of 4000 units and starts over at its end. With speed 900,
        // t 2 and random values 0.4 and 0.75 the sum is 1800 + 3000 = 4800, the remainder 800 and
        // the centre -1200.
        double centre = std::fmod((e.r(i, 4) + 0.6) * f.t * speed + e.r(i, 5) * 4000, 4000) - 2000;
        if (!std::isfinite(centre))
            centre = 0;
        const double half = (e.r(i, 3) * 1600 + 900) / 2;
        const double y = (e.r(i, 1) - 0.5) * 700;
        const QPointF A = SceneDesign::project(c, centre - half, y, z);
        const QPointF B = SceneDesign::project(c, centre + half, y, z);
        const QColor colour = e.r(i, 6) < 0.3 ? f.accent : sceneTowardWhite(f.main, 0.3);
        // The gradient runs from end to end of the trail, so both tips fade out. It needs the
        // projected points, as the brush works in screen coordinates.
        QLinearGradient g(A, B);
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(0.5, sceneWithAlpha(colour, e.v * a));
        g.setColorAt(1, Qt::transparent);
        p->setPen(QPen(QBrush(g), std::max(2 * 1000 / d * c.zoom, 1.0)));
        p->drawLine(A, B);
        if (e.r(i, 7) < 0.5) {
            QPen dash(sceneWithAlpha(f.main, 0.6 * e.v * a), std::max(1.2 * c.zoom, 1.0));
            dash.setDashPattern({6, 5});
            p->setPen(dash);
            p->drawLine(SceneDesign::project(c, -1600, y + 18, z), SceneDesign::project(c, 1600, y + 18, z));
        }
    }
}

// Wire outlines of the title spaced in depth, through which the camera flies.
void paintEchoes(Frame &f, const Element &e)
{
    const SceneCamera &c = f.camera;
    const double size = e.num("size", 190);
    // Built when the first echo of this run is due and then reused: making the outline is costly,
    // and a run with no echo in its layer never needs it.
    std::optional<SceneTitleShape> shape;
    const double a = clamp01(e.num("opacity", 0.55));
    const int n = e.count(10, kMaxEchoes);
    const double nearZ = e.num("near", -2600);
    const double farZ = e.num("far", 2400);
    for (int i = 0; i < n; ++i) {
        // Spreads the echoes evenly with both ends included: ten from -2600 to 2400 stand about
        // 556 apart. A single echo stands at `near`, which avoids dividing by zero.
        const double z = nearZ + (n < 2 ? 0.0 : double(i) / (n - 1)) * (farZ - nearZ);
        const double d = z + 1000 - c.z;
        // An echo fades as the camera comes close: full from distance 480, half at 280, gone at
        // 80. It is thus invisible before paintTitleShape cuts it off at 60.
        const double fade = clamp01((d - 80) / 400);
        QPainter *p = layer(f, SceneDesign::layerOf(c, z));
        if (!p)
            continue;
        if (!shape)
            shape = shapeOf(f, size);
        SceneDesign::paintTitleShape(*p, *shape, c, (e.r(i, 1) - 0.5) * 420, (e.r(i, 2) - 0.5) * 120, z,
                                     e.r(i, 3) * 1.4 + 1, 1, 0, 0, f.main, f.text, e.v * a * fade);
    }
}

// Takes the title from wire to grid to solid. With the default times it is pure wire until 3.2; at
// 4.5 wire is 0.25 and grid 1; at 5.4 wire is 0.125 with grid and solid at 0.5; from 5.8 it is
// solid alone.
void paintTitle(Frame &f, const Element &e)
{
    const SceneCamera &c = f.camera;
    const double g = e.num("grid_at", 3.2);
    const double s = e.num("solid_at", 5);
    const double end = e.num("solid_full", 5.8);
    const double t = f.t;
    const double a1 = sceneRamp(t, g, g + 0.8);
    const double a2 = sceneRamp(t, s, end);
    const double a3 = sceneRamp(t, g, g + 0.6);
    const double wire = clamp01(1 - 0.75 * sceneSmoothstep(a1) - 0.25 * sceneSmoothstep(a2));
    const double grid = clamp01((1 - sceneSmoothstep(a2)) * sceneSmoothstep(a3));
    const double solid = sceneSmoothstep(a2);
    const double flicker = e.num("flicker", 0.6);
    double factor = 1;
    if (t > g - 0.4 && t < end && flicker > 0) {
        // Time is cut into 24 steps per unit, so the flicker holds still within a step. The clamp
        // keeps the value inside what the integer casts can take, and negative steps wrap to large
        // item numbers.
        const double step = std::clamp(std::trunc(24 * t), -2147483648.0, 4294967295.0);
        const quint32 item = step < 0 ? quint32(qint64(step)) : quint32(quint64(step));
        // About a quarter of the steps are dimmed, at the default flicker of 0.6 to 0.64 of full
        // strength.
        if (sceneRandom(e.seed, item, 1) < 0.25)
            factor = 1 - flicker * 0.6;
    }
    // Must stay ahead of the returns below: the base run gets no layer painter, yet paint takes
    // the glow from that run.
    f.glow = e.num("glow", 0.9);
    const double alpha = factor * e.v;
    if (alpha <= 0.002)
        return;
    const double z = e.num("z", 0);
    QPainter *p = layer(f, SceneDesign::layerOf(c, z));
    if (!p)
        return;
    SceneDesign::paintTitleShape(*p, shapeOf(f, e.num("size", 190)), c, e.num("x", 0), e.num("y", 0), z, 1, wire, grid,
                                 solid, f.main, f.text, alpha);
}

// Small marks that appear and vanish in the element's time window. The kind, place, depth and life
// of each come from its own random channels.
void paintHud(Frame &f, const Element &e)
{
    const SceneCamera &c = f.camera;
    const double a = clamp01(e.num("opacity", 1));
    const double spread = e.num("spread", 1);
    const int n = e.count(24, kMaxHud);
    // Twelve steps per unit of time; the digits of the text marks change once per step.
    const double twelve = std::clamp(std::trunc(12 * f.t), 0.0, 4294967295.0);
    for (int i = 0; i < n; ++i) {
        const double z = e.r(i, 4) * 2200 - 700;
        const double d = z + 1000 - c.z;
        if (d <= 60)
            continue;
        // Starts are spread over the window less 1.2, so late marks still have time to show. For a
        // window from 2 to 8 and a random 0.5 the start is 2 + 0.5 * 4.8 = 4.4.
        const double start = e.from + e.r(i, 5) * std::max(e.to - e.from - 1.2, 0.1);
        const double life = 1 + e.r(i, 6) * 2.2;
        const double k0 = sceneEnvelope(f.t, start, start + life, 0.12, 0.25);
        // Tested before a painter is asked for, so marks that are not showing do not cause a layer
        // picture to be made.
        if (k0 * e.v <= 0.01)
            continue;
        QPainter *painter = layer(f, SceneDesign::layerOf(c, z));
        if (!painter)
            continue;
        QPainter &p = *painter;
        const int type = std::clamp(int(4 * e.r(i, 1)), 0, 3);
        const QPointF P =
            SceneDesign::project(c, (e.r(i, 2) - 0.5) * 1400 * spread, (e.r(i, 3) - 0.5) * 520 * spread, z);
        const double sc = 1000 / d * c.zoom;
        // Each mark blinks 3 to 9 times per unit of time from its own phase, and for the first 15%
        // of a cycle it drops to 0.3 of its strength.
        const double blink = std::fmod((e.r(i, 7) * 6 + 3) * f.t + e.r(i, 8), 1);
        const double kk = k0 * e.v * a * (blink < 0.15 ? 0.3 : 1);
        // An earlier element on the same painter may have left its gradient brush set, and
        // drawRect would fill the square with it.
        p.setBrush(Qt::NoBrush);
        const double r9 = e.r(i, 9);
        if (type == 0) {
            p.setPen(QPen(sceneWithAlpha(f.accent, kk), std::max(2.2 * sc, 1.0)));
            const double half = (12 * r9 + 10) * sc;
            p.drawRect(QRectF(P.x() - half, P.y() - half, 2 * half, 2 * half));
            const double inner = 0.4 * half;
            p.fillRect(QRectF(P.x() - inner, P.y() - inner, 2 * inner, 2 * inner), sceneWithAlpha(f.accent, kk));
        } else if (type == 1) {
            p.setPen(QPen(sceneWithAlpha(sceneTowardWhite(f.accent, 0.2), kk), std::max(3 * sc, 1.0)));
            const double arm = (14 * r9 + 10) * sc;
            p.drawLine(P - QPointF(arm, 0), P + QPointF(arm, 0));
            p.drawLine(P - QPointF(0, arm), P + QPointF(0, arm));
        } else if (type == 2) {
            QFont font(k("Consolas"));
            font.setPixelSize(pixelSize(19 * sc));
            p.setFont(font);
            p.setPen(sceneWithAlpha(sceneTowardWhite(f.accent, 0.35), kk));
            p.drawText(P, sceneDataText(e.seed, quint32(i), quint32(twelve)));
        } else {
            QPen dash(sceneWithAlpha(f.main, 0.8 * kk), std::max(1.4 * sc, 1.0));
            dash.setDashPattern({8, 6});
            p.setPen(dash);
            p.drawLine(P, P + QPointF((380 * r9 + 140) * sc, 0));
            p.setPen(QPen(sceneWithAlpha(f.main, kk), std::max(1.4 * sc, 1.0)));
            p.drawLine(P - QPointF(0, 6 * sc), P + QPointF(0, 6 * sc));
        }
    }
}

// Text in the sharp layer, placed against the frame and scaled by zoom, so camera moves leave it
// alone.
void paintTagline(Frame &f, const Element &e)
{
    const QString words = f.scene->words.value(k("sub"));
    if (words.isEmpty())
        return;
    QPainter *p = layer(f, 0);
    if (!p)
        return;
    const SceneCamera &c = f.camera;
    const double at = e.num("at", 6);
    const double en = sceneSmoothstep(sceneRamp(f.t, at, at + 0.8));
    QFont font(f.scene->font.isEmpty() ? k("Bahnschrift") : f.scene->font);
    const int px = pixelSize(e.num("size", 40) * c.zoom);
    font.setPixelSize(px);
    // The letters start 12 units apart and close up to 2 as the line appears; they spread again
    // while the element fades out.
    font.setLetterSpacing(QFont::AbsoluteSpacing, ((1 - en * e.v) * 10 + 2) * c.zoom);
    p->setFont(font);
    p->setPen(sceneWithAlpha(f.text, 0.85 * en * e.v));
    p->drawText(QRectF(0, 0.5 * c.size.height() + e.num("y", 150) * c.zoom, c.size.width(), 1.6 * px),
                Qt::AlignHCenter | Qt::AlignTop, words);
}

} // namespace

// Uses the low 24 bits, so the result reaches 0 but never 1. Picks such as int(4 * r) rely on this
// to stay within 0 to 3.
double sceneHash(quint32 h)
{
    return double(mix(h) & 0xFFFFFFu) / 16777216.0;
}

// Each argument has its own multiplier, so that a step in item does not look like a step in
// channel. There is no state: any thread may ask in any order and gets the same number.
double sceneRandom(quint32 seed, quint32 item, quint32 channel)
{
    return sceneHash(seed * 747796405u - item * 1403630843u + channel * 1181783497u + 12345u);
}

// Straight rise from 0 at `a` to 1 at `b`, held outside: from 3.2 to 4.0 the value at 3.6 is 0.5.
// An empty or reversed range becomes a jump at `a`, which also avoids dividing by zero.
double sceneRamp(double x, double a, double b)
{
    if (b <= a)
        return x >= a ? 1.0 : 0.0;
    return clamp01((x - a) / (b - a));
}

// Eases both ends, with slope 0 at 0 and at 1: 0.25 gives 0.15625 and 0.5 stays 0.5.
double sceneSmoothstep(double x)
{
    x = clamp01(x);
    return x * x * (3 - 2 * x);
}

// Rises after `from` and falls before `to`. For 0 to 5 with 0.35 in and 0.45 out it is full from
// 0.35 to 4.55 and 0 from 5 on. In a window shorter than both together the two overlap and full
// strength is not reached.
double sceneEnvelope(double t, double from, double to, double in, double out)
{
    return sceneSmoothstep(sceneRamp(t, from, from + in)) * (1 - sceneSmoothstep(sceneRamp(t, to - out, to)));
}

QColor sceneTowardWhite(const QColor &colour, double amount)
{
    const double a = clamp01(amount);
    QColor c = colour;
    c.setRgbF(float(c.redF() + (1 - c.redF()) * a), float(c.greenF() + (1 - c.greenF()) * a),
              float(c.blueF() + (1 - c.blueF()) * a), c.alphaF());
    return c;
}

// Multiplies the alpha the colour already has, so a translucent scene colour stays translucent. A
// factor that is not finite gives 0, because clamp would let NaN through.
QColor sceneWithAlpha(const QColor &colour, double factor)
{
    QColor c = colour;
    const double a = c.alphaF() * factor;
    c.setAlphaF(float(std::isfinite(a) ? clamp01(a) : 0.0));
    return c;
}

// The same blur as Grown, stored as a whole picture. A factor below 2 gives an unblurred deep
// copy.
QImage sceneLayerBlur(const QImage &picture, int factor)
{
    if (factor < 2 || picture.isNull())
        return picture.copy();
    return smoothScaled(blurCore(picture, factor), picture.size());
}

// SourceIn keeps the picture's alpha and replaces its colours. The conversion may share pixels
// with the argument, but painting on the copy detaches it, so the argument stays as it was.
QImage sceneTinted(const QImage &picture, const QColor &colour)
{
    QImage copy = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&copy);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(copy.rect(), colour);
    return copy;
}

// One cell of the title's grid texture, meant to be repeated by a brush: a solid square in the top
// left corner and a faint bar from mid height. The lower limits of 1 keep both visible in tiny
// tiles; at n 5 the square is 2.1 wide and the bar 1 high.
QImage sceneTitleTile(const QColor &colour, int n)
{
    n = std::max(n, 1);
    QImage tile(n, n, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setPen(Qt::NoPen);
    const double c = std::max(0.42 * n, 1.0);
    p.fillRect(QRectF(0, 0, c, c), colour);
    p.fillRect(QRectF(0, 0.5 * n, n, std::max(0.12 * n, 1.0)), sceneWithAlpha(colour, 0.35));
    return tile;
}

// Two to four groups of two to seven digits. The number of groups does not depend on the step, so
// a mark keeps that while its digits and group lengths change.
QString sceneDataText(quint32 seed, quint32 item, quint32 step)
{
    const int groups = 2 + int(3 * sceneRandom(seed, item, 900));
    QString text;
    for (int g = 0; g < groups; ++g) {
        const quint32 ug = quint32(g);
        const int digits = 2
            + int(6
                  * sceneHash(seed * 747796405u + item * 3059485987u - ug * 1403630843u + step * 1181783497u + 12345u));
        for (int j = 0; j < digits; ++j) {
            const quint32 uj = quint32(j);
            const int digit = int(10
                                  * sceneHash((seed + ug) * 747796405u - uj * 1403630843u - item * 1067331775u
                                              + step * 1181783497u + 12345u));
            text += QLatin1Char(char('0' + std::clamp(digit, 0, 9)));
        }
        text += QLatin1Char(' ');
    }
    // Removes the space after the last group.
    text.chop(1);
    return text;
}

// The eye stands 1000 units before camera.z, so a point at camera.z is drawn at scale 1. With the
// camera at 0, zoom 1 and a width of 1920, x 200 at z 1000 has scale 0.5 and lands at 1060. The
// caller must keep z + 1000 - camera.z above zero.
QPointF SceneDesign::project(const SceneCamera &camera, double x, double y, double z)
{
    const double s = 1000 / (z + 1000 - camera.z);
    return QPointF((x - camera.x) * s * camera.zoom + camera.size.width() / 2,
                   (y - camera.y) * s * camera.zoom + camera.size.height() / 2);
}

// Picks the blur by how far a point lies from the focus distance, relative to that distance. With
// the camera at 0, focus 1000 and blur 1, z 200 gives 0.44 and layer 0, z 400 gives 0.88 and layer
// 1. A blur of 0 puts everything in layer 0.
int SceneDesign::layerOf(const SceneCamera &camera, double z)
{
    const double v = std::abs(z + 1000 - camera.z - camera.focus) / camera.focus * camera.blur * 2.2;
    if (!std::isfinite(v))
        return camera.layers - 1;
    return int(std::clamp(std::round(v), 0.0, double(std::max(camera.layers - 1, 0))));
}

QList<QImage> SceneDesign::makeLayers(const QSize &size, int count)
{
    QList<QImage> list;
    for (int i = 0; i < count; ++i) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        list << picture;
    }
    return list;
}

SceneTitleShape SceneDesign::titleShape(const SceneDesign &scene, double size)
{
    return titleShapeWith(scene, size, logoPicture(scene.logo));
}

// Draws up to three looks over one another, wire, grid and solid, each with its own strength, so
// that the caller can blend from one to the next.
void SceneDesign::paintTitleShape(QPainter &painter, const SceneTitleShape &shape, const SceneCamera &camera, double x,
                                  double y, double z, double scale, double wire, double grid, double solid,
                                  const QColor &main, const QColor &text, double alpha)
{
    const double d = z + 1000 - camera.z;
    // Written as a negated test so that a NaN alpha returns here too.
    if (d <= 60 || !(alpha > 0.002))
        return;
    painter.save();
    const double s = 1000 / d;
    const double total = s * scale * camera.zoom;
    // Moves before scaling, so the centred shape grows about its projected point.
    painter.translate(project(camera, x, y, z));
    painter.scale(total, total);
    painter.setOpacity(clamp01(alpha));
    if (shape.picture.isNull()) {
        // Undoes the scale for pens and tiles, so strokes keep their width on screen whatever the
        // depth. Below a scale of 0.05 it stays at 20, and strokes get thinner with the shape.
        const double q = 1 / std::max(total, 0.05);
        if (wire > 0) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(
                QPen(sceneWithAlpha(main, wire), 3.2 * camera.zoom * q, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            drawPathInPieces(painter, shape.path);
            // A thin, paler line over the wide one gives the wire a bright core.
            painter.setPen(QPen(sceneWithAlpha(sceneTowardWhite(main, 0.65), wire), 1.2 * camera.zoom * q,
                                Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            drawPathInPieces(painter, shape.path);
        }
        if (grid > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(sceneWithAlpha(main, 0.28 * grid));
            drawPathInPieces(painter, shape.path);
            // The tile edge follows the frame height: 5 pixels at 1080 rows, 10 at 2160 and never
            // below 3.
            long long n = std::llround(5 * camera.zoom);
            if (n < 4)
                n = 3;
            QBrush tiles(sceneTitleTile(sceneWithAlpha(sceneTowardWhite(main, 0.55), grid), int(std::min(n, 4096LL))));
            tiles.setTransform(QTransform::fromScale(q, q));
            painter.setBrush(tiles);
            drawPathInPieces(painter, shape.path);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(sceneWithAlpha(sceneTowardWhite(main, 0.4), 0.8 * grid), 1.6 * camera.zoom * q,
                                Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            drawPathInPieces(painter, shape.path);
        }
        if (solid > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(sceneWithAlpha(text, solid));
            drawPathInPieces(painter, shape.path);
        }
    } else {
        const QRectF rect(-shape.size.width() / 2, -shape.size.height() / 2, shape.size.width(), shape.size.height());
        if (wire > 0) {
            // A picture has no pen to carry the strength, so it goes into the opacity. setOpacity
            // replaces the value set above, so alpha has to be included again.
            painter.setOpacity(clamp01(0.6 * wire * alpha));
            painter.drawImage(rect, sceneTinted(shape.picture, main));
        }
        if (grid > 0) {
            QImage P = sceneTinted(shape.picture, sceneTowardWhite(main, 0.5));
            {
                QPainter on(&P);
                // DestinationIn keeps the logo where the tile is opaque, thins it under the faint
                // bar and clears the rest. The inner block ends this painter before the picture is
                // drawn.
                on.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                int n = P.height() / 60;
                if (n < 4)
                    n = 3;
                on.fillRect(P.rect(), QBrush(sceneTitleTile(Qt::white, n)));
            }
            painter.setOpacity(clamp01(grid * alpha));
            painter.drawImage(rect, P);
        }
        if (solid > 0) {
            painter.setOpacity(clamp01(solid * alpha));
            painter.drawImage(rect, shape.picture);
        }
    }
    painter.restore();
}

// The clip must have its fx set, as it is read without a test. An empty scene leaves the picture
// untouched.
void SceneDesign::paintClip(QImage &picture, const Clip &clip, double frame, int fps)
{
    if (clip.fx->scene.isEmpty())
        return;
    const GeneratorTime time = generatorTime(clip, frame, fps);
    paintJson(picture, clip.fx->scene, time.t, time.length);
}

// Keeps the last scene in parsed form, so that the frames of one clip are not parsed again each
// time. The compact text is the key; two scenes painted in turn replace each other's entry.
void SceneDesign::paintJson(QImage &picture, const QJsonObject &scene, double t, double length)
{
    static QMutex mutex;
    static QByteArray text;
    static SceneDesign record;
    SceneDesign copy;
    {
        const QByteArray compact = QJsonDocument(scene).toJson(QJsonDocument::Compact);
        QMutexLocker lock(&mutex);
        if (compact != text) {
            text = compact;
            record = fromJson(scene);
        }
        // Copied under the lock and painted outside it, so threads can paint at once and a new
        // scene cannot change the record under them.
        copy = record;
    }
    paint(picture, copy, t, length);
}

// Starts from opaque black, so a scene that is fading or has a translucent background is shown
// over black. Empty sizes are raised to 1 by 1.
QImage SceneDesign::preview(const SceneDesign &scene, const QSize &size, double t, double length)
{
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    paint(picture, scene, t, length);
    return picture;
}

namespace {

// Whole-frame gradients, drawn as bands of rows side by side: a pixel's value
// depends only on where it is.
// Calls work(y0, y1) over bands of the rows [0, height) side by side.
void inRowBands(int height, const std::function<void(int, int)> &work)
{
    const int bands = std::clamp(QThread::idealThreadCount(), 1, 16);
    std::vector<std::function<void()>> jobs;
    for (int b = 0; b < bands; ++b) {
        // Neighbouring bands share their boundary, so no row is missed or done twice: 1080 rows in
        // 16 bands give 0 to 67, 67 to 135 and so on. The product is taken in 64 bits so that it
        // cannot overflow.
        const int y0 = int(qint64(height) * b / bands);
        const int y1 = int(qint64(height) * (b + 1) / bands);
        // With fewer rows than bands some bands are empty and get no job. `work` is captured by
        // reference, which holds because runOnQtPool waits.
        if (y1 > y0)
            jobs.emplace_back([&work, y0, y1] { work(y0, y1); });
    }
    runOnQtPool(jobs);
}

// Rows [y0, y1) of a 32-bit picture whose bits were taken before the bands
// started, as a picture of their own sharing its memory.
QImage rowsOf(uchar *bits, const QImage &picture, int y0, int y1)
{
    if (!bits)
        return {};
    return QImage(bits + qsizetype(y0) * picture.bytesPerLine(), picture.width(), y1 - y0, picture.bytesPerLine(),
                  picture.format());
}

// `add` added onto `rows` as Qt's Plus adds at full opacity: each byte of
// the premultiplied pixels summed and held at 255.
void addRows(QImage &rows, const QImage &add)
{
    if (rows.format() != QImage::Format_ARGB32_Premultiplied || add.format() != rows.format()
        || add.size() != rows.size()) {
        QPainter p(&rows);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(0, 0, add);
        return;
    }
    const int bytes = rows.width() * 4;
    for (int y = 0; y < rows.height(); ++y) {
        uchar *d = rows.scanLine(y);
        const uchar *a = add.constScanLine(y);
        int x = 0;
        // Sixteen bytes are four pixels at a time, each byte held at 255, so 200 + 100 gives 255.
        // The unaligned loads are needed since rows need not start on a 16-byte boundary. A width
        // of 1921 leaves 4 bytes for the loop below.
        for (; x + 16 <= bytes; x += 16) {
            const __m128i sum = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d + x)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x), sum);
        }
        for (; x < bytes; ++x)
            d[x] = uchar(std::min(int(d[x]) + int(a[x]), 255));
    }
}

// An opaque background covers whatever was drawn before it and is the same
// on every frame its look stays the same (the usual case: only formulas of
// time change it), so the last one is kept and copied. It is kept only once
// a look has come twice in a row: a moving one never pays for the copy.
struct KeptBackground
{
    QMutex mutex;
    BackgroundLook seen;
    BackgroundLook kept;
    QImage picture;
};

KeptBackground &keptBackground()
{
    static KeptBackground kept;
    return kept;
}

// Expects `from` to have at least as many rows as `to`, with pixels of the same format. Both
// pointers are taken before the bands start, so any detaching is over by then.
void copyRows(const QImage &from, QImage &to)
{
    const uchar *src = from.constBits();
    uchar *dst = to.bits();
    const qsizetype line = std::min(from.bytesPerLine(), to.bytesPerLine());
    bands::run(to.height(), 0, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(dst + y * to.bytesPerLine(), src + y * from.bytesPerLine(), size_t(line));
    });
}

void paintBackgroundInBands(QImage &base, const Frame &f, const Element &e)
{
    BackgroundLook look;
    look.size = base.size();
    look.bg = f.bg;
    look.main = f.main;
    look.glow = e.num("glow", 1);
    look.vignette = e.num("vignette", 0.7);
    // A translucent background lets earlier drawing show through, so its result depends on more
    // than the look and cannot be reused.
    const bool keepable = f.bg.alpha() == 255 && QSizeF(look.size) == f.camera.size;
    KeptBackground &kept = keptBackground();
    bool keep = false;
    if (keepable) {
        QImage picture;
        {
            QMutexLocker lock(&kept.mutex);
            // Taking the QImage shares its pixels, so another thread may replace the kept one
            // while this one is still copying.
            if (!kept.picture.isNull() && kept.kept == look)
                picture = kept.picture;
            // With an unchanging look the first frame notes it, the second paints and keeps it,
            // and the third copies it.
            keep = picture.isNull() && kept.seen == look;
            kept.seen = look;
        }
        if (!picture.isNull() && picture.format() == base.format()) {
            copyRows(picture, base);
            return;
        }
    }
    uchar *bits = base.bits();
    inRowBands(base.height(), [&](int y0, int y1) {
        QImage rows = rowsOf(bits, base, y0, y1);
        QPainter p(&rows);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(0, -y0);
        paintBackground(p, look);
    });
    if (keep) {
        // A picture of its own, not a share of `base`: sharing would force `base` to copy itself
        // at the next drawing.
        QImage copy(base.size(), base.format());
        copyRows(base, copy);
        QMutexLocker lock(&kept.mutex);
        kept.kept = look;
        kept.picture = copy;
    }
}

// One run over the elements: the base run draws the background and kinetic
// words on `base`, a layer run only what falls in its depth layer.
void runElements(Frame &f, QImage *base)
{
    const SceneDesign &scene = *f.scene;
    const double t = f.t;
    const double L = f.length;
    std::optional<QPainter> basePainter;
    // `base` may have one active painter at a time. It is closed before code that opens its own on
    // the picture or takes its bits, and opened again afterwards with the same hints.
    const auto openBase = [&] {
        basePainter.emplace(base);
        basePainter->setRenderHint(QPainter::Antialiasing);
        basePainter->setRenderHint(QPainter::SmoothPixmapTransform);
    };
    if (base)
        openBase();
    const QStringList &kinetic = SceneDesign::kineticKinds();
    for (const QJsonValue &value : scene.elements) {
        const QJsonObject o = value.toObject();
        Element e;
        e.o = &o;
        e.frame = &f;
        const QString kind = o.value(k("kind")).toString();
        e.seed = sceneSeed(sceneNumber(o, k("seed"), 11, f.vars));
        e.from = sceneNumber(o, k("from"), 0, f.vars);
        // Without an end of its own an element lasts past the scene: for a length of 8 it would
        // begin to fade at 8.55.
        e.to = sceneNumber(o, k("to"), L + 1, f.vars);
        e.v = sceneEnvelope(t, e.from, e.to, 0.35, 0.45);
        // This kind and the next three are tested before the visibility check: the background
        // ignores the time window, the title must set the glow even when hidden, the glitch has a
        // faster envelope of its own, and scanlines simply add 0.
        if (kind == QLatin1String("background")) {
            if (base) {
                basePainter.reset();
                paintBackgroundInBands(*base, f, e);
                openBase();
            }
        } else if (kind == QLatin1String("title")) {
            paintTitle(f, e);
        } else if (kind == QLatin1String("glitch")) {
            const double g = sceneEnvelope(t, e.from, e.to, 0.05, 0.1);
            // Of several glitches the strongest amount counts, while the seed is that of the last
            // one in the list.
            f.glitch = std::max(f.glitch, e.num("amount", 0.6) * g);
            f.glitchSeed = e.seed;
        } else if (kind == QLatin1String("scanlines")) {
            // Also skips a strength that is NaN.
            f.scanlines = std::max(f.scanlines, e.v * clamp01(e.num("opacity", 0.25)));
        } else if (!(e.v > 0)) {
            continue;
        } else if (kind == QLatin1String("grid")) {
            paintGrid(f, e);
        } else if (kind == QLatin1String("bokeh")) {
            paintBokeh(f, e);
        } else if (kind == QLatin1String("flares")) {
            paintFlares(f, e);
        } else if (kind == QLatin1String("streaks")) {
            paintStreaks(f, e);
        } else if (kind == QLatin1String("echoes")) {
            paintEchoes(f, e);
        } else if (kind == QLatin1String("hud")) {
            paintHud(f, e);
        } else if (kind == QLatin1String("tagline")) {
            paintTagline(f, e);
        } else if (base && kinetic.contains(kind)) {
            // Words of this kind paint straight onto the base picture, so they are sharp and lie
            // under all depth layers.
            basePainter.reset();
            SceneDesign::paintKinetic(*base, kind, o, scene, f.vars, t, e.v, f.camera);
            openBase();
        }
    }
}

} // namespace

// Draws over what `picture` already holds. The steps depend on each other: layers first, then
// their sum, then the glow made from the finished sum, and last the passes over the rows.
void SceneDesign::paint(QImage &picture, const SceneDesign &scene, double t, double length)
{
    if (picture.isNull() || scene.elements.isEmpty())
        return;
    Frame f;
    f.scene = &scene;
    f.t = t;
    f.length = length <= 0 ? scene.length : length;
    const double L = f.length;
    f.vars.t = t;
    // Formula variables: `f` counts 25 per unit of time and `p` runs from 0 to 1 over the scene.
    // They must be set before the first sceneNumber call below.
    f.vars.f = 25 * t;
    f.vars.p = clamp01(t / std::max(L, 0.01));
    f.vars.i = 0;
    f.vars.n = 1;

    const QSize size = picture.size();
    SceneCamera &c = f.camera;
    const QJsonObject &cam = scene.camera;
    const double at = sceneNumber(cam, k("at"), 0, f.vars);
    const double dur = std::max(sceneNumber(cam, k("dur"), 4.5, f.vars), 0.05);
    const double u = clamp01((t - at) / dur);
    const double zFrom = sceneNumber(cam, k("from"), -3000, f.vars);
    const double zTo = sceneNumber(cam, k("to"), 0, f.vars);
    const double drift = sceneNumber(cam, k("drift"), 30, f.vars);
    c.size = QSizeF(size);
    // Scene measures are meant for 1080 rows; a frame of 540 rows gets zoom 0.5.
    c.zoom = size.height() / 1080.0;
    // Quick start and soft stop: halfway through, 1 - 0.5 cubed is 0.875, so a move from -3000 to
    // 0 has already reached -375.
    c.z = zFrom + (zTo - zFrom) * (1 - std::pow(1 - u, 3));
    c.x = std::sin(0.7 * t) * drift;
    c.y = std::cos(0.53 * t) * drift * 0.35;
    // The lower limit keeps layerOf from dividing by zero.
    c.focus = std::max(sceneNumber(cam, k("focus"), 1000, f.vars), 100.0);
    c.blur = std::clamp(sceneNumber(cam, k("blur"), 1, f.vars), 0.0, 4.0);
    c.layers = kLayers;

    f.bg = scene.colour(k("bg"));
    f.main = scene.colour(k("main"));
    f.accent = scene.colour(k("accent"));
    f.text = scene.colour(k("text"));

    f.size = size;
    f.logo = logoPicture(scene.logo);
    QImage base = clearPicture(size);
    std::array<Frame, kLayers + 1> runs;
    std::array<Grown, kLayers> blurred;
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i <= kLayers; ++i) {
        // Copied while no painter exists yet. Run 0 is the base and run i draws layer i - 1, which
        // is why indices into `runs` below are one higher than layer numbers.
        runs[i] = f;
        runs[i].target = i - 1;
        jobs.emplace_back([&, i] {
            Frame &run = runs[i];
            runElements(run, run.target == kBase ? &base : nullptr);
            // Ends the painter first, so that all drawing is in the picture before it is blurred
            // or moved away.
            run.layerPainter.reset();
            // The blur is made in the same job, so the layers blur side by side. Layer 0 is left
            // as it is and later starts the sum.
            if (run.target >= 1 && !run.layerPicture.isNull())
                blurred[run.target] = Grown(run.layerPicture, 1 << (run.target + 1));
        });
    }
    runOnQtPool(jobs);
    f.glow = runs[0].glow;
    f.glitch = runs[0].glitch;
    f.glitchSeed = runs[0].glitchSeed;
    f.scanlines = runs[0].scanlines;

    bool anyLayer = false;
    for (int i = 1; i <= kLayers; ++i)
        anyLayer = anyLayer || !runs[i].layerPicture.isNull();
    // The base is not drawn on again: taking it spares a full-frame copy.
    QImage result = std::move(base);
    const int w = size.width();
    const int h = size.height();
    // What follows touches each row on its own, so it runs in bands of rows.
    // Layers left empty add nothing, blurred or not, nor does their glow.
    QImage sum;
    Grown wide, wider;
    if (anyLayer) {
        // The sharp layer starts the sum; without it the first blurred layer
        // is written, not added, as adding to a clear picture would copy.
        sum = std::move(runs[1].layerPicture);
        // Without a sharp layer `sum` is an uncleared kept picture, and the first blurred layer
        // has to overwrite each of its rows.
        const bool fresh = sum.isNull();
        if (fresh)
            sum = takePicture(size);
        uchar *sumBits = sum.bits();
        // A few rows at a time, so the grown rows are added while still in
        // the cache.
        inRowBands(h, [&](int y0, int y1) {
            constexpr int kRowsAtOnce = 8;
            for (int c0 = y0; c0 < y1; c0 += kRowsAtOnce) {
                const int c1 = std::min(c0 + kRowsAtOnce, y1);
                QImage rows = rowsOf(sumBits, sum, c0, c1);
                // Set anew for each group of rows, as each must have its own first layer written
                // before others are added.
                bool first = fresh;
                for (int i = 1; i < kLayers; ++i) {
                    if (blurred[i].isNull())
                        continue;
                    if (first)
                        blurred[i].rowsInto(c0, c1, rows);
                    else
                        addRows(rows, blurred[i].rows(c0, c1));
                    first = false;
                }
            }
        });
        // Both glows are made from the finished sum, so this must come after the bands above. They
        // are wider and softer than the layer itself, at a sixth and an eighteenth of the frame
        // size.
        if (f.glow > 0) {
            wide = Grown(sum, 6);
            wider = Grown(sum, 18);
        }
    }
    // A block of `rows` rows from `y` down, moved sideways by `dx` pixels. They are worked out
    // once here so that all row bands use the same ones.
    struct Shift
    {
        int y = 0;
        int rows = 0;
        int dx = 0;
    };
    std::vector<Shift> shifts;
    if (f.glitch > 0.01) {
        // Fourteen steps per unit of time; a little over half of them glitch and the others show a
        // still picture.
        const double stepValue = std::clamp(std::trunc(14 * t), -2147483648.0, 4294967295.0);
        const quint32 step = stepValue < 0 ? quint32(qint64(stepValue)) : quint32(quint64(stepValue));
        if (sceneRandom(f.glitchSeed, step, 1) < 0.55) {
            const int bands = 3 + int(5 * sceneRandom(f.glitchSeed, step, 2));
            for (int j = 0; j < bands; ++j) {
                const quint32 hj = f.glitchSeed * 747796405u - quint32(j) * 1403630843u - step * 562883173u;
                const auto B = [hj](quint32 kk) { return sceneHash(hj + kk * 1181783497u + 12345u); };
                // Between 1% and 7% of the height, at least 2 rows: 10 to 75 rows at 1080.
                const int bh = std::max(int(h * (0.06 * B(3) + 0.01)), 2);
                const int y = int((h - bh) * B(4));
                // Up to 45 pixels either way at full strength and zoom 1, so 27 for an amount of
                // 0.6.
                const double shift = std::clamp((B(5) - 0.5) * f.glitch * 90 * c.zoom, -1e6, 1e6);
                shifts.push_back({y, bh, int(shift)});
            }
        }
    }
    long long scanStep = 0;
    QColor shade;
    if (f.scanlines > 0.01) {
        // A dark line every third row at 1080 rows, every sixth at 2160, and never closer than
        // every second.
        scanStep = std::llround(3 * c.zoom);
        if (scanStep < 3)
            scanStep = 2;
        shade = sceneWithAlpha(Qt::black, f.scanlines);
    }
    const double fin = std::max(sceneNumber(scene.fade, k("in"), 0.4, f.vars), 0.0);
    const double fout = std::max(sceneNumber(scene.fade, k("out"), 0.6, f.vars), 0.0);
    // A fade time of 0 means a jump, handled apart to avoid dividing by zero.
    const double a = fin == 0 ? (t >= 0 ? 1.0 : 0.0) : clamp01(t / fin);
    // With length 8 and a fade-out of 0.6, t 7.7 gives 0.5 and so half the opacity.
    const double b = fout == 0 ? (t >= L ? 1.0 : 0.0) : clamp01((t - (L - fout)) / fout);
    const double opacity = clamp01(sceneSmoothstep(a) * (1 - sceneSmoothstep(b)));
    // A band of rows would lose another format's colour table or a device
    // pixel ratio's scale.
    const bool outInBands = picture.depth() == 32 && picture.devicePixelRatio() == 1.0;
    uchar *resultBits = result.bits();
    // Taken once before the bands, and not at all when nothing will be drawn, as bits() may copy a
    // shared picture.
    uchar *outBits = opacity > 0 && outInBands ? picture.bits() : nullptr;
    inRowBands(h, [&](int y0, int y1) {
        QImage rows = rowsOf(resultBits, result, y0, y1);
        if (!sum.isNull()) {
            // Wraps the rows of the sum without copying them; `sum` must stay alive and unchanged
            // until the bands are done.
            addRows(rows, QImage(sum.constScanLine(y0), w, y1 - y0, sum.bytesPerLine(), sum.format()));
            if (!wide.isNull() && !wider.isNull()) {
                QPainter p(&rows);
                p.setCompositionMode(QPainter::CompositionMode_Plus);
                // Both glows are added at reduced opacity, the wider at 0.8 of the other. Painter
                // opacity ends at 1, so a glow setting above that adds nothing to the first.
                p.setOpacity(std::min(f.glow, 1.0));
                p.drawImage(0, 0, wide.rows(y0, y1));
                p.setOpacity(std::min(0.8 * f.glow, 1.0));
                p.drawImage(0, 0, wider.rows(y0, y1));
            }
        }
        // A glitch band moves rows sideways only, so each band of rows
        // needs the rows it holds as they were.
        if (!shifts.empty()) {
            const QImage copy = rows.copy();
            QPainter p(&rows);
            for (const Shift &s : shifts) {
                // A shifted block may cross several bands; each band moves just the rows it holds.
                // Pixels the shift uncovers at the side keep their former content.
                const int from = std::max(s.y, y0);
                const int to = std::min(s.y + s.rows, y1);
                if (from < to)
                    p.drawImage(QPoint(s.dx, from - y0), copy, QRect(0, from - y0, w, to - from));
            }
        }
        if (scanStep > 0) {
            QPainter p(&rows);
            // Starts at the first multiple of the step within the band: from row 67 with step 3
            // that is 69. Lines thus fall on the same rows however the frame is cut.
            for (long long y = (y0 + scanStep - 1) / scanStep * scanStep; y < y1; y += scanStep)
                p.fillRect(QRect(0, int(y - y0), w, 1), shade);
        }
        if (outBits) {
            QImage out = rowsOf(outBits, picture, y0, y1);
            QPainter o(&out);
            // Normal blending, so during a fade the earlier content of the target shows through.
            o.setOpacity(opacity);
            o.drawImage(0, 0, rows);
        }
    });
    if (opacity > 0 && !outInBands) {
        QPainter out(&picture);
        out.setOpacity(opacity);
        out.drawImage(0, 0, result);
    }
    // Handed back last, when no band or wrapper reads the pixels any more. The sharp layer was
    // moved into `sum`, so its own entry in the loop may be null, which keepPicture ignores.
    keepPicture(sum);
    for (int i = 1; i <= kLayers; ++i)
        keepPicture(runs[i].layerPicture);
    keepPicture(result);
}

} // namespace editor
