/*
 * Lays out and paints a live grid of studio pictures with tally frames, labels and a clock. While
 * the panel is active, a timer asks for a repaint every 80 ms; each paint calls cells() for a
 * fresh layout, fetches the pictures on the widget's thread and turns each non-empty cell into a
 * CellJob. The jobs are painted one after another, or by workers when rasterTarget() finds an
 * image they can all write into. No layout is kept between paints, so a changed setting or input
 * list shows at the next one.
 */
#include "studio/workspace/multiviewcontent.h"

#include "studio/workspace/workspacestudio.h"

#include "common/bands.h"

#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int kRefreshMs = 80;
constexpr int kGap = 3;
constexpr int kAreaGap = 4;
const QSize kSmallestSpread(24, 24);
const QColor kBackground(4, 5, 8);
const QColor kCellFill(14, 17, 22);
const QColor kQuietFrame(60, 68, 82);
const QColor kProgramColour(225, 40, 45);
const QColor kPreviewColour(40, 190, 80);

// Picks the column count for n lower cells. Without a top row the cells come out near 16:9: for 9
// cells in 1920 x 1080, 1920 * 9 / 1080 * 9 / 16 is 9, whose root gives 3 columns. Under a top row
// fixed steps apply, so 5 to 8 cells take 4 columns and 13 or more take 8.
int bottomColumns(int n, bool topEmpty, const QRect &r)
{
    if (topEmpty && n > 1)
        return std::max(1, int(std::ceil(std::sqrt(double(r.width()) * n / std::max(r.height(), 1) * 9 * 0.0625))));
    if (n <= 4)
        return std::max(n, 1);
    if (n <= 8)
        return 4;
    if (n <= 12)
        return 6;
    return 8;
}

// Sets the rectangles row by row, c to a row. With an empty area the rectangles stay null, and
// paint() skips such cells.
void placeCells(QList<MultiviewCell> &cells, int c, const QRect &area)
{
    const int n = int(cells.size());
    if (n == 0 || area.isEmpty())
        return;
    // Rounds up, so 5 cells in 4 columns need 2 rows.
    const int rows = (n + c - 1) / c;
    // Only c - 1 gaps lie between c cells: a width of 100 with 3 columns gives (100 - 9 + 3) / 3 =
    // 31. The division rounds down, and the leftover pixel stays free at the right.
    const int w = (area.width() - kGap * c + kGap) / c;
    const int h = (area.height() - kGap * rows + kGap) / rows;
    for (int i = 0; i < n; ++i)
        cells[i].rect = QRect(area.left() + (i % c) * (w + kGap), area.top() + (i / c) * (h + kGap), w, h);
}

// Inset so that the 3-pixel tally pen stays inside the cell. For a cell 100 wide at x = 0 the
// outline runs from 1 to 98, and the pen covers 0 to 2 and 97 to 99.
QRect frameRect(const QRect &cell)
{
    return cell.adjusted(1, 1, -2, -2);
}

// One cell to paint, with its picture fetched beforehand. textSize is the
// label size of the picture cell painted before it (0: none), whose font the
// "No signal" text has always been drawn in.
struct CellJob
{
    MultiviewCell cell;
    QImage picture;
    int textSize = 0;
};

// The same font with data of its own: painters on other threads fill in a
// font's engine cache as they draw, so no two threads share one.
QFont ownCopy(const QFont &base)
{
    QFont font = base;
    font.setKerning(base.kerning());
    return font;
}

