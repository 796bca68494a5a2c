/*
 * Builds one frame of a project by drawing the clips under it from the lowest track to the
 * highest. compose gathers the layers top down, so that it can stop at an opaque picture that
 * fills the frame, then paints them bottom up through paintLayer, drawLayer and drawTransformed;
 * transitions go through transitionLayer. Readers, titles and nested renderers are cached by clip
 * or media between frames, and setProject drops those that no longer match. Worker tasks may hold
 * readers, so the setters that clear these caches settle all prepared pictures first. Several
 * setters also pass their value to the nested renderers, which nestedRenderer makes on demand.
 */
#include "editor/render/renderer.h"

#include "common/coveredrect.h"
#include "editor/model/generators.h"

#include "editor/render/layerblend.h"
#include "editor/render/looks.h"
#include "editor/render/masks.h"
#include "editor/render/picturepool.h"
#include "editor/render/placement.h"
#include "editor/render/sdrtohdr.h"
#include "editor/render/stages.h"
#include "editor/render/widepicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

namespace editor {

namespace {

constexpr int kMaxNestingDepth = 8;
constexpr int kTransitionSeedFactor = 7919;
constexpr int kPortalMaskKind = 8;
constexpr int kTrackingOnlyMode = 3;

const QString kCamera = QStringLiteral("camera");
const QString kText = QStringLiteral("text");
const QString kPortal = QStringLiteral("portal");

// A picture larger than the frame gets a negative offset and so is cut evenly on both sides: 1000
// in a frame of 800 starts at -100.
QPoint centredAt(QSize frame, QSize picture)
{
    return {(frame.width() - picture.width()) / 2, (frame.height() - picture.height()) / 2};
}

// Every channel of a premultiplied copy divided by n, rounded (a wide one exactly).
QImage dividedPicture(const QImage &picture, int n)
{
    if (isWidePicture(picture)) {
        QImage out = widePremultipliedView(picture).copy();
        for (int y = 0; y < out.height(); ++y) {
            auto *p = reinterpret_cast<float *>(out.scanLine(y));
            for (qsizetype i = 0; i < qsizetype(out.width()) * 4; ++i)
                p[i] /= float(n);
        }
        return out;
    }
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        uchar *p = out.scanLine(y);
        // Adding half of n rounds to nearest: 255 shared among 4 gives 64. Four such shares make
        // 256, which the Plus mode in drawTransformed caps at 255.
        for (qsizetype i = 0; i < qsizetype(out.width()) * 4; ++i)
            p[i] = uchar((p[i] + n / 2) / n);
    }
    return out;
}

bool isOpaquePicture(const QImage &picture)
{
    return !picture.hasAlphaChannel();
}

// An opaque RGB32 picture as premultiplied ARGB over the same pixels (which
// it is as it stands), so that a transition need not convert a copy of it.
QImage premultipliedView(const QImage &picture)
{
    if (isWidePicture(picture))
        return widePremultipliedView(picture);
    if (picture.format() != QImage::Format_RGB32)
        return picture;
    return QImage(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage transparentPicture(QSize size)
{
    // A generator's canvas, a cut or a matte is drawn every frame: its memory
    // comes back mapped rather than faulted in and zeroed anew each time.
    return reusedClearPicture(size);
}

// Gives an empty string for an empty path or one with a protocol prefix. Relative paths are joined
// to folder, so ../a.mov under /film/cut becomes /film/a.mov; without a folder they are cleaned
// and stay relative.
QString localMediaPath(const QString &path, const QString &folder)
{
    if (path.isEmpty() || hasProtocolPrefix(path))
        return {};
    if (QDir::isAbsolutePath(path) || folder.isEmpty())
        return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

Renderer::Renderer(QSize outputSize, std::shared_ptr<const EditorContext> context)
    : size(outputSize)
    , m_context(context ? std::move(context) : EditorContext::empty())
{
}

// Readers and titles were made under the old context, so they go. Settling comes first because a
// running task still uses its entry's reader.
void Renderer::setContext(std::shared_ptr<const EditorContext> context)
{
    settleAllPrepared();
    m_context = context ? std::move(context) : EditorContext::empty();
    m_video.clear();
    m_keptPictures.clear();
    m_titles.clear();
    for (const auto &n : std::as_const(m_nested))
        n->renderer->setContext(m_context);
}

Renderer::~Renderer()
{
    settleAllPrepared();
}

// A proxy is used when proxies are on and its file exists at this moment, otherwise the original
// path. The disk is asked again for each such call, so the answer can change between two calls;
// setProject compares it with the path an entry was opened from.
QString Renderer::pathFor(const Media &media) const
{
    if (m_useProxies && !media.proxy.isEmpty()) {
        const QString proxy = localMediaPath(media.proxy, m_mediaFolder);
        if (!proxy.isEmpty() && QFileInfo(proxy).isFile())
            return proxy;
    }
    return localMediaPath(media.path, m_mediaFolder);
}

// Output pixels per project pixel: 960 wide for a project of 1920 gives 0.5. A project width under
// 2 counts as 1, which rules out dividing by zero.
double Renderer::scaleFactor() const
{
    const int w = m_project.size.width() < 2 ? 1 : m_project.size.width();
    return double(size.width()) / w;
}

// Copies the project and keeps what still fits it. The index and byId refer to m_project, so both
// are built after the copy. Raising m_generation makes nestedRenderer hand the new project to a
// nested renderer when that is next used.
void Renderer::setProject(const Project &project)
{
    settleAllPrepared(); // their readers may be dropped below
    m_project = project;
    m_clipIndex.rebuild(m_project);
    ++m_generation;
    // Cached readers are matched to the new clips through one table of their
    // ids, filled in one walk of the chunks that can hold them.
    QHash<int32_t, const Clip *> byId;
    if (!m_video.isEmpty() || !m_audioEntries.isEmpty() || !m_titles.isEmpty()) {
        std::vector<int64_t> held;
        held.reserve(size_t(m_video.size() + m_audioEntries.size() + m_titles.size()));
        for (auto it = m_video.cbegin(); it != m_video.cend(); ++it)
            held.push_back(it.key());
        for (auto it = m_audioEntries.cbegin(); it != m_audioEntries.cend(); ++it)
            held.push_back(it.key());
        for (auto it = m_titles.cbegin(); it != m_titles.cend(); ++it)
            held.push_back(it.key());
        std::sort(held.begin(), held.end());
        held.erase(std::unique(held.begin(), held.end()), held.end());
        byId.reserve(qsizetype(held.size()));
        std::as_const(m_project).clips.forEachWithIds(held, [&byId](const Clip &c, qsizetype) {
            if (!byId.contains(c.id)) // the first with the id, as Project::clip finds it
                byId.insert(c.id, &c);
        });
    }
    for (auto it = m_video.begin(); it != m_video.end();) {
        const Clip *c = byId.value(it.key());
        const Media *m = c ? m_project.mediaById(c->media) : nullptr;
        // Start, length and in point are not compared, so a clip that was just moved or trimmed
        // keeps its open reader. A proxy that appeared or vanished changes pathFor and drops it.
        const bool keep = m && it.value()->media == c->media && it.value()->path == pathFor(*m);
        if (keep) {
            ++it;
            continue;
        }
        // The frames kept for blending came from the old file; matched by
        // source frame alone they would show it again.
        m_recentFrames.remove(it.key());
        const int32_t gone = it.key();
        m_keptPictures.removeIf([gone](const KeptPicture &k) { return k.clip == gone; });
        it = m_video.erase(it);
    }
    // A title's picture is kept for its clip; once the clip is gone nothing
    // draws it again, and titles added and undone would pile up here.
    for (auto it = m_titles.begin(); it != m_titles.end();)
        it = byId.contains(it.key()) ? std::next(it) : m_titles.erase(it);
    if (!m_nested.isEmpty()) {
        QSet<int32_t> usedMedia;
        for (const Clip &c : std::as_const(m_project).clips)
            usedMedia.insert(c.media);
        for (auto it = m_nested.begin(); it != m_nested.end();) {
            // Keys are media id and angle, as nestedRenderer writes them: 12/-1 gives 12. A
            // renderer goes when no clip uses its media, whatever the angle.
            const int media = it.key().section(QLatin1Char('/'), 0, 0).toInt();
            it = usedMedia.contains(media) ? std::next(it) : m_nested.erase(it);
        }
    }
    for (auto it = m_audioEntries.begin(); it != m_audioEntries.end();) {
        const Clip *c = byId.value(it.key());
        const Media *m = c ? m_project.mediaById(c->media) : nullptr;
        // Sound compares with the media's own path, not pathFor, so turning proxies on or off
        // leaves its decoders in place.
        const bool keep = m && c->media == it.value()->media && it.value()->path == m->path;
        it = keep ? std::next(it) : m_audioEntries.erase(it);
    }
}

void Renderer::setMediaFolder(const QString &folder)
{
    if (folder == m_mediaFolder)
        return;
    settleAllPrepared();
    m_mediaFolder = folder;
    m_video.clear();
    m_keptPictures.clear();
    m_audioEntries.clear();
    for (const auto &n : std::as_const(m_nested))
        n->renderer->setMediaFolder(folder);
}

// The limit is for the whole list, perFile times kKeptFiles; a negative value counts as 0, which
// empties the list and turns prepareFrames off.
void Renderer::setKeptSourcePictures(int perFile)
{
    m_keptSourcePictures = std::max(perFile, 0);
    while (m_keptPictures.size() > m_keptSourcePictures * kKeptFiles)
        m_keptPictures.removeFirst();
}

// Nested renderers that exist get it here; those made later copy it in nestedRenderer.
void Renderer::setInterrupt(std::function<bool()> interrupt)
{
    m_interrupt = std::move(interrupt);
    for (const auto &n : std::as_const(m_nested))
        n->renderer->setInterrupt(m_interrupt);
}

void Renderer::setCameraOverride(const CameraPose *pose)
{
    if (pose)
        m_cameraOverride = *pose;
    else
        m_cameraOverride.reset();
}

void Renderer::setUseProxies(bool on)
{
    if (on == m_useProxies)
        return;
    settleAllPrepared();
    m_useProxies = on;
    m_video.clear();
    m_keptPictures.clear();
    for (const auto &n : std::as_const(m_nested))
        n->renderer->setUseProxies(on);
}

QImage Renderer::renderFrame(qint64 frame)
{
    QImage picture = compose(frame);
    // Limited once on the finished composite, because blending layers can give colours that none
    // of them had alone.
    if (m_project.broadcastSafe && !picture.isNull())
        narrowFor(picture, QCoreApplication::translate("editor::InspectorPanel", "Broadcast-safe colours"),
                  [this](QImage &p) { legalize(stages(), p); });
    return picture;
}

// Draws the two clips of a transition as frame-sized layers and mixes them. A canvas, when given,
// may be drawn on directly; compose then takes a null result to mean that nothing is left to
// paint.
QImage Renderer::transitionLayer(const Clip &clip, qint64 frame, QImage *canvas)
{
    const Transition &tr = clip.transition;
    const qint64 L = std::min<qint64>(clip.length, tr.length);
    std::optional<Clip> outgoing;
    if (const Clip *o = m_clipIndex.clipAt(clip.track, clip.start - 1); o && o->start + o->length == clip.start) {
        outgoing = *o;
        // Stretched on a copy so that it still covers the frames after the cut: from 40 to a cut
        // at 100 with L 20 it becomes 80 long and ends at 120.
        outgoing->length = clip.start - o->start + L;
    }
    const QImage a = outgoing ? layerPicture(*outgoing, frame) : QImage();
    const QImage b = layerPicture(clip, frame);

    QImage portal;
    if (tr.kind == kPortal) {
        Clip portalClip = tr.direction < 2 ? (outgoing ? *outgoing : Clip()) : clip;
        QList<Mask> kept;
        for (const Mask &m : std::as_const(portalClip.fx->masks)) {
            if (m.kind != kPortalMaskKind || m.mode == kTrackingOnlyMode || m.shapes.isEmpty())
                continue;
            // The mask is turned into kind 0 for this drawing, and the first one kept also gets
            // mode 0; the ones after it keep their mode.
            Mask plainMask = m;
            plainMask.kind = 0;
            if (kept.isEmpty())
                plainMask.mode = 0;
            kept.append(plainMask);
        }
        if (!kept.isEmpty() && portalClip.media != 0) {
            portalClip.fx->masks = kept;
            portal = blankLayer();
            const Media *m = m_project.mediaById(portalClip.media);
            if (portalClip.enabled && m && m->generator != kCamera) {
                const QImage picture = clipPicture(portalClip, frame);
                if (!picture.isNull()) {
                    QPainter p(&portal);
                    drawLayer(p, portalClip, picture, frame, false);
                }
            }
        }
    }
    // Readers are let go once nothing more is read: the portal above may read one of the clips a
    // second time.
    if (m_singleFrame) {
        releaseClip(clip.id);
        if (outgoing)
            releaseClip(outgoing->id);
    }
    // Measured at the middle of the frame, so it reaches neither 0 nor 1: with L 4 the steps are
    // 0.125, 0.375, 0.625 and 0.875.
    const double progress = (double(frame - clip.start) + 0.5) / double(L);
    // Repeats exactly for the same clip and frame: clip 3 at frame 10 gives 23767. Unsigned
    // arithmetic wraps for large ids, where signed overflow would be undefined.
    const int seed = int(uint32_t(clip.id) * uint32_t(kTransitionSeedFactor) + uint32_t(frame));
    const QImage outgoingView = premultipliedView(a);
    const QImage incomingView = premultipliedView(b);
    QImage out = transitionPicture(stages(),
                                   {.transition = tr,
                                    .outgoing = outgoingView,
                                    .incoming = incomingView,
                                    .progress = progress,
                                    .seed = seed,
                                    .portal = portal,
                                    .canvas = canvas});
    // A view handed back outlives no picture it looks into.
    if (!out.isNull() && out.constBits() == incomingView.constBits())
        return b;
    if (!out.isNull() && out.constBits() == outgoingView.constBits())
        return a;
    // A kind that drew the wide pictures in 8 bits.
    if (wide() && !out.isNull() && !isWidePicture(out)) {
        noteNarrowed(clip);
        out = widened(out);
    }
    return out;
}

// Collects layers from the top track down, each prepended, so layers[0] is the lowest and
// layers[1] the one just above it. Layers are read late where possible, to hold few pictures at
// once, then painted from the bottom up. A null image comes back for an empty size or when no
// canvas can be had.
QImage Renderer::compose(qint64 frame)
{
    if (size.isEmpty())
        return {};
    std::optional<CameraOverrideScope> pose;
    if (m_cameraOverride)
        pose.emplace(&*m_cameraOverride);
    if (m_clipIndex.project() != &m_project)
        m_clipIndex.rebuild(m_project);
    const ClipIndexScope index(&m_clipIndex);
    QList<Layer> layers;
    const QList<int32_t> tracks = m_project.trackIds(0);
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it) {
        const Track *track = std::as_const(m_project).track(*it);
        if (!track || track->muted)
            continue;
        const Clip *clip = m_clipIndex.clipAt(*it, frame);
        if (!clip)
            continue;
        const Transition &tr = clip->transition;
        if (clip->enabled && tr.isSet() && frame < clip->start + std::min<qint64>(clip->length, tr.length)) {
            // Drawn when it is painted, so that one such picture is held at a time.
            layers.prepend(Layer{clip, QImage(), true, false, true, true});
            continue;
        }
        const Media *media = m_project.mediaById(clip->media);
        if (!clip->enabled || !media || media->generator == kCamera)
            continue;
        const Animation &fx = clip->fx;
        // Plain means the picture can be shown centred just as it was decoded, without drawLayer:
        // no generator, parent, tools, effects or keyOn, and an animation that is plain at this
        // source frame.
        const bool plain = media->generator.isEmpty() && fx.isPlainAt(clip->sourceFrameAt(double(frame))) && !fx.keyOn
                           && clip->parent == 0 && fx.tools.isEmpty() && fx.effects.isEmpty();
        // A plain picture that may fill the frame decides the cut below and a
        // matte's is needed with the one above; any other is read only when it
        // is painted, so that the frame holds one layer's picture at a time.
        const bool deferred = fx.matte == 0 && !(plain && mayFillFrame(*media));
        QImage picture;
        if (!deferred) {
            picture = clipPicture(*clip, frame);
            if (picture.isNull())
                continue;
            if (m_singleFrame)
                releaseClip(clip->id);
        }
        layers.prepend(Layer{clip, picture, plain, false, false, deferred});
        if (fx.matte != 0 && layers.size() > 1) {
            // The matte's source is the nearest layer above that draws anything.
            while (layers.size() > 1 && layers[1].deferred) {
                readLayer(layers[1], frame);
                if (!layers[1].picture.isNull())
                    break;
                // A layer that draws nothing cannot serve as matte, so it is removed and the one
                // above it moves down to index 1.
                layers.removeAt(1);
            }
            if (layers.size() > 1)
                layers[1].matteSource = true;
        }
        // Lower tracks cannot show through an opaque full-frame picture.
        if (plain && picture.size() == size && fx.matte == 0 && isOpaquePicture(picture))
            break;
    }

    // A lone layer may be handed out as it is: whether the deferred ones
    // beside the one read draw anything is then found out first. Beside a
    // transition, which is drawn over the frame, none is.
    const auto firm = std::count_if(layers.cbegin(), layers.cend(), [](const Layer &l) { return !l.deferred; });
    const bool transition = std::any_of(layers.cbegin(), layers.cend(), [](const Layer &l) { return l.composited; });
    // With one layer already read, or a single unread one, the others are read until one draws
    // something. Of three layers with one read and two that turn out empty, both empty ones go and
    // the first stands alone.
    if (!transition && (firm == 1 || (firm == 0 && layers.size() == 1))) {
        for (qsizetype i = 0; i < layers.size();) {
            if (!layers[i].deferred) {
                ++i;
                continue;
            }
            readLayer(layers[i], frame);
            if (!layers[i].picture.isNull())
                break;
            layers.removeAt(i);
        }
    }

    // A picture with alpha is only handed out as it is when alpha is wanted.
    if (layers.size() == 1 && layers[0].plain && !layers[0].composited && layers[0].picture.size() == size
        && (m_transparent || isOpaquePicture(layers[0].picture)))
        return layers[0].picture;

    // The lowest layer, where it would only be copied onto the blank canvas,
    // becomes the canvas itself: no picture made, cleared and copied into.
    qsizetype first = 0;
    QImage out;
    if (!layers.isEmpty() && !layers[0].matteSource) {
        Layer &bottom = layers[0];
        if (bottom.deferred)
            readLayer(bottom, frame);
        const QImage &p = bottom.picture;
        const bool whole = p.format() == (wide() ? kWideOpaque : QImage::Format_RGB32) && p.size() == size;
        const bool matted = bottom.clip->fx->matte != 0 && layers.size() > 1;
        const bool inPlace = !bottom.composited && !matted && !bottom.plain && drawsInPlace(*bottom.clip, p, frame);
        // An opaque picture of full size can be the canvas if it would land on it unchanged: a
        // transition, a plain layer without a matte, or one that drawsInPlace accepts.
        if (whole && (bottom.composited || (!matted && bottom.plain) || inPlace)) {
            // A decoded picture the other workers share is copied, not detached.
            out = ownedPicture(std::move(bottom.picture));
            bottom.picture = QImage();
            // Opaque RGB32 is valid premultiplied ARGB as it stands (and the wide X form its premultiplied one).
            out.reinterpretAsFormat(premultipliedFormatOf(out));
            first = 1;
        } else if ((bottom.composited || inPlace) && p.size() == size && !wide()
                   && p.format() == QImage::Format_ARGB32_Premultiplied) {
            // A transition's or a generator's picture, drawn over the blank
            // canvas where it lies.
            out = ownedPicture(std::move(bottom.picture));
            bottom.picture = QImage();
            flattenOnto(out, m_transparent);
            first = 1;
        }
    }
    if (first == 0) {
        out = reusedPicture(size, wide() ? kWideAlpha : QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return {};
        out.fill(m_transparent ? Qt::transparent : Qt::black);
    }
    // Begun for the layers that need it: whole-frame transition pictures are
    // blended band by band without one.
    std::optional<QPainter> painter;
    for (qsizetype i = first; i < layers.size(); ++i) {
        Layer &layer = layers[i];
        if (layer.matteSource)
            continue;
        // One device takes one painter at a time, and transitionLayer may write to out itself, so
        // the painter is ended first and begun again when a later layer needs it.
        if (layer.deferred && layer.composited) {
            // Drawn straight over the frame where its kind can, without a picture of its own.
            painter.reset();
            layer.deferred = false;
            layer.picture = transitionLayer(*layer.clip, frame, &out);
        } else if (layer.deferred) {
            readLayer(layer, frame);
        }
        if (layer.composited && layer.picture.isNull())
            continue;
        if (layer.composited && layer.picture.size() == size) {
            painter.reset();
            if (blendLayerOver(out, layer.picture)) {
                layer.picture = QImage();
                continue;
            }
        }
        if (!painter)
            painter.emplace(&out);
        paintLayer(*painter, layers, i, frame);
        // Blended: its picture (and its matte's source) goes before the next is read.
        layer.picture = QImage();
        if (i + 1 < layers.size() && layers[i + 1].matteSource)
            layers[i + 1].picture = QImage();
    }
    // The painter has to end before the image is relabelled; reinterpretAsFormat changes the
    // format without touching the pixels.
    painter.reset();
    if (!m_transparent)
        out.reinterpretAsFormat(isWidePicture(out) ? kWideOpaque : QImage::Format_RGB32);
    return out;
}

// Paints layer i in one of four ways: a transition at the origin, a matted layer through two
// canvases of its own, a plain one centred, and the rest through drawLayer. With no layer above
// it, a matte setting has no effect.
void Renderer::paintLayer(QPainter &painter, const QList<Layer> &layers, qsizetype i, qint64 frame)
{
    const Layer &layer = layers[i];
    if (layer.composited) {
        painter.drawImage(0, 0, layer.picture);
        return;
    }
    const int matte = layer.clip->fx->matte;
    if (matte != 0 && i + 1 < layers.size()) {
        // The matte is cut in 8 bits.
        if (wide())
            noteNarrowed(*layer.clip);
        // The layer is drawn here without its blend mode, which is applied further down when the
        // finished cut meets the frame; on an empty canvas there is nothing to blend with.
        QImage cut = transparentPicture(size);
        {
            QPainter p(&cut);
            drawLayer(p, *layer.clip, layer.picture, frame, false);
        }
        const Layer &above = layers[i + 1];
        QImage source = transparentPicture(size);
        {
            QPainter p(&source);
            if (above.composited)
                p.drawImage(0, 0, above.picture);
            else if (above.plain)
                p.drawImage(centredAt(size, above.picture.size()), above.picture);
            else
                drawLayer(p, *above.clip, above.picture, frame, false);
        }
        applyTrackMatte(cut, source, matte);
        painter.save();
        painter.setCompositionMode(compositionModeFor(layer.clip->fx->blend));
        painter.drawImage(0, 0, cut);
        painter.restore();
        return;
    }
    if (layer.plain) {
        const Media *media = m_project.mediaById(layer.clip->media);
        // For a still, just the covered part is drawn. 800 by 600 in 1920 by 1080 is centred at
        // 560, 240; a covered part starting at 100, 50 goes to 660, 290.
        const QRect shown = media && media->still ? shownRect(layer.picture) : layer.picture.rect();
        if (!shown.isEmpty())
            painter.drawImage(centredAt(size, layer.picture.size()) + shown.topLeft(), layer.picture, shown);
    } else
        drawLayer(painter, *layer.clip, layer.picture, frame, true);
}

// Finds the covered part of a still once and remembers it under the image's cacheKey. That key
// changes when the pixels do, so an old rectangle is not found for new content.
QRect Renderer::shownRect(const QImage &picture)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        return picture.rect();
    const qint64 key = picture.cacheKey();
    if (const auto it = m_shownRects.constFind(key); it != m_shownRects.cend())
        return *it;
    // Stills of a few clips at a time; a long edit's many go as they come.
    if (m_shownRects.size() >= kKeptFiles * 4)
        m_shownRects.clear();
    const QRect shown = coveredRect(picture);
    m_shownRects.insert(key, shown);
    return shown;
}

// Clears deferred before reading, so a layer is read once even if its picture comes out null;
// compose tests for that.
void Renderer::readLayer(Layer &layer, qint64 frame)
{
    layer.deferred = false;
    if (layer.composited) {
        layer.picture = transitionLayer(*layer.clip, frame);
        return;
    }
    layer.picture = clipPicture(*layer.clip, frame);
    if (m_singleFrame)
        releaseClip(layer.clip->id);
}

bool Renderer::mayFillFrame(const Media &media) const
{
    // Without a recorded size the answer is yes: compose then reads the picture early and can
    // still stop at it if it covers the frame.
    if (!media.size.isValid() || media.size.isEmpty())
        return true;
    // Either way round: a file turned for display may be recorded as stored.
    return fitPictureSize(media.size, size) == size || fitPictureSize(media.size.transposed(), size) == size;
}

void Renderer::releaseClip(int32_t clipId)
{
    m_video.remove(clipId);
    m_recentFrames.remove(clipId);
    m_titles.remove(clipId);
}

// Drops what lies outside a window round the playhead. At frame 500 with behind 50 and ahead 100,
// a clip read until 450 goes and one until 451 stays; one starting at 600 stays and at 601 goes.
void Renderer::releaseClipsAway(qint64 frame, qint64 behind, qint64 ahead)
{
    if (m_video.isEmpty() && m_titles.isEmpty() && m_recentFrames.isEmpty() && m_audioEntries.isEmpty())
        return;
    if (m_clipIndex.project() != &m_project)
        m_clipIndex.rebuild(m_project);
    releaseClipsIf([&](int32_t id, bool picture) {
        const Clip *clip = m_project.clip(id);
        if (!clip)
            return true;
        // Pictures may be read into the next clip's transition, while sound counts as over at the
        // clip's own end.
        const qint64 end = picture ? readingEnd(*clip) : clip->start + clip->length;
        return end + behind <= frame || (picture && clip->start > frame + ahead);
    });
}

void Renderer::releaseAllClips()
{
    // Settled first, as releaseClipsIf passes over a clip whose task is still running.
    settleAllPrepared();
    releaseClipsIf([](int32_t, bool) { return true; });
    for (const auto &n : std::as_const(m_nested))
        n->renderer->releaseAllClips();
}

void Renderer::releaseClipsIf(const std::function<bool(int32_t id, bool picture)> &away)
{
    // Ids are gathered first because releaseClip removes from the same hashes being walked. An id
    // listed twice does no harm: removing an absent key does nothing.
    QList<int32_t> gone;
    for (auto it = m_video.cbegin(); it != m_video.cend(); ++it) {
        if (!away(it.key(), true))
            continue;
        // One decoding ahead is its task's while it runs; one done for a
        // frame never drawn goes with its clip, or every stop of the
        // playhead would keep a reader, and its decoder's threads, for good.
        const auto prepared = m_prepared.constFind(it.key());
        if (prepared != m_prepared.cend()
            && prepared.value()->picture.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            continue;
        m_prepared.remove(it.key());
        gone.append(it.key());
    }
    for (auto it = m_titles.cbegin(); it != m_titles.cend(); ++it)
        if (away(it.key(), true))
            gone.append(it.key());
    for (auto it = m_recentFrames.cbegin(); it != m_recentFrames.cend(); ++it)
        if (away(it.key(), true))
            gone.append(it.key());
    for (const int32_t id : std::as_const(gone))
        releaseClip(id);
    // Sound is mixed at the playhead, behind the pictures drawn ahead: only
    // a clip it has passed lets go of its decoder.
    for (auto it = m_audioEntries.begin(); it != m_audioEntries.end();) {
        if (away(it.key(), false)) {
            m_clipSoundStates.remove(it.key());
            it = m_audioEntries.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::setSingleFrame(bool on)
{
    m_singleFrame = on;
    for (const auto &n : std::as_const(m_nested))
        n->renderer->setSingleFrame(on);
}

QImage Renderer::blankLayer() const
{
    return wide() ? transparentWidePicture(size) : transparentPicture(size);
}

void Renderer::noteNarrowed(const Clip &clip) const
{
    if (const Media *media = m_project.mediaById(clip.media))
        noteNarrowed(media->displayName());
}

void Renderer::noteNarrowed(const QString &part) const
{
    if (m_narrowed)
        m_narrowed->note(part);
}

// Returns false, with nothing drawn, when the clip has no transform at this frame. With motion
// blur it averages the picture over several moments; opacity and blend mode are applied once to
// the result, not to each sample.
bool Renderer::drawTransformed(QPainter &painter, const Clip &clip, const QImage &picture, const QRectF &source,
                               double frame, double opacity, bool applyBlend)
{
    QTransform transform;
    const double scale = scaleFactor();
    if (!clipTransform(m_project, clip, frame, QSizeF(picture.size()), scale, transform))
        return false;

    const int shutter = clip.fx->motionBlur;
    if (shutter > 0 && painter.device()) {
        // At least 2 samples keep n - 1 below from being zero.
        const int n = std::clamp(clip.fx->blurSamples, 2, 32);
        QList<QTransform> samples;
        bool differs = false;
        for (int i = 0; i < n; ++i) {
            // The shutter angle is the share of a frame covered, centred on it: 180 degrees with 5
            // samples gives offsets of -0.25, -0.125, 0, 0.125 and 0.25 frames.
            const double at = frame + shutter / 360.0 * (double(i) / (n - 1) - 0.5);
            QTransform s;
            if (!clipTransform(m_project, clip, at, QSizeF(picture.size()), scale, s))
                continue;
            differs = differs || s != transform;
            samples.append(s);
        }
        // If all samples match the transform the layer is not moving, and the single draw further
        // down gives the same picture for less work.
        if (differs && samples.size() > 1) {
            // Plus with a painter opacity saturates before it weighs, which would
            // leave the inside of the layer partly transparent; the samples are
            // weighed first and then simply added.
            const QImage share = dividedPicture(picture, int(samples.size()));
            const QSize canvas(painter.device()->width(), painter.device()->height());
            QImage acc = isWidePicture(share) ? transparentWidePicture(canvas) : transparentPicture(canvas);
            {
                QPainter p(&acc);
                p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
                p.setCompositionMode(QPainter::CompositionMode_Plus);
                for (const QTransform &s : std::as_const(samples)) {
                    // acc is in device coordinates, so the painter's own transform is folded in
                    // here and reset before acc is drawn.
                    p.setWorldTransform(s * painter.worldTransform());
                    p.drawImage(source, share, source);
                }
            }
            painter.save();
            painter.resetTransform();
            painter.setOpacity(opacity);
            if (applyBlend)
                painter.setCompositionMode(compositionModeFor(clip.fx->blend));
            painter.drawImage(0, 0, acc);
            painter.restore();
            return true;
        }
    }
    painter.save();
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    painter.setOpacity(opacity);
    if (applyBlend)
        painter.setCompositionMode(compositionModeFor(clip.fx->blend));
    painter.setWorldTransform(transform, true);
    painter.drawImage(source, picture, source);
    painter.restore();
    return true;
}

// Says whether drawLayer would put the picture down pixel for pixel, so that the caller may use it
// as the canvas. It does not look at a track matte, which compose checks separately.
bool Renderer::drawsInPlace(const Clip &clip, const QImage &picture, qint64 frame) const
{
    if (picture.size() != size)
        return false;
    const Animation &fx = clip.fx;
    const double t = clip.sourceFrameAt(double(frame));
    if (fx.motionBlur > 0 || fx.is3d || fx.blend != 0 || fx.param(Opacity).valueAt(t) < 100)
        return false;
    for (int id : {CropLeft, CropTop, CropRight, CropBottom})
        if (fx.param(id).valueAt(t) > 0)
            return false;
    QTransform transform;
    return clipTransform(m_project, clip, double(frame), QSizeF(picture.size()), scaleFactor(), transform)
        && transform.type() == QTransform::TxNone;
}

// Settles opacity and crop, then leaves placement to drawTransformed, except for 3D text. Nothing
// is drawn for a null picture or when opacity or scale is 0 or less.
void Renderer::drawLayer(QPainter &painter, const Clip &clip, const QImage &picture, qint64 frame, bool applyBlend)
{
    if (picture.isNull())
        return;
    const Animation &fx = clip.fx;
    const double t = clip.sourceFrameAt(double(frame));
    const double opacity = std::clamp(fx.param(Opacity).valueAt(t) / 100.0, 0.0, 1.0);
    if (opacity <= 0 || fx.param(Scale).valueAt(t) <= 0)
        return;
    const double w = picture.width();
    const double h = picture.height();
    auto crop = [&](int id) { return std::clamp(fx.param(id).valueAt(t), 0.0, 100.0) / 100.0; };
    const double left = crop(CropLeft) * w;
    const double top = crop(CropTop) * h;
    // Measured from the left edge: 1000 wide with 10 and 25 percent cropped leaves 100 to 750.
    // Crops that add up to 100 or more leave nothing.
    const double right = w - crop(CropRight) * w;
    const double bottom = h - crop(CropBottom) * h;
    if (right <= left || bottom <= top)
        return;
    const QRectF source(left, top, right - left, bottom - top);

    const Media *media = m_project.mediaById(clip.media);
    // This path sets no transform: the picture is laid down at its own coordinates, and
    // clipMatrix3D only decides whether it is drawn.
    if (media && media->generator == kText && fx.is3d) {
        QMatrix4x4 matrix;
        double focal = 0;
        if (!clipMatrix3D(m_project, clip, double(frame), matrix, focal))
            return;
        painter.save();
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        painter.setOpacity(opacity);
        if (applyBlend)
            painter.setCompositionMode(compositionModeFor(fx.blend));
        painter.drawImage(source, picture, source);
        painter.restore();
        return;
    }
    drawTransformed(painter, clip, picture, source, double(frame), opacity, applyBlend);
}

// Gives transitionLayer a picture of frame size, blank when the clip draws nothing. Blend modes
// are left out, since the layer is on its own canvas.
QImage Renderer::layerPicture(const Clip &clip, qint64 frame)
{
    const Media *media = m_project.mediaById(clip.media);
    if (!clip.enabled || !media || media->generator == kCamera)
        return blankLayer();
    QImage picture = clipPicture(clip, frame);
    if (picture.isNull())
        return blankLayer();
    if (picture.format() == (wide() ? kWideOpaque : QImage::Format_RGB32) && drawsInPlace(clip, picture, frame))
        return picture;
    QImage canvas = blankLayer();
    QPainter p(&canvas);
    drawLayer(p, clip, picture, frame, false);
    return canvas;
}

// One renderer per media and angle, owned by m_nested and kept between frames, so the pointer
// holds until setProject drops the record. A sequence that contains itself gets null at once; a
// loop through other sequences ends at kMaxNestingDepth.
Renderer *Renderer::nestedRenderer(const Clip &clip, bool angleAware)
{
    const Media *media = m_project.mediaById(clip.media);
    if (!media || !isSequenceMedia(*media) || m_depth >= kMaxNestingDepth
        || media->sequence == m_project.sequenceId)
        return nullptr;
    // A sequence the file no longer holds would open as the open one itself.
    const int32_t wanted = media->sequence;
    if (std::none_of(m_project.sequences.cbegin(), m_project.sequences.cend(),
                     [wanted](const Sequence &s) { return s.id == wanted; }))
        return nullptr;
    // -1 stands for no particular angle, so clips of media without angles share one renderer
    // whatever their own angle says.
    const int angle = angleAware && m_project.angleCount(media->id) > 0 ? clip.angle : -1;
    const QString key = QStringLiteral("%1/%2").arg(media->id).arg(angle);
    std::shared_ptr<Nested> &record = m_nested[key];
    if (!record) {
        record = std::make_shared<Nested>();
        record->renderer = std::make_unique<Renderer>(size, m_context);
        record->renderer->m_depth = m_depth + 1;
        // Transparent, so that tracks below the nested clip can show through its empty parts.
        record->renderer->m_transparent = true;
        record->renderer->m_mediaFolder = m_mediaFolder;
        record->renderer->setUseProxies(m_useProxies);
        record->renderer->setKeptSourcePictures(m_keptSourcePictures);
        record->renderer->m_singleFrame = m_singleFrame;
        record->renderer->m_keyFramesOnly = m_keyFramesOnly;
        record->renderer->m_interrupt = m_interrupt;
        // A nested sequence's files are coded as the film's own.
        record->renderer->m_keepHdr = m_keepHdr;
        record->renderer->m_hdrTransfer = m_hdrTransfer;
        record->renderer->m_narrowed = m_narrowed;
    }
    // The nested project is built again just after setProject raised the generation; in between,
    // frames reuse it with the readers it has open.
    if (record->generation != m_generation) {
        record->renderer->setProject(projectForSequence(m_project, media->sequence, angle));
        record->generation = m_generation;
    }
    if (record->renderer->size != size)
        record->renderer->size = size;
    return record->renderer.get();
}

} // namespace editor
