// Design codes: reading the clip's recipe, the .jvcode file's checks and
// size limit, and writing it back with what the reader does not know.
#include "editor/library/designcode.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

// Works on JSON objects for the recipe itself and on real files in a temporary folder for loading
// and saving. No state is shared between the tests, so they can run in any order.
class TestDesignCode : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void parse_data();
    void parse();
    void lengthClamped_data();
    void lengthClamped();
    void wordsLimited();
    void sizeLimit_data();
    void sizeLimit();
    void saveKeepsTheRest();
    void kindNames_data();
    void kindNames();
};

// An empty object is not an error for fromJson(): each missing key gets its default. The format is
// not looked at here; that is left to parse().
void TestDesignCode::defaults()
{
    const DesignCode c = DesignCode::fromJson(QJsonObject());
    QCOMPARE(c.name, QString());
    QCOMPARE(c.kind, QStringLiteral("title"));
    QCOMPARE(c.length, 5.0);
    QVERIFY(c.words.isEmpty());
}

void TestDesignCode::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    // Has two uses: the name the code should get when the row succeeds, and the start of the
    // message when it fails.
    QTest::addColumn<QString>("text");
    // parse() fills in "Design" for a missing name, whereas fromJson() in defaults() leaves it
    // empty.
    QTest::newRow("format alone") << QByteArray("{\"format\":\"jorv-design-code\"}") << true << "Design";
    QTest::newRow("version 0") << QByteArray("{\"format\":\"jorv-design-code\",\"version\":0,\"name\":\"A\"}") << true
                               << "A";
    // Odd low versions are still read. Only a version above 1 counts as made by a newer editor.
    QTest::newRow("version -3") << QByteArray("{\"format\":\"jorv-design-code\",\"version\":-3,\"name\":\"B\"}") << true
                                << "B";
    QTest::newRow("version 2") << QByteArray("{\"format\":\"jorv-design-code\",\"version\":2}") << false
                               << "This design code was made by a newer JORV Editor; update the editor to open it.";
    QTest::newRow("array") << QByteArray("[]") << false << "This is not an JORV design code (.jvcode).";
    QTest::newRow("scene") << QByteArray("{\"format\":\"jorv-scene\"}") << false
                           << "This is not an JORV design code (.jvcode).";
    // Ends after the colon because the rest comes from elsewhere; this is why parse() compares
    // with startsWith().
    QTest::newRow("not JSON") << QByteArray("{\"format\":") << false << "This design code cannot be read: ";
}

void TestDesignCode::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    DesignCode c;
    // A marker that must survive a failed parse: the caller's design code is written only on
    // success.
    c.name = QStringLiteral("untouched");
    QString why;
    QCOMPARE(DesignCode::parse(bytes, &c, &why), ok);
    if (ok) {
        QCOMPARE(c.name, text);
    } else {
        QVERIFY2(why.startsWith(text), qPrintable(why));
        QCOMPARE(c.name, QStringLiteral("untouched"));
    }
}

// The length is moved to the nearest end of the range from 0.5 to 600, not refused: 0.1 becomes
// 0.5 and 1000 becomes 600.
void TestDesignCode::lengthClamped_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("read");
    QTest::newRow("short") << 0.1 << 0.5;
    QTest::newRow("long") << 1000.0 << 600.0;
    QTest::newRow("inside") << 12.5 << 12.5;
}

void TestDesignCode::lengthClamped()
{
    QFETCH(double, length);
    QFETCH(double, read);
    QCOMPARE(DesignCode::fromJson({{QStringLiteral("length"), length}}).length, read);
}

