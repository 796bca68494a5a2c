// The request head every studio server reads: which heads are served, with
// what body length, and which are refused with which status.
#include "common/httprequesthead.h"

#include "common/httpanswers.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTest>

// Each data slot feeds the slot of the same name, and QTEST compares a result with the column it
// names. A refusal of 0 means the head is served; any other number is the HTTP status to answer
// with.
class TestHttpRequestHead : public QObject
{
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void headEnd_data();
    void headEnd();
    void methods_data();
    void methods();
    void fields();
    void hosts_data();
    void hosts();
};

// framing() reads each head with a body limit of 4096. The heads come without the blank line that
// ends them, as findHttpHeadEnd() cuts them off. A refused head must also report a length of 0,
// whatever number it carried.
void TestHttpRequestHead::framing_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<qint64>("length");
    // Ends in CR LF so that a row can append its next field directly.
    const QByteArray post = "POST /comment HTTP/1.1\r\nHost: x\r\n";
    QTest::newRow("no body") << QByteArray("GET / HTTP/1.1\r\nHost: x") << 0 << qint64(0);
    QTest::newRow("a length") << post + "Content-Length: 12" << 0 << qint64(12);
    QTest::newRow("at the limit") << post + "Content-Length: 4096" << 0 << qint64(4096);
    // Repeating a length is harmless while both values agree, and the names match whatever their
    // case. Two different values are refused in the row "two lengths", since either could mark the
    // end of the body.
    QTest::newRow("the same length twice") << post + "Content-Length: 7\r\ncontent-length: 7" << 0 << qint64(7);
    QTest::newRow("LF alone ends lines") << QByteArray("GET / HTTP/1.0\nHost: x") << 0 << qint64(0);
    // One byte above the limit framing() passes. The number is well formed, hence 413 and not the
    // 400 of the malformed lengths below.
    QTest::newRow("above the limit") << post + "Content-Length: 4097" << 413 << qint64(0);
    // Twenty nines exceed even the unsigned 64-bit maximum of 18446744073709551615, so the value
    // must fail to parse and not wrap round to a small length.
    QTest::newRow("past 64 bits") << post + "Content-Length: 99999999999999999999" << 400 << qint64(0);
    QTest::newRow("negative") << post + "Content-Length: -1" << 400 << qint64(0);
    QTest::newRow("signed") << post + "Content-Length: +5" << 400 << qint64(0);
    QTest::newRow("not a number") << post + "Content-Length: ten" << 400 << qint64(0);
    QTest::newRow("empty") << post + "Content-Length:" << 400 << qint64(0);
    // Equal values in one comma-separated field are refused, although the same value in two
    // separate fields is accepted above.
    QTest::newRow("a list") << post + "Content-Length: 5, 5" << 400 << qint64(0);
    QTest::newRow("space inside") << post + "Content-Length: 1 2" << 400 << qint64(0);
    QTest::newRow("hexadecimal") << post + "Content-Length: 0x10" << 400 << qint64(0);
    QTest::newRow("two lengths") << post + "Content-Length: 5\r\nContent-Length: 6" << 400 << qint64(0);
    QTest::newRow("chunked") << post + "Transfer-Encoding: chunked" << 411 << qint64(0);
    QTest::newRow("chunked in capitals") << post + "Transfer-Encoding: CHUNKED" << 411 << qint64(0);
    QTest::newRow("gzip then chunked") << post + "Transfer-Encoding: gzip, chunked" << 411 << qint64(0);
    QTest::newRow("another coding") << post + "Transfer-Encoding: gzip" << 501 << qint64(0);
    // Either field alone would give 411 or a valid length. Together they describe the end of the
    // body in two ways, so the head is malformed: 400.
    QTest::newRow("a coding and a length") << post + "Transfer-Encoding: chunked\r\nContent-Length: 5" << 400
                                           << qint64(0);
    // The missing Host is not what refuses this head, as HTTP/1.0 needs none; the coding is,
    // because transfer codings came with HTTP/1.1.
    QTest::newRow("a coding in HTTP/1.0") << QByteArray("POST / HTTP/1.0\r\nTransfer-Encoding: chunked") << 400
                                          << qint64(0);
    QTest::newRow("space before the colon") << post + "Content-Length : 5" << 400 << qint64(0);
    QTest::newRow("a folded line") << post + "X-Note: a\r\n b" << 400 << qint64(0);
    QTest::newRow("a line without a colon") << post + "Content-Length 5" << 400 << qint64(0);
    QTest::newRow("request line alone") << QByteArray("GET") << 400 << qint64(0);
    QTest::newRow("no version") << QByteArray("GET /") << 400 << qint64(0);
    QTest::newRow("another version") << QByteArray("GET / HTTP/2.0") << 400 << qint64(0);
    QTest::newRow("two spaces") << QByteArray("GET  / HTTP/1.1\r\nHost: x") << 400 << qint64(0);
    QTest::newRow("a method that is no token") << QByteArray("G(T / HTTP/1.1\r\nHost: x") << 400 << qint64(0);
    QTest::newRow("HTTP/1.1 without a host") << QByteArray("GET / HTTP/1.1") << 400 << qint64(0);
    QTest::newRow("HTTP/1.1 with two hosts") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nHost: b") << 400 << qint64(0);
    QTest::newRow("HTTP/1.0 needs no host") << QByteArray("GET / HTTP/1.0") << 0 << qint64(0);
    // Chopping the two bytes of the last CR LF leaves a head that ends after "Host: x", so that
    // only the missing length can refuse it.
    QTest::newRow("a POST without a length") << post.chopped(2) << 411 << qint64(0);
    QTest::newRow("a PUT without a length") << QByteArray("PUT / HTTP/1.1\r\nHost: x") << 411 << qint64(0);
    QTest::newRow("a PATCH without a length") << QByteArray("PATCH / HTTP/1.0") << 411 << qint64(0);
    QTest::newRow("a POST of nothing") << post + "Content-Length: 0" << 0 << qint64(0);
}

