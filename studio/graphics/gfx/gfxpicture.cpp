/*
 * Turns a one-line text into a request for a still of one GFX item and paints it. parse() fills
 * the request, gfxPicExitMs() settles how far the exit has run, and renderGfxPicture() hands both
 * to renderGfx() over a transparent picture.
 */
#include "studio/graphics/gfx/gfxpicture.h"

#include "studio/graphics/gfx/gfxcatalogue.h"
#include "studio/graphics/gfx/gfxitem.h"
#include "studio/graphics/gfx/gfxrenderer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The placement fractions the preview and the test commands use.
constexpr double kTop = 0.05;
constexpr double kBottom = 0.93;

} // namespace

bool GfxPicRequest::parse(const QString &text, GfxPicRequest *out, QString *why)
{
    // "5:2:3:800@1200=a.png" gives type 5, exitMs 800, timeMs 1200 and path a.png; without ":800"
    // exitMs becomes -1.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(-?\\d+):(\\d+):(\\d+)(?::(\\d+(?:\\.\\d+)?))?@(\\d+(?:\\.\\d+)?)=(.+)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        if (why)
            *why = QCoreApplication::translate("Gfx", "Write the GFX picture as type:in:out[:outms]@ms=path");
        return false;
    }
    GfxPicRequest r;
    r.type = m.captured(1).toInt();
    // Motion numbers beyond the last are pulled back to it, not refused.
    r.entrance = std::clamp(m.captured(2).toInt(), 0, kGfxMotionCount - 1);
    r.exit = std::clamp(m.captured(3).toInt(), 0, kGfxMotionCount - 1);
    r.exitMs = m.captured(4).isEmpty() ? -1 : m.captured(4).toDouble();
    r.timeMs = m.captured(5).toDouble();
    r.path = m.captured(6).trimmed();
    if (out)
        *out = r;
    return true;
}

double gfxPicExitMs(const GfxPicRequest &request)
{
    if (request.exitMs >= 0)
        return request.exitMs;
    if (gfxSectionOf(request.type) != 1)
        return -1;
    // With a duration of 5000, a time of 5400 is 400 ms into the exit; at 5000 or earlier the
    // result is -1.
    const double duration = GfxItem::defaults(request.type).durationMs;
    return request.timeMs > duration ? request.timeMs - duration : -1;
}

QImage renderGfxPicture(const GfxPicRequest &request, const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    picture.fill(Qt::transparent);
    GfxItem item = GfxItem::defaults(request.type);
    item.entrance = request.entrance;
    item.exit = request.exit;
    QPainter painter(&picture);
    renderGfx(item, painter, QRectF(QPointF(0, 0), QSizeF(size)), request.timeMs, gfxPicExitMs(request), kTop, kBottom);
    return picture;
}
