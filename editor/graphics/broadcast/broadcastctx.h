#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace editor {

class PoolRelay;

// Shared colours of the broadcast painters.
inline const QColor broadcastInk{14, 16, 22, 235};
inline const QColor broadcastPaper{250, 250, 250, 255};

// The painter context of one frame of a broadcast graphic. Layouts are made
// for a picture 1920 pixels wide: a design size N is N × scale pixels.
// Painters read it; none keeps state between frames.
struct BroadcastCtx
{
    QPainter *painter = nullptr;
    double width = 0;
    double height = 0;
    double scale = 1;
    QRectF safe;
    QColor accent;
    QString family;
    QStringList lines;
    double t = 0;
    double remaining = 0;
    double length = 0;
    int fps = 1;
    // The frame's pool jobs go through it, when set.
    PoolRelay *relay = nullptr;

    // Line n (from 1), trimmed; empty past the end.
    QString line(int n) const;
    // Advance in picture pixels of the text at the design size px.
    double textWidth(const QString &text, double px, int weight) const;
    // The text crawling right to left at 150 design pixels a second.
    void crawl(const QRectF &rect, const QString &text, double px, const QColor &colour, double delay) const;
    // A rounded tile with the initials of the name.
    void monogram(const QRectF &rect, const QString &name) const;
    // The painter's drawText with its font and pen; text Qt would fill slowly on this thread is laid
    // out here and filled from a pool thread, to the same pixels. clip is the rectangle the painter
    // was clipped to (from no clip) before, if it was.
    void drawText(const QRectF &rect, int flags, const QString &text, const QRectF &clip = QRectF()) const;
    // Draws the text with a font of the family (size in design pixels),
    // fitted to the rectangle's width when fit is set.
    void textInRect(const QRectF &rect, int flags, const QString &text, double size, int weight, const QColor &colour,
                    bool fit) const;

    // Full-frame pieces.
    // Copies onto the frame of the painter onto the opaque full-frame picture that draw paints (on a
    // painter set up as the frame's), drawing it once per key and frame size; false, with nothing
    // drawn, where onto is not in the plain state such a copy needs, and the caller draws itself.
    static bool keptBackdrop(QPainter &onto, const QString &key, const std::function<void(QPainter &)> &draw);
    // Runs draw (shapes only: text stays on the frame's own thread, whose fonts lay it out) with a
    // painter on the frame from a thread of Qt's pool, where the raster engine fills a tall shape's
    // spans itself instead of handing them out to the pool batch by batch; false, with nothing drawn,
    // where the frame's painter is not in the plain state this needs, and the caller draws itself.
    bool onPoolThread(const std::function<void(QPainter &)> &draw) const;
    void fullFrameBackdrop() const;
    void boardTitle(double opacity) const;
    void glassCard(const QRectF &rect, double strength) const;
    // The rectangle a glass card's fill and edge keep within.
    QRectF glassCardReach(const QRectF &rect) const;
    // The glass cards (rectangle and opacity) in order, from pool threads where the painter allows (side
    // by side where no two reach each other); the painter's opacity is left at the last card's.
    void glassCards(const QList<std::pair<QRectF, double>> &cards, double strength) const;

    // Weather symbols.
    void skyIcon(const QPointF &centre, double size, int sky) const;
    void sun(const QPointF &centre, double radius) const;
    void cloud(const QPointF &centre, double size, const QColor &colour) const;
};

// Shapes drawn on the frame from threads of Qt's pool side by side, each from when it is started
// (as onPoolThread draws, shapes only), beside the frame's own thread: what each draws must lie apart
// from what the others draw and from what the frame's thread draws until it has waited for it.
class SideBySideShapes
{
public:
    explicit SideBySideShapes(const BroadcastCtx &c);
    // Waits for every started drawing.
    ~SideBySideShapes();
    SideBySideShapes(const SideBySideShapes &) = delete;
    SideBySideShapes &operator=(const SideBySideShapes &) = delete;

    // False where the frame's painter is not in the plain state this needs (draw in place instead).
    bool ok() const;
    // Starts draw with a painter on the frame; its number is the count started before.
    void start(std::function<void(QPainter &)> draw);
    // Waits for drawing number n.
    void wait(int n);

private:
    struct Job;
    std::vector<std::shared_ptr<Job>> m_jobs;
    uchar *m_bits = nullptr;
    QSize m_size;
    qsizetype m_stride = 0;
    QPainter::RenderHints m_hints;
};

// Whether no two of the rectangles meet.
bool broadcastApart(const QList<QRectF> &rects);

// A font of the family at the pixel size (picture pixels), shrunk so the text
// fits the maximum width when that is above 0.
QFont fittedFont(const QString &family, double pixelSize, int weight, const QString &text, double maxWidth);
// The picture at the path as premultiplied ARGB32, read once per path; null
// when the path is empty or does not read as a picture.
QImage logoPicture(const QString &path);
// The monogram's letters: the first letter of each word, upper-cased, at most 3.
QString monogramInitials(const QString &name);
// Label and value of a "Label: value" line, split at the first colon.
std::pair<QString, QString> splitLabelValue(const QString &line);

// The shapes of the time phases.
double broadcastClamp01(double x);
double broadcastOut3(double x);

} // namespace editor
