/*
 * Lets the user edit the frames of the layout keys by mouse and by form controls, both working on
 * the same copy in m_working. The canvas holds a plain pointer to the current key's copy, changes
 * it in place and reports through its changed callback, which ends in markChanged. The controls
 * reach that copy through workingShape, which makes it on first use from the shapes the owner
 * reports. Places are fractions of a 16:9 picture, turned into widget pixels for painting and hit
 * tests. m_loading tells the signal handlers that code, not the user, is setting a control.
 */
#include "studio/ui/graphics/layouteditor.h"

#include "common/look.h"
#include "studio/ui/widgets/videolayoutpanel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// A layout k stands in list row k - 1 and is labelled "Key k + 1": layout 1 is row 0 and reads
// "Key 2". Layout 0 is not edited here, which leaves 0 free to mean "no choice" in the Start from
// box.
constexpr int kFirstKey = 1;
constexpr int kLastKey = VideoLayout::kKeys - 1;
// The snap reach and the smallest side are fractions of the picture, while the grab distance is in
// widget pixels and so does not grow with the window.
constexpr double kSnapReach = 0.012;
constexpr double kGrab = 9;
constexpr double kMinSide = 0.02;

// The position in this table is the value stored in Frame::entrance, so the order must stay.
// setEntrance clamps to 0..6, the seven entries here; a longer table needs that limit raised too.
const char *const kEntrances[] = {QT_TRANSLATE_NOOP("LayoutEditor", "Slide in from the nearest edge"),
                                  QT_TRANSLATE_NOOP("LayoutEditor", "Slide in from the left"),
                                  QT_TRANSLATE_NOOP("LayoutEditor", "Slide in from the right"),
                                  QT_TRANSLATE_NOOP("LayoutEditor", "Slide in from the top"),
                                  QT_TRANSLATE_NOOP("LayoutEditor", "Slide in from the bottom"),
                                  QT_TRANSLATE_NOOP("LayoutEditor", "Grow from its centre"),
                                  QT_TRANSLATE_NOOP("LayoutEditor", "Appear in its place")};

// True when all four corners lie in the picture, with 0.01 of slack so that a shape touching the
// edge still counts as inside.
bool insidePicture(const VideoLayout::Quad &q)
{
    return std::all_of(q.corners.begin(), q.corners.end(), [](const QPointF &c) {
        return c.x() >= -0.01 && c.x() <= 1.01 && c.y() >= -0.01 && c.y() <= 1.01;
    });
}

// Painting and hit testing both go through this polygon, so a click finds a video exactly where it
// is drawn, turned corners included.
QPolygonF polygonOf(const VideoLayout::Quad &q, const LayoutCanvas &canvas)
{
    QPolygonF p;
    for (const QPointF &c : q.corners)
        p << canvas.toWidget(c);
    return p;
}

} // namespace

LayoutCanvas::LayoutCanvas(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(480, 270);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
}

