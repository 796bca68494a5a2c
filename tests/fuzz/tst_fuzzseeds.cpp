/*
 * Runs the seed files stored for the fuzz targets through the readers they were made for, and
 * checks that each one is accepted or refused as its folder says. Small adapter functions give the
 * different parsers one common shape, a yes or no with a reason, and corpora() pairs each corpus
 * folder with its adapter. seeds_data() makes one row per file, holding the index of its corpus,
 * and seeds() loads the file and calls the adapter found at that index. A separate test compares
 * the list with the folders on disk, so a corpus cannot be added without a reader or left without
 * seeds.
 */
#include "common/effectpackcontainer.h"
#include "editor/graphics/broadcast/rundownfiles.h"
#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/graphics/designs/designcode.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/graphics/designs/textdesignformula.h"
#include "editor/model/document.h"
#include "editor/subtitles/ebustl.h"
#include "editor/subtitles/subtitlefiles.h"
#include "studio/captions/subtitletext.h"
#include "studio/graphics/studio3d/gltfreader.h"
#include "studio/guests/linksettings.h"
#include "studio/newsroom/moselement.h"
#include "studio/newsroom/mosserver.h"
#include "studio/sources/mediadecoder.h"
#include "studio/sources/rtmpsession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstring>
#include <functional>

namespace {

// Whether the reader takes the seed as the input it stands for; *why says
// what it made of a refused one.
using Reader = std::function<bool(const QString &path, const QByteArray &bytes, QString *why)>;

// Read, and written once and for all: the second write gives the first's bytes.
bool designCode(const QString &, const QByteArray &bytes, QString *why)
{
    editor::DesignCode code;
    if (!editor::DesignCode::parse(bytes, &code, why))
        return false;
    // The two written forms are compared with each other and not with the seed, so a seed may be
    // laid out differently from what the writer produces.
    const QByteArray written = editor::DesignCode::toBytes(code);
    editor::DesignCode again;
    if (!editor::DesignCode::parse(written, &again, why))
        return false;
    *why = QStringLiteral("the second write differs");
    return editor::DesignCode::toBytes(again) == written;
}

bool formula(const QString &, const QByteArray &bytes, QString *why)
{
    // The parser returns a program in either case. An empty error text is what marks the formula
    // as accepted.
    const editor::Program program = editor::FormulaParser(QString::fromUtf8(bytes)).compile();
    *why = program.error;
    return program.error.isEmpty();
}

bool textDesignFile(const QString &, const QByteArray &bytes, QString *why)
{
    editor::TextDesign design;
    // The seed is plain JSON and is sealed into its container here, as open() expects a sealed
    // pack. Bytes that are not a JSON object are sealed as an empty one, so it is then up to
    // open() to judge them.
    return editor::TextDesign::open(sealPack(QJsonDocument::fromJson(bytes).object()), &design, why);
}

bool gltf(const QString &path, const QByteArray &, QString *why)
{
    // This reader opens the file by its path, so the bytes already loaded are not used.
    return Studio3D::read(path, why) != nullptr;
}

// links.json never fails to read; a seed counts as accepted when every
// member is one the reader takes as it stands (nothing unknown, clamped or
// of another type).
bool links(const QString &, const QByteArray &bytes, QString *why)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // The settings are read and written back, so whatever the reader changed or dropped shows up
    // as a difference from the seed.
    const QJsonObject written = QJsonDocument::fromJson(pelmo::writeLinkSettings(pelmo::readLinkSettings(bytes))).object();
    if (!doc.isObject()) {
        *why = QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // A member the reader does not know is missing from the written object and comes back as
        // undefined, which differs from any value in the seed. Only the seed's own members are
        // looked at, so defaults added by the writer do no harm and an empty object is accepted.
        if (written.value(it.key()) != it.value()) {
            *why = QStringLiteral("%1 is not read as it stands").arg(it.key());
            return false;
        }
    }
    return true;
}

// Every message framed in the stream reads as MOS XML, and there is one.
bool mos(const QString &, const QByteArray &bytes, QString *why)
{
    const QStringList messages = MosServer::messagesOf(bytes);
    *why = QStringLiteral("no whole message");
    for (int i = 0; i < messages.size(); ++i) {
        MosElement root;
        if (!parseMosXml(messages.at(i), &root)) {
            *why = QStringLiteral("message %1 does not read").arg(i + 1);
            return false;
        }
    }
    // With no messages the loop above finds no fault, so an empty list has to be refused here.
    return !messages.isEmpty();
}

bool projectDocument(const QString &, const QByteArray &bytes, QString *why)
{
    editor::Project project;
    return editor::readProjectDocument(bytes, project, *why);
}

bool rundown(const QString &path, const QByteArray &bytes, QString *why)
{
    editor::Rundown r;
    // The ending of the file name chooses the format: .mos is read as a running order, and
    // everything else as delimited text.
    return path.endsWith(QLatin1String(".mos")) ? editor::readMosRunningOrder(bytes, 25, r, *why)
                                                : editor::readDelimitedRundown(QString::fromUtf8(bytes), 25, r, *why);
}

