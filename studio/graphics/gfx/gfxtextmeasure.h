#pragma once

#include <QFont>
#include <QString>

// Text measures of the category painters, kept per thread and bounded: a title,
// ticker or card is drawn every frame with the same texts, so each text is
// measured, fitted and wrapped once per font and width instead of every frame.

// Horizontal advance of the text in the font.
double gfxAdvance(const QFont &font, const QString &text);
// fitFontToWidth, remembered.
QFont gfxFitted(const QFont &font, const QString &text, double maxWidth);
// wrappedTextHeight, remembered.
double gfxWrappedHeight(const QFont &font, const QString &text, double width);
// Entries remembered on this thread (for tests).
int gfxTextMeasureCount();
void gfxClearTextMeasures();
