#include "studio/engine/kinds/builtinsourcekinds.h"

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
        painter.save();
        painter.setFont(font);
        painter.setPen(source.color);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, source.text);
        painter.restore();
    };
    return k;
}