bool scene(const QString &, const QByteArray &bytes, QString *why)
{
    editor::SceneDesign design;
    return editor::SceneDesign::parse(bytes, &design, why);
}

// The request reader never refuses; a seed is a request it makes a title of.
bool understand(const QString &, const QByteArray &bytes, QString *why)
{
    *why = QStringLiteral("no title understood");
    return !editor::DesignBrain::understand(QString::fromUtf8(bytes)).title.isEmpty();
}

// The last parameter is one more than a Reader takes. corpora() binds it, so the same function
// serves both the SubRip and the WebVTT seeds.
bool subtitleFile(const QString &, const QByteArray &bytes, QString *why, bool webVtt)
{
    QList<editor::SubtitleCue> cues;
    return editor::parseSubtitleText(QString::fromUtf8(bytes), webVtt, 25, &cues, why);
}

bool ebuStl(const QString &, const QByteArray &bytes, QString *why)
{
    QList<editor::SubtitleCue> cues;
    // EBU STL is a binary format, so the bytes are passed on as they are and not decoded as UTF-8
    // first.
    return editor::readEbuStl(bytes, 25, &cues, why);
}

bool studioSubtitles(const QString &, const QByteArray &bytes, QString *why)
{
    *why = QStringLiteral("no cue");
    // This is the studio's own parser of the same name, not the one in the editor namespace. It
    // gives no reason for a refusal, so finding no cue counts as one.
    return !parseSubtitleText(QString::fromUtf8(bytes)).isEmpty();
}

// A buffer with a reading position that only moves forward and stays between 0 and the number of
// bytes.
struct MemoryInput
{
    QByteArray bytes;
    qsizetype at = 0;
};

// The read callback for FFmpeg's I/O context. With 5000 bytes and a buffer of 4096, the first call
// gives 4096, the second 904 and the third AVERROR_EOF. The end has to be reported by that code,
// as FFmpeg does not take a return of 0 for the end of a stream.
int readMemory(void *opaque, uint8_t *buffer, int size)
{
    auto *in = static_cast<MemoryInput *>(opaque);
    // The smaller of the two sizes is found in the wide type and only then narrowed, so the result
    // fits an int however much is left to read.
    const int n = int(qMin<qsizetype>(size, in->bytes.size() - in->at));
    if (n <= 0)
        return AVERROR_EOF;
    std::memcpy(buffer, in->bytes.constData() + in->at, size_t(n));
    in->at += n;
    return n;
}

// A camera's talk is taken when it publishes under the key and the studio's
// decoder, reading the FLV stream as it reads a camera's, gets pictures or sound.
bool rtmpTalk(const QString &, const QByteArray &bytes, QString *why)
{
    // The session accepts a talk under this key only, so an accepted seed must publish with the
    // same one.
    RtmpSession session(QStringLiteral("cam1key"));
    session.feed(bytes.constData(), bytes.size());
    if (!session.published()) {
        *why = QStringLiteral("not published: %1").arg(session.failure());
        return false;
    }
    // The I/O context keeps the address of this object, and the decoder uses the context. Declared
    // in this order, they are destroyed in reverse, so neither outlives what it reads from.
    MemoryInput in {session.takeFlv()};
    constexpr int kBufferBytes = 4096;
    // FFmpeg may free or replace the buffer itself, so it has to come from av_malloc(). The 0
    // makes the context read-only, and with no seek callback the stream can only be read forwards,
    // like a live one.
    av::IoContext io(avio_alloc_context(static_cast<unsigned char *>(av_malloc(kBufferBytes)), kBufferBytes, 0, &in,
                                        readMemory, nullptr, nullptr));
    MediaDecoder decoder;
    // The input and its format are set before open(), as there is no real file behind the name
    // given there.
    decoder.setCustomInput(io.get());
    decoder.setInputFormat("flv");
    if (!decoder.open(QStringLiteral("rtmp"), {}, {}, why))
        return false;
    int decoded = 0;
    const auto picture = [&](const AVFrame *, qint64) { ++decoded; };
    const auto sound = [&](const float *, int, qint64) { ++decoded; };
    // The work happens in the two callbacks, so the body is empty. The loop stops at the first
    // result other than Ok, and a talk that breaks off after one decoded picture still counts as
    // accepted.
    while (decoder.step(picture, sound) == MediaDecoder::Step::Ok) {
    }
    decoder.close();
    *why = QStringLiteral("nothing decoded");
    return decoded > 0;
}

