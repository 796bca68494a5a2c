#pragma once

#include <QStyledItemDelegate>

// Draws the rundown's scenes as rows or as tiles with their tally: red and
// "PGM" on Program, green and "PVW" in Preview (the current row), brass for
// rows that are only selected.
class RundownDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kOnAirRole = Qt::UserRole + 40;
    static constexpr int kPictureRole = Qt::UserRole + 41;

    explicit RundownDelegate(QObject *parent = nullptr);
    ~RundownDelegate() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Set by the owner, who lays the list out again after a change.
    bool tiles = false;

private:
    struct State
    {
        bool onProgram = false;
        bool inPreview = false;
        bool selectedOnly = false;
        bool hovered = false;
    };
    static State stateOf(const QStyleOptionViewItem &option, const QModelIndex &index);
    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintTile(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
