/*
 * Finds the frames of a sequence that can be taken from a source file as they are, with no
 * drawing. The constructor does the slow part once: it notes the clips with untouched pictures and
 * opens their media to see which files fit the film. clipAt() then answers for one frame from
 * those two sets, and sourceUs() gives the time to read in the source. decodedFrameFits() applies
 * the same form rules to a decoded frame. Where a condition is not met, the answer is null or
 * false.
 */
#include "editor/export/passthrough.h"

#include "common/avholders.h"
#include "common/framecolour.h"
#include "editor/render/mediareader.h"
#include "editor/render/renderer.h"
#include "editor/render/sourceframes.h"

#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <limits>

namespace editor {

namespace {

const QString kCamera = QStringLiteral("camera");

// The properties of a picture that decide whether it passes as it is.
struct PictureForm
{
    int format = -1;
    int width = 0;
    int height = 0;
    AVRational sar = {0, 1};
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    int transfer = AVCOL_TRC_UNSPECIFIED;
};

bool formFits(const PictureForm &f, QSize size, bool keepsHdr)
{
    // Only these two 8-bit 4:2:0 layouts pass.
    if (f.format != AV_PIX_FMT_YUV420P && f.format != AV_PIX_FMT_NV12)
        return false;
    // The renderer maps PQ and HLG pictures down for a film that does not keep HDR.
    if (!keepsHdr && av::isHdrTransfer(f.transfer))
        return false;
    // Full-range pictures are refused; an unlabelled range is let through.
    if (f.range == AVCOL_RANGE_JPEG)
        return false;
    // The renderer reads unlabelled pictures of 720 lines or more as BT.709.
    if (f.matrix != AVCOL_SPC_BT709 && !(f.matrix == AVCOL_SPC_UNSPECIFIED && f.height >= 720))
        return false;
    if (f.width < kMinFrameSide || f.height < kMinFrameSide || f.width > kMaxFrameSide || f.height > kMaxFrameSide)
        return false;
    // Compares the shape as shown, not as stored: 1440 by 1080 with a pixel aspect of 4:3 counts
    // as 1920 by 1080. An unset aspect of 0 is taken as square pixels.
    QSize display(f.width, f.height);
    if (f.sar.num > 0 && f.sar.den > 0)
        display.setWidth(int(std::clamp<long>(std::lround(double(f.width) * f.sar.num / f.sar.den), 1, kMaxFrameSide)));
    // Anything else is drawn centred over black.
    return fitPictureSize(display, size) == size;
}

// Whether a clip's own settings leave its picture as the file has it.
bool isUntouched(const Clip &clip)
{
    if (!clip.enabled || clip.parent != 0 || clip.isRetimed())
        return false;
    // Sound and other non-picture settings are put back to their defaults on a copy, so
    // isDefault() then answers for the picture alone.
    Animation fx = clip.fx;
    fx.resetSound();
    for (qsizetype i = 0; i < fx.params.size() && i < ParamCount; ++i) {
        const ParamInfo &info = paramInfo(int(i));
        if (!info.picture) {
            fx.params[i].value = info.defaultValue;
            fx.params[i].keys.clear();
        }
    }
    return fx.isDefault();
}

// The file a media is read from for this export, when its stream's frames fit.
QString fittingFile(const Media &media, QSize size, const QString &folder, bool useProxies, bool keepsHdr)
{
    if (!media.generator.isEmpty() || media.still || !media.hasVideo)
        return {};
    QString path;
    // A proxy counts only while its file exists; otherwise the original is examined.
    if (useProxies && !media.proxy.isEmpty()) {
        const QString proxy = localMediaPath(media.proxy, folder);
        if (!proxy.isEmpty() && QFileInfo(proxy).isFile())
            path = proxy;
    }
    if (path.isEmpty())
        path = localMediaPath(media.path, folder);
    if (path.isEmpty() || isStillImageFile(path))
        return {};
    const av::Format input = openLocalInput(path);
    if (!input)
        return {};
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *s = input->streams[i];
        // Cover art is stored as a video stream too and must not be taken for the film.
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const AVCodecParameters *p = s->codecpar;
        const PictureForm form{p->format,      p->width,       p->height,    p->sample_aspect_ratio,
                               p->color_space, p->color_range, p->color_trc};
        // The first real video stream decides, and later ones are not looked at. An empty path
        // means the media cannot pass.
        return formFits(form, size, keepsHdr) ? path : QString();
    }
    return {};
}

} // namespace

