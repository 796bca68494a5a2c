/*
 * Checks effect packs from their sealed bytes up to the clip they are applied to. Small helpers
 * build a sample pack, a two-clip project and raw pack text; the tests seal these, read them back,
 * store them in a temporary My effects folder or apply them to a clip. Raw text is sealed directly
 * where a pack has to break a limit or hold odd values. Sealing the same pack twice gives
 * different bytes, so equal bytes mean a copy, and changed bytes mean a fresh sealing. Each test
 * starts with a new folder, and the My effects list is always that of its "effects" subfolder.
 */
#include "common/effectpackcontainer.h"
#include "editor/library/myeffects.h"
#include "editor/library/effectpack.h"
#include "editor/library/libraryfiles.h"
#include "editor/model/project.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

// Gives empty bytes for a file that cannot be opened, so a missing file simply fails the
// comparison it is used in.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A picture pack of 100 frames whose keys sit on its first and last frame, 0 and 99. The tests
// that fit keys to a clip count on both numbers.
EffectPack lookPack()
{
    EffectPack p;
    p.id = QStringLiteral("my:warm");
    p.name = QStringLiteral("Warm move");
    p.length = 100;
    p.video = true;
    p.anim.params[Opacity].keys = {{0, 0}, {99, 100}};
    p.anim.params[Temperature].value = 30;
    return p;
}

// The two numbers are indexes into project.clips, neither clip ids nor tracks.
struct Timeline
{
    Project project;
    int picture = 0;
    int sound = 0;
};

Timeline timeline()
{
    Timeline t;
    // Clears whatever tracks a new project brings, so the two added next are the only ones.
    t.project.tracks = {};
    const int v = t.project.addTrack(0);
    const int a = t.project.addTrack(1);
    Clip c;
    c.id = 1;
    c.track = v;
    c.length = 50;
    // With 50 frames from in point 10, the clip uses source frames 10 to 59. Keys on a clip are
    // counted in these frames.
    c.in = 10;
    Clip s = c;
    s.id = 2;
    s.track = a;
    t.project.clips = {c, s};
    t.picture = 0;
    t.sound = 1;
    return t;
}

// The compact text of an effect pack whose "fx" is the given text.
QByteArray packText(const QByteArray &fx, const QByteArray &extra = QByteArray())
{
    // "extra" is pasted in right after the closing brace of "fx", so it has to begin with its own
    // comma.
    return "{\"format\":\"jorv-effect-pack\",\"id\":\"shop:big\",\"name\":\"Big\",\"video\":true,\"fx\":{" + fx + "}"
        + extra + "}";
}

// A setting with n keys, one per frame.
QByteArray keyedSetting(const char *name, int n)
{
    // Frames are written as strings. For "scale" and 2 keys the result is
    // "scale":{"v":50,"k":[["0",50,"linear"],["1",50,"linear"]]}.
    QByteArray out = QByteArray("\"") + name + "\":{\"v\":50,\"k\":[";
    for (int i = 0; i < n; ++i)
        out += (i ? ",[\"" : "[\"") + QByteArray::number(i) + "\",50,\"linear\"]";
    return out + "]}";
}

} // namespace

class TestEffectPack : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void builtIns();
    void bytesRoundTrip();
    void refusedBytes_data();
    void refusedBytes();
    void packsWithinTheCaps_data();
    void packsWithinTheCaps();
    void smallBombRefusedQuickly();
    void listKeepsSummaries();
    void safeNames_data();
    void safeNames();
    void writeSealsOnceAndKeepsACopy();
    void installedFollowsTheFolder();
    void removeOnlyWhatIsListed();
    void sameNameOtherId();
    void applyToFitsKeys();
    void applyRefusals();
    void lookNeverReplacesTheUsers();
    void makeFromClip();
    void makeFromClipKeepsTheGenerator_data();
    void makeFromClipKeepsTheGenerator();
    void presetPacksOnDisk();

