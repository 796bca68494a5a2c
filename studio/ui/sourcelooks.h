#pragma once

#include "studio/graphics/studio3d/slides.h"
#include "studio/graphics/weatherboard.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Looks of later modules that the sources form only carries. Each keeps what
// it read, unknown keys included, and writes it back byte for byte, so a
// layer saved by a newer studio survives an edit here.

// A subtitle look key "sub|style|size|top|distance|colour" with some fields
// replaced; fields it does not change stay as they were written.
QString subtitleLookKey(const QString &oldKey, int style, double sizePct, const QString &colorName);
int subtitleLookStyle(const QString &key);
