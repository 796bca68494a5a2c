/*
 * Checks how a project document is read, clamped, reported on and written, mostly by handing small
 * hand-made JSON objects to the reader and comparing the Project that comes out. Bytes pass
 * through readProjectDocument() into a Project, and what the reader dropped, renumbered or raised
 * is gathered in a DocumentReport. The way back runs through writeDocument(), and many tests read
 * its bytes again to show that nothing is lost. Other tests use a real file in a temporary folder,
 * or call the readers and writers of a single part, such as a bus, a plugin chain or a sequence
 * body. Each test builds its own projects, so their order does not matter.
 */
#include "editor/model/buses.h"
#include "editor/model/document.h"
#include "editor/model/sequencebody.h"
#include "tests/support/projectbuilder.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace editor;
using testsupport::sampleProject;

namespace {

// Compared as a whole string in refusals(), so a change of wording in the reader has to be made
// here too.
const QString NotAProject = QStringLiteral("This is not an JORV Editor project.");

// The insert replaces an "app" the caller may have given. Tests of a missing or wrong marker
// therefore spell out raw bytes instead of calling this.
QByteArray doc(const QJsonObject& o)
{
    QJsonObject all = o;
    all.insert("app", "JORV Editor");
    return QJsonDocument(all).toJson(QJsonDocument::Compact);
}

// A refusal is only logged and does not fail the test. The caller then gets a default Project,
// because a refused read leaves its target alone, so an expectation that equals the defaults also
// holds for a refused document. Look for "refused:" in the log when a result is puzzling.
Project readOk(const QByteArray& bytes, DocumentReport* report = nullptr)
{
    Project p;
    QString error;
    if (!readProjectDocument(bytes, p, error, report))
        qWarning("refused: %s", qPrintable(error));
    return p;
}

// Parses the written bytes again, so the checks see what a file would hold. QJsonObject sorts its
// keys, so this cannot show the order of members; tests of order look at the bytes themselves.
QJsonObject written(const Project& p)
{
    return QJsonDocument::fromJson(p.writeDocument()).object();
}

// The duration is text because 64-bit values are stored as text; a JSON number in its place reads
// as 0. Ten million microseconds are 10 seconds, or 250 frames at the default 25 fps.
QJsonObject mediaEntry(int id)
{
    return QJsonObject {{"id", id}, {"path", "/m/a.mov"}, {"hasVideo", true}, {"hasAudio", true}, {"durationUs", "10000000"}};
}

// The length is a QJsonValue so that a row can pass a value of the wrong type. Passing Undefined
// leaves the member out altogether, since QJsonObject does not store undefined values.
QJsonObject clipObject(int id, int media, int track, const QJsonValue& length = "10")
{
    return QJsonObject {{"id", id}, {"media", media}, {"track", track}, {"start", "0"}, {"length", length}, {"in", "0"}};
}

// With these ids a clip on track 1 sits on picture and one on track 2 on sound. Both kinds are
// present, so the reader has no track to add and takes no fresh id for one.
QJsonArray twoTracks()
{
    return QJsonArray {QJsonObject {{"id", 1}, {"kind", "video"}}, QJsonObject {{"id", 2}, {"kind", "audio"}}};
}

// A body with one media entry (id 9) and two tracks, plus the given clip.
Project readClip(const QJsonObject& clip, DocumentReport* report = nullptr)
{
    return readOk(doc({{"media", QJsonArray {mediaEntry(9)}}, {"tracks", twoTracks()}, {"clips", QJsonArray {clip}},
                       {"sequenceId", 20}, {"nextId", 30}}),
                  report);
}


} // namespace

// A slot ending in _data fills the table for the slot named before the suffix, and Qt Test runs
// that slot once for each row. The rows are matched by column name in QFETCH, so names and types
// must agree on both sides.
class TestProjectDocument : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void tooLargeIsRefusedBeforeParsing();
    void onlyApp();
    void topLevelTolerance();
    void storedSequences();
    void counterRaisedAboveEveryId();
    void counterRaisedAboveReferences();
    void rundown();
    void writerLeavesDefaultsOut();
    void masteringSavedAndRead_data();
    void masteringSavedAndRead();
    void everyFieldRoundTrips();
    void studioMontageDocument();

    void clipDrops_data();
    void clipDrops();
    void bodyWithoutTracks();
    void trackClamps();
    void clipClamps();
    void transitionLength();
    void marks_data();
    void marks();
    void danglingBusFeedsMaster();
    void subtitles();
    void trackWriting();

    void buses();
    void pluginSlots();
    void transitionJson();
    void clipLookKeptWhenWritten();
    void files();
    void documentBytesAreWhatTheFileHolds_data();
    void documentBytesAreWhatTheFileHolds();
    void sequenceBodyAlone();
};

// The flag picks the expected message: a document with a higher format version is told apart from
// one that is not a project at all.
void TestProjectDocument::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("newer");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not json") << QByteArray("hello") << false;
    // Five bytes off the end remove the closing quote of "media" and everything after it, so the
    // text stops inside a key.
    QTest::newRow("truncated") << doc({{"media", QJsonArray()}}).chopped(5) << false;
    QTest::newRow("array") << QByteArray(R"([{"app":"JORV Editor"}])") << false;
    QTest::newRow("no app") << QByteArray(R"({"width":100})") << false;
    QTest::newRow("other case") << QByteArray(R"({"app":"jorv editor"})") << false;
    QTest::newRow("app not text") << QByteArray(R"({"app":1})") << false;
    QTest::newRow("newer") << doc({{"formatVersion", 2}}) << true;
    // Neither 1.5 nor 1e300 is an int, and QJsonValue::toInt() gives its default for both. A
    // version check built on it would let these two rows through.
    QTest::newRow("newer fraction") << doc({{"formatVersion", 1.5}}) << true;
    QTest::newRow("newer huge") << QByteArray(R"({"app":"JORV Editor","formatVersion":1e300})") << true;
}

