// The picture of one clip at one frame: its generator or media file, then
// the clip's own picture chain (grading, tools, effects, masks, flex warp).

#include "editor/render/renderer.h"
#include "editor/render/sharedpictures.h"

#include "editor/model/generators.h"
#include "editor/render/looks.h"
#include "editor/render/masks.h"
#include "editor/render/placement.h"
#include "editor/render/sdrtohdr.h"
#include "editor/render/sourceframes.h"
#include "editor/render/stages.h"
#include "editor/render/widepicture.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

constexpr double kFrameEpsilon = 0.000001;
constexpr int kRecentFrameCount = 3;
constexpr double kBlendLow = 0.02;
constexpr double kBlendHigh = 0.98;

double rateOf(int fps)
{
    return fps < 2 ? 1.0 : double(fps);
}

// The key picture of a clip's file near timeUs that is one of the frames the
// clip shows: a quick picture is a picture of the edit.
QImage clipKeyPicture(MediaReader *reader, const Clip &clip, const Media &media, int fps, int64_t timeUs, QSize size)
{
    const double a = clip.sourceFrameAt(double(clip.start));
    const double b = clip.sourceFrameAt(double(clip.start + std::max<int64_t>(clip.length, 1) - 1));
    int64_t first = int64_t(std::floor(std::min(a, b) + kFrameEpsilon));
    int64_t last = int64_t(std::floor(std::max(a, b) + kFrameEpsilon));
    if (!media.still && media.durationUs > 0) {
        const int64_t end = lastFrameOf(media.durationUs, fps);
        first = std::clamp<int64_t>(first, 0, end);
        last = std::clamp<int64_t>(last, first, end);
    }
    first = std::max<int64_t>(first, 0);
    last = std::max(last, first);
    return reader->keyPicture(timeUs, size, frameToUs(first, fps), frameToUs(last, fps));
}

} // namespace

MediaReader *Renderer::videoReader(const Clip &clip, qint64 frame)
{
    settlePrepared(clip.id);
    if (!m_video.contains(clip.id)) {
        auto entry = std::make_shared<VideoEntry>();
        entry->media = clip.media;
        const Media *media = m_project.mediaById(clip.media);
        entry->path = media ? pathFor(*media) : QString();
        int64_t us = 0;
        if (m_keyFramesOnly)
            takeFileReader(entry->path, &entry->reader);
        else if (frame >= 0 && plainVideoTime(clip, frame, &us))
            idleReader(entry->path, frame, us, 0, &entry->reader);
        if (!entry->reader && !entry->path.isEmpty()) {
            entry->reader = std::make_unique<MediaReader>(m_context);
            entry->reader->setKeyPicturesOnly(m_keyFramesOnly);
            if (!entry->reader->open(entry->path, isStillImageFile(entry->path)))
                entry->reader.reset();
        }
        m_video.insert(clip.id, entry);
    }
    MediaReader *reader = m_video.value(clip.id)->reader.get();
    if (reader) {
        reader->setKeepHdr(m_keepHdr);
        reader->setHdrTransfer(m_hdrTransfer);
        reader->setInterrupt(m_interrupt);
    }
    return reader;
}

void Renderer::takeFileReader(const QString &path, std::unique_ptr<MediaReader> *take)
{
    for (auto it = m_video.begin(); it != m_video.end(); ++it) {
        if (it.value()->reader && it.value()->path == path) {
            *take = std::move(it.value()->reader);
            m_video.erase(it); // its clip takes it back should it be drawn again
            return;
        }
    }
}

QImage Renderer::sourceFramePicture(const Clip &clip, MediaReader *reader, qint64 sourceFrame)
{
    QList<FramePicture> &recent = m_recentFrames[clip.id];
    for (const FramePicture &f : std::as_const(recent)) {
        if (f.sourceFrame == sourceFrame && f.picture.size() == size)
            return f.picture;
    }
    const int64_t us = frameToUs(sourceFrame, m_project.fps);
    const Media *media = m_keyFramesOnly ? m_project.mediaById(clip.media) : nullptr;
    const QImage picture = media ? clipKeyPicture(reader, clip, *media, std::max(m_project.fps, 1), us, size)
                                 : reader->picture(us, size);
    recent.append(FramePicture {sourceFrame, picture});
    while (recent.size() > kRecentFrameCount)
        recent.removeFirst();
    return picture;
}

