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
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace editor;

namespace {

// The bytes differ on each call, even for the same id and name, because sealing is not repeatable.
// A test therefore keeps one result and uses it for both the file and its checksum. An empty id is
// allowed; the installer then gives the pack an id of its own.
QByteArray packBytes(const QString &id, const QString &name)
{
    EffectPack p;
    p.id = id;
    p.name = name;
    p.video = true;
    p.anim.params[Contrast].value = 12;
    return p.toBytes();
}

// Creates missing parent folders first, since QFile::open does not. The file is flushed and closed
// when f goes out of scope, so an install started after the call reads all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Takes size and checksum from the bytes passed in, not from the file, so a test can serve one
// thing and claim another. JSON numbers are doubles, which hold sizes of this order exactly.
QJsonObject part(const QString &file, const QByteArray &bytes, bool checked = true)
{
    QJsonObject o{{"file", file}};
    if (checked) {
        o.insert("size", double(bytes.size()));
        o.insert("sha256", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
    return o;
}

// The id doubles as the name. An empty kind makes an entry of effect packs, which land in
// "effects"; "map" sends the parts to "maps".
CatalogueEntry entryOf(const QString &id, const QJsonArray &parts, const QString &kind = QString())
{
    CatalogueEntry e;
    e.id = id;
    e.name = id;
    e.kind = kind;
    e.parts = parts;
    return e;
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    // Hidden and system files are listed too, so a leftover dot file would fail the comparison.
    // Folders are not listed: a test that cares about empty ones has to look for them itself.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, and the tests compare whole lists.
    out.sort();
    return out;
}

} // namespace

// QtTest runs init() and cleanup() around each data row, so each row starts with an empty data
// folder and its own folder on the server. Tests that need the server skip themselves when it is
// not running; the rest work on folders alone.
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
    void partWithoutValidChecks_data();
    void partWithoutValidChecks();
    void othersFilesKept_data();
    void othersFilesKept();
    void updateReplacesOnlyItsOwnFiles();
    void slowPartsStop_data();
    void slowPartsStop();
    void silentServerEndsAtTheDeadline();

private:
    // Needs a non-empty m_served, so callers check for the server first. With an empty one the
    // path would start at the root of the file system.
    QString serve(const QString &name, const QByteArray &bytes);
    // Owns the temporary folder. Assigning a new one in init() deletes the one before it, with all
    // its contents.
    std::unique_ptr<QTemporaryDir> m_home;
    // Lies one level below m_home, so that a file written beside the data folder still shows up in
    // filesBelow(m_home->path()).
    QString m_data;
    QString m_served; // this test's folder on the server
    // The last folder of m_served on its own, as it appears in the URLs.
    QString m_servedName;
};

void TestCatalogueInstaller::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_data = m_home->filePath("data");
    QDir().mkpath(m_data);
    const QString root = qEnvironmentVariable("JORV_TEST_HTTP_ROOT");
    // Without braces the name can stand in a URL as it is, and a fresh one for each row keeps rows
    // that share the server's root apart.
    m_servedName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Only the path is set here; the folder comes into being with the first serve(). An empty path
    // is the sign that there is no server.
    m_served = root.isEmpty() ? QString() : root + "/" + m_servedName;
}

void TestCatalogueInstaller::cleanup()
{
    // The check matters: QDir takes an empty path for the working directory, and
    // removeRecursively() would then delete that.
    if (!m_served.isEmpty())
        QDir(m_served).removeRecursively();
}

// Hands the name back so that the call can stand inside part(), which writes the file and
// describes it in one expression.
QString TestCatalogueInstaller::serve(const QString &name, const QByteArray &bytes)
{
    writeFile(m_served + "/" + name, bytes);
    return name;
}

// The first part of the entry is good in each row. The failing rows thus also show that a good
// part is not left behind when a later one, or the server, fails.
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
    // Only the claimed size is huge; the file on the server stays small. The claim alone must be
    // enough for a refusal.
    QTest::newRow("claims more than 64 MiB") << "" << "huge" << false;
    QTest::newRow("no pack") << "" << "junk" << false;
    QTest::newRow("a map in a pack") << "" << "map" << false;
    QTest::newRow("a pack past its caps") << ""
                                          << "keys" << false;
    QTest::newRow("server dies midway") << "die/" << "" << false;
    QTest::newRow("length overstated") << "overstate/" << "" << false;
    QTest::newRow("redirected away to plain http") << "redirect-away/" << "" << false;
}

