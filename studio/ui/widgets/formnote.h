#pragma once

#include <QLabel>
#include <QWidget>

// Qt 6.4's QFormLayout writes past its arrays in its height-for-width pass
// when the form has hidden rows (the layer forms hide the rows other kinds
// use), which corrupts the heap. A word-wrapped note in such a form therefore
// answers no height-for-width and keeps its minimum height following its width.
class FormNote : public QLabel
{
public:
    explicit FormNote(QWidget *parent = nullptr) : QLabel(parent) { setWordWrap(true); }
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const int h = heightForWidth(width());
        if (h > 0 && h != minimumHeight())
            setMinimumHeight(h);
    }
};
