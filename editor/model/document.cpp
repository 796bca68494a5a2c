/*
 * Turns a Project into JSON document bytes and back, and loads and saves those bytes as files.
 * Reading tries the text tree first and falls back to QJsonDocument; both feed the same
 * readProject template, which raises the id counter, reads the bodies and repairs sequence ids.
 * The result is built in a local Project and reaches the caller only on success. Writing has two
 * routes, Project::writeDocument and writeProjectDocumentWithQt, whose bytes must agree, so a
 * member added to one has to be added to the other and to the reader.
 */
#include "editor/model/document.h"

#include "common/openfailure.h"

#include "editor/model/documentjson.h"
#include "editor/model/documentjsontext.h"
#include "editor/model/documentjsonwriter.h"
#include "editor/model/sequencebody.h"

#include "common/bands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

using namespace docjson;

namespace {

// Written as "app" and compared exactly on reading by both parsers, so changing this text makes
// documents saved before the change unreadable.
const QLatin1String AppName("JORV Editor");

QString notAProject()
{
    return QCoreApplication::translate("ProjectDocument", "This is not an JORV Editor project.");
}

// Works on QJsonObject and TextObject alike through the overloads of the read functions, so both
// parsers fill a Media by the same rules. A missing id becomes 0.
template<typename Object>
Media readMedia(const Object& o)
{
    Media m;
    m.id = readInt(o, "id", 0);
    m.path = readString(o, "path");
    m.hasVideo = readBool(o, "hasVideo");
    m.hasAudio = readBool(o, "hasAudio");
    m.still = readBool(o, "still");
    m.durationUs = readInt64(o, "durationUs");
    // -1 marks an unknown size; anything larger than any real picture is damage.
    constexpr int32_t MaxMediaSide = 65536;
    // Sizes out of range are clamped, not refused: a width of 70000 becomes 65536. A missing side
    // reads as 0, not as the -1 of an unknown size.
    m.size = QSize(readInt(o, "width", 0, -1, MaxMediaSide), readInt(o, "height", 0, -1, MaxMediaSide));
    m.fps = readDouble(o, "fps", 0, 0, 1e6);
    m.generator = readString(o, "generator");
    m.sequence = readInt(o, "sequence", 0);
    m.title = readString(o, "title");
    m.proxy = readString(o, "proxy");
    m.timecode = readString(o, "timecode");
    m.camera = readString(o, "camera");
    m.reel = readString(o, "reel");
    return m;
}

// The duration goes out through int64Text because toInt64 accepts only strings; a plain JSON
// number would read back as 0. mediaMembers writes the same members under the same conditions and
// has to be changed along with this.
QJsonObject writeMedia(const Media& m)
{
    QJsonObject o {
        {QStringLiteral("id"), m.id},
        {QStringLiteral("path"), m.path},
        {QStringLiteral("hasVideo"), m.hasVideo},
        {QStringLiteral("hasAudio"), m.hasAudio},
        {QStringLiteral("still"), m.still},
        {QStringLiteral("durationUs"), int64Text(m.durationUs)},
        {QStringLiteral("width"), m.size.width()},
        {QStringLiteral("height"), m.size.height()},
        {QStringLiteral("fps"), m.fps},
        {QStringLiteral("generator"), m.generator},
    };
    if (m.sequence != 0)
        o.insert(QStringLiteral("sequence"), m.sequence);
    const std::pair<const char*, const QString*> optional[] = {
        {"title", &m.title}, {"proxy", &m.proxy}, {"timecode", &m.timecode},
        {"camera", &m.camera}, {"reel", &m.reel},
    };
    for (const auto& [key, value] : optional) {
        if (!value->isEmpty())
            o.insert(QLatin1String(key), *value);
    }
    return o;
}

// Takes Qt's object on both reading routes. An entry of "items" that is not an object still adds
// an item with blank fields, because toObject then gives an empty object, so the number of items
// is kept.
Rundown readRundown(const QJsonObject& o)
{
    Rundown r;
    r.title = readString(o, "title");
    r.onAir = readString(o, "onAir");
    r.target = readInt64(o, "target");
    const QJsonArray items = readArray(o, "items");
    for (const QJsonValue& v : items) {
        const QJsonObject io = v.toObject();
        RundownItem it;
        it.slug = readString(io, "slug");
        it.kind = readString(io, "kind");
        it.planned = readInt64(io, "planned");
        it.notes = readString(io, "notes");
        it.sequence = readInt(io, "sequence", 0);
        r.items.append(it);
    }
    return r;
}

// Both writers call this, so the rundown cannot differ between them. Notes and sequence are left
// out when unset; the other members are written even when empty.
QJsonObject writeRundown(const Rundown& r)
{
    QJsonArray items;
    for (const RundownItem& it : r.items) {
        QJsonObject io {
            {QStringLiteral("slug"), it.slug},
            {QStringLiteral("kind"), it.kind},
            {QStringLiteral("planned"), int64Text(it.planned)},
        };
        if (!it.notes.isEmpty())
            io.insert(QStringLiteral("notes"), it.notes);
        if (it.sequence != 0)
            io.insert(QStringLiteral("sequence"), it.sequence);
        items.append(io);
    }
    return QJsonObject {
        {QStringLiteral("title"), r.title},
        {QStringLiteral("onAir"), r.onAir},
        {QStringLiteral("target"), int64Text(r.target)},
        {QStringLiteral("items"), items},
    };
}

// The largest id a body uses, as raw JSON, so that tracks the reader has to
// add never take an id the file already holds.
int32_t largestIdInList(const QJsonObject& body, const char* list, std::initializer_list<const char*> keys)
{
    int32_t top = 0;
    forEachObject(body, list, [&](const QJsonObject& o) {
        for (const char* key : keys)
            top = std::max(top, readInt(o, key, 0));
    });
    return top;
}

// Long lists in text are gone through on every core.
int32_t largestIdInList(const TextObject& body, const char* list, std::initializer_list<const char*> keys)
{
    constexpr qsizetype kParallelRecords = 4096;
    const int workers = elementCount(body, list) < kParallelRecords ? 1 : bands::idealBandCount();
    // One slot per worker lets the workers keep their maxima without a lock; the slots are merged
    // at the end. There is at least one slot, since the result of max_element is dereferenced and
    // must not be the end of an empty vector.
    std::vector<int32_t> tops(size_t(std::max(workers, 1)), 0);
    forEachObjectInParallel(body, list, workers, [&](qsizetype, const TextObject& o, int worker) {
        int32_t& top = tops[size_t(worker)];
        for (const char* key : keys)
            top = std::max(top, readInt(o, key, 0));
    });
    return *std::max_element(tops.cbegin(), tops.cend());
}

// Looks at the raw document instead of the read project, so ids of records the reader later drops
// count as well.
template<typename Object>
int32_t largestIdInBody(const Object& body)
{
    int32_t top = readInt(body, "sequenceId", 0);
    const auto scan = [&top, &body](const char* list, std::initializer_list<const char*> keys) {
        top = std::max(top, largestIdInList(body, list, keys));
    };
    scan("tracks", {"id"});
    // References count like ids: if the highest number in the file is a clip's link of 40, the
    // counter has to start at 41, or a new record could take 40 and be mistaken for what the link
    // means.
    scan("clips", {"id", "link", "parent"});
    scan("buses", {"id"});
    scan("subtitles", {"id"});
    top = std::max(top, readInt(readObject(body, "master"), "id", 0));
    return top;
}

template<typename Body>
int32_t largestIdOf(const Body& s)
{
    int32_t top = s.id;
    for (const Track& t : s.tracks)
        top = std::max(top, t.id);
    for (const Clip &c : std::as_const(s.clips))
        top = std::max({top, c.id, c.link});
    for (const Bus& b : s.buses)
        top = std::max(top, b.id);
    for (const SubtitleTrack& t : s.subtitles)
        top = std::max(top, t.id);
    return std::max(top, s.master.id);
}

// With nextId 5 and a largest id of 9 the counter becomes 10; with nextId 10 it stays and nothing
// is reported. An equal value is raised too, because nextId is the number given out next.
void raiseCounter(Project& p, int32_t top, DocumentReport& report)
{
    if (p.nextId > top)
        return;
    // A counter at the very top of the range cannot grow further; stop there.
    p.nextId = top < std::numeric_limits<int32_t>::max() ? top + 1 : top;
    report.counterRaised = true;
}

} // namespace

