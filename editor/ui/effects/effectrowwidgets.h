#pragma once

// The few widgets every row of the effect controls is built from, so that
// all groups look alike; the common look styles them by "compact", "flat"
// and "cardTitle".
#include <QColor>
#include <QString>

class QBoxLayout;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;

namespace editor {

inline const QColor kRowAccent{245, 166, 35};

QString colorSwatchStyle(const QColor &color);
QString changedValueStyle();
// A style sheet set again repolishes the widget and lays the whole column out
// again, so refreshes set one only when it changes.
void setStyleSheetIfChanged(QWidget *widget, const QString &sheet);

QToolButton *headerButton(const QString &icon, const QString &text, const QString &tip, QBoxLayout *layout);
QToolButton *rowButton(const QString &icon, const QString &text, const QString &tip, QBoxLayout *layout);
QToolButton *compactButton(const QString &icon, const QString &text, const QString &tip);
QToolButton *flatButton(const QString &icon, const QString &tip);
QToolButton *textToggle(const QString &text, const QString &tip);
QLabel *subHeading(const QString &text, QBoxLayout *layout);
QWidget *labelledRow(const QString &label, QWidget *control);
QWidget *labelledSpinBox(const QString &name, const QString &label, int maximum, const QString &suffix,
                         const QString &tip, QBoxLayout *layout, QSpinBox **box);
QSpinBox *pixelBox(const QString &name, const QString &prefix, const QString &tip, QBoxLayout *layout);
// A bold item that cannot be chosen, between groups of items.
void chooserHeading(QComboBox *chooser, const QString &text);

} // namespace editor
