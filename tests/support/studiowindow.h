#pragma once
// A studio of its own for a window test: a temporary data folder, its
// database and context, and the main window built in the language
// installed at the time; and a language installed as the studio installs it.
#include "common/languageinstaller.h"
#include "common/translator.h"
#include "studio/app/database.h"
#include "studio/app/datafolder.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/shownwidgets.h"
#include "tests/support/tempdatadir.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace testsupport {

struct StudioWindow
{
    TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> window;
    // fill: what the database holds before the window reads it (scenes, layers).
    explicit StudioWindow(const std::function<void(Database &)> &fill = {})
    {
        context.setClock(std::make_shared<ManualClock>());
        if (!db.open(dir.path(), nullptr))
            return;
        if (fill)
            fill(db);
        window = std::make_unique<MainWindow>(&db, &context);
    }
    // The texts cut in a part of the window; the transition slots' keys
    // name their styles whole too.
    QList<CutText> cutTextsOf(QWidget *part) const { return cutTexts(part); }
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
