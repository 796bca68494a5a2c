#pragma once

#include "editor/model/project.h"

#include <QJsonArray>
#include <QJsonObject>

namespace editor {

struct DocumentReport;

// A bus object of a sequence body ("buses" elements and "master").
Bus readBus(const QJsonObject& o, DocumentReport* report = nullptr);
QJsonObject writeBus(const Bus& b);

// A plug-in chain. Slots without a module path or class id are dropped (and
// counted in `report`). The module path is only kept as a reference.
QList<PluginSlot> readPluginSlots(const QJsonArray& a, DocumentReport* report = nullptr);
QJsonArray writePluginSlots(const QList<PluginSlot>& chain);

// Sound settings as a bus or track stores them: empty only while every value
// is at its default, so settings that are switched off are kept as well.
QJsonObject writeSoundSettings(const AudioFxSettings& fx);

// The sound members a bus and a track share: level, pan, settings, look, chain.
template<typename T>
void readSoundMembers(T& target, const QJsonObject& o, DocumentReport* report);

} // namespace editor
