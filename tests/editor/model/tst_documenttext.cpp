// The document text reader and writer against Qt's JSON parser and writer:
// the written bytes are those Qt's writer makes of the same values, and every
// document reads to the same project, report and message whichever parser
// reads it, damaged ones included.
#include "editor/model/document.h"
#include "tests/support/projectbuilder.h"

#include <QRandomGenerator>
#include <QTest>

using namespace editor;

// Lets a Project travel in a test data column: addColumn<Project>, the row operator and QFETCH in
// writerMatchesQt all need the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(editor::Project)

class TestDocumentText : public QObject {
    Q_OBJECT
private slots:
    void writerMatchesQt_data();
    void writerMatchesQt();
    void readersAgree_data();
    void readersAgree();
    void readersAgreeOnDamage();
    void readersAgreeOnLongLists();
};

namespace {

// The sample project with values added on which two JSON writers or readers could easily part:
// escapes, characters outside ASCII, half a surrogate pair and doubles at the edges of their form.
// It also supplies the text that readersAgreeOnDamage breaks.
Project awkwardProject()
{
    Project p = testsupport::sampleProject();
    p.sequenceName = QStringLiteral("Quote \" back \\ slash / tab\t nl\n \x01 del \x7f é ü 日本 😀");
    Media m;
    m.path = QStringLiteral("/média/\"odd\"\\name.mov");
    // A high surrogate with no low one after it. A QString may hold it, but UTF-8 has no form for
    // it, so both writers have to settle on the same replacement.
    m.title = QString(QChar(0xd800)) + QStringLiteral("lone half");
    m.hasVideo = true;
    m.fps = 29.97002997;
    m.durationUs = -5;
    const int32_t media = p.addMedia(m);
    Clip c = testsupport::makeClip(p.takeId(), media, p.trackIds(0).first(), 100000, 7);
    c.speed = 1e-7;
    c.fx->params[Scale].value = 1e20;
    // Equal to 0.0 when compared, yet its sign can show in the written text.
    c.fx->params[PosX].value = -0.0;
    // This is 2^53 + 1, which a double cannot hold: the literal becomes 9007199254740992, a whole
    // number at the limit of exact integers.
    c.fx->params[PosY].value = 9007199254740993.0;
    // The sum is 0.30000000000000004, not 0.3, so a writer that shortens its digits would lose the
    // last bit.
    c.fx->params[Opacity].value = 0.1 + 0.2;
    c.markers = {Marker {3, QStringLiteral("mark \"one\"")}};
    p.clips.append(c);
    // The clip was appended at the end whatever its track and start, so the list has to be put
    // back in order before it is used.
    p.sortClips();
    return p;
}

// Bodies long enough to be read on several threads, with clips that do not
// resolve, repeated and unknown effects, in the open and a stored sequence.
Project longListsProject()
{
    Project p;
    Media m;
    m.path = QStringLiteral("/media/still.png");
    m.hasVideo = m.still = true;
    const int32_t media = p.addMedia(m);
    const QList<int32_t> tracks = p.trackIds(0);
    FxEffect unknown;
    unknown.id = QStringLiteral("none such");
    // Takes either the project itself or a stored sequence as the body. Ids come from the
    // project's counter in both cases, so clips of the two bodies never share one.
    const auto fill = [&](SequenceBody& body, int count, QList<int32_t> on) {
        for (int i = 0; i < count; ++i) {
            // Clips are dealt out to the tracks in turn and laid end to end: with the single track
            // of the stored sequence, clip 5 starts at 50 and ends at 60. Each 97th clip names a
            // media id that was not added, and each 89th has no length.
            Clip c = testsupport::makeClip(p.takeId(), i % 97 == 0 ? 99999 : media, on.at(i % on.size()),
                                           int64_t(i / on.size()) * 10, i % 89 == 0 ? 0 : 10);
            // Multiples of three get one of five values, 25 to 29, so the same effect settings
            // come back many times over the list.
            if (i % 3 == 0)
                c.fx->params[Scale].value = 25 + i % 5;
            if (i % 7 == 0)
                c.fx->effects.append(unknown);
            // Odd clips link to the clip made just before, whose id is one lower because takeId
            // was called for the two in a row. Even clips have no link.
            c.link = i % 2 ? c.id - 1 : 0;
            body.clips.append(c);
        }
        body.sortClips();
    };
    fill(p, 9000, tracks);
    Sequence stored;
    stored.id = p.takeId();
    stored.name = QStringLiteral("Stored");
    for (int32_t kind : {0, 1}) {
        Track t;
        t.id = p.takeId();
        t.kind = kind;
        stored.tracks.append(t);
    }
    // The second track stays empty, so the stored sequence also covers a track without clips.
    fill(stored, 5000, {stored.tracks.first().id});
    p.sequences.append(stored);
    return p;
}

Project emptyProject()
{
    // A new Project already has tracks, which longListsProject builds on, so they are cleared here
    // to make the writer meet an empty list.
    Project p;
    p.tracks.clear();
    p.sequenceName.clear();
    return p;
}

// Compares field by field, so a field added to DocumentReport goes unchecked until it is added
// here. lookupSteps is among them: the readers must agree on the lookups counted, not just on what
// they dropped.
bool sameReport(const DocumentReport& a, const DocumentReport& b)
{
    return a.droppedClips == b.droppedClips && a.droppedSubtitleTracks == b.droppedSubtitleTracks
        && a.droppedSequences == b.droppedSequences && a.droppedPlugins == b.droppedPlugins
        && a.droppedEffects == b.droppedEffects && a.renumberedSequences == b.renumberedSequences
        && a.counterRaised == b.counterRaised && a.lookupSteps == b.lookupSteps;
}

// Reads with both parsers and checks that they agree; the parser the
// default reading used in `used`.
void compareReaders(const QByteArray& bytes, DocumentParser* used = nullptr)
{
    Project text;
    Project qt;
    QString textError;
    QString qtError;
    DocumentReport textReport;
    DocumentReport qtReport;
    // Starts as Qt, so Text can be seen afterwards only if the reader itself stored it.
    DocumentParser parser = DocumentParser::Qt;
    // Asking for Text is a request: the reader may hand the bytes to Qt's parser, and the last
    // argument tells which of the two was used.
    const bool textOk = readProjectDocumentWith(DocumentParser::Text, bytes, text, textError, &textReport, &parser);
    const bool qtOk = readProjectDocumentWith(DocumentParser::Qt, bytes, qt, qtError, &qtReport);
    // A failed QCOMPARE leaves this helper but not the test that called it, which is why the
    // callers look at currentTestFailed() before going on.
    QCOMPARE(textOk, qtOk);
    QCOMPARE(textError, qtError);
    // For refused bytes the result and the message are all that has to match; the projects and
    // reports are not looked at.
    if (textOk) {
        QVERIFY(text == qt);
        QVERIFY(sameReport(textReport, qtReport));
        // Written text can tell apart what == does not, such as -0.0 and 0.0.
        QCOMPARE(text.writeDocument(), qt.writeDocument());
    }
    // Not reached after a failed check, so the caller's variable then keeps the value it had.
    if (used)
        *used = parser;
}

} // namespace

