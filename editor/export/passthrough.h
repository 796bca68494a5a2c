#pragma once

#include "editor/model/project.h"
#include "editor/render/placement.h"

#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>

#include <cstdint>

struct AVFrame;

namespace editor {

// Which frames of an opaque BT.709 studio-range 4:2:0 film show one clip
// untouched (no effect, look, transform, opacity, transition or speed
// change, nothing drawn over it), so that the file's decoded frame can go to
// the encoder as it is, or after one scale, instead of the rendered picture.
// The film's own conditions (size, pixel format, watermark...) are the
// caller's; this answers for the sequence and its files.
class PassThroughPlan
{
public:
    // size: the film's picture size, which the sequence is rendered at;
    // keepsHdr: the film keeps PQ and HLG pictures as they are.
    PassThroughPlan(const Project &project, QSize size, const QString &mediaFolder, bool useProxies, bool keepsHdr);
    PassThroughPlan(const PassThroughPlan &) = delete;
    PassThroughPlan &operator=(const PassThroughPlan &) = delete;

    // The clip sequence frame shows untouched, from a file whose frames fit
    // the film; null when the frame is rendered.
    const Clip *clipAt(int64_t frame) const;
    // The file that clip's pictures are read from.
    QString pathOf(const Clip &clip) const { return m_paths.value(clip.media); }
    // The source time the renderer shows for that clip at sequence frame.
    int64_t sourceUs(const Clip &clip, int64_t frame) const;

private:
    const Project &m_project;
    ClipIndex m_index;
    QList<int32_t> m_topFirst;       // video tracks, the uppermost first
    QSet<int32_t> m_untouched;       // clip ids
    QHash<int32_t, QString> m_paths; // media id -> file, for files whose frames fit
};

// Whether a decoded frame stands for the renderer's picture of it in such a
// film of `size`: 8-bit 4:2:0, read with the BT.709 matrix in studio range as
// the renderer reads it, filling the film's picture as the renderer fits it,
// and PQ or HLG only where the film keeps HDR (keepsHdr).
bool decodedFrameFits(const AVFrame *frame, QSize size, bool keepsHdr);

} // namespace editor
