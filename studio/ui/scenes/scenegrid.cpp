/*
 * Keeps one live tile per scene and lays them out as large as the window allows. setScenes matches
 * the tile count to the names and hands each tile its name and tallies, while clicks and paints
 * come back out as signals carrying the tile's index. The layout runs again on a resize or a
 * changed tile count, and announces the tiles' picture size when it changes.
 */
#include "studio/ui/scenes/scenegrid.h"

#include "studio/ui/widgets/scenethumbnail.h"

namespace {

constexpr int kGap = 6;

} // namespace

SceneGrid::SceneGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sceneGrid"));
}

SceneGrid::~SceneGrid() = default;

void SceneGrid::setScenes(const QStringList &names, int programRow, int previewRow)
{
    const qsizetype before = m_tiles.size();
    while (m_tiles.size() > names.size())
        delete m_tiles.takeLast();
    while (m_tiles.size() < names.size()) {
        // The connections capture this index for good, which holds because tiles are only added
        // and removed at the end of the list.
        const int i = int(m_tiles.size());
        auto *tile = new SceneThumbnail(i + 1, this);
        tile->setShowProgramButtons(true);
        tile->setShowRecordButton(false);
        connect(tile, &SceneThumbnail::clicked, this, [this, i] { emit previewRequested(i); });
        connect(tile, &SceneThumbnail::programClicked, this, [this, i] { emit programRequested(i); });
        // A tile's CUT takes its scene straight on air, as PGM does.
        connect(tile, &SceneThumbnail::cutClicked, this, [this, i] { emit programRequested(i); });
        connect(tile, &SceneThumbnail::painted, this, [this, i] { emit tilePainted(i); });
        tile->show();
        m_tiles.append(tile);
    }
    if (m_tiles.size() != before)
        layoutTiles();
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setScene(names[i], i == programRow, i == previewRow);
}

void SceneGrid::setTilePicture(int index, const QImage &picture)
{
    if (index >= 0 && index < m_tiles.size())
        m_tiles[index]->setPicture(picture);
}

void SceneGrid::setLevel(int index, float peak)
{
    if (index >= 0 && index < m_tiles.size())
        m_tiles[index]->setLevel(peak);
}

void SceneGrid::resizeEvent(QResizeEvent *)
{
    layoutTiles();
}

void SceneGrid::layoutTiles()
{
    const int n = int(m_tiles.size());
    if (n == 0)
        return;
    const int W = width();
    const int H = height();
    int columns = 1;
    int best = -1;
    // Tries each column count and keeps the one with the widest 16:9 tile, the fewer columns on a
    // tie. Four tiles in 1000 x 600: two columns allow 528 by height and 497 by width, so 497 wins
    // over 257, 329 and 245.
    for (int c = 1; c <= n; ++c) {
        const int rows = (n + c - 1) / c;
        const int byHeight = ((H - kGap * (rows - 1)) / rows) * 16 / 9;
        const int byWidth = (W - kGap * (c - 1)) / c;
        const int w = std::min(byHeight, byWidth);
        if (w > best) {
            best = w;
            columns = c;
        }
    }
    const int w = best;
    const int h = w * 9 / 16;
    for (int i = 0; i < n; ++i)
        m_tiles[i]->setGeometry((i % columns) * (w + kGap), (i / columns) * (h + kGap), w, h);
    const QSize picture = m_tiles.first()->pictureSize();
    if (picture != m_pictureSize && !picture.isEmpty()) {
        m_pictureSize = picture;
        emit pictureSizeChanged(picture);
    }
}