QImage Renderer::titlePicture(const Clip &clip, qint64 frame, double t, double scale)
{
    const Animation &fx = clip.fx;
    TitleView view;
    view.centreX = m_project.size.width() * 0.5;
    view.centreY = m_project.size.height() * 0.5;
    const bool is3d = clipMatrix3D(m_project, clip, double(frame), view.matrix, view.focal);
    QString key;
    if (is3d) {
        key = QString::number(view.focal, 'g', 8);
        const float *m = view.matrix.constData();
        for (int i = 0; i < 16; ++i)
            key += QLatin1Char(',') + QString::number(double(m[i]), 'g', 7);
    } else {
        key = QStringLiteral("flat");
    }
    key += QLatin1Char('|');
    // Filled in one pass: chained arg() calls would also fill a "%1" that
    // the title's own words contain, and two different titles could then
    // share a key and a stale picture.
    const auto number = [](double v) { return QStringLiteral("%1").arg(v); };
    key += QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(fx.text, fx.font, QString::number(fx.bold ? 1 : 0), QString::number(fx.italic ? 1 : 0),
                    QString::number(fx.style), number(fx.param(TextSize).valueAt(t)),
                    number(fx.param(TextDepth).valueAt(t)), number(fx.param(TextSpacing).valueAt(t)),
                    number(fx.param(TextReveal).valueAt(t)));
    key += QStringLiteral("|%1x%2").arg(size.width()).arg(size.height());
    DesignTime time;
    if (!fx.design.isEmpty()) {
        const GeneratorTime own = generatorTime(clip, double(frame), m_project.fps);
        const double frames = own.length * rateOf(m_project.fps);
        time.seconds = own.t;
        time.frame = own.frame;
        // Exits end with the clip, not with the design's own length.
        time.length = own.length;
        time.progress = std::clamp(own.frame / std::max(frames - 1, 1.0), 0.0, 1.0);
        key += QLatin1Char('|') + QString::fromUtf8(QJsonDocument(fx.design).toJson(QJsonDocument::Compact));
        if (designIsAnimated(stages(), fx.design))
            key += QStringLiteral("|t%1").arg(own.frame);
    }
    TitleEntry &entry = m_titles[clip.id];
    if (entry.key != key) {
        entry.key = key;
        entry.picture = renderTitle(stages(), {.fx = fx, .t = t, .size = size, .scale = scale,
                                               .view = is3d ? &view : nullptr, .time = time});
    }
    return entry.picture;
}

QImage Renderer::nestedPicture(const Clip &clip, qint64 frame, double t)
{
    Renderer *sub = nestedRenderer(clip, true);
    if (!sub)
        return {};
    qint64 nestedFrame = clip.isRetimed() ? qint64(std::floor(t + kFrameEpsilon)) : frame + clip.in - clip.start;
    if (nestedFrame < 1)
        nestedFrame = 0;
    sub->setReadLaterUs(clip.isRetimed() ? 0 : m_readLaterUs);
    QImage picture = sub->compose(nestedFrame);
    if (sub->m_project.broadcastSafe && !picture.isNull())
        narrowFor(picture, clip, [this](QImage &p) { legalize(stages(), p); });
    if (!picture.isNull() && picture.format() != premultipliedFormatOf(picture))
        picture = picture.convertToFormat(premultipliedFormatOf(picture));
    return picture;
}

