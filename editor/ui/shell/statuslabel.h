#pragma once

#include <QLabel>

namespace editor {

// A one-line notice that never widens its bar: a text longer than the room
// keeps its start and ends in an ellipsis, the whole text in the tool tip.
class StatusLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    void showText(const QString &text);
    // The text as painted at the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace editor
