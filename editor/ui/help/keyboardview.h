#pragma once

#include "editor/app/keyboardshortcuts.h"

#include <QKeySequence>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

namespace editor {

// One key of the drawn keyboard, in key units (height 1).
struct KeyCell
{
    QString label;
    int key = 0;      // Qt::Key code; 0 for keys that stand for none here
    int modifier = 0; // Qt::ControlModifier, ShiftModifier, AltModifier or 0
    QRectF rect;
};

// A command title cut to fit its area on a key: while the word-wrapped text
// is too tall, characters go from the end (keeping at least three) and an
// ellipsis is appended.
QString fitKeyTitle(const QString &title, const QFont &font, const QRectF &area);

// Colour of a command group: ten colours, the last shared by every later group.
QColor groupColor(int index);

// A PC keyboard on which each key shows the command it runs with the held
// modifiers; commands dragged from the shortcuts list are dropped on keys.
// Reads the dialog's command list and key map through pointers.
class KeyboardView : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardView(QWidget *parent = nullptr);

    void setCommands(const QList<KeyboardCommand> *commands, const CommandKeys *keys);

    Qt::KeyboardModifiers heldModifiers() const { return m_heldModifiers; }
    // Repaints and emits modifiersChanged when the set changes.
    void setHeldModifiers(Qt::KeyboardModifiers modifiers);
    QString selectedCommand() const { return m_selectedCommand; }
    void setSelectedCommand(const QString &id);

    const QList<KeyCell> &cells() const { return m_cells; }
    QRectF keyRect(int cell) const;
    int keyAt(const QPointF &pos) const;
    // The command the cell runs with the held modifiers, or empty; group
    // gets its group index (-1 for none).
    QString commandAt(int cell, int *group = nullptr) const;
    // The one-chord sequence of the cell's code with the held modifiers.
    QKeySequence chordOf(int cell) const;

    QSize sizeHint() const override;

signals:
    void keyClicked(const QKeySequence &keys);
    void commandDropped(const QString &commandId, const QKeySequence &keys);
    void modifiersChanged(Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    struct KeyDef
    {
        QString label;
        double width;
        int code;
    };
    void addRow(double y, double x, const QList<KeyDef> &keys);
    bool isDropTarget(int cell) const;
    QString titleOf(const QString &id) const;

    QList<KeyCell> m_cells;
    const QList<KeyboardCommand> *m_commands = nullptr;
    const CommandKeys *m_keys = nullptr;
    QStringList m_groups;
    Qt::KeyboardModifiers m_heldModifiers;
    QString m_selectedCommand;
    int m_hoverIndex = -1;
    int m_dropIndex = -1;
};

} // namespace editor
