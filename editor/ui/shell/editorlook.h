#pragma once

#include <QList>
#include <QString>

class QApplication;
class QToolButton;

// The editor's panel style sheet: fixed dark colours, appended after the
// token template so that its rules win over the template's.
QString editorPanelStyleSheet();
// Appends the panel sheet to the application's current style sheet.
void editorStyleSheet(QApplication *app);

// Joins tool buttons, in visual order, into one segmented row through the
// dynamic property "seg" ("first", "mid", "last"; empty for a single one).
void setSegments(const QList<QToolButton *> &buttons);
