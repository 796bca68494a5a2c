#include "editor/render/framecache.h"

#include "editor/model/document.h"
#include "editor/model/generators.h"
#include "editor/render/framecacheorder.h"
#include "editor/render/placement.h"
#include "editor/render/renderer.h"
#include "editor/render/scripttools.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMap>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <utility>
#include <vector>

namespace editor {

namespace {

constexpr int kTrackVideo = 0;
constexpr int kMaxParentLinks = 8;

QString resolved(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    return QDir(folder).absoluteFilePath(path);
}

// Modification time and size: what tells an edited file from the one before.
QByteArray fileStamp(const QString &path)
{
    const QFileInfo info(path);
    return QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ':' + QByteArray::number(info.size());
}

// Names, times and sizes of every file below the dependency folders and
// the user's own script folder (the built-in scripts change only with the
// program's version).
QByteArray dependencyBytes(const EditorContext &context)
{
    QStringList folders = context.frameDependencyFolders();
    const QString effects = context.scriptEffectsFolder();
    if (!effects.isEmpty())
        folders.append(QFileInfo(QDir::cleanPath(effects)).absolutePath() + QStringLiteral("/scripts"));
    QByteArray bytes;
    for (const QString &folder : std::as_const(folders)) {
        // A single file may be registered on its own, without its folder's other files.
        if (QFileInfo(folder).isFile()) {
            bytes += folder.toUtf8() + '=' + fileStamp(folder) + ';';
            continue;
        }
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString &f : std::as_const(files))
            bytes += f.toUtf8() + '=' + fileStamp(f) + ';';
    }
    return bytes;
}

bool isHex(const QString &s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

// Every file of the cache's own layout below folder.
QList<QFileInfo> cacheFiles(const QString &folder)
{
    QList<QFileInfo> files;
    const QDir root(folder);
    for (const QFileInfo &sub : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (sub.isSymLink())
            continue;
        for (const QFileInfo &f : QDir(sub.filePath()).entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.png")},
                                                                      QDir::Files)) {
            if (!f.isSymLink() && isFrameCacheFile(sub.fileName(), f.fileName()))
                files.append(f);
        }
    }
    return files;
}

} // namespace

bool isFrameCacheFile(const QString &folderName, const QString &fileName)
{
    if (fileName.size() != 44 || folderName.size() != 2 || !fileName.startsWith(folderName))
        return false;
    const QString ext = fileName.right(4);
    return (ext == QLatin1String(".png") || ext == QLatin1String(".jpg")) && isHex(fileName.left(40));
}

// What a rebuild takes over from the one before it.
struct FrameSignatureReuse
{
    struct Chunk
    {
        // Held, so that the address stands for these clips alone.
        std::shared_ptr<const std::vector<Clip>> clips;
        // Each clip's digest, empty until made.
        std::vector<QByteArray> hashes;
        // Each clip's id, track and end: finding the first clip of each id
        // and the clip before a transition then read these instead of every
        // clip (a clip is more than a kilobyte).
        std::vector<int32_t> ids;
        std::vector<int32_t> tracks;
        std::vector<qint64> ends;
        int32_t lowTrack = 0, highTrack = -1;
        // The chunk's segments (without partners); they stand while every
        // clip of it is the first of its id and none reads a file.
        std::vector<FrameSegment> segments;
        bool segmentsKept = false;
        int leads = 0;
    };
    // A chunk of the list the segments were last laid out from, in order.
    struct Laid
    {
        const void *address = nullptr;
        qsizetype count = 0;
    };
    // The media and stored sequences every kept digest was made under.
    QByteArray inputs;
    // Each track's id and whether it shows pictures, as the kept segments saw them.
    std::vector<std::pair<int32_t, bool>> tracks;
    QHash<const void *, Chunk> chunks;
    // Chunks of the build before the last that the last had no more: an
    // undo brings them back.
    QHash<const void *, Chunk> earlier;
    // The chunks the segments are the concatenation of, in order; laidOut
    // is false when they had to be sorted. An edit then replaces only the
    // runs of chunks it wrote.
    std::vector<Laid> laid;
    bool laidOut = false;
    QList<Media> media;
    QList<QByteArray> mediaTexts;
    QList<Sequence> sequences;
    QByteArray sequencesText;
    bool sequencesMade = false;
};

