#pragma once

#include <QString>

// Opens the marketplace for the studio: the marketplace program in the
// editor's folder, started detached on its live tab ("--for live"); when it
// is missing or does not start, the editor in its marketplace mode
// ("--marketplace"). False, with a whole sentence in *why, when neither
// starts. The first form uses the installed editor (editorExecutable).
bool openStudioMarketplace(QString *why);
bool openStudioMarketplace(const QString &editorProgram, QString *why);
