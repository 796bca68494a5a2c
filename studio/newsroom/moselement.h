#pragma once

#include <QList>
#include <QMap>
#include <QString>

// One node of a MOS message: an element, or a text node named "#text".
struct MosElement
{
    QString name;
    QMap<QString, QString> attributes;
    QString value;
    QList<MosElement> children;

    bool isText() const { return name == QLatin1String("#text"); }
    // A text node's characters; an element's children's text joined, recursively.
    QString text() const;
    const MosElement *child(const QString &name) const;
    QList<const MosElement *> childrenNamed(const QString &name) const;
    // The trimmed text of the first child of that name; empty when none.
    QString childText(const QString &name) const;
};

// Reads a message into its element tree; false when it has no root, two
// roots or is not well-formed.
bool parseMosXml(const QString &text, MosElement *root);
// Ampersand, less-than, greater-than and double quote escaped; nothing else.
QString mosEscape(const QString &text);