void TestDocumentText::writerMatchesQt_data()
{
    QTest::addColumn<Project>("project");
    QTest::newRow("default") << Project();
    QTest::newRow("nothing at all") << emptyProject();
    QTest::newRow("every field") << testsupport::sampleProject();
    QTest::newRow("awkward text and numbers") << awkwardProject();
    QTest::newRow("stored sequences") << testsupport::manySequencesProject(30, 12);
    QTest::newRow("buses") << testsupport::manyBusesProject(20, 7);
    Project open = testsupport::sampleProject();
    open.addSequence(QStringLiteral("Second"), true);
    QTest::newRow("sequence opened") << open;
}

void TestDocumentText::writerMatchesQt()
{
    // Whole byte arrays are compared, so key order, spacing and the form of numbers count as well
    // as the values.
    QFETCH(Project, project);
    const QByteArray bytes = project.writeDocument();
    QCOMPARE(bytes, writeProjectDocumentWithQt(project));
}

void TestDocumentText::readersAgree_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("byText"); // the text reader takes it
    QTest::newRow("every field") << testsupport::sampleProject().writeDocument() << true;
    QTest::newRow("awkward") << awkwardProject().writeDocument() << true;
    QTest::newRow("stored sequences") << testsupport::manySequencesProject(30, 12).writeDocument() << true;
    // The clip list mixes a whole clip with a number, a null, an array and an object that has
    // nothing but an id. The text reader must pass over such elements itself and not give the
    // document up.
    QTest::newRow("compact") << QByteArray(R"({"app":"JORV Editor","nextId":9,"media":[{"id":1,"path":"a.png","still":true}],)"
                                           R"("tracks":[{"id":2,"kind":"video"}],"clips":[{"id":3,"media":1,"track":2,)"
                                           R"("length":"5","fx":{"scale":{"v":50}}},7,null,[],{"id":4}]})")
                             << true;
    // The first two clips have the same "fx" text to the byte and the third a different one. If a
    // reader takes repeated text from an earlier result, it must still report dropped effects as
    // the other does.
    QTest::newRow("clips sharing effects text")
        << QByteArray(R"({"app":"JORV Editor","nextId":9,"media":[{"id":1}],"tracks":[{"id":2}],"clips":[)"
                      R"({"id":3,"media":1,"track":2,"length":"5","fx":{"effects":[{"id":"none such"}],"posX":{"v":4}}},)"
                      R"({"id":4,"media":1,"track":2,"start":"5","length":"5","fx":{"effects":[{"id":"none such"}],"posX":{"v":4}}},)"
                      R"({"id":5,"media":1,"track":2,"start":"9","length":"5","fx":{"posX":{"v":4}}}]})")
        << true;
    // The clip refers to media 2, which exists only if the second "id" replaces the first.
    // Likewise the app name, the counter 12 and the length 9 come from the later member.
    QTest::newRow("duplicate members: the last counts")
        << QByteArray(R"({"app":"x","app":"JORV Editor","nextId":1,"nextId":12,"media":[{"id":1,"id":2}],)"
                      R"("tracks":[{"id":3}],"clips":[{"id":4,"media":2,"track":3,"length":"2","length":"9"}]})")
        << true;
    QTest::newRow("escapes") << QByteArray(R"({"app":"JORV\u0020Editor","sequenceName":"\ud83d\ude00 \ud800 \u00e9\n\/\"",)"
                                           R"("media":[{"id":1,"p\u0061th":"x"}],"tracks":[],"clips":[]})")
                             << true;
    // nextId is one above the largest signed 64-bit number and link one below the smallest signed
    // 32-bit number, so both readers must treat overflow alike, as well as fractions and exponents
    // where whole numbers belong.
    QTest::newRow("numbers") << QByteArray(R"({"app":"JORV Editor","width":-0,"height":1E3,"fps":2.5e1,"nextId":9223372036854775808,)"
                                           R"("clips":[{"id":2.0,"link":-2147483649,"parent":1.5,"speed":0.000001}]})")
                             << true;
    // Valid JSON with a string for a number, an object and a string for lists, and a number and a
    // boolean in fields of other types. The readers must fall back to the same values.
    QTest::newRow("wrong types") << QByteArray(R"({"app":"JORV Editor","width":"1920","tracks":{},"clips":"none",)"
                                               R"("media":[{"id":"1","durationUs":5,"fps":true}],"markIn":"-7"})")
                                 << true;
    QTest::newRow("white space") << QByteArray(" \r\n\t{ \"app\" :\t\"JORV Editor\" ,\n \"clips\" : [ ] }\n\n") << true;
    // From here on the rows expect Qt's parser to have the last word. This one and the next two
    // are valid JSON that is not a document to open; most of the rest break the JSON grammar.
    QTest::newRow("not the app") << QByteArray(R"({"app":"Other"})") << false;
    QTest::newRow("newer") << QByteArray(R"({"app":"JORV Editor","formatVersion":2})") << false;
    QTest::newRow("array") << QByteArray(R"([{"app":"JORV Editor"}])") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("trailing text") << QByteArray(R"({"app":"JORV Editor"} x)") << false;
    QTest::newRow("trailing comma") << QByteArray(R"({"app":"JORV Editor","clips":[1,]})") << false;
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"app\":\"JORV Editor\"}") << false;
    QTest::newRow("control character") << QByteArray("{\"app\":\"JORV Editor\",\"sequenceName\":\"a\x01\"}") << false;
    // C0 80 is an overlong form of the zero character, which UTF-8 forbids.
    QTest::newRow("bad UTF-8") << QByteArray("{\"app\":\"JORV Editor\",\"sequenceName\":\"\xc0\x80\"}") << false;
    // ED A0 80 would be U+D800, a surrogate, and UTF-8 does not allow those either.
    QTest::newRow("surrogate in UTF-8") << QByteArray("{\"app\":\"JORV Editor\",\"sequenceName\":\"\xed\xa0\x80\"}") << false;
    // The grammar allows 1e400, but the largest double is about 1.8e308.
    QTest::newRow("number out of range") << QByteArray(R"({"app":"JORV Editor","fps":1e400})") << false;
    QTest::newRow("lenient number") << QByteArray(R"({"app":"JORV Editor","fps":.5})") << false;
    // The 300 brackets are balanced, so the nesting depth is what keeps the text reader from
    // taking it.
    QTest::newRow("deep") << (QByteArray(R"({"app":"JORV Editor","x":)") + QByteArray(300, '[') + QByteArray(300, ']')
                              + "}")
                          << false;
}

