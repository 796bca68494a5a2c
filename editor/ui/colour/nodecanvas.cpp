/*
 * Lays out a chain of colour nodes as boxes between an input and an output, and turns clicks and
 * drags into signals. A node flagged parallel shares the column of the node before it; columnOf
 * and rowOf derive that from the list, and the boxes, wires, size hint and drop target build on
 * them. The canvas doesn't alter the chain itself: it emits toggled, chosen or moved, and shows a
 * new order once setChain brings it. Thumbnails are graded on the global thread pool, with
 * m_generation telling a late result from the current one.
 */
#include "editor/ui/colour/nodecanvas.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kBoxWidth = 112;
constexpr int kBoxHeight = 90;
constexpr int kColumnStep = 140;
constexpr int kRowStep = 104;
constexpr int kDragSlack = 8;
constexpr int kDotReach = 9;
const QSize kThumbSize(100, 56);

QPointF leftMiddle(const QRect &r)
{
    return QPointF(r.left(), r.top() + r.height() / 2.0);
}

QPointF rightMiddle(const QRect &r)
{
    // QRect::right() is one less than left plus width, so the edge is computed here.
    return QPointF(r.left() + r.width(), r.top() + r.height() / 2.0);
}

void wire(QPainter &p, QPointF a, QPointF b)
{
    // Both control points lie at the middle x, so the wire leaves and enters its boxes
    // horizontally.
    const double mid = (a.x() + b.x()) / 2;
    QPainterPath path(a);
    path.cubicTo(QPointF(mid, a.y()), QPointF(mid, b.y()), b);
    p.drawPath(path);
}

} // namespace

NodeCanvas::NodeCanvas(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("nodeCanvas"));
    setMouseTracking(true);
    setToolTip(tr("Click a node to change it, its dot turns it on and off, drag it to another place in the chain"));
}

NodeCanvas::~NodeCanvas() = default;

void NodeCanvas::setChain(const QList<ColourNode> &nodes, const QImage &picture, int selected)
{
    m_nodes = nodes;
    m_selected = selected;
    // A null picture keeps the earlier one, so a chain can be replaced without supplying the
    // picture again.
    if (!picture.isNull())
        m_picture = picture.scaled(kThumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Old thumbnails stay until the new ones arrive; added places hold null images, which painting
    // skips.
    m_thumbnails.resize(m_nodes.size());
    gradeThumbnails();
    setMinimumSize(sizeHint());
    updateGeometry();
    update();
}

void NodeCanvas::gradeThumbnails()
{
    const quint64 generation = ++m_generation;
    if (m_picture.isNull()) {
        m_thumbnails.fill(QImage());
        // Without a picture there is nothing to wait for, so this generation is done at once.
        m_doneGeneration = generation;
        return;
    }
    // Grading runs on the pool; only the newest chain's pictures are kept.
    QPointer<NodeCanvas> self(this);
    QThreadPool::globalInstance()->start([self, generation, picture = m_picture, nodes = m_nodes] {
        QList<QImage> thumbnails;
        thumbnails.reserve(nodes.size());
        for (int i = 0; i < nodes.size(); ++i)
            thumbnails.append(gradePreview(picture, nodes, i + 1));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, thumbnails] {
            // The canvas may be gone by now, or setChain may have started a newer run: a result of
            // generation 4 is dropped once the counter is at 5.
            if (!self || self->m_generation != generation)
                return;
            self->m_thumbnails = thumbnails;
            self->m_doneGeneration = generation;
            self->update();
        });
    });
}

int NodeCanvas::columnOf(int index) const
{
    int column = -1;
    // Node 0 opens a column whatever its flag says. For four nodes of which only the second is
    // parallel, the columns are 0, 0, 1 and 2.
    for (int i = 0; i <= index && i < m_nodes.size(); ++i)
        if (i == 0 || !m_nodes.at(i).parallel)
            ++column;
    return column;
}