void TestProjectDocument::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, newer);
    Project p;
    // A frame rate other than the default of 25 makes the last comparison meaningful: a reader
    // that reset the project before refusing would be caught.
    p.fps = 60;
    const Project before = p;
    QString error;
    QVERIFY(!readProjectDocument(bytes, p, error));
    if (newer)
        QVERIFY2(error.contains("newer version of JORV Editor"), qPrintable(error));
    else
        QCOMPARE(error, NotAProject);
    QCOMPARE(p, before);
}

void TestProjectDocument::tooLargeIsRefusedBeforeParsing()
{
    QByteArray big = doc({});
    // JSON allows spaces after the closing brace, so the document would parse. Its size, the cap
    // plus the few bytes of the object, is the one reason left to refuse it.
    big.append(QByteArray(MaxProjectDocumentBytes, ' '));
    Project p;
    QString error;
    QVERIFY(!readProjectDocument(big, p, error));
    QVERIFY(error.contains("64 MiB"));
}

// The marker alone makes a valid document. The missing tracks are added first with ids 1 and 2,
// the sequence then takes 3, and the counter ends at 4. Filling in defaults loses nothing, so no
// warning is due.
void TestProjectDocument::onlyApp()
{
    DocumentReport report;
    const Project p = readOk(R"({"app":"JORV Editor"})", &report);
    QCOMPARE(p.size, QSize(1920, 1080));
    QCOMPARE(p.fps, 25);
    QVERIFY(p.media.isEmpty());
    QCOMPARE(p.tracks.size(), 2);
    QCOMPARE(p.tracks.at(0).id, 1);
    QCOMPARE(p.tracks.at(0).kind, 0);
    QCOMPARE(p.tracks.at(1).id, 2);
    QCOMPARE(p.tracks.at(1).kind, 1);
    QCOMPARE(p.sequenceId, 3);
    QCOMPARE(p.sequenceName, QStringLiteral("Sequence 1"));
    QCOMPARE(p.nextId, 4);
    QVERIFY(!report.hasWarning());
    QCOMPARE(report.warning(), QString());
}

void TestProjectDocument::topLevelTolerance()
{
    // An integer out of range is moved to the nearest limit, so 0 and -5 become 1. A value that is
    // no int, such as 29.97 or 1e12, falls back to the default of 25 instead.
    QCOMPARE(readOk(doc({{"fps", 0}})).fps, 1);
    QCOMPARE(readOk(doc({{"fps", -5}})).fps, 1);
    QCOMPARE(readOk(doc({{"fps", 29.97}})).fps, 25);
    QCOMPARE(readOk(doc({{"fps", 1e12}})).fps, 25);
    QCOMPARE(readOk(doc({{"fps", 100000}})).fps, kMaxFps);
    QCOMPARE(readOk(doc({{"width", "1280"}})).size.width(), 1920);
    QCOMPARE(readOk(doc({{"width", 0}, {"height", 99999999}})).size, QSize(kMinFrameSide, kMaxFrameSide));
    QCOMPARE(readOk(doc({{"formatVersion", 1}})).fps, 25);
    // A version stored as text is not taken as a number, so "9" does not count as newer.
    QCOMPARE(readOk(doc({{"formatVersion", "9"}})).fps, 25);
    // The bare 7 still yields an entry, with a frame size of 0 by 0 and defaults elsewhere. The
    // list keeps its length, and the valid entry before it is not affected.
    const Project m = readOk(doc({{"media", QJsonArray {QJsonObject {{"id", 1}, {"durationUs", 5000000}}, 7}}}));
    QCOMPARE(m.media.size(), 2);
    QCOMPARE(m.media.at(0).durationUs, 0);
    QCOMPARE(m.media.at(1), Media {.size = QSize(0, 0)});
    const Project huge = readOk(doc({{"media", QJsonArray {QJsonObject {{"id", 1}, {"durationUs", "99999999999999999999999"}}}}}));
    QCOMPARE(huge.media.at(0).durationUs, 0); // does not parse as 64 bits
    // The largest 64-bit duration is accepted as it stands. Multiplied by 25 fps in 64 bits it
    // would overflow, so a positive frame count shows that the conversion copes with it.
    const Project big = readOk(doc({{"media", QJsonArray {QJsonObject {{"id", 1}, {"durationUs", "9223372036854775807"}}}}}));
    QVERIFY(big.mediaFrames(big.media.at(0)) > 0);
}