namespace {

// The place of the first clip with each id, as Project::clip finds it.
class FirstPlaces
{
public:
    // Ids are below the project's counter but in a damaged project, which
    // is then looked up by hash. chunks holds the ids of each chunk of clips.
    FirstPlaces(const std::vector<FrameSignatureReuse::Chunk> &chunks, const ClipList &clips, int32_t nextId)
    {
        m_dense = nextId >= 0 && nextId <= 4 * int64_t(clips.size()) + 1024;
        if (m_dense) {
            m_places.assign(size_t(nextId) + 1, -1);
            m_dense = walk(chunks, clips, [&](int32_t id, qsizetype at) {
                if (id < 0 || id > nextId)
                    return false;
                qsizetype &place = m_places[size_t(id)];
                if (place < 0)
                    place = at;
                return true;
            });
        }
        if (m_dense)
            return;
        m_places.clear();
        m_hashed.reserve(clips.size());
        walk(chunks, clips, [&](int32_t id, qsizetype at) {
            if (!m_hashed.contains(id))
                m_hashed.insert(id, at);
            return true;
        });
    }
    qsizetype of(int32_t id) const { return m_dense ? m_places[size_t(id)] : m_hashed.value(id, -1); }

private:
    template <typename Visit>
    static bool walk(const std::vector<FrameSignatureReuse::Chunk> &chunks, const ClipList &clips, Visit visit)
    {
        for (size_t c = 0; c < chunks.size(); ++c) {
            const qsizetype at = clips.chunkStart(qsizetype(c));
            const std::vector<int32_t> &ids = chunks[c].ids;
            for (size_t k = 0; k < ids.size(); ++k) {
                if (!visit(ids[k], at + qsizetype(k)))
                    return false;
            }
        }
        return true;
    }

