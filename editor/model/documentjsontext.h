#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// A strict reader of document text that records where each value lies
// instead of building Qt's JSON values, so that a large document is read in
// one pass with little memory. It accepts only a subset of what Qt's parser
// accepts (plain RFC 8259 JSON, valid UTF-8, shallow nesting) and reads
// every accepted value as Qt's parser would; anything else makes it give up
// and the caller reads the text with Qt's parser instead.
namespace editor::docjson {

class TextTree {
public:
    enum class Kind : uint8_t { Null, False, True, Number, String, Array, Object };

    struct Node {
        uint32_t begin = 0; // first byte; for strings the first byte after the quote
        uint32_t end = 0;   // one past the last byte; for strings the closing quote
        uint32_t next = 0;  // index of the node after this one's stored children
        uint32_t count = 0; // members or elements of a container
        // For an array whose elements are not kept: where in starts() the
        // offsets of its elements begin (count of them).
        uint32_t starts = 0;
        Kind kind = Kind::Null;
        bool escaped = false; // a string with backslash escapes
    };

    // Parses the one value that starts at `from` within `text` (surrounding
    // white space allowed), keeping the members of containers down to
    // `depth` levels below it. With `whole`, nothing but white space may
    // follow. False when the text is not in the accepted subset.
    bool parse(const QByteArray& text, qsizetype from, qsizetype to, int depth, bool whole);
    // Where parsing stopped (one past the value).
    qsizetype stop() const { return m_stop; }

    const QByteArray& text() const { return *m_text; }
    const Node& node(uint32_t i) const { return m_nodes[i]; }
    uint32_t size() const { return uint32_t(m_nodes.size()); }
    // Offsets of the elements of arrays just below the kept depth, so that
    // they can be read apart from each other.
    const std::vector<uint32_t>& starts() const { return m_starts; }

private:
    bool value(int level);
    bool string(Node& n);
    bool number();
    void space();

    const QByteArray* m_text = nullptr;
    const char* m_base = nullptr;
    const char* m_p = nullptr;
    const char* m_end = nullptr;
    int m_depth = 0;
    qsizetype m_stop = 0;
    std::vector<Node> m_nodes;
    std::vector<uint32_t> m_starts;
};

// One value of a tree; `index` past the end stands for "absent".
struct TextValue {
    const TextTree* tree = nullptr;
    uint32_t index = std::numeric_limits<uint32_t>::max();

    bool present() const { return tree && index < tree->size(); }
    TextTree::Kind kind() const { return present() ? tree->node(index).kind : TextTree::Kind::Null; }
    bool isNumber() const { return present() && kind() == TextTree::Kind::Number; }
    bool isString() const { return present() && kind() == TextTree::Kind::String; }
    bool isBool() const
    {
        return present() && (kind() == TextTree::Kind::True || kind() == TextTree::Kind::False);
    }
    double toDouble() const;
    QString toString() const;
    // The value as Qt's parser reads it (containers only; anything else gives an empty one).
    QJsonObject toObject() const;
    QJsonArray toArray() const;
    // Where the value's text lies.
    qsizetype begin() const { return tree->node(index).begin; }
    qsizetype end() const { return tree->node(index).end; }
};

// An object of a tree (or none: then every member is absent).
class TextObject {
public:
    TextObject() = default;
    TextObject(const TextTree* tree, uint32_t index);

