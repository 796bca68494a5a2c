/*
 * Drives the My transitions store through a real JSON file in a temporary folder and checks both
 * sides: what the store holds in memory and what the file holds on disk. Tests either add through
 * the store and read the file back, or write the file by hand and point the store at it with
 * setFile, which reads it. The last tests go further out, to looking up transitions by id or by
 * the record on a clip, and to what the installer registers with an editor context.
 */
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioninstall.h"
#include "editor/model/editorcontext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

class TestMyTransitions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addCreatesFile();
    void reading_data();
    void reading();
    void removeRewritesAndRaises();
    void renameRewritesTheName();
    void groupAfterReread();
    void badFileSetAside_data();
    void badFileSetAside();
    void failedWriteReported();
    void limits();
    void findsMine();
    void installerRegistersFileAlone();
    void findReadsTheProgramsOwn();

private:
    // Held by pointer because each test gets a new folder; assigning a new one deletes the old
    // folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // One store serves every test, so its revision carries over from one to the next. Tests
    // therefore compare it with a value read beforehand, not with a fixed number.
    MyTransitionsStore m_store;
};

namespace {

// The name is left unset, so a name found in the file or in an entry must come from the one given
// to add.
Transition wipe()
{
    Transition t;
    t.kind = QStringLiteral("wipe");
    t.length = 20;
    t.direction = 3;
    return t;
}

// QVERIFY leaves a function with a plain return, so this helper has to be void. A failure here is
// recorded, but returns to the calling test, which goes on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the disk directly, without the store, so a store that changed only its memory would be
// noticed. A missing file, broken JSON or a top level other than an array all give an empty array.
QJsonArray fileArray(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

} // namespace

// QtTest runs this before each test function and each data row. No file exists yet at the new
// path, so setFile leaves the store empty, whatever the test before put in it.
void TestMyTransitions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("transitions.json"));
    m_store.setFile(m_path);
}

void TestMyTransitions::addCreatesFile()
{
    QVERIFY(m_store.entries().isEmpty());
    const qint64 before = m_store.revision();
    QString why;
    QVERIFY2(m_store.add(QStringLiteral("Mine"), wipe(), &why), qPrintable(why));
    QCOMPARE(m_store.revision(), before + 1);
    const QJsonArray a = fileArray(m_path);
    QCOMPARE(a.size(), 1);
    const QJsonObject o = a.at(0).toObject();
    QVERIFY(o.value("id").toString().startsWith("custom:"));
    // The prefix "custom:" takes 7 characters and 36 more must follow.
    QCOMPARE(o.value("id").toString().size(), 7 + 36);
    QCOMPARE(o.value("name").toString(), QStringLiteral("Mine"));
    QCOMPARE(o.value("transition").toObject().value("name").toString(), QStringLiteral("Mine"));
    // A freshly added entry has no group; the group name appears once the file is read again.
    QCOMPARE(m_store.entries().first().group, QString());
}

void TestMyTransitions::reading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("transition name wins") << QByteArray(R"([{"id":"custom:1","name":"outer","transition":{"kind":"wipe","length":"5","name":"inner"}}])")
                                          << QStringList {"inner"};
    QTest::newRow("element name") << QByteArray(R"([{"id":"custom:1","name":"outer","transition":{"kind":"wipe"}}])")
                                  << QStringList {"outer"};
    // Four of the five elements must go without spoiling the rest: no id, an empty id, a
    // transition without a kind, and a bare number. Only "kept" is left, and reading still reports
    // no error.
    QTest::newRow("dropped") << QByteArray(R"([{"name":"no id","transition":{"kind":"wipe"}},{"id":"","transition":{"kind":"wipe"}},
                                 {"id":"custom:2","transition":{"length":"3"}},7,{"id":"custom:3","name":"kept","transition":{"kind":"iris"}}])")
                             << QStringList {"kept"};
    // Any id is the entry's own: one from another copy of the editor, or a
    // catalogue id, which lookups still give to the catalogue first.
    QTest::newRow("not custom") << QByteArray(R"([{"id":"mine-1","name":"x","transition":{"kind":"wipe"}},
                                   {"id":"zoomIn-0-10","name":"y","transition":{"kind":"iris"}}])")
                                << QStringList {"x", "y"};
    QTest::newRow("empty array") << QByteArray("[]") << QStringList();
}

void TestMyTransitions::reading()
{
    QFETCH(QByteArray, json);
    write(m_path, json);
    // init already set this same path, but before the file existed. Setting it again makes the
    // store read what was just written.
    m_store.setFile(m_path);
    QStringList names;
    for (const TransitionEntry &e : m_store.entries()) {
        names.append(e.name);
        // The name is kept twice, on the entry and in its transition, and both must agree
        // whichever of the two the file supplied.
        QCOMPARE(e.transition.name, e.name);
        QCOMPARE(e.group, QStringLiteral("My transitions"));
    }
    QTEST(names, "names");
    QVERIFY(m_store.error().isEmpty());
}