// Renumbered sequences and a raised counter give no warning, since they lose no content; only the
// dropped counts do.
QString DocumentReport::warning() const
{
    if (!hasWarning())
        return {};
    return QCoreApplication::translate("ProjectDocument",
                                       "Some parts of this project could not be read and were left out "
                                       "(%1 in all). Saving will not bring them back.")
        .arg(droppedTotal());
}

namespace {

// The limit is spelled out in the text, so it has to change together with MaxProjectDocumentBytes.
QString tooLarge()
{
    return QCoreApplication::translate("ProjectDocument", "This project file is larger than 64 MiB and cannot be opened.");
}

} // namespace

QByteArray readDocumentBytes(QIODevice &file)
{
    // Read into a buffer of the file's size: one read of the cap would
    // reserve the cap. A file that grows meanwhile is read on, up to it.
    const qint64 cap = MaxProjectDocumentBytes + 1;
    constexpr qint64 kStep = 1 << 20;
    // Asking for one byte more than the size lets an unchanged file end in a single read: for 1000
    // bytes, 1001 are asked for, 1000 arrive, and the short read ends the loop. A sequential
    // device has no size to go by and is read in steps of 1 MiB.
    qint64 want = file.isSequential() ? kStep : std::min(cap, file.size() + 1);
    QByteArray bytes(qsizetype(want), Qt::Uninitialized);
    qint64 have = 0;
    while (want > 0) {
        const qint64 got = file.read(bytes.data() + have, want);
        if (got <= 0)
            break;
        have += got;
        // A pipe or socket may return less than asked for with more still to come, so for
        // sequential devices only a read of nothing, or an error, ends the loop.
        if (got < want && !file.isSequential())
            break;
        // At the cap this becomes 0 and the loop ends. The cap lies one byte above the limit, so a
        // larger file still shows as too large when readProjectDocumentWith checks the size of the
        // bytes.
        want = std::min(kStep, cap - have);
        if (want > 0)
            bytes.resize(qsizetype(have + want));
    }
    bytes.truncate(qsizetype(have));
    return bytes;
}

