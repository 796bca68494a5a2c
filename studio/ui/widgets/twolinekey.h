#pragma once

#include <QPushButton>

// A key that, given less room than its text takes on one line, sets the text
// on two lines in a smaller face of its font, broken at the space that
// leaves the shorter longest line. It says what it draws, in which face and
// in how much room (shownText, shownFont, shownRoom).
class TwoLineKey : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)
    Q_PROPERTY(QFont shownFont READ shownFont)
    Q_PROPERTY(int shownRoom READ shownRoom)
public:
    using QPushButton::QPushButton;

    // The text broken onto two lines: between two words, at a soft hyphen
    // (U+00AD) inside one, or after the mark before a single word; the text
    // itself where it has none of those.
    static QString brokenText(const QString &text);
    // The face of the two lines.
    QFont twoLineFont() const;
    // The width the longest line of text takes on one line and on two (the
    // same where it does not break), in this key's faces.
    int oneLineAdvance(const QString &text) const;
    int twoLineAdvance(const QString &text) const;

    QString shownText() const;
    QFont shownFont() const;
    int shownRoom() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool onTwoLines() const;
};
