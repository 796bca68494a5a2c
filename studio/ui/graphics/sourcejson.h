#pragma once

#include "studio/model/scene.h"

#include <QJsonObject>

// The JSON form of one source (the stored overlays and single sources).
// The id is not written; a read source starts as a new one.
QJsonObject sourceToJson(const Source &source);
Source sourceFromJson(const QJsonObject &object);
