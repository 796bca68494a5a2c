#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// A web page drawn by the hub; a fully transparent colour keeps the page's
// background clear.
SourceKindInfo webPageKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("web-page");
    k.stored = int(SourceKind::WebPage);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Web page");
    k.capturePrefix = QStringLiteral("browser:");
    k.clearCapturePrefix = QStringLiteral("browserclear:");
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64) { drawFitted(painter, compositor.livePicture(source), rect); };
    return k;
}
