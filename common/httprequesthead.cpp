/*
 * Finds where a request's head ends, then parses it strictly into an HttpRequestHead. A caller
 * first uses findHttpHeadEnd on the bytes received so far and passes only the bytes before the
 * blank line to readHttpRequestHead. That checks the request line, the fields, the Host count and
 * the body framing in this order, and the first failure sets the refusal. Nothing is kept between
 * calls.
 */
#include "common/httprequesthead.h"

#include <algorithm>
#include <limits>

namespace {

// The colon, the space and control characters are not among these, which is why a field name can
// end at its first colon and "Host :" is refused.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

bool isVisible(const QByteArray &text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters. As it is, they pass.
    for (const char c : text)
        if (uchar(c) <= 0x20 || uchar(c) == 0x7f)
            return false;
    return !text.isEmpty();
}

// A length is digits only: no sign, no list, no white space inside, and it
// fits; -1 otherwise.
qint64 plainLength(const QByteArray &text)
{
    if (text.isEmpty())
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        const int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a digit 7 just reaches the largest qint64 and passes, while an 8
        // gives -1.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

HttpRequestHead refused(HttpRequestHead head, int status)
{
    // Works on a copy that keeps the method, target and fields read so far; the body length is
    // zeroed so that no caller waits for or reads a body after a refusal.
    head.refusal = status;
    head.bodyLength = 0;
    return head;
}

} // namespace

QByteArray HttpRequestHead::field(const QByteArray &lowerName) const
{
    // Searched from the back so that the last of repeated fields wins. The name must be given in
    // lower case, as the stored names are.
    for (qsizetype i = fields.size() - 1; i >= 0; --i)
        if (fields.at(i).first == lowerName)
            return fields.at(i).second;
    return {};
}

bool findHttpHeadEnd(const QByteArray &bytes, qsizetype *headLength, qsizetype *bodyStart)
{
    // In "A\r\n\r\nB" the first line feed is at 2 and the next two bytes are CR LF, so the head's
    // length is 1 and the body starts at 5. If the bytes stop after the second CR, the answer is
    // false, and the next call scans again from the beginning.
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1)) {
        const char next = i + 1 < bytes.size() ? bytes.at(i + 1) : '\0';
        const bool crlf = next == '\r' && i + 2 < bytes.size() && bytes.at(i + 2) == '\n';
        if (next != '\n' && !crlf)
            continue;
        *headLength = i > 0 && bytes.at(i - 1) == '\r' ? i - 1 : i;
        *bodyStart = i + (crlf ? 3 : 2);
        return true;
    }
    return false;
}

HttpRequestHead readHttpRequestHead(const QByteArray &bytes, qint64 maxBody)
{
    HttpRequestHead head;
    // The bytes must not include the last line's own break: it would leave an empty line at the
    // end, which is refused below with 400.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // Split at each single space, so a doubled space makes a fourth word and is refused.
    const QList<QByteArray> words = lines.value(0).split(' ');
    if (words.size() == 3) {
        head.method = words.at(0);
        head.target = words.at(1);
        head.version = words.at(2);
    } else if (!words.isEmpty()) {
        // A malformed request line still leaves its first words in the head, although the request
        // is refused next.
        head.method = words.at(0);
        head.target = words.value(1);
    }
    if (words.size() != 3 || !isToken(head.method) || !isVisible(head.target)
        || (head.version != "HTTP/1.1" && head.version != "HTTP/1.0"))
        return refused(head, 400);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // A folded line could be read as a field of its own by one reader
        // and as part of the last by another.
        if (line.isEmpty() || line.startsWith(' ') || line.startsWith('\t'))
            return refused(head, 400);
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon);
        // A colon at 0 is an empty name, and -1 means there is none; left(-1) then returned the
        // whole line, so the position has to be checked as well.
        if (colon <= 0 || !isToken(name))
            return refused(head, 400);
        // Only the first colon separates, so "Host: localhost:8080" keeps "localhost:8080" as its
        // value.
        head.fields.append({name.toLower(), line.mid(colon + 1).trimmed()});
    }

    // An HTTP/1.1 request names exactly one host.
    if (head.version == "HTTP/1.1"
        && std::count_if(head.fields.cbegin(), head.fields.cend(), [](const auto &f) { return f.first == "host"; }) != 1)
        return refused(head, 400);

    bool lengthSeen = false;
    qint64 length = 0;
    bool codingSeen = false;
    QByteArray lastCoding;
    for (const auto &[name, value] : std::as_const(head.fields)) {
        if (name == "content-length") {
            const qint64 n = plainLength(value);
            // Repeated lengths are accepted only when they agree as numbers. "5, 5" in one field
            // is refused, as the comma is no digit.
            if (n < 0 || (lengthSeen && n != length))
                return refused(head, 400);
            lengthSeen = true;
            length = n;
        } else if (name == "transfer-encoding") {
            codingSeen = true;
            const QList<QByteArray> codings = value.split(',');
            // The last coding of the last such field decides: "gzip, chunked" gives "chunked" and
            // so 411, an empty value gives 501.
            lastCoding = codings.last().trimmed().toLower();
        }
    }
    if (codingSeen) {
        // Both framings at once, or a coding in HTTP/1.0, is how requests
        // are smuggled past another reader.
        if (lengthSeen || head.version == "HTTP/1.0")
            return refused(head, 400);
        return refused(head, lastCoding == "chunked" ? 411 : 501);
    }
    // A body is delimited by its length, or there is none; a method that
    // carries one without it cannot be read for sure.
    if (!lengthSeen && (head.method == "POST" || head.method == "PUT" || head.method == "PATCH"))
        return refused(head, 411);
    // A body of exactly maxBody bytes is accepted. Without a length field, a GET goes on with
    // length 0.
    if (length > maxBody)
        return refused(head, 413);
    head.bodyLength = length;
    return head;
}

bool httpHeadOverLimit(const QByteArray &bytes, qsizetype maxHead)
{
    qsizetype length = 0;
    qsizetype bodyStart = 0;
    // Once the blank line is there, only the head before it counts, not body bytes that came
    // along. Until then everything received counts, so a client that never ends its head is still
    // stopped.
    if (findHttpHeadEnd(bytes, &length, &bodyStart))
        return length > maxHead;
    return bytes.size() > maxHead;
}

QByteArray httpReasonPhrase(int status)
{
    // The text is for readers only; clients act on the number, so a status not listed still makes
    // a valid answer with "Error".
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 201: return QByteArrayLiteral("Created");
    case 202: return QByteArrayLiteral("Accepted");
    case 204: return QByteArrayLiteral("No Content");
    case 400: return QByteArrayLiteral("Bad Request");
    case 401: return QByteArrayLiteral("Unauthorized");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 409: return QByteArrayLiteral("Conflict");
    case 411: return QByteArrayLiteral("Length Required");
    case 413: return QByteArrayLiteral("Content Too Large");
    case 421:
        return QByteArrayLiteral("Misdirected Request");
    case 429: return QByteArrayLiteral("Too Many Requests");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    case 500: return QByteArrayLiteral("Internal Server Error");
    case 501: return QByteArrayLiteral("Not Implemented");
    case 503: return QByteArrayLiteral("Service Unavailable");
    default: return QByteArrayLiteral("Error");
    }
}