// The open sequence has id 10 and the counter stands at 50. The bodies with id 0 and without an id
// are dropped. The one with 10 clashes with the open sequence and the second 11 with the first, so
// both get fresh ids from 50 up; the first 11 and the 12 keep theirs. Order is kept throughout.
void TestProjectDocument::storedSequences()
{
    const auto body = [](const QJsonValue& id, const QString& name) {
        QJsonObject o {{"sequenceName", name}, {"tracks", twoTracks()}};
        // An absent id and an id of 0 are separate cases in the file, although both lead to a
        // dropped body.
        if (!id.isUndefined())
            o.insert("sequenceId", id);
        return o;
    };
    DocumentReport report;
    const Project p = readOk(doc({{"sequenceId", 10}, {"nextId", 50},
                                  {"sequences", QJsonArray {body(0, "zero"), body(QJsonValue::Undefined, "absent"),
                                                            body(11, "first"), body(10, "same as open"),
                                                            body(11, "duplicate"), body(12, "last")}}}),
                             &report);
    QCOMPARE(p.sequences.size(), 4);
    QCOMPARE(p.sequences.at(0).name, QStringLiteral("first"));
    QCOMPARE(p.sequences.at(0).id, 11);
    QCOMPARE(p.sequences.at(1).name, QStringLiteral("same as open"));
    QCOMPARE(p.sequences.at(2).name, QStringLiteral("duplicate"));
    QCOMPARE(p.sequences.at(3).id, 12);
    // Five different ids, the open sequence and four stored ones, prove that no two share one. A
    // set smaller than that would mean a clash had survived the renumbering.
    QSet<int32_t> ids {p.sequenceId};
    for (const Sequence& s : p.sequences)
        ids.insert(s.id);
    QCOMPARE(ids.size(), 5); // every body kept under its own id
    QVERIFY(p.sequences.at(1).id >= 50 && p.sequences.at(2).id >= 50);
    QCOMPARE(report.droppedSequences, 2);
    QCOMPARE(report.renumberedSequences, 2);
    QVERIFY(report.hasWarning());

    // Both bodies are written back and read again without loss.
    DocumentReport again;
    // The fresh ids are what gets written, so the second read finds no clash and has nothing to
    // renumber.
    const Project back = readOk(p.writeDocument(), &again);
    QCOMPARE(back, p);
    QCOMPARE(again.renumberedSequences, 0);
}

// The highest id in the document is 90, on a bus inside the stored sequence, while the counter
// says 2. Fresh ids must start at 91: the open sequence's added audio track takes 91, the stored
// one's takes 92, the open sequence itself 93, and the counter is left at 94. Had stored bodies
// been skipped in the search, these ids could collide with theirs.
void TestProjectDocument::counterRaisedAboveEveryId()
{
    const QJsonObject inner {{"sequenceId", 70}, {"tracks", QJsonArray {QJsonObject {{"id", 71}}}},
                             {"buses", QJsonArray {QJsonObject {{"id", 90}}}}};
    DocumentReport report;
    Project p = readOk(doc({{"nextId", 2}, {"media", QJsonArray {mediaEntry(40)}},
                            {"tracks", QJsonArray {QJsonObject {{"id", 5}, {"kind", "video"}}}},
                            {"clips", QJsonArray {QJsonObject {{"id", 60}, {"media", 40}, {"track", 5}, {"length", "5"}, {"link", 80}}}},
                            {"subtitles", QJsonArray {QJsonObject {{"id", 85}}}},
                            {"sequences", QJsonArray {inner}}}),
                       &report);
    QVERIFY(report.counterRaised);
    QCOMPARE(p.clips.size(), 1);
    // The audio tracks the reader had to add (open and stored) take fresh ids.
    QCOMPARE(p.tracks.last().kind, 1);
    QCOMPARE(p.tracks.last().id, 91);
    QCOMPARE(p.sequences.first().tracks.last().id, 92);
    QCOMPARE(p.sequenceId, 93);
    QCOMPARE(p.nextId, 94);
    // The first id handed out after opening is the counter itself.
    QCOMPARE(p.addTrack(0), 94);
}

void TestProjectDocument::counterRaisedAboveReferences()
{
    // A removed sequence is still named by a rundown item and an orphaned
    // entry; a sequence made after opening must not take that id.
    QJsonObject orphan = mediaEntry(3);
    orphan.insert("generator", "sequence");
    orphan.insert("sequence", 40);
    const QJsonObject rundown {{"title", "News"}, {"items", QJsonArray {QJsonObject {{"slug", "a"}, {"sequence", 45}}}}};
    const QJsonObject clip {{"id", 6}, {"media", 3}, {"track", 1}, {"length", "5"}, {"parent", 50}};
    DocumentReport report;
    // A counter of 7 is already above every id that an object carries here, the highest being the
    // clip's 6. The references 40, 45 and 50 alone raise it, and the clip's parent, 50, is the
    // highest, which gives 51.
    Project p = readOk(doc({{"nextId", 7}, {"media", QJsonArray {orphan}}, {"tracks", twoTracks()},
                            {"clips", QJsonArray {clip}}, {"sequenceId", 4}, {"rundown", rundown}}),
                       &report);
    QVERIFY(report.counterRaised);
    QCOMPARE(p.nextId, 51);
    QVERIFY(p.addSequence(QStringLiteral("New"), false) > 50);
}

void TestProjectDocument::rundown()
{
    // An empty object reads as the default rundown, just like a missing one.
    QCOMPARE(readOk(doc({{"rundown", QJsonObject()}})).rundown, Rundown());
    QCOMPARE(readOk(doc({{"rundown", QJsonObject {{"onAir", "18:00"}}}})).rundown.onAir, QStringLiteral("18:00"));
    Project p;
    p.rundown.onAir = "20:00";
    p.rundown.target = 900;
    // Kept even without a title or items.
    QCOMPARE(readOk(p.writeDocument()).rundown, p.rundown);
    // A default rundown is not written at all, so plain projects carry no such member.
    QVERIFY(!written(Project()).contains("rundown"));
}