    bool m_dense = false;
    std::vector<qsizetype> m_places;
    QHash<int32_t, qsizetype> m_hashed;
};

bool readsFiles(const Clip &clip)
{
    return !clip.fx->lut.isEmpty() || !clip.transition.image.isEmpty()
        || std::any_of(clip.fx->tools.cbegin(), clip.fx->tools.cend(),
                       [](const FxTool &t) { return !t.file.isEmpty(); });
}

bool segmentOrder(const FrameSegment &a, const FrameSegment &b)
{
    return std::tie(a.trackId, a.start, a.clipId) < std::tie(b.trackId, b.start, b.clipId);
}

// In order without ties: what the sort would leave as it is.
template <typename It>
bool strictlyOrdered(It from, It to)
{
    return std::adjacent_find(from, to,
                              [](const FrameSegment &a, const FrameSegment &b) { return !segmentOrder(a, b); })
        == to;
}

void indexSegments(FrameSignature &out)
{
    out.index.clear();
    out.index.reserve(out.segments.size());
    for (int i = 0; i < out.segments.size(); ++i)
        out.index.insert(out.segments.at(i).clipId, i);
}

// Replaces in out only the segments of the runs of chunks that are not the
// ones laid out before, and moves the index to match. False, with out
// untouched, where the list was sorted or an id repeated; a patched list
// that falls out of order is sorted as a fresh one would be.
bool patchLayout(FrameSignature &out, FrameSignatureReuse &reuse, const std::vector<FrameSignatureReuse::Chunk> &chunks,
                 const std::vector<const void *> &addresses, const std::vector<char> &reused)
{
    QList<FrameSegment> &segments = out.segments;
    const std::vector<FrameSignatureReuse::Laid> &laid = reuse.laid;
    qsizetype laidSize = 0;
    for (const FrameSignatureReuse::Laid &l : laid)
        laidSize += l.count;
    if (!reuse.laidOut || laidSize != segments.size() || out.index.size() != segments.size())
        return false;

    // A run of the old segments, [from, to), and the chunks that take its place.
    struct Run
    {
        qsizetype from, to;
        size_t firstChunk, endChunk;
        qsizetype count; // of the new segments
    };
    std::vector<Run> runs;
    QHash<const void *, size_t> laidAt;
    laidAt.reserve(qsizetype(laid.size()));
    for (size_t l = 0; l < laid.size(); ++l)
        laidAt.insert(laid[l].address, l);
    const size_t n = chunks.size(), m = laid.size();
    size_t c = 0, l = 0;
    qsizetype at = 0;
    while (c < n || l < m) {
        if (c < n && l < m && reused[c] && addresses[c] == laid[l].address) {
            at += laid[l].count;
            ++c, ++l;
            continue;
        }
        // The next chunk both lists hold, in the same order, ends the run.
        size_t c2 = c, l2 = m;
        for (; c2 < n; ++c2) {
            const auto found = reused[c2] ? laidAt.constFind(addresses[c2]) : laidAt.cend();
            if (found != laidAt.cend() && *found >= l) {
                l2 = *found;
                break;
            }
        }
        Run run{at, at, c, c2, 0};
        for (; l < l2; ++l)
            run.to += laid[l].count;
        for (size_t k = c; k < c2; ++k)
            run.count += qsizetype(chunks[k].segments.size());
        runs.push_back(run);
        at = run.to;
        c = c2;
    }

    for (const Run &run : runs) {
        for (qsizetype i = run.from; i < run.to; ++i)
            out.index.remove(segments.at(i).clipId);
    }
    // From the last run back, so that the places of the runs before hold.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        const qsizetype grown = run->count - (run->to - run->from);
        if (grown > 0)
            segments.insert(run->to, grown, FrameSegment());
        else if (grown < 0)
            segments.remove(run->from + run->count, -grown);
        auto into = segments.begin() + run->from;
        for (size_t k = run->firstChunk; k < run->endChunk; ++k)
            into = std::copy(chunks[k].segments.cbegin(), chunks[k].segments.cend(), into);
    }
    // Each run's growth moves the segments after it.
    std::vector<std::pair<qsizetype, qsizetype>> moved; // an old end, the growth up to it
    qsizetype grown = 0;
    for (const Run &run : runs) {
        grown += run.count - (run.to - run.from);
        moved.emplace_back(run.to, grown);
    }
    if (std::any_of(moved.cbegin(), moved.cend(), [](const auto &e) { return e.second != 0; })) {
        for (auto it = out.index.begin(); it != out.index.end(); ++it) {
            const auto after =
                std::upper_bound(moved.cbegin(), moved.cend(), std::pair<qsizetype, qsizetype>(*it, INT64_MAX));
            if (after != moved.cbegin())
                *it += int(std::prev(after)->second);
        }
    }
    bool inOrder = true;
    qsizetype shift = 0;
    for (const Run &run : runs) {
        const qsizetype from = run.from + shift;
        for (qsizetype i = from; i < from + run.count; ++i)
            out.index.insert(segments.at(i).clipId, int(i));
        const auto first = segments.cbegin() + std::max<qsizetype>(from - 1, 0);
        const auto last = segments.cbegin() + std::min(from + run.count + 1, segments.size());
        inOrder = inOrder && strictlyOrdered(first, last);
        shift += run.count - (run.to - run.from);
    }
    reuse.laidOut = inOrder;
    if (!inOrder)
        std::sort(segments.begin(), segments.end(), segmentOrder);
    // An id the edit repeated: the index keeps its last place, as a fresh one does.
    if (!inOrder || out.index.size() != segments.size())
        indexSegments(out);
    return true;
}

