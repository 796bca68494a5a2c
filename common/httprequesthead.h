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
    // it: 400 (unreadable), 411 (a chunked body), 413 (a body above the
    // limit) or 501 (another transfer coding).
    int refusal = 0;

    // The value of the last field of that lower-case name; empty when none.
    QByteArray field(const QByteArray &lowerName) const;
};

// Reads the bytes before the blank line (lines end in CR LF or LF alone);
// maxBody is the largest body the server takes.
HttpRequestHead readHttpRequestHead(const QByteArray &head, qint64 maxBody);

// The reason phrase of a status, "Error" for one not listed.
QByteArray httpReasonPhrase(int status);
