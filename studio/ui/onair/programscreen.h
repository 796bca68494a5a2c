#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class QScreen;

// A frameless full-screen output of the programme (or preview) picture on
// another monitor: the latest picture, fitted on black, no mouse pointer.
class ProgramScreen : public QWidget
{
    Q_OBJECT
public:
    ProgramScreen();
    ~ProgramScreen() override;

    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }

    // Where a picture of this size is drawn inside a widget of that size.
    static QRect targetRect(const QSize &picture, const QSize &widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

// One entry of the outputs window's screen list.
struct ScreenChoice
{
    QString text; // "Screen %1  (%2 x %3)", the first with " - the program is here"
    QString name; // QScreen::name
};

QList<ScreenChoice> screenChoices();
QString screenChoiceText(int position, const QSize &geometry, double devicePixelRatio);

// The screen named in the outputs record; when it is gone, the second screen
// when there are two or more, else the first. Null without screens.
QScreen *programScreenFor(const QString &name);
