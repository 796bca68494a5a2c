#pragma once

#include <QLabel>

namespace editor {

// A one-line notice that never widens its bar: a text longer than the room
// keeps its start and ends in an ellipsis, the whole text in the tool tip.
class StatusLabel : public QLabel
{
    Q_OBJECT
    // What it paints, for those who measure what a window shows.
    Q_PROPERTY(QString shownText READ shownText)
    Q_PROPERTY(QFont shownFont READ font)
    Q_PROPERTY(int shownRoom READ shownRoom)
public:
    using QLabel::QLabel;

    void showText(const QString &text);
    // The text as painted at the label's present width.
    QString shownText() const;
    int shownRoom() const { return contentsRect().width(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace editor
