/*
 * Checks the sealed container that packs are stored in: sealing, opening, refusing and the size
 * limits. JSON text is deflated, then masked, then covered by a seal, and opening takes the same
 * steps backwards. A second writer built here from plain hash calls is compared byte for byte with
 * the real one, and it also seals bodies with false lengths or broken streams. Refusals are
 * checked by the returned flag together with the message.
 */
#include "common/effectpackcontainer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTest>


namespace {

// The tests compare these texts in full, so a change of wording in the container has to be
// repeated here.
const QString kNotAPack = QStringLiteral("This is not an JORV effect pack.");
const QString kNewer = QStringLiteral("This effect pack was made by a newer JORV Editor; update the editor to open it.");
const QString kChanged = QStringLiteral("The effect pack was changed or damaged after it was saved, so it is not opened.");
const QString kTooLarge = QStringLiteral("This pack holds more than a pack of its kind may, so it is not opened.");

// A fixed nonce makes the sealed bytes repeatable, which the comparison with stored bytes needs.
QByteArray nonce0to15()
{
    QByteArray n;
    for (int i = 0; i < 16; ++i)
        n.append(char(i));
    return n;
}

// The layout as the header documents it, written out independently, so a
// body the real sealer would never make can be sealed validly.
QByteArray sealRaw(const QByteArray &zlibWithPrefix)
{
    // The label is part of the format: with one letter changed, neither the mask nor the seal
    // would match the real sealer's.
    const QByteArray key = QCryptographicHash::hash("Quennic JORV pack container 1", QCryptographicHash::Sha256);
    const QByteArray nonce = nonce0to15();
    QByteArray body = zlibWithPrefix;
    // Each 32 bytes are XORed with the SHA-256 of key, nonce and a big-endian block counter. A
    // body of 70 bytes uses counters 0, 1 and 2, the last for only 6 bytes. Running the same loop
    // again takes the mask off.
    for (qsizetype at = 0; at < body.size(); at += 32) {
        const quint32 c = quint32(at / 32);
        const char counter[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
        const QByteArray m = QCryptographicHash::hash(QByteArray(key + nonce + QByteArray(counter, 4)), QCryptographicHash::Sha256);
        for (qsizetype i = 0; i < 32 && at + i < body.size(); ++i)
            body[at + i] = char(body[at + i] ^ m[i]);
    }
    // The seal covers the version byte, the nonce and the body as masked, so it has to be computed
    // after the loop. The five tag letters are not part of it.
    const QByteArray seal = QMessageAuthenticationCode::hash(QByteArray("\x01" + nonce + body), key, QCryptographicHash::Sha256);
    // Offsets used throughout the tests follow from this order: tag at 0, version at 5, nonce at
    // 6, seal at 22, body at 54.
    return QByteArray("JVPXF\x01" + nonce + seal + body);
}

// Puts a big-endian length before the stream, as qCompress does, but with whatever value the test
// claims. For example, 65u << 20 becomes the bytes 04 10 00 00.
QByteArray withPrefix(quint32 claimed, const QByteArray &stream)
{
    const char p[4] = {char(claimed >> 24), char(claimed >> 16), char(claimed >> 8), char(claimed)};
    return QByteArray(p, 4) + stream;
}

QByteArray deflated(const QByteArray &data)
{
    // qCompress's own prefix is dropped so a test can state another.
    return qCompress(data, 9).mid(4);
}

// Takes the bytes by value, so the caller's good pack stays whole for the next row. XOR with 1 is
// sure to change the byte.
QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}

} // namespace

class TestEffectPackContainer : public QObject
{
    Q_OBJECT
private slots:
    void goldenVector();
    void sealsDifferAndOpen();
    void refusals_data();
    void refusals();
    void inflatingIsCapped();
    void documentThatIsNoObject();
    void formatChecked_data();
    void formatChecked();
    void largePackRoundTrip_data();
    void largePackRoundTrip();
    void capsOfEachFormat_data();
    void capsOfEachFormat();
};

