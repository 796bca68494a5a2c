#pragma once

// Requests every HTTP server of the studio answers alike before its own
// routes: a method HTTP does not have, one the server does not serve, a
// head without its host, a body without a length, a length past any limit,
// a head past any limit, and lines that end in LF alone (read at once, not left to the deadline).
#include <QByteArray>
#include <QTest>

namespace testsupport {

// The columns "request" (whole, as sent), "status" (-1: any answer, at once)
// and "allow" (whether the answer lists the methods served).
inline void addSharedAnswerRows()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("allow");
    QTest::newRow("a method HTTP does not have") << QByteArray("FOO / HTTP/1.1\r\nHost: x\r\n\r\n") << 501 << false;
    QTest::newRow("DELETE, not served") << QByteArray("DELETE / HTTP/1.1\r\nHost: x\r\n\r\n") << 405 << true;
    QTest::newRow("PUT, not served") << QByteArray("PUT / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}") << 405
                                     << true;
    QTest::newRow("HTTP/1.1 without a host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 400 << false;
    QTest::newRow("a body without a length")
        << QByteArray("POST / HTTP/1.1\r\nHost: x\r\n\r\nname=a&text=b") << 411 << false;
    QTest::newRow("a 2 GiB length claim")
        << QByteArray("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2147483648\r\n\r\n") << 413 << false;
    // Past every server's limit, without its end or with it.
    QTest::newRow("a head of 300,000 bytes")
        << "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(300000, 'a') + "\r\n\r\n" << 431 << false;
    QTest::newRow("lines ending in LF alone") << QByteArray("GET / HTTP/1.1\nHost: x\n\n") << -1 << false;
}

// Checks an answer (its head and what follows) against the row.
inline void checkSharedAnswer(const QByteArray &answer, int status, bool allow)
{
    QVERIFY2(answer.startsWith("HTTP/1.1 "), answer.left(80).constData());
    const int got = answer.mid(9, 3).toInt();
    if (status < 0)
        QVERIFY2(got >= 200, answer.left(80).constData());
    else
        QCOMPARE(got, status);
    const QByteArray head = answer.left(answer.indexOf("\r\n\r\n")).toLower();
    QCOMPARE(head.contains("\r\nallow: "), allow);
}

} // namespace testsupport