private:
    // Asks for the list anew at each use. Tests compare revision() across such calls, so they
    // count on the number carrying over for the same folder.
    std::shared_ptr<MyEffects> mine() const { return MyEffects::at(m_dir->filePath("effects")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEffectPack::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // writeBytes() does not create folders, so this one has to exist before a test puts packs into
    // it.
    QDir().mkpath(m_dir->filePath("effects"));
}

// Nothing to do here: the next init() replaces m_dir, which deletes the old folder.
void TestEffectPack::cleanup()
{
}

// Pins down the built-in set as 35 packs, 10 + 10 + 10 + 5 by kind, with no name or id used twice.
void TestEffectPack::builtIns()
{
    const QList<EffectPack> &packs = EffectPack::listBuiltIn();
    QCOMPARE(packs.size(), 35);
    QHash<QString, int> kinds;
    QSet<QString> names, ids;
    for (const EffectPack &p : packs) {
        ++kinds[p.kind];
        QVERIFY(!p.name.isEmpty());
        names.insert(p.name);
        ids.insert(p.id);
        QVERIFY(p.id.startsWith("jorv:"));
        QVERIFY(p.video);
        QCOMPARE(p.effectiveKind(), p.kind);
        // My effects is empty at this point, so find() must look among the built-ins as well.
        QCOMPARE(mine()->find(p.id)->name, p.name);
    }
    QCOMPARE(kinds, (QHash<QString, int>{{"particles", 10}, {"overlay", 10}, {"vfx", 10}, {"camera", 5}}));
    // The sets drop duplicates, so 35 entries in each prove that names and ids are unique.
    QCOMPARE(names.size(), 35);
    QCOMPARE(ids.size(), 35);
    for (const EffectPack &p : packs) {
        if (p.kind == "vfx")
            QCOMPARE(p.anim.tools.size(), qsizetype(1));
    }
    // The order is fixed, and built-ins are never removed.
    QCOMPARE(makeJorvPresets().first().id, packs.first().id);
    // Removing a built-in has to be harmless: the list still has 35 packs afterwards.
    mine()->remove(packs.first().id);
    QCOMPARE(EffectPack::listBuiltIn().size(), 35);
    QVERIFY(!mine()->find("jorv:none"));
}

void TestEffectPack::bytesRoundTrip()
{
    EffectPack p = lookPack();
    p.author = "Ann";
    p.date = QDate(2026, 3, 4);
    p.audio = true;
    p.anim.params[Volume].value = -6;
    p.hasTransition = true;
    p.transition.kind = "dissolve";
    p.transition.length = 12;
    p.lutName = "warm.cube";
    p.lutData = "LUT_3D_SIZE 2\n";
    p.shopId = "jorv-corvale";
    const QByteArray bytes = p.toBytes();
    // The same pack sealed twice gives different bytes. The comparison after reading back
    // therefore goes field by field.
    QVERIFY(bytes != p.toBytes());
    EffectPack back;
    QString why;
    QVERIFY2(EffectPack::fromBytes(bytes, &back, &why), qPrintable(why));
    QCOMPARE(back.id, p.id);
    QCOMPARE(back.name, p.name);
    QCOMPARE(back.author, p.author);
    QCOMPARE(back.date, p.date);
    QCOMPARE(back.length, p.length);
    QVERIFY(back.video && back.audio);
    QVERIFY(back.anim == p.anim);
    QVERIFY(back.hasTransition);
    QCOMPARE(back.transition, p.transition);
    QCOMPARE(back.lutData, p.lutData);
    QCOMPARE(back.shopId, p.shopId);
    // What the studio reads: a booleans-and-fx document of the right format.
    QJsonObject root;
    // Opens the container without EffectPack, to check the JSON itself and not just that writer
    // and reader agree with each other.
    QVERIFY(openPackOfFormat(bytes, PackContainer::kEffectPackFormat, &root));
    QCOMPARE(root.value("video"), QJsonValue(true));
    QCOMPARE(root.value("fx").toObject().value("temperature").toObject().value("v").toDouble(), 30.0);
}

void TestEffectPack::refusedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notPack = "This is not an JORV effect pack.";
    QByteArray changed = lookPack().toBytes();
    // Flips a single bit near the end, the smallest damage there can be; the pack must be refused
    // as changed.
    changed[changed.size() - 2] = char(changed[changed.size() - 2] ^ 4);
    QByteArray newer = lookPack().toBytes();
    // The reader takes a 2 at this place for a newer editor's pack. The row expects that message
    // and not the one about damage, although these bytes were altered after sealing too.
    newer[5] = 2;
    QTest::newRow("junk") << QByteArray("hello") << notPack;
    // Properly sealed, but with no format inside. This row and the two after it show that an
    // intact container is not enough: the format must be the one for effect packs.
    QTest::newRow("empty object") << sealPack(QJsonObject()) << notPack;
    QTest::newRow("map") << sealPack({{"format", "jorv-map-pack"}}) << notPack;
    QTest::newRow("design") << sealPack({{"format", "jorv-text-design"}}) << notPack;
    QTest::newRow("changed") << changed
                             << "The effect pack was changed or damaged after it was saved, so it is not opened.";
    QTest::newRow("newer") << newer << "This effect pack was made by a newer JORV Editor; update the editor to open it.";
}

