/*
 * Reads JSON text by recording byte offsets and decodes values when they are asked for.
 * TextTree::parse() walks the text through value(), string(), number() and space(), which share
 * the cursor m_p and leave a flat list of nodes, parents before children. TextObject::member()
 * searches that list and hands out a TextValue, which the read functions convert, giving a default
 * or an empty result where the type is wrong. Large arrays can stay unexpanded and be read later,
 * in turn by TextElements or in runs through elementStarts() and runInParallel(). The text and the
 * tree must stay alive and unchanged while anything points into them.
 */
#include "editor/model/documentjsontext.h"

#include "editor/model/documentjson.h"

#include "common/bands.h"

#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace editor::docjson {

namespace {

// Deeper documents are left to Qt's parser, which has limits of its own.
constexpr int kMaxNesting = 200;
// Numbers this long, or with an exponent, are checked for their range as
// they are read: Qt's parser refuses what no double holds.
constexpr qsizetype kShortNumber = 300;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Gives -1 for a byte that is no hexadecimal digit: string() tests for it, and toString() relies
// on that test when it shifts the digits together.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the strict UTF-8 sequence at p (overlong forms, surrogates and
// code points above U+10FFFF refused), 0 when there is none.
int utf8Length(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = p[0];
    int n = 0;
    uint32_t cp = 0;
    // A lead byte of 0xc0 or 0xc1 could begin only an overlong form, and one above 0xf4 only a
    // code point past U+10FFFF, so both end in the last branch, as does a stray continuation byte.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
        // Six bits come in per continuation byte: for e2 82 ac, cp goes from 0x2 to 0x82 to
        // 0x20ac.
        cp = (cp << 6) | (p[i] & 0x3f);
    }
    // Two-byte forms need no overlong test, since a lead of 0xc2 or more gives at least 0x80. The
    // bytes ed a0 80 yield 0xd800, a surrogate, and are refused.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff))
        return 0;
    return n;
}