// Optional members are left out while they hold their default, whereas media, buses and markers
// are arrays in any case, even when empty. A reader of the file may rely on those three being
// there.
void TestProjectDocument::writerLeavesDefaultsOut()
{
    const Project p;
    const QJsonObject o = written(p);
    QCOMPARE(o.value("app").toString(), QStringLiteral("JORV Editor"));
    QCOMPARE(o.value("formatVersion").toInt(), 1);
    QVERIFY(!o.contains("broadcastSafe"));
    QVERIFY(!o.contains("sequences"));
    QVERIFY(!o.contains("subtitles"));
    QVERIFY(!o.contains("multicam"));
    QVERIFY(!o.contains("markIn"));
    QVERIFY(o.value("media").isArray());
    QVERIFY(o.value("buses").isArray());
    QVERIFY(o.value("markers").isArray());
    // Writing must be repeatable to the byte, so that saving an unchanged project gives the same
    // file.
    QCOMPARE(p.writeDocument(), p.writeDocument());
    QVERIFY(p.writeDocument().startsWith("{\n    \"app\": \"JORV Editor\","));
    QVERIFY(p.writeDocument().indexOf("\"markIn\"") < 0);
    // Members sorted by name, "markIn" before "markers".
    Project marked;
    marked.markIn = 1;
    const QByteArray text = marked.writeDocument();
    QVERIFY(text.indexOf("\"markIn\"") < text.indexOf("\"markers\""));
}

// The columns after the first hold the expected values in the project. An empty primaries column
// goes with the default luminances 0.005 and 1000, even in the row whose file asks for 4000:
// without a known display its luminances are ignored.
void TestProjectDocument::masteringSavedAndRead_data()
{
    QTest::addColumn<QJsonValue>("stored"); // the file's "mastering", undefined when absent
    QTest::addColumn<QString>("primaries");
    QTest::addColumn<double>("minLuminance");
    QTest::addColumn<int>("maxLuminance");
    QTest::addColumn<int>("maxCll");
    QTest::addColumn<int>("maxFall");
    const QJsonObject whole{{"primaries", "bt2020"},
                            {"minLuminance", 0.0025},
                            {"maxLuminance", 1200},
                            {"maxCll", 900},
                            {"maxFall", 300}};
    QTest::newRow("older file, none") << QJsonValue(QJsonValue::Undefined) << QString() << 0.005 << 1000 << 0 << 0;
    QTest::newRow("display and light levels") << QJsonValue(whole) << "bt2020" << 0.0025 << 1200 << 900 << 300;
    QTest::newRow("display alone") << QJsonValue(QJsonObject{{"primaries", "p3"}, {"maxLuminance", 4000}}) << "p3"
                                   << 0.005 << 4000 << 0 << 0;
    QTest::newRow("light levels alone") << QJsonValue(QJsonObject{{"maxCll", 650}, {"maxFall", 120}}) << QString()
                                        << 0.005 << 1000 << 650 << 120;
    // Each number is moved to its nearest limit: -3 becomes 0.0001 and 90000 becomes 10000. The
    // two light levels are limited to 10000 each on their own, not against each other.
    QTest::newRow("out of range") << QJsonValue(QJsonObject{{"primaries", "bt709"},
                                                            {"minLuminance", -3},
                                                            {"maxLuminance", 90000},
                                                            {"maxCll", 20000},
                                                            {"maxFall", 30000}})
                                  << "bt709" << 0.0001 << 10000 << 10000 << 10000;
    // Unknown primaries name no display; the light levels still hold.
    QTest::newRow("unknown primaries") << QJsonValue(
        QJsonObject{{"primaries", "dci"}, {"maxLuminance", 4000}, {"maxCll", 500}})
                                       << QString() << 0.005 << 1000 << 500 << 0;
    QTest::newRow("not an object") << QJsonValue(7) << QString() << 0.005 << 1000 << 0 << 0;
}

// The project's HDR mastering through its file: what is read, what is
// written back by both writers, and a file without it as before.
void TestProjectDocument::masteringSavedAndRead()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, primaries);
    QFETCH(double, minLuminance);
    QFETCH(int, maxLuminance);
    QFETCH(int, maxCll);
    QFETCH(int, maxFall);
    QJsonObject top{{"nextId", 30}};
    // The row of the file without mastering must have no member at all, which differs from one
    // holding a wrong type such as 7.
    if (!stored.isUndefined())
        top.insert("mastering", stored);
    const Project p = readOk(doc(top));
    QCOMPARE(p.mastering.primaries, primaries);
    QCOMPARE(p.mastering.minLuminance, minLuminance);
    QCOMPARE(p.mastering.maxLuminance, maxLuminance);
    QCOMPARE(p.mastering.maxCll, maxCll);
    QCOMPARE(p.mastering.maxFall, maxFall);

    QTemporaryDir dir;
    const QString path = dir.filePath("graded.jorvedit");
    QString error;
    QVERIFY2(writeProjectFile(path, p, error), qPrintable(error));
    Project back;
    QVERIFY2(readProjectFile(path, back, error), qPrintable(error));
    QCOMPARE(back.mastering, p.mastering);
    QCOMPARE(back, p);
    // Both writers must agree byte for byte, which includes how fractions such as 0.0025 are
    // printed, not just the values they stand for.
    QCOMPARE(p.writeDocument(), writeProjectDocumentWithQt(p));
    const QJsonObject saved = written(p);
    // In these rows the member is written when there is a display or a light level. With the light
    // levels alone it holds 650 and 120 but no luminances, since those mean nothing to the reader
    // without primaries.
    QCOMPARE(saved.contains("mastering"), !primaries.isEmpty() || maxCll > 0);
    const QJsonObject m = saved.value("mastering").toObject();
    QCOMPARE(m.value("primaries").toString(), primaries);
    QCOMPARE(m.contains("maxLuminance"), !primaries.isEmpty());
    QCOMPARE(m.value("maxCll").toInt(), maxCll);
    // An edit of the mastering is a change of the project.
    Project other = p;
    // The sum may pass the reader's limit of 10000, which does not matter here because this
    // project is compared and not written.
    other.mastering.maxFall += 1;
    QVERIFY(other != p);
}