// The clip before each segment with a lead, drawn under it.
void findPartners(QList<FrameSegment> &segments, const std::vector<FrameSignatureReuse::Chunk> &chunks,
                  const ClipList &clips)
{
    std::vector<qsizetype> needPartner;
    QSet<int32_t> partnerTracks;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments.at(i).lead > 0) {
            segments[i].partner = 0;
            needPartner.push_back(i);
            partnerTracks.insert(segments.at(i).trackId);
        }
    }
    if (needPartner.empty())
        return;
    // Per track, the end and place in the clip list of each of its clips,
    // read from the chunks that hold the track.
    QHash<int32_t, std::vector<std::pair<qint64, qsizetype>>> ends;
    for (const int32_t track : std::as_const(partnerTracks)) {
        std::vector<std::pair<qint64, qsizetype>> &list = ends[track];
        for (size_t c = 0; c < chunks.size(); ++c) {
            const FrameSignatureReuse::Chunk &chunk = chunks[c];
            if (track < chunk.lowTrack || track > chunk.highTrack)
                continue;
            const qsizetype at = clips.chunkStart(qsizetype(c));
            for (size_t k = 0; k < chunk.tracks.size(); ++k) {
                if (chunk.tracks[k] == track)
                    list.emplace_back(chunk.ends[k], at + qsizetype(k));
            }
        }
    }
    // A track of clips that end in the order they start is read in order already.
    for (auto &list : ends)
        if (!std::is_sorted(list.cbegin(), list.cend()))
            std::sort(list.begin(), list.end());
    // The clip before: the latest end at or before the clip's start, the
    // first in clip order of those ending there.
    for (const qsizetype i : needPartner) {
        FrameSegment &s = segments[i];
        const auto &list = ends[s.trackId];
        auto it = std::upper_bound(list.cbegin(), list.cend(),
                                   std::pair<qint64, qsizetype>(s.start, std::numeric_limits<qsizetype>::max()));
        while (it != list.cbegin() && s.partner == 0) {
            const auto from =
                std::lower_bound(list.cbegin(), it, std::pair<qint64, qsizetype>(std::prev(it)->first, -1));
            for (auto k = from; k != it && s.partner == 0; ++k) {
                const int32_t id = clips.at(k->second).id;
                if (id != s.clipId)
                    s.partner = id;
            }
            it = from;
        }
    }
}

} // namespace