const TextTree::Node* nodeOf(const TextValue& v)
{
    return v.present() ? &v.tree->node(v.index) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- parsing

void TextTree::space()
{
    // Indented documents are mostly runs of spaces: skip them eight at a time.
    constexpr uint64_t kEightSpaces = 0x2020202020202020ULL;
    while (m_p < m_end && isSpace(*m_p)) {
        ++m_p;
        uint64_t word = 0;
        // The length test comes first so that memcpy reads nothing past m_end, and copying into a
        // word avoids an unaligned access. A line break followed by eight spaces takes one outer
        // and one inner step.
        while (m_end - m_p >= 8 && (std::memcpy(&word, m_p, 8), word == kEightSpaces))
            m_p += 8;
    }
}

// A tree can be reused, but its earlier nodes and starts are dropped, so values, objects and
// element offsets taken from it no longer hold. It keeps the address of `text`, not a copy. After
// a false result the node list may be half filled and stop() has no meaning for this text.
bool TextTree::parse(const QByteArray& text, qsizetype from, qsizetype to, int depth, bool whole)
{
    m_text = &text;
    // Offsets count from the beginning of the whole text even when `from` is not 0, so a tree of
    // one element and the tree of the document use the same positions.
    m_base = text.constData();
    m_p = m_base + from;
    m_end = m_base + std::min(to, text.size());
    m_depth = depth;
    m_nodes.clear();
    m_starts.clear();
    // Nodes store 32-bit offsets, so longer text is refused before any offset is recorded.
    if (text.size() > qsizetype(std::numeric_limits<uint32_t>::max() - 1))
        return false;
    space();
    if (!value(0))
        return false;
    // Taken before trailing white space is skipped: the position lies directly behind the value,
    // and TextElements::next() looks for the comma from there.
    m_stop = m_p - m_base;
    if (whole) {
        space();
        if (m_p != m_end)
            return false;
    }
    return true;
}

// Checks a string or member name without decoding it, and moves m_p past the closing quote on
// success. toString() reads escapes with no bounds tests of its own, so it depends on the length
// and digit checks made here.
bool TextTree::string(Node& n)
{
    // At the opening quote.
    ++m_p;
    n.kind = Kind::String;
    n.begin = uint32_t(m_p - m_base);
    const auto* p = reinterpret_cast<const unsigned char*>(m_p);
    const auto* end = reinterpret_cast<const unsigned char*>(m_end);
    while (p < end) {
        const unsigned char c = *p;
        if (c == '"') {
            n.end = uint32_t(reinterpret_cast<const char*>(p) - m_base);
            m_p = reinterpret_cast<const char*>(p) + 1;
            return true;
        }
        if (c < 0x20)
            return false;
        if (c == '\\') {
            n.escaped = true;
            if (end - p < 2)
                return false;
            const unsigned char e = p[1];
            if (e == 'u') {
                if (end - p < 6)
                    return false;
                for (int i = 2; i < 6; ++i)
                    if (hexDigit(char(p[i])) < 0)
                        return false;
                p += 6;
                continue;
            }
            // strchr also finds the terminating zero of its list, so a zero byte after the
            // backslash has to be ruled out separately.
            if (!std::strchr("\"\\/bfnrt", e) || e == 0)
                return false;
            p += 2;
            continue;
        }
        if (c >= 0x80) {
            const int len = utf8Length(p, end);
            if (len == 0)
                return false;
            p += len;
            continue;
        }
        ++p;
    }
    return false;
}

// Moves m_p only on success. A leading zero ends the integer part: in "01" the cursor stops at the
// 1, and the caller fails because it finds neither a comma, a closing bracket nor the end there.
bool TextTree::number()
{
    const char* start = m_p;
    const char* p = m_p;
    bool plain = true;
    if (p < m_end && *p == '-')
        ++p;
    if (p >= m_end)
        return false;
    if (*p == '0') {
        ++p;
    } else if (*p >= '1' && *p <= '9') {
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
    } else {
        return false;
    }
    if (p < m_end && *p == '.') {
        ++p;
        const char* digits = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        if (p == digits)
            return false;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        plain = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        const char* digits = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        if (p == digits)
            return false;
    }
    // A plain number of at most 300 characters stays below 1e300, which a double holds, so it
    // skips the conversion. "1e999" goes through it and is refused.
    if (!plain || p - start > kShortNumber) {
        double d = 0;
        const auto [at, ec] = std::from_chars(start, p, d);
        if (ec != std::errc() || at != p || !std::isfinite(d))
            return false;
    }
    m_p = p;
    return true;
}

// Parses one value at `level`, the root being 0, and calls itself for the contents of containers.
// Values deeper than m_depth are checked just as strictly but leave no node. For {"a":1,"b":[2,3]}
// with depth 1 the nodes are 0 object, 1 key a, 2 number, 3 key b and 4 array; the array has count
// 2, and m_starts receives 12 and 14.
bool TextTree::value(int level)
{
    // The level limit also bounds the recursion, and with it the use of the stack.
    if (level > kMaxNesting || m_p >= m_end)
        return false;
    const bool stored = level <= m_depth;
    const uint32_t index = uint32_t(m_nodes.size());
    Node n;
    n.begin = uint32_t(m_p - m_base);
    // The slot is taken before the children are parsed, so that a parent precedes them. It is
    // filled by index at the end, because m_nodes may reallocate in between and a reference to the
    // slot would dangle.
    if (stored)
        m_nodes.push_back(n);
    const char c = *m_p;
    if (c == '{' || c == '[') {
        const bool object = c == '{';
        n.kind = object ? Kind::Object : Kind::Array;
        const char close = object ? '}' : ']';
        ++m_p;
        space();
        uint32_t count = 0;
        // Arrays at the kept depth keep where their elements start.
        const bool starts = !object && stored && level == m_depth;
        // The offsets of one array form an unbroken run from here, since arrays nested inside its
        // elements lie deeper and record none.
        if (starts)
            n.starts = uint32_t(m_starts.size());
        if (m_p < m_end && *m_p == close) {
            ++m_p;
        } else {
            while (true) {
                if (object) {
                    if (m_p >= m_end || *m_p != '"')
                        return false;
                    Node key;
                    key.begin = uint32_t(m_p - m_base);
                    if (!string(key))
                        return false;
                    // A key gets a node directly before that of its value; member() relies on this
                    // pairing to step through an object.
                    if (level + 1 <= m_depth) {
                        key.next = uint32_t(m_nodes.size() + 1);
                        m_nodes.push_back(key);
                    }
                    space();
                    if (m_p >= m_end || *m_p != ':')
                        return false;
                    ++m_p;
                    space();
                }
                if (starts)
                    m_starts.push_back(uint32_t(m_p - m_base));
                if (!value(level + 1))
                    return false;
                ++count;
                space();
                if (m_p >= m_end)
                    return false;
                // After a comma another member or element must follow, so "[1,]" fails in the next
                // call of value().
                if (*m_p == ',') {
                    ++m_p;
                    space();
                    continue;
                }
                if (*m_p != close)
                    return false;
                ++m_p;
                break;
            }
        }
        n.count = count;
        n.end = uint32_t(m_p - m_base);
    } else if (c == '"') {
        if (!string(n))
            return false;
    } else if (c == 't' || c == 'f' || c == 'n') {
        const char* word = c == 't' ? "true" : (c == 'f' ? "false" : "null");
        const size_t len = std::strlen(word);
        if (size_t(m_end - m_p) < len || std::memcmp(m_p, word, len) != 0)
            return false;
        n.kind = c == 't' ? Kind::True : (c == 'f' ? Kind::False : Kind::Null);
        m_p += len;
        n.end = uint32_t(m_p - m_base);
    } else {
        if (!number())
            return false;
        n.kind = Kind::Number;
        n.end = uint32_t(m_p - m_base);
    }
    if (stored) {
        // The list size is now the index just behind this subtree. A value with no stored children
        // gets its own index + 1, which member() and elementStarts() test for.
        n.next = uint32_t(m_nodes.size());
        m_nodes[index] = n;
    }
    return true;
}

// ---------------------------------------------------------------- values

double TextValue::toDouble() const
{
    const TextTree::Node* n = nodeOf(*this);
    if (!n || n->kind != TextTree::Kind::Number)
        return 0;
    const char* first = tree->text().constData() + n->begin;
    const char* last = tree->text().constData() + n->end;
    // Whole numbers within 64 bits are integers to Qt's parser (so "-0" is 0).
    if (std::find_if(first, last, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == last) {
        // Whole numbers beyond 64 bits, such as twenty nines, make from_chars report a range error
        // and fall through to the floating-point reading.
        int64_t i = 0;
        const auto [at, ec] = std::from_chars(first, last, i);
        if (ec == std::errc() && at == last)
            return double(i);
    }
    double d = 0;
    // The result needs no check: number() has refused text that a double cannot hold.
    std::from_chars(first, last, d);
    return d;
}

QString TextValue::toString() const
{
    const TextTree::Node* n = nodeOf(*this);
    if (!n || n->kind != TextTree::Kind::String)
        return {};
    const char* p = tree->text().constData() + n->begin;
    const char* end = tree->text().constData() + n->end;
    if (!n->escaped)
        return QString::fromUtf8(p, end - p);
    QString out;
    out.reserve(end - p);
    // `run` marks the first byte not yet copied. A backslash byte cannot occur within a multi-byte
    // sequence, so cutting there leaves complete UTF-8. For a\nb the output receives a, a line
    // break and, after the loop, b.
    const char* run = p;
    while (p < end) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        out += QString::fromUtf8(run, p - run);
        const char e = p[1];
        if (e == 'u') {
            // Each escaped UTF-16 unit as it is: pairs join, lone halves stay, as in Qt.
            const char16_t u = char16_t((hexDigit(p[2]) << 12) | (hexDigit(p[3]) << 8) | (hexDigit(p[4]) << 4)
                                        | hexDigit(p[5]));
            out += QChar(u);
            p += 6;
        } else {
            char v = e;
            switch (e) {
            case 'b': v = '\b'; break;
            case 'f': v = '\f'; break;
            case 'n': v = '\n'; break;
            case 'r': v = '\r'; break;
            case 't': v = '\t'; break;
            default: break;
            }
            out += QLatin1Char(v);
            p += 2;
        }
        run = p;
    }
    out += QString::fromUtf8(run, end - run);
    return out;
}

QJsonObject TextValue::toObject() const
{
    const TextTree::Node* n = nodeOf(*this);
    if (!n || n->kind != TextTree::Kind::Object || n->count == 0)
        return {};
    // fromRawData() borrows the bytes instead of copying them, which holds because the span ends
    // with this call. Qt parses the span again on each call, so a caller that needs the result
    // twice should keep it.
    const QByteArray span = QByteArray::fromRawData(tree->text().constData() + n->begin, n->end - n->begin);
    return QJsonDocument::fromJson(span).object();
}

QJsonArray TextValue::toArray() const
{
    const TextTree::Node* n = nodeOf(*this);
    if (!n || n->kind != TextTree::Kind::Array || n->count == 0)
        return {};
    const QByteArray span = QByteArray::fromRawData(tree->text().constData() + n->begin, n->end - n->begin);
    return QJsonDocument::fromJson(span).array();
}

// An index that is out of range or names something other than an object leaves m_tree null, so the
// readers fall back to their defaults.
TextObject::TextObject(const TextTree* tree, uint32_t index)
    : m_tree(tree)
    , m_index(index)
{
    if (!tree || index >= tree->size() || tree->node(index).kind != TextTree::Kind::Object)
        m_tree = nullptr;
}

// A linear search over pairs of key and value. In the example at value(), looking for b starts at
// node 1, follows `next` of node 2 to node 3 and finds the array at node 4.
TextValue TextObject::member(const char* key) const
{
    if (!m_tree)
        return {};
    const TextTree::Node& object = m_tree->node(m_index);
    if (object.next == m_index + 1)
        return {}; // members not kept (or none)
    const size_t len = std::strlen(key);
    const char* text = m_tree->text().constData();
    uint32_t found = std::numeric_limits<uint32_t>::max();
    for (uint32_t i = m_index + 1; i < object.next;) {
        const TextTree::Node& k = m_tree->node(i);
        const uint32_t v = i + 1;
        if (k.escaped) {
            if (TextValue {m_tree, i}.toString() == QLatin1String(key))
                found = v;
        } else if (k.end - k.begin == len && std::memcmp(text + k.begin, key, len) == 0) {
            found = v;
        }
        i = m_tree->node(v).next;
    }
    // Without a match `found` is still the largest uint32_t, which lies past the end of the tree
    // and so reads as absent.
    return TextValue {m_tree, found};
}

// ---------------------------------------------------------------- readers

int32_t readInt(const TextObject& o, const char* key, int32_t def, int32_t lo, int32_t hi)
{
    const TextValue v = o.member(key);
    int32_t out = def;
    if (v.isNumber()) {
        const double d = v.toDouble();
        // The range is tested before the cast because converting a double outside int32_t is
        // undefined. 7.0 reads as 7, while 2.5 and 3000000000 give the default, not a bound.
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min()
            && d <= std::numeric_limits<int32_t>::max())
            out = static_cast<int32_t>(d);
    }
    // The default is clamped too, and `lo` must not exceed `hi`.
    return std::clamp(out, lo, hi);
}

