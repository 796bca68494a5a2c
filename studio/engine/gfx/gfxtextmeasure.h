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

class QPainter;
class QRectF;
class QColor;
// Draws a single line from a picture made once per text, font, colour, size and
// device scale on this thread: large glyphs are not kept by the glyph cache and
// would be filled as outlines in every frame. The text must fit its rectangle.
void gfxDrawTextPicture(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font,
                        const QColor &color);
// The same line left-aligned and vertically centred, a kept picture per character:
// for a number that changes every frame while its digits stay the same.
void gfxDrawTextByCharacters(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                             const QColor &color);
// Draws a word-wrapped text from the top of rect, its lines aligned as given
// (left, centred or right), laid out once per text, font, width and alignment
// on this thread instead of at every frame. Lines below rect are cut off when
// clip is set.
void gfxDrawWrapped(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                    const QColor &color, Qt::Alignment align = Qt::AlignLeft, bool clip = false);
