/*
 * Turns mouse input over a picture into strokes and erase requests, and draws the unfinished
 * stroke and a cursor ring on top. A press starts a gesture, moves extend it and the release emits
 * the stroke, while the eraser emits a request at each step instead. Points are kept as fractions
 * of the picture rectangle passed to each call, so they don't depend on the view's size. Tool,
 * colour and size live in members, and syncStrip() copies them to the buttons and slider. The
 * owner must forward mouse and key events and call paintOver() when repaint is emitted.
 */
#include "editor/ui/monitors/drawingtool.h"

#include "editor/catalog/namedicons.h"
#include "editor/effects/drawingreplay.h"

#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Both distances are in the units of the picture rectangle, not in fractions: the least gap
// between freehand points and the least length of a shape.
constexpr double kFreehandStep = 1.5;
constexpr double kShortestShape = 3;
constexpr double kShortestShapeSeconds = 0.35;
// Indexed by tool number, so the order must match kStoredTools, with the eraser last at kEraser.
const char *const kStripIcons[] = {"brush",     "markerPen", "highlighter", "neon",  "line",
                                   "arrowTool", "rect",      "ellipse",     "eraser"};
// Has no entry for the eraser, which never produces a stroke.
const char *const kStoredTools[] = {"pen", "marker", "highlighter", "neon", "line", "arrow", "rectangle", "ellipse"};

// Line, arrow, rectangle and ellipse, which are defined by two points instead of a trail.
bool isShape(int tool)
{
    return tool >= 4 && tool <= 7;
}

// perUnit is the number of steps in one unit: with 1000, 0.12345 becomes 0.123.
double rounded(double v, double perUnit)
{
    return std::round(v * perUnit) / perUnit;
}

} // namespace

// Places the strip again whenever the view is resized or shown; takes nothing.
class DrawingEditor::Follow : public QObject
{
public:
    // The tool is the parent, so this filter is deleted with it and m_tool doesn't dangle.
    explicit Follow(DrawingEditor *tool)
        : QObject(tool),
          m_tool(tool)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            m_tool->placeStrip();
        return false;
    }

private:
    DrawingEditor *m_tool;
};

DrawingEditor::DrawingEditor(QWidget *view)
    : QObject(view),
      m_view(view)
{
    buildStrip();
    if (m_view)
        m_view->installEventFilter(new Follow(this));
    // Shows the starting tool, colour and size, which buildStrip() doesn't set on the widgets.
    syncStrip();
}

const QList<QColor> &DrawingEditor::palette()
{
    static const QList<QColor> colours = {{255, 255, 255}, {20, 20, 22},   {255, 70, 70},  {255, 196, 40},
                                          {70, 220, 110},  {60, 200, 255}, {170, 90, 255}, {255, 90, 190}};
    return colours;
}