void TestMyTransitions::removeRewritesAndRaises()
{
    // Two elements share the id custom:a, so removing that id must take both: three entries become
    // one, and "two" remains.
    write(m_path, R"([{"id":"custom:a","name":"one","transition":{"kind":"wipe"}},
                      {"id":"custom:b","name":"two","transition":{"kind":"iris"}},
                      {"id":"custom:a","name":"three","transition":{"kind":"clock"}}])");
    m_store.setFile(m_path);
    QCOMPARE(m_store.entries().size(), 3);
    qint64 r = m_store.revision();
    // Removing an unknown id counts as success and still raises the revision, while the file keeps
    // its three elements.
    QVERIFY(m_store.remove(QStringLiteral("custom:none")));
    QCOMPARE(m_store.revision(), r + 1);
    QCOMPARE(fileArray(m_path).size(), 3);
    QVERIFY(m_store.remove(QStringLiteral("custom:a")));
    QCOMPARE(m_store.revision(), r + 2);
    QCOMPARE(fileArray(m_path).size(), 1);
    QCOMPARE(m_store.entries().first().name, QStringLiteral("two"));
    r = m_store.revision();
    m_store.setFile(m_path);
    // Reading raises the revision as well, even for the same path with unchanged content.
    QCOMPARE(m_store.revision(), r + 1);
}

void TestMyTransitions::renameRewritesTheName()
{
    write(m_path, R"([{"id":"custom:a","name":"one","transition":{"kind":"wipe"}},
                      {"id":"custom:b","name":"two","transition":{"kind":"iris"}}])");
    m_store.setFile(m_path);
    // Unlike remove, rename reports an unknown id as a failure. The revision is read after this
    // call, so the step of one below belongs to the successful rename alone.
    QVERIFY(!m_store.rename(QStringLiteral("custom:none"), QStringLiteral("x")));
    const qint64 r = m_store.revision();
    QVERIFY(m_store.rename(QStringLiteral("custom:b"), QStringLiteral("Slow iris")));
    QCOMPARE(m_store.revision(), r + 1);
    QCOMPARE(fileArray(m_path).at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Slow iris"));
    // Read again as the next start reads it: the same kind under the new name.
    MyTransitionsStore again;
    again.setFile(m_path);
    QCOMPARE(again.entries().size(), 2);
    QCOMPARE(again.entries().at(1).name, QStringLiteral("Slow iris"));
    QCOMPARE(again.entries().at(1).transition.kind, QStringLiteral("iris"));
    QCOMPARE(again.entries().at(0).name, QStringLiteral("one"));
}

void TestMyTransitions::groupAfterReread()
{
    QVERIFY(m_store.add(QStringLiteral("Mine"), wipe()));
    QCOMPARE(m_store.entries().first().group, QString());
    m_store.setFile(m_path);
    QCOMPARE(m_store.entries().first().group, QStringLiteral("My transitions"));
    // The direction set in wipe() has to survive the way through the file, not just the name.
    QCOMPARE(m_store.entries().first().transition.direction, 3);
}