// The parts are compared one by one before the whole, so a failure points at the part that was
// lost. A field added to the project is covered once sampleProject() gives it a value other than
// its default.
void TestProjectDocument::everyFieldRoundTrips()
{
    const Project p = sampleProject();
    const QByteArray bytes = p.writeDocument();
    DocumentReport report;
    const Project back = readOk(bytes, &report);
    QVERIFY(!report.hasWarning());
    QVERIFY(!report.counterRaised);
    QCOMPARE(back.media, p.media);
    QCOMPARE(back.tracks, p.tracks);
    QCOMPARE(back.buses, p.buses);
    QCOMPARE(back.master, p.master);
    // A dropped clip would have raised a warning and ended the test above, so the index stays
    // inside the list that was read. The inner loop goes through the parameters singly to name the
    // failing one by its key.
    for (qsizetype i = 0; i < p.clips.size(); ++i) {
        for (int id = 0; id < ParamCount; ++id)
            QVERIFY2(back.clips.at(i).fx->params.at(id) == p.clips.at(i).fx->params.at(id), paramInfo(id).key);
        QVERIFY(back.clips.at(i).fx == p.clips.at(i).fx);
        QCOMPARE(back.clips.at(i), p.clips.at(i));
    }
    QCOMPARE(back.subtitles, p.subtitles);
    QCOMPARE(back.sequences, p.sequences);
    QCOMPARE(back.rundown, p.rundown);
    QCOMPARE(back, p);
    // Reading and writing once more changes no byte, so the document does not drift from save to
    // save.
    QCOMPARE(back.writeDocument(), bytes);
}

// A literal document that is compact and has no buses, master or subtitles, unlike what
// writeDocument() produces. Its parts fit together: 1800 frames at 30 fps are the 60 seconds of
// the media entry. The counter of 6 is just above the highest id, 5, so it is kept.
void TestProjectDocument::studioMontageDocument()
{
    const QByteArray bytes = R"({"app":"JORV Editor","formatVersion":1,"width":1280,"height":720,"fps":30,"nextId":6,
        "media":[{"id":1,"path":"/rec/show.mp4","hasVideo":true,"hasAudio":true,"still":false,"durationUs":"60000000","width":1280,"height":720,"fps":30,"generator":""}],
        "tracks":[{"id":2,"kind":"video"},{"id":3,"kind":"audio"}],
        "clips":[{"id":4,"media":1,"track":2,"start":"0","length":"1800","in":"0","link":0}],
        "markers":[],"sequenceId":5,"sequenceName":"Recording"})";
    DocumentReport report;
    const Project p = readOk(bytes, &report);
    QCOMPARE(p.size, QSize(1280, 720));
    QCOMPARE(p.clips.size(), 1);
    QCOMPARE(p.sequenceName, QStringLiteral("Recording"));
    QCOMPARE(p.nextId, 6);
    QVERIFY(!report.hasWarning());
}

// Each row breaks one thing about a clip that would be valid with media 9, track 1 or 2 and a
// length above zero.
void TestProjectDocument::clipDrops_data()
{
    QTest::addColumn<QJsonObject>("clip");
    QTest::newRow("unknown media") << clipObject(40, 8, 1);
    QTest::newRow("unknown track") << clipObject(40, 9, 7);
    QTest::newRow("zero length") << clipObject(40, 9, 1, "0");
    QTest::newRow("no length") << clipObject(40, 9, 1, QJsonValue::Undefined);
    // Frame counts are read from text, so the number 10 counts as no length and the clip goes.
    QTest::newRow("numeric length") << clipObject(40, 9, 1, 10);
    QTest::newRow("negative length") << clipObject(40, 9, 1, "-4");
}

// A good clip follows the broken one, to show that dropping one clip does not cost its neighbour
// and that the report counts just the one.
void TestProjectDocument::clipDrops()
{
    QFETCH(QJsonObject, clip);
    DocumentReport report;
    const Project p = readOk(doc({{"media", QJsonArray {mediaEntry(9)}}, {"tracks", twoTracks()},
                                  {"clips", QJsonArray {clip, clipObject(41, 9, 2)}}}),
                             &report);
    QCOMPARE(p.clips.size(), 1);
    QCOMPARE(p.clips.first().id, 41);
    QCOMPARE(report.droppedClips, 1);
    QVERIFY(report.hasWarning());
    QVERIFY(report.warning().contains("1"));
}

// The clip names track 1, which the file does not have, so it is dropped. The added tracks get 41
// and 42, because the search for the highest id sees the clip's 40 too. A fresh id can therefore
// never be one the file already used.
void TestProjectDocument::bodyWithoutTracks()
{
    const Project p = readOk(doc({{"nextId", 10}, {"media", QJsonArray {mediaEntry(9)}},
                                  {"clips", QJsonArray {clipObject(40, 9, 1)}}}));
    QCOMPARE(p.tracks.size(), 2);
    // Above every id of the file, the dropped clip's included.
    QCOMPARE(p.tracks.at(0).id, 41);
    QCOMPARE(p.tracks.at(1).id, 42);
    QVERIFY(p.clips.isEmpty());
}

// The kind is matched exactly: "Audio" with a capital is not "audio", and the track becomes video.
// Numbers are moved to the nearest limit, and even -1e300 ends at -60 rather than at a default.
void TestProjectDocument::trackClamps()
{
    const Project p = readOk(doc({{"tracks", QJsonArray {QJsonObject {{"id", 1}, {"kind", "Audio"}, {"volume", 20}, {"pan", -150},
                                                                      {"duck", 45}, {"height", 500}, {"group", -3}},
                                                         QJsonObject {{"id", 2}, {"kind", "audio"}, {"volume", -1e300}}}}}));
    const Track& t = p.tracks.at(0);
    QCOMPARE(t.kind, 0);
    QCOMPARE(t.volume, 12.0);
    QCOMPARE(t.pan, -100);
    QCOMPARE(t.duck, 30);
    QCOMPARE(t.height, 400);
    QCOMPARE(t.group, 0);
    QCOMPARE(p.tracks.at(1).volume, -60.0);
}

