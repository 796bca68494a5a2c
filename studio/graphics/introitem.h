#pragma once

#include <QColor>
#include <QString>

// An intro or outro card of the intro window.
struct IntroItem
{
    enum class Kind { Intro, Outro };

    QString name;
    Kind kind = Kind::Intro;
    int style = 0;
    QString title;
    QString subtitle;
    QColor bg{0x0C, 0x14, 0x26};
    QColor bg2{0x30, 0x0E, 0x40};
    QColor accent{0xF2, 0xB7, 0x05};
    QColor text = Qt::white;
    QString logo;
    QString image;
    QString media;
    int ms = 6000;
    bool hold = false;
    bool quiet = true;
    int after = 2;
};
