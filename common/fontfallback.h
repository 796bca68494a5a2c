#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Designs and titles name Windows families ("Segoe UI", "Bahnschrift",
// "Consolas", ...) that a Linux machine lacks. Rather than letting fontconfig
// pick something different on every machine, each family belongs to a slot
// whose free family is always installed, so layouts measure the same
// everywhere. A family that is installed is still used as asked.
enum class FontSlot { Sans, Condensed, Mono, Serif };

FontSlot fontSlotOf(const QString &family);
// The installed family of a slot.
QString fontSlotFamily(FontSlot slot);
// The family asked for, then its slot's family, then DejaVu Sans.
QStringList fontFamiliesFor(const QString &family);
// A font for drawing pictures: the family list above, the pixel size rounded
// (at least 1), weight clamped to 1..1000, no hinting so sizes scale evenly.
QFont designFont(const QString &family, double pixelSize, int weight, bool italic = false);