void TestEffectPackContainer::goldenVector()
{
    // Both writers could drift together and still agree with each other, but not with these stored
    // bytes.
    const QByteArray golden = QByteArray::fromHex(
        "4a5650584601000102030405060708090a0b0c0d0e0f320af53c6df7e48eb051d9627dd537e2682d7b964fc625882cee6d6580fea6fb"
        "470153c7713191793893add22334cdee34e6cb");
    QCOMPARE(PackContainer::sealWithNonce(QJsonObject{{"a", 1}}, nonce0to15()).toHex(), golden.toHex());
    // Proves the test's own writer on a known pack; the later tests with odd bodies rest on it.
    QCOMPARE(sealRaw(qCompress("{\"a\":1}", 9)).toHex(), golden.toHex());
    QJsonObject root;
    // The preset text shows that a successful opening leaves the message alone.
    QString why = QStringLiteral("untouched");
    QVERIFY(openPack(golden, &root, &why));
    QCOMPARE(root, (QJsonObject{{"a", 1}}));
    QCOMPARE(why, QStringLiteral("untouched"));
}

void TestEffectPackContainer::sealsDifferAndOpen()
{
    const QJsonObject root{{"format", PackContainer::kEffectPackFormat}, {"name", "Zoom test"}};
    // One object sealed twice must give different bytes, yet both packs open to the same object.
    const QByteArray a = sealPack(root);
    const QByteArray b = sealPack(root);
    QVERIFY(a != b);
    QVERIFY(!a.contains("Zoom test"));
    QCOMPARE(openSealedPack(a), root);
    QCOMPARE(openSealedPack(b), root);
}

void TestEffectPackContainer::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = sealPack(QJsonObject{{"name", "x"}});
    QByteArray newer = good;
    newer[5] = 2;
    QByteArray older = good;
    older[5] = 0;
    QTest::newRow("empty") << QByteArray() << kNotAPack;
    QTest::newRow("tag only") << QByteArray("JVPXF") << kNotAPack;
    // One byte short of a full header, the longest input that still fails for its length alone.
    QTest::newRow("header only") << good.left(PackContainer::kHeaderBytes - 1) << kNotAPack;
    QTest::newRow("other tag") << flipped(good, 0) << kNotAPack;
    // Changing the version byte breaks the seal as well, yet the message asks for an update, so
    // the version has to be judged before the seal. Version 0 is not newer and therefore ends at
    // the seal check.
    QTest::newRow("version 2") << newer << kNewer;
    QTest::newRow("version 255") << QByteArray(good).replace(5, 1, "\xff") << kNewer;
    QTest::newRow("version 0, seal of 1") << older << kChanged;
    // Byte 6 is the first of the nonce, and byte 30 lies inside the seal, which spans 22 to 53.
    QTest::newRow("nonce") << flipped(good, 6) << kChanged;
    QTest::newRow("seal") << flipped(good, 30) << kChanged;
    QTest::newRow("body") << flipped(good, good.size() - 1) << kChanged;
    QTest::newRow("cut") << good.left(good.size() - 1) << kChanged;
    QTest::newRow("longer") << good + "x" << kChanged;
    // From here on the seals are valid, so the refusal has to come from unpacking the body.
    QTest::newRow("sealed, not zlib") << sealRaw(withPrefix(10, "not zlib at all")) << kNotAPack;
    QTest::newRow("sealed, stream cut") << sealRaw(withPrefix(7, deflated("{\"a\":1}").left(5))) << kNotAPack;
    // The stream holds just two characters; the claimed length alone is enough for a refusal.
    QTest::newRow("claims 65 MiB") << sealRaw(withPrefix(65u << 20, deflated("{}"))) << kTooLarge;
}

void TestEffectPackContainer::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // The marker must survive, showing that a refused pack does not overwrite the caller's object.
    QJsonObject root{{"kept", true}};
    QString why;
    QVERIFY(!openPack(bytes, &root, &why));
    QCOMPARE(why, message);
    QCOMPARE(root, (QJsonObject{{"kept", true}}));
    // This variant has no flag or message, so an empty object is its sign of failure.
    QVERIFY(openSealedPack(bytes).isEmpty());
}

