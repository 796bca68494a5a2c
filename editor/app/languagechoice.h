#pragma once

#include "common/languageinstaller.h"

#include <QLocale>
#include <QString>

class QCoreApplication;
class Translator;

namespace editor {

// The editor's language: the option as typed, else the stored "language",
// else Russian on a Russian system and Armenian otherwise (English is never
// chosen by itself); uiLanguage names the code even without a catalogue.
LanguagePolicy languagePolicy();

QString chooseLanguage(const QString &option, const QString &stored, const QLocale &system = QLocale::system());

// Loads and installs the translator for the code (never for "en" or a code
// without a catalogue) and publishes the code as the property uiLanguage.
// True when the translator was installed.
bool installLanguage(QCoreApplication *app, const QString &code, Translator *translator);

} // namespace editor
