#pragma once

#include "common/datafolderresolver.h"
#include "common/languageinstaller.h"

#include <QString>

// Where the studio keeps its data: the option, else TREMOLA_DATA_DIR, else
// the folder "data" beside the program when it can be written, else the
// user's application-data folder. Creates the folder. A fresh "data" folder
// beside the program takes over a legacy "studio.db" (TREMOLA_LEGACY_DIR, or
// the program folder itself) by copy.
DataFolderPolicy studioDataFolderPolicy();
QString resolveDataFolder(const QString &option);

// Copies the legacy "studio.db" (TREMOLA_LEGACY_DIR, else the program
// folder) into a folder that has none yet; true when it did.
bool migrateLegacyDatabase(const QString &folder);

// The studio's language: the option, else the stored "ui/language", else
// English; uiLanguage is set only when a catalogue is installed.
LanguagePolicy studioLanguagePolicy();

// The editor program beside the studio program; not checked for existence.
QString editorExecutable();