// Each corpus folder below fuzz/ and the reader its target feeds.
const QList<std::pair<QString, Reader>> &corpora()
{
    using namespace std::placeholders;
    // The test rows refer to an entry by its position. The list is built once and does not change,
    // so a position keeps its meaning for the whole run.
    static const QList<std::pair<QString, Reader>> list = {
        {QStringLiteral("designs/corpus/designcode"), designCode},
        {QStringLiteral("designs/corpus/formula"), formula},
        {QStringLiteral("designs/corpus/textdesignfile"), textDesignFile},
        {QStringLiteral("gltfreader/corpus"), gltf},
        {QStringLiteral("links/corpus"), links},
        {QStringLiteral("mos/corpus"), mos},
        {QStringLiteral("projectdocument/corpus"), projectDocument},
        {QStringLiteral("rtmp/corpus"), rtmpTalk},
        {QStringLiteral("rundownfiles/corpus"), rundown},
        {QStringLiteral("scenes/corpus/scene"), scene},
        {QStringLiteral("scenes/corpus/understand"), understand},
        {QStringLiteral("subtitles/corpus/srt"), std::bind(subtitleFile, _1, _2, _3, false)},
        {QStringLiteral("subtitles/corpus/webvtt"), std::bind(subtitleFile, _1, _2, _3, true)},
        {QStringLiteral("subtitles/corpus/ebustl"), ebuStl},
        {QStringLiteral("subtitles/corpus/subtitletext"), studioSubtitles},
    };
    return list;
}

QString fuzzFolder()
{
    return QStringLiteral(JORV_SOURCE_DIR "/fuzz");
}

// A corpus's refusal seeds live beside it, "corpus" replaced by "refused".
QString refusedFolder(const QString &corpus)
{
    // replace() changes the string it is called on, hence the copy. "designs/corpus/formula"
    // becomes "designs/refused/formula", and "mos/corpus" becomes "mos/refused".
    QString path = corpus;
    return path.replace(QLatin1String("corpus"), QLatin1String("refused"));
}

QStringList seeds(const QString &folder)
{
    QStringList out;
    const QDir dir(fuzzFolder() + QLatin1Char('/') + folder);
    // A folder that does not exist gives an empty list, so a corpus without refusal seeds needs no
    // special case. The names are returned relative to the fuzz folder and also serve as the names
    // of the test rows.
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        out.append(folder + QLatin1Char('/') + name);
    return out;
}

} // namespace

class TestFuzzSeeds : public QObject
{
    Q_OBJECT
private slots:
    void everyCorpusHasItsReader();
    void seeds_data();
    void seeds();
};

void TestFuzzSeeds::everyCorpusHasItsReader()
{
    // A corpus folder holds seeds (files), or only folders of further corpora.
    QStringList found;
    QDirIterator it(fuzzFolder(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(fuzzFolder()).relativeFilePath(path);
        // The relative path is tested, so a source tree that itself lies below a folder called
        // "corpus" makes no difference.
        const bool seedFolder = relative.contains(QLatin1String("corpus")) || relative.contains(QLatin1String("refused"));
        // A folder such as "designs/corpus", which holds only further folders, is passed over,
        // while the folders inside it are visited in their turn.
        if (seedFolder && !QDir(path).entryList(QDir::Files).isEmpty())
            found.append(relative);
    }
    QStringList known;
    for (const auto &[folder, reader] : corpora()) {
        Q_UNUSED(reader)
        known << folder;
        // Refusal seeds are optional, so their folder is expected only where it exists. Once it
        // does, it must hold at least one file, or the two lists below differ.
        if (QDir(fuzzFolder() + QLatin1Char('/') + refusedFolder(folder)).exists())
            known << refusedFolder(folder);
        // The leading colons are needed: inside this class the plain name means the test slot
        // seeds(), which hides the function above.
        QVERIFY2(!::seeds(folder).isEmpty(), qPrintable(folder));
    }
    // The iterator promises no order, so both lists are sorted before they are compared.
    found.sort();
    known.sort();
    QCOMPARE(found, known);
}

void TestFuzzSeeds::seeds_data()
{
    QTest::addColumn<int>("corpus");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<bool>("accepted");
    // A row stores the index and not the reader itself, since a test column needs a type that Qt's
    // meta-type system knows.
    for (int i = 0; i < corpora().size(); ++i) {
        const QString folder = corpora().at(i).first;
        for (const QString &seed : ::seeds(folder))
            QTest::newRow(qPrintable(seed)) << i << seed << true;
        for (const QString &seed : ::seeds(refusedFolder(folder)))
            QTest::newRow(qPrintable(seed)) << i << seed << false;
    }
}

void TestFuzzSeeds::seeds()
{
    QFETCH(int, corpus);
    QFETCH(QString, seed);
    QFETCH(bool, accepted);
    const QString path = fuzzFolder() + QLatin1Char('/') + seed;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString why;
    const bool read = corpora().at(corpus).second(path, f.readAll(), &why);
    // The test fails both ways, when an accepted seed is refused and when a refused one is read.
    QVERIFY2(read == accepted, qPrintable(why));
}

QTEST_MAIN(TestFuzzSeeds)
#include "tst_fuzzseeds.moc"