void TestMyTransitions::badFileSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not json") << QByteArray("{{{ nothing");
    // Valid JSON, but the top level must be an array, so an object is refused like broken text.
    QTest::newRow("object") << QByteArray(R"({"id":"custom:1"})");
    // Ten bytes over the limit. The content is only spaces, and the whole of it must still turn up
    // in the file set aside.
    QTest::newRow("too large") << QByteArray(MyTransitionsStore::kMaxFileBytes + 10, ' ');
}

// What the user had is never lost to the next save: it is moved aside and reported.
void TestMyTransitions::badFileSetAside()
{
    QFETCH(QByteArray, bytes);
    write(m_path, bytes);
    m_store.setFile(m_path);
    QVERIFY(m_store.entries().isEmpty());
    QVERIFY(!m_store.error().isEmpty());
    QFile aside(m_path + QStringLiteral(".bad"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), bytes);
    // With the bad file out of the way, the next add starts a new file that holds the new entry
    // alone.
    QVERIFY(m_store.add(QStringLiteral("Mine"), wipe()));
    QCOMPARE(fileArray(m_path).size(), 1);
}

void TestMyTransitions::failedWriteReported()
{
    // The folders in this path do not exist, so the file cannot be created there.
    m_store.setFile(m_dir->filePath(QStringLiteral("missing/folder/transitions.json")));
    QString why;
    const qint64 r = m_store.revision();
    QVERIFY(!m_store.add(QStringLiteral("Mine"), wipe(), &why));
    QVERIFY(!why.isEmpty());
    // Still shown for the rest of the run.
    QCOMPARE(m_store.entries().size(), 1);
    QCOMPARE(m_store.revision(), r + 1);
    MyTransitionsStore unset;
    // A store that was never given a file has nowhere to write, so add must fail there too.
    QVERIFY(!unset.add(QStringLiteral("Mine"), wipe(), &why));
}

void TestMyTransitions::limits()
{
    QJsonArray many;
    // Five elements more than the store accepts, each valid by itself, so only the count can cut
    // the list.
    for (int i = 0; i < MyTransitionsStore::kMaxEntries + 5; ++i)
        many.append(QJsonObject {{"id", QStringLiteral("custom:%1").arg(i)},
                                 {"transition", QJsonObject {{"kind", "wipe"}}}});
    write(m_path, QJsonDocument(many).toJson());
    m_store.setFile(m_path);
    QCOMPARE(m_store.entries().size(), MyTransitionsStore::kMaxEntries);
    QString why;
    QVERIFY(!m_store.add(QStringLiteral("one more"), wipe(), &why));
    QVERIFY(!why.isEmpty());
    // The refused add must not rewrite the file. A rewrite from memory would lose the five
    // elements that were not loaded.
    QCOMPARE(fileArray(m_path).size(), MyTransitionsStore::kMaxEntries + 5);
}

void TestMyTransitions::findsMine()
{
    m_store.setFile(m_path);
    QVERIFY(m_store.add(QStringLiteral("Shared"), wipe()));
    const QString id = m_store.entries().first().id;
    const std::optional<TransitionEntry> e = Transitions::find(id, &m_store);
    QVERIFY(e.has_value());
    QCOMPARE(e->name, QStringLiteral("Shared"));
    // m_store was never made the program's own store, so a lookup without it must not find the
    // entry.
    QVERIFY(!Transitions::find(id).has_value());
    QCOMPARE(Transitions::defaultId(), QStringLiteral("zoomIn-0-10"));
}

// Without a store handed to it, find reads the program's own My transitions,
// and only while the program keeps that store.
void TestMyTransitions::findReadsTheProgramsOwn()
{
    QString id;
    {
        EditorContext context;
        installTransitions(context, m_path);
        QVERIFY(context.myTransitions()->add(QStringLiteral("Shared"), wipe()));
        id = context.myTransitions()->entries().first().id;
        const std::optional<TransitionEntry> e = Transitions::find(id);
        QVERIFY(e.has_value());
        QCOMPARE(e->name, QStringLiteral("Shared"));
        // A clip carries the entry's record with a length of its own.
        Transition onClip = e->transition;
        // The length is not part of the match: the entry has 20, the clip 12, and the entry is
        // still found.
        onClip.length = 12;
        const std::optional<TransitionEntry> applied = Transitions::findApplied(onClip);
        QVERIFY(applied.has_value());
        QCOMPARE(applied->id, id);
    }
    QVERIFY(!Transitions::find(id).has_value());
    // A catalogue entry is found by the record it puts on a clip.
    const TransitionEntry &dip = Transitions::catalogue().at(5);
    Transition onClip = dip.transition;
    onClip.length = 30;
    QCOMPARE(Transitions::findApplied(onClip)->id, dip.id);
    // Softness is part of the match, so the changed record may match some other entry or none, but
    // not this one.
    onClip.softness += 1;
    const std::optional<TransitionEntry> other = Transitions::findApplied(onClip);
    QVERIFY(!other || other->id != dip.id);
}

void TestMyTransitions::installerRegistersFileAlone()
{
    EditorContext context;
    installTransitions(context, m_path);
    // The registered dependency is the file itself, not the folder around it.
    QCOMPARE(context.frameDependencyFolders(), QStringList {m_path});
    QVERIFY(bool(context.pictureStages().transition));
    // The first call returns the catalogue function and the second runs it. The count goes from
    // 398 to 399 after the add below, so the list is built anew from the store; a change to the
    // built-in catalogue changes both numbers.
    QCOMPARE(context.transitionCatalogue()().size(), 398);
    // The context's store is the one the catalogue lists from.
    QVERIFY(context.myTransitions());
    QCOMPARE(context.myTransitions()->file(), m_path);
    QVERIFY(context.myTransitions()->add(QStringLiteral("Listed"), wipe()));
    QCOMPARE(context.transitionCatalogue()().size(), 399);
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMyTransitions)
#include "tst_mytransitions.moc"