// Installs two parts over HTTP, with either the server's manner of answering or the second part
// varied by the row. Then it checks the complete outcome: both packs in place, or no file anywhere
// below m_home.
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
    // Starts out as a valid part. "checksum", "size" and "huge" then alter only the claims, while
    // "junk", "keys" and "map" swap in another file with matching claims, so those must be refused
    // for what they contain.
    QJsonObject second = part(serve("b.jvpxf", b), b);
    if (secondPart == "checksum")
        second["sha256"] = QString(64, '0');
    else if (secondPart == "size")
        second["size"] = double(b.size() + 1);
    else if (secondPart == "huge")
        second["size"] = double(kMaxPartBytes + 1);
    else if (secondPart == "junk")
        second = part(serve("junk.jvpxf", "not a pack at all"), "not a pack at all");
    else if (secondPart == "keys") {
        EffectPack big;
        big.id = "shop:big";
        big.video = true;
        // The <= makes one key more than the cap allows.
        for (int i = 0; i <= EffectPack::kMaxKeysPerParameter; ++i)
            big.anim.params[Opacity].keys.append({i, 50});
        // Sealed once and kept: a second toBytes() would give other bytes, and the checksum would
        // no longer fit the served file.
        const QByteArray bytes = big.toBytes();
        second = part(serve("big.jvpxf", bytes), bytes);
    } else if (secondPart == "map") {
        const QByteArray map = sealPack({{"format", "jorv-map-pack"}, {"name", "Map"}});
        second = part(serve("m.jvpmap", map), map);
    }
    CatalogueEntry entry;
    entry.id = "jorv-test";
    entry.name = "Test";
    entry.parts = {part(serve("a.jvpxf", a), a), second};
    // No slash stands between %2 and %3 because a mode ends in its own. Plain http is accepted for
    // this loopback address; refusedBeforeConnecting() covers a plain http host that is not.
    const CatalogueSource source =
        CatalogueSource::remote(QUrl(QString("http://127.0.0.1:%1/%2%3/").arg(port, mode, m_servedName)));
    QStringList names;
    QString why;
    QCOMPARE(installCatalogueEntry(entry, source, m_data, &names, &why), ok);
    // The message is empty exactly when the install succeeds.
    QCOMPARE(why.isEmpty(), ok);
    if (ok) {
        QCOMPARE(names, (QStringList{"One", "Two"}));
        // The file names come from the pack ids made harmless: "shop:one" becomes shop-one, and
        // "../../escape" loses its dots and slashes and becomes escape. The list is in sorted
        // order, not in the order of the parts.
        QCOMPARE(filesBelow(m_data), (QStringList{"effects/escape.jvpxf", "effects/shop-one.jvpxf"}));
        QVERIFY(isEntryInstalled(entry, m_data));
        // packBytes() sets no shopId, so the entry's id found here was written by the installer.
        for (const EffectPack &p : MyEffects::at(m_data + "/effects")->installed())
            QCOMPARE(p.shopId, QString("jorv-test"));
    } else {
        // Nothing half-installed, nothing outside.
        QCOMPARE(filesBelow(m_home->path()), QStringList());
        // filesBelow() cannot see empty folders, so this looks for them: an empty "effects" may
        // remain, but no working folder beside it.
        QCOMPARE(QDir(m_data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"effects"});
        QVERIFY(!isEntryInstalled(entry, m_data));
    }
}

// The three rows fail for different reasons: an http host that is not this machine, a loopback
// host with the wrong scheme, and a scheme that would read local files.
void TestCatalogueInstaller::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("base");
    // Names under .invalid are reserved and never resolve, so this row cannot reach a real host.
    QTest::newRow("remote plain http") << "http://example.invalid/shop/";
    QTest::newRow("ftp") << "ftp://127.0.0.1/shop/";
    QTest::newRow("file") << "file:///etc/";
}

