#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

// Paints one row of the social chat feed: the platform badge, the time, the
// author (with its on-air mark) and the wrapped comment, from the row's data.
class FeedDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~FeedDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Wrapped heights by boldness and text for one width and font: the list
    // lays out every row again as rows come, and wrapping is the dear part.
    mutable QHash<QString, int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable QFont m_heightsFont;
};

// The width the comment text wraps to: the list's viewport (or the row) less 20, at least 120.
int feedTextWidth(const QStyleOptionViewItem &option);