void frameSignature(FrameSignature &out, const Project &project, const QString &folder, const EditorContext &context)
{
    if (!out.reuse)
        out.reuse = std::make_shared<FrameSignatureReuse>();
    else if (out.reuse.use_count() > 1) // a copy's reuse is its own
        out.reuse = std::make_shared<FrameSignatureReuse>(*out.reuse);
    FrameSignatureReuse &reuse = *out.reuse;

    if (reuse.mediaTexts.size() != project.media.size() || reuse.media != project.media) {
        reuse.media = project.media;
        reuse.mediaTexts.clear();
        for (const Media &m : project.media)
            reuse.mediaTexts.append(mediaDocumentText(m));
    }
    QMap<int, QByteArray> mediaBytes;
    QHash<int32_t, bool> showsSequence; // by the first media entry with the id, as mediaById finds it
    for (qsizetype i = 0; i < project.media.size(); ++i) {
        const Media &m = project.media.at(i);
        QByteArray bytes = reuse.mediaTexts.at(i);
        for (const QString *path : {&m.path, &m.proxy}) {
            if (!path->isEmpty())
                bytes += fileStamp(resolved(*path, folder));
        }
        mediaBytes.insert(m.id, bytes);
        if (!showsSequence.contains(m.id))
            showsSequence.insert(m.id, isSequenceMedia(m));
    }
    if (!reuse.sequencesMade || reuse.sequences != project.sequences) {
        reuse.sequences = project.sequences;
        reuse.sequencesText = sequencesDocumentText(project);
        reuse.sequencesMade = true;
    }
    // Every media file of the project, for clips that show a nested sequence:
    // what those sequences read changes their pictures too.
    QCryptographicHash allMedia(QCryptographicHash::Sha1);
    QCryptographicHash inputs(QCryptographicHash::Sha1);
    for (auto it = mediaBytes.cbegin(); it != mediaBytes.cend(); ++it) {
        allMedia.addData(it.value());
        inputs.addData(QByteArray(QByteArray::number(it.key()) + ':' + QByteArray::number(it.value().size()) + ':'));
        inputs.addData(it.value());
    }
    QCryptographicHash sequences(QCryptographicHash::Sha1);
    sequences.addData(reuse.sequencesText);
    sequences.addData(allMedia.result());
    const QByteArray sequencesDigest = sequences.result();
    inputs.addData(sequencesDigest);
    if (inputs.result() != reuse.inputs) {
        reuse.inputs = inputs.result();
        reuse.chunks.clear();
        reuse.earlier.clear();
    }

    QCryptographicHash base(QCryptographicHash::Sha1);
    base.addData(QByteArrayLiteral("jorv-frame-1"));
    // A new program version may draw the same project differently.
    base.addData(QByteArray(context.programVersion().toUtf8() + '|'));
    base.addData(QByteArray::number(userTransitionsRevision()));
    base.addData(QByteArray(QByteArray::number(project.size.width()) + 'x' + QByteArray::number(project.size.height())
                            + '@' + QByteArray::number(project.fps)));
    QHash<int32_t, bool> videoTrack; // by the first track with the id, as Project::track finds it
    for (const Track &t : project.tracks) {
        if (t.kind == kTrackVideo)
            base.addData(QByteArray(QByteArray::number(t.id) + (t.muted ? "m;" : ";")));
        if (!videoTrack.contains(t.id))
            videoTrack.insert(t.id, t.kind == kTrackVideo);
    }
    base.addData(dependencyBytes(context));
    out.base = base.result();

    // A clip's digest: its own text, then what its first namesake reads.
    const auto digest = [&](const Clip &own, const Clip &clip) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(clipDocumentText(own));
        hash.addData(mediaBytes.value(clip.media));
        if (showsSequence.value(clip.media))
            hash.addData(sequencesDigest);
        if (!clip.fx->lut.isEmpty())
            hash.addData(fileStamp(resolved(clip.fx->lut, folder)));
        // A tool's file (a look table, a reference picture) draws the picture as much as the look file.
        for (const FxTool &tool : clip.fx->tools)
            if (!tool.file.isEmpty())
                hash.addData(QByteArray(tool.file.toUtf8() + '=' + fileStamp(resolved(tool.file, folder)) + ';'));
        // A mended picture of a picture wipe draws differently under the same path.
        if (!clip.transition.image.isEmpty()) {
            const QString image = resolved(clip.transition.image, folder);
            hash.addData(QByteArray(image.toUtf8() + '=' + fileStamp(image)));
        }
        return hash.result();
    };

    const ClipList &clips = project.clips;
    // Kept segments hold whether their clips' tracks show pictures.
    std::vector<std::pair<int32_t, bool>> tracks;
    tracks.reserve(size_t(project.tracks.size()));
    for (const Track &t : project.tracks)
        tracks.emplace_back(t.id, t.kind == kTrackVideo);
    if (tracks != reuse.tracks) {
        reuse.tracks = std::move(tracks);
        for (auto *from : {&reuse.chunks, &reuse.earlier})
            for (FrameSignatureReuse::Chunk &chunk : *from)
                chunk.segmentsKept = false;
    }

    // Each chunk's record from the builds before, or a new one.
    const qsizetype chunkCount = clips.chunkCount();
    std::vector<FrameSignatureReuse::Chunk> chunks(static_cast<size_t>(chunkCount));
    std::vector<const void *> addresses(static_cast<size_t>(chunkCount));
    for (qsizetype c = 0; c < chunkCount; ++c) {
        std::shared_ptr<const std::vector<Clip>> chunk = clips.chunk(c);
        addresses[size_t(c)] = chunk.get();
        FrameSignatureReuse::Chunk &kept = chunks[size_t(c)];
        for (auto *from : {&reuse.chunks, &reuse.earlier}) {
            const auto found = from->find(chunk.get());
            if (found != from->end()) {
                kept = std::move(*found);
                from->erase(found);
                break;
            }
        }
        if (!kept.clips) {
            kept.ids.reserve(chunk->size());
            kept.tracks.reserve(chunk->size());
            kept.ends.reserve(chunk->size());
            for (const Clip &clip : *chunk) {
                kept.ids.push_back(clip.id);
                kept.tracks.push_back(clip.track);
                kept.ends.push_back(clip.start + clip.length);
            }
            if (!chunk->empty()) {
                const auto [low, high] = std::minmax_element(kept.tracks.cbegin(), kept.tracks.cend());
                kept.lowTrack = *low;
                kept.highTrack = *high;
            }
        }
        kept.clips = std::move(chunk);
    }

    const FirstPlaces first(chunks, clips, project.nextId);
    // Whether a chunk's kept segments stand: each of its clips still the first of its id.
    std::vector<char> reused(static_cast<size_t>(chunkCount));
    int leads = 0;
    for (qsizetype c = 0; c < chunkCount; ++c) {
        FrameSignatureReuse::Chunk &kept = chunks[size_t(c)];
        const qsizetype at = clips.chunkStart(c);
        bool firsts = true;
        for (size_t k = 0; k < kept.ids.size() && firsts; ++k)
            firsts = first.of(kept.ids[k]) == at + qsizetype(k);
        if (kept.segmentsKept && firsts) {
            reused[size_t(c)] = 1;
            leads += kept.leads;
            continue;
        }
        const std::vector<Clip> &chunk = *kept.clips;
        kept.hashes.resize(chunk.size());
        kept.segments.clear();
        kept.leads = 0;
        kept.segmentsKept = firsts;
        for (size_t k = 0; k < chunk.size(); ++k) {
            const Clip &own = chunk[k];
            const qsizetype place = first.of(own.id);
            const bool firstOfId = place == at + qsizetype(k);
            const Clip &clip = firstOfId ? own : clips.at(place);
            if (!videoTrack.value(clip.track))
                continue;
            FrameSegment s;
            if (firstOfId && !readsFiles(clip)) {
                QByteArray &hash = kept.hashes[k];
                if (hash.isEmpty())
                    hash = digest(own, clip);
                s.hash = hash;
            } else {
                s.hash = digest(own, clip);
                kept.segmentsKept = false; // its files or its namesake may change without it
            }
            s.clipId = clip.id;
            s.trackId = clip.track;
            s.start = clip.start;
            s.end = clip.start + clip.length;
            s.lead = !clip.transition.name.isEmpty() && clip.transition.length >= 1 ? clip.transition.length : 0;
            s.parent = clip.parent;
            if (s.lead > 0)
                ++kept.leads;
            kept.segments.push_back(std::move(s));
        }
        leads += kept.leads;
    }

    // Only the chunks an edit wrote are laid out again, where the list allows.
    if (!patchLayout(out, reuse, chunks, addresses, reused)) {
        out.segments.clear();
        qsizetype total = 0;
        for (const FrameSignatureReuse::Chunk &chunk : chunks)
            total += qsizetype(chunk.segments.size());
        out.segments.reserve(total);
        for (const FrameSignatureReuse::Chunk &chunk : chunks)
            for (const FrameSegment &s : chunk.segments)
                out.segments.append(s);
        reuse.laidOut = strictlyOrdered(out.segments.cbegin(), out.segments.cend());
        if (!reuse.laidOut)
            std::sort(out.segments.begin(), out.segments.end(), segmentOrder);
        indexSegments(out);
    }
    if (leads > 0)
        findPartners(out.segments, chunks, clips);
    reuse.laid.resize(chunks.size());
    for (size_t c = 0; c < chunks.size(); ++c)
        reuse.laid[c] = {addresses[c], qsizetype(chunks[c].segments.size())};

    QHash<const void *, FrameSignatureReuse::Chunk> made;
    made.reserve(chunkCount);
    for (size_t c = 0; c < chunks.size(); ++c)
        made.emplace(addresses[c], std::move(chunks[c]));
    reuse.earlier = std::move(reuse.chunks);
    reuse.chunks = std::move(made);
}

