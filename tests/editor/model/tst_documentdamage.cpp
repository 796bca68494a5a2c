// A short smoke run of what the fuzz target does by hand: damaged documents
// never crash the reader, and whatever it accepts writes back stably.
#include "editor/model/document.h"
#include "tests/support/projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace editor;
using testsupport::sampleProject;

namespace {

// Reads the bytes; when accepted, write -> read -> write must give the same bytes.
bool survives(const QByteArray& bytes, QString* why)
{
    Project p;
    QString error;
    DocumentReport report;
    // Refusing damaged input is a good result, provided the reader says why.
    if (!readProjectDocument(bytes, p, error, &report)) {
        if (error.isEmpty()) {
            *why = QStringLiteral("refused without a message");
            return false;
        }
        return true;
    }
    // The first output is the reference, not the input: the reader may drop or correct values, so
    // damaged input need not match what is written. From the first write on, the bytes must no
    // longer change.
    const QByteArray written = p.writeDocument();
    Project again;
    if (!readProjectDocument(written, again, error)) {
        *why = QStringLiteral("own output refused: ") + error;
        return false;
    }
    if (again.writeDocument() != written) {
        *why = QStringLiteral("second write differs");
        return false;
    }
    // A project that holds together still does once written and read back.
    QString fault;
    // An accepted project may be inconsistent, as the reader takes more than the check passes.
    // Only a project that was consistent before writing has to be so afterwards.
    if (p.checkConsistency(&fault)) {
        if (!again.checkConsistency(&fault)) {
            *why = QStringLiteral("read back inconsistent: ") + fault;
            return false;
        }
    }
    return true;
}

// Replaces every value of the tree, one at a time, by a value of another type.
void typeSwaps(const QJsonValue& v, const std::function<QJsonValue(const QJsonValue&)>& rebuild,
               QList<QByteArray>& out, int depth = 0)
{
    // Covers every JSON type: null, true, two numbers, a string, an array and an object. The
    // second number is one below the smallest 32-bit integer. Values of the same type are skipped,
    // so a number field never receives these numbers here; hugeNumbers covers that.
    static const QJsonValue others[] = {QJsonValue(), QJsonValue(true), QJsonValue(1e308), QJsonValue(-2147483649.0),
                                        QJsonValue(QStringLiteral("x")), QJsonValue(QJsonArray {1}),
                                        QJsonValue(QJsonObject {{QStringLiteral("a"), 1}})};
    // Bounds the recursion, and with it the number of documents, since each one is a full copy of
    // the tree.
    if (depth > 6)
        return;
    for (const QJsonValue& o : others) {
        // rebuild puts the changed value back into a copy of all its enclosing levels, so each
        // entry is a whole document. At the top level a value that is no object turns into an
        // empty object through toObject.
        if (o.type() != v.type())
            out.append(QJsonDocument(rebuild(o).toObject()).toJson(QJsonDocument::Compact));
    }
    if (v.isObject()) {
        const QJsonObject obj = v.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const QString key = it.key();
            // Each level wraps the rebuild of the level above. Changing the id in a track makes a
            // copy of the track, then of the track list, then of the top object. The references
            // captured stay valid because the function is only called during this recursion.
            typeSwaps(it.value(), [&](const QJsonValue& nv) {
                QJsonObject copy = obj;
                copy.insert(key, nv);
                return rebuild(copy);
            }, out, depth + 1);
        }
    } else if (v.isArray()) {
        const QJsonArray arr = v.toArray();
        // Two elements are enough to reach the fields of a list's records without the count
        // growing with the list.
        for (qsizetype i = 0; i < std::min<qsizetype>(arr.size(), 2); ++i) {
            typeSwaps(arr.at(i), [&](const QJsonValue& nv) {
                QJsonArray copy = arr;
                copy.replace(i, nv);
                return rebuild(copy);
            }, out, depth + 1);
        }
    }
}

} // namespace

class TestDocumentDamage : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this once before the other tests. It fills m_good, and if the undamaged document
    // fails here, the others do not run.
    void initTestCase();
    void truncations();
    void byteFlips();
    void wrongTypes();
    void deepNesting();
    void hugeNumbers_data();
    void hugeNumbers();
    void storedCorpus();

private:
    QByteArray m_good;
};

void TestDocumentDamage::initTestCase()
{
    m_good = sampleProject().writeDocument();
    QString why;
    QVERIFY2(survives(m_good, &why), qPrintable(why));
}

void TestDocumentDamage::truncations()
{
    // The compact form has no indentation, so cuts fall on content and not on blanks.
    const QByteArray compact = QJsonDocument::fromJson(m_good).toJson(QJsonDocument::Compact);
    // Gives about 400 cuts: 10000 bytes are cut every 25. A document under 400 bytes would give 0,
    // and the loop would not advance, hence the minimum of 1.
    const qsizetype step = std::max<qsizetype>(1, compact.size() / 400);
    // Begins with empty input and ends before the complete document.
    for (qsizetype n = 0; n < compact.size(); n += step) {
        QString why;
        QVERIFY2(survives(compact.left(n), &why), qPrintable(QStringLiteral("at %1: %2").arg(n).arg(why)));
    }
}

