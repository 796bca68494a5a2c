/*
 * Tests the path of an effect pack: a JSON object is sealed into bytes, opened again, listed from
 * the editor's and the studio's folders, imported, and turned into a colour key and a grade.
 * init() gives the tests a fresh folder tree and context, and writePack() fills those folders with
 * sealed files. Refusals are checked by their exact message as well as by the return value. One
 * test passes packs between the editor's own class and the studio's reader, so a change to the
 * format on one side shows up here.
 */
#include "editor/library/effectpack.h"
#include "studio/app/effectpacks.h"
#include "studio/app/sealedpack.h"
#include "studio/engine/colorkey.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

// Effect packs carry their format; `raw` seals the object as it is.
QString writePack(const QString &path, QJsonObject root, bool raw = false)
{
    // Without this entry readPack() refuses the file and the folder listing skips it. Tests that
    // need a pack with a wrong or missing format pass raw as true.
    if (!raw)
        root.insert("format", "jorv-effect-pack");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(SealedPack::seal(root));
    // The file is closed when f goes out of scope, so the pack is complete on disk before the
    // caller uses the returned path.
    return path;
}

// Stands in for the compositor's key record.
struct FakeKey
{
    bool enabled = false;
    QColor color{0, 177, 64};
    int tolerance = 40;
    int softness = 40;
    int spill = 100;
    // No pack in these tests sets a crop. The odd value 7 therefore shows whether effectPackKey()
    // carries over fields that it does not handle.
    int cropLeft = 7;
};

} // namespace

class TestEffectPacks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sealRoundTrip();
    void openRefusals_data();
    void openRefusals();
    void listsBothFoldersWithoutDuplicates();
    void importPack();
    void importRefusals();
    void keyAndGrade();
    void onlyEffectPacksAreRead_data();
    void onlyEffectPacksAreRead();
    void editorParameterObjects();
    void sameIdListedOnce();
    void eachSideOpensTheOthers();
    void mapsFolders();

private:
    // Both members are replaced by init(), so packs written by one test are not counted by the
    // next.
    std::unique_ptr<testsupport::TempDataDir> m_dir;
    std::unique_ptr<StudioContext> m_context;
};

// Qt Test calls this before each test function and again for each data row, so every row of a
// table starts with folders of its own.
void TestEffectPacks::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
    qputenv("JORV_EDITOR_EFFECTS", QFile::encodeName(m_dir->filePath("editor-effects")));
    m_context = std::make_unique<StudioContext>();
    m_context->setEffectPacksFolder(m_dir->filePath("studio/effects"));
}

void TestEffectPacks::sealRoundTrip()
{
    const QJsonObject root{{"name", "Zoom test"}, {"fx", QJsonObject{{"contrast", 10}}}};
    const QByteArray a = SealedPack::seal(root);
    const QByteArray b = SealedPack::seal(root);
    QVERIFY(a.startsWith("JVPXF"));
    // Sealing the same object twice must give different bytes. Comparing file contents is
    // therefore no way to tell whether two packs hold the same thing.
    QVERIFY(a != b);
    QVERIFY(!a.contains("Zoom test"));
    QVERIFY(!a.contains("\"fx\""));
    QString error;
    // The object has no format entry and still opens. That entry is checked later, in
    // EffectPacks::readPack(), and not when the seal is opened.
    QCOMPARE(openSealedPack(a, &error), root);
    QVERIFY(error.isEmpty());
}

void TestEffectPacks::openRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = SealedPack::seal(QJsonObject{{"name", "x"}});
    QByteArray tampered = good;
    // XOR with 1 flips the lowest bit, so the byte is sure to change whatever its value was, for
    // example 0x40 to 0x41.
    tampered[tampered.size() - 1] = char(tampered[tampered.size() - 1] ^ 1);
    QByteArray newer = good;
    // Index 5 is the first byte after the five-letter tag JVPXF at 0 to 4. The rest of the pack no
    // longer matches its seal either, yet the "newer" message is expected, so this byte has to be
    // judged before the check for damage.
    newer[5] = 2;
    // The right tag with nothing behind it is refused as a foreign file, not as a damaged one.
    QTest::newRow("short") << QByteArray("JVPXF") << "This is not an JORV effect pack.";
    QTest::newRow("other tag") << QByteArray(100, 'a') << "This is not an JORV effect pack.";
    QTest::newRow("newer") << newer << "This effect pack was made by a newer JORV Editor; update the editor to open it.";
    QTest::newRow("tampered") << tampered << "The effect pack was changed or damaged after it was saved, so it is not opened.";
}