QByteArray frameKey(const FrameSignature &signature, qint64 frame, QSize size, bool proxies, const QByteArray &extra)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(signature.base);
    hash.addData(QByteArray(QByteArray::number(frame) + '|' + QByteArray::number(size.width()) + 'x'
                            + QByteArray::number(size.height()) + (proxies ? "|p|" : "|f|") + extra));
    for (const FrameSegment &s : signature.segments) {
        if (frame < s.start - s.lead || frame >= s.end)
            continue;
        hash.addData(s.hash);
        if (s.lead > 0 && s.partner != 0 && frame < s.start + s.lead) {
            const auto it = signature.index.constFind(s.partner);
            if (it != signature.index.cend())
                hash.addData(signature.segments.at(*it).hash);
        }
        int p = s.parent;
        for (int link = 0; link < kMaxParentLinks && p != 0; ++link) {
            const auto it = signature.index.constFind(p);
            if (it == signature.index.cend())
                break;
            const FrameSegment &parent = signature.segments.at(*it);
            hash.addData(parent.hash);
            p = parent.parent;
        }
    }
    return hash.result();
}

namespace {
std::atomic<qint64> g_transitionsRevision {0};
}

qint64 userTransitionsRevision()
{
    return g_transitionsRevision.load();
}

void bumpUserTransitionsRevision()
{
    ++g_transitionsRevision;
}

