/*
 * Builds the description of the donations layer, whose draw callback forwards to
 * Compositor::drawDonations.
 */
#include "studio/engine/kinds/builtinsourcekinds.h"

#include "studio/engine/compositor.h"

#include <QPainter>

// The donations panel: the goal bar or the recent donations.
SourceKindInfo donationsKind()
{
    SourceKindInfo k;
    k.id = QStringLiteral("donations");
    k.stored = int(SourceKind::Donations);
    // QT_TRANSLATE_NOOP only marks the text for translators; the name stays English until it is
    // looked up in the SourceKind context.
    k.name = QT_TRANSLATE_NOOP("SourceKind", "Donations");
    k.flags = SourceKindFlag::OutsideZoom;
    k.draw = [](Compositor &compositor, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                 qint64) { compositor.drawDonations(painter, source, rect); };
    return k;
}
