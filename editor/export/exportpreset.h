#pragma once

#include "editor/export/encodesettings.h"

#include <QList>
#include <QString>

namespace editor {

class Project;

// A ready-made export format, or one of the user's profiles.
struct ExportPreset
{
    QString id;
    QString group;
    QString name;
    QString suffix;
    QString container;
    EncodeSettings settings;
    int maxSeconds = 0;
    bool builtIn = true;
};

// The 87 ready-made presets, names in the current language.
QList<ExportPreset> exportPresets();
// The preset with exactly this id in one shared list, or null.
const ExportPreset *findExportPreset(const QString &id);
// The settings to export the project with the preset (the path stays the preset's).
EncodeSettings presetSettings(const ExportPreset &preset, const Project &project);
// Chooses fit, fill or blur from the aspect of the preset's size.
void defaultReframe(ExportPreset &preset);

} // namespace editor