void TestCatalogueInstaller::refusedBeforeConnecting()
{
    QFETCH(QString, base);
    CatalogueEntry entry;
    entry.id = "x";
    // The part has neither size nor checksum, yet the message expected below is the one about the
    // address. The address must therefore be judged before the parts are.
    entry.parts = {QJsonObject{{"file", "a.jvpxf"}}};
    QElapsedTimer clock;
    clock.start();
    QString why;
    QVERIFY(!installCatalogueEntry(entry, CatalogueSource::remote(QUrl(base)), m_data, nullptr, &why));
    QVERIFY(why.startsWith("Only secure (https) addresses are used"));
    // A quick answer shows that no lookup or connection was waited for.
    QVERIFY(clock.elapsed() < 2000);
    QList<CatalogueEntry> entries;
    // Loading the catalogue has to refuse the same addresses as installing from it.
    QVERIFY(!CatalogueSource::remote(QUrl(base)).load(&entries, nullptr, &why));
    QCOMPARE(filesBelow(m_home->path()), QStringList());
}

// Covers a catalogue in a plain folder: a part outside it, a pack without an id, and the fallback
// to the built-in catalogue.
void TestCatalogueInstaller::localFolder()
{
    const QString shop = m_home->filePath("shop");
    const QByteArray a = packBytes("", "Unnamed");
    writeFile(shop + "/parts/a.jvpxf", a);
    // The file really exists one level above the shop, so the refusal comes from where it lies and
    // not from its absence.
    writeFile(m_home->filePath("secret.jvpxf"), a);
    CatalogueEntry outside;
    outside.id = "o";
    // Without size and checksum on purpose: the message must still be about the folder, so the
    // place is checked before the claims.
    outside.parts = {QJsonObject{{"file", "../secret.jvpxf"}}};
    QString why;
    const CatalogueSource source = CatalogueSource::folder(shop);
    QVERIFY(!installCatalogueEntry(outside, source, m_data, nullptr, &why));
    QVERIFY(why.contains("not in the catalogue's folder"));
    CatalogueEntry entry;
    entry.id = "local:pack";
    entry.parts = {part("parts/a.jvpxf", a)};
    QVERIFY2(installCatalogueEntry(entry, source, m_data, nullptr, &why), qPrintable(why));
    const QList<EffectPack> packs = MyEffects::at(m_data + "/effects")->installed();
    QCOMPARE(packs.size(), qsizetype(1));
    QCOMPARE(packs.first().id, QString("local:pack:0")); // a pack without an id gets one
    // A catalog.json in the folder replaces the built-in test catalogue.
    QList<CatalogueEntry> entries;
    bool builtIn = false;
    QVERIFY(source.load(&entries, &builtIn, &why));
    QVERIFY(builtIn);
    // Written between two loads of the same source, which shows that load() looks at the folder
    // anew each time.
    writeFile(shop + "/catalog.json", R"({"entries":[{"id":"only"}]})");
    QVERIFY(source.load(&entries, &builtIn, &why));
    QVERIFY(!builtIn);
    QCOMPARE(entries.size(), qsizetype(1));
}

// Each row spoils one of the two claims and leaves the other right, so the expected message can
// only come from the spoiled one.
void TestCatalogueInstaller::partWithoutValidChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is left out
    QTest::addColumn<QString>("why");
    const QString sum = "no valid SHA-256 checksum";
    const QString size = "no valid size";
    QTest::newRow("numeric checksum") << "sha256" << QJsonValue(12345) << sum;
    QTest::newRow("no checksum") << "sha256" << QJsonValue(QJsonValue::Undefined) << sum;
    QTest::newRow("empty checksum") << "sha256" << QJsonValue("") << sum;
    // A SHA-256 in hex has 64 digits. This row is one short, and the next has the right length but
    // a letter that is not a hex digit.
    QTest::newRow("short checksum") << "sha256" << QJsonValue(QString(63, 'a')) << sum;
    QTest::newRow("checksum not hex") << "sha256" << QJsonValue(QString(64, 'g')) << sum;
    QTest::newRow("checksum in a list") << "sha256" << QJsonValue(QJsonArray{QString(64, 'a')}) << sum;
    // 1e30 fits no 64-bit integer. It must still be reported as too large, not as an invalid size.
    QTest::newRow("huge size") << "size" << QJsonValue(1e30) << "larger than 64 MiB";
    QTest::newRow("no size") << "size" << QJsonValue(QJsonValue::Undefined) << size;
    QTest::newRow("negative size") << "size" << QJsonValue(-1) << size;
    QTest::newRow("fractional size") << "size" << QJsonValue(10.5) << size;
    QTest::newRow("size as text") << "size" << QJsonValue("100") << size;
}