QImage Renderer::mediaPicture(const Clip &clip, const Media &media, qint64 frame, double t)
{
    // A picture kept, or decoded ahead, of the file at that time serves every
    // clip reading it there, without opening or moving the clip's own reader.
    int64_t plainUs = 0;
    int64_t plainFrame = 0;
    const QString path = (m_keptSourcePictures > 0 || m_shared) && m_readLaterUs == 0
            && plainVideoTime(clip, frame, &plainUs, &plainFrame)
        ? pathFor(media)
        : QString();
    if (!path.isEmpty()) {
        if (m_keptSourcePictures > 0)
            if (const QImage *kept = keptPicture(path, plainUs))
                return *kept;
        if (m_shared)
            if (QImage shared = m_shared->picture(path, plainFrame, std::max(m_project.fps, 1), size); !shared.isNull())
                return shared;
    }
    MediaReader *reader = videoReader(clip, frame);
    if (!reader)
        return {};
    const int fps = std::max(m_project.fps, 1);
    const bool retimed = clip.isRetimed();
    qint64 j = retimed ? qint64(std::floor(t + kFrameEpsilon)) : clip.in + frame - clip.start;
    const bool known = !media.still && media.durationUs > 0;
    const int64_t last = known ? lastFrameOf(media.durationUs, fps) : 0;
    if (known)
        j = std::clamp<int64_t>(j, 0, last);
    const double frac = t - std::floor(t + kFrameEpsilon);
    if (retimed && clip.interp > 0 && !media.still && frac > kBlendLow && frac < kBlendHigh) {
        qint64 m = j + 1;
        if (known)
            m = std::min<int64_t>(m, last);
        const QImage a = sourceFramePicture(clip, reader, j);
        if (m == j)
            return a;
        const QImage b = sourceFramePicture(clip, reader, m);
        if (b.isNull() || a.isNull())
            return a;
        if (isWidePicture(a) && clip.interp != 2)
            return wideCrossfade(a, b, frac);
        QImage first = a;
        narrowFor(first, clip, [&](QImage &p) {
            p = blendFrames(stages(), {.first = p, .second = narrowed(b), .fraction = frac, .opticalFlow = clip.interp == 2});
        });
        return first;
    }
    const int64_t us = frameToUs(j, fps) + (retimed ? 0 : m_readLaterUs);
    if (m_keyFramesOnly)
        return clipKeyPicture(reader, clip, media, fps, us, size);
    if (m_keptSourcePictures <= 0 || m_readLaterUs != 0)
        return reader->picture(us, size);
    const QString read = m_video.value(clip.id)->path;
    if (const QImage *kept = keptPicture(read, us))
        return *kept;
    const QImage picture = reader->picture(us, size);
    // An interrupted read gives no picture, which is not the file's.
    if (!interrupted())
        keepPicture(clip.id, read, us, picture);
    return picture;
}

void Renderer::pictureChain(const Clip &clip, bool generated, double t, double scale, QImage &picture)
{
    const Animation &own = clip.fx;
    // Grading, tools, effects, masks and the warp know 8 bits only.
    const bool acts = !own.isColorNeutralAt(t) || !own.tools.isEmpty() || !own.effects.isEmpty()
                      || !own.masks.isEmpty() || own.flex.on;
    if (acts && isWidePicture(picture)) {
        narrowFor(picture, clip, [&](QImage &p) { narrowChain(clip, generated, t, scale, p); });
        return;
    }
    narrowChain(clip, generated, t, scale, picture);
}