void TestDocumentText::readersAgree()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, byText);
    DocumentParser used = DocumentParser::Qt;
    compareReaders(bytes, &used);
    if (QTest::currentTestFailed())
        return;
    // Agreement alone would also hold if both readings had gone through Qt's parser, so the row
    // states which one must have been used.
    QCOMPARE(used == DocumentParser::Text, byText);
}

void TestDocumentText::readersAgreeOnDamage()
{
    // Documents with bytes changed, removed or doubled at random places.
    const QByteArray whole = awkwardProject().writeDocument();
    // A fixed seed makes the same 400 documents on each run, so the number in the warning below is
    // enough to find a failing one again.
    QRandomGenerator random(20261227);
    // A list of characters, not a string, so there is no closing zero and sizeof is exactly the
    // number of choices. Most carry JSON structure; \x01 may not stand raw in a string, and \xe9
    // starts a UTF-8 sequence that the next byte rarely continues.
    const char replacements[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '0', '-', 'e', '.', ' ', 'x', '\x01', '\xe9'};
    // Counts the documents the text reader read itself. If it gave up on nearly all of them, the
    // loop would compare Qt's parser with itself and prove little.
    int byText = 0;
    for (int n = 0; n < 400; ++n) {
        QByteArray bytes = whole;
        const int changes = 1 + int(random.bounded(3));
        for (int i = 0; i < changes; ++i) {
            // Drawn from the present size, since an earlier change in the same round may have
            // shortened the bytes.
            const qsizetype at = random.bounded(int(bytes.size()));
            switch (random.bounded(3)) {
            case 0:
                bytes[at] = replacements[random.bounded(int(sizeof replacements))];
                break;
            case 1:
                // Takes out one to four bytes; QByteArray stops at the end when fewer are left.
                bytes.remove(at, 1 + random.bounded(4));
                break;
            default:
                // Doubles one to eight bytes in place: two bytes at offset 1 turn "abcd" into
                // "abcbcd".
                bytes.insert(at, bytes.mid(at, 1 + random.bounded(8)));
                break;
            }
        }
        DocumentParser used = DocumentParser::Qt;
        compareReaders(bytes, &used);
        if (QTest::currentTestFailed()) {
            qWarning("damaged document %d differs", n);
            return;
        }
        byText += used == DocumentParser::Text ? 1 : 0;
    }
    // Most damage leaves valid JSON in a string or a number: the text reader reads those itself.
    QVERIFY2(byText > 40, qPrintable(QString::number(byText)));
}

void TestDocumentText::readersAgreeOnLongLists()
{
    const QByteArray bytes = longListsProject().writeDocument();
    DocumentParser used = DocumentParser::Qt;
    compareReaders(bytes, &used);
    if (QTest::currentTestFailed())
        return;
    // Without this the comparison could pass with Qt's parser on both sides and the long-list
    // reading never tried.
    QCOMPARE(used, DocumentParser::Text);
    Project p;
    QString error;
    DocumentReport report;
    QVERIFY(readProjectDocument(bytes, p, error, &report));
    // The two bodies hold 301 clips with an absent media or no length: 145 at multiples of 97 and
    // 159 at multiples of 89, less 3 counted in both. The bound leaves ample room.
    QVERIFY(report.droppedClips > 100);
    // 2001 clips were given the unknown effect, 1286 in the open sequence and 715 in the stored
    // one.
    QVERIFY(report.droppedEffects > 1000);
}

QTEST_GUILESS_MAIN(TestDocumentText)
#include "tst_documenttext.moc"