void TestEffectPackContainer::inflatingIsCapped()
{
    // A small prefix does not let the body inflate past the cap.
    const QByteArray bomb = sealRaw(withPrefix(2, deflated(QByteArray(PackContainer::kMaxInflatedBytes + 1, ' '))));
    // A long run of spaces deflates to very little, so the size of the sealed input gives no hint
    // of what it inflates to.
    QVERIFY(bomb.size() < 1024 * 1024);
    QString why;
    // The object pointer may be null when only the verdict matters.
    QVERIFY(!openPack(bomb, nullptr, &why));
    QCOMPARE(why, kTooLarge);
    // A prefix that understates a body within the cap is harmless.
    QJsonObject root;
    QVERIFY(openPack(sealRaw(withPrefix(1, deflated("{\"b\":2}"))), &root));
    QCOMPARE(root, (QJsonObject{{"b", 2}}));
}

void TestEffectPackContainer::documentThatIsNoObject()
{
    QJsonObject root{{"kept", true}};
    // A list is valid JSON, so opening succeeds, but the caller's object is replaced by an empty
    // one. Callers who need an object must look at the content, not just the flag.
    QVERIFY(openPack(sealRaw(qCompress("[1,2]", 9)), &root));
    QVERIFY(root.isEmpty());
}

void TestEffectPackContainer::formatChecked_data()
{
    QTest::addColumn<QJsonObject>("root");
    QTest::addColumn<bool>("effect");
    QTest::addColumn<bool>("map");
    QTest::newRow("effect pack") << QJsonObject{{"format", "jorv-effect-pack"}} << true << false;
    QTest::newRow("map pack") << QJsonObject{{"format", "jorv-map-pack"}} << false << true;
    QTest::newRow("text design") << QJsonObject{{"format", "jorv-text-design"}} << false << false;
    QTest::newRow("empty") << QJsonObject() << false << false;
    QTest::newRow("no format") << QJsonObject{{"name", "x"}} << false << false;
    QTest::newRow("format not text") << QJsonObject{{"format", 1}} << false << false;
    QTest::newRow("other case") << QJsonObject{{"format", "JORV-effect-pack"}} << false << false;
}

void TestEffectPackContainer::formatChecked()
{
    QFETCH(QJsonObject, root);
    QFETCH(bool, effect);
    QFETCH(bool, map);
    const QByteArray bytes = sealPack(root);
    QString why;
    QJsonObject opened;
    // A sound pack of another format gets the same message as bytes that are no pack at all.
    QCOMPARE(openPackOfFormat(bytes, PackContainer::kEffectPackFormat, &opened, &why), effect);
    QCOMPARE(why, effect ? QString() : kNotAPack);
    if (effect)
        QCOMPARE(opened, root);
    QCOMPARE(openPackOfFormat(bytes, PackContainer::kMapPackFormat, nullptr), map);
}

void TestEffectPackContainer::largePackRoundTrip_data()
{
    QTest::addColumn<QByteArray>("text");
    // Incompressible text, so the body really is about 1 MiB.
    QByteArray noise(1024 * 1024, Qt::Uninitialized);
    // The fixed start gives the same noise on each run. The sum wraps at 32 bits, and the top byte
    // is taken because the low bits of such a generator repeat quickly.
    quint32 x = 12345;
    for (char &c : noise) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    // Base64 makes about 1.33 MiB of text with 6 bits in each character, which deflates back to
    // roughly 1 MiB.
    QTest::newRow("noise") << noise.toBase64();
    // Repeats reaching across the pieces a large body is deflated in.
    QByteArray repeating;
    // The number wraps at 5000, so the text starts over after 78,890 bytes, further back than
    // deflate's 32 KiB window reaches.
    for (int i = 0; repeating.size() < 3 * 1024 * 1024; ++i)
        repeating += "frame " + QByteArray::number(i % 5000) + " keys ";
    QTest::newRow("repeating") << repeating;
}