void TestDocumentDamage::byteFlips()
{
    // The fixed seed gives the same damage in each run, so the round number in a failure message
    // is enough to repeat it.
    QRandomGenerator random(7);
    const QByteArray compact = QJsonDocument::fromJson(m_good).toJson(QJsonDocument::Compact);
    for (int round = 0; round < 600; ++round) {
        QByteArray b = compact;
        // Changes one to four bytes, depending on the round. Any byte value may be written,
        // including ones that break UTF-8.
        for (int k = 0; k < 1 + round % 4; ++k)
            b[random.bounded(int(b.size()))] = char(random.bounded(256));
        QString why;
        QVERIFY2(survives(b, &why), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(why)));
    }
}

void TestDocumentDamage::wrongTypes()
{
    const QJsonObject top = QJsonDocument::fromJson(m_good).object();
    QList<QByteArray> cases;
    typeSwaps(top, [](const QJsonValue& v) { return v; }, cases);
    // Guards against a walk that finds next to nothing, which would let the loop below pass
    // without testing much.
    QVERIFY(cases.size() > 200);
    // A spread of at most about 800 of them keeps the run short; the fuzz
    // target covers the rest.
    const qsizetype stride = std::max<qsizetype>(1, cases.size() / 800);
    for (qsizetype i = 0; i < cases.size(); i += stride) {
        const QByteArray& b = cases.at(i);
        QString why;
        QVERIFY2(survives(b, &why), qPrintable(why + QStringLiteral(" in ") + QString::fromUtf8(b.left(200))));
    }
}

void TestDocumentDamage::deepNesting()
{
    for (const char* place : {"\"rundown\":", "\"fx\":", "\"clips\":", "\"media\":"}) {
        for (int depth : {100, 5000, 200000}) {
            // Every opening is closed again, so the text is well formed and only its depth is
            // unusual. Depth 2 would read {"a":{"a":1}}. The largest depth would exhaust the stack
            // of a reader that recursed without a limit.
            const QByteArray open = QByteArray("{\"a\":").repeated(depth);
            const QByteArray close = QByteArray("}").repeated(depth);
            const QByteArray b = "{\"app\":\"JORV Editor\"," + QByteArray(place) + open + "1" + close + "}";
            // The same depth is tried with arrays, as objects and arrays may take different paths
            // through a reader.
            QString why;
            QVERIFY2(survives(b, &why), qPrintable(why));
            const QByteArray arrays = "{\"app\":\"JORV Editor\"," + QByteArray(place) + QByteArray("[").repeated(depth)
                + QByteArray("]").repeated(depth) + "}";
            QVERIFY2(survives(arrays, &why), qPrintable(why));
        }
    }
}

void TestDocumentDamage::hugeNumbers_data()
{
    QTest::addColumn<QByteArray>("member");
    // The values sit at or beyond the ends of 32-bit and 64-bit integers and of double. The 64-bit
    // ones are written as strings, because a JSON number read as a double is exact only up to 2 to
    // the power of 53.
    for (const char* m : {"\"fps\":1e400", "\"width\":-1e300", "\"nextId\":2147483647", "\"nextId\":1e20",
                          "\"sequenceId\":2147483647", "\"markIn\":\"9223372036854775807\"",
                          "\"markOut\":\"-9223372036854775808\"",
                          "\"clips\":[{\"id\":2147483647,\"media\":1,\"track\":2147483647,\"start\":\"9223372036854775807\","
                          "\"length\":\"9223372036854775807\",\"in\":\"-9223372036854775808\",\"speed\":1e308,"
                          "\"ramp\":[[1e308,-1e308]],\"transition\":{\"kind\":\"k\",\"length\":\"9223372036854775807\"}}]"}) {
        QTest::newRow(m) << QByteArray(m);
    }
}

void TestDocumentDamage::hugeNumbers()
{
    QFETCH(QByteArray, member);
    // Media 1 and the track with the largest 32-bit id are there so that the clip in the last row
    // refers to existing records and is not dropped for a missing one.
    const QByteArray b = "{\"app\":\"JORV Editor\",\"media\":[{\"id\":1,\"durationUs\":\"9223372036854775807\"}],"
                         "\"tracks\":[{\"id\":2147483647}]," + member + "}";
    QString why;
    QVERIFY2(survives(b, &why), qPrintable(why));
    // survives keeps its project to itself, so the bytes are read once more to look at the
    // resulting values.
    Project p;
    QString error;
    if (!readProjectDocument(b, p, error))
        return; // a number beyond what JSON text can hold is no JSON
    // Nothing read can make frame arithmetic overflow.
    QVERIFY(p.endFrame() >= 0);
    // Media 1 has the largest 64-bit duration, and its frame count must still come out positive
    // rather than wrapped.
    for (const Media& m : std::as_const(p.media))
        QVERIFY(p.mediaFrames(m) >= 1);
    QVERIFY(p.fps >= kMinFps && p.fps <= kMaxFps);
    QVERIFY(p.size.width() >= kMinFrameSide && p.size.height() <= kMaxFrameSide);
}

void TestDocumentDamage::storedCorpus()
{
    // The macro has to be a string literal supplied by the build, since it is joined to the path
    // at compile time.
    const QDir corpus(QStringLiteral(JORV_SOURCE_DIR "/fuzz/projectdocument/corpus"));
    const QStringList files = corpus.entryList(QDir::Files);
    // With a missing or empty directory the loop below would pass without reading anything.
    QVERIFY(!files.isEmpty());
    for (const QString& name : files) {
        QFile f(corpus.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString why;
        QVERIFY2(survives(f.readAll(), &why), qPrintable(name + QStringLiteral(": ") + why));
    }
}

// Supplies main with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestDocumentDamage)
#include "tst_documentdamage.moc"