void Renderer::narrowChain(const Clip &clip, bool generated, double t, double scale, QImage &picture)
{
    // A look file is a path from the project like a media file: local only,
    // relative to the project's folder.
    Animation resolved;
    const Animation *chosen = &*clip.fx;
    if (!clip.fx->lut.isEmpty()) {
        const QString lut = localMediaPath(clip.fx->lut, m_mediaFolder);
        if (lut != clip.fx->lut) {
            resolved = clip.fx;
            resolved.lut = lut;
            chosen = &resolved;
        }
    }
    const Animation &fx = *chosen;
    if (!generated) {
        applyLooks(picture, fx, t, scale);
    } else if (!fx.isColorNeutralAt(t)) {
        // Grading must not change what is transparent.
        const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        applyLooks(picture, fx, t, scale);
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    const double rate = rateOf(m_project.fps);
    const double naturalWidth = clipSourceSize(m_project, clip).width();
    const double pictureScale = picture.width() / (naturalWidth <= 1 ? 1.0 : naturalWidth);
    const double seconds = (t - double(clip.in)) / rate;
    const double clipSeconds =
        double(std::max<int64_t>(int64_t(std::llround(double(clip.length) * clip.speed)), 1)) / rate;
    const PictureStages &st = stages();
    if (!fx.tools.isEmpty())
        applyTools(st, {.picture = picture, .fx = fx, .stage = 0, .seconds = seconds, .scale = scale,
                        .clipId = clip.id, .t = t, .pictureScale = pictureScale});
    const EffectsPass effects {.picture = picture, .fx = fx, .stage = 0, .t = t, .seconds = seconds,
                               .pictureScale = pictureScale, .clipId = clip.id, .clipSeconds = clipSeconds};
    if (!fx.effects.isEmpty())
        applyVideoEffects(st, effects);
    if (!fx.masks.isEmpty())
        applyMasks(picture, fx, t, pictureScale);
    if (!fx.tools.isEmpty())
        applyTools(st, {.picture = picture, .fx = fx, .stage = 1, .seconds = seconds, .scale = scale,
                        .clipId = clip.id, .t = 0, .pictureScale = 0});
    if (!fx.effects.isEmpty()) {
        EffectsPass after = effects;
        after.stage = 1;
        applyVideoEffects(st, after);
    }
    if (fx.flex.on)
        applyFlex(st, {.picture = picture, .flex = fx.flex, .t = t, .pictureScale = pictureScale});
}

// The renderer's side of one generated picture: the clip and frame, and the
// stages the built-in generators are made of.
class Renderer::ClipFrame final : public GeneratorFrame
{
public:
    ClipFrame(Renderer &renderer, const Clip &clip, const Media &media, qint64 frame, double t, double scale)
        : m_renderer(renderer)
        , m_clip(clip)
        , m_media(media)
        , m_frame(frame)
        , m_t(t)
        , m_scale(scale)
    {
    }

    const Clip &clip() const override { return m_clip; }
    double frame() const override { return double(m_frame); }
    double sourceFrame() const override { return m_t; }
    int fps() const override { return m_renderer.m_project.fps; }
    double scale() const override { return m_scale; }
    QSize size() const override { return m_renderer.size; }
    QImage canvas() const override { return transparentPicture(m_renderer.size); }
    QImage mediaPicture() override { return m_renderer.mediaPicture(m_clip, m_media, m_frame, m_t); }
    QImage titlePicture() override { return m_renderer.titlePicture(m_clip, m_frame, m_t, m_scale); }
    QImage nestedPicture() override { return m_renderer.nestedPicture(m_clip, m_frame, m_t); }

private:
    Renderer &m_renderer;
    const Clip &m_clip;
    const Media &m_media;
    qint64 m_frame;
    double m_t;
    double m_scale;
};

QImage Renderer::clipPicture(const Clip &clip, qint64 frame)
{
    const Media *media = m_project.mediaById(clip.media);
    if (!media || size.isEmpty())
        return {};
    const GeneratorKind *kind = m_context->generators().find(media->generator);
    if (!kind || !kind->paint)
        return {};
    std::optional<CameraOverrideScope> pose;
    if (m_cameraOverride)
        pose.emplace(&*m_cameraOverride);
    const double t = clip.sourceFrameAt(double(frame));
    const double scale = scaleFactor();
    ClipFrame generated(*this, clip, *media, frame, t, scale);
    QImage picture = kind->paint(generated);
    if (picture.isNull())
        return {};
    // In an HDR film what is drawn in SDR (in 8 bits) takes the film's
    // coding, as its video files do in their readers; a nested sequence's
    // frame is the film's already.
    if (wide() && !isWidePicture(picture)) {
        if (!m_sdrToHdr)
            m_sdrToHdr = std::make_unique<SdrToHdr>(m_hdrTransfer);
        m_sdrToHdr->map(picture);
    }
    pictureChain(clip, !kind->hasMedia, t, scale, picture);
    return picture;
}

} // namespace editor