QRectF LayoutCanvas::screenRect() const
{
    // Leaves 10 pixels on each side, so that the corner handles at the picture's edge stay
    // visible. A widget of 480 x 270 has room for 460 x 250, which gives a picture of about 444 x
    // 250.
    const QSizeF room(std::max(0, width() - 20), std::max(0, height() - 20));
    const QSizeF size = QSizeF(16, 9).scaled(room, Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QPointF LayoutCanvas::toWidget(const QPointF &f) const
{
    const QRectF s = screenRect();
    return QPointF(s.left() + s.width() * f.x(), s.top() + s.height() * f.y());
}

QPointF LayoutCanvas::toFraction(const QPointF &w) const
{
    const QRectF s = screenRect();
    // In a widget of 20 pixels or less the picture has no size; the floor of 1 keeps the division
    // from failing.
    return QPointF((w.x() - s.left()) / std::max(1.0, s.width()), (w.y() - s.top()) / std::max(1.0, s.height()));
}

double LayoutCanvas::snapToGuides(double fraction, bool snap)
{
    if (!snap)
        return fraction;
    // A guide wins over the grid of hundredths: 0.34 is within 0.012 of 1/3 and becomes 1/3, while
    // 0.35 is too far away and stays 0.35.
    for (double guide : {0.0, 1.0 / 3, 0.5, 2.0 / 3, 1.0})
        if (std::abs(fraction - guide) <= kSnapReach)
            return guide;
    return std::round(fraction * 100) / 100;
}

void LayoutCanvas::moveCorner(int video, int corner, const QPointF &point, bool free)
{
    if (!m_shape || video < 0 || video > 3 || corner < 0 || corner > 3)
        return;
    // Corners are kept in the picture, even when the pointer is dragged out of it.
    const QPointF p(std::clamp(point.x(), 0.0, 1.0), std::clamp(point.y(), 0.0, 1.0));
    auto &c = m_shape->videos[size_t(video)].corners;
    // Corners run round the shape from the top left: top right, bottom right, bottom left. The
    // comparison is exact, so a shape with one corner slightly off counts as turned.
    const bool upright = c[0].y() == c[1].y() && c[1].x() == c[2].x() && c[2].y() == c[3].y() && c[3].x() == c[0].x();
    // A shape that is no longer upright keeps moving corner by corner, with or without `free`,
    // since there is no rectangle left to preserve.
    if (free || !upright) {
        c[size_t(corner)] = p;
        return;
    }
    // The corner two steps further is the fixed one: dragging corner 3 (bottom left) holds corner
    // 1 (top right). The minimum and maximum below keep left before right and top before bottom on
    // whichever side the point falls.
    const QPointF opposite = c[size_t((corner + 2) % 4)];
    const double l = std::min(p.x(), opposite.x()), r = std::max(p.x(), opposite.x());
    const double t = std::min(p.y(), opposite.y()), b = std::max(p.y(), opposite.y());
    // A step that would make a side 0.02 or shorter is dropped whole, so the shape keeps its last
    // accepted size instead of collapsing to a line.
    if (r - l <= kMinSide || b - t <= kMinSide)
        return;
    m_shape->videos[size_t(video)] = VideoLayout::Quad::rect(l, r, t, b);
}

void LayoutCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_shape)
        return;
    m_mode = -1;
    const QPointF at = event->position();
    // The handles of the selected video are tried before any shape, because they are painted over
    // everything and may lie on another video. A corner drag needs no start point: it follows the
    // pointer's absolute place.
    if (m_selected < m_shape->count) {
        const auto &c = m_shape->videos[size_t(m_selected)].corners;
        for (int i = 0; i < 4; ++i)
            if (QLineF(toWidget(c[size_t(i)]), at).length() <= kGrab) {
                m_mode = i;
                return;
            }
    }
    // Goes from the end of the order to its start, the reverse of painting, so that the topmost
    // video under the pointer is taken.
    for (int k = 3; k >= 0; --k) {
        const int v = m_shape->order[size_t(k)];
        if (v < 0 || v >= m_shape->count)
            continue;
        if (polygonOf(m_shape->videos[size_t(v)], *this).containsPoint(at, Qt::OddEvenFill)) {
            m_selected = v;
            m_mode = 4;
            const QPointF f = toFraction(at);
            m_lastX = f.x();
            m_lastY = f.y();
            update();
            if (changed)
                changed();
            return;
        }
    }
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent *)
{
    m_mode = -1;
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_shape || m_mode < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF f = toFraction(event->position());
    const bool snap = !(event->modifiers() & Qt::ShiftModifier);
    if (m_mode == 4) {
        auto &q = m_shape->videos[size_t(m_selected)];
        double l = 1e9, r = -1e9, t = 1e9, b = -1e9;
        for (const QPointF &c : q.corners) {
            l = std::min(l, c.x());
            r = std::max(r, c.x());
            t = std::min(t, c.y());
            b = std::max(b, c.y());
        }
        // The left edge of the bounding box is what snaps, and the step is then limited so that no
        // side leaves the picture. With the left edge at 0.30 and the pointer 0.03 further, 0.33
        // snaps to 1/3 and the step is 0.0333.
        const double dx = std::clamp(snapToGuides(l + (f.x() - m_lastX), snap) - l, -l, 1 - r);
        const double dy = std::clamp(snapToGuides(t + (f.y() - m_lastY), snap) - t, -t, 1 - b);
        q = q.moved(dx, dy);
        // The start point advances by the step made, not by the pointer's own way, so small
        // movements add up. From 0.30 a move of 0.003 rounds back to 0.30 and leaves the start
        // alone; at 0.006 the edge goes to 0.31.
        m_lastX += dx;
        m_lastY += dy;
    } else {
        moveCorner(m_selected, m_mode, QPointF(snapToGuides(f.x(), snap), snapToGuides(f.y(), snap)),
                   event->modifiers() & Qt::AltModifier);
    }
    update();
    if (changed)
        changed();
}

void LayoutCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(13, 13, 15));
    const QRectF s = screenRect();
    p.fillRect(s, Qt::black);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1, Qt::DashLine));
    for (double g : {1.0 / 3, 0.5, 2.0 / 3}) {
        p.drawLine(QPointF(s.left() + s.width() * g, s.top()), QPointF(s.left() + s.width() * g, s.bottom()));
        p.drawLine(QPointF(s.left(), s.top() + s.height() * g), QPointF(s.right(), s.top() + s.height() * g));
    }
    p.setPen(QPen(QColor::fromString(lookTokenValue(QStringLiteral("@line"))), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(s);
    if (!m_shape)
        return;
    p.setFont(uiFont(26, 700));
    // Paints from the start of the order to its end, so the last entry lies on top. Entries at or
    // beyond the count belong to videos this key does not show.
    for (int k = 0; k < 4; ++k) {
        const int v = m_shape->order[size_t(k)];
        if (v < 0 || v >= m_shape->count)
            continue;
        const QPolygonF poly = polygonOf(m_shape->videos[size_t(v)], *this);
        QColor fill = layoutVideoColor(v);
        fill.setAlpha(210);
        p.setBrush(fill);
        p.setPen(v == m_selected ? QPen(Qt::white, 2) : QPen(Qt::black, 1));
        p.drawPolygon(poly);
        p.setPen(Qt::white);
        p.drawText(poly.boundingRect(), Qt::AlignCenter, QString::number(v + 1));
    }
    // Handles come last so that no video covers them. Their radius of 6 is a little smaller than
    // the 9 pixels in which a press grabs them.
    if (m_selected < m_shape->count) {
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1));
        for (const QPointF &c : m_shape->videos[size_t(m_selected)].corners)
            p.drawEllipse(toWidget(c), 6, 6);
    }
}

LayoutEditor::LayoutEditor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("layoutEditor"));
    setWindowTitle(tr("Shapes of the layout keys"));
    resize(1100, 560);
    auto *row = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("layoutKeyList"));
    m_list->setFixedWidth(210);
    row->addWidget(m_list);
    m_canvas = new LayoutCanvas(this);
    m_canvas->changed = [this] { markChanged(); };
    row->addWidget(m_canvas, 1);

    auto *column = new QWidget(this);
    column->setFixedWidth(280);
    auto *side = new QVBoxLayout(column);
    auto *form = new QFormLayout;
    m_count = new QSpinBox(column);
    m_count->setObjectName(QStringLiteral("layoutSceneCount"));
    m_count->setRange(1, 4);
    m_count->setToolTip(tr("How many scenes this key puts on air together"));
    form->addRow(tr("Scenes on this key"), m_count);
    m_animation = new QComboBox(column);
    m_animation->setObjectName(QStringLiteral("layoutEntrance"));
    for (int i = 0; i < int(std::size(kEntrances)); ++i)
        m_animation->addItem(tr(kEntrances[i]), i);
    m_animation->setToolTip(tr("How the scenes that join this key come in, and how they go out"));
    form->addRow(tr("Animation"), m_animation);
    m_startFrom = new QComboBox(column);
    m_startFrom->setObjectName(QStringLiteral("layoutStartFrom"));
    m_startFrom->setToolTip(tr("Puts one of the program's own shapes on this key, to change it from there"));
    form->addRow(tr("Start from"), m_startFrom);
    side->addLayout(form);
    auto *onTop = new QPushButton(tr("Chosen scene on top"), column);
    onTop->setObjectName(QStringLiteral("layoutOnTop"));
    onTop->setToolTip(tr("The scene chosen on the picture lies over the others"));
    side->addWidget(onTop);
    auto *original = new QPushButton(tr("Original shape"), column);
    original->setObjectName(QStringLiteral("layoutOriginal"));
    original->setToolTip(tr("This key goes back to the shape it came with"));
    side->addWidget(original);
    auto *hint = new QLabel(tr("Drag a scene to move it, drag its white corners to change its size. Alt + corner: turn "
                               "it in perspective. Shift: no snapping to the lines. Red is the scene on air, green the "
                               "one joined to it, blue and gold the third and fourth."),
                            column);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #9a9aa2;"));
    side->addWidget(hint);
    side->addStretch(1);
    auto *buttons = new QHBoxLayout;
    auto *saveButton = new QPushButton(tr("Save"), column);
    saveButton->setObjectName(QStringLiteral("cut"));
    saveButton->setToolTip(tr("The new shapes go to the keys; a key on air moves to its new shape"));
    auto *close = new QPushButton(tr("Close"), column);
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    side->addLayout(buttons);
    row->addWidget(column);

    // Refilling the list and selecting a row by code also send this signal; without the m_loading
    // test selectLayout would run again from inside itself.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!m_loading && r >= 0)
            selectLayout(r + 1);
    });
    connect(m_count, &QSpinBox::valueChanged, this, [this](int n) {
        if (!m_loading)
            setSceneCount(n);
    });
    connect(m_animation, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            setEntrance(m_animation->itemData(index).toInt());
    });
    // activated comes from the user's choice alone, so filling or resetting this box by code puts
    // no shape on the key.
    connect(m_startFrom, &QComboBox::activated, this,
            [this](int index) { startFrom(m_startFrom->itemData(index).toInt()); });
    connect(onTop, &QPushButton::clicked, this, &LayoutEditor::chosenOnTop);
    connect(original, &QPushButton::clicked, this, &LayoutEditor::originalShape);
    connect(saveButton, &QPushButton::clicked, this, &LayoutEditor::save);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // No working copy yet: a key gets one when it is shown.
    m_startFrom->addItem(tr("Choose a shape..."), 0);
    refreshList();
}

