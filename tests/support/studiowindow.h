#pragma once
// A studio of its own for a window test: a temporary data folder, its
// database and context, and the main window built in the language
// installed at the time; and a language installed as the studio installs it.
#include "common/languageinstaller.h"
#include "common/translator.h"
#include "studio/app/database.h"
#include "studio/app/datafolder.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/tempdatadir.h"

#include <QCoreApplication>
#include <QSet>
#include <QToolButton>

#include <memory>

namespace testsupport {

struct StudioWindow
{
    TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> window;
    StudioWindow()
    {
        context.setClock(std::make_shared<ManualClock>());
        if (db.open(dir.path(), nullptr))
            window = std::make_unique<MainWindow>(&db, &context);
    }
    // The texts cut in a part of the window, less the transition slots' keys:
    // a slot names its style on one line cut at 92 pixels, the whole name
    // leading its tool tip, and within its key's room that is no cut.
    QList<CutText> cutTextsOf(QWidget *part) const
    {
        QSet<QString> slotKeys;
        for (int i = 0; window && i < 3; ++i)
            if (const QToolButton *key = window->transitions()->libraryKey(i))
                slotKeys.insert(widgetPath(key) + QLatin1Char('\n') + key->text());
        QList<CutText> out;
        for (const CutText &t : cutTexts(part))
            if (!(t.need <= 92 && t.need <= t.room && slotKeys.contains(t.where + QLatin1Char('\n') + t.text)))
                out << t;
        return out;
    }
};

// The language's catalogue, for as long as it lives; "en" installs none.
struct StudioLanguage
{
    Translator translator;
    explicit StudioLanguage(const QString &code)
    {
        LanguageInstaller(studioLanguagePolicy()).install(qApp, code, &translator);
    }
    ~StudioLanguage() { QCoreApplication::removeTranslator(&translator); }
};

} // namespace testsupport
