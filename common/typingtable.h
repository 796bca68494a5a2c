#pragma once

#include <QTableWidget>

#include <functional>

// A table filled from stored data that the user may also type in. While a
// cell's editor is open, what is typed is not in the table yet, and filling
// the table again would throw it away: a refresh waits until the cell closes
// (its text taken in first), and callers that keep rows of their own ask
// typing() before they rebuild.
class TypingTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    // A cell's editor is open.
    bool typing() const { return state() == EditingState; }
    // Runs fill now, or once the open editor closes; a later call while
    // typing replaces an earlier one, so the table is filled once.
    void whenNotTyping(std::function<void()> fill);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    std::function<void()> m_held;
};