LayoutEditor::~LayoutEditor() = default;

VideoLayout::EditedShapes LayoutEditor::shapes() const
{
    return currentShapes ? currentShapes() : VideoLayout::EditedShapes();
}

// Fills the Start from box anew at each opening, since the names come from a callback the owner
// sets after construction. Without one the key's number stands in.
void LayoutEditor::openLayout(int layout)
{
    m_loading = true;
    m_startFrom->clear();
    m_startFrom->addItem(tr("Choose a shape..."), 0);
    for (int k = kFirstKey; k <= kLastKey; ++k)
        m_startFrom->addItem(layoutName ? layoutName(k) : QString::number(k + 1), k);
    m_loading = false;
    m_layout = std::clamp(layout, kFirstKey, kLastKey);
    refreshList();
    selectLayout(m_layout);
}

// m_layout has to be set first, because workingShape looks up the copy by it. The canvas then
// points into m_working; adding copies for other keys leaves that pointer valid, clearing the map
// does not.
void LayoutEditor::selectLayout(int layout)
{
    m_layout = std::clamp(layout, kFirstKey, kLastKey);
    m_canvas->setShape(workingShape());
    m_canvas->setSelectedVideo(0);
    m_loading = true;
    m_list->setCurrentRow(m_layout - 1);
    m_loading = false;
    syncControls();
    refreshList(); // the key now has a working copy
    m_canvas->update();
}

// Returns the current key's copy, made on first use from the owner's edited shapes. Showing a key
// is enough to give it one.
VideoLayout::Frame *LayoutEditor::workingShape()
{
    auto it = m_working.find(m_layout);
    if (it == m_working.end())
        it = m_working.insert(m_layout, videoLayoutFrames(m_layout, shapes()));
    return &it.value();
}

void LayoutEditor::syncControls()
{
    const VideoLayout::Frame *shape = workingShape();
    m_loading = true;
    m_count->setValue(shape->count);
    // An entrance value missing from the box shows as its first entry; the shape itself keeps the
    // value.
    const int index = m_animation->findData(shape->entrance);
    m_animation->setCurrentIndex(index < 0 ? 0 : index);
    m_loading = false;
}

void LayoutEditor::markChanged()
{
    // An edit after "Original shape" makes the key's shape its own again, so save must hand over
    // the frame instead of null.
    m_reset.remove(m_layout);
    m_canvas->update();
    // This runs at each step of a drag, so the list is refilled just when the key's star is still
    // missing.
    const QListWidgetItem *item = m_list->item(m_layout - 1);
    if (!item || !item->text().endsWith(QLatin1Char('*')))
        refreshList();
}

