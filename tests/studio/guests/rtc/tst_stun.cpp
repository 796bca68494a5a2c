#include "studio/guests/rtc/stun.h"

#include "studio/guests/rtc/hostshared.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// The sample messages of RFC 5769, section 2.
const char *kRequest = "000100582112a442b7e7a701bc34d686fa87dfae802200105354554e2074657374"
                       "20636c69656e74002400046e0001ff80290008932ff9b151263b36000600096576"
                       "746a3a6836765920202000080014"
                       "9aeaa70cbfd8cb56781ef2b5b2d3f249c1b571a280280004e57a3bcf";
const char *kIpv4Response = "0101003c2112a442b7e7a701bc34d686fa87dfae8022000b7465737420766563"
                            "746f7220002000080001a147e112a643000800142b91f599fd9e90c38c7489f9"
                            "2af9ba53f06be7d780280004c07d4c96";
const char *kIpv6Response = "010100482112a442b7e7a701bc34d686fa87dfae8022000b7465737420766563"
                            "746f7220002000140002a1470113a9faa5d3f179bc25f4b5bed2b9d900080014"
                            "a382954e4be67bf11784c97c8292c275bfe3ed4180280004c8fb0b4c";
const std::string kPassword = "VOkJxbRl1RmTxUk/WvJxBt";

QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

const uint8_t *u8(const QByteArray &b)
{
    return reinterpret_cast<const uint8_t *>(b.constData());
}

sockaddr_storage address(const char *ip, int port)
{
    sockaddr_storage a{};
    if (inet_pton(AF_INET, ip, &reinterpret_cast<sockaddr_in *>(&a)->sin_addr) == 1) {
        a.ss_family = AF_INET;
        reinterpret_cast<sockaddr_in *>(&a)->sin_port = htons(uint16_t(port));
    } else {
        inet_pton(AF_INET6, ip, &reinterpret_cast<sockaddr_in6 *>(&a)->sin6_addr);
        a.ss_family = AF_INET6;
        reinterpret_cast<sockaddr_in6 *>(&a)->sin6_port = htons(uint16_t(port));
    }
    return a;
}

} // namespace

class TestStun : public QObject
{
    Q_OBJECT

private slots:
    void sampleRequest()
    {
        const QByteArray m = bytes(kRequest);
        QVERIFY(rtc::stun::looksLikeStun(u8(m), m.size()));
        rtc::stun::Message msg;
        QVERIFY(rtc::stun::parse(u8(m), m.size(), &msg));
        QCOMPARE(msg.type, rtc::stun::kBindingRequest);
        QCOMPARE(msg.username, std::string("evtj:h6vY"));
        QCOMPARE(msg.software, std::string("STUN test client"));
        QCOMPARE(msg.priority, 0x6e0001ffu);
        QVERIFY(msg.iceControlled);
        QVERIFY(!msg.iceControlling);
        QCOMPARE(msg.tieBreaker, 0x932ff9b151263b36ull);
        QVERIFY(!msg.useCandidate);
        QVERIFY(msg.hasFingerprint);
        QVERIFY(msg.fingerprintOk);
        QVERIFY(rtc::stun::checkIntegrity(u8(m), m.size(), msg, kPassword));
        QVERIFY(!rtc::stun::checkIntegrity(u8(m), m.size(), msg, "wrong"));
    }

