#pragma once

#include "studio/engine/compositor.h"
#include "studio/model/sourcekind.h"
#include "studio/sources/capturehub.h"

#include <QColor>
#include <QImage>
#include <QPainter>

// A kind only the tests know. The hub opens "testcard:<colour>" by handing
// over one picture of that colour; the compositor draws the layer as a blue
// frame with the live picture inside it.
inline SourceKindInfo testCardKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("test-card");
    k.stored = 900;
    k.name = "Test card";
    k.capturePrefix = QStringLiteral("testcard:");
    k.open = [](CaptureOpening &opening) {
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(QColor::fromString(opening.address()));
        opening.pictureFeed()(picture);
    };
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64) {
        painter.fillRect(rect, Qt::blue);
        drawFitted(painter, compositor.livePicture(source), rect.adjusted(8, 8, -8, -8));
    };
    return k;
}