void TestDesignCode::wordsLimited()
{
    QJsonObject words;
    // The number is padded to two digits so that key order equals number order. Without the zero,
    // "w2" would sort after "w19", and the 16 words kept would not be w00 to w15.
    for (int i = 0; i < 20; ++i)
        words.insert(QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')), QString(300, QLatin1Char('x')));
    const DesignCode c = DesignCode::fromJson({{QStringLiteral("words"), words}});
    QCOMPARE(c.words.size(), 16);
    QCOMPARE(c.words.firstKey(), QStringLiteral("w00"));
    QCOMPARE(c.words.lastKey(), QStringLiteral("w15"));
    // Each text was 300 characters long; reading cuts it to 200 and keeps the word.
    QCOMPARE(c.words.first().size(), 200);
}

// The limit is inclusive: 2097152 bytes load, and 2097153 do not.
void TestDesignCode::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("ok");
    QTest::newRow("exactly 2 MiB") << qint64(2 * 1024 * 1024) << true;
    QTest::newRow("one byte more") << qint64(2 * 1024 * 1024 + 1) << false;
}

void TestDesignCode::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QByteArray bytes("{\"format\":\"jorv-design-code\"}");
    // Spaces after the closing brace are legal JSON, so the file stays valid at any size and only
    // its length can decide.
    bytes.append(QByteArray(size - bytes.size(), ' '));
    QFile f(dir.filePath(QStringLiteral("big.jvcode")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closed before loading, so that no bytes are still waiting in the buffer when the size is
    // checked.
    f.close();
    DesignCode c;
    QString why;
    QCOMPARE(DesignCode::load(f.fileName(), &c, &why), ok);
    if (!ok)
        QCOMPARE(why, QStringLiteral("The file could not be read."));
    // A folder in place of a file must fail cleanly as well.
    QVERIFY(!DesignCode::load(dir.path(), &c, &why));
}

void TestDesignCode::saveKeepsTheRest()
{
    QTemporaryDir dir;
    // Tool layers stand for content that DesignCode has to carry through a save unchanged.
    const QJsonArray layers{QJsonObject{{QStringLiteral("tool"), QStringLiteral("ring")}, {QStringLiteral("r"), 90}}};
    DesignCode c = DesignCode::fromJson(
        {{QStringLiteral("name"), QStringLiteral("Ring")},
         {QStringLiteral("palette"), QJsonObject{{QStringLiteral("accent"), QStringLiteral("#ff8800")}}},
         {QStringLiteral("layers"), layers}});
    // Added after reading, so the save has to combine a changed field with the JSON the code was
    // read from.
    c.words.insert(QStringLiteral("title"), QStringLiteral("Hi"));
    const QString path = dir.filePath(QStringLiteral("ring.jvcode"));
    QString why;
    QVERIFY2(DesignCode::save(c, path, &why), qPrintable(why));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(written.value(QStringLiteral("format")).toString(), QStringLiteral("jorv-design-code"));
    QCOMPARE(written.value(QStringLiteral("version")).toInt(), 1);
    QCOMPARE(written.value(QStringLiteral("layers")).toArray(), layers);
    QCOMPARE(written.value(QStringLiteral("palette")).toObject().value(QStringLiteral("accent")).toString(),
             QStringLiteral("#ff8800"));
    DesignCode back;
    QVERIFY(DesignCode::load(path, &back, &why));
    QCOMPARE(back.words.value(QStringLiteral("title")), QStringLiteral("Hi"));
    // Writing what was read back gives the same JSON again, so repeated saves neither lose nor add
    // anything.
    QCOMPARE(DesignCode::toJson(back), written);
    // save() does not create missing folders; it reports the failure.
    QVERIFY(!DesignCode::save(c, dir.filePath(QStringLiteral("missing/ring.jvcode")), &why));
    QVERIFY(why.startsWith(QStringLiteral("The file could not be written: ")));
}

void TestDesignCode::kindNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("intro") << "intro"
                           << "Intro";
    QTest::newRow("lower") << "lower"
                           << "Lower third";
    QTest::newRow("outro") << "outro"
                           << "Ending";
    QTest::newRow("title") << "title"
                           << "Title";
    // The comparison minds case: "Intro" with a capital is not the kind "intro" and falls back to
    // "Title", like any unknown kind.
    QTest::newRow("other") << "Intro"
                           << "Title";
}

void TestDesignCode::kindNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QCOMPARE(DesignCode::kindName(kind), name);
}

QTEST_GUILESS_MAIN(TestDesignCode)
#include "tst_designcode.moc"