bool readProjectFile(const QString& path, Project& project, QString& error, DocumentReport* report)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("ProjectDocument", "The project file could not be opened: %1")
                    .arg(OpenFailure::reason(file, OpenFailure::Way::Read));
        return false;
    }
    if (file.size() > MaxProjectDocumentBytes) {
        error = tooLarge();
        return false;
    }
    // A file that grows while being read is still held to the cap.
    return readProjectDocument(readDocumentBytes(file), project, error, report);
}

bool writeProjectFile(const QString& path, const Project& project, QString& error)
{
    QSaveFile file(path);
    // The order matters: commit, which puts the new file in place of the old one, runs only after
    // the open and the write have succeeded. On an earlier failure the QSaveFile is destroyed
    // uncommitted and discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(project.writeDocument()) < 0 || !file.commit()) {
        error = QCoreApplication::translate("ProjectDocument", "The project could not be saved: %1")
                    .arg(OpenFailure::reason(file, OpenFailure::Way::Write));
        return false;
    }
    return true;
}

namespace {

// Everything after the checks, from Qt's objects or from document text alike.
template<typename Object>
void readProject(const Object& top, Project& p, DocumentReport& report)
{
    p.tracks.clear();
    p.size = QSize(readInt(top, "width", 1920, kMinFrameSide, kMaxFrameSide),
                   readInt(top, "height", 1080, kMinFrameSide, kMaxFrameSide));
    p.fps = readInt(top, "fps", 25, kMinFps, kMaxFps);
    p.broadcastSafe = readBool(top, "broadcastSafe");
    p.mastering = readHdrMastering(readObject(top, "mastering"));
    // At least 1, so that 0 or a negative number in the file cannot lead to ids below 1;
    // raiseCounter lifts it further where needed.
    p.nextId = readInt(top, "nextId", 1, 1);

    p.media.reserve(elementCount(top, "media"));
    forEachObject(top, "media", [&p](const auto& o) { p.media.append(readMedia(o)); });

    // Raise the counter above every id of the file before anything is added.
    // References count too: a sequence a media entry or a rundown item still
    // names must not come back as a new record that inherits them.
    int32_t largest = largestIdInBody(top);
    for (const Media& m : std::as_const(p.media))
        largest = std::max({largest, m.id, m.sequence});
    for (const QJsonValue& v : readArray(readObject(top, "rundown"), "items"))
        largest = std::max(largest, readInt(v.toObject(), "sequence", 0));
    forEachObject(top, "sequences", [&largest](const auto& o) { largest = std::max(largest, largestIdInBody(o)); });
    raiseCounter(p, largest, report);

    // Built once from the media list and shared by all bodies, which is why the media are read
    // before any sequence.
    const QSet<int32_t> mediaIds = mediaIdsOf(p, &report);
    Sequence open;
    readSequenceBody(open, top, mediaIds, p.nextId, &report);
    // Moves only the SequenceBody part out of open; its id and name are not part of that and are
    // still intact for the next two lines.
    p.openBody() = static_cast<SequenceBody&&>(open);
    p.sequenceId = open.id;
    p.sequenceName = std::move(open.name);

    p.sequences.reserve(elementCount(top, "sequences"));
    forEachObject(top, "sequences", [&](const auto& o) {
        Sequence s;
        readSequenceBody(s, o, mediaIds, p.nextId, &report);
        // A stored sequence without a valid id is dropped and counted. The open sequence is kept
        // in the same case and gets a new id further down.
        if (s.id < 1) {
            ++report.droppedSequences;
            return;
        }
        p.sequences.append(std::move(s));
    });

    const QJsonObject rundown = readObject(top, "rundown");
    if (!rundown.isEmpty())
        p.rundown = readRundown(rundown);

    // Has to come after raiseCounter, so that the new id is not one the file already uses, and
    // before seen is filled with it.
    if (p.sequenceId < 1)
        p.sequenceId = p.takeId();
    if (p.sequenceName.isEmpty())
        p.sequenceName = QCoreApplication::translate("Project", "Sequence %1").arg(1);

    // Every sequence keeps its body: one that shares an id with the open
    // sequence or an earlier stored one gets a new id.
    QSet<int32_t> seen {p.sequenceId};
    // If the open sequence is 3 and stored ones are 3 and 5, the stored 3 gets a fresh id and 5
    // stays. Media and rundown items that name 3 are not rewritten, so they go on meaning the
    // sequence that kept the number.
    for (Sequence& s : p.sequences) {
        if (seen.contains(s.id)) {
            s.id = p.takeId();
            ++report.renumberedSequences;
        }
        seen.insert(s.id);
    }
}

// The document read by the text reader; false when it leaves the document to
// Qt's parser (anything outside its subset, and every refusal, whose message
// Qt's path gives).
bool readWithText(const QByteArray& bytes, Project& project, DocumentReport& report)
{
    TextTree tree;
    if (!tree.parse(bytes, 0, bytes.size(), 1, true) || tree.node(0).kind != TextTree::Kind::Object)
        return false;
    const TextObject top(&tree, 0);
    const TextValue app = top.member("app");
    if (!app.isString() || app.toString() != AppName)
        return false;
    const TextValue version = top.member("formatVersion");
    // Only a number above kProjectFormatVersion turns the document away; a missing version or one
    // that is not a number passes. The test on Qt's route has to stay the same, or the two parsers
    // would accept different documents.
    if (version.isNumber() && version.toDouble() > kProjectFormatVersion)
        return false;
    readProject(top, project, report);
    return true;
}

} // namespace