void TestEffectPackContainer::largePackRoundTrip()
{
    QFETCH(QByteArray, text);
    const QJsonObject root{{"format", "jorv-effect-pack"}, {"lookData", QString::fromLatin1(text)}};
    const QByteArray bytes = sealPack(root);
    QJsonObject opened;
    QVERIFY(openPackOfFormat(bytes, PackContainer::kEffectPackFormat, &opened));
    QCOMPARE(opened, root);
    // Unmasked by the documented layout, the body is one stream plain zlib
    // inflates to the compact text.
    const QByteArray key = QCryptographicHash::hash("Quennic JORV pack container 1", QCryptographicHash::Sha256);
    const QByteArray nonce = bytes.mid(6, 16);
    QByteArray body = bytes.mid(54);
    // Checked before the mask comes off, since the seal was taken over the masked bytes.
    QCOMPARE(QMessageAuthenticationCode::hash(QByteArray("\x01" + nonce + body), key, QCryptographicHash::Sha256),
             bytes.mid(22, 32));
    for (qsizetype at = 0; at < body.size(); at += 32) {
        const quint32 c = quint32(at / 32);
        const char counter[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
        const QByteArray m = QCryptographicHash::hash(QByteArray(key + nonce + QByteArray(counter, 4)), QCryptographicHash::Sha256);
        for (qsizetype i = 0; i < 32 && at + i < body.size(); ++i)
            body[at + i] = char(body[at + i] ^ m[i]);
    }
    // The first four bytes are the length, so the zlib header starts at 4; 78 da is what zlib
    // writes for its highest level.
    QCOMPARE(body.mid(4, 2), QByteArray("\x78\xda"));
    const QByteArray compact = QJsonDocument(root).toJson(QJsonDocument::Compact);
    QCOMPARE(qUncompress(body), compact);
    // The pieces, however each is coded, come within 2 % of one level 9 stream.
    const qsizetype whole = qCompress(compact, 9).size();
    // Whole numbers avoid rounding: if one stream takes 1,000,000 bytes, the body may take up to
    // 1,020,000.
    QVERIFY2(body.size() * 100 <= whole * 102, qPrintable(QStringLiteral("%1 against %2").arg(body.size()).arg(whole)));
}

void TestEffectPackContainer::capsOfEachFormat_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("effect pack") << QByteArray(PackContainer::kEffectPackFormat);
    QTest::newRow("map pack") << QByteArray(PackContainer::kMapPackFormat);
    QTest::newRow("text design") << QByteArray(PackContainer::kTextDesignFormat);
}

// Each format opens text up to its caps and refuses text past either: its
// bytes once inflated, and the values in it. Nothing past the cap is built.
void TestEffectPackContainer::capsOfEachFormat()
{
    QFETCH(QByteArray, format);
    const PackContainer::Caps caps = PackContainer::capsFor(format.constData());
    QVERIFY(caps.inflatedBytes <= PackContainer::kMaxInflatedBytes && caps.values > 0);
    const QByteArray head = R"({"format":")" + format + R"(","t":")";
    // Makes a pack of exactly the given size: the head, the filler and the two closing characters
    // add up to bytes.
    auto text = [&](qint64 bytes) -> QByteArray { return head + QByteArray(bytes - head.size() - 2, 'x') + "\"}"; };
    // Makes a pack counted as n values. With n = 6 the loop adds three zeros to the first, so the
    // list holds 4, or n - 2, which the size check below relies on.
    auto values = [&](qint64 n) -> QByteArray {
        QByteArray v = R"({"format":")" + format + R"(","v":[0)";
        for (qint64 i = 3; i < n; ++i) // the object, its comma and the list are three
            v += ",0";
        return v + "]}";
    };
    QJsonObject root;
    QString why;
    QVERIFY2(openPackOfFormat(PackContainer::sealText(text(caps.inflatedBytes)), format.constData(), &root, &why),
             qPrintable(why));
    // One byte more turns success into refusal, so the cap itself is still allowed.
    QVERIFY(!openPackOfFormat(PackContainer::sealText(text(caps.inflatedBytes + 1)), format.constData(), &root, &why));
    QCOMPARE(why, kTooLarge);
    // Without this the message from the refusal above would linger, and the last comparison could
    // pass on old text.
    why.clear();
    QVERIFY2(openPackOfFormat(PackContainer::sealText(values(caps.values)), format.constData(), &root, &why),
             qPrintable(why));
    QCOMPARE(root.value("v").toArray().size(), qsizetype(caps.values - 2));
    QVERIFY(!openPackOfFormat(PackContainer::sealText(values(caps.values + 1)), format.constData(), &root, &why));
    QCOMPARE(why, kTooLarge);
}

QTEST_GUILESS_MAIN(TestEffectPackContainer)
#include "tst_effectpackcontainer.moc"
