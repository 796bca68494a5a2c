#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Writes document text straight into one buffer, byte for byte as Qt's
// indented JSON writer lays out the same values (members sorted by name,
// four spaces a level), without building Qt's JSON values for the large
// lists. Values that are rare or intricate are still built as Qt values by
// their own writers and laid out here.
namespace editor::docjson {

class TextWriter;

// One member of an object being written.
struct TextMember {
    enum class Kind : uint8_t { Integer, Boolean, String, Frame, Value, Call };

    const char* key = nullptr;
    Kind kind = Kind::Integer;
    int64_t number = 0;
    QString text;
    QJsonValue value;
    std::function<void(TextWriter&, int level)> call;
};

// The members of one object, collected and then written in Qt's order.
class TextMembers {
public:
    void integer(const char* key, int64_t v);
    void boolean(const char* key, bool v);
    void string(const char* key, const QString& v);
    // A 64-bit number, which documents keep as decimal text.
    void frame(const char* key, int64_t v);
    void value(const char* key, const QJsonValue& v);
    // The member's value is written by `call` at the member's level.
    void call(const char* key, std::function<void(TextWriter&, int level)> call);

    void clear() { m_count = 0; }
    // Writes "{...}" whose members are at `level` + 1.
    void write(TextWriter& w, int level);

private:
    TextMember& add(const char* key, TextMember::Kind kind);

    std::vector<TextMember> m_members; // kept between objects so that writing reuses them
    size_t m_count = 0;
    std::vector<const TextMember*> m_order;
};

class TextWriter {
public:
    explicit TextWriter(qsizetype reserve = 0);

    QByteArray& bytes() { return m_out; }
    QByteArray take() { return std::move(m_out); }

    void raw(const char* s, qsizetype n) { m_out.append(s, n); }
    void raw(char c) { m_out.append(c); }
    void indent(int level) { m_out.append(qsizetype(4) * level, ' '); }
    void integer(int64_t v);
    void boolean(bool v);
    void string(const QString& v);
    // Any Qt value, laid out for a member at `level`.
    void value(const QJsonValue& v, int level);

    // "[...]" of `count` elements at `level` + 1, each written by `element(i, level + 1)`.
    template<typename Fn>
    void array(qsizetype count, int level, Fn&& element)
    {
        raw("[\n", 2);
        for (qsizetype i = 0; i < count; ++i) {
            indent(level + 1);
            element(i, level + 1);
            if (i + 1 < count)
                raw(',');
            raw('\n');
        }
        indent(level);
        raw(']');
    }

private:
    QByteArray m_out;
};

} // namespace editor::docjson