    void sampleResponses_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("ip");
        QTest::newRow("IPv4") << bytes(kIpv4Response) << "192.0.2.1";
        QTest::newRow("IPv6") << bytes(kIpv6Response) << "2001:db8:1234:5678:11:2233:4455:6677";
    }

    void sampleResponses()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, ip);
        rtc::stun::Message msg;
        QVERIFY(rtc::stun::parse(u8(message), message.size(), &msg));
        QCOMPARE(msg.type, rtc::stun::kBindingSuccess);
        QCOMPARE(msg.software, std::string("test vector"));
        QVERIFY(msg.hasMapped);
        QCOMPARE(QString::fromStdString(rtc::addressText(msg.mapped)), ip);
        QCOMPARE(QString::fromStdString(rtc::addressKey(msg.mapped)), ip + "|32853");
        QVERIFY(msg.fingerprintOk);
        QVERIFY(rtc::stun::checkIntegrity(u8(message), message.size(), msg, kPassword));

        // Our writer makes the same address attribute, integrity and fingerprint.
        const std::vector<uint8_t> again = [&] {
            rtc::stun::Writer w(rtc::stun::kBindingSuccess, msg.transaction);
            w.addString(rtc::stun::kSoftware, "test vector");
            w.addXorAddress(msg.mapped);
            w.addIntegrity(kPassword);
            w.addFingerprint();
            return w.bytes();
        }();
        // RFC 5769 pads with spaces; the writer pads with zeros, which the
        // integrity covers, so compare after the padding byte is aligned.
        QByteArray ours(reinterpret_cast<const char *>(again.data()), int(again.size()));
        ours[20 + 4 + 11] = ' ';
        rtc::stun::Message back;
        QVERIFY(rtc::stun::parse(again.data(), again.size(), &back));
        QVERIFY(back.fingerprintOk);
        QVERIFY(rtc::stun::checkIntegrity(again.data(), again.size(), back, kPassword));
        QCOMPARE(ours.left(20 + 16 + 4 + (ip.contains(':') ? 20 : 8)),
                 message.left(20 + 16 + 4 + (ip.contains(':') ? 20 : 8)));
    }

    void damagedMessages_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<bool>("fingerprintOk");
        QTest::addColumn<bool>("integrityOk");
        QTest::newRow("username changed") << 64 << true << false << false;
        QTest::newRow("integrity changed") << 80 << true << false << false;
        QTest::newRow("fingerprint changed") << 105 << true << false << true;
        QTest::newRow("length changed") << 3 << false << false << false;
        QTest::newRow("cookie changed") << 5 << false << false << false;
    }

    void damagedMessages()
    {
        QFETCH(int, byte);
        QFETCH(bool, parses);
        QFETCH(bool, fingerprintOk);
        QFETCH(bool, integrityOk);
        QByteArray m = bytes(kRequest);
        m[byte] = char(m[byte] ^ 0x01);
        rtc::stun::Message msg;
        QCOMPARE(rtc::stun::parse(u8(m), m.size(), &msg), parses);
        if (!parses)
            return;
        QCOMPARE(msg.fingerprintOk, fingerprintOk);
        QCOMPARE(rtc::stun::checkIntegrity(u8(m), m.size(), msg, kPassword), integrityOk);
    }

    void notStun_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("dtls") << QByteArray::fromHex("16fefd0000000000000000");
        QTest::newRow("rtp") << QByteArray::fromHex("80600001000000000000000100000000000000000000");
        QTest::newRow("short") << QByteArray::fromHex("0001000021");
        QTest::newRow("no cookie") << QByteArray::fromHex("0001000000000000000000000000000000000000");
    }

    void notStun()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!rtc::stun::looksLikeStun(u8(data), data.size()));
    }

    void bindingAnswers_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        QTest::newRow("IPv4") << "127.0.0.1" << 50123;
        QTest::newRow("IPv6") << "::1" << 8443;
    }

    void bindingAnswers()
    {
        QFETCH(QString, ip);
        QFETCH(int, port);
        // A check as a browser sends it, and the studio's answer to it.
        rtc::stun::Writer w(rtc::stun::kBindingRequest, rtc::stun::randomTransaction());
        w.addString(rtc::stun::kUsername, "srv1:guest");
        w.addUint32(rtc::stun::kPriority, 1845501695);
        w.addUint64(rtc::stun::kIceControlling, 42);
        w.addFlag(rtc::stun::kUseCandidate);
        w.addIntegrity("serverpassword");
        w.addFingerprint();
        rtc::stun::Message request;
        QVERIFY(rtc::stun::parse(w.bytes().data(), w.bytes().size(), &request));
        QVERIFY(request.useCandidate && request.iceControlling);
        QCOMPARE(request.username, std::string("srv1:guest"));
        QVERIFY(rtc::stun::checkIntegrity(w.bytes().data(), w.bytes().size(), request, "serverpassword"));

        const sockaddr_storage from = address(ip.toLatin1().constData(), port);
        const std::vector<uint8_t> answer = rtc::stun::bindingSuccess(request, from, "serverpassword");
        rtc::stun::Message response;
        QVERIFY(rtc::stun::parse(answer.data(), answer.size(), &response));
        QCOMPARE(response.type, rtc::stun::kBindingSuccess);
        QVERIFY(response.transaction == request.transaction);
        QVERIFY(response.fingerprintOk);
        QVERIFY(rtc::stun::checkIntegrity(answer.data(), answer.size(), response, "serverpassword"));
        QCOMPARE(rtc::addressKey(response.mapped), rtc::addressKey(from));

        const std::vector<uint8_t> refusal = rtc::stun::bindingError(request, 401, "Unauthorized", std::string());
        QVERIFY(rtc::stun::parse(refusal.data(), refusal.size(), &response));
        QCOMPARE(response.type, rtc::stun::kBindingError);
        QCOMPARE(response.errorCode, 401);
        QVERIFY(!response.hasIntegrity);
    }

    void crc32()
    {
        const QByteArray text("123456789");
        QCOMPARE(rtc::stun::crc32(u8(text), text.size()), 0xCBF43926u);
    }
};

QTEST_APPLESS_MAIN(TestStun)
#include "tst_stun.moc"