double readDouble(const TextObject& o, const char* key, double def, double lo, double hi)
{
    const TextValue v = o.member(key);
    double d = def;
    if (v.isNumber() && !std::isnan(v.toDouble()))
        d = v.toDouble();
    return std::clamp(d, lo, hi);
}

int64_t readInt64(const TextObject& o, const char* key)
{
    const TextValue v = o.member(key);
    if (!v.isString())
        return 0;
    bool ok = false;
    // "9223372036854775807" parses and is then clamped to FrameLimit, but a value one higher
    // overflows toLongLong and gives 0.
    const qlonglong n = v.toString().toLongLong(&ok, 10);
    if (!ok)
        return 0;
    return std::clamp<int64_t>(n, -FrameLimit, FrameLimit);
}

QString readString(const TextObject& o, const char* key, const QString& def)
{
    const TextValue v = o.member(key);
    return v.isString() ? v.toString() : def;
}

bool readBool(const TextObject& o, const char* key, bool def)
{
    const TextValue v = o.member(key);
    // The numbers 0 and 1 and the string "true" are not booleans and give the default.
    return v.isBool() ? v.kind() == TextTree::Kind::True : def;
}

QColor readColor(const TextObject& o, const char* key, const QColor& def)
{
    const TextValue v = o.member(key);
    if (!v.isString())
        return def;
    const QColor c(v.toString());
    return c.isValid() ? c.toRgb() : def;
}

