#pragma once

// A small newsroom computer system of the tests' own: it connects to a MOS
// device over TCP on 127.0.0.1, writes MOS 2.8.5 messages in a chosen
// encoding (in pieces, or several in one write) and reads the replies back
// as bytes, split at each "</mos>".
#include "tests/support/freeport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace testsupport {

class MosPeer
{
public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE };

    explicit MosPeer(Encoding encoding = Encoding::Utf8)
        : m_encoding(encoding)
    {
    }

    bool connectTo(int port, int timeoutMs = 3000)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return m_socket.waitForConnected(timeoutMs);
    }
    QTcpSocket &socket() { return m_socket; }

    QByteArray encoded(const QString &text) const
    {
        if (m_encoding == Encoding::Utf8)
            return text.toUtf8();
        QByteArray bytes;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            const char hi = char(u >> 8), lo = char(u & 0xff);
            bytes.append(m_encoding == Encoding::Utf16BE ? hi : lo);
            bytes.append(m_encoding == Encoding::Utf16BE ? lo : hi);
        }
        return bytes;
    }
    QByteArray bom() const
    {
        return m_encoding == Encoding::Utf8   ? QByteArray("\xEF\xBB\xBF")
            : m_encoding == Encoding::Utf16LE ? QByteArray("\xFF\xFE")
                                              : QByteArray("\xFE\xFF");
    }

    // Writes the bytes in pieces of the given size, each sent and given time to arrive on its own.
    void write(const QByteArray &bytes, int piece = 0)
    {
        const int step = piece > 0 ? piece : int(bytes.size());
        for (int at = 0; at < bytes.size(); at += step) {
            m_socket.write(bytes.mid(at, step));
            m_socket.flush();
            if (piece > 0)
                QTest::qWait(5);
        }
    }
    void send(const QString &text, int piece = 0) { write(encoded(text), piece); }

    // The next count replies, each its exact bytes; fewer when the time runs out.
    QList<QByteArray> replies(int count, int timeoutMs = 5000)
    {
        const QByteArray end = encoded(QStringLiteral("</mos>"));
        QElapsedTimer timer;
        timer.start();
        QList<QByteArray> got;
        for (;;) {
            for (;;) {
                qsizetype at = m_received.indexOf(end);
                while (at >= 0 && m_encoding != Encoding::Utf8 && at % 2)
                    at = m_received.indexOf(end, at + 1);
                if (at < 0 || got.size() == count)
                    break;
                got.append(m_received.left(at + end.size()));
                m_received.remove(0, at + end.size());
            }
            if (got.size() == count || timer.elapsed() > timeoutMs)
                return got;
            // The device runs in this thread too: let its events run while waiting.
            QTest::qWait(5);
            m_received += m_socket.readAll();
        }
    }
    // Whatever arrived so far and is not yet taken.
    QByteArray pending()
    {
        QCoreApplication::processEvents();
        m_received += m_socket.readAll();
        return m_received;
    }

    static QString message(const QString &ncsId, const QString &body, int messageId = 1)
    {
        return QStringLiteral("<mos><mosID>studio.test</mosID><ncsID>%1</ncsID><messageID>%2</messageID>%3</mos>")
            .arg(ncsId, QString::number(messageId), body);
    }

private:
    Encoding m_encoding;
    QTcpSocket m_socket;
    QByteArray m_received;
};

// A port nobody listens on now, with the one above it free as well.
inline int freeMosPortPair()
{
    return freeTcpPortPair();
}

} // namespace testsupport