PassThroughPlan::PassThroughPlan(const Project &project, QSize size, const QString &mediaFolder, bool useProxies,
                                 bool keepsHdr)
    : m_project(project)
{
    // clipAt() looks clips up in this index, so it is built before any question is asked.
    m_index.rebuild(m_project);
    const QList<int32_t> tracks = m_project.trackIds(0);
    for (auto it = tracks.crbegin(); it != tracks.crend(); ++it)
        m_topFirst.append(*it);
    // A set, so a media used by many clips is opened only once.
    QSet<int32_t> used;
    for (const Clip &c : m_project.clips) {
        if (isUntouched(c)) {
            m_untouched.insert(c.id);
            used.insert(c.media);
        }
    }
    for (int32_t id : std::as_const(used)) {
        const Media *media = m_project.mediaById(id);
        const QString path = media ? fittingFile(*media, size, mediaFolder, useProxies, keepsHdr) : QString();
        if (!path.isEmpty())
            m_paths.insert(id, path);
    }
}

const Clip *PassThroughPlan::clipAt(int64_t frame) const
{
    // The layers the renderer would draw, from the top down to the first
    // one that covers the picture.
    for (int32_t trackId : m_topFirst) {
        const Track *track = m_project.track(trackId);
        if (!track || track->muted)
            continue;
        const Clip *clip = m_index.clipAt(trackId, frame);
        // A gap in this track leaves the next one down in view.
        if (!clip)
            continue;
        const Transition &tr = clip->transition;
        // The picture is not the clip's alone during its transition: with a start of 100 and a
        // transition of 12, frames 100 to 111 are refused. A clip shorter than its transition
        // limits the stretch.
        if (clip->enabled && tr.isSet() && frame < clip->start + std::min<int64_t>(clip->length, tr.length))
            return nullptr;
        const Media *media = m_project.mediaById(clip->media);
        // These clips do not cover the picture, so the search goes on below them.
        if (!clip->enabled || !media || media->generator == kCamera)
            continue;
        // The first covering clip settles the matter. If it cannot pass, nothing beneath it may be
        // used instead.
        return m_untouched.contains(clip->id) && m_paths.contains(clip->media) ? clip : nullptr;
    }
    return nullptr;
}

int64_t PassThroughPlan::sourceUs(const Clip &clip, int64_t frame) const
{
    const int fps = std::max(m_project.fps, 1);
    // From sequence to source frames: a clip at 100 with an in point of 30 shows source frame 40
    // at frame 110.
    int64_t j = clip.in + frame - clip.start;
    const Media *media = m_project.mediaById(clip.media);
    // A clip reaching past either end of its media stays on the first or last frame. Without a
    // known duration the position is left as it is.
    if (media && !media->still && media->durationUs > 0)
        j = std::clamp<int64_t>(j, 0, lastFrameOf(media->durationUs, fps));
    return frameToUs(j, fps);
}

bool decodedFrameFits(const AVFrame *frame, QSize size, bool keepsHdr)
{
    // A frame without a first buffer holds no reference-counted picture data.
    if (!frame || !frame->buf[0])
        return false;
    // Built from the frame's own fields, which may differ from what the stream's header announced.
    const PictureForm form{frame->format,     frame->width,       frame->height,   frame->sample_aspect_ratio,
                           frame->colorspace, frame->color_range, frame->color_trc};
    return formFits(form, size, keepsHdr);
}

} // namespace editor
