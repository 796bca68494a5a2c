/*
 * Converts the editor's command keys between lists of key sequences, one text per command and a
 * JSON file. Reading takes two steps, keyboardFileKeys to get the object out of the bytes and
 * applyKeyboardFileKeys to merge it into an existing table.
 */
#include "editor/app/keyboardshortcuts.h"

#include <QJsonDocument>
#include <QStringList>

namespace editor {

QList<QKeySequence> parseKeys(const QString &text)
{
    QList<QKeySequence> keys;
    const QStringList pieces = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QKeySequence seq = QKeySequence::fromString(piece.trimmed(), QKeySequence::PortableText);
        // Empty pieces and pieces that give no sequence are dropped, so "Q| |Ctrl+B" yields two
        // keys.
        if (!seq.isEmpty())
            keys.append(seq);
    }
    return keys;
}

QString keysText(const QList<QKeySequence> &keys)
{
    QStringList texts;
    texts.reserve(keys.size());
    for (const QKeySequence &seq : keys)
        texts.append(seq.toString(QKeySequence::PortableText));
    return texts.join(QLatin1Char('|'));
}

QByteArray keyboardFileBytes(const QList<KeyboardCommand> &commands, const CommandKeys &keys)
{
    QJsonObject members;
    for (const KeyboardCommand &c : commands)
        members.insert(c.id, keysText(keys.value(c.id)));
    QJsonObject top;
    top.insert(QStringLiteral("app"), QStringLiteral("JORV Editor"));
    top.insert(QStringLiteral("keys"), members);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

QJsonObject keyboardFileKeys(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Bytes that are not JSON give a null document, which is not an object either.
    if (!doc.isObject())
        return QJsonObject();
    return doc.object().value(QStringLiteral("keys")).toObject();
}

int applyKeyboardFileKeys(const QList<KeyboardCommand> &commands, const QJsonObject &fileKeys, CommandKeys *keys)
{
    int count = 0;
    for (const KeyboardCommand &c : commands) {
        const auto it = fileKeys.constFind(c.id);
        // A command the file does not name keeps its present keys, while one named with empty text
        // loses them. Identifiers in the file that match no command are ignored.
        if (it == fileKeys.constEnd())
            continue;
        keys->insert(c.id, parseKeys(it.value().toString()));
        ++count;
    }
    return count;
}

} // namespace editor