void TestEffectPacks::openRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QString error;
    // Failure is reported as an empty object together with a text in error.
    QVERIFY(openSealedPack(bytes, &error).isEmpty());
    QCOMPARE(error, message);
}

void TestEffectPacks::listsBothFoldersWithoutDuplicates()
{
    const QString editor = m_dir->filePath("editor-effects");
    writePack(editor + "/b.jvpxf", {{"name", "Bee"}, {"audio", true}});
    writePack(editor + "/A.jvpxf", {{"author", "Ann"}, {"transition", QJsonObject()}, {"lutName", "Warm"}});
    QFile::copy(editor + "/b.jvpxf", m_dir->filePath("studio/effects/copy-of-b.jvpxf"));
    writePack(m_dir->filePath("studio/effects/own.jvpxf"), {{"name", "Own"}});
    QFile junk(editor + "/c.jvpxf");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // A file that is not a sealed pack must be left out of the list without stopping the files
    // after it.
    junk.write("nonsense");
    junk.close();
    const QList<EffectPacks::Pack> packs = studioEffectPacks(*m_context);
    // A, b and own remain: the junk file is dropped and a copy of b must not add a fourth entry.
    // The editor's folder comes first, then the studio's.
    QCOMPARE(packs.size(), 3);
    // A.jvpxf has no name entry, so the listing supplies this general one. Its transition object
    // is empty, yet its presence alone sets the transition flag.
    QCOMPARE(packs[0].name, QString("Effect pack"));
    QCOMPARE(packs[0].author, QString("Ann"));
    QVERIFY(packs[0].transition);
    QCOMPARE(packs[0].lutName, QString("Warm"));
    QCOMPARE(packs[1].name, QString("Bee"));
    QVERIFY(packs[1].audio);
    QCOMPARE(packs[2].name, QString("Own"));
}

void TestEffectPacks::importPack()
{
    const QString source = writePack(m_dir->filePath("downloads/Sunset.jvpxf"), {{"name", "Sunset"}});
    QString name, error;
    QVERIFY2(importEffectPack(*m_context, source, &name, &error), qPrintable(error));
    QCOMPARE(name, QString("Sunset"));
    // The copy keeps the file name of the source.
    const QString kept = m_dir->filePath("studio/effects/Sunset.jvpxf");
    QVERIFY(QFile::exists(kept));
    // Importing a file that already lies in the studio's folder counts as success and must not
    // create a second file, so the list still has one entry.
    QVERIFY(importEffectPack(*m_context, kept, &name, &error)); // already the copy
    QCOMPARE(studioEffectPacks(*m_context).size(), 1);
}

