// Installing catalogue entries from a test folder and from the local web
// server that the test command starts (JORV_TEST_HTTP_PORT, serving
// JORV_TEST_HTTP_ROOT).

#include "common/effectpackcontainer.h"
#include "editor/library/myeffects.h"
#include "editor/library/catalogueinstaller.h"
#include "editor/library/effectpack.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace editor;

namespace {

QByteArray packBytes(const QString &id, const QString &name)
{
    EffectPack p;
    p.id = id;
    p.name = name;
    p.video = true;
    p.anim.params[Contrast].value = 12;
    return p.toBytes();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QJsonObject part(const QString &file, const QByteArray &bytes, bool checked = true)
{
    QJsonObject o{{"file", file}};
    if (checked) {
        o.insert("size", double(bytes.size()));
        o.insert("sha256", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
    return o;
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

} // namespace

class TestCatalogueInstaller : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void remote_data();
    void remote();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void localFolder();
    void builtInEntries();
    void silentServerEndsAtTheDeadline();

private:
    QString serve(const QString &name, const QByteArray &bytes);
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_data;
    QString m_served; // this test's folder on the server
    QString m_servedName;
};

void TestCatalogueInstaller::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_data = m_home->filePath("data");
    QDir().mkpath(m_data);
    const QString root = qEnvironmentVariable("JORV_TEST_HTTP_ROOT");
    m_servedName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_served = root.isEmpty() ? QString() : root + "/" + m_servedName;
}

void TestCatalogueInstaller::cleanup()
{
    if (!m_served.isEmpty())
        QDir(m_served).removeRecursively();
}

QString TestCatalogueInstaller::serve(const QString &name, const QByteArray &bytes)
{
    writeFile(m_served + "/" + name, bytes);
    return name;
}

void TestCatalogueInstaller::remote_data()
{
    QTest::addColumn<QString>("mode"); // the server's answering mode
    QTest::addColumn<QString>("secondPart"); // how the second part is spoiled
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "" << "" << true;
    QTest::newRow("redirected") << "redirect/" << "" << true;
    QTest::newRow("trickled") << "trickle/" << "" << true;
    QTest::newRow("bad checksum") << "" << "checksum" << false;
    QTest::newRow("wrong size") << "" << "size" << false;
    QTest::newRow("claims more than 64 MiB") << "" << "huge" << false;
    QTest::newRow("no pack") << "" << "junk" << false;
    QTest::newRow("a map in a pack") << "" << "map" << false;
    QTest::newRow("server dies midway") << "die/" << "" << false;
    QTest::newRow("length overstated") << "overstate/" << "" << false;
    QTest::newRow("redirected away to plain http") << "redirect-away/" << "" << false;
}

void TestCatalogueInstaller::remote()
{
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    if (port.isEmpty() || m_served.isEmpty())
        QSKIP("No local web server (scripts/test starts it).");
    QFETCH(QString, mode);
    QFETCH(QString, secondPart);
    QFETCH(bool, ok);
    const QByteArray a = packBytes("shop:one", "One");
    // A hostile id inside a pack still lands inside My effects.
    QByteArray b = packBytes("../../escape", "Two");
    QJsonObject second = part(serve("b.jvpxf", b), b);
    if (secondPart == "checksum")
        second["sha256"] = QString(64, '0');
    else if (secondPart == "size")
        second["size"] = double(b.size() + 1);
    else if (secondPart == "huge")
        second["size"] = double(kMaxPartBytes + 1);
    else if (secondPart == "junk")
        second = part(serve("junk.jvpxf", "not a pack at all"), "not a pack at all");
    else if (secondPart == "map") {
        const QByteArray map = sealPack({{"format", "jorv-map-pack"}, {"name", "Map"}});
        second = part(serve("m.jvpmap", map), map);
    }
    CatalogueEntry entry;
    entry.id = "jorv-test";
    entry.name = "Test";
    entry.parts = {part(serve("a.jvpxf", a), a), second};
    const CatalogueSource source =
        CatalogueSource::remote(QUrl(QString("http://127.0.0.1:%1/%2%3/").arg(port, mode, m_servedName)));
    QStringList names;
    QString why;
    QCOMPARE(installCatalogueEntry(entry, source, m_data, &names, &why), ok);
    QCOMPARE(why.isEmpty(), ok);
    if (ok) {
        QCOMPARE(names, (QStringList{"One", "Two"}));
        QCOMPARE(filesBelow(m_data), (QStringList{"effects/escape.jvpxf", "effects/shop-one.jvpxf"}));
        QVERIFY(isEntryInstalled(entry, m_data));
        for (const EffectPack &p : MyEffects::at(m_data + "/effects")->installed())
            QCOMPARE(p.shopId, QString("jorv-test"));
    } else {
        // Nothing half-installed, nothing outside.
        QCOMPARE(filesBelow(m_home->path()), QStringList());
        QCOMPARE(QDir(m_data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"effects"});
        QVERIFY(!isEntryInstalled(entry, m_data));
    }
}

void TestCatalogueInstaller::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("remote plain http") << "http://example.invalid/shop/";
    QTest::newRow("ftp") << "ftp://127.0.0.1/shop/";
    QTest::newRow("file") << "file:///etc/";
}

void TestCatalogueInstaller::refusedBeforeConnecting()
{
    QFETCH(QString, base);
    CatalogueEntry entry;
    entry.id = "x";
    entry.parts = {QJsonObject{{"file", "a.jvpxf"}}};
    QElapsedTimer clock;
    clock.start();
    QString why;
    QVERIFY(!installCatalogueEntry(entry, CatalogueSource::remote(QUrl(base)), m_data, nullptr, &why));
    QVERIFY(why.startsWith("Only secure (https) addresses are used"));
    QVERIFY(clock.elapsed() < 2000);
    QList<CatalogueEntry> entries;
    QVERIFY(!CatalogueSource::remote(QUrl(base)).load(&entries, nullptr, &why));
    QCOMPARE(filesBelow(m_home->path()), QStringList());
}

void TestCatalogueInstaller::localFolder()
{
    const QString shop = m_home->filePath("shop");
    const QByteArray a = packBytes("", "Unnamed");
    writeFile(shop + "/parts/a.jvpxf", a);
    writeFile(m_home->filePath("secret.jvpxf"), a);
    CatalogueEntry outside;
    outside.id = "o";
    outside.parts = {QJsonObject{{"file", "../secret.jvpxf"}}};
    QString why;
    const CatalogueSource source = CatalogueSource::folder(shop);
    QVERIFY(!installCatalogueEntry(outside, source, m_data, nullptr, &why));
    QVERIFY(why.contains("not in the catalogue's folder"));
    CatalogueEntry entry;
    entry.id = "local:pack";
    entry.parts = {part("parts/a.jvpxf", a, false)};
    QVERIFY2(installCatalogueEntry(entry, source, m_data, nullptr, &why), qPrintable(why));
    const QList<EffectPack> packs = MyEffects::at(m_data + "/effects")->installed();
    QCOMPARE(packs.size(), qsizetype(1));
    QCOMPARE(packs.first().id, QString("local:pack:0")); // a pack without an id gets one
    // A catalog.json in the folder replaces the built-in test catalogue.
    QList<CatalogueEntry> entries;
    bool builtIn = false;
    QVERIFY(source.load(&entries, &builtIn, &why));
    QVERIFY(builtIn);
    writeFile(shop + "/catalog.json", R"({"entries":[{"id":"only"}]})");
    QVERIFY(source.load(&entries, &builtIn, &why));
    QVERIFY(!builtIn);
    QCOMPARE(entries.size(), qsizetype(1));
}

void TestCatalogueInstaller::builtInEntries()
{
    const QList<CatalogueEntry> entries = builtInTestCatalogue();
    const CatalogueSource source = CatalogueSource::folder(m_home->filePath("none"));
    for (const CatalogueEntry &e : entries) {
        if (e.id != "jorv-desk9" && e.id != "jorv-saltory-2" && !e.isMap())
            continue;
        QString why;
        QVERIFY2(installCatalogueEntry(e, source, m_data, nullptr, &why), qPrintable(why));
        QVERIFY(isEntryInstalled(e, m_data));
    }
    bool graphic4 = false, look23 = false;
    for (const EffectPack &p : MyEffects::at(m_data + "/effects")->installed()) {
        graphic4 |= p.shopId == "jorv-desk9" && p.graphic == 4 && p.effectiveKind() == "broadcast";
        look23 |= p.shopId == "jorv-saltory-2" && p.motionCategory == 2 && p.motionVariant == 3
                  && p.effectiveKind() == "motion";
    }
    QVERIFY(graphic4);
    QVERIFY(look23);
    QVERIFY(!QDir(m_data + "/maps").entryList({"*.jvpmap"}).isEmpty());
}

void TestCatalogueInstaller::silentServerEndsAtTheDeadline()
{
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    if (port.isEmpty() || m_served.isEmpty())
        QSKIP("No local web server (scripts/test starts it).");
    serve("catalog.json", R"({"entries":[]})");
    QElapsedTimer clock;
    clock.start();
    QList<CatalogueEntry> entries;
    QString why;
    QVERIFY(!CatalogueSource::remote(QUrl(QString("http://127.0.0.1:%1/silent/%2/").arg(port, m_servedName)))
                 .load(&entries, nullptr, &why));
    QVERIFY(clock.elapsed() >= 19000 && clock.elapsed() < 25000);
    QVERIFY(why.contains("within 20 seconds"));
    QVERIFY(CatalogueSource::remote(QUrl(QString("http://127.0.0.1:%1/%2/").arg(port, m_servedName)))
                .load(&entries, nullptr, &why));
}

QTEST_GUILESS_MAIN(TestCatalogueInstaller)
#include "tst_catalogueinstaller.moc"
