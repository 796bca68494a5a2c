#pragma once

#include <QScrollArea>

namespace editor {

// A scroll area that keeps its place as the keyboard's focus moves: Qt's own
// scrolls its last focused child back into view, with a margin, on every
// Tab, even one that leaves the area, and centres a child taller than the
// view, which slides a panel's bar out of sight; and it leaves a child the
// focus comes to from outside out of sight. This one scrolls only to bring a
// newly focused child that is out of sight into view, by as little as shows it.
class PanelScroll : public QScrollArea
{
    Q_OBJECT

public:
    explicit PanelScroll(QWidget *parent = nullptr);
    // Whether `w` shows, or a panel's scroll area that shows would bring it
    // in: a control of a dock behind another's tab, or one its panel's edge
    // cuts away, is nowhere for the keyboard to go.
    static bool inSight(const QWidget *w);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void bringIn(QWidget *focused);
};

} // namespace editor
