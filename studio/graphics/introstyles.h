#pragma once

#include "studio/graphics/intro.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>

#include <QImage>
#include <QPainter>

#include <vector>

#include <functional>
#include <memory>

// The intro styles: each number registered once, with the painter that draws it.
struct IntroStyle
{
    using Paint = void (*)(QPainter &, const QRectF &, const IntroPlay &, const IntroMoment &);
    int style = 0;
    Paint paint = nullptr;
    // Drawn even while the card does not cover the picture yet (in the in phase and while leaving).
    bool paintsUncovered = false;
};

constexpr int kIntroStyleCount = 34;

// A small picture over the target for soft light (glows, rays, halos), enlarged onto it in one pass:
// large antialiased shapes and gradient fills cost many times more at full size. Layers of Screen, Plus
// or source-over light gather in it as they would on the target, since those blends are associative.
class SoftLayer
{
public:
    SoftLayer(const QRectF &target, QPainter::CompositionMode mode, double scale = 0.25);
    // Paints in the target's coordinates.
    QPainter &painter() { return m_painter; }
    // The gathered light, once the painter has ended (drawOnto ends it).
    const QImage &picture() const { return m_picture; }
    // Blends the gathered light onto p with the layer's mode, through p's own transform; needed as blendLayer's.
    void drawOnto(QPainter &p, const std::function<bool(int, int)> &needed = {});

private:
    QRectF m_target;
    double m_scale;
    QPainter::CompositionMode m_mode;
    QImage m_picture;
    QPainter m_painter;
};

// Draws picture (made at scale of the target's size) enlarged over target on p with mode. Screen and
// Plus onto a plain premultiplied picture are blended here row by row with the raster engine's arithmetic,
// after the engine enlarges the layer: its generic blend of those modes costs more than the enlarging.
// Where target lands on p's device under its world transform, when that is
// whole pixels under a plain translation.
bool wholeDeviceRect(const QPainter &p, const QRectF &target, QRect *area);

// painter.fillRect(rect, brush), where window (if given) holds the device pixels painter's clip lets through: a
// fill in perspective then goes in one walk over the window's rows alone with the clip off, where that gives the
// engine's pixels (the engine walks the shape over every row of the picture, whatever the clip).
void fillRectIn(QPainter &painter, const QRectF &rect, const QBrush &brush, const QRect *window);
// paintIntroBackground, its fills through fillRectIn with window.
void paintIntroBackgroundIn(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                            const QRect *window);

// needed(first, end), where given, says whether the engine's own source-over or destination-in blend must reach
// device rows [first, end): where the caller knows it changes nothing that will show, those rows are left out, in
// bands of fewer rows. (Only whole rows: the engine's fill of an enlarged picture cut at a column covers a row's
// pixels a little differently.)
// then, where given, draws over the blend as paintInBands(p, then) would; where the layer goes on band by band by
// hand, each band draws its rows of it right after blending them, while they are fresh in its cache.
void blendLayer(QPainter &p, const QRectF &target, const QImage &picture, double scale, QPainter::CompositionMode mode,
                const std::function<bool(int, int)> &needed = {}, const std::function<void(QPainter &)> &then = {});

// Runs work (painting shapes and pictures, never text: a thread's fonts lay text out) on a thread of
// Qt's pool and waits for it. From there the raster engine fills a tall shape's spans itself instead of
// handing them out to the pool batch by batch, which costs more than the fills under load. Runs here when
// this is a pool thread already or none is free.
void runOnPoolThread(const std::function<void()> &work);

// Runs paint (shapes and pictures, never text) once for each band of rows of p's picture on all cores, each
// with a painter of its own over its rows in p's state, moved up by the band's first row. Every fill samples
// at device pixel centres and a shift by whole rows moves nothing within a pixel, so each band's pixels come
// out as p alone would draw them. Where p's picture or state does not allow it (clipped, not a plain
// premultiplied picture), paint runs with p on a pool thread.
void paintInBands(QPainter &p, const std::function<void(QPainter &)> &paint);
// Whether paintInBands shares p's picture out in bands (rather than painting with p on a pool thread).
bool drawsInBands(const QPainter &p);
// As paintInBands, with each band's picture ending at the band's last row, for fills and pens wider than a
// pixel on the device: the engine then rasterises no shape past it (it walks a shape's outline over the whole
// picture, whatever the clip), and a row's coverage comes from the outline's edges in that row alone, so the
// band's pixels stay the same. Not for thinner pens: their stroker cuts its lines at the picture's edge.
void paintInBandsDownTo(QPainter &p, const std::function<void(QPainter &)> &paint);