void TestProjectDocument::clipClamps()
{
    QJsonObject c = clipObject(40, 9, 1);
    c.insert("speed", 0);
    c.insert("interp", 5);
    c.insert("label", 9);
    c.insert("angle", -1);
    // Each point is repaired on its own and stays in its place. 1.5 and 20 are limited to 1 and
    // 10, the missing speed of the second point becomes 1, and the bare 5 becomes the point 0, 1.
    // The reader does not sort them, so the positions here still run downwards.
    c.insert("ramp", QJsonArray {QJsonArray {1.5, 20}, QJsonArray {0.5}, 5});
    const Clip r = readClip(c).clips.first();
    QCOMPARE(r.speed, 0.1);
    QCOMPARE(r.interp, 2);
    QCOMPARE(r.label, 8);
    QCOMPARE(r.angle, 0);
    QCOMPARE(r.ramp, (QList<QPointF> {{1, 10}, {0.5, 1}, {0, 1}}));
    // A number out of range is limited, but a value of the wrong type gives the default. Hence
    // speed 0 became 0.1 while the text "2" reads as 1.
    c.insert("speed", "2");
    QCOMPARE(readClip(c).clips.first().speed, 1.0);
    // Ten thousand million does not fit a 32-bit id, so the id reads as 0. The clip itself is
    // still kept.
    c.insert("id", 1e10);
    QCOMPARE(readClip(c).clips.first().id, 0);
}

// A transition cannot outlast its clip: 50 frames on a clip of 10 are cut to 10. A negative length
// becomes 0, and a transition of no length is left out when the project is written.
void TestProjectDocument::transitionLength()
{
    QJsonObject c = clipObject(40, 9, 1);
    c.insert("transition", QJsonObject {{"kind", "wipe"}, {"length", "50"}, {"color", "#80ff0000"}});
    const Clip longer = readClip(c).clips.first();
    QCOMPARE(longer.transition.length, 10);
    // In eight digits the first pair is the alpha, so 80 in hex gives 128 and the colour is a half
    // transparent red.
    QCOMPARE(longer.transition.color, QColor(255, 0, 0, 128));
    c.insert("transition", QJsonObject {{"kind", "wipe"}, {"length", "-5"}});
    Project p = readClip(c);
    QCOMPARE(p.clips.first().transition.length, 0);
    QVERIFY(!written(p).value("clips").toArray().at(0).toObject().contains("transition"));
}

// A value of -1 stands for no mark, and anything lower is raised to it. A mark that is present but
// not text reads as frame 0, not as absent.
void TestProjectDocument::marks_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(-1);
    QTest::newRow("number") << QJsonValue(100) << qint64(0);
    QTest::newRow("text") << QJsonValue("100") << qint64(100);
    QTest::newRow("below -1") << QJsonValue("-7") << qint64(-1);
}

void TestProjectDocument::marks()
{
    QFETCH(QJsonValue, value);
    QFETCH(qint64, expected);
    QJsonObject o;
    if (!value.isUndefined())
        o.insert("markIn", value);
    QCOMPARE(readOk(doc(o)).markIn, expected);
}

// A track sent to a bus that does not exist falls back to 0, which is the master. The second track
// shows that a bus the file does have is kept.
void TestProjectDocument::danglingBusFeedsMaster()
{
    const Project p = readOk(doc({{"tracks", QJsonArray {QJsonObject {{"id", 1}, {"bus", 7}},
                                                         QJsonObject {{"id", 2}, {"kind", "audio"}, {"bus", 8}}}},
                                  {"buses", QJsonArray {QJsonObject {{"id", 8}}}}}));
    QCOMPARE(p.tracks.at(0).bus, 0);
    QCOMPARE(p.tracks.at(1).bus, 8);
}

// The track with id 0 is dropped and counted. Cues are sorted by start, and the two that start at
// 50 keep their order from the file, so "late" comes before "b". Its end of 10 lies before its
// start and is moved to 51, which leaves one frame.
void TestProjectDocument::subtitles()
{
    const QJsonArray cues {QJsonObject {{"start", "50"}, {"end", "10"}, {"text", "late"}},
                           QJsonObject {{"start", "5"}, {"end", "9"}, {"text", "a"}, {"position", "x"}},
                           QJsonObject {{"start", "50"}, {"end", "60"}, {"text", "b"}}};
    DocumentReport report;
    const Project p = readOk(doc({{"subtitles", QJsonArray {QJsonObject {{"id", 0}},
                                                            QJsonObject {{"id", 4}, {"style", QJsonObject {{"size", 5}, {"appearMs", 10}, {"colour", "nonsense"}}},
                                                                         {"cues", cues}}}}}),
                             &report);
    QCOMPARE(report.droppedSubtitleTracks, 1);
    QCOMPARE(p.subtitles.size(), 1);
    const SubtitleTrack& t = p.subtitles.first();
    QCOMPARE(t.language, QStringLiteral("hy"));
    // Sizes and times below their limits are raised to 10 and 40, while an unreadable colour falls
    // back to opaque white.
    QCOMPARE(t.style.size, 10);
    QCOMPARE(t.style.appearMs, 40);
    QCOMPARE(t.style.color, QColor(255, 255, 255));
    QCOMPARE(t.cues.at(0).text, QStringLiteral("a"));
    QCOMPARE(t.cues.at(0).position, 0);
    QCOMPARE(t.cues.at(1).text, QStringLiteral("late"));
    QCOMPARE(t.cues.at(1).end, 51);
    // A missing position reads as -1, whereas the unreadable "x" above became 0.
    QCOMPARE(t.cues.at(1).position, -1);
    QCOMPARE(t.cues.at(2).text, QStringLiteral("b"));
    const QJsonObject style = written(p).value("subtitles").toArray().at(0).toObject().value("style").toObject();
    // The style is written in full, defaults included, unlike most optional parts. The box colour
    // carries its alpha in front.
    QCOMPARE(style.size(), 12);
    QCOMPARE(style.value("boxColour").toString(), QStringLiteral("#aa000000"));
}