void TestEffectPack::refusedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    EffectPack p;
    QString why;
    QVERIFY(!EffectPack::fromBytes(bytes, &p, &why));
    QCOMPARE(why, message);
}

void TestEffectPack::safeNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "warm-1.2_x" << "warm-1.2_x";
    QTest::newRow("colon") << "jorv:snow" << "jorv-snow";
    // The slashes are dropped, which leaves "....etcpasswd"; then the leading dots go. What
    // remains can neither climb out of a folder nor be hidden.
    QTest::newRow("parent") << "../../etc/passwd" << "etcpasswd";
    QTest::newRow("leading dots") << "...hidden" << "hidden";
    QTest::newRow("backslash") << "a\\b" << "ab";
    QTest::newRow("spaces and letters") << "Grüne Wiese" << "GrneWiese";
    // Nothing usable remains, so the plain name is empty. hashedFileName() has to give such ids
    // names that differ.
    QTest::newRow("nothing left") << "///" << "";
    QTest::newRow("long") << QString(300, 'a') << QString(100, 'a');
}

void TestEffectPack::safeNames()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QCOMPARE(safeFileName(id), name);
    const QString hashed = hashedFileName(id);
    QVERIFY(hashed.size() <= 100);
    QVERIFY(!hashed.startsWith('.'));
    QVERIFY(!hashed.contains('/'));
    // Telling for the long row: 300 and 301 letters are both cut to the same 100 by
    // safeFileName(), yet their hashed names must differ.
    QVERIFY(hashed != hashedFileName(id + "x"));
}

void TestEffectPack::writeSealsOnceAndKeepsACopy()
{
    const QString path = m_dir->filePath("Warm.jvpxf");
    QString why;
    QVERIFY2(lookPack().write(path, mine().get(), &why), qPrintable(why));
    const QString kept = m_dir->filePath("effects/my-warm.jvpxf");
    QVERIFY(QFile::exists(kept));
    // Equal bytes prove that the pack was sealed once and then copied, since a second sealing
    // would have come out different.
    QCOMPARE(readAll(kept), readAll(path));
    QCOMPARE(mine()->installed().size(), qsizetype(1));
    QCOMPARE(mine()->installed().first().file, kept);
    QCOMPARE(mine()->find("my:warm")->name, QString("Warm move"));
    // write() does not create missing folders and reports the failure in "why".
    QVERIFY(!lookPack().write(m_dir->filePath("no/such/folder/x.jvpxf"), mine().get(), &why));
    QVERIFY(why.startsWith("The file could not be written: "));
}