// A part whose checks cannot be made is refused before anything is read,
// from a folder and from a server alike.
void TestCatalogueInstaller::partWithoutValidChecks()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, why);
    const QByteArray a = packBytes("shop:unchecked", "Unchecked");
    const QString shop = m_home->filePath("shop");
    writeFile(shop + "/a.jvpxf", a);
    QJsonObject p = part("a.jvpxf", a);
    // Undefined stands for "no such key", so the key is taken out instead of being given a value.
    if (value.isUndefined())
        p.remove(key);
    else
        p.insert(key, value);
    CatalogueEntry entry;
    entry.id = "unchecked";
    entry.name = "Unchecked";
    entry.parts = {p};
    // The folder source comes first and is always there; the last install of this test relies on
    // sources.first() being it.
    QList<CatalogueSource> sources{CatalogueSource::folder(shop)};
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    // Without a server the test still runs on the folder alone instead of being skipped.
    if (!port.isEmpty() && !m_served.isEmpty()) {
        serve("a.jvpxf", a);
        sources.append(CatalogueSource::remote(QUrl(QString("http://127.0.0.1:%1/%2/").arg(port, m_servedName))));
    }
    for (const CatalogueSource &source : std::as_const(sources)) {
        QString message;
        QVERIFY(!installCatalogueEntry(entry, source, m_data, nullptr, &message));
        QVERIFY2(message.contains(why), qPrintable(message));
        QVERIFY(!isEntryInstalled(entry, m_data));
        QCOMPARE(QDir(m_data + "/effects").entryList(QDir::Files), QStringList());
    }
    // The same part with both checks right installs.
    entry.parts = {part("a.jvpxf", a)};
    QString message;
    // The control: with the same pack and folder accepted, the refusals above can only have come
    // from the spoiled claim.
    QVERIFY2(installCatalogueEntry(entry, sources.first(), m_data, nullptr, &message), qPrintable(message));
}

// Two outcomes are told apart here. A pack id that someone else already holds refuses the install,
// while a file name that is merely taken makes the installer pick the next free name.
void TestCatalogueInstaller::othersFilesKept_data()
{
    QTest::addColumn<QString>("there"); // what lies in the folder first: "user pack", "user file", "other entry", "map"
    QTest::addColumn<QString>("file");  // ... under this name in the data folder
    QTest::addColumn<bool>("installs");
    QTest::addColumn<QStringList>("added"); // the files the install adds
    QTest::newRow("the user's pack of the same id") << "user pack"
                                                    << "effects/mine.jvpxf" << false << QStringList();
    // The user's file holds a pack with another id, so "mine" is still free as an id. Only the
    // name clashes, and the new pack goes to mine-2.jvpxf.
    QTest::newRow("the user's file of the same name")
        << "user file"
        << "effects/mine.jvpxf" << true << QStringList{"effects/mine-2.jvpxf"};
    // The entry "good" has two parts without ids, which get good:0 and good:1 and the files good-0
    // and good-1. The newcomer claims the id good:1.
    QTest::newRow("another entry's pack of the same id") << "other entry"
                                                         << "effects/good-1.jvpxf" << false << QStringList();
    // Maps are named after the entry and the part's index. Of wx-0 and wx-1 the second is taken,
    // so that part goes to wx-1-2.jvpmap.
    QTest::newRow("a map of the same name")
        << "map"
        << "maps/wx-1.jvpmap" << true << QStringList{"maps/wx-0.jvpmap", "maps/wx-1-2.jvpmap"};
}

