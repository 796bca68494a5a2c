#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/gfx/gfxdrawing.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

// Bold centred text at the layer's font size (per cent of the canvas height).
SourceKindInfo textKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("text");
    k.stored = int(SourceKind::Text);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Text");
    k.draw = [](Compositor &, QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas, qint64) {
        QFont font = painter.font();
        font.setWeight(QFont::Bold);
        font.setPixelSize(std::max(1, qRound(source.fontPct / 100 * canvas.height())));
        // The layer's size is the operator's; a text longer than its box shrinks into it.
        constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;
        painter.save();
        painter.setFont(fitWrappedFontToBox(font, source.text, QRectF(rect), kFlags));
        painter.setPen(source.color);
        painter.drawText(rect, kFlags, source.text);
        painter.restore();
    };
    return k;
}
