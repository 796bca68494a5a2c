#pragma once

#include "common/picturemark.h"
#include "studio/model/scene.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/compositorhooks.h"
#include "studio/engine/compositorticker.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CaptureHub;
class QPainter;

// A layer's rectangle of canvas fractions in whole pixels of the canvas.
QRect layerRect(const QRectF &r, const QSize &canvas);

// When a built-in graphic began to appear and to disappear (-1 while shown).
struct ShowHide
{
    qint64 shownAt = 0;
    qint64 hiddenAt = -1;
};

struct TickerState
{
    qint64 shownAt = 0;
    qint64 hiddenAt = -1;
    QString lookText; // null before the first parse
    TickerLook look;
    QImage strip;     // one period of the running text, premultiplied ARGB32
    QString stripText;
    QColor stripColor;
    int stripPixelSize = 0;
    double stripScale = 1.0;
    double stripAdvance = 0;
};

struct TitleState
{
    qint64 shownAt = 0;
    qint64 hiddenAt = -1;
    QString lookText;
    QString textSeen;
    QColor colorSeen;
    CgLookPtr nameTitle;
    CgLookPtr newsStrap;
    GfxItem gfx;
    double gfxX = 0;
    double gfxY = 0.93;
};

struct KeyedEntry
{
    PictureMark picture;
    QString keyText;
    QSize size;
    QImage keyed;
};

struct Studio3DBase
{
    QString key;
    QImage base;
    std::vector<float> depth;
};

struct Studio3DJob
{
    QFuture<QImage> job; // a finished, cancelled future counts as no job
    QImage last;
    qint64 lastUsed = -1;
    QList<qint64> consumed;
    // The static set the jobs of this source draw on; one job at a time uses it.
    std::shared_ptr<Studio3DBase> base = std::make_shared<Studio3DBase>();

    Studio3DJob();
};

// The donations panel's published values.
struct DonationsSnapshot
{
    struct Entry
    {
        QString who;
        QString amount;
    };
    QString title;
    QString currency;
    double raised = 0;
    double goal = 0; // 0 or less: no goal
    QList<Entry> recent;
};

// What the compositors draw from besides their scene: the rundown's scenes
// (for nested scenes), the values other windows publish and the modules'
// hooks. The owner publishes a whole new snapshot when any part changes and
// hands it to its compositors; a frame draws from the one it started with.
struct CompositorTables
{
    QHash<qint64, Scene> scenes;
    DonationsSnapshot donations;
    QString subtitleLine;
    double graphicsTop = 1.0; // top of the lower graphics, a fraction of the canvas height
    CompositorHooks hooks;

    // The studio's scenes, each with the files its layers draw from loaded.
    void setScenes(const QList<Scene> &list);
    // The snapshot of a compositor nobody handed one: nothing published.
    static std::shared_ptr<const CompositorTables> none();
};

// Loads the files a scene's layers draw from (their kinds' prepare): done when
// a scene is loaded, so it is whole on air however it gets there.
void prepareSceneFiles(const Scene &scene);

// One place of a scene-in-scene source.
struct ScenePlace
{
    qint64 sceneId = 0;
    QRectF rect;  // fractions of the place area
    bool hasRect = false;
};

// The places of a scene-in-scene text; a is the area's aspect, b a scene picture's.
QList<ScenePlace> parsePlaces(const QString &text, double a, double b);
QString placesToString(const QList<ScenePlace> &places);

// Fits a picture into a rectangle keeping its aspect (letterboxed, never cropped).
void drawFitted(QPainter &painter, const QImage &picture, const QRect &rect);
void paintTestPattern(QPainter &painter, const QRect &rect, qint64 time);

// Draws one scene into a picture of any size at any moment. Drawn by one
// thread at a time; setScene may come from any thread. Tables keep the
// per-source animations and caches from frame to frame.
class Compositor
{
public:
    static constexpr int kMaxNesting = 2;     // children of children draw no nested scenes
    static constexpr int kPoolSizes = 3;      // canvas sizes kept before the pool is emptied
    static constexpr int kQrCacheTexts = 32;  // the cache is emptied when it holds more
    static constexpr int kMaxKeyedWidth = 1920;
    static constexpr int kMaxKeyedHeight = 1080;
    static constexpr int kMaxStripWidth = 32000;

    explicit Compositor(CaptureHub *hub);
    ~Compositor();
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;

    // Pictures of live sources from a feed instead of the hub (capture id to
    // picture); children inherit it.
    using PictureFeed = std::function<QImage(const QString &captureId)>;
    void setPictureFeed(PictureFeed feed);