void TestEffectPack::installedFollowsTheFolder()
{
    const QString folder = m_dir->filePath("effects");
    QVERIFY(mine()->installed().isEmpty());
    const int before = mine()->revision();
    EffectPack a = lookPack();
    writeBytes(folder + "/a.JVPXF", a.toBytes()); // any case of the extension
    writeBytes(folder + "/junk.jvpxf", "junk");
    // A valid pack under the wrong extension: the list goes by the file name here, while
    // junk.jvpxf is left out for its contents.
    writeBytes(folder + "/note.txt", a.toBytes());
    QCOMPARE(mine()->installed().size(), qsizetype(1));
    // The number goes up when the folder's contents change and stays put when they do not, so a
    // view can tell whether to refresh.
    QVERIFY(mine()->revision() > before);
    const int seen = mine()->revision();
    QCOMPARE(mine()->installed().size(), qsizetype(1));
    QCOMPARE(mine()->revision(), seen); // unchanged folder, same list
    EffectPack b = lookPack();
    b.id = "my:cold";
    // In plain byte order a capital B would come before the small a. The order checked below
    // therefore fails if case is not ignored.
    writeBytes(folder + "/B.jvpxf", b.toBytes());
    QCOMPARE(mine()->installed().size(), qsizetype(2));
    // Name order with case ignored, as the studio lists the same folder.
    QCOMPARE(mine()->installed().at(0).id, a.id);
    QCOMPARE(mine()->installed().at(1).id, b.id);
    // An empty folder name gives an empty list.
    QVERIFY(MyEffects::at(QString())->installed().isEmpty());
}

void TestEffectPack::removeOnlyWhatIsListed()
{
    const QString folder = m_dir->filePath("effects");
    // Sits exactly where "../victim" would lead if a path were built from the id below the effects
    // folder.
    writeBytes(m_dir->filePath("victim.jvpxf"), "keep me");
    EffectPack hostile = lookPack();
    hostile.id = "../victim";
    writeBytes(folder + "/hostile.jvpxf", hostile.toBytes());
    // Removal goes through the list: it finds the pack with this id and deletes the file it was
    // read from, hostile.jvpxf, whatever path the id spells.
    mine()->remove("../victim");
    QVERIFY(QFile::exists(m_dir->filePath("victim.jvpxf")));
    QVERIFY(!QFile::exists(folder + "/hostile.jvpxf")); // the listed file itself
    // An empty or unknown id removes nothing.
    mine()->remove("");
    mine()->remove("my:none");
    QVERIFY(lookPack().write(m_dir->filePath("w.jvpxf"), mine().get(), nullptr));
    mine()->remove("my:warm");
    QVERIFY(mine()->installed().isEmpty());
    // Only the copy in My effects goes; the file the user saved elsewhere stays.
    QVERIFY(QFile::exists(m_dir->filePath("w.jvpxf")));
}

// "a:b" and "a-b" both turn into the file name a-b. The first to be written gets it, and the
// second must get another name so that neither pack overwrites the other.
void TestEffectPack::sameNameOtherId()
{
    const QString folder = m_dir->filePath("effects");
    EffectPack a = lookPack();
    a.id = "a:b";
    EffectPack b = lookPack();
    b.id = "a-b";
    QVERIFY(a.write(m_dir->filePath("a.jvpxf"), mine().get(), nullptr));
    QVERIFY(b.write(m_dir->filePath("b.jvpxf"), mine().get(), nullptr));
    // The answer depends on the folder: for an id already stored there it is that pack's own file.
    QCOMPARE(EffectPack::fileNameFor("a:b", folder), QString("a-b.jvpxf"));
    QVERIFY(EffectPack::fileNameFor("a-b", folder) != QString("a-b.jvpxf"));
    QCOMPARE(mine()->installed().size(), qsizetype(2));
    // Writing again lands on the same file.
    QVERIFY(a.write(m_dir->filePath("a.jvpxf"), mine().get(), nullptr));
    QCOMPARE(mine()->installed().size(), qsizetype(2));
}