bool readProjectDocument(const QByteArray& bytes, Project& project, QString& error, DocumentReport* reportOut)
{
    return readProjectDocumentWith(DocumentParser::Text, bytes, project, error, reportOut);
}

// A refusal by the text reader is not final: Qt's parser then decides and supplies the message.
// used is set before Qt's checks, so it names Qt even for a document that is refused there, but it
// stays unset when the size check fails.
bool readProjectDocumentWith(DocumentParser parser, const QByteArray& bytes, Project& project, QString& error,
                             DocumentReport* reportOut, DocumentParser* used)
{
    if (bytes.size() > MaxProjectDocumentBytes) {
        error = tooLarge();
        return false;
    }
    DocumentReport report;
    Project p;
    if (parser == DocumentParser::Text && readWithText(bytes, p, report)) {
        if (used)
            *used = DocumentParser::Text;
    } else {
        if (used)
            *used = DocumentParser::Qt;
        // readWithText gives up before it fills anything; starting afresh keeps this route
        // independent of that.
        p = Project();
        report = DocumentReport();
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        const QJsonObject top = doc.object(); // an array or a failed parse gives no members
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()
            || top.value(QLatin1String("app")) != QJsonValue(AppName)) {
            error = notAProject();
            return false;
        }
        const QJsonValue version = top.value(QLatin1String("formatVersion"));
        if (version.isDouble() && version.toDouble() > kProjectFormatVersion) {
            error = QCoreApplication::translate("ProjectDocument",
                                                "This project was saved by a newer version of JORV Editor. "
                                                "Update JORV Editor to open it.");
            return false;
        }
        readProject(top, p, report);
    }
    p.sortClips();
    // The first change to the caller's project. Each refusal returns earlier, which leaves both
    // project and reportOut as they were.
    project = std::move(p);
    if (reportOut)
        *reportOut = report;
    return true;
}

