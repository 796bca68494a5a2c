/*
 * Produces indented JSON text in the layout of Qt's writer. The adding methods of TextMembers
 * collect members in reusable slots; write() sorts them by name, sends them through TextWriter
 * into m_out and empties the list for the next object. Integers, booleans and printable ASCII
 * strings are written directly, while other strings and ready-made JSON values take their text
 * from Qt. Call members let a callback write a nested value in place.
 */
#include "editor/model/documentjsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace editor::docjson {

namespace {

// Printable ASCII apart from the quote and the backslash: written as it is.
bool plainAscii(const QString& s)
{
    // The quote and the backslash pass this test too; string() puts a backslash before them.
    // Control characters, 0x7f and anything beyond ASCII fail it.
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e)
            return false;
    }
    return true;
}

} // namespace

TextWriter::TextWriter(qsizetype reserve)
{
    m_out.reserve(reserve);
}

void TextWriter::integer(int64_t v)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    m_out.append(buffer, end - buffer);
}

void TextWriter::boolean(bool v)
{
    if (v)
        m_out.append("true", 4);
    else
        m_out.append("false", 5);
}

void TextWriter::string(const QString& v)
{
    if (!plainAscii(v)) {
        // Escapes and multi-byte text as Qt's writer makes them.
        value(QJsonValue(v), 0);
        return;
    }
    m_out.append('"');
    for (const QChar c : v) {
        const char a = char(c.unicode());
        if (a == '"' || a == '\\')
            m_out.append('\\');
        m_out.append(a);
    }
    m_out.append('"');
}

void TextWriter::value(const QJsonValue& v, int level)
{
    QByteArray text;
    if (v.isObject() || v.isArray()) {
        text = v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Indented)
                            : QJsonDocument(v.toArray()).toJson(QJsonDocument::Indented);
        text.chop(1); // the document's closing line break
        // Qt's text of the value alone starts at level 0: every line after
        // the first moves in by the level it is written at.
        const QByteArray shift(qsizetype(4) * level, ' ');
        // Qt escapes line breaks inside strings, so a '\n' found here belongs to the layout. At
        // level 1 the object {"a":1} gets its member indented by 8 spaces and its closing brace by
        // 4; the first line gets no shift, as it continues the caller's line.
        qsizetype from = 0;
        while (true) {
            const qsizetype nl = text.indexOf('\n', from);
            if (nl < 0) {
                m_out.append(text.constData() + from, text.size() - from);
                break;
            }
            m_out.append(text.constData() + from, nl + 1 - from);
            m_out.append(shift);
            from = nl + 1;
        }
        return;
    }
    // A scalar alone as Qt writes it inside an array: "[value]".
    text = QJsonDocument(QJsonArray {v}).toJson(QJsonDocument::Compact);
    m_out.append(text.constData() + 1, text.size() - 2);
}

TextMember& TextMembers::add(const char* key, TextMember::Kind kind)
{
    // Slots left from an earlier write() are used again before the list grows. Names are not
    // compared, so one added twice is written twice.
    if (m_count == m_members.size())
        m_members.emplace_back();
    TextMember& m = m_members[m_count++];
    m.key = key;
    m.kind = kind;
    return m;
}

void TextMembers::integer(const char* key, int64_t v)
{
    add(key, TextMember::Kind::Integer).number = v;
}

void TextMembers::boolean(const char* key, bool v)
{
    add(key, TextMember::Kind::Boolean).number = v ? 1 : 0;
}

void TextMembers::string(const char* key, const QString& v)
{
    add(key, TextMember::Kind::String).text = v;
}

// Written as a quoted decimal because readInt64() accepts strings only; a JSON number read as a
// double is exact for whole numbers only up to 2^53.
void TextMembers::frame(const char* key, int64_t v)
{
    add(key, TextMember::Kind::Frame).number = v;
}

void TextMembers::value(const char* key, const QJsonValue& v)
{
    add(key, TextMember::Kind::Value).value = v;
}

// The callback runs during write(), at its sorted place, so what it captures by reference must
// live until then. It has to write one complete value and must not use this same TextMembers,
// whose slots and order are in use.
void TextMembers::call(const char* key, std::function<void(TextWriter&, int)> call)
{
    add(key, TextMember::Kind::Call).call = std::move(call);
}

void TextMembers::write(TextWriter& w, int level)
{
    // Pointers are taken after the last member was added, because a growing list may move its
    // slots.
    m_order.clear();
    for (size_t i = 0; i < m_count; ++i)
        m_order.push_back(&m_members[i]);
    // Qt keeps an object's members sorted by name; the names here are ASCII.
    std::sort(m_order.begin(), m_order.end(),
              [](const TextMember* a, const TextMember* b) { return std::strcmp(a->key, b->key) < 0; });
    w.raw("{\n", 2);
    for (size_t i = 0; i < m_order.size(); ++i) {
        const TextMember& m = *m_order[i];
        w.indent(level + 1);
        w.raw('"');
        // Names go out unescaped, so they must contain no quote, backslash or control character.
        w.raw(m.key, qsizetype(std::strlen(m.key)));
        w.raw("\": ", 3);
        switch (m.kind) {
        case TextMember::Kind::Integer:
            w.integer(m.number);
            break;
        case TextMember::Kind::Boolean:
            w.boolean(m.number != 0);
            break;
        case TextMember::Kind::String:
            w.string(m.text);
            break;
        case TextMember::Kind::Frame:
            w.raw('"');
            w.integer(m.number);
            w.raw('"');
            break;
        case TextMember::Kind::Value:
            w.value(m.value, level + 1);
            break;
        case TextMember::Kind::Call:
            m.call(w, level + 1);
            break;
        }
        if (i + 1 < m_order.size())
            w.raw(',');
        w.raw('\n');
    }
    w.indent(level);
    w.raw('}');
    // Let go of what the members held, keeping the slots.
    for (size_t i = 0; i < m_count; ++i) {
        m_members[i].text = QString();
        m_members[i].value = QJsonValue();
        m_members[i].call = nullptr;
    }
    // The numbers need no reset, since the kinds that read one also set it when added.
    m_count = 0;
}

} // namespace editor::docjson