QJsonObject readObject(const TextObject& o, const char* key)
{
    return o.member(key).toObject();
}

QJsonArray readArray(const TextObject& o, const char* key)
{
    return o.member(key).toArray();
}

// The pointer leads into the tree's own list and holds until that tree is parsed again or
// destroyed.
const uint32_t* elementStarts(const TextObject& o, const char* key, qsizetype* count)
{
    const TextValue v = o.member(key);
    *count = 0;
    if (!v.present() || v.kind() != TextTree::Kind::Array)
        return nullptr;
    const TextTree::Node& n = v.tree->node(v.index);
    // A `next` beyond index + 1 means the elements were stored as nodes, in which case no offsets
    // were recorded for this array.
    if (n.count == 0 || n.next != v.index + 1 || size_t(n.starts) + n.count > v.tree->starts().size())
        return nullptr;
    *count = n.count;
    return v.tree->starts().data() + n.starts;
}

// `work` can run on several threads at once, so what it shares between workers needs its own
// protection.
void runInParallel(qsizetype count, int workers, const std::function<void(int, qsizetype, qsizetype)>& work)
{
    // One band of the helper per worker: the runs are long, so the split is even.
    bands::run(workers, workers, [&](int first, int end) {
        // Neighbouring runs meet without gap or overlap: 10 items for 3 workers give 0-3, 3-6 and
        // 6-10, ends excluded. With fewer items than workers some runs are empty.
        for (int w = first; w < end; ++w)
            work(w, count * w / workers, count * (w + 1) / workers);
    });
}

