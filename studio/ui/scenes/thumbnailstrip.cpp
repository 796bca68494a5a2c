/*
 * Hides the tiles past the visible count and places the rest in one centred row, worked out again
 * on a resize, a new tile or a changed count.
 */
#include "studio/ui/scenes/thumbnailstrip.h"

#include <algorithm>

namespace {

constexpr int kGap = 6;
constexpr int kCaption = 20;
constexpr int kMeter = 10;

} // namespace

ThumbnailStrip::ThumbnailStrip(QWidget *parent)
    : QWidget(parent)
{
}

ThumbnailStrip::~ThumbnailStrip() = default;

// The count stays as it is, so a tile added past it is hidden until setVisibleCount raises it.
void ThumbnailStrip::addThumbnail(QWidget *thumbnail)
{
    thumbnail->setParent(this);
    m_thumbnails.append(thumbnail);
    relayout();
}

void ThumbnailStrip::setVisibleCount(int n)
{
    n = std::clamp(n, 0, int(m_thumbnails.size()));
    if (n == m_visibleCount)
        return;
    m_visibleCount = n;
    relayout();
}

void ThumbnailStrip::resizeEvent(QResizeEvent *)
{
    relayout();
}

void ThumbnailStrip::relayout()
{
    const int n = m_visibleCount;
    for (int i = 0; i < m_thumbnails.size(); ++i)
        m_thumbnails[i]->setVisible(i < n);
    if (n == 0)
        return;
    const int W = width();
    const int H = height();
    // The tile's picture area (less caption and meter) stays 16:9.
    const int byWidth = (W - kGap * (n - 1)) / n;
    // At 870x120 with four tiles, byWidth is 213 and byHeight 177 + 10 = 187, so w is 187, h is
    // 119 and the row starts at x 52.
    const int byHeight = (std::max(H - kCaption, 1) * 16) / 9 + kMeter;
    const int w = std::min(byWidth, byHeight);
    const int h = (w * 9 - kMeter * 9) / 16 + kCaption;
    const int x0 = std::max(0, (W + kGap - (w + kGap) * n) / 2);
    for (int i = 0; i < n; ++i)
        m_thumbnails[i]->setGeometry(x0 + i * (w + kGap), 0, w, h);
}
