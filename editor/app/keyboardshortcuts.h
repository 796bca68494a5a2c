#pragma once

#include <QHash>
#include <QJsonObject>
#include <QKeySequence>
#include <QList>
#include <QString>

namespace editor {

// One command of the main window as the keyboard dialog knows it.
struct KeyboardCommand
{
    QString id;
    QString title;
    QString group;
    QList<QKeySequence> defaultKeys;
};

// Command id -> its keys, in the order the user gave them.
using CommandKeys = QHash<QString, QList<QKeySequence>>;

// Key text: the portable texts of the sequences joined by "|" ("Q|Ctrl+B").
QList<QKeySequence> parseKeys(const QString &text);
QString keysText(const QList<QKeySequence> &keys);

// The keyboard file: {"app": "JORV Editor", "keys": {id: key text, ...}},
// with a member for every command (the empty text for none), indented.
QByteArray keyboardFileBytes(const QList<KeyboardCommand> &commands, const CommandKeys &keys);

// The "keys" object of a keyboard file; empty when the bytes are not one.
QJsonObject keyboardFileKeys(const QByteArray &bytes);

// Replaces the keys of the commands the object names (in command order);
// returns how many. Values that are not strings leave a command without keys.
int applyKeyboardFileKeys(const QList<KeyboardCommand> &commands, const QJsonObject &fileKeys, CommandKeys *keys);

} // namespace editor