QIcon DrawingEditor::swatchIcon(const QColor &colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    // The pale ring keeps the near-black swatch visible on the dark strip.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

void DrawingEditor::buildStrip()
{
    // Without a view the strip, colour button and slider stay null, which is why other methods
    // test them.
    if (!m_view)
        return;
    m_strip = new QWidget(m_view);
    m_strip->setObjectName(QStringLiteral("drawStrip"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setStyleSheet(QStringLiteral(
        "#drawStrip { background: rgba(18, 18, 21, 225); border: 1px solid #3a3a40; border-radius: 6px; }"
        "#drawStrip QToolButton { background: transparent; border: none; border-radius: 4px; padding: 2px; }"
        "#drawStrip QToolButton:hover { background: #2c2c32; }"
        "#drawStrip QToolButton:checked { background: #3b3326; }"));
    m_strip->hide();
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(1);
    for (int t = 0; t <= kEraser; ++t) {
        auto *b = new QToolButton;
        b->setFixedSize(26, 26);
        b->setCheckable(true);
        // Focus comes by Tab only, so a click on the strip leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        b->setIcon(namedIcon(QLatin1String(kStripIcons[t])));
        b->setIconSize(QSize(18, 18));
        b->setToolTip(drawing::toolName(t));
        // Clicking the button that is already checked unchecks it. setTool() goes through
        // syncStrip(), which checks it again.
        connect(b, &QToolButton::clicked, this, [this, t] { setTool(t); });
        m_toolButtons << b;
        row->addWidget(b);
        // Gaps separate the freehand tools, the shapes and the eraser.
        if (t == 3 || t == 7)
            row->addSpacing(5);
    }
    row->addSpacing(5);
    m_colourButton = new QToolButton;
    m_colourButton->setFixedSize(30, 26);
    m_colourButton->setIconSize(QSize(16, 16));
    m_colourButton->setToolTip(tr("Colour"));
    m_colourButton->setFocusPolicy(Qt::TabFocus);
    m_colourButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_colourButton);
    auto *grid = new QWidget;
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(6, 6, 6, 6);
    gridLayout->setSpacing(4);
    for (int i = 0; i < palette().size(); ++i) {
        auto *swatch = new QToolButton;
        swatch->setFixedSize(26, 26);
        swatch->setAutoRaise(true);
        swatch->setIcon(swatchIcon(palette().at(i), 20));
        swatch->setIconSize(QSize(20, 20));
        const QColor c = palette().at(i);
        connect(swatch, &QToolButton::clicked, this, [this, c, menu] {
            setColour(c);
            // A button inside a QWidgetAction doesn't close the menu by itself.
            menu->close();
        });
        // Four swatches to a row: index 5 lands in row 1, column 1.
        gridLayout->addWidget(swatch, i / 4, i % 4);
    }
    auto *gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    menu->addAction(tr("Other colour..."), this, [this] {
        const QColor c = QColorDialog::getColor(m_colour, m_view, tr("Colour"));
        // Cancelling the dialog returns an invalid colour, which leaves the current one in place.
        if (c.isValid())
            setColour(c);
    });
    m_colourButton->setMenu(menu);
    row->addWidget(m_colourButton);
    m_sizeSlider = new QSlider(Qt::Horizontal);
    // This moves the slider from 0 to 2. It comes before the connect below, so m_size keeps its
    // starting value of 8.
    m_sizeSlider->setRange(2, 60);
    m_sizeSlider->setFixedWidth(70);
    m_sizeSlider->setFocusPolicy(Qt::TabFocus);
    m_sizeSlider->setToolTip(tr("Size"));
    connect(m_sizeSlider, &QSlider::valueChanged, this, [this](int v) {
        m_size = v;
        emit repaint();
    });
    row->addWidget(m_sizeSlider);
    row->addSpacing(4);
    auto *done = new QToolButton;
    done->setFixedSize(26, 26);
    done->setIcon(namedIcon(QStringLiteral("check")));
    done->setIconSize(QSize(18, 18));
    done->setToolTip(tr("Done drawing (Esc)"));
    done->setFocusPolicy(Qt::TabFocus);
    connect(done, &QToolButton::clicked, this, [this] {
        if (m_active)
            turnOff();
    });
    row->addWidget(done);
}

void DrawingEditor::syncStrip()
{
    for (int t = 0; t < m_toolButtons.size(); ++t)
        m_toolButtons[t]->setChecked(t == m_tool);
    if (m_colourButton)
        m_colourButton->setIcon(swatchIcon(m_colour, 16));
    if (m_sizeSlider) {
        // The slider holds whole numbers from 2 to 60, and its signal would write them back. With
        // it blocked, setSize(8.4) shows 8 while m_size stays 8.4.
        const QSignalBlocker block(m_sizeSlider);
        m_sizeSlider->setValue(int(std::lround(m_size)));
    }
}

void DrawingEditor::placeStrip()
{
    if (!m_strip || !m_view)
        return;
    m_strip->adjustSize();
    // Leaves 4 pixels free on each side: a view 300 wide limits the strip to 292, placed at x = 4.
    const int w = std::min(m_view->width() - 8, m_strip->sizeHint().width());
    m_strip->resize(w, m_strip->sizeHint().height());
    m_strip->move(std::max((m_view->width() - w) / 2, 4), 6);
}

void DrawingEditor::setActive(bool on)
{
    // Keeps activeChanged from being emitted when nothing changes.
    if (on == m_active)
        return;
    m_active = on;
    // Switching either way drops an unfinished stroke without reporting it.
    m_drawing = false;
    if (m_strip)
        m_strip->setVisible(on);
    if (on) {
        placeStrip();
        if (m_strip)
            m_strip->raise();
        if (m_view)
            m_view->setCursor(Qt::CrossCursor);
    } else if (m_view) {
        m_view->unsetCursor();
    }
    // Emitted last, so slots already see the new state, strip and cursor.
    emit activeChanged(on);
    emit repaint();
}

void DrawingEditor::turnOff()
{
    setActive(false);
}

void DrawingEditor::setColour(const QColor &colour)
{
    m_colour = colour;
    syncStrip();
    emit repaint();
}

void DrawingEditor::setTool(int tool)
{
    m_tool = std::clamp(tool, 0, kEraser);
    syncStrip();
    emit repaint();
}

void DrawingEditor::setSize(double size)
{
    m_size = size;
    syncStrip();
    emit repaint();
}

double DrawingEditor::eraserRadius(const QRectF &r) const
{
    // Sizes are meant for a picture 1920 wide and scale with it, but the radius never falls below
    // 6 pixels. Size 8 gives 12 pixels at width 1920, and at width 480 the computed 3 is raised to
    // 6, a fraction of 0.0125. The width must not be zero; both callers rule out an empty
    // rectangle first.
    return std::max(r.width() * m_size * 1.5 / 1920, 6.0) / r.width();
}

bool DrawingEditor::mousePress(QPointF pos, const QRectF &r, Qt::MouseButton button)
{
    if (!m_active)
        return false;
    // While active the tool consumes each press, even one it ignores, so the view doesn't act on
    // it.
    if (button != Qt::LeftButton || r.isEmpty() || !r.contains(pos))
        return true;
    m_drawing = true;
    const QPointF n((pos.x() - r.left()) / r.width(), (pos.y() - r.top()) / r.height());
    if (m_tool == kEraser) {
        // True marks the start of a gesture; the requests from mouseMove() pass false.
        emit eraseRequested(n, eraserRadius(r), true);
        return true;
    }
    // m_points and m_times grow together, one time in seconds per point, starting at 0.
    m_points = QPolygonF() << n;
    m_times = {0};
    m_clock.start();
    emit repaint();
    return true;
}

bool DrawingEditor::mouseMove(QPointF pos, const QRectF &r)
{
    if (!m_active)
        return false;
    // Stored without a button held too, because paintOver() draws the cursor ring here.
    m_hover = pos;
    if (m_drawing && !r.isEmpty()) {
        // A drag may leave the picture, so its points are held at the edge.
        const QPointF n(std::clamp((pos.x() - r.left()) / r.width(), 0.0, 1.0),
                        std::clamp((pos.y() - r.top()) / r.height(), 0.0, 1.0));
        const double t = m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0;
        if (m_tool == kEraser) {
            emit eraseRequested(n, eraserRadius(r), false);
        } else if (isShape(m_tool)) {
            // A shape keeps its start and replaces its end on each move.
            m_points = QPolygonF() << m_points.first() << n;
            m_times = {0, t};
        } else {
            const QPointF last = m_points.last();
            // Measured in picture pixels rather than fractions, so the spacing is the same in both
            // directions whatever the picture's shape.
            if (std::hypot(r.width() * (n.x() - last.x()), r.height() * (n.y() - last.y())) >= kFreehandStep) {
                m_points << n;
                // The max keeps the stored times from ever running backwards.
                m_times << std::max(m_times.last(), t);
            }
        }
    }
    emit repaint();
    return true;
}

bool DrawingEditor::mouseRelease(QPointF pos, const QRectF &r)
{
    if (!m_active)
        return false;
    if (!m_drawing)
        return true;
    // Has to run while m_drawing is still true, so that the release position becomes part of the
    // stroke or the last erase request.
    mouseMove(pos, r);
    m_drawing = false;
    if (m_tool != kEraser) {
        // Freehand strokes have no minimum length, so a click without movement is reported as a
        // single point.
        if (!isShape(m_tool)) {
            emit strokeDrawn(storedStroke());
        } else if (m_points.size() >= 2
                   && std::hypot(r.width() * (m_points[1].x() - m_points[0].x()),
                                 r.height() * (m_points[1].y() - m_points[0].y()))
                       >= kShortestShape) {
            // A quick drag still gets a duration of at least 0.35 s between its two points.
            m_times[1] = std::max(m_times[1], kShortestShapeSeconds);
            emit strokeDrawn(storedStroke());
        }
    }
    emit repaint();
    return true;
}

bool DrawingEditor::keyPress()
{
    if (!m_active)
        return false;
    // The first call only cancels the stroke in progress, and a second one switches the tool off.
    // Erase requests already emitted are not taken back.
    if (m_drawing) {
        m_drawing = false;
        emit repaint();
        return true;
    }
    turnOff();
    return true;
}

DrawStroke DrawingEditor::storedStroke() const
{
    // Rounded as the project file keeps them, so a reopened drawing paints
    // the same pixels as the one drawn.
    QJsonArray p;
    // Flat list of three numbers per point: x, y and seconds.
    for (int i = 0; i < m_points.size(); ++i) {
        p.append(rounded(m_points[i].x(), 100000));
        p.append(rounded(m_points[i].y(), 100000));
        p.append(rounded(m_times.value(i), 1000));
    }
    DrawStroke s;
    // The clamp keeps the index inside the eight stored names even if the eraser is selected.
    s.insert(QStringLiteral("tool"), QLatin1String(kStoredTools[std::clamp(m_tool, 0, 7)]));
    // Alpha is written only when needed: the opaque default becomes "#ff4646", while a translucent
    // colour gets the longer form with alpha first.
    s.insert(QStringLiteral("colour"), m_colour.name(m_colour.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb));
    s.insert(QStringLiteral("width"), rounded(m_size, 100));
    s.insert(QStringLiteral("at"), 0.0);
    s.insert(QStringLiteral("p"), p);
    return s;
}

void DrawingEditor::paintOver(QPainter &p, const QRectF &r)
{
    if (!m_active)
        return;
    if (m_drawing && m_tool != kEraser) {
        p.save();
        // Moves the origin to the picture's corner first, since the clip below is given in those
        // local coordinates.
        p.translate(r.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), r.size()));
        // The preview is built from the same rounded data that strokeDrawn reports, so the two
        // match.
        drawing::Stroke stroke = drawing::strokeOf(storedStroke());
        drawing::paintStroke(p, stroke, 1e9, r.size(), r.width() / 1920);
        p.restore();
    }
    if (r.contains(m_hover)) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        // The eraser ring repeats the formula of eraserRadius() in pixels, so change both
        // together. A brush ring shows half the stroke width: size 8 at width 1920 gives radius 4.
        const double radius = m_tool == kEraser ? std::max(m_size * 1.5 * r.width() / 1920, 6.0)
                                                : std::max(m_size * r.width() / 1920 * 0.5, 2.0);
        // A wide dark ring under a thin bright one stays visible on both light and dark pictures.
        p.setPen(QPen(QColor(0, 0, 0, 150), 2.5));
        p.drawEllipse(m_hover, radius, radius);
        p.setPen(QPen(m_tool == kEraser ? QColor(Qt::white) : m_colour, 1.2));
        p.drawEllipse(m_hover, radius, radius);
        p.restore();
    }
}

} // namespace editor