qsizetype elementCount(const TextObject& o, const char* key)
{
    const TextValue v = o.member(key);
    return v.present() && v.kind() == TextTree::Kind::Array ? qsizetype(v.tree->node(v.index).count) : 0;
}

// An absent key, a value of another type or an empty array leaves m_text null, so next() ends at
// once without reporting a failure. Otherwise the span excludes both brackets.
TextElements::TextElements(const TextObject& o, const char* key)
{
    const TextValue v = o.member(key);
    if (!v.present() || v.kind() != TextTree::Kind::Array || v.tree->node(v.index).count == 0)
        return;
    m_text = &v.tree->text();
    m_at = v.begin() + 1;
    m_end = v.end() - 1;
}

// Each call replaces the contents of `tree`, so objects taken from the previous element must be
// done with by then. A failure is final: later calls return false as well.
bool TextElements::next(TextTree& tree, int depth)
{
    if (!m_text || m_failed || m_at >= m_end)
        return false;
    const char* base = m_text->constData();
    if (!m_first) {
        while (m_at < m_end && isSpace(base[m_at]))
            ++m_at;
        // White space after the last element ends the array normally and is no failure.
        if (m_at >= m_end)
            return false;
        if (base[m_at] != ',') {
            m_failed = true;
            return false;
        }
        ++m_at;
    }
    m_first = false;
    // `whole` is false because the next comma and further elements may follow the value.
    if (!tree.parse(*m_text, m_at, m_end, depth, false)) {
        m_failed = true;
        return false;
    }
    m_at = tree.stop();
    return true;
}

} // namespace editor::docjson