void TestEffectPack::applyToFitsKeys()
{
    Timeline t = timeline();
    Clip &clip = t.project.clips[t.picture];
    // Set before the pack is applied, to see that a picture pack leaves it alone.
    clip.fx->params[Volume].value = -3;
    QVERIFY(lookPack().applyTo(clip, t.project, m_dir->filePath("looks")));
    // A 100-frame pack on a 50-frame clip at in point 10: squeezed to 10..59.
    QCOMPARE(clip.fx->params[Opacity].keys.first().frame, int64_t(10));
    // Key 99, the last of 100 frames, moves to 49, the last of 50; adding the in point 10 gives
    // 59.
    QCOMPARE(clip.fx->params[Opacity].keys.last().frame, int64_t(59));
    QCOMPARE(clip.fx->params[Temperature].value, 30.0);
    QCOMPARE(clip.fx->params[Volume].value, -3.0); // a picture pack keeps the clip's sound
    EffectPack shortPack = lookPack();
    shortPack.length = 20;
    shortPack.anim.params[Opacity].keys = {{0, 0}, {19, 100}};
    QVERIFY(shortPack.applyTo(clip, t.project, QString()));
    // A pack shorter than the clip is not stretched: key 19 plus the in point 10 gives 29,
    // although the clip runs to 59.
    QCOMPARE(clip.fx->params[Opacity].keys.last().frame, int64_t(29));
    EffectPack sound;
    sound.audio = true;
    sound.anim.params[Volume].value = -12;
    Clip &soundClip = t.project.clips[t.sound];
    QVERIFY(sound.applyTo(soundClip, t.project, QString()));
    QCOMPARE(soundClip.fx->params[Volume].value, -12.0);
}

void TestEffectPack::applyRefusals()
{
    Timeline t = timeline();
    const Clip before = t.project.clips[t.sound];
    // A picture pack finds nothing to change on a sound clip. It must say so and leave the clip as
    // it was, which the next line checks.
    QVERIFY(!lookPack().applyTo(t.project.clips[t.sound], t.project, QString()));
    QVERIFY(t.project.clips[t.sound] == before);
    // With neither video nor audio set there is nothing to apply, so even a picture clip refuses
    // it.
    EffectPack empty;
    QVERIFY(!empty.applyTo(t.project.clips[t.picture], t.project, QString()));
    // A particles pack lands only on a particles clip.
    const EffectPack snow = EffectPack::listBuiltIn().first();
    QVERIFY(!snow.applyTo(t.project.clips[t.picture], t.project, QString()));
    Media m;
    m.generator = "particles";
    // The generator of the clip's media makes it a particles clip. With that changed, the same
    // pack is accepted.
    t.project.clips[t.picture].media = t.project.addMedia(m);
    QVERIFY(snow.applyTo(t.project.clips[t.picture], t.project, QString()));
    QCOMPARE(t.project.clips[t.picture].fx->particles, snow.anim.particles);
    // A graphic pack on a graphic of its kind restyles it and keeps its words.
    EffectPack desk;
    desk.video = true;
    desk.kind = "broadcast";
    desk.anim.overlayColor = QColor(200, 30, 40);
    desk.anim.text = "Name here";
    Media graphic;
    graphic.generator = "broadcast";
    Clip &g = t.project.clips[t.picture];
    g.media = t.project.addMedia(graphic);
    g.fx->text = "Maria Lindqvist";
    g.fx->overlayColor = QColor(10, 200, 10);
    QVERIFY(desk.applyTo(g, t.project, QString()));
    QCOMPARE(g.fx->overlayColor, QColor(200, 30, 40));
    QCOMPARE(g.fx->text, QString("Maria Lindqvist"));
}

