/*
 * Shows text as literal characters, by setting the plain format where a widget has one and by
 * escaping where it has none.
 */
#include "common/outsidetext.h"

#include <QLabel>

void setOutsideText(QLabel *label, const QString &text)
{
    // Set before the text, so Qt never guesses the format.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QMessageBox::StandardButton outsideTextMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // With NoButton, the message box picks its own default.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

QString outsideToolTip(const QString &text)
{
    // Wrapped in a paragraph, empty text would no longer be empty, and Qt shows no tip only for an
    // empty string.
    if (text.isEmpty())
        return text;
    // A tool tip has no format of its own: escaped inside a paragraph, its
    // markup shows as characters.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
