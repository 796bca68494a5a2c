/*
 * Paints the current frame of a video or still file over the picture being processed.
 * playVideoTool takes the path from the first effect text, gets a reader from openTool, maps clip
 * time to file time and draws the decoded frame with the chosen blend and opacity. Readers are
 * cached per thread, so threads never share one.
 */
#include "editor/effects/videotoolplayer.h"

#include "editor/render/mediareader.h"

#include <QHash>
#include <QPainter>

#include <cmath>
#include <memory>

namespace editor {

namespace {

// One open file per path and thread; a few are kept, the oldest let go.
struct OpenTool
{
    std::unique_ptr<MediaReader> reader;
    int64_t durationUs = 0;
    bool ok = false;
};

constexpr int kKeptFiles = 8;

OpenTool &openTool(const QString &path)
{
    thread_local QHash<QString, std::shared_ptr<OpenTool>> open;
    thread_local QStringList order;
    auto found = open.find(path);
    if (found != open.end())
        return **found;
    // Eviction follows opening order, not last use, so a returned reference must not be kept
    // across a later call.
    if (order.size() >= kKeptFiles)
        open.remove(order.takeFirst());
    auto tool = std::make_shared<OpenTool>();
    const MediaInfo info = openMediaFile(path);
    tool->durationUs = info.durationUs;
    tool->reader = std::make_unique<MediaReader>();
    // A failed open is cached too, so the path is not tried again on this thread until evicted.
    tool->ok = info.ok && (info.hasVideo || info.still) && tool->reader->open(path, true);
    order.append(path);
    return **open.insert(path, tool);
}

QPainter::CompositionMode blendMode(int blend)
{
    switch (blend) {
    case 1:
        return QPainter::CompositionMode_Plus;
    case 2:
        return QPainter::CompositionMode_Screen;
    case 3:
        return QPainter::CompositionMode_Multiply;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

void playVideoTool(EffectCtx &c)
{
    const QString path = c.texts && !c.texts->isEmpty() ? c.texts->first() : QString();
    if (path.isEmpty() || !c.img || c.img->isNull())
        return;
    OpenTool &tool = openTool(path);
    if (!tool.ok)
        return;
    const double opacity = std::clamp(c.v[1] / 100.0, 0.0, 1.0);
    const double speed = c.v[2] / 100.0;
    const double offset = c.v[3];
    const bool loop = c.v[4] >= 0.5;
    const double scale = std::max(c.v[6], 1.0) / 100.0;
    double us = (offset + c.t * speed) * 1e6;
    // With offset 2, speed 50 and t 4, us is 4000000; a 3 s file then gives 1000000 looped, or
    // holds at 2999999 otherwise. A duration of 0 leaves us unchanged.
    if (tool.durationUs > 0)
        us = loop ? std::fmod(us, double(tool.durationUs)) : std::min(us, double(tool.durationUs - 1));
    const QSize size(std::max(2, int(std::lround(c.img->width() * scale))),
                     std::max(2, int(std::lround(c.img->height() * scale))));
    const QImage frame = tool.reader->picture(int64_t(std::max(us, 0.0)), size);
    if (frame.isNull() || opacity <= 0)
        return;
    // Position 0 is the middle; 25 on a 1920-wide picture puts the centre at 1440.
    const QPointF centre(c.img->width() * (0.5 + c.v[7] / 100.0), c.img->height() * (0.5 + c.v[8] / 100.0));
    QPainter p(c.img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(blendMode(int(std::lround(c.v[5]))));
    p.setOpacity(opacity);
    const QRectF target(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(), size.height());
    p.drawImage(target, frame);
}

} // namespace editor
