// The scene record: reading, writing and checking documents and files, the
// colour lookup, the logo cache and the registry of kept scenes.
#include "editor/graphics/scenes/scenedesign.h"
#include "tests/support/mediafixtures.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace editor;

// The macro specialises a Qt template, so it stands outside any namespace and names the type in
// full.
Q_DECLARE_METATYPE(editor::SceneDesign)

namespace {

// members is pasted in after the elements, so it must begin with a comma: ",\"length\":3" makes
// length the third member. An empty string gives the smallest document that parse accepts here.
QByteArray doc(const QByteArray &members)
{
    return "{\"format\":\"jorv-scene\",\"elements\":[{\"kind\":\"title\"}]" + members + "}";
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The file is closed, and its bytes written out, when f goes out of scope here, so the caller
    // can read the path at once.
    return path;
}

} // namespace

// Feeds small JSON documents to SceneDesign::parse and files to load, then checks the record, the
// error text or the problem list that comes back. doc() and writeFile() supply the input, and
// files live in a temporary directory that each case makes for itself. The logo cache and the
// registry of kept scenes last for the whole process and are shared by the cases, so their order
// matters: logoCache counts entries from an empty cache, and registry expects its own scene at the
// head of the list.
class TestSceneDesign : public QObject
{
    Q_OBJECT

private slots:
    // First, so that no other case has filled the logo cache yet.
    void logoCache()
    {
        QTemporaryDir dir;
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString first = dir.filePath(QStringLiteral("logo0.png"));
        QVERIFY(picture.save(first));
        QImage read = SceneDesign::logoPicture(first);
        // The file was saved without alpha, so the picture has been converted on reading.
        QCOMPARE(read.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(read.size(), QSize(8, 4));
        // Replaced on disk: the cached picture stays until the cache empties.
        QImage blue(2, 2, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        // The new picture has another size, so the size alone tells which version a later call
        // returns.
        QVERIFY(blue.save(first));
        QCOMPARE(SceneDesign::logoPicture(first).size(), QSize(8, 4));
        // Sixteen more paths fill the cache to 17; the 18th empties it first.
        for (int i = 1; i <= 16; ++i)
            SceneDesign::logoPicture(dir.filePath(QStringLiteral("missing%1.png").arg(i)));
        // The paths that could not be read take up places too: one real logo and 16 missing ones
        // make 17, and nothing has been dropped yet.
        QCOMPARE(SceneDesign::logoPicture(first).size(), QSize(8, 4));
        SceneDesign::logoPicture(dir.filePath(QStringLiteral("eighteenth.png")));
        // The cache was emptied for the eighteenth path, so this call reads the file again and
        // finds the blue 2x2 picture.
        QCOMPARE(SceneDesign::logoPicture(first).size(), QSize(2, 2));
        QVERIFY(SceneDesign::logoPicture(QString()).isNull());
    }

    // Threads drawing side by side (an export's workers) that ask for a logo
    // while another reads it wait for it: none draws its frame without it.
    void logoAskedForAtOnceReachesEveryone()
    {
        QTemporaryDir dir;
        QImage noise(1800, 1200, QImage::Format_RGB32);
        // A fixed seed makes the same noise on each run. Noise hardly compresses, so the file is
        // slow to decode and the threads are more likely to ask while one is still reading.
        quint32 seed = 99;
        for (int y = 0; y < noise.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                row[x] = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
        }
        const QString path = dir.filePath(QStringLiteral("busy-logo.png"));
        QVERIFY(noise.save(path));
        constexpr int kThreads = 4;
        // Sized before the threads start, so the vector never moves and each thread can write its
        // own slot without a lock.
        std::vector<QImage> got(kThreads);
        std::atomic<int> waiting{kThreads};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                // Each thread counts itself in and then spins until the last has arrived, so all
                // four ask at nearly the same moment.
                for (--waiting; waiting.load() > 0;)
                    std::this_thread::yield();
                got[size_t(i)] = SceneDesign::logoPicture(path);
            });
        // Joining comes before the results are read; until then a slot may still be written.
        for (std::thread &t : threads)
            t.join();
        // A thread that was turned away empty-handed would hold a null picture, whose size is 0x0.
        for (const QImage &picture : got)
            QCOMPARE(picture.size(), noise.size());
    }

