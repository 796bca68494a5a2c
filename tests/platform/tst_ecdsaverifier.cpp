#include "platform/ecdsaverifier.h"
#include "tests/platform/ecdsatestsigner.h"

#include <QTest>

class TstEcdsaVerifier : public QObject
{
    Q_OBJECT
private slots:
    void keyForms_data();
    void keyForms();
    void refusals_data();
    void refusals();
    void buildTestKeyMadeByOpenssl();
    void rawKeysWithBlankBytesAtTheirEnds();

private:
    testsupport::EcdsaTestSigner m_signer;
    testsupport::EcdsaTestSigner m_other;
};

void TstEcdsaVerifier::keyForms_data()
{
    QVERIFY(m_signer.isValid());
    QTest::addColumn<QByteArray>("key");
    const QByteArray hex = m_signer.publicKeyHex();
    QCOMPARE(hex.size(), 128);
    QTest::newRow("hex X,Y") << hex;
    QTest::newRow("hex upper case") << hex.toUpper();
    QTest::newRow("hex uncompressed point") << (QByteArray("04") + hex);
    QTest::newRow("raw X,Y") << QByteArray::fromHex(hex);
    QTest::newRow("raw uncompressed point") << QByteArray::fromHex("04" + hex);
    QTest::newRow("pem") << m_signer.publicKeyPem();
    QTest::newRow("hex with line end") << (hex + "\n");
}

void TstEcdsaVerifier::keyForms()
{
    QFETCH(QByteArray, key);
    const QByteArray message("{\"version\":\"1.0\"}");
    const QByteArray sig = m_signer.sign(message);
    QCOMPARE(sig.size(), 64);
    QVERIFY(platform::EcdsaVerifier::isValidPublicKey(key));
    QVERIFY(platform::EcdsaVerifier::verifyP256(key, message, sig));
}

// A raw point's first or last byte may be a blank (space, tab, line end):
// it is still the whole key.
void TstEcdsaVerifier::rawKeysWithBlankBytesAtTheirEnds()
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    int found = 0;
    for (int i = 0; i < 400 && found < 2; ++i) {
        testsupport::EcdsaTestSigner signer;
        QVERIFY(signer.isValid());
        const QByteArray raw = QByteArray::fromHex(signer.publicKeyHex());
        if (!blank(raw.front()) && !blank(raw.back()))
            continue;
        ++found;
        const QByteArray message("{\"version\":\"1.0\"}");
        const QByteArray sig = signer.sign(message);
        QVERIFY(platform::EcdsaVerifier::isValidPublicKey(raw));
        QVERIFY(platform::EcdsaVerifier::verifyP256(raw, message, sig));
        QVERIFY(platform::EcdsaVerifier::verifyP256(QByteArray(1, char(0x04)) + raw, message, sig));
    }
    QVERIFY2(found > 0, "no generated key had a blank byte at an end");
}

void TstEcdsaVerifier::refusals_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signature");
    const QByteArray message("payload bytes");
    const QByteArray sig = m_signer.sign(message);
    const QByteArray key = m_signer.publicKeyHex();
    QByteArray flipped = sig;
    flipped[10] = char(flipped[10] ^ 0x01);
    QByteArray notOnCurve = QByteArray::fromHex(key);
    notOnCurve[63] = char(notOnCurve[63] ^ 0x01);

    QTest::newRow("other message") << key << QByteArray("payload bytez") << sig;
    QTest::newRow("flipped signature bit") << key << message << flipped;
    QTest::newRow("other signer's key") << m_other.publicKeyHex() << message << sig;
    QTest::newRow("short signature") << key << message << sig.left(63);
    QTest::newRow("long signature") << key << message << (sig + 'x');
    QTest::newRow("empty signature") << key << message << QByteArray();
    QTest::newRow("zero signature") << key << message << QByteArray(64, '\0');
    QTest::newRow("empty key") << QByteArray() << message << sig;
    QTest::newRow("short key") << key.left(126) << message << sig;
    QTest::newRow("point not on the curve") << notOnCurve << message << sig;
    QTest::newRow("compressed point") << (QByteArray("02") + key.left(64)) << message << sig;
    QTest::newRow("garbage pem") << QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n")
                                 << message << sig;
}

void TstEcdsaVerifier::refusals()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signature);
    QVERIFY(!platform::EcdsaVerifier::verifyP256(key, message, signature));
}

void TstEcdsaVerifier::buildTestKeyMadeByOpenssl()
{
    const QByteArray pem = testsupport::updateTestKeyPem();
    if (pem.isEmpty())
        QSKIP("no openssl at configure time: no build test key");
    const testsupport::EcdsaTestSigner signer(pem);
    QVERIFY(signer.isValid());
    QCOMPARE(signer.publicKeyHex(), testsupport::updateTestKeyHex().toLower());
    const QByteArray message("made by openssl, signed by Mbed TLS");
    QVERIFY(platform::EcdsaVerifier::verifyP256(testsupport::updateTestKeyHex(), message, signer.sign(message)));
}

QTEST_GUILESS_MAIN(TstEcdsaVerifier)
#include "tst_ecdsaverifier.moc"