// An install never replaces a file it did not put there for the same entry.
void TestCatalogueInstaller::othersFilesKept()
{
    QFETCH(QString, there);
    QFETCH(QString, file);
    QFETCH(bool, installs);
    QFETCH(QStringList, added);
    const QString shop = m_home->filePath("shop");
    const CatalogueSource source = CatalogueSource::folder(shop);
    // Stays empty for "other entry", where an earlier install puts the file there instead of
    // writeFile().
    QByteArray before;
    if (there == "user pack") {
        before = packBytes("mine", "My own");
    } else if (there == "user file") {
        EffectPack other;
        other.id = "something-else";
        other.name = "Kept";
        before = other.toBytes();
    } else if (there == "other entry") {
        const QByteArray good = packBytes("", "Good");
        writeFile(shop + "/good.jvpxf", good);
        QString why;
        QVERIFY2(installCatalogueEntry(entryOf("good", {part("good.jvpxf", good), part("good.jvpxf", good)}), source,
                                       m_data, nullptr, &why),
                 qPrintable(why));
    } else {
        before = sealPack({{"format", "jorv-map-pack"}, {"name", "Their map"}});
    }
    if (!before.isEmpty())
        writeFile(m_data + "/" + file, before);
    // Read back from disk in all cases, so that "before" also covers a file the installer wrote.
    // Opening it proves that the file named in the row is really there.
    QFile first(m_data + "/" + file);
    QVERIFY(first.open(QIODevice::ReadOnly));
    before = first.readAll();
    const QStringList filesBefore = filesBelow(m_data);

    CatalogueEntry entry;
    entry.name = "Hostile";
    if (there == "map") {
        entry.id = "wx";
        entry.kind = "map";
        const QByteArray map = sealPack({{"format", "jorv-map-pack"}, {"name", "Weather"}});
        writeFile(shop + "/wx.jvpmap", map);
        // The same map listed twice gives the entry two parts, and with them the indexes 0 and 1.
        entry.parts = {part("wx.jvpmap", map), part("wx.jvpmap", map)};
    } else {
        entry.id = "hostile";
        const QByteArray hostile = packBytes(there == "other entry" ? "good:1" : "mine", "Hostile");
        writeFile(shop + "/h.jvpxf", hostile);
        entry.parts = {part("h.jvpxf", hostile)};
    }
    QString why;
    QCOMPARE(installCatalogueEntry(entry, source, m_data, nullptr, &why), installs);
    if (!installs)
        QVERIFY2(why.contains("already in My effects"), qPrintable(why));
    QFile kept(m_data + "/" + file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Compared byte for byte. As two sealings of one pack differ, even a rewrite with equal
    // contents would be noticed.
    QCOMPARE(kept.readAll(), before);
    // Sorted again after joining, because filesBelow() returns a sorted list.
    QStringList expected = filesBefore + added;
    expected.sort();
    QCOMPARE(filesBelow(m_data), expected);
    QCOMPARE(isEntryInstalled(entry, m_data), installs);
    if (there == "other entry") {
        // The refused entry must not have put its own id on the packs of the entry that was there
        // first.
        for (const EffectPack &p : MyEffects::at(m_data + "/effects")->installed())
            QCOMPARE(p.shopId, QString("good"));
    }
}

// Installing an entry again replaces its own files and nothing else.
void TestCatalogueInstaller::updateReplacesOnlyItsOwnFiles()
{
    const QString shop = m_home->filePath("shop");
    const CatalogueSource source = CatalogueSource::folder(shop);
    const QByteArray a = packBytes("shop:a", "A");
    const QByteArray b = packBytes("shop:b", "B");
    writeFile(shop + "/a.jvpxf", a);
    writeFile(shop + "/b.jvpxf", b);
    const QByteArray map = sealPack({{"format", "jorv-map-pack"}, {"name", "Weather"}});
    writeFile(shop + "/m.jvpmap", map);
    const CatalogueEntry packs = entryOf("two", {part("a.jvpxf", a), part("b.jvpxf", b)});
    const CatalogueEntry maps = entryOf("wx", {part("m.jvpmap", map), part("m.jvpmap", map)}, "map");
    QString why;
    // Round 0 installs and round 1 installs again. The same four names after both show that an
    // entry's own files are replaced and not given a -2 copy, as a stranger's file would cause.
    for (int round = 0; round < 2; ++round) {
        QVERIFY2(installCatalogueEntry(packs, source, m_data, nullptr, &why), qPrintable(why));
        QVERIFY2(installCatalogueEntry(maps, source, m_data, nullptr, &why), qPrintable(why));
        QCOMPARE(filesBelow(m_data),
                 (QStringList{"effects/shop-a.jvpxf", "effects/shop-b.jvpxf", "maps/wx-0.jvpmap", "maps/wx-1.jvpmap"}));
    }
    for (const EffectPack &p : MyEffects::at(m_data + "/effects")->installed())
        QCOMPARE(p.shopId, QString("two"));
    QVERIFY(isEntryInstalled(maps, m_data));
}

void TestCatalogueInstaller::slowPartsStop_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("one deadline for the whole install") << false;
    QTest::newRow("cancelled") << true;
}

