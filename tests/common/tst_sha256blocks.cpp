/*
 * Checks the project's SHA-256 and HMAC-SHA256 code byte for byte against Qt's own. A data row
 * picks the portable or the native path and the point where the input is cut in two; the test then
 * runs 205 lengths of one pseudo-random buffer through both calculations. The path is chosen per
 * thread, so it must be set before any hashing starts.
 */
#include "common/sha256blocks.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QTest>

class TestSha256Blocks : public QObject
{
    Q_OBJECT

private slots:
    void matchesQt_data();
    void matchesQt();
};

void TestSha256Blocks::matchesQt_data()
{
    QTest::addColumn<bool>("portable");
    QTest::addColumn<int>("split");
    // Lengths around the block and padding edges, fed whole and in two parts.
    for (const bool portable : {false, true}) {
        for (const int split : {0, 1, 63, 64, 65}) {
            const QByteArray name = QByteArray(portable ? "portable" : "native") + " split " + QByteArray::number(split);
            QTest::newRow(name.constData()) << portable << split;
        }
    }
}

void TestSha256Blocks::matchesQt()
{
    QFETCH(bool, portable);
    QFETCH(int, split);
    Sha256Blocks::setPortableOnThisThread(portable);
    QByteArray data;
    quint32 x = 99;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1664525u + 1013904223u;
        data.append(char(x >> 24));
    }
    QList<int> lengths;
    for (int n = 0; n <= 200; ++n)
        lengths.append(n);
    lengths << 1000 << 4096 << 65537 << int(data.size());
    for (const int n : lengths) {
        const QByteArray part = data.left(n);
        Sha256Blocks h;
        // A length shorter than the split goes in whole, followed by an empty update: split 65
        // with n = 10 gives 10 bytes, then 0.
        const int cut = std::min(split, n);
        h.update(part.constData(), size_t(cut));
        h.update(part.constData() + cut, size_t(n - cut));
        QByteArray digest(32, 0);
        h.finish(reinterpret_cast<unsigned char *>(digest.data()));
        QCOMPARE(digest, QCryptographicHash::hash(part, QCryptographicHash::Sha256));
        QByteArray mac(32, 0);
        // Every third length takes a 100-byte key, longer than the 64-byte block, which HMAC
        // hashes first; the others take 32 bytes, padded with zeros.
        const QByteArray key = data.mid(n % 97, (n % 3) == 0 ? 100 : 32);
        hmacSha256(key, part.constData(), size_t(n), reinterpret_cast<unsigned char *>(mac.data()));
        QCOMPARE(mac, QMessageAuthenticationCode::hash(part, key, QCryptographicHash::Sha256));
    }
    Sha256Blocks::setPortableOnThisThread(false);
}

QTEST_GUILESS_MAIN(TestSha256Blocks)
#include "tst_sha256blocks.moc"
