#pragma once

#include "studio/graphics/studio3d/slides.h"
#include "studio/graphics/weatherboard.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Looks of later modules that the sources form only carries. Each keeps what
// it read, unknown keys included, and writes it back byte for byte, so a
// layer saved by a newer studio survives an edit here.

// A subtitle look key with its design, size and colour replaced; the place
// and the edge distance stay as the old key reads.
QString subtitleLookKey(const QString &oldKey, int style, double sizePct, const QString &colorName);
int subtitleLookStyle(const QString &key);