// Four parts that each take more than a second to arrive: the install ends
// at its one deadline, or at once when cancelled, and leaves nothing.
void TestCatalogueInstaller::slowPartsStop()
{
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    if (port.isEmpty() || m_served.isEmpty())
        QSKIP("No local web server (scripts/test starts it).");
    QFETCH(bool, cancel);
    CatalogueEntry entry;
    entry.id = "slow";
    entry.name = "Slow";
    for (int i = 0; i < 4; ++i) {
        // Text that does not deflate, so each part is about 8 KB on the wire.
        QByteArray noise(8000, Qt::Uninitialized);
        for (char &c : noise)
            c = char(QRandomGenerator::global()->generate());
        // The random bytes become base64 so that they can be a name: 8000 bytes make 10668
        // characters of 6 bits each, which compression can bring back to about 8000 bytes but
        // hardly below.
        const QByteArray bytes = packBytes(QString("slow:%1").arg(i), QString::fromLatin1(noise.toBase64()));
        // Guards the test's own premise: if the packs shrank, they would arrive quickly and the
        // times below would mean nothing.
        QVERIFY(bytes.size() > 7000);
        entry.parts.append(part(serve(QString("p%1.jvpxf").arg(i), bytes), bytes));
    }
    const CatalogueSource source =
        CatalogueSource::remote(QUrl(QString("http://127.0.0.1:%1/trickle/%2/").arg(port, m_servedName)));
    QElapsedTimer clock;
    clock.start();
    InstallBounds bounds;
    // When cancelling, the full normal limit stays in force, so only the cancellation can end the
    // install early.
    bounds.timeoutMs = cancel ? kInstallTimeoutMs : 2000;
    // Asked by the installer while it works, and true from 700 ms on. It refers to the clock on
    // this function's stack, which outlives the call.
    if (cancel)
        bounds.cancelled = [&clock] { return clock.elapsed() > 700; };
    QString why;
    QVERIFY(!installCatalogueEntry(entry, source, m_data, nullptr, &why, bounds));
    const qint64 took = clock.elapsed();
    if (cancel) {
        QVERIFY2(why.contains("cancelled"), qPrintable(why));
        // Leaves 600 ms after the cancellation for the installer to notice it, less than the rest
        // of a single trickled part and the ones after it would need.
        QVERIFY2(took < 1300, qPrintable(QString::number(took)));
    } else {
        QVERIFY2(why.contains("did not finish within 2 seconds"), qPrintable(why));
        // The upper bound separates one shared limit from a limit per part: parts of just over a
        // second each would stay under 2 seconds singly, but take over 4 seconds together. The
        // lower bound leaves 100 ms for timer inaccuracy.
        QVERIFY2(took >= 1900 && took < 3000, qPrintable(QString::number(took)));
    }
    QCOMPARE(filesBelow(m_home->path()), QStringList());
    QCOMPARE(QDir(m_data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"effects"});
}

// Installs the maps and two chosen entries of the built-in catalogue, then looks for the settings
// that set those two apart.
void TestCatalogueInstaller::builtInEntries()
{
    const QList<CatalogueEntry> entries = builtInTestCatalogue();
    // This folder does not exist, so the chosen entries must install without reading any part from
    // it.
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
        // The |= collects over all packs, since one entry may bring several and only one of them
        // needs to match.
        graphic4 |= p.shopId == "jorv-desk9" && p.graphic == 4 && p.effectiveKind() == "broadcast";
        look23 |= p.shopId == "jorv-saltory-2" && p.motionCategory == 2 && p.motionVariant == 3
                  && p.effectiveKind() == "motion";
    }
    QVERIFY(graphic4);
    QVERIFY(look23);
    QVERIFY(!QDir(m_data + "/maps").entryList({"*.jvpmap"}).isEmpty());
}

// This test takes about 20 seconds by design, as it waits for the limit on loading a catalogue to
// run out.
void TestCatalogueInstaller::silentServerEndsAtTheDeadline()
{
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    if (port.isEmpty() || m_served.isEmpty())
        QSKIP("No local web server (scripts/test starts it).");
    // The catalogue is valid, so the first load can fail only through the server's silence. The
    // last load reads the same file without the silent mode to prove it.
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

// Starts a QCoreApplication, so no display is needed. The .moc file included below is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCatalogueInstaller)
#include "tst_catalogueinstaller.moc"
