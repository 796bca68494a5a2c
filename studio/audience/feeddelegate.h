#pragma once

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
};

// The width the comment text wraps to: the list's viewport (or the row) less 20, at least 120.
int feedTextWidth(const QStyleOptionViewItem &option);
