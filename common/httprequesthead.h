#pragma once

// The head of an HTTP/1.x request as every server of the studio reads it:
// the request line, the fields and the length of the body that follows. A
// head whose framing cannot be read for sure is refused with the status to
// answer, so that no server acts on a body it could not delimit.
#include <QByteArray>
#include <QList>
#include <QPair>

struct HttpRequestHead
{
    QByteArray method; // as sent
    QByteArray target;
    QByteArray version;
    // Names lower-cased, values without surrounding white space, in order.
    QList<QPair<QByteArray, QByteArray>> fields;
    qint64 bodyLength = 0;
    // 0 when the request may be served; otherwise the status that refuses
    // it: 400 (unreadable, or HTTP/1.1 without one Host), 411 (a chunked
    // body, or a POST, PUT or PATCH without a length), 413 (a body above the
    // limit) or 501 (another transfer coding).
    int refusal = 0;

    // The value of the last field of that lower-case name; empty when none.
    QByteArray field(const QByteArray &lowerName) const;
};

// Where the head ends in the bytes received so far: the head's length and
// where the body begins, after the blank line (CR LF CR LF, or LF alone as
// some clients end lines); false while the blank line has not come.
bool findHttpHeadEnd(const QByteArray &bytes, qsizetype *headLength, qsizetype *bodyStart);

// The status refusing a head over the server's limit.
inline constexpr int kHeadTooLarge = 431;
// Whether the head of the bytes received so far is over maxHead bytes: its
// blank line came after them, or has not come within them. It is answered
// with kHeadTooLarge before the connection closes, never just cut.
bool httpHeadOverLimit(const QByteArray &bytes, qsizetype maxHead);

// Reads the bytes before the blank line (lines end in CR LF or LF alone);
// maxBody is the largest body the server takes.
HttpRequestHead readHttpRequestHead(const QByteArray &head, qint64 maxBody);

// The reason phrase of a status, "Error" for one not listed.
QByteArray httpReasonPhrase(int status);