// Device rows [first, end) whose drawing costs a band that reaches them as much as cost more rows, once; whole:
// drawn by one band (a clip of its own cut at a band's first row lets through a little more than one painter's).
struct CostlyRows
{
    int first = 0;
    int end = 0;
    double cost = 0;
    bool whole = false;
};
// As paintInBands, one band a core, cut so that the bands cost about the same with the costly rows counted.
// meanwhile runs on this thread once the bands have been handed out, before this thread takes any.
void paintInBandsOf(QPainter &p, const QList<CostlyRows> &costly, const std::function<void(QPainter &)> &paint,
                    const std::function<void()> &meanwhile = {});

// Painters of a band of rows of frame, each in p's state (taken when made) over the picture from its top to the
// band's end, or to its last row, clipped to the band's rows.
class BandPainters
{
public:
    BandPainters(const QPainter &p, QImage *frame, bool endAtBand);
    void paint(int first, int end, const std::function<void(QPainter &)> &paint) const;

private:
    uchar *m_bits;
    qsizetype m_stride;
    int m_width;
    int m_height;
    QImage::Format m_format;
    bool m_endAtBand;
    QPainter::RenderHints m_hints;
    QPainter::CompositionMode m_mode;
    double m_opacity;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_world;
};

// Runs paint (shapes and pictures, never text) for each band of rows of p's picture on Qt's pool, with a painter
// in p's state over a view of the picture from the band's first row (moved up by it) to its end, clipped by clip
// first where one is given. Qt rasterises an outline over every row of its device, many times over for a tall
// one, so a view pays for its own rows only. outlines are those clip and paint fill or clip to; each band is handed
// the subpaths of them that reach its rows, as paths of its own (a path is not to be drawn on two threads at
// once). A view starts at the picture's top instead, clipped to the band, unless every point the engine takes
// from those lands on it on the same 1/64 pixel as on the whole picture, and movable(top) says the rest of paint's
// drawing does. meanwhile runs on this thread while the bands are clipped. False, with nothing drawn, where p does
// not allow it (clipped, turned, moved vertically, not a plain picture) or a band's clip would not let through
// what the whole picture's does.
using RowViewPaint = std::function<void(QPainter &, const QList<QPainterPath> &)>;
bool paintInRowViews(QPainter &p, const QList<QPainterPath> &outlines, const std::function<bool(int)> &movable,
                     const RowViewPaint &clip, const RowViewPaint &paint, const std::function<void()> &meanwhile = {});

// path with its closed subpaths from right to left (by their leftmost points), the same shape. Qt's rasteriser
// files each row's cells in order of x, searching from the left, so a clip to many pieces side by side is made
// faster with the rightmost first; each cell sums the same, so the clip is the same.
QPainterPath rightToLeft(const QPainterPath &path);
// The closed subpaths of path that reach rows first to end, with its fill rule. One that lies wholly above or
// below them covers nothing of theirs, neither on its own nor in its share of the winding.
QPainterPath subpathsOver(const QPainterPath &path, int first, int end);
// The highest row at or above first at which a view of a picture may start for outlines drawn on it with no vertical
// move, each point the engine takes from them landing on the same 1/64 pixel as on the whole picture: first, or 0.
int viewTop(const QList<QPainterPath> &outlines, int first);

// painter.fillRect(rect, g) for each gradient g in turn (linear with pad spread, or radial), where painter is
// turned (a rotation with the same scale both ways) and clipped to the device pixels clip alone: filled band by
// band on all cores with the raster engine's very bytes, its spans handed on in its batches and segments and each
// run of them fetched from its first pixel. False, with nothing drawn, where the painter, picture, rect or a
// gradient is not one done here.
bool fillTurnedGradients(QPainter &painter, const QRect &clip, const QRectF &rect,
                         const std::vector<const QGradient *> &gradients);
// painter.drawImage(target, image) smoothly on such a painter, image premultiplied and enlarged less than eight
// times, the same way band by band; false, with nothing drawn, where not.
bool drawTurnedImage(QPainter &painter, const QRect &clip, const QRectF &target, const QImage &image);
// The same, device rows [first, end) first; then between runs on this thread and the other rows are drawn while
// what it starts goes on (it must not touch them). Where false, between has not run.
bool drawTurnedImage(QPainter &painter, const QRect &clip, const QRectF &target, const QImage &image, int first,
                     int end, const std::function<void()> &between);
// paintIntroBackground on such a painter, its gradients filled by fillTurnedGradients; false, with nothing
// drawn, where that does not apply.
bool paintTurnedIntroBackground(QPainter &painter, const QRect &clip, const QRectF &target, const IntroPlay &play,
                                double timeMs);