namespace {

// Each stored body is put in place by position, so that two stored
// sequences that share an id are both written.
QJsonArray writeStoredSequences(const Project &p)
{
    QJsonArray list;
    for (const Sequence &s : p.sequences) {
        // A copy shares the lists; sorting detaches only what is out of order.
        Sequence sorted = s;
        sorted.sortClips();
        QJsonObject body;
        writeSequenceBody(sorted, sorted.id, sorted.name, body);
        list.append(body);
    }
    return list;
}

} // namespace

QByteArray writeProjectDocumentWithQt(const Project& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("app"), AppName);
    o.insert(QStringLiteral("formatVersion"), kProjectFormatVersion);
    o.insert(QStringLiteral("width"), p.size.width());
    o.insert(QStringLiteral("height"), p.size.height());
    o.insert(QStringLiteral("fps"), p.fps);
    if (p.broadcastSafe)
        o.insert(QStringLiteral("broadcastSafe"), true);
    if (p.mastering.isSet())
        o.insert(QStringLiteral("mastering"), writeHdrMastering(p.mastering));
    o.insert(QStringLiteral("nextId"), p.nextId);

    QJsonArray mediaList;
    for (const Media& m : p.media)
        mediaList.append(writeMedia(m));
    o.insert(QStringLiteral("media"), mediaList);

    // The open sequence has no object of its own: its members stand at the top level beside
    // "media" and "fps". That is why readProject hands the whole top object to readSequenceBody.
    writeSequenceBody(p, o);

    if (!p.sequences.isEmpty())
        o.insert(QStringLiteral("sequences"), writeStoredSequences(p));

    // Written whenever it holds anything, so an on-air time or target alone is kept.
    if (!p.rundown.title.isEmpty() || !p.rundown.items.isEmpty() || !p.rundown.onAir.isEmpty() || p.rundown.target != 0)
        o.insert(QStringLiteral("rundown"), writeRundown(p.rundown));

    // QJsonObject keeps its members sorted by name, which makes the text
    // depend only on the content.
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QByteArray mediaDocumentText(const Media &media)
{
    return compactAsRead(writeMedia(media));
}