// Sets m_loading and clears it at the end. The flag is a plain bool without nesting, so a caller
// that still needs it set must not call this in between.
void LayoutEditor::refreshList()
{
    m_loading = true;
    // Read before clear, which drops the current row.
    const int row = m_list->currentRow();
    const VideoLayout::EditedShapes table = shapes();
    m_list->clear();
    for (int k = kFirstKey; k <= kLastKey; ++k) {
        QString text = tr("Key %1").arg(k + 1);
        if (table.shapes[size_t(k)].has_value() && !m_reset.value(k, false))
            text += QStringLiteral(" \u00b7 ") + tr("own shape");
        if (m_working.contains(k))
            text += QStringLiteral("  *");
        m_list->addItem(text);
    }
    m_list->setCurrentRow(row >= 0 ? row : m_layout - 1);
    m_loading = false;
}

QStringList LayoutEditor::listTexts() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->text());
    return out;
}

void LayoutEditor::setCorner(int video, int corner, const QPointF &point)
{
    m_canvas->moveCorner(video, corner, point, false);
    markChanged();
}

void LayoutEditor::setSceneCount(int n)
{
    VideoLayout::Frame *shape = workingShape();
    n = std::clamp(n, 1, 4);
    static const std::array<VideoLayout::Quad, 4> kDefaultPlaces{VideoLayout::Quad::rect(0.05, 0.6, 0.05, 0.6),
                                                                 VideoLayout::Quad::rect(0.55, 0.95, 0.55, 0.95),
                                                                 VideoLayout::Quad::rect(0.05, 0.45, 0.05, 0.45),
                                                                 VideoLayout::Quad::rect(0.55, 0.95, 0.05, 0.45)};
    // Scenes that join the key may have their place outside the picture, where they could not be
    // seen or grabbed; those get a default place. Going from 2 to 4 checks videos 2 and 3, and one
    // already inside keeps its place.
    for (int v = shape->count; v < n; ++v)
        if (!insidePicture(shape->videos[size_t(v)]))
            shape->videos[size_t(v)] = kDefaultPlaces[size_t(v)];
    shape->count = n;
    // The selection must stay on a shown video, otherwise the handles would vanish.
    if (m_canvas->selectedVideo() > n - 1)
        m_canvas->setSelectedVideo(n - 1);
    // Differs when the count comes from another caller than the box itself; m_loading keeps the
    // new value from calling back into this method.
    if (m_count->value() != n) {
        m_loading = true;
        m_count->setValue(n);
        m_loading = false;
    }
    markChanged();
}

void LayoutEditor::setEntrance(int entrance)
{
    workingShape()->entrance = std::clamp(entrance, 0, 6);
    markChanged();
}

void LayoutEditor::startFrom(int layout)
{
    // Overwrites the copy in place, so the canvas's pointer stays good. The box then returns to
    // its prompt, as it is a command and not a state of the key.
    if (layout > 0) {
        *workingShape() = VideoLayout::builtinFrame(layout);
        markChanged();
        syncControls();
    }
    m_startFrom->setCurrentIndex(0);
}

void LayoutEditor::chosenOnTop()
{
    VideoLayout::Frame *shape = workingShape();
    const int chosen = m_canvas->selectedVideo();
    auto it = std::find(shape->order.begin(), shape->order.end(), chosen);
    // Takes the chosen video to the end of the order and keeps the others in sequence: with 1
    // chosen, 0 1 2 3 becomes 0 2 3 1.
    if (it != shape->order.end())
        std::rotate(it, it + 1, shape->order.end());
    markChanged();
}

void LayoutEditor::originalShape()
{
    *workingShape() = VideoLayout::builtinFrame(m_layout);
    // Marks the key so that save passes null and the owner drops its own shape. markChanged is not
    // called here because it would remove this mark.
    m_reset.insert(m_layout, true);
    syncControls();
    m_canvas->update();
    refreshList();
}

void LayoutEditor::save()
{
    for (auto it = m_working.cbegin(); it != m_working.cend(); ++it) {
        if (!applyShape)
            break;
        applyShape(it.key(), m_reset.value(it.key(), false) ? nullptr : &it.value());
    }
    // This destroys the frame the canvas points to. The next lines must give it a new copy before
    // it paints or takes a mouse event again; that copy is read from currentShapes after the owner
    // took the edits.
    m_working.clear();
    m_reset.clear();
    m_canvas->setShape(workingShape());
    refreshList();
    m_canvas->update();
}
