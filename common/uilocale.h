#pragma once

#include <QLocale>

// The locale of the interface language, from the application's "uiLanguage"
// property: "hy" Armenian (Armenia), "ru" Russian (Russia), else English
// (United Kingdom).
QLocale uiLocale();