    // A photo a phone stored turned, with its orientation tag: the logo
    // stands upright, as the studio and the editor's media show it.
    void turnedPhotoLogoStandsUpright()
    {
        QTemporaryDir dir;
        const QImage photo = testsupport::redLeftBlueRight(QSize(60, 30));
        const QString path = dir.filePath(QStringLiteral("turned.jpg"));
        // Orientation 6 means the stored picture has to be turned a quarter clockwise for display,
        // so 60x30 becomes 30x60.
        QVERIFY(testsupport::makeTaggedJpeg(path, photo, 6));
        const QImage logo = SceneDesign::logoPicture(path);
        QCOMPARE(logo.size(), QSize(30, 60));
        // Turned a quarter clockwise: the left half is now on top.
        QVERIFY(QColor(logo.pixel(15, 10)).red() > 200 && QColor(logo.pixel(15, 10)).blue() < 60);
        QVERIFY(QColor(logo.pixel(15, 50)).blue() > 200 && QColor(logo.pixel(15, 50)).red() < 60);
    }

    void newRecord()
    {
        const SceneDesign s;
        QVERIFY(s.id.isEmpty() && s.name.isEmpty() && s.logo.isEmpty() && s.font.isEmpty());
        QCOMPARE(s.length, 8.0);
        QVERIFY(s.palette.isEmpty() && s.words.isEmpty() && s.elements.isEmpty());
    }

