#pragma once

#include <QList>
#include <QMap>
#include <QString>

// One node of a MOS message: an element, or a text node named "#text".
// Copies share their children; a tree is taken apart without recursion, so
// even a very deep one never runs out of stack.
struct MosElement
{
    QString name;
    QMap<QString, QString> attributes;
    QString value;
    QList<MosElement> children;

    MosElement() = default;
    MosElement(const MosElement &) = default;
    MosElement(MosElement &&) noexcept = default;
    MosElement &operator=(const MosElement &) = default;
    MosElement &operator=(MosElement &&) noexcept = default;
    ~MosElement();

    bool isText() const { return name == QLatin1String("#text"); }
    // A text node's characters; an element's children's text joined in order.
    QString text() const;
    const MosElement *child(const QString &name) const;
    QList<const MosElement *> childrenNamed(const QString &name) const;
    // The trimmed text of the first child of that name; empty when none.
    QString childText(const QString &name) const;
};

// The deepest element a message may hold, the root being at depth 1. Real
// running orders stay far below it.
inline constexpr int kMaxMosDepth = 64;

// Reads a message into its element tree; false, with the reason a peer may
// be told, when it has no root, two roots, is not well-formed, nests deeper
// than kMaxMosDepth or declares a document type anywhere: MOS messages carry
// none, and its entities could make a short message enormous, so such a
// message is refused unread.
bool parseMosXml(const QString &text, MosElement *root, QString *why = nullptr);
// Ampersand, less-than, greater-than and double quote escaped; nothing else.
QString mosEscape(const QString &text);