void TestEffectPack::lookNeverReplacesTheUsers()
{
    const QString looks = m_dir->filePath("looks");
    QDir().mkpath(looks);
    // The same name as the pack's look, with other contents, so a careless write would be seen.
    writeBytes(looks + "/warm.cube", "the user's own");
    EffectPack p = lookPack();
    // The folder part of the name must be dropped: the look has to land inside "looks", not one
    // level above.
    p.lutName = "../warm.cube";
    p.lutData = "LUT_3D_SIZE 2\n";
    Timeline t = timeline();
    QVERIFY(p.applyTo(t.project.clips[t.picture], t.project, looks));
    QCOMPARE(readAll(looks + "/warm.cube"), QByteArray("the user's own"));
    const QString lut = t.project.clips[t.picture].fx->lut;
    // Compared with the canonical path, as the temporary folder may be reached through a symbolic
    // link. The part after "warm-" keeps the new file apart from the user's.
    QVERIFY(lut.startsWith(QFileInfo(looks).canonicalFilePath() + "/warm-"));
    QVERIFY(lut.endsWith(".cube"));
    QCOMPARE(readAll(lut), p.lutData);
    // The user's file and the pack's copy. Applying the pack again must not add a third.
    QCOMPARE(QDir(looks).entryList(QDir::Files).size(), 2);
    QVERIFY(p.applyTo(t.project.clips[t.picture], t.project, looks)); // again: the same copy
    QCOMPARE(QDir(looks).entryList(QDir::Files).size(), 2);
}

void TestEffectPack::makeFromClip()
{
    Timeline t = timeline();
    Clip &clip = t.project.clips[t.picture];
    // These keys are in the clip's source frames. The pack counts from 0, so with the in point at
    // 10 the first one moves from 10 to 0.
    clip.fx->params[Scale].keys = {{10, 100}, {40, 120}};
    writeBytes(m_dir->filePath("mine.cube"), "LUT");
    clip.fx->lut = m_dir->filePath("mine.cube");
    const EffectPack p = EffectPack::makeFromClip(clip, t.project, "Mine");
    QCOMPARE(p.name, QString("Mine"));
    QCOMPARE(p.date, QDate::currentDate());
    QVERIFY(p.video);
    QVERIFY(!p.audio);
    QCOMPARE(p.length, int64_t(50));
    QCOMPARE(p.anim.params[Scale].keys.first().frame, int64_t(0));
    // The look travels inside the pack: its contents and bare file name are stored, not the path
    // on this computer.
    QCOMPARE(p.lutData, QByteArray("LUT"));
    QCOMPARE(p.lutName, QString("mine.cube"));
    Clip loud = t.project.clips[t.sound];
    loud.fx->params[Volume].value = 4;
    const EffectPack s = EffectPack::makeFromClip(loud, t.project, "Loud");
    // Only the volume was changed, so the pack is for sound alone. Which flags are set follows
    // from what the clip has to offer.
    QVERIFY(s.audio);
    QVERIFY(!s.video);
    QVERIFY(s.id != p.id);
    QVERIFY(p.kind.isEmpty());
}

void TestEffectPack::makeFromClipKeepsTheGenerator_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("kind");
    QTest::newRow("footage: a look") << QString() << QString();
    QTest::newRow("a title: a whole tool") << "text"
                                           << "text";
    QTest::newRow("particles") << "particles"
                               << "particles";
    QTest::newRow("a motion graphic") << "motion"
                                      << "motion";
    // A sequence has a generator too, but it counts as a look like footage does, so the kind stays
    // empty.
    QTest::newRow("a nested sequence: a look") << "sequence" << QString();
}

void TestEffectPack::makeFromClipKeepsTheGenerator()
{
    QFETCH(QString, generator);
    QFETCH(QString, kind);
    Timeline t = timeline();
    Media m;
    m.hasVideo = true;
    m.generator = generator;
    Clip &clip = t.project.clips[t.picture];
    clip.media = t.project.addMedia(m);
    const EffectPack p = EffectPack::makeFromClip(clip, t.project, "Tool");
    QCOMPARE(p.kind, kind);
    QCOMPARE(p.effectiveKind(), kind);
    // A tool always has something to make.
    QCOMPARE(p.video, !kind.isEmpty());
}

