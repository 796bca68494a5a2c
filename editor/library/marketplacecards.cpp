#include "editor/library/marketplacecards.h"

namespace editor {

void MarketplaceCards::setCards(QList<Card> cards)
{
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

int MarketplaceCards::entryAt(int row) const
{
    return row >= 0 && row < m_cards.size() ? m_cards[row].entry : -1;
}

int MarketplaceCards::rowOf(int entry) const
{
    for (int row = 0; row < m_cards.size(); ++row) {
        if (m_cards[row].entry == entry)
            return row;
    }
    return -1;
}

int MarketplaceCards::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant MarketplaceCards::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return QVariant();
    const Card &card = m_cards[index.row()];
    if (role == Qt::DisplayRole)
        return card.text;
    if (role == Qt::ToolTipRole && !card.toolTip.isEmpty())
        return card.toolTip;
    // Every card the same size: the view would otherwise take the first
    // card's text as the measure and cut longer names on other cards.
    if (role == Qt::SizeHintRole)
        return kCardSize;
    return QVariant();
}

} // namespace editor
