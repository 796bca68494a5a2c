/*
 * Shows the studio's tiles as a grid of coloured cards. While the panel is active a timer runs
 * refresh, which takes a new list into m_tiles and schedules a repaint. paintEvent draws only from
 * that stored list, asking grid for the layout each time, so resizing the panel needs no extra
 * handling.
 */
#include "studio/workspace/dashboardcontent.h"

#include "common/look.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kRefreshMs = 1000;
constexpr int kMinTileWidth = 150;
constexpr int kGap = 5;
constexpr int kMaxTileHeight = 90;
constexpr int kTallTile = 43;
constexpr int kSmallestTile = 13;
// The last index of kStates; the two must change together, as paintEvent clamps a tile's state to
// it.
constexpr int kLastState = 3;
const QColor kBackground(10, 13, 18);
const QColor kTileFill(20, 25, 34);

struct StateColors
{
    QColor stripe;
    QColor value;
};

const StateColors kStates[] = {
    {QColor(70, 80, 96), QColor(232, 238, 246)},
    {QColor(40, 190, 90), QColor(232, 238, 246)},
    {QColor(232, 165, 40), QColor(245, 195, 90)},
    {QColor(226, 55, 50), QColor(255, 120, 110)},
};

constexpr int kSmallestPixels = 8;
constexpr int kLabelGap = 8;

QFont sized(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

DashboardContent::DashboardContent(WorkspaceStudio *studio, QWidget *parent)
    : WorkspaceContent(parent),
      m_studio(studio)
{
    kind = 15;
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &DashboardContent::refresh);
    // Holds because paintEvent fills its whole rectangle first, even when there are no tiles.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DashboardContent::setActive(bool active)
{
    if (!active) {
        m_refresh.stop();
        return;
    }
    m_refresh.start();
    // Fills the tiles at once instead of leaving the old ones up until the first tick.
    refresh();
}

void DashboardContent::refresh()
{
    m_tiles = m_studio && m_studio->tiles ? m_studio->tiles() : QList<WorkspaceStudio::Tile>();
    update();
}

// Ten tiles in a panel of 800 by 400: five columns of at least 150 fit, which makes two rows. The
// width is (800 - 25 - 5) / 5 = 154, and the height of 192 is cut to 90. The gaps counted are one
// beside each tile and one more at the edge.
DashboardContent::Grid DashboardContent::grid(int count, QSize panel)
{
    Grid g;
    if (count <= 0)
        return g;
    // At least one column, so a panel narrower than 150 does not lead to a division by zero below.
    g.columns = std::max(1, std::min(count, panel.width() / kMinTileWidth));
    // Rounds up, so a part-filled last row counts: 11 tiles in 5 columns take 3 rows.
    g.rows = (count + g.columns - 1) / g.columns;
    g.tile = QSize((panel.width() - kGap * g.columns - kGap) / g.columns,
                   std::min((panel.height() - kGap * g.rows - kGap) / g.rows, kMaxTileHeight));
    return g;
}

void DashboardContent::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    if (m_tiles.isEmpty())
        return;
    const Grid g = grid(int(m_tiles.size()), size());
    const int w = g.tile.width();
    const int h = g.tile.height();
    // Tiles this low have no room for text, so only the background is left. This also catches a
    // height that came out negative.
    if (h <= kSmallestTile)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QFont base = p.font();
    for (int i = 0; i < m_tiles.size(); ++i) {
        const WorkspaceStudio::Tile &tile = m_tiles[i];
        // A state outside the table takes the nearest end of it: -1 draws as 0, and 7 as 3.
        const StateColors &colors = kStates[std::clamp(tile.state, 0, kLastState)];
        // Fills row by row: with five columns, tile 7 stands in the second row, third column.
        const QRect r(kGap + (i % g.columns) * (w + kGap), kGap + (i / g.columns) * (h + kGap), w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(kTileFill);
        p.drawRoundedRect(r, 4, 4);
        p.setBrush(colors.stripe);
        p.drawRoundedRect(QRect(r.left(), r.top(), 4, h), 2, 2);
        p.setBrush(Qt::NoBrush);
        // Tall tiles put the label above the value; lower ones put both on one line.
        if (h > kTallTile) {
            // Smaller letters before any word is cut short.
            p.setFont(fittedFont(sized(base, 12, 400), tile.label, w - 18, std::clamp(h / 7, 9, 12), kSmallestPixels));
            p.setPen(QColor(140, 150, 168));
            p.drawText(r.adjusted(12, 6, -6, 0), Qt::AlignTop | Qt::AlignLeft,
                       p.fontMetrics().elidedText(tile.label, Qt::ElideRight, w - 18));
            // The upper limit follows the tile's height: 20 pixels at a height of 60, 26 from a
            // height of 78.
            p.setFont(fittedFont(sized(base, 26, 700), tile.value, w - 18, std::clamp(h / 3, 12, 26), kSmallestPixels));
            p.setPen(colors.value);
            p.drawText(r.adjusted(12, 0, -6, -6), Qt::AlignBottom | Qt::AlignLeft,
                       p.fontMetrics().elidedText(tile.value, Qt::ElideRight, w - 18));
        } else {
            const QRect inner = r.adjusted(12, 0, -8, 0);
            const int pixels = std::clamp(h / 2, 9, 13);
            // The value whole at the right, the label in the room it leaves.
            p.setFont(fittedFont(sized(base, pixels, 700), tile.value, inner.width() / 2, pixels, kSmallestPixels));
            // The width the value really takes, at most half the row, so a short value leaves more
            // to the label. With 130 pixels inside and a value 40 wide, the label gets 130 - 40 -
            // 8 = 82.
            const int valueWidth = std::min(inner.width() / 2, p.fontMetrics().horizontalAdvance(tile.value));
            p.setPen(colors.value);
            p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(tile.value, Qt::ElideRight, inner.width() / 2));
            const int labelRoom = inner.width() - valueWidth - kLabelGap;
            p.setFont(fittedFont(sized(base, pixels, 400), tile.label, labelRoom, pixels, kSmallestPixels));
            p.setPen(QColor(150, 160, 176));
            p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(tile.label, Qt::ElideRight, labelRoom));
        }
    }
}

WorkspaceContent *makeDashboardContent(int, WorkspaceStudio *studio, const QJsonObject &, QWidget *parent)
{
    return new DashboardContent(studio, parent);
}