QImage cachedFrame(Renderer &renderer, const FrameSignature &signature, qint64 frame, bool proxies, int fps,
                   bool diskCache, bool ensureOnly)
{
    if (renderer.hasCameraOverride() || cameraOverrideActive())
        return renderer.renderFrame(frame);
    FrameCaches *caches = renderer.context()->frameCaches();
    if (!caches)
        return renderer.renderFrame(frame);
    const QByteArray key = frameKey(signature, frame, renderer.size, proxies);
    MemoryFrameCache &memory = caches->memory;
    QImage picture;
    if (ensureOnly ? memory.contains(key) : memory.get(key, &picture))
        return picture;
    if (diskCache && caches->disk.get(key, &picture)) {
        memory.put(key, picture);
        return picture;
    }
    QElapsedTimer timer;
    timer.start();
    picture = renderer.renderFrame(frame);
    // A drawing given up half way is not the frame's.
    if (renderer.interrupted())
        return {};
    const qint64 slowMs = 1000 / std::max(fps, 1);
    if (diskCache && timer.elapsed() > slowMs)
        caches->disk.put(key, picture, false);
    memory.put(key, picture);
    return picture;
}

void installFrameCaches(EditorContext &context)
{
#if defined(__GLIBC__)
    // Frame pictures are megabytes each and come and go by the hundred on
    // several threads. Once one is freed glibc raises its mapping threshold
    // past their size, and later frames then stay in the heaps of the threads
    // that drew them after they are evicted: the process never shrinks. A
    // fixed threshold gives each large picture a mapping of its own, handed
    // back to the system when its last copy goes.
    constexpr int kOwnMappingBytes = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
    auto caches = std::make_shared<FrameCaches>(context);
    FrameCaches *c = caches.get();
    FrameCacheAccess access;
    access.memory = [c] {
        FrameCacheFigures f;
        f.count = c->memory.count();
        f.bytes = c->memory.bytes();
        f.hits = c->memory.hits;
        f.misses = c->memory.misses;
        return f;
    };
    access.disk = [c] {
        FrameCacheFigures f;
        f.count = c->disk.count();
        f.bytes = c->disk.bytes();
        f.readBack = c->disk.hits;
        return f;
    };
    access.clearMemory = [c] { c->memory.clear(); };
    access.clearDisk = [c] { c->disk.clear(); };
    context.setFrameCaches(std::move(caches));
    context.registerFrameCacheAccess(access);
}

// ---- Memory cache ----

bool MemoryFrameCache::get(const QByteArray &key, QImage *out)
{
    std::unique_lock lock(m_lock);
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        ++misses;
        return false;
    }
    it->lastUse = ++m_tick;
    ++hits;
    if (!out)
        return true;
    // Unpacked outside the lock: the other threads' look-ups need not wait for it.
    const PackedPicture picture = it->picture;
    lock.unlock();
    *out = picture.picture();
    return true;
}