QFont sizedFont(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Paints in layers, later over earlier: fill, picture or message, frame, label box. The fill must
// come first and be opaque, because paint() lays no background under the cells when it spreads
// them over threads.
void paintPicture(QPainter &p, const CellJob &job, const QFont &base, const QString &noSignal)
{
    const MultiviewCell &cell = job.cell;
    const QRect c = cell.rect;
    p.fillRect(c, kCellFill);
    const QRect inner = c.adjusted(2, 2, -2, -2);
    if (job.picture.isNull()) {
        p.setFont(job.textSize > 0 ? sizedFont(base, job.textSize, QFont::Bold) : ownCopy(base));
        p.setPen(QColor(110, 118, 132));
        p.drawText(inner, Qt::AlignCenter, noSignal);
    } else {
        // A 640 x 480 picture in an inner area of 320 x 180 becomes 240 x 180, with 40 pixels of
        // fill on either side.
        QRect target(QPoint(0, 0), job.picture.size().scaled(inner.size(), Qt::KeepAspectRatio));
        target.moveCenter(inner.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, job.picture);
    }
    const bool tallied = cell.colour.isValid();
    p.setPen(QPen(tallied ? cell.colour : kQuietFrame, tallied ? 3 : 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frameRect(c));

    const int size = MultiviewContent::labelPixelSize(c.height());
    p.setFont(sizedFont(base, size, QFont::Bold));
    const QFontMetrics metrics = p.fontMetrics();
    // In a cell 184 high the label size is 15, so the strip is 23 high and ends 4 pixels above the
    // cell's lower edge.
    const QRect strip(c.left() + 4, c.bottom() - size - 11, c.width() - 8, size + 8);
    // The box leaves 8 pixels on each side of the text but stops at the strip's width; a longer
    // label is elided when drawn.
    const int boxWidth = std::min(metrics.horizontalAdvance(cell.label) + 16, strip.width());
    const QRect box(strip.left() + (strip.width() - boxWidth) / 2, strip.top(), boxWidth, strip.height());
    p.fillRect(box, QColor(0, 0, 0, 170));
    if (tallied)
        p.fillRect(QRect(box.left(), box.top(), 4, box.height()), cell.colour);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, metrics.elidedText(cell.label, Qt::ElideRight, box.width() - 10));
}

void paintClock(QPainter &p, const QRect &c, const QFont &base, const QString &time, const QString &date)
{
    p.fillRect(c, kCellFill);
    p.setPen(QPen(kQuietFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frameRect(c));
    // A 480 x 270 cell gives min(80, 90) = 80 pixels for the time and 80 / 3 = 26 for the date.
    const int size = std::clamp(std::min(c.width() / 6, c.height() / 3), 12, 120);
    p.setFont(sizedFont(base, size, QFont::Normal));
    p.setPen(QColor(235, 240, 248));
    p.drawText(c.adjusted(0, 0, 0, -c.height() / 6), Qt::AlignCenter, time);
    p.setFont(sizedFont(base, std::max(size / 3, 10), QFont::Normal));
    p.setPen(QColor(150, 160, 175));
    p.drawText(QRect(QPoint(c.left(), c.top() + c.height() / 2), QPoint(c.right(), c.bottom() - 6)),
               Qt::AlignBottom | Qt::AlignHCenter, date);
}

// The image a painter draws straight onto, when workers can share it: a
// 32-bit raster image reached through a whole-pixel offset and no clip of
// the caller's own; null otherwise.
QImage *rasterTarget(QPainter &p)
{
    QPaintEngine *engine = p.paintEngine();
    // The workers apply only the system clip, so a clip set on the painter by the caller would be
    // lost on them.
    if (!engine || engine->type() != QPaintEngine::Raster || p.hasClipping())
        return nullptr;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QTransform t = p.deviceTransform();
    // A whole-pixel shift lets mapRect() move a cell without rounding or resizing, so cells
    // disjoint in the widget stay disjoint in the image.
    const bool wholeOffset =
        t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
    const QImage::Format format = image->format();
    const bool shared = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    return wholeOffset && shared && image->devicePixelRatio() == 1 ? image : nullptr;
}

} // namespace

MultiviewContent::MultiviewContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent),
      m_studio(studio)
{
    kind = 10;
    // Text other than the three menu values acts like "all", since cells() tests only for "inputs"
    // and "pgmpvw".
    m_show = settings.value(QStringLiteral("show")).toString(QStringLiteral("all"));
    m_clock = settings.value(QStringLiteral("clock")).toBool(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MultiviewContent::showMenu);
    setToolTip(tr("Right-click to choose what it shows"));
    // Qt no longer clears the widget before painting, so paint() has to cover every pixel, the
    // gaps included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QJsonObject MultiviewContent::settings() const
{
    return {{QStringLiteral("show"), m_show}, {QStringLiteral("clock"), m_clock}};
}

void MultiviewContent::setActive(bool active)
{
    if (active)
        m_refresh.start();
    else
        m_refresh.stop();
}

void MultiviewContent::setShow(const QString &show)
{
    m_show = show;
    update();
    emit changed();
}

void MultiviewContent::setClock(bool on)
{
    m_clock = on;
    update();
    emit changed();
}

void MultiviewContent::showMenu(const QPoint &at)
{
    QMenu menu(this);
    const std::pair<QString, QString> entries[] = {
        {tr("Program, Preview and every input"), QStringLiteral("all")},
        {tr("Program and Preview"), QStringLiteral("pgmpvw")},
        {tr("Every input"), QStringLiteral("inputs")},
    };
    for (const auto &[text, value] : entries) {
        // The init-capture gives the lambda its own copy; before C++20 a structured binding cannot
        // be captured by name.
        QAction *a = menu.addAction(text, this, [this, value = value] { setShow(value); });
        a->setCheckable(true);
        a->setChecked(m_show == value);
    }
    menu.addSeparator();
    QAction *clock = menu.addAction(tr("Clock"));
    clock->setCheckable(true);
    clock->setChecked(m_clock);
    // Connected after setChecked(), so ticking the entry for display does not call setClock() and
    // report a change.
    connect(clock, &QAction::toggled, this, &MultiviewContent::setClock);
    menu.exec(mapToGlobal(at));
}

// Heights below 132 give 10, heights from 216 give 18, and 184 gives 15. The label strip and the
// test in paint() both rely on this one rule.
int MultiviewContent::labelPixelSize(int cellHeight)
{
    return std::clamp(cellHeight / 12, 10, 18);
}

// Collects the buses in a top group and the inputs in a lower one, then places each group in its
// area. The returned order, top before bottom, is also the painting order.
QList<MultiviewCell> MultiviewContent::cells(QSize size) const
{
    QList<MultiviewCell> top;
    QList<MultiviewCell> bottom;
    if (m_show != QLatin1String("inputs")) {
        top.append({QStringLiteral("program"), tr("PROGRAM"), kProgramColour});
        top.append({QStringLiteral("preview"), tr("PREVIEW"), kPreviewColour});
    }
    // Studio and callback may both be unset; the layout then simply has no input cells. An input
    // on both buses takes the programme colour.
    if (m_show != QLatin1String("pgmpvw") && m_studio && m_studio->inputs)
        for (const WorkspaceStudio::Input &input : m_studio->inputs())
            bottom.append({input.captureId, input.name,
                           input.onProgram ? kProgramColour : input.onPreview ? kPreviewColour : QColor()});
    // The clock comes last in the lower grid, even alone there when no input exists. Only with
    // "pgmpvw" does it join the top row as a third column.
    if (m_clock) {
        MultiviewCell clock;
        clock.isClock = true;
        (!bottom.isEmpty() || m_show != QLatin1String("pgmpvw") ? bottom : top).append(clock);
    }
    const QRect r = QRect(QPoint(0, 0), size).adjusted(3, 3, -3, -3);
    QRect topArea;
    QRect bottomArea;
    if (top.isEmpty()) {
        bottomArea = r;
    } else if (!bottom.isEmpty()) {
        topArea = r;
        // For a widget of 1926 x 1086, r is 1920 x 1080: the top row gets 594 pixels and the lower
        // grid starts at y = 600 with a height of 482.
        topArea.setHeight(r.height() * 55 / 100);
        bottomArea = QRect(r.left(), topArea.bottom() + kAreaGap, r.width(), r.bottom() - topArea.bottom() - kAreaGap);
    } else {
        topArea = r;
    }
    // As many columns as cells keeps the top group in a single row.
    placeCells(top, std::max(1, int(top.size())), topArea);
    placeCells(bottom, bottomColumns(int(bottom.size()), top.isEmpty(), r), bottomArea);
    return top + bottom;
}

void MultiviewContent::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p);
}

