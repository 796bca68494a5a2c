#pragma once

// Text from outside the program (a catalogue, a pack, a team member's files,
// a peer's message, a guest's or donor's name, a chat, a file's tags) shown
// as the characters it is. Qt reads the text of a label, a message box or a
// tool tip as rich text whenever it looks like markup, and would then draw a
// picture from the local disk, a link or a notice of the sender's making.
#include <QMessageBox>
#include <QString>

class QLabel;
class QWidget;

// The label shows this text, and any it is given later, as plain text.
void setOutsideText(QLabel *label, const QString &text);

// A modal message box that shows its text as plain text; the button pressed.
QMessageBox::StandardButton outsideTextMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A tool tip that shows the text's characters, line breaks kept.
QString outsideToolTip(const QString &text);
