/*
 * Lays items out left to right and starts a new row when the next one no longer fits. arrange does
 * the placing: setGeometry runs it to move the items, heightForWidth runs it without moving them,
 * so the height promised and the rows shown come from the same sums. Empty items, such as hidden
 * widgets, take neither room nor gap.
 */
#include "common/flowlayout.h"

#include <QWidget>

#include <algorithm>

namespace {
constexpr int kDefaultGap = 6;
}

FlowLayout::FlowLayout(QWidget *parent)
    : QLayout(parent)
{
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The widest single item sets the least width, since a row can break between any two.
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All in one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? gap() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::gap() const
{
    return spacing() >= 0 ? spacing() : kDefaultGap;
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect room = rect.marginsRemoved(contentsMargins());
    int y = room.y();
    QList<std::pair<QLayoutItem *, QSize>> row;
    int rowWidth = 0;
    int rowHeight = 0;
    // Items wait in row until it is full, because centring them needs the height of the tallest.
    const auto endRow = [&] {
        int x = room.x();
        for (const auto &[item, size] : row) {
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
            x += size.width() + gap();
        }
        if (!row.isEmpty())
            y += rowHeight + gap();
        row.clear();
        rowWidth = 0;
        rowHeight = 0;
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Hint 300 and minimum 120 give 200 in a room of 200, but 120 in a room of 100, where the
        // item overhangs.
        const QSize size(std::min(item->sizeHint().width(), std::max(room.width(), item->minimumSize().width())),
                         item->sizeHint().height());
        if (!row.isEmpty() && rowWidth + gap() + size.width() > room.width())
            endRow();
        rowWidth += (row.isEmpty() ? 0 : gap()) + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.append({item, size});
    }
    endRow();
    const QMargins m = contentsMargins();
    // Each row leaves a gap below it and the last one is taken off: two rows of 20 with gap 6 move
    // y by 52 and use 46.
    const int used = y > room.y() ? y - gap() - room.y() : 0;
    return used + m.top() + m.bottom();
}