    void lengths_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("length");
        // Numbers are held to 0.5 to 120 seconds, so 500 becomes 120 and 0.1 becomes 0.5. A number
        // written as text is not converted: "12" gives the default of 8, the same as no length at
        // all.
        QTest::newRow("500") << QByteArray("500") << 120.0;
        QTest::newRow("0.1") << QByteArray("0.1") << 0.5;
        QTest::newRow("text 12") << QByteArray("\"12\"") << 8.0;
        QTest::newRow("3") << QByteArray("3") << 3.0;
        QTest::newRow("missing") << QByteArray() << 8.0;
    }
    void lengths()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, length);
        SceneDesign s;
        QVERIFY(SceneDesign::parse(doc(value.isEmpty() ? QByteArray() : ",\"length\":" + value), &s));
        QCOMPARE(s.length, length);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("error");
        // Of the versions tried, only the number 2 is refused; 1.5 and the text "3" are read.
        QTest::newRow("version 1.5") << doc(",\"version\":1.5") << true << "";
        QTest::newRow("version text 3") << doc(",\"version\":\"3\"") << true << "";
        QTest::newRow("version 2") << doc(",\"version\":2") << false << "This scene was made by a newer JORV Editor.";
        QTest::newRow("no format") << QByteArray("{\"elements\":[{\"kind\":\"title\"}]}") << false
                                   << "This is not an JORV scene (.jvscene).";
        // The format name is compared with case, so capitals do not pass.
        QTest::newRow("capitals") << QByteArray("{\"format\":\"JORV-SCENE\",\"elements\":[{\"kind\":\"title\"}]}")
                                  << false << "This is not an JORV scene (.jvscene).";
        QTest::newRow("array") << QByteArray("[1]") << false << "This is not an JORV scene (.jvscene).";
        // For broken JSON the parser's own message is appended, so this text depends on Qt's
        // wording.
        QTest::newRow("truncated") << QByteArray("{\"format\":\"jorv-scene\",\"elem") << false
                                   << "This is not an JORV scene: unterminated string";
        QTest::newRow("empty elements") << QByteArray("{\"format\":\"jorv-scene\",\"elements\":[]}") << false
                                        << "The scene has nothing in it.";
        // An unknown kind does not stop the reading; readElements reports it later, as
        // unknownKindListed shows.
        QTest::newRow("unknown kind") << QByteArray("{\"format\":\"jorv-scene\",\"elements\":[{\"kind\":\"x\"}]}")
                                      << true << "";
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QString, error);
        SceneDesign out;
        // A marker: after a refusal it must still be there, which shows that a failed parse leaves
        // the caller's record alone.
        out.name = QStringLiteral("untouched");
        QString why;
        QCOMPARE(SceneDesign::parse(bytes, &out, &why), read);
        if (read) {
            // A document without id or name is given both, an id made from its bytes and the name
            // "Scene".
            QVERIFY(out.id.startsWith(QLatin1String("file-")));
            QCOMPARE(out.name, QStringLiteral("Scene"));
        } else {
            QCOMPARE(why, error);
            QCOMPARE(out.name, QStringLiteral("untouched"));
        }
    }

    void unknownKindListed()
    {
        SceneDesign s;
        QVERIFY(SceneDesign::parse(
            "{\"format\":\"jorv-scene\",\"elements\":[{\"kind\":\"x\",\"seed\":\"t+\"},{\"kind\":\"Title\"}],"
            "\"camera\":{\"from\":\"(\",\"drift\":\"t*2\"},\"logo\":\"/no/such.png\"}",
            &s));
        // Problems are gathered and not stopped at the first. They come in order: the elements
        // with their formulas, then the camera, then the logo. The valid drift formula "t*2" adds
        // none, so the count is 5.
        const QStringList problems = s.readElements();
        QCOMPARE(problems.size(), 5);
        QCOMPARE(problems.at(0), QStringLiteral("Unknown element: x"));
        QVERIFY(problems.at(1).startsWith(QLatin1String("seed: ")));
        // Kinds are compared with case, so "Title" is unknown although "title" is a kind.
        QCOMPARE(problems.at(2), QStringLiteral("Unknown element: Title"));
        QVERIFY(problems.at(3).startsWith(QLatin1String("from: ")));
        QCOMPARE(problems.at(4), QStringLiteral("The logo picture cannot be read: /no/such.png"));
    }

    // "((" would fail as a formula, so an empty list shows that say and ink are passed over as
    // plain text. A plain number such as size 3 raises no problem either.
    void textMembersAreNotFormulas()
    {
        QStringList problems;
        SceneDesign::checkFormulas(problems,
                                   QJsonObject{{QStringLiteral("say"), QStringLiteral("((")},
                                               {QStringLiteral("ink"), QStringLiteral("((")},
                                               {QStringLiteral("size"), 3}});
        QVERIFY(problems.isEmpty());
    }

    void sameBytesSameId()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("a.jvscene"), doc(",\"name\":\"A\""));
        SceneDesign a, b;
        QVERIFY(SceneDesign::load(path, &a));
        QVERIFY(SceneDesign::load(path, &b));
        QVERIFY(a.id.startsWith(QLatin1String("file-")));
        QCOMPARE(a.id, b.id);
        // The id is the hash of the raw bytes in base 16. The seed is fixed at 0 because Qt
        // otherwise seeds its hashes differently in each process, and the same file would get a
        // new id on each run.
        QCOMPARE(a.id, QStringLiteral("file-") + QString::number(qHash(doc(",\"name\":\"A\""), 0), 16));
    }

    void fileSizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The limit is inclusive: 4 * 1024 * 1024 = 4194304 bytes still read, and one byte more
        // does not.
        QTest::newRow("4 MiB") << qint64(4194304) << true;
        QTest::newRow("one more") << qint64(4194305) << false;
    }
    void fileSizes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QTemporaryDir dir;
        QByteArray bytes = doc(",\"pad\":\"");
        bytes += QByteArray(size - bytes.size() - 2, 'x');
        bytes += "\"}";
        bytes.remove(bytes.indexOf("}"), 0);
        // doc() closes the object; rebuild with padding inside it.
        bytes = "{\"format\":\"jorv-scene\",\"elements\":[{\"kind\":\"title\"}],\"pad\":\"";
        // The 2 leaves room for the closing quote and brace added next, so the file comes to
        // exactly the size asked for.
        bytes += QByteArray(size - bytes.size() - 2, 'x');
        bytes += "\"}";
        QCOMPARE(qint64(bytes.size()), size);
        const QString path = writeFile(dir, QStringLiteral("big.jvscene"), bytes);
        QString why;
        // load takes a null scene: the file is still checked and the answer returned, but no
        // record is filled in.
        QCOMPARE(SceneDesign::load(path, nullptr, &why), read);
        if (!read)
            QCOMPARE(why, QStringLiteral("The file is too big for a scene."));
    }

    void notRegularFiles()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.jvscene"));
        // Opening a FIFO to read normally waits until someone opens it to write. With no writer
        // here, a load that opened the path before looking at its type would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString why;
        QVERIFY(!SceneDesign::load(fifo, nullptr, &why));
        QCOMPARE(why, QStringLiteral("The file cannot be read: %1").arg(fifo));
        QVERIFY(!SceneDesign::load(dir.filePath(QStringLiteral("missing")), nullptr, &why));
        // A directory exists and has a path like any file, so checking for existence alone would
        // not refuse it.
        QVERIFY(!SceneDesign::load(dir.path(), nullptr, &why));
        // A FIFO logo is refused without blocking, and stays refused.
        QVERIFY(SceneDesign::logoPicture(fifo).isNull());
        QVERIFY(SceneDesign::logoPicture(fifo).isNull());
    }

    void paletteAndWords()
    {
        SceneDesign s;
        QVERIFY(
            SceneDesign::parse(doc(",\"palette\":{\"main\":\"nope\",\"accent\":\"#80ff0000\",\"x\":\"red\","
                                   "\"y\":5},\"words\":{\"title\":\""
                                   + QByteArray(300, 'a') + "\",\"sub\":7},\"font\":\"" + QByteArray(100, 'f') + "\""),
                               &s));
        // A colour that cannot be read falls back to the default of its name, and names left out,
        // such as bg and text below, are filled in as well.
        QCOMPARE(s.palette.value(QStringLiteral("main")), QColor(61, 139, 255));
        // Eight digits are read as alpha first: 80 in hex is 128, followed by full red.
        QCOMPARE(s.palette.value(QStringLiteral("accent")).alpha(), 128);
        QCOMPARE(s.palette.value(QStringLiteral("x")), QColor(Qt::red));
        // A value that is not text is dropped, where an unreadable text for main got a default.
        QVERIFY(!s.palette.contains(QStringLiteral("y")));
        QCOMPARE(s.palette.value(QStringLiteral("bg")), QColor(4, 7, 13));
        QCOMPARE(s.palette.value(QStringLiteral("text")), QColor(Qt::white));
        // Words are cut at 200 characters, and the font name below at 80.
        QCOMPARE(s.words.value(QStringLiteral("title")).size(), 200);
        QCOMPARE(s.words.value(QStringLiteral("sub")), QString());
        // value() also returns an empty string for a missing key, so this check is what shows that
        // the number 7 left an empty word behind and not none.
        QVERIFY(s.words.contains(QStringLiteral("sub")));
        QCOMPARE(s.font.size(), 80);
        const QJsonObject palette = s.toJson().value(QStringLiteral("palette")).toObject();
        // A colour with transparency is written with its alpha so that it survives saving; an
        // opaque one takes the short form, 61, 139, 255 as #3d8bff.
        QCOMPARE(palette.value(QStringLiteral("accent")).toString(), QStringLiteral("#80ff0000"));
        QCOMPARE(palette.value(QStringLiteral("main")).toString(), QStringLiteral("#3d8bff"));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        // doc() sets no palette, so this is the built-in accent.
        QTest::newRow("accent") << "accent" << QColor(255, 51, 70);
        QTest::newRow("hex") << "#102030" << QColor(16, 32, 48);
        QTest::newRow("bad hex") << "#zz" << QColor();
        // A lookup takes palette names and # values only. "red" is no palette entry here and gives
        // an invalid colour, although a palette entry may itself be written as "red".
        QTest::newRow("plain name") << "red" << QColor();
        QTest::newRow("missing") << "shade" << QColor();
    }
    void colours()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        SceneDesign s;
        QVERIFY(SceneDesign::parse(doc(QByteArray()), &s));
        QCOMPARE(s.colour(name), colour);
    }

    void roundTrip()
    {
        SceneDesign s;
        QVERIFY(SceneDesign::parse(doc(",\"id\":\"x1\",\"name\":\"N\",\"length\":6.5,\"logo\":\"/l.png\","
                                       "\"words\":{\"title\":\"T\"},\"camera\":{\"from\":-100},\"fade\":{\"in\":0},"
                                       "\"palette\":{\"z\":\"#40112233\"}"),
                                   &s));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.jvscene"));
        QVERIFY(SceneDesign::save(path, s));
        SceneDesign back;
        QVERIFY(SceneDesign::load(path, &back));
        // Comparing the JSON of both records covers nested parts such as camera and fade along
        // with the plain fields.
        QCOMPARE(back.toJson(), s.toJson());
        // The font was never set, and an empty one is left out of the document.
        QVERIFY(!back.toJson().contains(QStringLiteral("font")));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // A line break followed by four spaces shows that the file is written indented and not on
        // one line.
        QVERIFY(f.readAll().contains("\n    \""));
        QString why;
        // Missing directories are not created: saving fails and gives the reason.
        QVERIFY(!SceneDesign::save(dir.filePath(QStringLiteral("no/such/dir/a.jvscene")), s, &why));
        QVERIFY(why.startsWith(QLatin1String("The file cannot be written: ")));
    }

    void kinetic()
    {
        QCOMPARE(SceneDesign::elementKinds().size(), 24);
        QCOMPARE(SceneDesign::kineticKinds().size(), 13);
        QCOMPARE(SceneDesign::kineticKinds().first(), QStringLiteral("word"));
        SceneDesign s;
        // A scene with no elements is not kinetic. One kinetic element is enough to make it so,
        // and its kind must match in case: "Cube" does not count and "cube" does.
        QVERIFY(!s.isKinetic());
        s.elements = QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("Cube")}}};
        QVERIFY(!s.isKinetic());
        s.elements.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("cube")}});
        QVERIFY(s.isKinetic());
    }

    void registry()
    {
        SceneDesign a;
        a.id = QStringLiteral("reg-a");
        a.name = QStringLiteral("first");
        SceneDesign b;
        b.id = QStringLiteral("reg-b");
        QCOMPARE(SceneDesign::keep(a), QStringLiteral("reg-a"));
        QCOMPARE(SceneDesign::keep(b), QStringLiteral("reg-b"));
        a.name = QStringLiteral("second");
        // Keeping an id a second time replaces the record under it, so the new name is found and
        // the list still holds a single reg-a.
        SceneDesign::keep(a);
        const QList<SceneDesign> kept = SceneDesign::all();
        // Holds only while no earlier case has kept a scene, since the registry is not cleared
        // between cases.
        QCOMPARE(kept.first().id, QStringLiteral("reg-a"));
        QCOMPARE(kept.first().name, QStringLiteral("second"));
        int count = 0;
        for (const SceneDesign &s : kept)
            count += s.id == QLatin1String("reg-a");
        QCOMPARE(count, 1);
        QCOMPARE(SceneDesign::find(QStringLiteral("reg-a"))->name, QStringLiteral("second"));
        // Ids are matched with case.
        QVERIFY(!SceneDesign::find(QStringLiteral("REG-A")));
        SceneDesign unnamed;
        unnamed.elements = QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("title")}}};
        // Without an id the scene gets one from the hash of its indented JSON, with the seed fixed
        // at 0, so equal content gets an equal id. Changing what toJson writes changes such ids
        // too.
        const QString id = SceneDesign::keep(unnamed);
        QCOMPARE(id,
                 QStringLiteral("file-")
                     + QString::number(qHash(QJsonDocument(unnamed.toJson()).toJson(QJsonDocument::Indented), 0), 16));
    }

    void bigLogoFits()
    {
        QTemporaryDir dir;
        QImage wide(8000, 400, QImage::Format_RGB32);
        wide.fill(Qt::green);
        const QString path = dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(wide.save(path));
        // The width is brought down to 3840, a factor of 0.48, and the height follows it: 400 *
        // 0.48 = 192. The proportions stay the same.
        QCOMPARE(SceneDesign::logoPicture(path).size(), QSize(3840, 192));
    }
};

// Runs without a GUI application, so cases here can use QImage but nothing that needs a screen,
// such as QPixmap.
QTEST_GUILESS_MAIN(TestSceneDesign)
#include "tst_scenedesign.moc"
