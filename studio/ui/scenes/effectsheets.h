#pragma once

#include <QImage>
#include <QString>

class UnattendedCommands;

// Sheets of what the studio does to a picture, drawn by the painters the air
// uses, one labelled tile each: every scene look of the effects window, and
// every transition style halfway between its two pictures.
namespace effectsheets {

QImage effectsSheet();
QImage transitionsSheet();
// The sheet in the format its name asks for (PNG when it names none);
// false with why when the file cannot be written.
bool saveSheet(const QImage &sheet, const QString &path, QString *why);

} // namespace effectsheets

// "fx-sheet FILE" and "transition-sheet FILE": the sheet is written, then the program quits.
void addPictureSheetCommands(UnattendedCommands &commands);
