#pragma once

// A language's catalogue of the program's texts, installed for as long as
// this lives; English is the texts as written and installs none.
#include "common/translator.h"

#include <QCoreApplication>

namespace testsupport {

class Catalogue
{
public:
    explicit Catalogue(const QString &code)
        : m_loaded(code == QLatin1String("en") || m_translator.load(code))
    {
        QCoreApplication::installTranslator(&m_translator);
    }
    ~Catalogue() { QCoreApplication::removeTranslator(&m_translator); }
    Catalogue(const Catalogue &) = delete;
    Catalogue &operator=(const Catalogue &) = delete;
    bool loaded() const { return m_loaded; }

private:
    Translator m_translator;
    bool m_loaded;
};

} // namespace testsupport