// A default project has a video track with id 1 first and an audio track with id 3 at index 2.
// Optional fields appear once they leave their default, as sync does here, but an audio track's
// mixer fields are written in any case. QJsonObject::keys() is sorted, so the expected lists are
// alphabetical.
void TestProjectDocument::trackWriting()
{
    Project p;
    p.track(1)->sync = false;
    const QJsonObject plain = written(p).value("tracks").toArray().at(0).toObject();
    QCOMPARE(plain.keys(), (QStringList {"id", "kind", "locked", "muted", "sync"}));
    Project q;
    q.track(3)->fx.trim = 3;
    const QJsonObject gain = written(q).value("tracks").toArray().at(2).toObject();
    QCOMPARE(gain.keys(), (QStringList {"bus", "dialogue", "duck", "fx", "id", "kind", "locked", "muted", "pan", "solo", "volume"}));
    QCOMPARE(readOk(q.writeDocument()).track(3)->fx.trim, 3);
    Project off;
    off.track(3)->fx.gate = -30; // switched off, but kept
    QCOMPARE(readOk(off.writeDocument()).track(3)->fx, off.track(3)->fx);
    Project r;
    r.track(3)->fxLook = "Voice";
    QCOMPARE(readOk(r.writeDocument()).track(3)->fxLook, QStringLiteral("Voice"));
    // A source patch switched off is kept; a file without the field (every
    // older one) reads as patched.
    Project patch;
    patch.track(1)->patched = false;
    const QJsonObject unpatched = written(patch).value("tracks").toArray().at(0).toObject();
    QCOMPARE(unpatched.value("patched"), QJsonValue(false));
    const Project back = readOk(patch.writeDocument());
    QVERIFY(!back.track(1)->patched);
    QVERIFY(back.track(3)->patched);
    QVERIFY(!written(Project()).value("tracks").toArray().at(0).toObject().contains("patched"));
}

// A bus has the same limits for volume and pan as a track. Unlike a project's optional members,
// its eight fields are written even at their defaults, with empty effects as an empty object and
// no plugins as an empty array.
void TestProjectDocument::buses()
{
    const Bus b = readBus(QJsonObject {{"volume", -100}, {"pan", 250}});
    QCOMPARE(b.volume, -60.0);
    QCOMPARE(b.pan, 100);
    QCOMPARE(readBus(QJsonObject()), Bus());
    QCOMPARE(readOk(doc({})).master, Bus());
    const QJsonObject w = writeBus(Bus());
    QCOMPARE(w.size(), 8);
    QCOMPARE(w.value("fx").toObject(), QJsonObject());
    QCOMPARE(w.value("plugins").toArray(), QJsonArray());
    Bus off;
    off.fx.low = 4;
    QCOMPARE(readBus(writeBus(off)), off);
}

// A slot needs both a path and a class id that is not empty. The entries without an id, with an
// empty one, without a path and of the wrong type are dropped, which makes four.
void TestProjectDocument::pluginSlots()
{
    DocumentReport report;
    const QList<PluginSlot> chain = readPluginSlots(
        QJsonArray {QJsonObject {{"path", "/p/a.vst3"}},
                    QJsonObject {{"path", "/p/a.vst3"}, {"cid", ""}},
                    QJsonObject {{"cid", "12"}},
                    QJsonObject {{"path", "/p/b.vst3"}, {"cid", "AB"}, {"params", QJsonObject {{"12", 1.5}, {"3", -0.2}, {"gain", 0.5}}},
                                 {"state", "aGVs*bG8="}},
                    7},
        &report);
    QCOMPARE(report.droppedPlugins, 4);
    QCOMPARE(chain.size(), 1);
    const PluginSlot& s = chain.first();
    QVERIFY(s.on);
    // Values are limited to 0 through 1, so 1.5 becomes 1 and -0.2 becomes 0. The key "gain" is no
    // number and lands on parameter 0.
    QCOMPARE(s.params, (QMap<uint32_t, double> {{0, 0.5}, {3, 0.0}, {12, 1.0}}));
    // The asterisk is not a base64 character and is skipped when decoding, as Qt does by default.
    // Writing encodes the bytes afresh, so it does not come back.
    QCOMPARE(s.state, QByteArray("hello"));
    const QJsonObject back = writePluginSlots(chain).at(0).toObject();
    QCOMPARE(back.value("state").toString(), QStringLiteral("aGVsbG8="));
    QVERIFY(!back.contains("controllerState"));
    QCOMPARE(back.value("params").toObject().size(), 3);
    // A slot with nothing set leaves out its state but still writes an empty object for the
    // parameters.
    PluginSlot bare = testsupport::pluginSlot("/p/c.vst3", "CD");
    const QJsonObject w = writePluginSlots({bare}).at(0).toObject();
    QVERIFY(!w.contains("state"));
    QCOMPARE(w.value("params").toObject(), QJsonObject());
    QCOMPARE(w.value("on").toBool(), true);
}

