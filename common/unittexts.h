#pragma once

#include <QString>

// Figures with their units as the interface language writes them: the unit
// from the catalogue ("%1 kbps" is "%1 кбит/с" in Russian), the figure with
// the language's own decimal sign.

// A figure as the language writes it, with that many decimals (-1: as few
// as the value needs) and no thousands separator.
QString figureText(double value, int decimals);
// A figure and the limit it crossed, with as many decimals (from decimals up
// to three) as tell them apart; past that the figure is rounded away from
// the limit, so -0.9999 above -1 reads -0.999, never "-1.000 above -1.000".
struct FigureAgainstLimit
{
    QString value;
    QString limit;
};
FigureAgainstLimit figureAgainstLimit(double value, double limit, int decimals);
// A length of time: "%1 s".
QString secondsText(double seconds, int decimals);
// A bitrate: "%1 kbps" below 1000, else "%1 Mbps" with up to three figures.
QString bitrateText(int kbps);
// Pictures a second: "%1 fps".
QString frameRateText(double fps);
// An amount of storage: "%1 GB" with that many decimals.
QString gigabytesText(double gigabytes, int decimals);
// "%1 MB".
QString megabytesText(double megabytes, int decimals);
// A spin box's suffix for milliseconds: " ms".
QString millisecondsSuffix();
// A spin box's suffix for seconds: " s".
QString secondsSuffix();
// Makes the interface language's locale the default one, so that spin boxes
// and every figure Qt writes by the default locale take its decimal sign.
void useLanguageFigures();