void MultiviewContent::paint(QPainter &p, bool spread)
{
    // Everything a cell needs is gathered here, on the widget's thread: the
    // studio's services and the translations are not for the workers.
    const QFont base = font();
    const QString noSignal = tr("No signal");
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const QString date = QLocale().toString(now.date(), QLocale::LongFormat);
    std::vector<CellJob> jobs;
    int previousLabel = 0;
    for (const MultiviewCell &cell : cells(size())) {
        if (cell.rect.isEmpty())
            continue;
        CellJob job;
        job.cell = cell;
        job.textSize = previousLabel;
        if (!cell.isClock) {
            job.picture = m_studio && m_studio->picture ? m_studio->picture(cell.key) : QImage();
            previousLabel = labelPixelSize(cell.rect.height());
        }
        jobs.push_back(std::move(job));
    }
    auto paintJob = [&](QPainter &q, const CellJob &job) {
        if (job.cell.isClock)
            paintClock(q, job.cell.rect, base, time, date);
        else
            paintPicture(q, job, base, noSignal);
    };

    p.setFont(base);
    // A cell too small for its label box paints beyond itself, and then the
    // order of the cells counts.
    const bool contained = std::all_of(jobs.begin(), jobs.end(), [](const CellJob &job) {
        const QRect c = job.cell.rect;
        // The label strip begins size + 12 rows up from the cell's end. A cell 24 high has label
        // size 10, so its strip begins at row 2, still inside.
        return c.width() >= kSmallestSpread.width() && c.height() >= kSmallestSpread.height()
            && c.height() >= labelPixelSize(c.height()) + 12;
    });
    QImage *target = spread && contained ? rasterTarget(p) : nullptr;
    // Without a shared target, or with fewer than two cells, everything is drawn here in list
    // order over a full background.
    if (!target || jobs.size() < 2) {
        p.fillRect(rect(), kBackground);
        for (const CellJob &job : jobs)
            paintJob(p, job);
        return;
    }
    // The cells are filled opaquely first thing, so only the gaps between
    // them need the background.
    QRegion gaps(rect());
    for (const CellJob &job : jobs)
        gaps -= job.cell.rect;
    for (const QRect &gap : gaps)
        p.fillRect(gap, kBackground);
    // Each worker paints through its own image over the target's pixels,
    // clipped to its cell and whatever the painter may touch.
    const QTransform toDevice = p.deviceTransform();
    const QRegion systemClip = p.paintEngine()->systemClip();
    const QRect whole(QPoint(0, 0), target->size());
    // constBits() does not detach. bits() could, if the image data were shared, and the workers
    // would then write into a different buffer from the painter's.
    uchar *bits = const_cast<uchar *>(target->constBits());
    const std::function<void(int, int)> work = [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const CellJob &job = jobs[size_t(i)];
            if (job.cell.isClock)
                continue;
            const QRect cell = toDevice.mapRect(job.cell.rect) & whole;
            const QRegion clip = systemClip.isEmpty() ? QRegion(cell) : systemClip & cell;
            if (clip.isEmpty())
                continue;
            // An image over existing memory neither copies nor frees it. Each job has its own
            // image and painter, because a painter must not be shared between threads.
            QImage view(bits, target->width(), target->height(), target->bytesPerLine(), target->format());
            QPainter q(&view);
            // Set before the transform, while the painter still works in device pixels, the units
            // of this region. After setTransform() the region would be shifted a second time.
            q.setClipRegion(clip);
            q.setTransform(toDevice);
            // A new painter starts with defaults, so the hints and direction are copied to match
            // sequential drawing.
            q.setRenderHints(p.renderHints());
            q.setLayoutDirection(p.layoutDirection());
            paintJob(q, job);
        }
    };
    bands::run(int(jobs.size()), int(jobs.size()), work);
    // Letters as large as the clock's come out a shade different the first
    // time a thread draws their size, so the clock is drawn here, on the
    // thread that draws it when the cells go one after another.
    for (const CellJob &job : jobs)
        if (job.cell.isClock) {
            p.save();
            // Intersecting keeps the limits the painter already has, and restore() lifts the
            // cell's clip before the caller goes on.
            p.setClipRect(job.cell.rect, Qt::IntersectClip);
            paintJob(p, job);
            p.restore();
        }
}

WorkspaceContent *makeMultiviewContent(int, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
{
    return new MultiviewContent(studio, settings, parent);
}