void TestEffectPack::presetPacksOnDisk()
{
    const QString folder = m_dir->filePath("presets");
    QString why;
    QVERIFY2(writePresetPacks(folder, &why), qPrintable(why));
    const QStringList files = QDir(folder).entryList({"*.jvpxf"}, QDir::Files);
    QCOMPARE(files.size(), 35);
    // The folder for designs is created along with the packs.
    QVERIFY(QFileInfo(folder + "/designs").isDir());
    const QByteArray first = readAll(folder + "/" + files.first());
    EffectPack p;
    QVERIFY(EffectPack::fromBytes(first, &p));
    QVERIFY(p.id.startsWith("jorv:"));
    QVERIFY(writePresetPacks(folder, &why));
    QVERIFY(readAll(folder + "/" + files.first()) != first); // sealed afresh
    // A file already stands where the folder should be, so writing has to fail.
    QVERIFY(!writePresetPacks(m_dir->filePath("presets/" + files.first()), &why));
}

// Each cap is tested by going just past it while the other caps are kept, and the message tells
// which one refused the pack. The rows with an empty refusal show that the cap itself is still
// allowed.
void TestEffectPack::packsWithinTheCaps_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("refusal"); // empty: the pack opens
    const QString tooLarge = "holds more than a pack of its kind may";
    QTest::newRow("keys at the cap") << packText(keyedSetting("opacity", EffectPack::kMaxKeysPerParameter)) << "";
    QTest::newRow("a key past the cap") << packText(keyedSetting("opacity", EffectPack::kMaxKeysPerParameter + 1))
                                        << "keys on one setting";
    QByteArray spread;
    // Each of the seven settings is exactly at its own cap, so only their total, above 100000, can
    // be the reason for the refusal.
    for (const char *name : {"opacity", "scale", "rotation", "anchorX", "anchorY", "cropLeft", "cropTop"})
        spread += (spread.isEmpty() ? "" : ",") + keyedSetting(name, EffectPack::kMaxKeysPerParameter);
    QTest::newRow("keys past the pack's cap") << packText(spread) << "more than 100000 keys";
    QByteArray effects = R"("effects":[)";
    // The <= adds one entry more than the cap; the loops below do the same.
    for (int i = 0; i <= EffectPack::kMaxEffects; ++i)
        effects += (i ? "," : "") + QByteArray(R"({"id":"blur","p":[]})");
    QTest::newRow("effects past the cap") << packText(effects + "]") << "more than 64 effects";
    QByteArray settings = R"("effects":[{"id":"blur","p":[)";
    for (int i = 0; i <= EffectPack::kMaxEffectParameters; ++i)
        settings += (i ? "," : "") + QByteArray(R"({"v":1})");
    QTest::newRow("settings of an effect past the cap") << packText(settings + "]}]") << "more than 64 settings";
    QByteArray effectKeys = R"("effects":[{"id":"blur","p":[{"v":1,"k":[)";
    for (int i = 0; i <= EffectPack::kMaxKeysPerParameter; ++i)
        effectKeys += (i ? ",[\"" : "[\"") + QByteArray::number(i) + R"(",1])";
    QTest::newRow("keys of an effect's setting") << packText(effectKeys + "]}]}]") << "keys on one setting";
    // A look of the largest size a pack embeds still opens; more text than
    // that and the pack is refused while it inflates.
    const QByteArray look = QByteArray((EffectPack::kMaxLookBytes + 2) / 3 * 4, 'A');
    QTest::newRow("largest look") << packText("", R"(,"lutName":"a.cube","lutData":")" + look + "\"") << "";
    QTest::newRow("text past the cap")
        << packText("", R"(,"lutData":")" + QByteArray(PackContainer::kMaxInflatedBytes, 'A') + "\"") << tooLarge;
    QByteArray zeros = R"(,"junk":[0)";
    // Gives 600001 numbers in about 1.2 MB of text, so it is the count of values that is refused
    // and not the size.
    for (int i = 0; i < 600000; ++i)
        zeros += ",0";
    QTest::newRow("values past the cap") << packText("", zeros + "]") << tooLarge;
}

