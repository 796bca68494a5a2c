#include "common/typingtable.h"

#include <utility>

void TypingTable::whenNotTyping(std::function<void()> fill)
{
    if (typing()) {
        m_held = std::move(fill);
        return;
    }
    m_held = {};
    fill();
}

void TypingTable::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    // Tab moves on into the next cell's editor: still typing.
    if (m_held && !typing())
        std::exchange(m_held, {})();
}