void MemoryFrameCache::put(const QByteArray &key, const QImage &image)
{
    if (image.isNull())
        return;
    const qint64 limit = m_owner.performance().memoryCacheLimitMb();
    PackedPicture picture(image);
    std::lock_guard lock(m_lock);
    const auto old = m_entries.constFind(key);
    if (old != m_entries.cend()) {
        m_bytes -= old->bytes;
        m_entries.erase(old);
    }
    m_entries.insert(key, Entry{std::move(picture), image.sizeInBytes(), ++m_tick});
    m_bytes += image.sizeInBytes();
    if (m_bytes <= limit * 1048576)
        return;
    QList<EvictionEntry> order;
    order.reserve(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        order.append({it->lastUse, it.key()});
    sortForEviction(order);
    const qint64 floor = (limit - limit / 10) * 1048576;
    for (const EvictionEntry &e : std::as_const(order)) {
        if (m_bytes <= floor)
            break;
        m_bytes -= m_entries.value(e.second).bytes;
        m_entries.remove(e.second);
    }
}

bool MemoryFrameCache::contains(const QByteArray &key)
{
    std::lock_guard lock(m_lock);
    return m_entries.contains(key);
}

void MemoryFrameCache::clear()
{
    std::lock_guard lock(m_lock);
    m_entries.clear();
    m_bytes = 0;
}

qint64 MemoryFrameCache::bytes()
{
    std::lock_guard lock(m_lock);
    return m_bytes;
}

int MemoryFrameCache::count()
{
    std::lock_guard lock(m_lock);
    return int(m_entries.size());
}

// ---- Disk cache ----

void DiskFrameCache::measure()
{
    const QString folder = m_owner.performance().cacheFolder() + QStringLiteral("/frames");
    if (m_scanned && folder == m_folder)
        return;
    m_folder = folder;
    m_scanned = true;
    m_bytes = 0;
    m_count = 0;
    for (const QFileInfo &f : cacheFiles(folder)) {
        m_bytes += f.size();
        ++m_count;
    }
}

QString DiskFrameCache::pathFor(const QByteArray &key, bool png) const
{
    const QString hex = QString::fromLatin1(key.toHex());
    return m_folder + QLatin1Char('/') + hex.left(2) + QLatin1Char('/') + hex
        + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
}

bool DiskFrameCache::get(const QByteArray &key, QImage *out)
{
    QString path;
    {
        std::lock_guard lock(m_lock);
        measure();
        path = pathFor(key, true);
        if (!QFileInfo::exists(path)) {
            path = pathFor(key, false);
            if (!QFileInfo::exists(path))
                return false;
        }
    }
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    if (out)
        *out = image;
    ++hits;
    return true;
}

void DiskFrameCache::put(const QByteArray &key, const QImage &image, bool png)
{
    if (image.isNull())
        return;
    // A JPEG has no alpha: such frames are kept as PNG.
    if (!png && image.hasAlphaChannel())
        png = true;
    QString path;
    {
        std::lock_guard lock(m_lock);
        measure();
        path = pathFor(key, png);
    }
    const QFileInfo before(path);
    const bool existed = before.exists();
    const qint64 oldSize = existed ? before.size() : 0;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QImageWriter writer(&file, png ? QByteArrayLiteral("png") : QByteArrayLiteral("jpg"));
    if (png)
        writer.setCompression(1);
    else
        writer.setQuality(92);
    if (!writer.write(image) || !file.commit())
        return;
    qint64 limit = 0;
    qint64 total = 0;
    {
        std::lock_guard lock(m_lock);
        if (existed)
            m_bytes -= oldSize;
        else
            ++m_count;
        m_bytes += QFileInfo(path).size();
        limit = qint64(m_owner.performance().settings().diskCacheGb) << 30;
        total = m_bytes;
    }
    if (total > limit)
        trim(limit);
}

void DiskFrameCache::trim(qint64 limitBytes)
{
    std::lock_guard lock(m_lock);
    QList<QFileInfo> files = cacheFiles(m_folder);
    sortForTrim(files);
    qint64 total = 0;
    for (const QFileInfo &f : std::as_const(files))
        total += f.size();
    int remaining = int(files.size());
    const qint64 floor = limitBytes - limitBytes / 10;
    for (const QFileInfo &f : std::as_const(files)) {
        if (total <= floor)
            break;
        if (QFile::remove(f.filePath())) {
            total -= f.size();
            --remaining;
        }
    }
    m_bytes = total;
    m_count = remaining;
}

void DiskFrameCache::clear()
{
    std::lock_guard lock(m_lock);
    measure();
    // Only the files this cache wrote go, then the folders they leave empty:
    // a cache folder pointed at a folder of other files keeps those files.
    for (const QFileInfo &f : cacheFiles(m_folder))
        QFile::remove(f.filePath());
    const QDir root(m_folder);
    for (const QString &sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        root.rmdir(sub);
    QDir().rmdir(m_folder);
    m_bytes = 0;
    m_count = 0;
}

qint64 DiskFrameCache::bytes()
{
    std::lock_guard lock(m_lock);
    measure();
    return m_bytes;
}

int DiskFrameCache::count()
{
    std::lock_guard lock(m_lock);
    measure();
    return m_count;
}

} // namespace editor