// Numbers are limited, so ease 9 becomes 7 and softness 140 becomes 100, while a colour that is
// not text reads as black. Fields still at their default are left out when written, but ease, kind
// and length stay.
void TestProjectDocument::transitionJson()
{
    QCOMPARE(Transition::fromJson(QJsonObject()), Transition());
    const Transition t = Transition::fromJson(QJsonObject {{"kind", "push"}, {"length", "12"}, {"ease", 9}, {"direction", -2},
                                                           {"softness", 140}, {"color", 5}, {"image", "a.png"}});
    QCOMPARE(t.ease, 7);
    QCOMPARE(t.direction, 0);
    QCOMPARE(t.softness, 100);
    QCOMPARE(t.color, QColor(0, 0, 0));
    QCOMPARE(t.image, QStringLiteral("a.png"));
    const QJsonObject plain = Transition::toJson(Transition::fromJson(QJsonObject {{"kind", "cut"}, {"length", "3"}}));
    QCOMPARE(plain.keys(), (QStringList {"ease", "kind", "length"}));
    QCOMPARE(plain.value("length").toString(), QStringLiteral("3"));
    Transition colored;
    colored.kind = "dip";
    colored.length = 4;
    colored.color = QColor(255, 16, 0);
    // An opaque colour is written with six digits and no alpha: 255, 16, 0 gives ff, 10 and 00.
    QCOMPARE(Transition::toJson(colored).value("color").toString(), QStringLiteral("#ff1000"));
    QCOMPARE(Transition::fromJson(Transition::toJson(colored)), colored);
}

// The first look stays at its default and each of the other three changes one thing: a parameter,
// a sound setting or the text.
void TestProjectDocument::clipLookKeptWhenWritten()
{
    Project p;
    Media m;
    const int32_t media = p.addMedia(m);
    QList<Animation> looks(4);
    looks[1].params[Blur].value = 5;
    looks[2].sound.trim = 2;      // sound settings that act while switched off
    looks[3].text = QStringLiteral("Hello");
    for (const Animation& look : std::as_const(looks)) {
        Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = 1;
        // Each clip is 10 frames long and starts 100 frames after the one before, so none overlap.
        c.start = c.id * 100;
        c.length = 10;
        c.fx = look;
        p.clips.append(c);
    }
    const QJsonArray clips = written(p).value("clips").toArray();
    QCOMPARE(clips.size(), 4);
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const bool stored = clips.at(i).toObject().contains("fx");
        QCOMPARE(stored, !looks.at(i).isDefault());
        // The check above merely ties the writer to isDefault(). This one makes sure isDefault()
        // itself notices all three changes; if it missed one, the writer would drop that look and
        // the first check would still pass.
        QCOMPARE(stored, i != 0);
    }
    QCOMPARE(readOk(p.writeDocument()).clips, p.clips);
}

void TestProjectDocument::files()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("cut.jorvedit");
    const Project p = sampleProject();
    QString error;
    QVERIFY(writeProjectFile(path, p, error));
    Project back;
    QVERIFY(readProjectFile(path, back, error));
    QCOMPARE(back, p);

    QVERIFY(!readProjectFile(dir.filePath("missing.jorvedit"), back, error));
    QVERIFY(error.startsWith("The project file could not be opened"));
    // The missing folders are not created; the write fails and says so.
    QVERIFY(!writeProjectFile(dir.filePath("no/such/folder/x.jorvedit"), p, error));
    QVERIFY(error.startsWith("The project could not be saved"));

    QFile big(dir.filePath("big.jorvedit"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(MaxProjectDocumentBytes + 1)); // sparse: nothing is read
    big.close();
    QVERIFY(!readProjectFile(big.fileName(), back, error));
    QVERIFY(error.contains("64 MiB"));
    // Two reads have failed since the project was loaded, one for a missing file and one for size,
    // and neither touched it.
    QCOMPARE(back, p);
}

// The sizes are those of files made by resizing, so the content does not matter. Three MiB makes
// sure that pieces read one after another are joined without loss.
void TestProjectDocument::documentBytesAreWhatTheFileHolds_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("small") << qint64(5000) << qint64(5000);
    QTest::newRow("empty") << qint64(0) << qint64(0);
    QTest::newRow("over a read step") << qint64(3 << 20) << qint64(3 << 20);
    // One byte past the cap, so that the reader can refuse it.
    QTest::newRow("past the cap") << MaxProjectDocumentBytes + 4096 << MaxProjectDocumentBytes + 1;
}

void TestProjectDocument::documentBytesAreWhatTheFileHolds()
{
    QFETCH(qint64, size);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("doc.jorvedit"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = readDocumentBytes(file);
    QCOMPARE(qint64(bytes.size()), expected);
    // The buffer is the size of what was read, not of the cap.
    QVERIFY2(bytes.capacity() <= expected + 4096, qPrintable(QString::number(bytes.capacity())));
}

// A sequence body is written into an object that may already hold other members, and these stay.
// Media is not part of it, since it belongs to the project and clips refer to it by id.
void TestProjectDocument::sequenceBodyAlone()
{
    Project source = sampleProject();
    QJsonObject body {{"kept", 1}};
    writeSequenceBody(source, body);
    QCOMPARE(body.value("kept").toInt(), 1);
    QVERIFY(!body.contains("media"));

    // The copy keeps the media that the clips in the body refer to, while clips, tracks and
    // subtitles are emptied so that their return can only come from the body.
    Project target = source;
    target.clips.clear();
    target.tracks.clear();
    target.subtitles.clear();
    const int32_t counter = target.nextId;
    readSequenceBody(target, body);
    QCOMPARE(target.nextId, counter); // the body had both kinds of track
    QCOMPARE(target.sequenceRecord(), source.sequenceRecord());
    QCOMPARE(target.sequences, source.sequences); // untouched
}

// No window system is needed, as the main function creates just a QCoreApplication. The moc file
// is included below because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestProjectDocument)
#include "tst_projectdocument.moc"