void TestHttpRequestHead::headEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("head"); // -1: not whole yet
    QTest::addColumn<qsizetype>("body");
    // The head ends before the line end of its last field: 14 bytes of request line, 2 of CR LF
    // and 7 of "Host: x" make 23. The body begins after both line ends, at 23 + 4 = 27.
    QTest::newRow("CR LF") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\nbody") << qsizetype(23) << qsizetype(27);
    QTest::newRow("LF alone") << QByteArray("GET / HTTP/1.1\nHost: x\n\nbody") << qsizetype(22) << qsizetype(24);
    // The two line ends may differ: 14 + 1 + 7 = 22 for the head, then one byte of LF and two of
    // CR LF put the body at 25.
    QTest::newRow("LF then CR LF") << QByteArray("GET / HTTP/1.1\nHost: x\n\r\nbody") << qsizetype(22) << qsizetype(25);
    QTest::newRow("not yet") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n") << qsizetype(-1) << qsizetype(-1);
    QTest::newRow("a CR alone is no line end") << QByteArray("GET / HTTP/1.1\r\r\r\r") << qsizetype(-1) << qsizetype(-1);
}

void TestHttpRequestHead::headEnd()
{
    QFETCH(QByteArray, bytes);
    qsizetype head = -1;
    qsizetype body = -1;
    // Whatever a failed search left in the two positions is overwritten, so the rows of -1 test
    // the return value alone.
    if (!findHttpHeadEnd(bytes, &head, &body))
        head = body = -1;
    QTEST(head, "head");
    QTEST(body, "body");
}

void TestHttpRequestHead::methods_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QByteArray>("fields");
    QTest::newRow("served") << QByteArray("GET") << 0 << QByteArray();
    QTest::newRow("a method HTTP does not have") << QByteArray("FOO") << 501 << QByteArray();
    // Method names are case-sensitive in HTTP, so this counts as an unknown method (501) and not
    // as GET.
    QTest::newRow("in small letters") << QByteArray("get") << 501 << QByteArray();
    // A 405 has to name the methods that are served, in the order of the served list; a 501 adds
    // no field.
    QTest::newRow("one of HTTP, not served") << QByteArray("DELETE") << 405 << QByteArray("Allow: GET, POST\r\n");
    QTest::newRow("TRACE") << QByteArray("TRACE") << 405 << QByteArray("Allow: GET, POST\r\n");
}

void TestHttpRequestHead::methods()
{
    QFETCH(QByteArray, method);
    const QList<QByteArray> served{"GET", "POST"};
    // The Host agrees with the arrival port of 8080 and none of these methods needs a length,
    // which leaves the method as the only ground for refusal.
    const HttpRequestHead head = readHttpRequestHead(method + " / HTTP/1.1\r\nHost: localhost:8080", 10);
    const int refusal = httpRefusalOf(head, served, HttpArrival(8080));
    QTEST(refusal, "refusal");
    QTEST(httpRefusalFields(refusal, served), "fields");
}

