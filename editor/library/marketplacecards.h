#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSize>
#include <QString>

namespace editor {

// The cards the marketplace window shows, handed over whole: a catalogue of
// thousands of entries is laid out once, not once per card.
class MarketplaceCards : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Card
    {
        QString text;
        QString toolTip;
        int entry = -1; // the catalogue entry the card stands for
    };

    // A card within the window's grid of 200 by 80, with room around it.
    static constexpr QSize kCardSize{192, 72};

    using QAbstractListModel::QAbstractListModel;

    void setCards(QList<Card> cards);
    // The entry behind a row, or -1.
    int entryAt(int row) const;
    // The first row standing for the entry, or -1.
    int rowOf(int entry) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Card> m_cards;
};

} // namespace editor