// painter.fillRect(rect, g) for each gradient g in turn as fillTurnedGradients fills them, where painter is at
// most moved and not clipped; false, with nothing drawn, where not.
bool fillUprightGradients(QPainter &painter, const QRectF &rect, const std::vector<const QGradient *> &gradients);
// paintIntroBackground where its gradients are filled (moved by a fraction of a pixel), by fillUprightGradients on
// all cores; false, with nothing drawn, where the layers are blitted or that does not apply.
bool paintUprightIntroBackground(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs);
// paintIntroBackground on an unclipped painter scaled the same both ways (not turned), its gradients filled on all
// cores as fillUprightGradients fills them; false, with nothing drawn, where not.
bool paintScaledIntroBackground(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs);
// Whether the engine takes painter's clip for a rectangle that holds the whole picture (so it keeps no pixel from
// anything drawn under it: the same as no clip).
bool clipHoldsPicture(const QPainter &painter);

// The registrations, one row per style (the Video file style is drawn by paintIntro itself).
const QList<IntroStyle> &introStyles();

// Wipes, shapes and turns.
void paintCurtain(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintBars(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintCircle(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintZoom(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintOpeningLines(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintDiagonalSweep(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintSlideIn(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintFlip(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintCubeTurn(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m);
void paintVenetianBlinds(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                         double textOpacity);
void paintCornerSplit(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                      double textOpacity);
void paintClockWipe(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                    double textOpacity);
void paintDiamondStar(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                      double textOpacity, bool star);
void paintCheckerboard(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                       double textOpacity);
void paintSpiralTiles(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                      double textOpacity);
void paintWave(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, double textOpacity);
void paintSplitSlide(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                     double textOpacity);
void paintTileFlip(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                   double textOpacity);
void paintTornPaper(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                    double textOpacity);
// painter.drawText(rect, flags, text) in the painter's font and pen, for words that stay the same while they play.
// Glyphs larger than Qt keeps as pictures are laid out once into outlines that never go through its glyph cache:
// upright, filled once into a picture of the line's own, kept for later frames and blitted at whole device pixels
// (the pen's alpha as opacity); turned or scaled, filled once into a picture at a power of two of the device's
// resolution near the scale and sampled through the transform, each device row from where the picture starts on it,
// so that a painter of a band of rows pays for its rows only and draws them as a painter of all rows does.
void drawTextLine(QPainter &painter, const QRectF &rect, int flags, const QString &text);

// What paintIntroText draws at a moment, laid out on the calling thread (its fonts lay text out).
struct IntroTextRun
{
    QPainterPath outline; // a text item's glyphs at the origin
    QPointF at;           // where the item goes
    QRectF bounds;        // of the outline there, worked out before it is drawn on several threads
};
struct IntroTextLine
{
    QRectF rect;
    QColor colour;
    // The glyph outlines Qt fills for the line where it cannot draw cached glyphs (in perspective), when kept.
    QList<IntroTextRun> runs;
    bool kept = false;
};
struct IntroTextLayout
{
    bool shown = false;
    QRectF target;
    double opacity = 1;
    bool hasLogo = false, hasTitle = false, hasBar = false, hasSubtitle = false;
    QRectF logoBox;
    double logoFade = 1;
    QFont titleFont, subFont;
    QRectF titleClip;
    IntroTextLine titleShadow, title, subtitle;
    QRectF bar;
    double subOpacity = 1;
    bool outlinesKept = false;
};
IntroTextLayout layoutIntroText(const QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                                double opacity);
// Keeps the lines' glyph outlines (outlinesKept), so that drawIntroText fills them on any thread, as Qt fills text
// it cannot draw from cached glyphs. Without them it draws the text with painter's fonts. Only the lines' runs
// change: the layout's rectangles are the same before and after.
void keepIntroTextOutlines(const QPainter &painter, const IntroPlay &play, IntroTextLayout &layout);
// within: the device rows painter draws on (a band's), or null for all; what cannot reach them is left out.
// window: as fillRectIn's, for the bar and the subtitle's outlines (the title keeps its own clip).
void drawIntroText(QPainter &painter, const IntroPlay &play, const IntroTextLayout &layout,
                   const QRect *within = nullptr, const QRect *window = nullptr);
// Whether the card drawn into a picture of target's size (moved to its top left) is opaque over every pixel of it,
// each pixel drawn over by the background first, whatever the picture held.
bool introCardIsOpaque(const QRectF &target, const IntroPlay &play);
// Makes the layers paintIntroBackground blits for target and play with painter, where it blits them: the bands of
// a first frame then find them made, instead of each making its own.
void keepIntroBackground(const QPainter &painter, const QRectF &target, const IntroPlay &play);
// The device rows of the logo, the title and the subtitle with the bar under toDevice and what their fills cost.
QList<CostlyRows> introTextRows(const IntroTextLayout &layout, const QTransform &toDevice);
// The device rows [first, end) outside which drawIntroText of layout leaves every pixel as it was, under painter's
// transform (at most a translation); false where that is not known (turned, or a line of text that may break).
bool introTextReach(const QPainter &painter, const IntroPlay &play, const IntroTextLayout &layout, int *first,
                    int *end);
// Clips painter for drawIntroText of layout (laid out on painter moved further by moved) as a clip to path does: to
// the subpaths of path over the rows the text may reach, where the engine takes that clip as it takes path's (else
// to path).
void clipIntroText(QPainter &painter, const IntroPlay &play, const IntroTextLayout &layout, const QPainterPath &path,
                   const QPointF &moved = QPointF());
// clipIntroText then drawIntroText of a layout on painter's picture, in two steps, over a view of the picture's rows
// the text may reach where that gives the same pixels: the engine rasterises a clip over every row of its device. clip
// returns at once, the view's clip being made on a pool thread where one is free, while other threads draw other
// rows of the picture; draw once they are done. painter is left as it was unless the view is not taken.
class IntroTextThrough
{
public:
    IntroTextThrough();
    ~IntroTextThrough();
    void clip(QPainter &painter, const IntroPlay &play, const IntroTextLayout &layout, const QPainterPath &path);
    void draw(QPainter &painter, const IntroPlay &play, const IntroTextLayout &layout);

private:
    struct View;
    std::vector<std::unique_ptr<View>> m_views;
    bool m_clipped = false; // painter itself clipped, as clipIntroText
};
// The pixels [x, x + count) of device row y that a clip lets through at coverage.
struct CoverSpan
{
    int x = 0;
    int y = 0;
    int count = 0;
    int coverage = 0;
};
// paintIntroBackground of the card through a clip that holds spans (each pixel in one at most), blended layer by
// layer as the engine blends each through the clip's spans. False, with nothing drawn, where the layers are not
// blitted (a picture of its own, not on whole pixels) or the painter draws otherwise.
bool blendIntroBackgroundThrough(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                                 const std::vector<CoverSpan> &spans);
// The spans an antialiased clip to path holds as the engine keeps them (clipSpansOnePass's as the engine's
// rasteriser hands them on: none of no coverage, a row's neighbouring spans of one coverage joined); false where
// the one walk does not take the painter or the path.
bool engineClipSpans(QPainter &p, const QPainterPath &path, std::vector<CoverSpan> &spans);
// paintIntroBackground of the card, its layers filled (not blitted: moved by a fraction of a pixel), on a painter
// at most moved and unclipped, as under an antialiased clip that holds spans (as clipSpansOnePass hands them and the
// engine takes for no rectangle): the gradients on all cores as fillUprightGradients fills them, their spans cut to
// the clip's as the engine cuts them. False, with nothing drawn, where not.
bool fillIntroBackgroundThrough(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs,
                                const std::vector<CoverSpan> &clip);
// The card turned about a vertical axis through pivot, seen from 1.6 x max(W, H).
void paintCard3D(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double textOpacity, double angle,
                 const QPointF &pivot, double shade);
QPainterPath starPath(const QPointF &centre, double outer, double inner, int points, double rotation);
// The cells of a 16 x 9 grid in a clockwise spiral from the top-left, as (row, column).
QList<QPoint> spiralCells(int columns, int rows);

// Effects.
void paintParticles(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                    double textOpacity);
void paintLightLeak(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double inProgress,
                    double outProgress, bool leaving, double cover, double textOpacity);
void paintDigitalGlitch(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double inProgress,
                        double outProgress, bool leaving, double textOpacity);
void paintShatter(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double inProgress,
                  double outProgress, bool leaving, double textOpacity);
void paintInkSpread(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                    double textOpacity);
void paintEnergyBurst(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double inProgress,
                      double outProgress, bool leaving, double cover, double textOpacity);
void paintPixelMosaic(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                      double textOpacity);
void paintBokeh(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, double textOpacity);

// The news opener.
void paintBreakingNews(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, bool leaving,
                       double textOpacity);

// Themed cards.
void paintFilmCountdown(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, bool leaving,
                        double textOpacity);
void paintNeonSign(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                   double textOpacity);
void paintTypewriter(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                     double textOpacity);
void paintSunburst(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                   double textOpacity);
// One wall piece of a tunnel segment: type 0 top, 1 bottom, 2 side.
void paintTunnelFace(QPainter &p, QPolygonF face, const QPointF &normal, int type, double spread, int index,
                     double shade, const QSizeF &size, const IntroPlay &play);
