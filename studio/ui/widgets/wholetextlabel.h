#pragma once

#include <QLabel>

// A label that draws its text only when the whole text fits, so a text is
// never shown cut off (the header's status label).
class WholeTextLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    bool textFits() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