    // The last member of that name, as Qt's parser keeps the last of several.
    TextValue member(const char* key) const;
    bool contains(const char* key) const { return member(key).present(); }
    const QByteArray& text() const { return m_tree->text(); }

private:
    const TextTree* m_tree = nullptr;
    uint32_t m_index = 0;
};

// The same readers as for Qt's objects, over a text object.
int32_t readInt(const TextObject& o, const char* key, int32_t def,
                int32_t lo = std::numeric_limits<int32_t>::min(),
                int32_t hi = std::numeric_limits<int32_t>::max());
double readDouble(const TextObject& o, const char* key, double def,
                  double lo = -std::numeric_limits<double>::max(),
                  double hi = std::numeric_limits<double>::max());
int64_t readInt64(const TextObject& o, const char* key);
QString readString(const TextObject& o, const char* key, const QString& def = {});
bool readBool(const TextObject& o, const char* key, bool def = false);
QColor readColor(const TextObject& o, const char* key, const QColor& def);
QJsonObject readObject(const TextObject& o, const char* key);
QJsonArray readArray(const TextObject& o, const char* key);
inline bool contains(const TextObject& o, const char* key) { return o.contains(key); }

// Goes through the elements of the array `key` one at a time, each read into
// a tree of its own: `fn(const TextObject&)` for each (an element that is not
// an object reads as an empty one). False when an element could not be read.
template<typename Fn>
bool forEachObject(const TextObject& o, const char* key, Fn&& fn);
// The number of elements of the array `key` (0 when it is none).
qsizetype elementCount(const TextObject& o, const char* key);

// The same with the elements read on several threads: `fn(index, object,
// worker)` for each, where `worker` (0 .. workers - 1) tells which thread
// reads it; each thread reads a run of neighbouring elements in order. Falls
// back to one thread when the element offsets are not known.
template<typename Fn>
void forEachObjectInParallel(const TextObject& o, const char* key, int workers, Fn&& fn);

// Element reading without templates: the span of each element in turn.
class TextElements {
public:
    TextElements(const TextObject& o, const char* key);
    // Reads the next element into `tree`; false at the end or on a fault (see failed()).
    bool next(TextTree& tree, int depth);
    bool failed() const { return m_failed; }

private:
    const QByteArray* m_text = nullptr;
    qsizetype m_at = 0;
    qsizetype m_end = 0;
    bool m_first = true;
    bool m_failed = false;
};

// The element offsets of array `key` (null when not known) and their count.
const uint32_t* elementStarts(const TextObject& o, const char* key, qsizetype* count);
// Runs work(worker, first, end) over `count` items split among `workers` runs in parallel.
void runInParallel(qsizetype count, int workers, const std::function<void(int, qsizetype, qsizetype)>& work);

template<typename Fn>
void forEachObjectInParallel(const TextObject& o, const char* key, int workers, Fn&& fn)
{
    qsizetype count = 0;
    const uint32_t* starts = elementStarts(o, key, &count);
    if (!starts || workers < 2) {
        qsizetype i = 0;
        forEachObject(o, key, [&](const TextObject& e) { fn(i++, e, 0); });
        return;
    }
    const QByteArray& text = o.text();
    runInParallel(count, workers, [&](int worker, qsizetype first, qsizetype end) {
        TextTree tree;
        for (qsizetype i = first; i < end; ++i) {
            const bool ok = tree.parse(text, starts[i], text.size(), 1, false);
            const bool isObject = ok && tree.node(0).kind == TextTree::Kind::Object;
            fn(i, isObject ? TextObject(&tree, 0) : TextObject(), worker);
        }
    });
}

template<typename Fn>
bool forEachObject(const TextObject& o, const char* key, Fn&& fn)
{
    TextElements elements(o, key);
    TextTree tree;
    while (elements.next(tree, 1)) {
        const bool isObject = tree.node(0).kind == TextTree::Kind::Object;
        fn(isObject ? TextObject(&tree, 0) : TextObject());
    }
    return !elements.failed();
}

// The members of Qt's objects the same way, so that one template reads both.
inline bool contains(const QJsonObject& o, const char* key) { return o.contains(QLatin1String(key)); }
template<typename Fn>
bool forEachObject(const QJsonObject& o, const char* key, Fn&& fn)
{
    const QJsonArray list = o.value(QLatin1String(key)).toArray();
    for (const QJsonValue& v : list)
        fn(v.toObject());
    return true;
}
inline qsizetype elementCount(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toArray().size();
}

} // namespace editor::docjson
