/*
 * Scans the text once from left to right and appends to a separate output string, so decoded
 * characters are not read again. At each ampersand the text up to the next semicolon is looked up
 * among the names, then tried as a number. When neither fits, only the ampersand is copied and the
 * scan goes on right behind it.
 */
#include "common/webvttreferences.h"

namespace {

struct Reference
{
    const char *name; // between "&" and ";"
    char16_t character;
};

constexpr Reference kReferences[] = {
    {"amp", u'&'},       {"lt", u'<'},        {"gt", u'>'},
    {"lrm", u'\u200E'},  {"rlm", u'\u200F'},  {"nbsp", u'\u00A0'},
};

constexpr qsizetype kLongestNumeric = 10; // "#x10FFFF" and a few leading zeros

// The code point a numeric reference's body ("#38", "#x26") names; 0 when none.
char32_t numericReference(QStringView body)
{
    if (body.size() < 2 || body.size() > kLongestNumeric || body.front() != u'#')
        return 0;
    const bool hex = body.at(1) == u'x' || body.at(1) == u'X';
    bool ok = false;
    const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    // A bare "#x" leaves no digits and fails the conversion. Surrogates are no characters on their
    // own.
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return char32_t(value);
}

} // namespace

QString decodeWebVttReferences(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            const qsizetype end = text.indexOf(u';', i + 1);
            // Without a semicolon end is -1, and for "&;" it is i + 1; both fail here. For "&lt;"
            // at 0, end is 3 and the body has 2 characters.
            if (end > i + 1 && end - i - 1 <= kLongestNumeric) {
                const QStringView body = QStringView(text).mid(i + 1, end - i - 1);
                bool done = false;
                for (const Reference &r : kReferences) {
                    if (body == QLatin1String(r.name)) {
                        out += QChar(r.character);
                        done = true;
                        break;
                    }
                }
                if (!done) {
                    if (const char32_t c = numericReference(body)) {
                        out += QString::fromUcs4(&c, 1);
                        done = true;
                    }
                }
                if (done) {
                    // The loop's own step then passes the semicolon.
                    i = end;
                    continue;
                }
            }
        }
        out += text.at(i);
    }
    return out;
}