int NodeCanvas::rowOf(int index) const
{
    int row = 0;
    // Counts back to the node that opened the column: a plain node followed by two parallel ones
    // gives rows 0, 1 and 2.
    for (int i = index; i > 0 && i < m_nodes.size() && m_nodes.at(i).parallel; --i)
        ++row;
    return row;
}

int NodeCanvas::runCount() const
{
    return m_nodes.isEmpty() ? 0 : columnOf(int(m_nodes.size()) - 1) + 1;
}

QRect NodeCanvas::nodeRect(int index) const
{
    if (index < 0 || index >= m_nodes.size())
        return {};
    // Node 0 sits at (104, 18); a node in column 1 and row 1 sits at (244, 122).
    return QRect(104 + kColumnStep * columnOf(index), 18 + kRowStep * rowOf(index), kBoxWidth, kBoxHeight);
}

QRect NodeCanvas::inputRect() const
{
    // The middle is at y 63, level with the middle of the first row's boxes, so a single row gets
    // straight wires.
    return QRect(12, 45, 70, 36);
}

QRect NodeCanvas::outputRect() const
{
    return QRect(108 + kColumnStep * runCount(), 45, 70, 36);
}

QSize NodeCanvas::sizeHint() const
{
    if (m_nodes.isEmpty())
        return QSize(194, 132);
    int deepest = 0;
    for (int i = 0; i < m_nodes.size(); ++i)
        deepest = std::max(deepest, rowOf(i));
    // With one column the output ends at x 318, and 334 leaves 16 beyond it. The height has room
    // for one more row than the deepest.
    return QSize(334 + kColumnStep * (runCount() - 1), 28 + kRowStep * (deepest + 2));
}

int NodeCanvas::dropIndex(int x, int from) const
{
    const int last = std::max(0, runCount() - 1);
    // The borders lie midway between the boxes: an x up to 229 means column 0, and 230 starts
    // column 1. Positions beyond either end are clamped to the outer columns.
    const int target = std::clamp((x - 90) / kColumnStep, 0, last);
    const int own = columnOf(from);
    if (target == own)
        return from;
    int first = -1, lastInColumn = -1;
    for (int i = 0; i < m_nodes.size(); ++i) {
        if (columnOf(i) != target)
            continue;
        if (first < 0)
            first = i;
        lastInColumn = i;
    }
    // A move to the left lands on the target column's first index, a move to the right on its
    // last. With columns 0, 0, 1 and 2, node 3 dropped on column 0 gives 0, and node 0 dropped on
    // column 2 gives 3.
    return target < own ? first : lastInColumn;
}

void NodeCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(14, 16, 20));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    p.setFont(f);

    // Wires, by the chain's places (not a dragged box).
    p.setPen(QPen(QColor(110, 120, 132), 1.6));
    p.setBrush(Qt::NoBrush);
    QList<QPointF> sources{rightMiddle(inputRect())};
    for (int column = 0; column < runCount(); ++column) {
        QList<QPointF> next;
        for (int i = 0; i < m_nodes.size(); ++i) {
            if (columnOf(i) != column)
                continue;
            const QRect box = nodeRect(i);
            // Every box is wired to each box of the column before, so two parallel nodes followed
            // by two more take four wires.
            for (const QPointF &s : std::as_const(sources))
                wire(p, s, leftMiddle(box));
            next.append(rightMiddle(box));
        }
        sources = next;
    }
    for (const QPointF &s : std::as_const(sources))
        wire(p, s, leftMiddle(outputRect()));

    const QString ends[2] = {tr("Input"), tr("Output")};
    const QRect endRects[2] = {inputRect(), outputRect()};
    for (int k = 0; k < 2; ++k) {
        p.setPen(QColor(70, 78, 88));
        p.setBrush(QColor(26, 30, 36));
        p.drawRoundedRect(endRects[k], 6, 6);
        p.setPen(QColor(200, 206, 214));
        p.drawText(endRects[k], Qt::AlignCenter, ends[k]);
    }

    for (int i = 0; i < m_nodes.size(); ++i) {
        const ColourNode &n = m_nodes.at(i);
        QRect box = nodeRect(i);
        // The box follows the mouse sideways only, since the drop looks at nothing but x. A null
        // m_dragPos means that the press has not become a drag.
        if (i == m_dragIndex && !m_dragPos.isNull())
            box.translate(m_dragPos.x() - m_pressPos.x(), 0);
        p.setPen(i == m_selected ? QPen(QColor(232, 160, 48), 2.2) : QPen(QColor(70, 78, 88), 1.2));
        p.setBrush(QColor(24, 28, 34));
        p.drawRoundedRect(box, 7, 7);
        if (i < m_thumbnails.size() && !m_thumbnails.at(i).isNull()) {
            const QImage &t = m_thumbnails.at(i);
            const QRect area(box.left() + 6, box.top() + 22, kThumbSize.width(), kThumbSize.height());
            QRect place(QPoint(0, 0), t.size());
            // The scaled picture keeps its proportions and can be smaller than the area, so it is
            // centred. A node that is off shows it in grey.
            place.moveCenter(area.center());
            p.drawImage(place, n.on ? t : t.convertToFormat(QImage::Format_Grayscale8));
        }
        const QString name = !n.name.isEmpty() ? n.name : (n.key ? tr("Qualified") : tr("Correction"));
        const QString label = QStringLiteral("%1  %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(name);
        p.setPen(n.on ? QColor(220, 224, 230) : QColor(120, 126, 134));
        const QRect labelRect(box.left() + 8, box.top() + 3, 84, 18);
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(label, Qt::ElideRight, 84));
        p.setPen(Qt::NoPen);
        p.setBrush(n.on ? QColor(90, 200, 120) : QColor(80, 84, 90));
        // mousePressEvent computes the same centre for its hit test, so the two must change
        // together.
        p.drawEllipse(QPointF(box.right() - 11, box.top() + 11), 5, 5);
        if (n.parallel && i > 0) {
            p.setPen(QColor(150, 160, 172));
            p.drawText(QRect(box.left(), box.bottom() - 12, 106, 12), Qt::AlignRight | Qt::AlignVCenter,
                       tr("parallel"));
        }
    }
    if (m_nodes.isEmpty()) {
        p.setPen(QColor(150, 158, 168));
        p.drawText(rect().adjusted(84, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tr("Add a node to start"));
    }
}

void NodeCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < m_nodes.size(); ++i) {
        const QRect box = nodeRect(i);
        if (!box.contains(at))
            continue;
        const QPointF dot(box.right() - 11, box.top() + 11);
        // The dot is tested before any drag state is set, so pressing it neither selects the node
        // nor starts a drag. Its reach of 9 is wider than the drawn radius of 5.
        if (std::hypot(at.x() - dot.x(), at.y() - dot.y()) < kDotReach) {
            emit toggled(i);
            return;
        }
        m_pressPos = at;
        m_dragPos = QPoint();
        m_dragIndex = i;
        emit chosen(i);
        return;
    }
}

void NodeCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragIndex < 0)
        return;
    const QPoint at = event->position().toPoint();
    // The slack counts only until the drag begins; after that, moving back near the press point
    // remains a drag.
    if (m_dragPos.isNull() && std::abs(at.x() - m_pressPos.x()) <= kDragSlack)
        return;
    m_dragPos = at;
    update();
}

void NodeCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const int from = m_dragIndex;
    const bool dragged = !m_dragPos.isNull();
    // The state is cleared before moved is emitted, so a setChain call from a slot finds no drag
    // in progress.
    m_dragIndex = -1;
    m_dragPos = QPoint();
    if (from >= 0 && dragged) {
        const int to = dropIndex(event->position().toPoint().x(), from);
        if (to != from)
            emit moved(from, to);
    }
    // Without a move the box returns to its own place.
    update();
}

} // namespace editor