QByteArray sequencesDocumentText(const Project &project)
{
    return project.sequences.isEmpty() ? QByteArray() : compactAsRead(writeStoredSequences(project));
}

namespace {

// The counterpart of writeMedia for the text writer. Names, conditions and values have to match
// it, including frame here against int64Text there, or the bytes of the two writers part.
void mediaMembers(const Media& m, TextMembers& o)
{
    o.integer("id", m.id);
    o.string("path", m.path);
    o.boolean("hasVideo", m.hasVideo);
    o.boolean("hasAudio", m.hasAudio);
    o.boolean("still", m.still);
    o.frame("durationUs", m.durationUs);
    o.integer("width", m.size.width());
    o.integer("height", m.size.height());
    o.value("fps", m.fps);
    o.string("generator", m.generator);
    if (m.sequence != 0)
        o.integer("sequence", m.sequence);
    const std::pair<const char*, const QString*> optional[] = {
        {"title", &m.title}, {"proxy", &m.proxy}, {"timecode", &m.timecode},
        {"camera", &m.camera}, {"reel", &m.reel},
    };
    for (const auto& [key, value] : optional) {
        if (!value->isEmpty())
            o.string(key, *value);
    }
}

// Bytes per clip of a typical document, so that the buffer rarely grows.
constexpr qsizetype kBytesPerClip = 256;

} // namespace

QByteArray Project::writeDocument() const
{
    // The members of writeDocumentTree, in the same order of bytes.
    qsizetype clipCount = clips.size();
    for (const Sequence& s : sequences)
        clipCount += s.clips.size();
    // A first guess at the size, counting the clips of the open and the stored sequences: 1000
    // clips give 1000 * 256 + 4096 = 260096 bytes.
    TextWriter w(clipCount * kBytesPerClip + 4096);
    TextMembers o;
    o.string("app", AppName);
    o.integer("formatVersion", kProjectFormatVersion);
    o.integer("width", size.width());
    o.integer("height", size.height());
    o.integer("fps", fps);
    if (broadcastSafe)
        o.boolean("broadcastSafe", true);
    if (mastering.isSet())
        o.value("mastering", writeHdrMastering(mastering));
    o.integer("nextId", nextId);
    o.call("media", [this](TextWriter& out, int level) {
        TextMembers members;
        out.array(media.size(), level, [&](qsizetype i, int at) {
            mediaMembers(media.at(i), members);
            members.write(out, at);
        });
    });

    writeSequenceBodyMembers(openBody(), sequenceId, sequenceName, o);

    // Sorted copies of the stored bodies, kept while they are written.
    QList<Sequence> sorted;
    if (!sequences.isEmpty()) {
        sorted.reserve(sequences.size());
        for (const Sequence& s : sequences) {
            sorted.append(s);
            sorted.last().sortClips();
        }
        // The callback holds sorted by reference and is needed until o.write below, so the list is
        // declared outside this block. Copies are sorted because the project is const here.
        o.call("sequences", [&sorted](TextWriter& out, int level) {
            TextMembers members;
            out.array(sorted.size(), level, [&](qsizetype i, int at) {
                const Sequence& s = sorted.at(i);
                writeSequenceBodyMembers(s, s.id, s.name, members);
                members.write(out, at);
            });
        });
    }

    if (!rundown.title.isEmpty() || !rundown.items.isEmpty() || !rundown.onAir.isEmpty() || rundown.target != 0)
        o.value("rundown", writeRundown(rundown));

    o.write(w, 0);
    // Qt's indented output ends with a line break, so this one is needed for the two writers to
    // match byte for byte.
    w.raw('\n');
    return w.take();
}

} // namespace editor
