/*
 * Builds the description of the QR code layer, whose draw callback forwards to
 * Compositor::drawQrSource.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// A QR code of the layer's text with an optional caption.
SourceKindInfo qrCodeKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("qr-code");
    k.stored = int(SourceKind::QrCode);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "QR code");
    // The two flags are joined into one value; assigning them one after the other would keep only
    // the last.
    k.flags = SourceKindFlag::Graphic | SourceKindFlag::OutsideZoom;
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64 time) { compositor.drawQrSource(painter, source, rect, time); };
    return k;
}
