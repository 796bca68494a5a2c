#pragma once

#include "editor/export/exportpreset.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSettings>
#include <QString>

namespace editor {

// The user's own export formats, kept as one JSON document under
// "export/profiles" of the editor's settings and in profile files.
QList<ExportPreset> loadExportProfiles(const QSettings &store);
void saveExportProfiles(QSettings &store, const QList<ExportPreset> &profiles);
// why is set only when the bytes are not a profiles document.
QList<ExportPreset> parseExportProfiles(const QByteArray &bytes, QString *why);
QByteArray exportProfilesDocument(const QList<ExportPreset> &profiles);
ExportPreset profileFromJson(const QJsonObject &object);
QJsonObject profileToJson(const ExportPreset &profile);
// "custom:" and a new random id.
QString newProfileId();
// Profiles read from a file for adding: each gets a new id.
QList<ExportPreset> importedProfiles(const QByteArray &bytes, QString *why);

} // namespace editor
