#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QBoxLayout;
class QFrame;
class QWidget;

// The process-wide colours of the current look, written by applyLook and
// read by widgets that paint themselves.
struct LookColors
{
    static QColor base;
    static QColor deep;
    static QColor panel;
    static QColor raised;
    static QColor line;
    static QColor text;
    static QColor muted;
    static QColor brass;
    static QColor ink;
    static QColor red;
    static QColor tallyGreen;
};

// The studio and the editor share one look engine; they differ in their
// dark palette, a few token values and the card title style.
enum class LookVariant { Studio, Editor };

void setLookVariant(LookVariant variant);
LookVariant lookVariant();

// Fusion style, palette and the token-filled style sheet; touch adds the
// larger controls and kinetic scrolling (filter made once per process).
void applyLook(QApplication *app, bool light, bool touch);
bool isLightLook();

// Replaces every look token ("@base", "@hoverItem", ...) of a style sheet
// with the current colours, longest tokens first.
QString fillLookTokens(QString sheet);
// The colour text a token stands for in the current look; empty if unknown.
QString lookTokenValue(const QString &token);

void setLit(QWidget *widget, bool lit);
// A key that cannot act now is greyed with the reason as its tip; with no
// reason it is on again with the tip it had when first greyed.
void setKeyReason(QWidget *key, const QString &why);
QFrame *makeCard(const QString &title, QBoxLayout **layout);

// The interface font. The named families are not installed on Linux; the
// free DejaVu Sans closes the list so text never falls back at random.
QFont uiFont(int pixelSize, int weight, double letterSpacing = 0);
QStringList uiFontFamilies();
// The font at the largest pixel size from `largest` down to `smallest` at
// which the text fits the width (at `smallest` when none does).
QFont fittedFont(QFont font, const QString &text, double width, int largest, int smallest);