void TestEffectPacks::importRefusals()
{
    QString name, error;
    QVERIFY(!importEffectPack(*m_context, m_dir->filePath("missing.jvpxf"), &name, &error));
    QCOMPARE(error, QString("The file could not be read."));
    QFile bad(m_dir->filePath("bad.jvpxf"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(200, 'x'));
    bad.close();
    QVERIFY(!importEffectPack(*m_context, bad.fileName(), &name, &error));
    QCOMPARE(error, QString("This is not an JORV effect pack."));
    // The studio's folder cannot be made: a file stands where it should be.
    const QString blocked = m_dir->filePath("blocked");
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_context->setEffectPacksFolder(blocked + "/effects");
    // This pack is valid, so the refusal below can come only from storing it and not from reading
    // it.
    const QString source = writePack(m_dir->filePath("ok.jvpxf"), {{"name", "Ok"}});
    QVERIFY(!importEffectPack(*m_context, source, &name, &error));
    QCOMPARE(error, QString("The effect pack could not be kept in the studio."));
}

void TestEffectPacks::keyAndGrade()
{
    EffectPacks::Pack plain;
    QVERIFY(!effectPackHasKey(plain));
    QVERIFY(!effectPackHasGrade(plain));
    EffectPacks::Pack badKey;
    // A key entry that is not a readable colour counts as no key at all.
    badKey.fx = {{"key", "not-a-colour"}};
    QVERIFY(!effectPackHasKey(badKey));

    EffectPacks::Pack pack;
    // The values probe the limits: tolerance 250 is cut to 100 and hue 400 to 180, while spill 30
    // and contrast 20 pass unchanged. Softness is left out on purpose.
    pack.fx = {{"key", "#0000ff"}, {"keyTolerance", 250}, {"keySpill", 30},
               {"contrast", 20}, {"hue", 400}, {"gainG", 1.5}};
    QVERIFY(effectPackHasKey(pack));
    QVERIFY(effectPackHasGrade(pack));
    // The function takes a key record and returns the same type with the pack's values filled in.
    // It works on this local struct and on ColorKey alike, so it depends on the member names and
    // not on one class.
    const FakeKey key = effectPackKey(pack, FakeKey());
    QVERIFY(key.enabled);
    QCOMPARE(key.color, QColor(0, 0, 255));
    QCOMPARE(key.tolerance, 100);
    QCOMPARE(key.softness, 40);
    QCOMPARE(key.spill, 30);
    QCOMPARE(key.cropLeft, 7);

    // The compositor's own record, through its text form as the window uses it.
    const ColorKey real = effectPackKey(pack, ColorKey::fromString(QString()));
    // After the colour come tolerance 100, softness 40 and spill 30, the same results as with
    // FakeKey.
    QCOMPARE(ColorKey::toString(real), QString("key:#0000ff:100:40:30:0:0:0:0:0:0"));

    SceneEffects before;
    before.brightness = 5;
    const SceneEffects after = effectPackGrade(pack, before);
    // Brightness is not in the pack, so the scene's own value 5 survives. A grade changes only
    // what the pack names.
    QCOMPARE(after.brightness, 5);
    QCOMPARE(after.contrast, 20);
    QCOMPARE(after.hue, 180);
    // gainG lands at index 1 and the neighbouring channel keeps 1.0.
    QCOMPARE(after.gain[1], 1.5);
    QCOMPARE(after.gain[0], 1.0);
}

void TestEffectPacks::onlyEffectPacksAreRead_data()
{
    QTest::addColumn<QJsonObject>("root");
    QTest::addColumn<bool>("read");
    QTest::newRow("effect pack") << QJsonObject{{"format", "jorv-effect-pack"}} << true;
    QTest::newRow("empty") << QJsonObject() << false;
    QTest::newRow("no format") << QJsonObject{{"name", "x"}} << false;
    QTest::newRow("map") << QJsonObject{{"format", "jorv-map-pack"}} << false;
    QTest::newRow("text design") << QJsonObject{{"format", "jorv-text-design"}} << false;
}

void TestEffectPacks::onlyEffectPacksAreRead()
{
    QFETCH(QJsonObject, root);
    QFETCH(bool, read);
    EffectPacks::Pack pack;
    QString why;
    // The same object is tested twice: here directly through readPack(), which has to give a
    // reason, and below through the folder listing, which just leaves the file out.
    QCOMPARE(EffectPacks::readPack(SealedPack::seal(root), "p.jvpxf", &pack, &why), read);
    QCOMPARE(why, read ? QString() : QString("This is not an JORV effect pack."));
    // Raw is needed here: otherwise writePack() would add the right format and each row would be
    // read.
    writePack(m_dir->filePath("editor-effects/p.jvpxf"), root, true);
    QCOMPARE(studioEffectPacks(*m_context).size(), read ? 1 : 0);
}

void TestEffectPacks::editorParameterObjects()
{
    // The editor writes parameters as objects with their base value in "v".
    EffectPacks::Pack pack;
    pack.fx = {{"key", "#00ff00"},
               {"keyTolerance", QJsonObject{{"v", 55}}},
               {"keySoftness", QJsonObject{{"v", -3}}},
               {"contrast", QJsonObject{{"v", 30}}},
               {"saturation", QJsonObject{{"v", "x"}}},
               {"liftR", QJsonObject{{"v", 0.25}}}};
    // The starting amounts 1, 2 and 3 differ from every expected result. Spill ending at 100 and
    // not 3 shows that a missing key amount is not taken from the earlier key, unlike a missing
    // grade value, which is kept from the scene.
    const FakeKey key = effectPackKey(pack, FakeKey{true, QColor(1, 2, 3), 1, 2, 3, 0});
    QCOMPARE(key.tolerance, 55);
    QCOMPARE(key.softness, 0);
    QCOMPARE(key.spill, 100); // absent: the key's standard amount
    SceneEffects before;
    before.saturation = 12;
    const SceneEffects after = effectPackGrade(pack, before);
    QCOMPARE(after.contrast, 30);
    QCOMPARE(after.saturation, 12);
    QCOMPARE(after.lift[0], 0.25);
}

void TestEffectPacks::sameIdListedOnce()
{
    // Sealed twice, so the bytes differ; the id is the same.
    writePack(m_dir->filePath("editor-effects/a.jvpxf"), {{"id", "jorv:zoom"}, {"name", "Zoom"}});
    writePack(m_dir->filePath("studio/effects/a-copy.jvpxf"), {{"id", "jorv:zoom"}, {"name", "Zoom"}});
    writePack(m_dir->filePath("studio/effects/b.jvpxf"), {{"id", "jorv:fade"}, {"name", "Fade"}});
    const QList<EffectPacks::Pack> packs = studioEffectPacks(*m_context);
    // Three files give two packs. The editor's folder is read first, so zoom is listed from there
    // and the studio's copy is dropped.
    QCOMPARE(packs.size(), 2);
    QCOMPARE(packs[0].id, QString("jorv:zoom"));
    QCOMPARE(packs[1].id, QString("jorv:fade"));
}

void TestEffectPacks::eachSideOpensTheOthers()
{
    // The studio's seal, read by the editor.
    const QByteArray studio = SealedPack::seal({{"format", "jorv-effect-pack"},
                                                {"id", "studio:1"},
                                                {"name", "From the studio"},
                                                {"fx", QJsonObject{{"contrast", QJsonObject{{"v", 25}}}}}});
    editor::EffectPack opened;
    QString why;
    QVERIFY2(editor::EffectPack::fromBytes(studio, &opened, &why), qPrintable(why));
    QCOMPARE(opened.name, QString("From the studio"));
    QCOMPARE(opened.anim.params[editor::Contrast].value, 25.0);
    // The editor's pack, read by the studio: its grade and key.
    editor::EffectPack pack;
    pack.id = "editor:1";
    pack.name = "From the editor";
    pack.video = true;
    pack.anim.params[editor::Saturation].value = -40;
    pack.anim.params[editor::KeySoftness].value = 70;
    // The key has its own switch in the editor's pack, next to the colour; the studio must then
    // report an enabled key.
    pack.anim.keyOn = true;
    pack.anim.keyColor = QColor(0, 0, 255);
    EffectPacks::Pack read;
    QVERIFY2(EffectPacks::readPack(pack.toBytes(), "e.jvpxf", &read, &why), qPrintable(why));
    QCOMPARE(read.id, QString("editor:1"));
    QCOMPARE(effectPackGrade(read, SceneEffects()).saturation, -40);
    const FakeKey key = effectPackKey(read, FakeKey());
    QVERIFY(key.enabled);
    QCOMPARE(key.color, QColor(0, 0, 255));
    QCOMPARE(key.softness, 70);
    // Tolerance was not set on the editor's pack, so the standard 40 is expected.
    QCOMPARE(key.tolerance, 40);
}

void TestEffectPacks::mapsFolders()
{
    qputenv("JORV_EDITOR_MAPS", "/somewhere/maps");
    // The variable takes the place of the editor's usual folders, leaving two entries instead of
    // three. The studio's entry is the sibling "maps" of the effects folder given in init().
    QCOMPARE(editorMapsFolders(*m_context), QStringList({"/somewhere/maps", m_dir->filePath("studio/maps")}));
    qunsetenv("JORV_EDITOR_MAPS");
    const QStringList folders = editorMapsFolders(*m_context);
    QCOMPARE(folders.size(), 3);
    QVERIFY(folders[0].endsWith("Quennic/JORV Editor/maps"));
    QCOMPARE(folders[1], QCoreApplication::applicationDirPath() + "/data/maps");
}

// The guiless main creates a QCoreApplication, which applicationDirPath() needs. QColor is a plain
// value and works without a GUI application.
QTEST_GUILESS_MAIN(TestEffectPacks)
#include "tst_studioeffectpacks.moc"