    void setScene(const Scene &scene);
    Scene scene() const;
    // The published tables to draw from (null: nothing published); children
    // draw from their parent's.
    void setTables(std::shared_ptr<const CompositorTables> tables);
    std::shared_ptr<const CompositorTables> tables() const;
    QImage render(const QSize &size, qint64 time);
    void drawOverlays(QPainter &painter, const QSize &size, qint64 time);
    int layerCount() const;
    bool squeezeArea(const QSize &canvas, qint64 time, QRectF &out);
    QImage &scenePicture(const QSize &size);
    void drawSource(QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas, qint64 time);
    void pruneState(const Scene &scene);
    void adoptGraphicsState(Compositor &other);
    // The scene's shown tickers, titles, GFX items and QR codes counted as on
    // air since that time, so a fresh compositor's first drawing finds them
    // in, not at the start of their entrance.
    void showGraphicsSince(const Scene &scene, qint64 since);
    void adoptStudio3DJobs(Compositor &other);

    QImage cachedImage(const QString &path);
    QImage keyedPicture(const Source &source, const QImage &raw, const QSize &size);
    QImage livePicture(const Source &source);

    // The drawings the built-in kinds' descriptions call.
    void drawTicker(QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas, qint64 time);
    void drawTitle(QPainter &painter, const Source &source, const QRect &rect, qint64 time);
    void drawQrSource(QPainter &painter, const Source &source, const QRect &rect, qint64 time);
    void drawNested(QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas, qint64 time);
    void drawSlideshow(QPainter &painter, const Source &source, const QRect &rect, qint64 time);
    void drawDonations(QPainter &painter, const Source &source, const QRect &rect);
    void drawSubtitles(QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas);
    void drawClock(QPainter &painter, const Source &source, const QRect &rect);

    static void applyKey(QImage &picture, const ColorKey &key);
    // Person slots (bit i) of the last top-level 3D studio drawn whose picture
    // had to be cut out; one value for the process, the last drawing wins.
    static int cutOutTalentMask();
    static void publishCutOutTalentMask(int mask);

    // While a frame is drawn: the scene copy under way and the tables it draws
    // from (outside a frame: no scene, the published tables).
    const Scene *drawingScene() const { return m_drawing; }
    // The scene of the last frame drawn (drawing thread only): setScene may
    // already name another, which its next frame shows.
    qint64 drawnSceneId() const { return m_drawnSceneId; }
    std::shared_ptr<const CompositorTables> frameTables() const { return m_frame ? m_frame : tables(); }
    // The kept compositor of a scene drawn inside this one (made on first use,
    // one level deeper, same pictures), handed this frame's tables.
    Compositor &childFor(qint64 key);
    static int qrCacheCount();

    // Members in the order the compositor's users and hand-overs rely on.
    int nestingDepth = 0;
    bool liveStudio3D = false;
    QHash<qint64, Studio3DJob> studio3DJobs;
    QHash<qint64, Studio3DBase> studio3DBases;
    QHash<qint64, std::shared_ptr<Compositor>> childCompositors;
    bool useVirtualCamera = true;

private:
    CaptureHub *m_hub = nullptr;

public:
    QHash<qint64, TitleState> titleStates;
    QHash<qint64, ShowHide> qrShowHide;

private:
    mutable std::mutex m_mutex;
    Scene m_scene;
    std::shared_ptr<const CompositorTables> m_tables;

public:
    QHash<QString, QImage> imageFiles;
    QHash<qint64, TickerState> tickerStates;
    QHash<qint64, KeyedEntry> keyedPictures;
    QHash<quint64, QList<QImage>> canvasPool;

private:
    struct View
    {
        QTransform transform;
        double zoom = 1;
        bool onlySetMoves = false;
    };
    View viewOf(const Scene &scene, const QSize &size, bool live3D) const;
    void drawLayers(QPainter &painter, const Scene &scene, const QSize &size, qint64 time, const View &view,
                    const QTransform &base);
    // The one picture a scene shows as it is: a live or still picture alone,
    // covering the frame, with nothing changing it.
    const QImage *passThrough(const Scene &scene, qint64 time, QImage *picture);

    PictureFeed m_feed;
    std::shared_ptr<const CompositorTables> m_frame; // the tables of the drawing under way
    // The scene copy being drawn, which setScene may already have replaced.
    const Scene *m_drawing = nullptr;
    qint64 m_drawnSceneId = 0;
};
