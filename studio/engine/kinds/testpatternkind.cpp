#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// Colour bars with a moving line and the studio's name.
SourceKindInfo testPatternKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("test-pattern");
    k.stored = int(SourceKind::TestPattern);
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Test pattern");
    k.draw = [](Compositor &, QPainter &painter, const Source &, const QRect &rect, const QSize &, qint64 time) {
        paintTestPattern(painter, rect, time);
    };
    return k;
}
