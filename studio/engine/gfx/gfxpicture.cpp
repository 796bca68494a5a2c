#include "studio/engine/gfx/gfxpicture.h"

#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace {

// The placement fractions the preview and the test commands use.
constexpr double kTop = 0.05;
constexpr double kBottom = 0.93;

bool wholeNumber(const QString &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// "inf" and "nan" read as numbers but are no times.
bool realNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

bool GfxPicRequest::parse(const QString &text, GfxPicRequest *out, QString *why)
{
    auto refuse = [why] {
        if (why)
            *why = QCoreApplication::translate("Gfx", "Write the GFX picture as type:in:out[:outms]@ms=path");
        return false;
    };
    // The path is all after the first "=", so it may hold "@" and ":".
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return refuse();
    const QStringList timed = text.left(equals).split(QLatin1Char('@'));
    const QStringList spec = timed.first().split(QLatin1Char(':'));
    GfxPicRequest r;
    r.path = text.mid(equals + 1).trimmed();
    if (timed.size() != 2 || spec.size() < 3 || spec.size() > 4 || r.path.isEmpty())
        return refuse();
    // The motions and the exit time go on as given: a motion no design knows
    // draws none, and a negative exit time has not begun.
    double exitMs = -1;
    if (!wholeNumber(spec[0], &r.type) || !wholeNumber(spec[1], &r.entrance) || !wholeNumber(spec[2], &r.exit)
        || (spec.size() == 4 && !realNumber(spec[3], &exitMs)) || !realNumber(timed[1], &r.timeMs))
        return refuse();
    if (spec.size() == 4)
        r.exitMs = exitMs;
    if (out)
        *out = r;
    return true;
}

double gfxPicExitMs(const GfxPicRequest &request)
{
    if (request.exitMs)
        return *request.exitMs;
    if (gfxSectionOf(request.type) != 1)
        return -1;
    const double duration = GfxItem::defaults(request.type).durationMs;
    return request.timeMs > duration ? request.timeMs - duration : -1;
}

QImage renderGfxPicture(const GfxPicRequest &request, const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    GfxItem item = GfxItem::defaults(request.type);
    item.entrance = request.entrance;
    item.exit = request.exit;
    QPainter painter(&picture);
    renderGfx(item, painter, QRectF(QPointF(0, 0), QSizeF(size)), request.timeMs, gfxPicExitMs(request), kTop, kBottom);
    return picture;
}