void TestHttpRequestHead::hosts_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("refusal");
    // Read at run time, so the rows built on it hold on whatever machine runs the test.
    const QByteArray machine = QHostInfo::localHostName().toLatin1();
    const auto get = [](const QByteArray &host) { return "GET / HTTP/1.1\r\nHost: " + host; };
    QTest::newRow("its address") << get("127.0.0.1:8080") << 0;
    QTest::newRow("the address it was reached at") << get("127.0.0.9:8080") << 0;
    QTest::newRow("another loopback address") << get("127.0.0.10:8080") << 421;
    QTest::newRow("its IPv6 address") << get("[::1]:8080") << 0;
    QTest::newRow("localhost") << get("localhost:8080") << 0;
    QTest::newRow("its name") << get(machine + ":8080") << 0;
    QTest::newRow("its name in capitals, ending in a dot") << get(machine.toUpper() + ".:8080") << 0;
    QTest::newRow("its name in .local") << get(machine + ".local:8080") << 0;
    QTest::newRow("the public address and port") << get("203.0.113.7:443") << 0;
    // A Host without a port fits the public address, whose port is 443, but not the local one on
    // 8080; see "its address, no port".
    QTest::newRow("the public address, no port") << get("203.0.113.7") << 0;
    QTest::newRow("a foreign name") << get("evil.example:8080") << 421;
    // Fails a check that only compares the end of the name.
    QTest::newRow("a name ending in its name") << get("x" + machine + ":8080") << 421;
    QTest::newRow("a foreign IPv4 address") << get("192.0.2.1:8080") << 421;
    QTest::newRow("a foreign IPv6 address") << get("[2001:db8::1]:8080") << 421;
    QTest::newRow("its address, another port") << get("127.0.0.1:8081") << 421;
    QTest::newRow("its address, no port") << get("127.0.0.1") << 421;
    // Address and port must belong together: each is accepted in some other row, but not as this
    // pair.
    QTest::newRow("the public address, the local port") << get("203.0.113.7:8080") << 421;
    QTest::newRow("IPv6 without brackets") << get("::1") << 421;
    QTest::newRow("IPv4 in brackets") << get("[127.0.0.1]:8080") << 421;
    // 73616 - 65536 = 8080, so a port cut down to 16 bits would wrongly match.
    QTest::newRow("a port past 65535") << get("127.0.0.1:73616") << 421;
    // Many number parsers take a leading plus and would read 8080 here.
    QTest::newRow("a signed port") << get("127.0.0.1:+8080") << 421;
    QTest::newRow("an empty host") << get("") << 421;
    QTest::newRow("HTTP/1.0 without a host") << QByteArray("GET / HTTP/1.0") << 0;
}

void TestHttpRequestHead::hosts()
{
    QFETCH(QByteArray, head);
    const HttpArrival arrival(8080, QHostAddress(QStringLiteral("127.0.0.9")), true,
                              {{QStringLiteral("203.0.113.7"), 443}});
    QTEST(httpRefusalOf(readHttpRequestHead(head, 10), {"GET"}, arrival), "refusal");
}

void TestHttpRequestHead::framing()
{
    QFETCH(QByteArray, head);
    const HttpRequestHead read = readHttpRequestHead(head, 4096);
    QTEST(read.refusal, "refusal");
    QTEST(read.bodyLength, "length");
}

void TestHttpRequestHead::fields()
{
    // The PATCH needs its Content-Length of 0, or it would be refused with 411. The spaces around
    // "studio" and the two spellings of the station field are there for the lookups below.
    const HttpRequestHead read =
        readHttpRequestHead("PATCH /x?y=1 HTTP/1.1\r\nHost:  studio \r\nX-Jorv-Station: A|sound\r\nx-jorv-station: B\r\n"
                            "Content-Length: 0",
                            10);
    QCOMPARE(read.refusal, 0);
    QCOMPARE(read.method, QByteArray("PATCH"));
    QCOMPARE(read.target, QByteArray("/x?y=1"));
    QCOMPARE(read.version, QByteArray("HTTP/1.1"));
    QCOMPARE(read.field("host"), QByteArray("studio"));
    QCOMPARE(read.field("x-jorv-station"), QByteArray("B")); // the last of the name
    // Both station fields are kept in the list, though field() returns just the last of them.
    QCOMPARE(read.fields.size(), 4);
    QCOMPARE(read.field("absent"), QByteArray());
    QCOMPARE(httpReasonPhrase(411), QByteArray("Length Required"));
    QCOMPARE(httpReasonPhrase(501), QByteArray("Not Implemented"));
}

QTEST_APPLESS_MAIN(TestHttpRequestHead)
#include "tst_httprequesthead.moc"