void TestEffectPack::packsWithinTheCaps()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, refusal);
    EffectPack pack;
    QString why;
    // Seals the text as it is. The oversized packs never have to be built as an EffectPack first.
    QCOMPARE(EffectPack::fromBytes(PackContainer::sealText(text), &pack, &why), refusal.isEmpty());
    // For a row that should open, "refusal" is empty and contains() is true of any message, so
    // this line checks only the refused rows.
    QVERIFY2(why.contains(refusal), qPrintable(why));
    if (refusal.isEmpty())
        QCOMPARE(pack.id, QString("shop:big"));
}

// A pack of a few hundred kilobytes that unfolds into over 60 MiB of keys is
// refused without building them.
void TestEffectPack::smallBombRefusedQuickly()
{
    QByteArray fx;
    int i = 0;
    for (const char *name : {"opacity", "scale", "rotation", "anchorX"}) {
        fx += (fx.isEmpty() ? "" : ",") + QByteArray("\"") + name + R"(":{"v":50,"k":[)";
        // The frames repeat from 0 to 99, which lets the text shrink to a fraction of its size.
        // Four settings of 850000 keys make 3.4 million keys at about 19 characters each.
        for (int n = 0; n < 850000; ++n)
            fx += (n ? ",[\"" : "[\"") + QByteArray::number(i++ % 100) + R"(",50,"linear"])";
        fx += "]}";
    }
    // Keeps the text just under 64 MiB, so that the number of values and not the sheer length
    // leads to the refusal. Changing the key count means checking this range again.
    QVERIFY(fx.size() > 60 * 1024 * 1024 && fx.size() < 64 * 1024 * 1024);
    const QByteArray bomb = PackContainer::sealText(packText(fx));
    QVERIFY2(bomb.size() < 1024 * 1024, qPrintable(QString::number(bomb.size())));
    QElapsedTimer clock;
    clock.start();
    QString why;
    // No pack is wanted here, so a null pointer is passed for it.
    QVERIFY(!EffectPack::fromBytes(bomb, nullptr, &why));
    QVERIFY2(why.contains("holds more than a pack of its kind may"), qPrintable(why));
    // Building millions of keys would take time and memory; the limit of 2 seconds shows that
    // reading stops early.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

// My effects lists what a list needs; the whole pack is read when asked for.
void TestEffectPack::listKeepsSummaries()
{
    EffectPack p = lookPack();
    p.lutName = "warm.cube";
    p.lutData = QByteArray(1000, 'x');
    QString why;
    QVERIFY2(p.write(m_dir->filePath("elsewhere.jvpxf"), mine().get(), &why), qPrintable(why));
    const QList<EffectPack> listed = mine()->installed();
    QCOMPARE(listed.size(), qsizetype(1));
    QCOMPARE(listed.first().id, p.id);
    QCOMPARE(listed.first().name, p.name);
    // Keys and look data are dropped from the list, so a folder of large packs does not stay in
    // memory. Code that wants to apply a listed pack has to fetch it with find().
    QVERIFY(listed.first().anim.params[Opacity].keys.isEmpty());
    QVERIFY(listed.first().lutData.isEmpty());
    const std::optional<EffectPack> whole = mine()->find(p.id);
    QVERIFY(whole);
    QCOMPARE(whole->anim.params[Opacity].keys.size(), qsizetype(2));
    QCOMPARE(whole->lutData, p.lutData);
    // Both lead to the same file, so the summary and the whole pack can be matched by it.
    QCOMPARE(whole->file, listed.first().file);
}

// No display is needed: the colours used in the tests are plain values that work without a GUI
// application.
QTEST_GUILESS_MAIN(TestEffectPack)
#include "tst_effectpack.moc"
