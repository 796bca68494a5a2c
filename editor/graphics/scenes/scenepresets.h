/*
 * Declares the builders of ready-made scenes: two give whole lists, two assemble one design from
 * its colours or words and its length, and one makes the JSON object of a single element from its
 * kind and named members.
 */
#pragma once

// The built-in scene designs, made in code.
#include "editor/graphics/scenes/scenedesign.h"

#include <QJsonValue>

#include <initializer_list>
#include <utility>

namespace editor {

QList<SceneDesign> makeScenePresets();
SceneDesign makeLayeredTitleScene(const QString &id, const QString &name, const QColor &bg, const QColor &main,
                                  const QColor &accent, const QColor &text, double k, double length);
QList<SceneDesign> makeKineticPresets();
SceneDesign makeKineticScene(const QString &id, const QString &name, const QString &title, const QString &sub,
                             bool light, const QJsonArray &elements, double length);
QJsonObject sceneElement(const QString &kind, std::initializer_list<std::pair<const char *, QJsonValue>> members);

} // namespace editor
