#pragma once

// English as the studio starts in it: no catalogue, but the forms of its
// counted words ("1 vote", "2 votes"), for as long as this lives.
#include "common/languageinstaller.h"
#include "common/translator.h"

#include <QCoreApplication>

namespace testsupport {

struct EnglishForms
{
    Translator translator;
    EnglishForms()
    {
        LanguagePolicy studio;
        studio.program = QStringLiteral("studio");
        LanguageInstaller(studio).install(QCoreApplication::instance(), QStringLiteral("en"), &translator);
    }
    ~EnglishForms() { QCoreApplication::removeTranslator(&translator); }
};

} // namespace testsupport
