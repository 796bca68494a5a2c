#pragma once

// An antialiased scanline rasteriser for solid fills of flattened outlines:
// signed area accumulated per pixel cell, nonzero winding clamped to full
// coverage, composited source-over. Outlines are kept in rows of 8, so
// bands of rows rasterise in parallel, each touching only the edges
// reaching it.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>

#include <array>
#include <cstdint>
#include <vector>

class QPainterPath;

namespace editor::coverage {

enum class Cap { Round, Square };
enum class Join { Round, Bevel };

// A pen's path flattened: its points with the direction in which the path
// arrives at each and leaves it, equal along a curve, so that only true
// corners get joins and the sides follow the curve's own normals.
class Line
{
public:
    void clear();
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    // The quadratic curve through control point c to e, flattened within
    // tolerance pixels along the curve and along its sides at that radius.
    void quadTo(QPointF c, QPointF e, double tolerance, double radius);
    void addPolyline(const QPolygonF &points);

    qsizetype size() const { return qsizetype(m_points.size()); }
    QPointF point(qsizetype i) const { return m_points[size_t(i)]; }
    QPointF arriving(qsizetype i) const { return m_in[size_t(i)]; }
    QPointF leaving(qsizetype i) const { return m_out[size_t(i)]; }

private:
    std::vector<QPointF> m_points, m_in, m_out;
};

// One solid fill: closed contours of straight edges.
class Shape
{
public:
    struct Edge
    {
        float x0, y0, x1, y1;
    };

    void clear();
    // Premultiplied colour, as QPainter fills with the colour.
    void setColor(const QColor &c);
    uint32_t color() const { return m_color; }
    // The colour at each coverage 0..255, as QPainter scales a solid span.
    const uint32_t *ramp() const { return m_ramp.data(); }
    // Contours, each closed back to its first point unless open: open ones
    // close only together with those of the base (see setBase).
    void beginContour(QPointF p, bool open = false);
    void lineTo(QPointF p);
    void addPolygon(const QPolygonF &polygon);
    // The outline of a pen of that width along the line; a line ending
    // where it began is closed, joined there instead of capped.
    void addStroke(const Line &line, double width, Cap cap, Join join);
    // The two open parts of an outline split at a point: the start, along
    // an open line up to its point k, and the rest, along a line from that
    // point on; d0 is the start's direction at k. Together they are closed,
    // as the whole outline is.
    void addStrokeStart(const Line &line, double width, Cap cap, Join join, qsizetype k);
    void addStrokeRest(const Line &line, double width, Cap cap, Join join, QPointF d0);
    // Edges painted with this shape's own, in its colour: the kept part of
    // an outline that grows. It must outlive this shape's painting.
    void setBase(const Shape *base) { m_base = base; }
    const Shape *base() const { return m_base; }
    // Sorts the edges into rows of kRows within a picture of that height; call
    // once after the contours are added.
    void finish(int height);

    bool isEmpty() const { return m_edgeCount == 0 && (!m_base || m_base->isEmpty()); }
    float top() const { return m_top; }
    float bottom() const { return m_bottom; }
    // The contours as a winding path, for painters that are not plain pictures.
    QPainterPath path() const;

    static constexpr int kRows = 8;
    int firstBucket() const { return m_firstBucket; }
    int bucketCount() const { return int(m_bucketStart.size()) - 1; }
    const Edge *bucketBegin(int b) const { return m_sorted.data() + m_bucketStart[size_t(b - m_firstBucket)]; }
    const Edge *bucketEnd(int b) const { return m_sorted.data() + m_bucketStart[size_t(b - m_firstBucket + 1)]; }

private:
    std::vector<QPointF> m_points;
    std::vector<int> m_contourStart;
    std::vector<bool> m_open;
    const Shape *m_base = nullptr;
    std::vector<Edge> m_sorted;
    std::vector<uint32_t> m_bucketStart, m_fill;
    size_t m_edgeCount = 0;
    int m_firstBucket = 0;
    float m_top = 0, m_bottom = 0;
    uint32_t m_color = 0;
    std::array<uint32_t, 256> m_ramp {};
};

// How paint sweeps the cells: row by row, or a bucket's rows side by side in
// the widest vectors the processor has (four lanes with the baseline
// instructions). Both give the same bytes.
enum class Sweep { Rows, Bands };

// Paints the shapes in order onto a 32-bit premultiplied ARGB picture.
void paint(QImage &target, const std::vector<const Shape *> &shapes, Sweep sweep = Sweep::Bands);

// The painter's per-pixel step on its own: the colour at coverages k laid
// over n premultiplied pixels, four at a time where the processor can or
// one by one; both give the same bytes.
void layCoverage(uint32_t *dst, const uint8_t *k, int n, uint32_t color, bool fourAtOnce);

} // namespace editor::coverage
