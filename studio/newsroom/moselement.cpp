/*
 * Builds the element tree of a MOS message, answers lookups in it and escapes text for outgoing
 * messages. Parsing keeps the chain of open elements and hangs each new node on the innermost one.
 * Joining text and freeing a tree use stacks on the heap, so nesting depth does not use up the
 * call stack. The pointers that lookups return point into the tree and hold only while it lives
 * unchanged.
 */
#include "studio/newsroom/moselement.h"

#include <QXmlStreamReader>

#include <vector>

namespace {

// Empties every element of its children before it is destroyed, level by
// level, so that no destructor ever has a subtree left to free.
void releaseTree(QList<MosElement> &&list)
{
    std::vector<QList<MosElement>> pending;
    pending.push_back(std::move(list));
    while (!pending.empty()) {
        QList<MosElement> level = std::move(pending.back());
        pending.pop_back();
        // Another copy still holds these elements; dropping this one frees nothing.
        if (!level.isDetached())
            continue;
        // This list has a single owner here, so the non-const loop does not copy the elements.
        // Moving the children out leaves each element a leaf, and the level is then freed without
        // descending.
        for (MosElement &c : level)
            if (!c.children.isEmpty())
                pending.push_back(std::move(c.children));
    }
}

} // namespace

MosElement::~MosElement()
{
    // This test also ends the recursion: elements freed inside releaseTree come here with their
    // children already moved away.
    if (!children.isEmpty())
        releaseTree(std::move(children));
}

QString MosElement::text() const
{
    if (isText())
        return value;
    QString all;
    std::vector<const MosElement *> stack;
    const auto pushChildren = [&stack](const MosElement &e) {
        // Pushed last to first, so the first child is popped first and the text stays in document
        // order: "a<b>c</b>d" gives "acd".
        for (auto it = e.children.crbegin(); it != e.children.crend(); ++it)
            stack.push_back(&*it);
    };
    pushChildren(*this);
    while (!stack.empty()) {
        const MosElement *e = stack.back();
        stack.pop_back();
        if (e->isText())
            all += e->value;
        else
            pushChildren(*e);
    }
    return all;
}

const MosElement *MosElement::child(const QString &wanted) const
{
    for (const MosElement &c : children)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

QList<const MosElement *> MosElement::childrenNamed(const QString &wanted) const
{
    QList<const MosElement *> found;
    for (const MosElement &c : children)
        if (c.name == wanted)
            found.append(&c);
    return found;
}

// A missing child and a blank one give the same empty result; use child() where the difference
// matters.
QString MosElement::childText(const QString &wanted) const
{
    const MosElement *c = child(wanted);
    return c ? c->text().trimmed() : QString();
}

// The caller's root is written only on success; after a failure it still holds what it held
// before.
bool parseMosXml(const QString &text, MosElement *root, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    QXmlStreamReader reader(text);
    MosElement top;
    bool haveRoot = false;
    // The open elements from the root inwards. The pointers stay valid because only the innermost
    // element's child list grows, and the children it may relocate are closed already.
    QList<MosElement *> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            MosElement e;
            e.name = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                e.attributes.insert(a.name().toString(), a.value().toString());
            // Checked before the element is added: with 64 open, the new one would be at depth 65
            // and is refused.
            if (open.size() >= kMaxMosDepth)
                return fail(QStringLiteral("Elements nested deeper than %1").arg(kMaxMosDepth));
            if (open.isEmpty()) {
                if (haveRoot)
                    return fail(QStringLiteral("More than one root element"));
                haveRoot = true;
                top = std::move(e);
                open.append(&top);
            } else {
                open.last()->children.append(std::move(e));
                open.append(&open.last()->children.last());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty())
                open.removeLast();
            break;
        // The reader takes a document type inside an element too.
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("Entities are not accepted"));
        case QXmlStreamReader::Characters:
            // Text outside the root is dropped. Inside it, the white space between tags becomes
            // "#text" nodes too, so code that walks children has to check their names.
            if (!open.isEmpty()) {
                MosElement t;
                t.name = QStringLiteral("#text");
                t.value = reader.text().toString();
                open.last()->children.append(std::move(t));
            }
            break;
        default:
            break;
        }
    }
    // Text that ends too early, empty text included, is reported here as well.
    if (reader.hasError())
        return fail(QStringLiteral("Not well-formed XML at line %1, column %2: %3")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber())
                        .arg(reader.errorString()));
    if (!haveRoot)
        return fail(QStringLiteral("No root element"));
    if (root)
        *root = std::move(top);
    return true;
}

// Escapes in one pass, so the ampersands it writes are not escaped again; text that is already
// escaped would be, "&amp;" becoming "&amp;amp;". Apostrophes stay as they are, so an attribute
// holding the result needs double quotes.
QString mosEscape(const QString &text)
{
    // Characters XML cannot carry even escaped (controls, a surrogate without
    // its pair, U+FFFE and U+FFFF) would make the whole message unreadable
    // to the peer: each is sent as the replacement character.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid pair is copied whole and its second half skipped; looked at alone, each half
        // would be replaced below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF) {
            out += QChar::ReplacementCharacter;
            continue;
        }
        switch (u) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}
